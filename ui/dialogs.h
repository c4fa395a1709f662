// The six choice dialogs: the layer of a layered object file, what to do
// with a loaded scene, the objects to connect to the host, the object export
// format, and the Scene Status panel that shows the load history while a
// scene loads. Each is a host panel built anew on every use.
#pragma once
#include <cstdint>
#include "host/fileio_server.h"
#include "host/hierarchy.h"
#include "host/object_record.h"
#include "host/panel.h"

// 1 chosen (layer out: the entry's index, -1 for "Load All Layers"), 0
// cancelled (layer out not written).
int32_t SelectLayerDialog(int32_t count, const LayerRecord* layers, int32_t* layer, int32_t offerAll);
int32_t SelectReplacementLayerDialog(const char* name, int32_t count, const LayerRecord* layers, int32_t* layer,
                                     int32_t offerAll);
// 1 decided (choice 0 replace, 1 append, 2 merge), 0 cancelled.
int32_t AppendSceneDialog(int32_t* choice);
// 1 accepted or nothing to ask, 0 cancelled; picked objects carry
// OBJECT_FLAG_CONNECT_PICKED.
int32_t HostConnectWindow(HierarchyListEntry* entries, int32_t count);
// 1 with the chosen object saver (NULL when none is listed), 0 cancelled.
int32_t SCOMessage(FileIOServer** server);
// Runs the load callback while the Scene Status panel shows; its result.
int32_t SceneStatusRun(const char* path, uint32_t flags, LoadHistory* history, LoadSceneFn load);
// Bit 0 set: success. Closes and destroys the Scene Status panel.
void SceneStatusClose(int32_t flag);

// The Motion Plugin Addition window: which items get the mover motion
// plugin in a linked scene. 1 answered with OK (the choice is stored in
// LinkedMotionMover), 0 cancelled. The window is made on first use and kept
// hidden between uses; DestroyMotionPluginWindow (shutdown) destroys it.
int32_t MotionPluginAdditionDialog();
void DestroyMotionPluginWindow();

// The control table of a dialog: emptied when its panel closes.
enum DialogSlot : int32_t {
    DIALOG_UPPER_BLOCK = 0,
    DIALOG_AREA_TEXT = 1,
    DIALOG_CHOICE = 2,
    DIALOG_LOWER_BLOCK = 3,
    DIALOG_OK = 4,
    DIALOG_CANCEL = 5,
    DIALOG_LIST = 6,
    DIALOG_SLOT_COUNT = 7,
};
// The Scene Status panel's control table and panel record, for the load
// history display (all NULL while the panel is closed).
void** SceneStatusControls();
HostPanel* SceneStatusPanel();

// Control and panel callbacks (all give 0).
int64_t SelectLayerOK(void* control, void* data, uint64_t event);
int64_t SelectLayerCancel(void* control, void* data, uint64_t event);
int64_t SelectLayerPopup(void* control, void* data, uint64_t event);
int64_t SelectLayerPanelEvent(void* panel, void* data, uint64_t event);
int64_t AppendSceneOK(void* control, void* data, uint64_t event);
int64_t AppendSceneCancel(void* control, void* data, uint64_t event);
int64_t AppendSceneChoice(void* control, void* data, uint64_t event);
int64_t AppendScenePanelEvent(void* panel, void* data, uint64_t event);
int64_t HostConnectOK(void* control, void* data, uint64_t event);
int64_t HostConnectCancel(void* control, void* data, uint64_t event);
int64_t HostConnectListEvent(void* list, void* data, uint64_t event);
int64_t HostConnectPanelEvent(void* panel, void* data, uint64_t event);
int64_t SCOMessageOK(void* control, void* data, uint64_t event);
int64_t SCOMessageCancel(void* control, void* data, uint64_t event);
int64_t SCOMessagePopup(void* control, void* data, uint64_t event);
int64_t SCOMessagePanelEvent(void* panel, void* data, uint64_t event);
int64_t SceneStatusPanelEvent(void* panel, void* data, uint64_t event);
int64_t MotionPluginAdditionOK(void* control, void* data, uint64_t event);
int64_t MotionPluginAdditionCancel(void* control, void* data, uint64_t event);
int64_t MotionPluginAdditionChoice(void* control, void* data, uint64_t event);

// The check mark HostConnectWindow draws beside a picked object: 12 rows of
// two bytes.
extern const uint8_t kConnectCheckMark[24];
