// Sample import library: a scene server and an object loader for the text
// formats, a motion server and an image server that only recognises its
// files. Built against host/ alone.
#include <cstring>
#include <string>
#include <vector>
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "servers/text_formats.h"

#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HostInterface* gHostInterface = nullptr;

using LoadHistoryAddLineFn = int32_t (*)(LoadHistory* history, const char* text);

template <class F>
F ModeFunction(const char* name) {
    if (!gHostInterface || !gHostInterface->HostGetSymbol) return nullptr;
    return reinterpret_cast<F>(gHostInterface->HostGetSymbol(name));
}

void SetName(FileIOServer* record, const char* name) {
    std::snprintf(record->Name, sizeof record->Name, "%s", name);
}

// Extension pairs in static arrays, each with a NULL slot after its last pair.
char kScn[] = "tsc", kScnText[] = "Text Scene";
char kObj[] = "tob", kObjText[] = "Text Object";
char kMot[] = "tmo", kMotText[] = "Text Motion";
char kImg[] = "tim", kImgText[] = "Text Image";
char* kSceneExt[] = {kScn, nullptr};
char* kSceneDesc[] = {kScnText, nullptr};
char* kObjectExt[] = {kObj, nullptr};
char* kObjectDesc[] = {kObjText, nullptr};
char* kMotionExt[] = {kMot, nullptr};
char* kMotionDesc[] = {kMotText, nullptr};
char* kImageExt[] = {kImg, nullptr};
char* kImageDesc[] = {kImgText, nullptr};

void SetPairs(FileIOServer* record, char** extensions, char** descriptions) {
    record->ExtensionCount = 1;
    record->Extensions = extensions;
    record->Descriptions = descriptions;
}

int32_t IdentifyScene(const char* path) { return textformats::FileStartsWith(path, textformats::kSceneMagic); }
int32_t IdentifyObject(const char* path) { return textformats::FileStartsWith(path, textformats::kObjectMagic); }
int32_t IdentifyMotion(const char* path) { return textformats::FileStartsWith(path, textformats::kMotionMagic); }
int32_t IdentifyImage(const char* path) { return textformats::FileStartsWith(path, textformats::kImageMagic); }

// Reads the scene and reports each item in the load history. Making the
// items is done through the mode's object services.
int32_t LoadScene(const char* path, uint32_t, LoadHistory* history, int64_t, int64_t) {
    std::vector<textformats::SceneItem> items;
    if (!textformats::ReadScene(path, items)) return 0;
    if (history)
        if (auto add = ModeFunction<LoadHistoryAddLineFn>("LoadHistoryAddLine"))
            for (const auto& item : items) add(history, ("Item " + item.name).c_str());
    return 1;
}

using ObjectRenameFn = void (*)(ObjectRecord* object, const char* text);
using AddPointFn = void* (*)(ObjectRecord* object, double x, double y, double z);
using AddPolygonFn = void* (*)(ObjectRecord* object, uint16_t type, int32_t count, const int32_t* indices,
                               uint16_t surface);

