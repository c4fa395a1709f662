// Putting a path at the top of the recent-file list.
#include <cstdio>
#include <cstring>
#include "ui/settings_helpers.h"

namespace {

// "N. " before the path: a path of more characters does not fit an entry.
constexpr size_t kLongestPath = RECENT_TEXT_SIZE - 1 - 3;

// Entry k (from 0) takes the path of the entry above it, renumbered; its
// label is made from its new text.
void MoveDown(int k) {
    RecentFileEntry& to = RecentFileTable[k];
    char path[kLongestPath + 1];
    std::snprintf(path, sizeof path, "%.*s", static_cast<int>(kLongestPath), RecentFilePath(RecentFileTable[k - 1]));
    std::snprintf(to.Entry, sizeof to.Entry, "%c. %.*s", static_cast<char>('1' + k), static_cast<int>(kLongestPath), path);
    ShortenRecentPath(to.Entry, to.Label);
}

}  // namespace

void AddRecentFile(const char* path) {
    // A cut path would name another file: such a path is not listed.
    if (!path || !path[0] || std::strlen(path) > kLongestPath) return;
    int found = RECENT_FILE_COUNT;  // none: every entry moves, the last drops out
    for (int i = 0; i < RECENT_FILE_COUNT; ++i) {
        if (std::strcmp(RecentFilePath(RecentFileTable[i]), path) == 0) {
            found = i;
            break;
        }
    }
    for (int k = found < RECENT_FILE_COUNT ? found : RECENT_FILE_COUNT - 1; k >= 1; --k) MoveDown(k);
    RecentFileEntry& first = RecentFileTable[0];
    std::snprintf(first.Entry, sizeof first.Entry, "1. %.*s", static_cast<int>(kLongestPath), path);
    ShortenRecentPath(first.Entry, first.Label);
}
