// The mode's entries in the host's File menu: the load and clear commands,
// the saves of the host's own formats, one entry per further export server,
// and the eight recent files.
#include <cstdio>
#include <cstring>
#include "files/loading.h"
#include "files/pending.h"
#include "host/fileio_server.h"
#include "mode/host_names.h"
#include "mode/shell.h"
#include "ui/export_list.h"
#include "ui/file_menu.h"
#include "ui/settings_helpers.h"

namespace {

constexpr struct {
    const char* Menu = "File";
    const char* Separator = "";
    const char* Load = "Load";
    const char* LoadAs = "Load as...";
    const char* LoadSibling = "Load as Sibling";
    const char* LoadChild = "Load as Child";
    const char* Clear = "Clear";
    const char* SaveScene = "Save Scene...";
    const char* SaveSceneItem = "Save Scene";
    const char* SaveSceneAs = "Save Scene As...";
    const char* SaveSceneIncrementally = "Save Scene Incrementally";
    const char* SaveProject = "Save Project File";
    const char* SaveProjectAs = "Save Project File As...";
    const char* SaveProjectIncrementally = "Save Project File Incrementally";
    const char* SaveMotion = "Save Motion...";
    const char* SaveMotionAs = "Save Motion As...";
    const char* SaveObject = "Save Object...";
    const char* SaveObjectAs = "Save Object As...";
    const char* SaveServerAs = "Save %s As...";
    const char* Recent = "Recent Files";
    const char* ServerKey = "filemenu";
    const char* RecentKey = "filemenu_recent";
    const char* OwnScene = "corvane Scene";
    const char* OwnProject = "corvane Project";
    const char* OwnMotion = "corvane Motion";
    const char* OwnObject = "corvane Object";
    const char* OwnLinked = "corvane Linked Scenes";
} kText;

enum Kind : int32_t { ITEM = 0, SEPARATOR = 1, KIND_2 = 2 };

// FileCommandHandles indices.
enum Command : int32_t {
    // The order must match the handles in FileCommandHandles. NO_COMMAND is -1 so that it can
    // never be a valid index.
    LOAD = 0, LOAD_SIBLING, LOAD_CHILD, CLEAR_SCENE, SAVE_SCENE, SAVE_SCENE_AS, SAVE_SCENE_INCREMENTALLY,
    SAVE_PROJECT, SAVE_PROJECT_AS, SAVE_PROJECT_INCREMENTALLY, SAVE_MOTION, NO_COMMAND = -1,
};

// Names kept out of the "Save NAME As..." entries. The first four have entries of their own in
// BuildFileMenu; the linked scenes saver gets none there. OtherServers passes the count 5 as a
// literal, so a name added here needs that number changed too.
const char* const kOwnServers[] = {kText.OwnScene, kText.OwnProject, kText.OwnMotion, kText.OwnObject,
                                   kText.OwnLinked};

// The returned record serves as the parent of further items, which is how submenus are made. An
// item carries a command handle, a callback, or neither when it is only a heading or a separator.
void* Item(int32_t kind, const char* label, void* parent, int32_t command = NO_COMMAND, void* callback = nullptr) {
    void* handle = command == NO_COMMAND ? nullptr : FileCommandHandles[command];
    return qyMenuItemCreate(nullptr, kind, label, parent, 0, 0, handle, callback, 0);
}

void* ExportCallback() { return reinterpret_cast<void*>(&FileMenuExportItem); }

// An item that exports through `server`, which its "filemenu" data names.
void ServerItem(const char* label, void* parent, FileIOServer* server) {
    // Every server item shares one callback, so the server has to travel with the item itself.
    void* item = Item(ITEM, label, parent, NO_COMMAND, ExportCallback());
    // The data holds the pointer, not a copy of the server. If the item or its data cannot be
    // made, the step is skipped and the menu goes on building.
    void* data = item && qyDataInstanceCreate ? qyDataInstanceCreate(item, kText.ServerKey, -1, sizeof server) : nullptr;
    if (data) std::memcpy(data, &server, sizeof server);
}

// "Save NAME As..." for every other export server of the type, under the
// parent (made now when there is none yet; a separator first otherwise).
void OtherServers(uint32_t type, void*& parent, const char* parentLabel, int32_t parentKind, void* menu) {
    FileIOServer* servers[EXPORT_SERVER_LIST_SLOTS];
    int32_t count = 0;
    CollectExportServers(kOwnServers, 5, type, servers, &count);
    // Leaving before the parent is made keeps an empty submenu out of the menu.
    if (count == 0) return;
    // The parent is taken by reference, so a submenu made here is also seen by the caller.
    if (parent)
        Item(SEPARATOR, kText.Separator, parent);
    else
        parent = Item(parentKind, parentLabel, menu);
    for (int32_t i = 0; i < count; ++i) {
        // The text around the name takes 11 characters and the terminator one more, so 16 extra
        // bytes leave room for the longest name.
        char label[sizeof servers[i]->Name + 16];
        std::snprintf(label, sizeof label, kText.SaveServerAs, servers[i]->Name);
        ServerItem(label, parent, servers[i]);
    }
}

}  // namespace

