// The Paths block (the additional search paths, three rows at a time) and
// the Options block (the option switches, two of them guarded by
// questions).
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "files/loading.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "ui/panel.h"
#include "ui/settings_helpers.h"
#include "util/file_request.h"
#include "util/messages.h"

namespace {

// Keeps the additional search paths and the option switches in fglob and mirrors them in the
// panel's controls. A row button adds the scroll position to its row to find the slot, changes the
// table and has the rows redrawn. Paths in use fill the table from slot 0 without gaps: adding
// writes at the count, deleting closes the hole. Switch callbacks copy a control into a setting,
// and drawing the Options block copies the settings back. Where a question is refused, the control
// is set again so that it agrees with the setting.
constexpr struct {
    // Also a marker in the table: DeleteRow writes it into the slot it frees and refuses to delete
    // a row holding it, so the text must stay equal to what is already stored.
    const char* None = "(none)";
    const char* Limited = "You are limited to %d search paths";
    const char* DeleteFirst = "Delete a path then try again.";
    const char* RequesterTitle = "Select Directory";
    const char* MotionIntro = "When linked scenes are saved,";
    // Indexed by LinkedMotionMover, with the last entry for values of 4 and above. Each is a
    // format that takes MotionIntro as its argument.
    const char* Movers[5] = {"%s no items", "%s only the Camera", "%s only Nulls", "%s the Camera and Nulls",
                             "%s an undefined subset of items"};
    const char* AppliedToIt = "will have the 'corvane_mover' motion plugin applied to it.";
    const char* AppliedToThem = "will have the 'corvane_mover' motion plugin applied to them.";
    const char* Motion3 = "You may change this setting by re-activating this switch and";
    const char* Motion4 = "selecting a new option when the Motion Plugin option panel";
    const char* Motion5 = "appears any time you save linked scenes.";
    const char* Loaded1 = "Objects have already been loaded into the scene.";
    const char* Blank = " ";
    const char* Loaded3 = "This option should only be toggled on or off before objects";
    const char* Loaded4 = "or scenes are loaded.";
    const char* Loaded6 = "It is possible that when this scene is saved, these";
    const char* Loaded7 = "currently loaded objects may have incorrect path names.";
    const char* Deactivated = "Absolute path saving deactivated.";
    const char* Warning1 = "WARNING!";
    const char* Warning2 = "Enabling absolute path saving will make it EXTREMELY difficult";
    const char* Warning3 = "to transfer files from one system to another and is NOT";
    const char* Warning4 = "recommended for systems working off of a network and for projects";
    const char* Warning5 = "that are to be transported from one system to another.";
    const char* Sure1 = "Are you ABSOLUTELY sure you want to use absolute file paths";
    const char* Sure2 = "when saving files from corvane?";
    const char* Kidding1 = "We're not kidding here!";
    const char* Kidding2 = "WE REALLY DO NOT RECOMMEND TURNING THIS ON!";
    const char* Kidding3 = "Last chance!";
    const char* Activated = "Absolute path saving activated.";
    const char* Filter1 = "Deactivating this option will allow the use of any character";
    const char* Filter2 = "within item names, with the exception of spaces, which will be";
    const char* Filter3 = "converted to underscores.  When deactivated, it is possible that,";
    const char* Filter4 = "when items are renamed, they may not be updated properly in the";
    const char* Filter5 = "expressions list equations.  To avoid this only use characters";
    const char* Filter6 = "from a-z (upper or lower case) numbers, periods or underscores.";
    const char* Filter7 = "Numbers and periods may not be the first character in a name";
    const char* Filter8 = "however.  It is recommended to leave this setting on.";
} kText;

// At this position the three rows show slots 22, 23 and 24, so a row never reads past the table.
constexpr int32_t kLastScroll = SEARCH_PATH_SLOTS - SEARCH_PATH_ROWS;   // 22
constexpr int32_t kSelectionSize = 100000;
constexpr int32_t kNameSize = 1024;
constexpr int32_t kSaveTypes = 3;                                      // Auto, LW5.5, LW6.5

// The count of paths in use, brought into 0 to 25.
int32_t PathCount() {
    // The stored count is left as it is; only the returned value is limited. A count of -3 is read
    // as 0 and one of 40 as 25, which keeps the loops and indexes built on it inside the table.
    int32_t n = fglob->SearchPathCount;
    return n < 0 ? 0 : (n > SEARCH_PATH_SLOTS ? SEARCH_PATH_SLOTS : n);
}

void DeleteRow(int32_t row) {
    if (!fglob) return;
    // With the scroll at 4, the third row (row 2) stands for slot 6.
    const int32_t i = SearchPathScrollPosition() + row;
    if (i < PathCount() && std::strcmp(fglob->SearchPaths[i], kText.None) != 0) {
        // Each later path moves down one slot. The loop stops at slot 23, which takes slot 24, and
        // the last slot is then marked as empty.
        for (int32_t k = i; k + 1 < SEARCH_PATH_SLOTS; ++k)
            std::memcpy(fglob->SearchPaths[k], fglob->SearchPaths[k + 1], MODE_PATH_SIZE);
        std::snprintf(fglob->SearchPaths[SEARCH_PATH_SLOTS - 1], MODE_PATH_SIZE, "%s", kText.None);
        fglob->SearchPathCount = PathCount() - 1;
    }
    RefreshSearchPathRows();
}

void Scroll(int32_t by) {
    if (!fglob) return;
    int32_t scroll = SearchPathScrollPosition() + by;
    // A step that would leave 0 to 22 is dropped, so Up at the top and Down at the bottom change
    // nothing.
    if (scroll >= 0 && scroll <= kLastScroll) fglob->SearchPathScroll = scroll;
    RefreshSearchPathRows();
}

// Any nonzero control value becomes 1, so settings hold only 0 or 1. A null control reads as 0.
uint32_t SwitchValue(void* control) { return ControlValue(control) ? 1 : 0; }

int64_t StoreSwitch(void* control, uint32_t ModeGlobals::*setting) {
    // The member pointer selects the setting, which lets the plain switches share this one
    // function.
    if (fglob) fglob->*setting = SwitchValue(control);
    return 0;
}

// The three questions before absolute paths are saved: true when all were
// accepted.
bool ConfirmAbsolutePaths() {
    // The && stops at the first refusal, so later questions are not asked. The number after the
    // kind is the count of text lines that follow, here 5, 2 and 3; it has to change along with
    // them.
    return ConfirmMessage(CONFIRM_QUESTION, 5, kText.Warning1, kText.Warning2, kText.Warning3, kText.Warning4,
                          kText.Warning5) &&
           ConfirmMessage(CONFIRM_QUESTION, 2, kText.Sure1, kText.Sure2) &&
           ConfirmMessage(CONFIRM_QUESTION, 3, kText.Kidding1, kText.Kidding2, kText.Kidding3);
}

}  // namespace

