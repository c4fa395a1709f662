// The recent-file list and the small panel services that applying the
// configuration's settings calls.
#pragma once
#include <cstdint>

constexpr int RECENT_FILE_COUNT = 8;
constexpr int RECENT_TEXT_SIZE = 1024;

// Entry: "N. path" ("N. empty" while unused), the path from the fourth
// character on; Label: the shortened display text for the File popup.
struct RecentFileEntry {
    char Entry[RECENT_TEXT_SIZE];
    char Label[RECENT_TEXT_SIZE];
};
extern RecentFileEntry RecentFileTable[RECENT_FILE_COUNT];

// Writes "%d. empty" into both fields of the eight recent-file entries.
void ResetRecentFileTable();

// The path part of an entry (empty when the entry is shorter).
const char* RecentFilePath(const RecentFileEntry& entry);

// Puts a path at the top of the list (a path already listed moves up; a
// NULL or empty path is not added). Published.
void AddRecentFile(const char* path);

// Writes the display text of an entry text into `label` (at most 59
// characters for a shortened one; at most 1,023 in all).
void ShortenRecentPath(const char* entry, char* label);
// Shows the three search-path rows of the panel (while the interface is
// active and the panel exists).
void RefreshSearchPathRows();
// Points the remembered directories at the host's project directory.
void SetDefaultDirectories();
