// Building the mode panel: its six blocks and their controls, each placed
// relative to the controls before it, then the switches the settings set.
#include <initializer_list>
#include "host/panel.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "ui/panel.h"
#include "ui/panel_text.h"
#include "ui/settings_helpers.h"

namespace {

// Builds the panel from a table of rows. InterfaceCreate prepares the popup entries, the handle
// table and the port, then walks kRows in order; each row becomes a block or a control whose
// handle goes into its slot of FilePanelControls. Placement reads the geometry of earlier controls
// back through those slots, so a row may refer only to rows above it. Item lists, switch values
// and block properties follow the walk, since they too find their targets by slot. A later call
// reuses the table after clearing it.
const auto& T = kPanelText;

constexpr int64_t kPortKind = 4096;
constexpr int64_t kFirst = 6;
constexpr int64_t kNameFieldX = 56;
constexpr int64_t kKeepSurfacesX = 260;

// Where a control goes, relative to the controls already made.
enum class Place {
    At,            // (X, Y)
    HostDefault,   // not placed
    Beside,        // right of Ref, Gap between, same top
    Below,         // under Ref, Gap between, same left
    BelowRight,    // under Ref, right edges aligned
    LeftOf,        // left of Ref, its right edge Gap left of Ref's left edge, same top
    RowOf,         // at X, on the row of Ref
    ColumnRowOf,   // at the left of Ref, on the row of Ref2
    BelowShifted,  // under Ref, shifted right by its own property 60
    BelowAtLeftOf, // under Ref, at the left of Ref2
};

// One block or control as data. A block uses only Slot, Kind, Caption and Callback. For a control
// the Rule decides which placement fields count: Y is read only by At, and Ref2 only by
// ColumnRowOf and BelowAtLeftOf. The helpers below fill the fields by position, so a change of
// order here must be made in them too.
struct Row {
    int32_t Slot;
    bool Block;
    const char* Kind;         // a block's name
    const char* Caption;
    ControlCallback Callback;
    int64_t Width, Height, A, B;
    Place Rule;
    int32_t Ref, Ref2;
    int64_t Gap;              // or X
    int64_t Y;
};

// The two static item lists.
const char* gTypeItems[] = {T.Null, T.SliderItem, T.Camera, T.Instance, nullptr};
// The closing nullptr is needed in both lists: ShowItems passes no count along with them.
const char* gLinkedSaveItems[] = {T.Auto, T.LW55, T.LW65, nullptr};

// The rule is only a filler, as blocks never go through PlaceControl.
Row BlockRow(int32_t slot, const char* name, const char* caption, ControlCallback callback) {
    return Row{slot, true, name, caption, callback, 0, 0, 0, 0, Place::HostDefault, 0, 0, 0, 0};
}
// The x coordinate travels in Gap, which PlaceControl reads back as x for this rule.
Row At(int32_t slot, const char* kind, const char* caption, ControlCallback callback, int64_t width, int64_t x,
       int64_t y) {
    return Row{slot, false, kind, caption, callback, width, 0, 0, 0, Place::At, 0, 0, x, y};
}
// `ref2` comes last here so that it can be left out, though Row holds it before Gap. Height, A and
// B stay 0 unless the row is wrapped in Sized.
Row Rel(int32_t slot, const char* kind, const char* caption, ControlCallback callback, int64_t width, Place rule,
        int32_t ref, int64_t gap, int32_t ref2 = 0) {
    return Row{slot, false, kind, caption, callback, width, 0, 0, 0, rule, ref, ref2, gap, 0};
}
// Works on its own copy and returns it, so it can wrap Rel inside the table; the width and the
// placement stay those of the inner row.
Row Sized(Row row, int64_t height, int64_t a, int64_t b) {
    row.Height = height;
    row.A = a;
    row.B = b;
    return row;
}

// The blocks and controls in the order the host shows them.
const Row kRows[] = {
    BlockRow(PANEL_LOAD_BLOCK, T.LoadBlock, T.LoadCaption, InfoAreaEvent),
    At(PANEL_FILE_POPUP, T.PopupMenu, T.File, FilePopupSelect, 70, kFirst, kFirst),
    Rel(PANEL_PROJECT_BUTTON, T.Button, T.ProjectDirectory, ProjectDirectoryButton, 240, Place::HostDefault, 0, 0),
    Rel(PANEL_PROJECT_FIELD, T.String, T.Empty, ProjectDirectoryString, 240, Place::Below, PANEL_PROJECT_BUTTON, 0),
    Sized(Rel(PANEL_INFO_AREA, T.Area, T.Empty, nullptr, 240, Place::Below, PANEL_PROJECT_FIELD, 4), 157, 0, 0),

    BlockRow(PANEL_ADD_BLOCK, T.AddBlock, T.AddCaption, nullptr),
    At(PANEL_ADD_TYPE, T.Popup, T.Blank, AddItemTypePopup, 70, kFirst, kFirst),
    Rel(PANEL_ADD_NAME, T.String, T.Empty, AddItemNameString, 131, Place::Beside, PANEL_ADD_TYPE, 2),
    Rel(PANEL_ADD_BUTTON, T.Button, T.Add, AddItemsButton, 40, Place::Beside, PANEL_ADD_NAME, 1),
    Sized(Rel(PANEL_ADD_NUMBER, T.Slider, T.Number, AddItemNumberSlider, 0, Place::Below, PANEL_ADD_NAME, 4), 0, 1,
          10000),
    Sized(Rel(PANEL_ADD_DIGITS, T.Slider, T.Digits, AddItemDigitsSlider, 0, Place::Below, PANEL_ADD_NUMBER, 4), 0, 1,
          6),
    Sized(Rel(PANEL_ADD_OFFSET, T.Slider, T.Offset, AddItemOffsetSlider, 0, Place::BelowRight, PANEL_ADD_BUTTON, 4),
          0, -10000, 10000),
    Rel(PANEL_ADD_SUFFIX, T.String, T.Suffix, AddItemSuffixString, 80, Place::BelowRight, PANEL_ADD_OFFSET, 4),

    BlockRow(PANEL_MULTIPLY_BLOCK, T.MultiplyBlock, T.MultiplyCaption, nullptr),
    At(PANEL_CLONE, T.Button, T.Clone, CloneButton, 120, kFirst, kFirst),
    Rel(PANEL_MIRROR, T.Button, T.Mirror, MirrorButton, 120, Place::Beside, PANEL_CLONE, 2),
    Rel(PANEL_REPLACE, T.Button, T.Replace, ReplaceButton, 242, Place::Below, PANEL_CLONE, 2),
    Rel(PANEL_REPLACE_KEEP_SURFACES, T.Button, T.ReplaceKeepSurfaces, ReplaceKeepSurfacesButton, 242, Place::RowOf,
        PANEL_REPLACE, kKeepSurfacesX),

    BlockRow(PANEL_NAME_BLOCK, T.NameBlock, T.NameCaption, NameItemsBlockEvent),
    At(PANEL_RENAME, T.String, T.Name, RenameItemString, 194, kNameFieldX, kFirst),
    Rel(PANEL_SELECT, T.String, T.Select, SelectItemsString, 194, Place::BelowRight, PANEL_RENAME, 9),
    Rel(PANEL_REPLACE_NAMES, T.String, T.Replace, ReplaceItemNamesString, 194, Place::BelowRight, PANEL_SELECT, 4),
    Rel(PANEL_ADDITIVE, T.BooleanButton, T.Additive, AdditiveBoolean, 80, Place::BelowRight, PANEL_REPLACE_NAMES, 4),
    Rel(PANEL_EXACT_MATCH, T.BooleanButton, T.ExactMatch, ExactMatchBoolean, 80, Place::LeftOf, PANEL_ADDITIVE, 2),
    Rel(PANEL_BASE_NAME, T.BooleanButton, T.BaseName, BaseNameBoolean, 80, Place::LeftOf, PANEL_EXACT_MATCH, 2),

    BlockRow(PANEL_PATHS_BLOCK, T.PathsBlock, T.PathsCaption, EmptyCallback),
    At(PANEL_SCROLL_UP, T.Button, T.Up, SearchPathsUpButton, 19, kFirst, kFirst),
    Rel(PANEL_SEARCH_ROW_1, T.String, T.Empty, SearchPathRowString, 170, Place::Beside, PANEL_SCROLL_UP, 2),
    Rel(PANEL_SEARCH_ROW_1 + 1, T.String, T.Empty, SearchPathRowString2, 170, Place::Below, PANEL_SEARCH_ROW_1, 4),
    Rel(PANEL_SEARCH_ROW_1 + 2, T.String, T.Empty, SearchPathRowString3, 170, Place::Below, PANEL_SEARCH_ROW_1 + 1, 4),
    Rel(PANEL_DELETE_ROW_1, T.Button, T.Delete, DeleteSearchPathButton, 50, Place::Beside, PANEL_SEARCH_ROW_1, 2),
    Rel(PANEL_DELETE_ROW_1 + 1, T.Button, T.Delete, DeleteSearchPathButton2, 50, Place::Beside, PANEL_SEARCH_ROW_1 + 1,
        2),
    Rel(PANEL_DELETE_ROW_1 + 2, T.Button, T.Delete, DeleteSearchPathButton3, 50, Place::Beside, PANEL_SEARCH_ROW_1 + 2,
        2),
    Rel(PANEL_SCROLL_DOWN, T.Button, T.Down, SearchPathsDownButton, 19, Place::ColumnRowOf, PANEL_SCROLL_UP, 0,
        PANEL_SEARCH_ROW_1 + 2),
    Rel(PANEL_ADD_SEARCH_PATH, T.Button, T.AddSearchPath, AddSearchPathButton, 170, Place::Below,
        PANEL_SEARCH_ROW_1 + 2, 4),

    BlockRow(PANEL_OPTIONS_BLOCK, T.OptionsBlock, T.OptionsCaption, OptionsBlockEvent),
    At(PANEL_AUTO_PROJECT_SCAN, T.Boolean, T.AutoProjectScan, AutoProjectScanBoolean, 0, kFirst, kFirst),
    Rel(PANEL_LINKED_MOTION_QUERY, T.Boolean, T.LinkedMotionQuery, LinkedMotionQueryBoolean, 0, Place::Below,
        PANEL_AUTO_PROJECT_SCAN, 2),
    Rel(PANEL_ABSOLUTE_PATHS, T.Boolean, T.AbsolutePaths, UseAbsolutePathsBoolean, 0, Place::Below,
        PANEL_AUTO_PROJECT_SCAN, 2),
    Rel(PANEL_NAME_FILTER, T.Boolean, T.NameFilter, ItemNameFilterBoolean, 0, Place::Below, PANEL_ABSOLUTE_PATHS, 2),
    Rel(PANEL_FILTER_LWS, T.Boolean, T.FilterLWS, NameFilterLWSBoolean, 0, Place::Below, PANEL_NAME_FILTER, 2),
    Rel(PANEL_FILTER_QYS, T.Boolean, T.FilterQYS, NameFilterQYSBoolean, 0, Place::Below, PANEL_FILTER_LWS, 2),
    Rel(PANEL_SCENE_STATUS, T.Boolean, T.ScenePanel, DisplayScenePanelBoolean, 0, Place::Below, PANEL_FILTER_QYS, 2),
    Rel(PANEL_LINKED_SAVE_TYPE, T.Popup, T.LinkedSaveType, LinkedLWSceneSaveTypePopup, 60, Place::BelowShifted,
        PANEL_SCENE_STATUS, 2),
    Rel(PANEL_PROJECT_QUERY, T.Boolean, T.ProjectQuery, ProjectQueryBoolean, 0, Place::BelowAtLeftOf,
        PANEL_SCENE_STATUS, 2, PANEL_FILTER_QYS),
    Rel(PANEL_IMAGE_SAVE, T.Boolean, T.ImageSave, ProjectImageSaveBoolean, 0, Place::Below, PANEL_PROJECT_QUERY, 2),
};

// The control must already exist, because the right-aligned rules ask the host for its actual
// width instead of trusting the row, where Width may be 0.
void PlaceControl(void* control, const Row& row) {
    // Rows made by At leave Ref at 0, which is the File popup's slot; their rule never uses it.
    void* ref = PanelControl(row.Ref);
    int64_t x = 0, y = 0;
    switch (row.Rule) {
        // Returns instead of breaking, since the call at the end would otherwise move the control
        // to (0, 0).
        case Place::HostDefault: return;
        case Place::At:
            x = row.Gap;
            y = row.Y;
            break;
        case Place::Beside:
            // Mirror beside Clone: left 6, width 120 and gap 2 give x = 128.
            x = ControlLeft(ref) + ControlWidth(ref) + row.Gap;
            y = ControlTop(ref);
            break;
        case Place::Below:
        case Place::BelowRight:
        case Place::BelowShifted:
        case Place::BelowAtLeftOf:
            x = ControlLeft(ref);
            y = ControlTop(ref) + ControlHeight(ref) + row.Gap;
            // Aligns the right edges. Additive, 80 wide, under a field at 56 that is 194 wide: 56
            // + 194 - 80 = 170.
            if (row.Rule == Place::BelowRight) x = ControlLeft(ref) + ControlWidth(ref) - ControlWidth(control);
            // The shift is a property of the control being placed, not of Ref, so it can be read
            // only after creation.
            if (row.Rule == Place::BelowShifted) x += ControlGetNumber(control, CONTROL_PROPERTY_60);
            if (row.Rule == Place::BelowAtLeftOf) x = ControlLeft(PanelControl(row.Ref2));
            break;
        case Place::LeftOf:
            // Builds a row from right to left. With Additive at 170, Exact Match goes to 170 - 2 -
            // 80 = 88 and Base Name to 88 - 2 - 80 = 6.
            x = ControlLeft(ref) - row.Gap - ControlWidth(control);
            y = ControlTop(ref);
            break;
        case Place::RowOf:
            // Gap is an absolute x here. The second replace button starts at 260, clear of the
            // first, which runs from 6 to 248.
            x = row.Gap;
            y = ControlTop(ref);
            break;
        case Place::ColumnRowOf:
            // Puts the scroll-down button in the column of scroll-up, level with the third
            // search-path row.
            x = ControlLeft(ref);
            y = ControlTop(PanelControl(row.Ref2));
            break;
    }
    ControlSetPair(control, CONTROL_PLACE, x, y);
}

// Returns null when the host function is absent or creation fails; the caller stores the result in
// the slot either way.
void* CreateBlock(const Row& row) {
    void* block = qyBlockCreate ? qyBlockCreate(row.Kind, row.Caption, 0, row.Callback) : nullptr;
    // Only a block with a callback is flagged for events.
    if (block && row.Callback) static_cast<HostBlock*>(block)->Flags |= BLOCK_FLAGS_EVENTS;
    return block;
}

// Fills its own slot, unlike CreateBlock. A failed control leaves the slot null, as
// InterfaceCreate cleared it.
void* CreateControl(const Row& row) {
    void* control = qyControlCreate ? qyControlCreate(row.Kind, row.Caption, row.Callback, row.Width, row.Height,
                                                      row.A, row.B)
                                    : nullptr;
    if (!control) return nullptr;
    // The slot is filled first: a later row may place itself by this one.
    FilePanelControls[row.Slot] = control;
    PlaceControl(control, row);
    return control;
}

// A control that could not be made is skipped, so the rest of the panel is still set up.
void ShowItems(int32_t slot, char** items) {
    if (void* control = PanelControl(slot)) ControlSetTexts(control, CONTROL_ITEMS, items);
}

// Writes the value 0 to the given property; a missing block or host function makes it do nothing.
void SetBlockProperty(int32_t slot, int64_t property) {
    if (void* block = PanelControl(slot); block && qyBlockSet) qyBlockSet(property, block, 0);
}

}  // namespace