char* HostCopy(const std::string& text) {
    if (!gHostInterface || !gHostInterface->HostAlloc) return nullptr;
    auto* copy = static_cast<char*>(gHostInterface->HostAlloc(1, text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Gives the object the layer's name, its layer record (files with layers)
// and, when the object has a geometry, the layer's points and polygons.
void FillObject(ObjectRecord* object, const textformats::ObjectLayer& layer, int32_t index, bool layered,
                int32_t mode) {
    if (!layer.name.empty())
        if (auto rename = ModeFunction<ObjectRenameFn>("QY_ObjectRename")) rename(object, layer.name.c_str());
    if (layered && !object->LayerInfo && gHostInterface && gHostInterface->HostAlloc) {
        auto* info = static_cast<LayerRecord*>(gHostInterface->HostAlloc(1, sizeof(LayerRecord)));
        if (info) {
            info->index = static_cast<int16_t>(index);
            info->number = static_cast<int16_t>(layer.number);
            info->parent = -1;
            info->name = layer.name.empty() ? nullptr : HostCopy(layer.name);
            object->LayerInfo = info;
        }
    }
    if (!object->Geometry) return;
    auto addPoint = ModeFunction<AddPointFn>("QY_AddPoint");
    auto addPolygon = ModeFunction<AddPolygonFn>("QY_AddPolygon");
    if (!addPoint) return;
    for (size_t i = 0; i + 2 < layer.points.size(); i += 3)
        addPoint(object, layer.points[i], layer.points[i + 1], layer.points[i + 2]);
    if (!addPolygon || mode == OBJECT_LOAD_POINTS) return;
    for (const auto& polygon : layer.polygons) {
        std::vector<int32_t> indices(polygon.begin(), polygon.end());
        addPolygon(object, 0, static_cast<int32_t>(indices.size()), indices.data(), 0);
    }
}

// The number of layers the file holds (1 for a file without layers); 0 for
// a file it cannot read or a layer it does not hold.
int32_t LoadObject(ObjectRecord** object, const char* path, uint32_t, uint32_t, int32_t mode, FileIOServer*,
                   int32_t layer, int64_t) {
    std::vector<textformats::ObjectLayer> layers;
    bool layered = false;
    if (!textformats::ReadObject(path, layers, &layered)) return 0;
    if (layer < 0 || layer >= static_cast<int32_t>(layers.size())) return 0;
    if (object && *object) FillObject(*object, layers[layer], layer, layered, mode);
    return static_cast<int32_t>(layers.size());
}

// The first key's position becomes the item's position.
int32_t LoadMotion(const char* path, ObjectRecord* item) {
    std::vector<textformats::MotionKey> keys;
    if (!item || !textformats::ReadMotion(path, keys)) return 0;
    if (!keys.empty() && item->Motion.Values) {
        item->Motion.Values[MOTION_POSITION + 0] = keys[0].x;
        item->Motion.Values[MOTION_POSITION + 1] = keys[0].y;
        item->Motion.Values[MOTION_POSITION + 2] = keys[0].z;
    }
    return 1;
}

// Images are read by the host; the slot only has to be set.
int32_t LoadImageNever(const char*, ObjectRecord*) { return 0; }

template <class F>
FileCallback Callback(F* fn) {
    return reinterpret_cast<FileCallback>(fn);
}

struct ServerEntry {
    const char* name;
    uint32_t type;
    uint32_t flags;
    char** extensions;
    char** descriptions;
    IdentifyFileFn identify;
    FileCallback load;
};

const ServerEntry kServers[] = {
    {"Text Scene", SERVER_IMPORT_SCENE, SERVER_ACTIVE, kSceneExt, kSceneDesc, IdentifyScene, Callback(LoadScene)},
    {"Text Object", SERVER_IMPORT_OBJECT, SERVER_ACTIVE | SERVER_OBJECT_LOADER, kObjectExt, kObjectDesc, IdentifyObject,
     Callback(LoadObject)},
    {"Text Motion", SERVER_IMPORT_MOTION, SERVER_ACTIVE, kMotionExt, kMotionDesc, IdentifyMotion, Callback(LoadMotion)},
    {"Text Image", SERVER_IMPORT_IMAGE, SERVER_ACTIVE, kImageExt, kImageDesc, IdentifyImage, Callback(LoadImageNever)},
};

int32_t Fill(HostInterface* host, FileIOServer* record, const ServerEntry& entry) {
    gHostInterface = host;
    SetName(record, entry.name);
    record->Type = entry.type;
    record->Flags = entry.flags;
    SetPairs(record, entry.extensions, entry.descriptions);
    record->IdentifyFile = entry.identify;
    record->LoadFile = entry.load;
    return 1;
}

}  // namespace

SERVER_EXPORT int32_t InitTextSceneImport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[0]); }
SERVER_EXPORT int32_t InitTextObjectImport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[1]); }
SERVER_EXPORT int32_t InitTextMotionImport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[2]); }
SERVER_EXPORT int32_t InitTextImageImport(HostInterface* h, FileIOServer* r) { return Fill(h, r, kServers[3]); }

SERVER_EXPORT const char* const FileImportServers[] = {"InitTextSceneImport", "InitTextObjectImport",
                                                       "InitTextMotionImport", "InitTextImageImport", nullptr};
