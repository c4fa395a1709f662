// Saving: the scene and project saves with incremental names, the linked
// LightWave scenes and Save Motion, export through a chosen server, and the
// image export with its row providers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "files/commands.h"
#include "host/data_format.h"
#include "host/fileio_server.h"
#include "host/object_record.h"

struct PopupEntry;

// ---- scene and project saves ----
// The six save commands are in files/commands.h. 1 when the path names a
// regular file that opens for reading.
int32_t FileExists(const char* path);
// Cuts a run of trailing digits (never the first character) off the name:
// its value in *number (0 without digits; a run too large for 32 bits is
// no number).
void SplitTrailingNumber(char* name, uint32_t* number);
// As SplitTrailingNumber after cutting a three-character extension off a
// name longer than 5 characters.
void SplitFileNumber(char* name, uint32_t* number);

enum SaveKindId : int32_t { SAVE_KIND_SCENE = 0, SAVE_KIND_PROJECT = 1 };
// Forces the kind's own extension (".qys", ".cpj") on a text of `size`
// bytes, the other kind's extension giving way: false (text unchanged) when
// the result would not fit.
bool ForceSaveExtension(char* text, size_t size, SaveKindId kind);

// ---- linked LightWave scenes and Save Motion ----
// 1 written or the overwrite declined, else 0. The word goes to the
// LightWave writer unchanged.
int64_t CorvaneSaveLinkedScene(uint32_t word);
// 1 written, else 0.
int64_t CorvaneSaveLinkedSceneAs(uint32_t word);
// Forces ".qys" (lightWave false) or ".lws" on a path of `size` bytes, the
// other one giving way: false (text unchanged) when it would not fit.
bool ForceLinkedExtension(char* text, size_t size, bool lightWave);

// ---- export through a chosen server ----
// 1 written; 0 cancelled, failed or nothing to save.
int64_t ExportWithServer(FileIOServer* server);
// Callback of the File menu's export items: event 0 exports through the
// server of the item's "filemenu" data; any other event (and no data) 1.
int64_t FileMenuExportItem(void* item, int64_t unused, int32_t event, int64_t word);
// Callback of the File popup's export entries: 0 without entry or server.
int64_t PopupExportEntry(PopupEntry* entry, uint32_t index);
// The filter of a server with its own extension list (flag 4) into the
// 1,024-byte buffer: 1 built, 0 without flag 4 (buffer untouched) or out of
// memory.
int32_t BuildServerFileFilter(const FileIOServer* server, char* buffer);
// Size of the export requester's filter buffer.
constexpr size_t kExportFilterSize = 1024;
// Writes the entries' (description (*.ext), *.ext) pairs into the
// 1,024-byte buffer; pairs that do not fit are left out whole.
void AppendFormatFilters(FormatListEntry** list, char* buffer, int32_t count);
// Cuts a three-character extension off a name longer than 4 characters,
// unless it is a number (a frame number such as ".001").
void StripNonNumericExtension(char* name);
// StripNonNumericExtension, then "." and the server's first extension: false
// (text unchanged) when that would not fit in `size` bytes.
bool AddServerExtension(char* name, size_t size, const FileIOServer* server);

// ---- image export ----
// Hands the image to an image export server of version 1.0 or 2.0: its
// SaveFile result; 0 without server or SaveFile, or for another version.
int32_t SaveQYImage(int64_t unused, const char* file, HostImage* image, FileIOServer* server);
// The row providers a frame carries; always -1.
int32_t WriteImageRowsRGB(int64_t unused, void* writer, uint32_t flags);
int32_t WriteImageRowsTyped(int64_t unused, void* writer, uint32_t flags);

// ---- motions as text ----
// Writes an item's motion into an open text file through the export
// servers' "WriteMotion" global.
void WriteMotion(FILE* file, void* item, void* motion, int32_t a, int32_t b);