int64_t InterfaceCreate() {
    if (!gHost || !fglob) return 0;
    // Must come before the item lists are shown, as it fills the PopupLabels handed to the File
    // popup below.
    BuildFilePopupEntries();
    // Allocated on the first build only; later builds reuse the same table.
    if (!FilePanelControls) {
        FilePanelControls = static_cast<void**>(HostAllocBlock(FILE_PANEL_SLOTS, sizeof(void*)));
        if (!FilePanelControls) {
            ReportOutOfMemory();
            return 0;
        }
    }
    // The handles of an earlier panel are the host's no more.
    for (int32_t i = 0; i < FILE_PANEL_SLOTS; ++i) FilePanelControls[i] = nullptr;
    // Runs while all slots are still null; the Add Items controls are refreshed at the end, when
    // they exist.
    ResetPanelDefaults();
    // Starting from null lets a missing qyPortGet and a port that was not found take the same
    // failure path.
    void* port = nullptr;
    if (qyPortGet) qyPortGet(kPortKind, 0, T.Port, &port);
    if (!port) {
        if (qyMessageSend) qyMessageSend(0, T.FailureCaption, 0, T.NoPort, 0);
        // The table stays allocated with each slot null, so PanelControl finds no control until a
        // later build succeeds.
        return 0;
    }
    gHost->CurrentPort = port;
    // A row that fails does not stop the walk: its slot stays null, the later rows are still tried
    // and the function still returns 1.
    for (const Row& row : kRows) {
        if (row.Block)
            FilePanelControls[row.Slot] = CreateBlock(row);
        else
            CreateControl(row);
    }
    ShowItems(PANEL_FILE_POPUP, fglob->PopupLabels);
    // The cast only meets the char** parameter of ShowItems; the strings are constants and must
    // not be written to.
    ShowItems(PANEL_ADD_TYPE, const_cast<char**>(gTypeItems));
    ShowItems(PANEL_LINKED_SAVE_TYPE, const_cast<char**>(gLinkedSaveItems));
    ShowControlValue(PANEL_SCENE_STATUS, fglob->DisplayScenePanel);
    ShowControlValue(PANEL_LINKED_SAVE_TYPE, fglob->LinkedLWSceneSaveType);
    // The switches show the settings they stand for from the start.
    ShowControlValue(PANEL_EXACT_MATCH, fglob->ExactMatch);
    ShowControlValue(PANEL_ADDITIVE, fglob->Additive);
    ShowControlValue(PANEL_BASE_NAME, fglob->BaseName);
    for (int32_t slot : {PANEL_MULTIPLY_BLOCK, PANEL_NAME_BLOCK, PANEL_PATHS_BLOCK, PANEL_OPTIONS_BLOCK})
        SetBlockProperty(slot, BLOCK_PROPERTY_4119);
    BindHostFunctions();
    SetBlockProperty(PANEL_NAME_BLOCK, CONTROL_PROPERTY_36);
    for (int32_t slot : {PANEL_LINKED_SAVE_TYPE, PANEL_LINKED_MOTION_QUERY})
        if (void* control = PanelControl(slot)) ControlSetNumber(control, CONTROL_PROPERTY_36, 0);
    // These refreshes come last, once the rows have been created and their slots filled.
    RefreshSearchPathRows();
    RefreshAddItemControls();
    return 1;
}
