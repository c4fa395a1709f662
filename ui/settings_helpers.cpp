// The recent-file list and the small panel services that applying the
// configuration's settings calls.
#include "ui/settings_helpers.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "ui/panel.h"

// Holds the recent-file list as pairs of a full numbered entry and a shortened label, and provides
// services that load settings into the panel and directories. The path is recovered from an entry
// by skipping its "N. " prefix, so code writing entries must keep that prefix three characters
// long. Refreshing search rows depends on an active interface and existing controls; otherwise it
// does nothing.
RecentFileEntry RecentFileTable[RECENT_FILE_COUNT];

namespace {

constexpr size_t kShortLength = 55;
constexpr size_t kTailLength = 50;

void CopyText(char* to, const char* from) { std::snprintf(to, RECENT_TEXT_SIZE, "%s", from ? from : ""); }

}  // namespace

const char* RecentFilePath(const RecentFileEntry& entry) {
    // The length is bounded by the buffer, and an entry shorter than its prefix gives an empty
    // path.
    size_t n = strnlen(entry.Entry, sizeof entry.Entry);
    return n >= 3 ? entry.Entry + 3 : "";
}

void ResetRecentFileTable() {
    for (int i = 0; i < RECENT_FILE_COUNT; ++i) {
        std::snprintf(RecentFileTable[i].Entry, RECENT_TEXT_SIZE, "%d. empty", i + 1);
        std::snprintf(RecentFileTable[i].Label, RECENT_TEXT_SIZE, "%d. empty", i + 1);
    }
}

void ShortenRecentPath(const char* entry, char* label) {
    if (!label) return;
    if (!entry) entry = "";
    size_t n = std::strlen(entry);
    if (n <= kShortLength) {
        CopyText(label, entry);
        return;
    }
    std::string_view text(entry, n);
    // Reading index 4 is within the text, since entries of 55 characters or fewer have returned
    // above.
    std::string out;
    // A drive letter after the number and ". " keeps "N. X:" and its separator.
    if (entry[4] == ':') out.assign(entry, 6);
    out += "...";
    size_t from = n - kTailLength;
    size_t cut = std::string::npos;
    // Looks for the first separator in the last 50 characters, leaving out the final one. For 60
    // characters the search covers 10 to 58; a separator at 20 keeps the 40 characters from there,
    // and with none the last 50 are kept.
    for (size_t i = from; i <= n - 2; ++i) {
        if (entry[i] == '\\' || entry[i] == '/') {
            cut = i;
            break;
        }
    }
    out += cut != std::string::npos ? text.substr(cut) : text.substr(n - kTailLength);
    CopyText(label, out.c_str());
}

void RefreshSearchPathRows() {
    if (!iInterface_Active || !*iInterface_Active || !fglob) return;
    // All rows are checked first, so a partly built panel is not half updated.
    for (int32_t r = 0; r < SEARCH_PATH_ROWS; ++r)
        if (!PanelControl(PANEL_SEARCH_ROW_1 + r)) return;
    const int32_t scroll = SearchPathScrollPosition();
    for (int32_t r = 0; r < SEARCH_PATH_ROWS; ++r)
        ControlSetText(PanelControl(PANEL_SEARCH_ROW_1 + r), fglob->SearchPaths[scroll + r], MODE_PATH_SIZE - 1);
}

void SetDefaultDirectories() {
    if (!fglob || !gHost) return;
    const char* project = gHost->ProjectDirectory;
    ModeGlobals& g = *fglob;
    std::snprintf(g.LastLoadDir, MODE_PATH_SIZE, "%s", project);
    std::snprintf(g.LastAlternateDir, MODE_PATH_SIZE, "%s", project);
    char* withSeparator[] = {g.LastSaveDir, g.SpareDir1,         g.LastLinkedSceneDir, g.LastMotionDir,
                             g.MessageDir,  g.LastSearchPathDir, g.SpareDir2};
    // The path is cut at 1022 characters so that the slash and the terminator fit in 1024 bytes.
    for (char* dir : withSeparator) std::snprintf(dir, MODE_PATH_SIZE, "%.1022s/", project);
}