int32_t SearchPathScrollPosition() {
    if (!fglob) return 0;
    // A reference, so an out-of-range position is corrected in fglob itself and not just in the
    // returned value.
    int32_t& scroll = fglob->SearchPathScroll;
    if (scroll < 0) scroll = 0;
    if (scroll > kLastScroll) scroll = kLastScroll;
    return scroll;
}

int64_t SearchPathRowString(void*, void*, uint64_t) {
    // The row's own text is not read: the rows are filled again from the table, so an edit made in
    // a row is not stored.
    RefreshSearchPathRows();
    return 0;
}
int64_t SearchPathRowString2(void* c, void* d, uint64_t e) { return SearchPathRowString(c, d, e); }
int64_t SearchPathRowString3(void* c, void* d, uint64_t e) { return SearchPathRowString(c, d, e); }

int64_t DeleteSearchPathButton(void*, void*, uint64_t) {
    DeleteRow(0);
    return 0;
}
int64_t DeleteSearchPathButton2(void*, void*, uint64_t) {
    DeleteRow(1);
    return 0;
}
int64_t DeleteSearchPathButton3(void*, void*, uint64_t) {
    DeleteRow(2);
    return 0;
}

int64_t SearchPathsUpButton(void*, void*, uint64_t) {
    Scroll(-1);
    return 0;
}
int64_t SearchPathsDownButton(void*, void*, uint64_t) {
    Scroll(1);
    return 0;
}

