// The mode panel: its table of control and block handles, the callbacks of
// every block and control, and the helpers its files share.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "ui/popup_entry.h"

// Slots of FilePanelControls (10, 16, 22, 24 and 50 stay empty).
enum FilePanelSlot : int32_t {
    PANEL_FILE_POPUP = 0,
    PANEL_PROJECT_BUTTON = 1,
    PANEL_PROJECT_FIELD = 2,
    PANEL_ADD_TYPE = 3,
    PANEL_ADD_BUTTON = 4,
    PANEL_ADD_NAME = 5,
    PANEL_ADD_NUMBER = 6,
    PANEL_ADD_OFFSET = 7,
    PANEL_ADD_DIGITS = 8,
    PANEL_ADD_SUFFIX = 9,
    PANEL_RENAME = 11,
    PANEL_REPLACE = 12,
    PANEL_REPLACE_KEEP_SURFACES = 13,
    PANEL_CLONE = 14,
    PANEL_MIRROR = 15,
    PANEL_SELECT = 17,
    PANEL_EXACT_MATCH = 18,
    PANEL_ADDITIVE = 19,
    PANEL_ABSOLUTE_PATHS = 20,
    PANEL_INFO_AREA = 21,
    PANEL_AUTO_PROJECT_SCAN = 23,
    PANEL_LINKED_MOTION_QUERY = 25,
    PANEL_FILTER_LWS = 26,
    PANEL_FILTER_QYS = 27,
    PANEL_ADD_SEARCH_PATH = 28,
    PANEL_SEARCH_ROW_1 = 29,      // rows 2 and 3 follow
    PANEL_DELETE_ROW_1 = 32,      // rows 2 and 3 follow
    PANEL_SCROLL_UP = 35,
    PANEL_SCROLL_DOWN = 36,
    PANEL_REPLACE_NAMES = 37,
    PANEL_BASE_NAME = 38,
    PANEL_NAME_FILTER = 39,
    PANEL_LINKED_SAVE_TYPE = 40,
    PANEL_LOAD_BLOCK = 41,
    PANEL_ADD_BLOCK = 42,
    PANEL_MULTIPLY_BLOCK = 43,
    PANEL_NAME_BLOCK = 44,
    PANEL_PATHS_BLOCK = 45,
    PANEL_OPTIONS_BLOCK = 46,
    PANEL_SCENE_STATUS = 47,
    PANEL_PROJECT_QUERY = 48,
    PANEL_IMAGE_SAVE = 49,
    FILE_PANEL_SLOTS = 51,
};
constexpr int32_t SEARCH_PATH_ROWS = 3;

// The table (FILE_PANEL_SLOTS handles), made the first time the panel is
// built and kept until shutdown; NULL until then.
extern void** FilePanelControls;
// The handle in a slot: NULL without the table, for a slot outside it or
// an empty one.
void* PanelControl(int32_t slot);

// ---- construction (the host's interface-create callback) ----
// 1 the panel was built; 0 out of memory or without the "_Control" port.
int64_t InterfaceCreate();

// ---- host geometry of a control (0 when the host gives nothing) ----
int64_t ControlLeft(void* control);
int64_t ControlTop(void* control);
int64_t ControlWidth(void* control);
int64_t ControlHeight(void* control);
// A control's number value (property 10; 0 when the host gives nothing).
int64_t ControlValue(void* control);
// Sets the number value of the control in a slot (none: nothing).
void ShowControlValue(int32_t slot, int64_t value);
// The outline of a sunken rectangle.
void DrawBlockSeparator(int64_t x, int64_t y, int64_t width, int64_t height);

// ---- Load Items: File popup, project directory, info area ----
// Releases the previous entries, then fills PopupEntries, PopupLabels and
// PopupRecentIndex.
void BuildFilePopupEntries();
// Appends one entry (at most POPUP_MAX_ENTRIES; out of memory: the error
// box and the entry is not counted).
void AddPopupEntry(PopupEntry** entries, int32_t* count, uint32_t type, void* action, FileIOServer* server,
                   const char* label);
