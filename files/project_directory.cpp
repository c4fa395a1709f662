// The project directory after it was replaced: shown in the panel, and the
// previous one offered as an additional search path.
#include <cstdio>
#include <cstring>
#include "files/loading.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/mode_globals.h"
#include "ui/panel.h"
#include "ui/settings_helpers.h"
#include "util/messages.h"

namespace {

constexpr struct {
    const char* Loaded = "Objects have already been loaded.";
    const char* Question = "Would you like to add the current Project Directory:";
    const char* Quoted = "'%s'";
    const char* ToList = "to the 'Additional Search Paths' list?";
} kText;

constexpr int32_t kLastScrollRow = 22;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Clamps the stored count to 0..SEARCH_PATH_SLOTS, so a bad value in the settings cannot run the
// loop or the insertion index past SearchPaths.
int32_t HeldSearchPaths() {
    if (!fglob) return 0;
    int32_t n = fglob->SearchPathCount;
    return n < 0 ? 0 : (n > SEARCH_PATH_SLOTS ? SEARCH_PATH_SLOTS : n);
}

}  // namespace

// Removes trailing separators in place but keeps the first character: "/data//" becomes "/data",
// while "/" stays.
void TrimProjectDirectory(char* directory) {
    if (!directory) return;
    size_t n = std::strlen(directory);
    while (n > 1 && IsSeparator(directory[n - 1])) directory[--n] = '\0';
}

int32_t SearchPathExists(const char* directory) {
    if (!directory || !fglob) return 0;
    // Linux folders differ by case: byte for byte.
    for (int32_t i = 0; i < HeldSearchPaths(); ++i)
        if (std::strcmp(fglob->SearchPaths[i], directory) == 0) return 1;
    return 0;
}

void ShowProjectDirectoryField() {
    if (void* field = PanelControl(PANEL_PROJECT_FIELD); field && gHost)
        ControlSetText(field, gHost->ProjectDirectory, MODE_PATH_SIZE);
}

void ProjectDirectoryChanged(const char* previous) {
    if (!gHost || !fglob) return;
    TrimProjectDirectory(gHost->ProjectDirectory);
    ShowProjectDirectoryField();
    // The trim and the field update above happen in any case; only the offer to keep the previous
    // directory depends on objects being loaded.
    if (!previous || !previous[0] || gHost->ObjectCount == 0) return;
    // Compared after the trim above, so a new directory that differs from the previous one only by
    // an added trailing slash counts as unchanged.
    if (std::strcmp(gHost->ProjectDirectory, previous) == 0 || SearchPathExists(previous)) return;
    int32_t count = HeldSearchPaths();
    if (count >= SEARCH_PATH_SLOTS) return;
    // Two bytes more than a path buffer, for the quotes around the longest path.
    char quoted[MODE_PATH_SIZE + 2];
    std::snprintf(quoted, sizeof quoted, kText.Quoted, previous);
    if (!ConfirmMessage(CONFIRM_QUESTION, 4, kText.Loaded, kText.Question, quoted, kText.ToList)) return;
    std::snprintf(fglob->SearchPaths[count], MODE_PATH_SIZE, "%s", previous);
    fglob->SearchPathCount = count + 1;
    // The scroll row follows the new entry but stops at the last row: index 5 gives 5, index 30
    // would give 22.
    fglob->SearchPathScroll = count < kLastScrollRow ? count : kLastScrollRow;
    RefreshSearchPathRows();
}