int64_t AddSearchPathButton(void*, void*, uint64_t) {
    if (!fglob || !gHost) return 0;
    // The limited count doubles as the index of the first free slot. It must be below 25 before it
    // is used to write, which the check below ensures.
    const int32_t count = PathCount();
    if (count >= SEARCH_PATH_SLOTS) {
        char limited[64];
        std::snprintf(limited, sizeof limited, kText.Limited, SEARCH_PATH_SLOTS);
        ConfirmMessage(CONFIRM_ERROR, 2, limited, kText.DeleteFirst);
        return 0;
    }
    // The requester gets this large selection buffer, but only the directory is used afterwards.
    // The block is freed at the end whether or not a directory was chosen.
    auto* selection = static_cast<char*>(HostAllocBlock(1, kSelectionSize));
    if (!selection) {
        ReportOutOfMemory();
        return 0;
    }
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s", kText.None);
    char directory[MODE_PATH_SIZE] = "";
    if (QY_FileRequest(selection, kSelectionSize, name, kNameSize, directory, fglob->LastSearchPathDir,
                       kText.RequesterTitle, 0, FILE_REQUEST_OPEN, nullptr)) {
        ShowProjectDirectoryField();
        std::snprintf(fglob->SearchPaths[count], MODE_PATH_SIZE, "%s", directory);
        fglob->SearchPathCount = count + 1;
        // Scrolls so that the new path is visible. The sixth path goes to slot 5 and the scroll to
        // 5, showing it in the first row; the last goes to slot 24, where the scroll stops at 22
        // and the third row shows it.
        fglob->SearchPathScroll = count < kLastScroll ? count : kLastScroll;
        RefreshSearchPathRows();
    }
    HostFreeBlock(selection);
    return 0;
}

int64_t OptionsBlockEvent(void*, void*, uint64_t event) {
    // Only the draw event copies the settings into the controls; other events leave them alone.
    if (event != BLOCK_EVENT_DRAW || !fglob) return 0;
    const ModeGlobals& g = *fglob;
    ShowControlValue(PANEL_SCENE_STATUS, g.DisplayScenePanel);
    ShowControlValue(PANEL_FILTER_LWS, g.NameFilterLWS);
    ShowControlValue(PANEL_FILTER_QYS, g.NameFilterQYS);
    ShowControlValue(PANEL_NAME_FILTER, g.ItemNameFilter);
    ShowControlValue(PANEL_LINKED_MOTION_QUERY, g.LinkedMotionQuery);
    ShowControlValue(PANEL_ABSOLUTE_PATHS, g.UseAbsolutePaths);
    ShowControlValue(PANEL_AUTO_PROJECT_SCAN, g.AutoProjectScan);
    ShowControlValue(PANEL_PROJECT_QUERY, g.ProjectQuery);
    ShowControlValue(PANEL_IMAGE_SAVE, g.ProjectImageSave);
    return 0;
}

int64_t AutoProjectScanBoolean(void* c, void*, uint64_t) { return StoreSwitch(c, &ModeGlobals::AutoProjectScan); }
int64_t ProjectQueryBoolean(void* c, void*, uint64_t) { return StoreSwitch(c, &ModeGlobals::ProjectQuery); }
int64_t ProjectImageSaveBoolean(void* c, void*, uint64_t) { return StoreSwitch(c, &ModeGlobals::ProjectImageSave); }
int64_t NameFilterLWSBoolean(void* c, void*, uint64_t) { return StoreSwitch(c, &ModeGlobals::NameFilterLWS); }
int64_t NameFilterQYSBoolean(void* c, void*, uint64_t) { return StoreSwitch(c, &ModeGlobals::NameFilterQYS); }

int64_t DisplayScenePanelBoolean(void* control, void*, uint64_t) {
    if (!fglob) return 0;
    fglob->DisplayScenePanel = SwitchValue(control);
    // The value is copied to the host's integer as well, when that is available, so both hold the
    // same state.
    if (iLoad_History) *iLoad_History = static_cast<int32_t>(fglob->DisplayScenePanel);
    return 0;
}