// Entries the popup holds, so that a NULL always ends its 128 slots.
constexpr int32_t POPUP_MAX_ENTRIES = 127;
int64_t FilePopupSelect(void* control, void* data, uint64_t event);
int64_t ProjectDirectoryButton(void* control, void* data, uint64_t event);
int64_t ProjectDirectoryString(void* control, void* data, uint64_t event);
int64_t InfoAreaEvent(void* block, void* data, uint64_t event);
// Draws the scene information; 1.
int64_t DrawInfoArea();

// ---- Add Items ----
void ResetPanelDefaults();
void RefreshAddItemControls();
int64_t AddItemTypePopup(void* control, void* data, uint64_t event);
int64_t AddItemNameString(void* control, void* data, uint64_t event);
int64_t AddItemSuffixString(void* control, void* data, uint64_t event);
int64_t AddItemNumberSlider(void* control, void* data, uint64_t event);
int64_t AddItemOffsetSlider(void* control, void* data, uint64_t event);
int64_t AddItemDigitsSlider(void* control, void* data, uint64_t event);
int64_t AddItemsButton(void* control, void* data, uint64_t event);
// Makes the items of template `type` with `maker`; `defaultName` names
// them when the template has no name.
void AddNamedItems(const char* defaultName, int32_t type, int32_t (*maker)(ObjectRecord**));
// Published: one instance of master after it; NULL when none was made.
ObjectRecord* CreateInstanceObject(ObjectRecord* master);
void InitAddedItem(ObjectRecord* item);

// ---- Multiply Items ----
int64_t CloneButton(void* control, void* data, uint64_t event);
int64_t MirrorButton(void* control, void* data, uint64_t event);
int64_t ReplaceButton(void* control, void* data, uint64_t event);
int64_t ReplaceKeepSurfacesButton(void* control, void* data, uint64_t event);
// Published; 0.
int64_t ReplaceButtonFunction(int32_t keepSurfaces);

// ---- Name Items ----
int64_t RenameItemString(void* control, void* data, uint64_t event);
int64_t SelectItemsString(void* control, void* data, uint64_t event);
int64_t ReplaceItemNamesString(void* control, void* data, uint64_t event);
int64_t ExactMatchBoolean(void* control, void* data, uint64_t event);
int64_t AdditiveBoolean(void* control, void* data, uint64_t event);
int64_t BaseNameBoolean(void* control, void* data, uint64_t event);
int64_t NameItemsBlockEvent(void* block, void* data, uint64_t event);

// ---- Paths and Options ----
int64_t SearchPathRowString(void* control, void* data, uint64_t event);
int64_t SearchPathRowString2(void* control, void* data, uint64_t event);
int64_t SearchPathRowString3(void* control, void* data, uint64_t event);
int64_t DeleteSearchPathButton(void* control, void* data, uint64_t event);
int64_t DeleteSearchPathButton2(void* control, void* data, uint64_t event);
int64_t DeleteSearchPathButton3(void* control, void* data, uint64_t event);
int64_t SearchPathsUpButton(void* control, void* data, uint64_t event);
int64_t SearchPathsDownButton(void* control, void* data, uint64_t event);
int64_t AddSearchPathButton(void* control, void* data, uint64_t event);
// The first search-path slot the rows show, brought into 0 to 22 first
// (other modules may write the global block).
int32_t SearchPathScrollPosition();
int64_t OptionsBlockEvent(void* block, void* data, uint64_t event);
int64_t AutoProjectScanBoolean(void* control, void* data, uint64_t event);
int64_t LinkedMotionQueryBoolean(void* control, void* data, uint64_t event);
int64_t UseAbsolutePathsBoolean(void* control, void* data, uint64_t event);
int64_t ItemNameFilterBoolean(void* control, void* data, uint64_t event);
int64_t NameFilterLWSBoolean(void* control, void* data, uint64_t event);
int64_t NameFilterQYSBoolean(void* control, void* data, uint64_t event);
int64_t DisplayScenePanelBoolean(void* control, void* data, uint64_t event);
int64_t LinkedLWSceneSaveTypePopup(void* control, void* data, uint64_t event);
int64_t ProjectQueryBoolean(void* control, void* data, uint64_t event);
int64_t ProjectImageSaveBoolean(void* control, void* data, uint64_t event);
// Published: the "Save Images To Project File" switch shows ProjectImageSave.
void SetProjectImageSave();
