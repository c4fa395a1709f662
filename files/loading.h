// Loading files into the scene: the Load commands and LoadUniversal, the
// placement of loaded items, objects placed layer by layer, the object-load
// family, Clear Scene and the default scene, the project directory after a
// load, and the window title.
#pragma once
#include <cstdint>
#include "host/fileio_server.h"
#include "host/hierarchy.h"
#include "host/object_record.h"
#include "files/commands.h"

// LoadPlacementFlags.
constexpr uint32_t LOAD_REPLACE = 0x1;        // the loaded scene replaces the current one; an object: top level
constexpr uint32_t LOAD_AT_END = 0x2;         // at the end of the top-level items
constexpr uint32_t LOAD_AS_SIBLING = 0x4;     // after the last sibling of the current item
constexpr uint32_t LOAD_AS_CHILD = 0x8;       // after the last child of the current item
constexpr uint32_t LOAD_MERGE = 0x100000;     // with LOAD_AT_END: merge the scene

// ClearScene flags.
constexpr uint32_t CLEAR_NO_QUESTION = 0x1;
constexpr uint32_t CLEAR_KEEP_CAMERA = 0x2;   // FreeLWObjects mode 0, one camera left
constexpr uint32_t CLEAR_ALL = 0x4;           // FreeLWObjects mode 1
constexpr uint32_t CLEAR_ADD_CAMERA = 0x8;    // with CLEAR_ALL: a new camera "Camera"

// ---- the Load commands and LoadUniversal ----
// 0 for an index above 7 or an empty entry, else 1.
int64_t CorvaneLoadRecent(uint32_t index);
// Callback of the File menu's recent items: event 1 sets the label, event 0
// loads the entry.
int64_t RecentFileMenuItem(void* item, int64_t unused, int32_t event, int64_t word);
// 1, or 0 when the load-history record cannot be allocated.
int32_t LoadUniversal(const char* path, uint32_t flags, int32_t index);
// 1 go on, 0 the user cancelled.
int32_t QueryAppendScene(int32_t* choice, uint32_t* flags);
// Where a scene server links its items: after *previous (NULL: first),
// under *parent (NULL: top level), behind *anchor. 1.
int32_t CheckCorvaneLoadFlags(void* context, uint32_t flags, ObjectRecord** anchor, ObjectRecord** previous,
                              ObjectRecord** parent);
void RedrawAfterLoad();
// 1 when the directory is one of the additional search paths.
int32_t SearchPathExists(const char* directory);
// After the host's ProjectDirectory was replaced: shows it and offers to
// keep the previous one as a search path.
void ProjectDirectoryChanged(const char* previous);
// The panel's project-directory field shows the host's ProjectDirectory
// (when the panel has the field).
void ShowProjectDirectoryField();
// Removes every trailing '\' and '/' from the text it is given; a lone
// separator stays.
void TrimProjectDirectory(char* directory);

// ---- objects into the scene ----
int32_t LoadObjectFile(const char* path, uint32_t flags, ObjectRecord** object, FileIOServer* server, int32_t mode);
int32_t LoadLayerAsChild(const char* path, ObjectRecord** object, FileIOServer* server, int32_t mode, int32_t layer);
int32_t LoadLayerAsSibling(const char* path, ObjectRecord** object, FileIOServer* server, int32_t mode,
                           int32_t layer);
int32_t LoadLayerAtTop(const char* path, ObjectRecord** object, FileIOServer* server, int32_t mode, int32_t layer,
                       ObjectRecord** makeCurrent);
void ApplyLayerPivot(ObjectRecord* object);
// One entry of the loaded-layer table.
struct LoadedLayer {
    int32_t Parent;
    int32_t Pad32;
    ObjectRecord* Object;
};
constexpr int32_t LOADED_LAYER_SLOTS = 1024;
int32_t ReparentLoadedLayers(LoadedLayer* table, int32_t count);
void NameObjectFromFile(ObjectRecord* object, const char* path);
int32_t ArrangeObjects(uint32_t flags, int32_t count, ObjectRecord** list, ObjectRecord* anchor,
                       ObjectRecord* previous, ObjectRecord* parent, int64_t extra);
void CreateHierarchyList(HierarchyListEntry** array, int32_t* count, ObjectRecord** list);
int32_t AddDefaultCamera();

// The object-load family: the server's result, 0 when no server loaded it.
int32_t QY_ObjectLoadUniversal(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t mode,
                               int32_t layer);
int32_t ObjectLoadUniversalNN(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t mode,
                              int32_t layer);
int32_t QY_ObjectLoad(ObjectRecord** object, const char* path, uint32_t a, uint32_t b);
int32_t QY_ObjectLoadReplace(ObjectRecord** object, const char* path, uint32_t a, uint32_t b);
int32_t QY_ObjectLoadPoints(ObjectRecord** object, const char* path, uint32_t b);
int32_t QY_ObjectLoadLayer(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t layer);
int32_t QY_ObjectLoadLayerReplace(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t layer);
int32_t QY_ObjectLoadLayerReplaceKeepSurfaces(ObjectRecord** object, const char* path, uint32_t a, uint32_t b,
                                              int32_t layer);
int32_t QY_ObjectLoadLayerPoints(ObjectRecord** object, const char* path, uint32_t b, int32_t layer);
int32_t QY_ObjectLoadNN(ObjectRecord** object, const char* path, uint32_t a, uint32_t b);
int32_t QY_ObjectLoadReplaceNN(ObjectRecord** object, const char* path, uint32_t a, uint32_t b);
int32_t QY_ObjectLoadPointsNN(ObjectRecord** object, const char* path, uint32_t b);
int32_t QY_ObjectLoadLayerNN(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t layer);
int32_t QY_ObjectLoadLayerReplaceNN(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t layer);
int32_t QY_ObjectLoadLayerPointsNN(ObjectRecord** object, const char* path, uint32_t b, int32_t layer);

// ---- Clear Scene and the default scene ----
// 0 when the user declined, else 1.
int32_t ClearScene(uint32_t flags);
void LoadDefaultScene();

// ---- the window title ----
// The title base, the name and the connected host's name into the main
// window's title (NULL: no name).
void ChangeWindowTitle(const char* name);
