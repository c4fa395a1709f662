// Sample export library: the five servers the menu and the panel look up
// by name, and exporters of the text formats: a scene exporter with its own
// extension list, an object exporter, and a motion exporter that needs no
// requester and offers "WriteMotion". Built against host/ alone.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "servers/host_scene.h"

// The C linkage keeps the function names unmangled, so they can be found by the strings in
// FileExportServers. Written directly on a declaration it also gives that const array external
// linkage, which a const at namespace scope would otherwise lack.
#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Set by Fill on each Init call and shared by all servers of this library. The scene writer
// reaches the host's items through it.
HostInterface* gHostInterface = nullptr;

// A name longer than the record's field is cut and still ends in NUL.
void SetName(FileIOServer* record, const char* name) {
    std::snprintf(record->Name, sizeof record->Name, "%s", name);
}

const char* ItemName(const ObjectRecord* item) { return item && item->Name ? item->Name : ""; }

bool WriteScene(FILE* f) {
    // Without a host, first is null and the scene file holds only its magic line.
    auto* first = gHostInterface ? static_cast<const ObjectRecord*>(gHostInterface->ObjectRoot.Next) : nullptr;
    return textformats::WriteScene(f, textformats::SceneItemsOf(first));
}

int32_t SaveScene(const char* path, int64_t, int64_t, int64_t) {
    if (!path || !*path) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    bool ok = WriteScene(f);
    // The close stands first in the test so that the file is closed even when writing failed. It
    // also flushes the buffer, so an error that shows only then still makes the result 0.
    return std::fclose(f) == 0 && ok;
}

// The object's layer with its name; the geometry is written once the mode
// hands objects with geometry to its exporters.
int32_t SaveObject(ObjectRecord* object, const char* path, int32_t) {
    if (!object || !path || !*path) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    // An object without layer data is written as layer 1, while SceneItemsOf gives such an item's
    // layer as 0.
    std::fprintf(f, "%s\nLayer %d %s\n", textformats::kObjectMagic.data(),
                 object->LayerInfo ? object->LayerInfo->number : 1, ItemName(object));
    return std::fclose(f) == 0;
}

void WriteMotionKey(FILE* f, const MotionBlock* motion) {
    std::fputs(textformats::KeyLine(textformats::PositionKey(motion)).c_str(), f);
}

// Without a path (no requester) the motion goes to "<item name>.tmo" in the
// current directory.
int32_t SaveMotion(const char* path, ObjectRecord* item, MotionBlock* motion) {
    if (!item) return 0;
    std::string target;
    if (path && *path) {
        target = path;
    } else {
        // An item name is no path: keep it a plain file name.
        target = *ItemName(item) ? ItemName(item) : "motion";
        // An item named "a/b:c" is saved as "a_b_c.tmo", and an item without a name as
        // "motion.tmo".
        for (char& c : target)
            if (c == '/' || c == '\\' || c == ':') c = '_';
        target += ".tmo";
    }
    FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return 0;
    // Just one key is written, at frame 0. A null motion or one without values gives the line "Key
    // 0 0 0 0".
    bool ok = textformats::WriteMotion(f, {textformats::PositionKey(motion)});
    return std::fclose(f) == 0 && ok;
}

// "WriteMotion": writes an item's motion into an open text file.
void WriteMotionInto(ObjectRecord* item, MotionBlock* motion, FILE* file, void*, int32_t count, int32_t, int32_t) {
    // The file belongs to the caller and stays open. The heading differs from the TEXTMOTION 1
    // line that SaveMotion writes, so ReadMotion does not accept this text as a file of its own.
    if (!file) return;
    std::fprintf(file, "TextMotion %s %d\n", ItemName(item), count);
    WriteMotionKey(file, motion);
}

// The function leaves here as a plain pointer, so the caller has to cast it back to exactly the
// signature of WriteMotionInto. Other names, and null, give null.
void* MotionGlobal(const char* name) {
    return name && std::strcmp(name, "WriteMotion") == 0 ? reinterpret_cast<void*>(&WriteMotionInto) : nullptr;
}

// Extension and description belong together by index. Slots without an initializer are null, and
// count tells how many are filled.
struct Pairs {
    char* extensions[3];
    char* descriptions[3];
    int32_t count;
};

// These are named arrays because the char* slots of Pairs cannot point at string literals. They
// live as long as the library is loaded, which the records filled from them depend on.
char kQys[] = "qys", kQysText[] = "corvane Scene";
char kQyp[] = "qyp", kQypText[] = "corvane Project";
char kQym[] = "qym", kQymText[] = "corvane Motion";
char kQyo[] = "qyo", kQyoText[] = "corvane Object";
char kLws[] = "lws", kLwsText[] = "Linked Scenes";
char kTsc[] = "tsc", kTscText[] = "Text Scene";
char kTxs[] = "txs", kTxsText[] = "Text Scene (short)";
char kTob[] = "tob", kTobText[] = "Text Object";
char kTmo[] = "tmo", kTmoText[] = "Text Motion";

