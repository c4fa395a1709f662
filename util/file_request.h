// The file requester: the platform's open or save dialog.
#pragma once
#include <cstdint>

enum FileRequestMode : int32_t { FILE_REQUEST_OPEN = 0, FILE_REQUEST_SAVE = 1 };

// Flags save requesters add: prompt before overwriting, the path must exist.
constexpr int32_t kFileRequestSaveFlags = 0x802;

// Shows the dialog and gives 1 when the user confirmed it. Then `buffer`
// holds the whole selection (a full path, or a folder and its names, walked
// with GetMultiSelectPath), `name` the chosen file title (at most nameSize
// bytes) and `directory` the folder of the selection (at most 1,023
// characters). Cancelled, failed or an unknown mode: 0, outputs unchanged.
int64_t QY_FileRequest(char* buffer, int32_t bufferSize, char* name, int32_t nameSize, char* directory,
                       const char* initialDirectory, const char* title, int32_t extraFlags, int32_t mode,
                       const char* filter);
