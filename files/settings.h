// The mode's own block of the configuration file.
#pragma once
#include <cstdint>
#include <ctime>
#include "host/data_format.h"

// Adds the lists RecentFiles, SearchPaths, MessageHistory and MiscSettings;
// false (the out-of-memory box shown) when a list could not be made.
bool CollectModeSettings(DataFormat* record);
// Set by the mode's handler when collecting its settings failed; the
// configuration writer clears it before asking and fails the save after.
extern bool gSettingsCollectFailed;
// Applies every list of the record whose name it knows.
void ApplyModeSettings(DataFormat* record);

int32_t ApplyRecentFiles(FormatEntryList* list);
int32_t ApplySearchPaths(FormatEntryList* list);
int32_t ApplyMessageHistory(FormatEntryList* list);
int32_t ApplyMiscSettings(FormatEntryList* list);

// The value of "Rosebud" that switches the script debug dumps on: a plain
// settings switch, not a secret.
constexpr int32_t kDebugDumpAccessCode = 4242;

// The clock of the "Recording Begun" line; tests may replace it.
extern std::time_t (*SettingsClock)();
// The C library's asctime text of a time (24 characters, no line end),
// written without the locale.
void FormatAscTime(std::time_t when, char out[32]);