Pairs gScenePairs{{kQys}, {kQysText}, 1};
Pairs gProjectPairs{{kQyp}, {kQypText}, 1};
Pairs gMotionPairs{{kQym}, {kQymText}, 1};
Pairs gObjectPairs{{kQyo}, {kQyoText}, 1};
Pairs gLinkedPairs{{kLws}, {kLwsText}, 1};
// The one entry with two extensions: tsc goes with "Text Scene" and txs with "Text Scene (short)".
Pairs gTextScenePairs{{kTsc, kTxs}, {kTscText, kTxsText}, 2};
Pairs gTextObjectPairs{{kTob}, {kTobText}, 1};
Pairs gTextMotionPairs{{kTmo}, {kTmoText}, 1};

struct ServerEntry {
    const char* name;
    uint32_t type;
    uint32_t flags;
    Pairs* pairs;
    GetServerGlobalFn global;
};

// The Init functions pick their entry by position, 0 to 7, so inserting or moving a row means
// changing those numbers too.
const ServerEntry kServers[] = {
    {"corvane Scene", SERVER_EXPORT_SCENE, SERVER_ACTIVE, &gScenePairs, nullptr},
    {"corvane Project", SERVER_EXPORT_SCENE, SERVER_ACTIVE, &gProjectPairs, nullptr},
    {"corvane Motion", SERVER_EXPORT_MOTION, SERVER_ACTIVE, &gMotionPairs, nullptr},
    {"corvane Object", SERVER_EXPORT_OBJECT, SERVER_ACTIVE, &gObjectPairs, nullptr},
    {"corvane Linked Scenes", SERVER_EXPORT_SCENE, SERVER_ACTIVE, &gLinkedPairs, nullptr},
    {"Text Scene", SERVER_EXPORT_SCENE, SERVER_ACTIVE | SERVER_OWN_EXTENSIONS, &gTextScenePairs, nullptr},
    {"Text Object", SERVER_EXPORT_OBJECT, SERVER_ACTIVE, &gTextObjectPairs, nullptr},
    {"Text Motion", SERVER_EXPORT_MOTION, SERVER_ACTIVE | SERVER_NO_REQUESTER, &gTextMotionPairs, MotionGlobal},
};

// Copies one table entry into the host's record. The extension and description arrays are handed
// over as pointers, not copied, and pairs must not be null.
int32_t Fill(HostInterface* host, FileIOServer* record, const ServerEntry& entry) {
    gHostInterface = host;
    SetName(record, entry.name);
    record->Type = entry.type;
    record->Flags = entry.flags;
    record->ExtensionCount = entry.pairs->count;
    record->Extensions = entry.pairs->extensions;
    record->Descriptions = entry.pairs->descriptions;
    record->GetServerGlobal = entry.global;
    // The type alone selects the save function, so servers of one type write the same format
    // whatever their name and extension. "corvane Scene" and "Text Scene" both end in SaveScene.
    // The other save members of the record are left as they were.
    switch (entry.type) {
        case SERVER_EXPORT_SCENE: record->SaveScene = SaveScene; break;
        case SERVER_EXPORT_OBJECT: record->SaveObject = SaveObject; break;
        case SERVER_EXPORT_MOTION: record->SaveMotion = SaveMotion; break;
        default: break;
    }
    return 1;
}

}  // namespace

SERVER_EXPORT int32_t InitSceneExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[0]); }
SERVER_EXPORT int32_t InitProjectExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[1]); }
SERVER_EXPORT int32_t InitMotionExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[2]); }
SERVER_EXPORT int32_t InitObjectExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[3]); }
SERVER_EXPORT int32_t InitLinkedScenesExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[4]); }
SERVER_EXPORT int32_t InitTextSceneExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[5]); }
SERVER_EXPORT int32_t InitTextObjectExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[6]); }
SERVER_EXPORT int32_t InitTextMotionExport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[7]); }

// The names must match the Init functions letter for letter, since the compiler does not compare
// them. The closing null marks the end of the list, as no count is exported.
SERVER_EXPORT const char* const FileExportServers[] = {
    "InitSceneExport",     "InitProjectExport",   "InitMotionExport",     "InitObjectExport",
    "InitLinkedScenesExport", "InitTextSceneExport", "InitTextObjectExport", "InitTextMotionExport", nullptr};