// The order of the calls is the order of the entries in the menu. Each save submenu is created by
// whichever entry needs it first, so it is missing altogether when no server of its kind is
// active.
int64_t BuildFileMenu() {
    if (!qyMenuItemFind || !qyMenuItemCreate) return 0;
    void* menu = qyMenuItemFind(kText.Menu, 0);
    if (!menu) return 0;
    // Menu items are host records: a first child means the menu has items.
    if (static_cast<HostNode*>(menu)->FirstChild) Item(SEPARATOR, kText.Separator, menu);
    Item(ITEM, kText.Load, menu, LOAD);
    void* loadAs = Item(ITEM, kText.LoadAs, menu);
    Item(ITEM, kText.LoadSibling, loadAs, LOAD_SIBLING);
    Item(ITEM, kText.LoadChild, loadAs, LOAD_CHILD);
    Item(SEPARATOR, kText.Separator, menu);
    Item(ITEM, kText.Clear, menu, CLEAR_SCENE);
    Item(SEPARATOR, kText.Separator, menu);

    // Shared by the scene saver, the project saver and the other scene servers; it stays null
    // until one of them opens the submenu.
    void* scene = nullptr;
    if (ExportServerExists(kText.OwnScene)) {
        scene = Item(ITEM, kText.SaveScene, menu);
        Item(ITEM, kText.SaveSceneItem, scene, SAVE_SCENE);
        Item(ITEM, kText.SaveSceneAs, scene, SAVE_SCENE_AS);
        Item(ITEM, kText.SaveSceneIncrementally, scene, SAVE_SCENE_INCREMENTALLY);
    }
    if (ExportServerExists(kText.OwnProject)) {
        // With the project saver but no scene saver, this opens the submenu; with both, the
        // project entries follow the scene entries in the same one.
        if (!scene) scene = Item(ITEM, kText.SaveScene, menu);
        Item(ITEM, kText.SaveProject, scene, SAVE_PROJECT);
        Item(ITEM, kText.SaveProjectAs, scene, SAVE_PROJECT_AS);
        Item(ITEM, kText.SaveProjectIncrementally, scene, SAVE_PROJECT_INCREMENTALLY);
    }
    OtherServers(SERVER_EXPORT_SCENE, scene, kText.SaveScene, ITEM, menu);

    void* motion = nullptr;
    if (ExportServerExists(kText.OwnMotion)) {
        motion = Item(ITEM, kText.SaveMotion, menu);
        Item(ITEM, kText.SaveMotionAs, motion, SAVE_MOTION);
    }
    OtherServers(SERVER_EXPORT_MOTION, motion, kText.SaveMotion, ITEM, menu);

    void* object = nullptr;
    FileIOServer* ownObject = nullptr;
    // The lookup that returns the server is used here, not ExportServerExists, because this entry
    // goes through the export callback and needs the server pointer in its data.
    if (FindExportServer(kText.OwnObject, &ownObject)) {
        object = Item(KIND_2, kText.SaveObject, menu);
        ServerItem(kText.SaveObjectAs, object, ownObject);
    }
    OtherServers(SERVER_EXPORT_OBJECT, object, kText.SaveObject, KIND_2, menu);

    Item(SEPARATOR, kText.Separator, menu);
    void* recent = Item(KIND_2, kText.Recent, menu);
    // One item per slot of the recent file table, including slots not yet in use, so an item's
    // position equals its table index.
    for (int32_t i = 0; i < RECENT_FILE_COUNT; ++i) {
        void* item = Item(ITEM, RecentFilePath(RecentFileTable[i]), recent, NO_COMMAND,
                          reinterpret_cast<void*>(&RecentFileMenuItem));
        // The index is stored by value, so the callback can tell which slot was picked: the third
        // item carries 2.
        void* data = item && qyDataInstanceCreate ? qyDataInstanceCreate(item, kText.RecentKey, -1, sizeof i) : nullptr;
        if (data) std::memcpy(data, &i, sizeof i);
    }
    return 0;
}