int64_t LinkedLWSceneSaveTypePopup(void* control, void*, uint64_t) {
    int64_t type = ControlValue(control);
    // Only 0, 1 and 2 are accepted; with another value the previous choice stays.
    if (fglob && type >= 0 && type < kSaveTypes) fglob->LinkedLWSceneSaveType = static_cast<uint32_t>(type);
    return 0;
}

int64_t LinkedMotionQueryBoolean(void* control, void*, uint64_t) {
    if (!fglob) return 0;
    fglob->LinkedMotionQuery = SwitchValue(control);
    // Switching the query on needs no message. Switching it off tells the user which items will
    // get the motion plugin from now on.
    if (fglob->LinkedMotionQuery) return 0;
    const uint32_t mover = fglob->LinkedMotionMover;
    char first[128];
    // Mover 1 gives "When linked scenes are saved, only the Camera", followed by the singular line
    // ending in "it"; the other values take the plural line.
    std::snprintf(first, sizeof first, kText.Movers[mover < 4 ? mover : 4], kText.MotionIntro);
    ConfirmMessage(CONFIRM_INFO, 5, first, mover == 1 ? kText.AppliedToIt : kText.AppliedToThem, kText.Motion3,
                   kText.Motion4, kText.Motion5);
    return 0;
}

int64_t UseAbsolutePathsBoolean(void*, void*, uint64_t) {
    // The handle comes from the panel table, not from the callback's argument. If it is missing,
    // the function returns before any setting changes.
    void* control = PanelControl(PANEL_ABSOLUTE_PATHS);
    if (!fglob || !gHost || !control) return 0;
    const uint32_t value = SwitchValue(control);
    // Asked for both directions of the switch, but only when objects are loaded and ConvertAbsPath
    // is 0.
    if (gHost->ObjectCount != 0 && fglob->ConvertAbsPath == 0 &&
        !ConfirmMessage(CONFIRM_QUESTION, 7, kText.Loaded1, kText.Blank, kText.Loaded3, kText.Loaded4, kText.Blank,
                        kText.Loaded6, kText.Loaded7)) {
        // The user has already flipped the switch, so a refusal must put the stored value back
        // into the control.
        ShowControlValue(PANEL_ABSOLUTE_PATHS, fglob->UseAbsolutePaths);
        return 0;
    }
    fglob->UseAbsolutePaths = value;
    if (!value) {
        ConfirmMessage(CONFIRM_INFO, 1, kText.Deactivated);
        return 0;
    }
    // The setting is already 1 while the questions are shown; a refusal at any of them resets both
    // the setting and the control to 0.
    if (ConfirmAbsolutePaths()) {
        ConfirmMessage(CONFIRM_INFO, 1, kText.Activated);
        fglob->AbsolutePathsNotify = 1;
    } else {
        fglob->UseAbsolutePaths = 0;
        ShowControlValue(PANEL_ABSOLUTE_PATHS, 0);
    }
    return 0;
}

int64_t ItemNameFilterBoolean(void*, void*, uint64_t) {
    void* control = PanelControl(PANEL_NAME_FILTER);
    if (!fglob || !control) return 0;
    // Only switching the filter off needs consent. A refusal stores 1 and turns the control on
    // again.
    if (!SwitchValue(control)) {
        const bool off = ConfirmMessage(CONFIRM_QUESTION, 8, kText.Filter1, kText.Filter2, kText.Filter3, kText.Filter4,
                                        kText.Filter5, kText.Filter6, kText.Filter7, kText.Filter8) != 0;
        fglob->ItemNameFilter = off ? 0 : 1;
        ShowControlValue(PANEL_NAME_FILTER, fglob->ItemNameFilter);
    } else {
        fglob->ItemNameFilter = 1;
    }
    // The two scene-name filters receive one property when the item filter is on and another when
    // it is off. This follows the stored result, so a refused question counts as on.
    const int64_t property = fglob->ItemNameFilter == 1 ? CONTROL_PROPERTY_41 : CONTROL_PROPERTY_40;
    for (int32_t slot : {PANEL_FILTER_LWS, PANEL_FILTER_QYS})
        if (void* filter = PanelControl(slot)) ControlSetNumber(filter, property, 0);
    return 0;
}

void SetProjectImageSave() {
    if (fglob) ShowControlValue(PANEL_IMAGE_SAVE, fglob->ProjectImageSave);
}
