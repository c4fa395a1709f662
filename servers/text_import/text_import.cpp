// Sample import library: a scene server and an object loader for the text
// formats, a motion server and an image server that only recognises its
// files. Built against host/ alone.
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

// The number of layers the file holds; 0 for a file it cannot read or a
// layer it does not hold.
int32_t LoadObject(ObjectRecord**, const char* path, uint32_t, uint32_t, int32_t, FileIOServer*, int32_t layer,
                   int64_t) {
    std::vector<textformats::ObjectLayer> layers;
    if (!textformats::ReadObject(path, layers)) return 0;
    if (layer < 0 || layer >= static_cast<int32_t>(layers.size())) return 0;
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

}  // namespace

SERVER_EXPORT int32_t InitTextSceneImport(HostInterface* host, FileIOServer* record) {
    gHostInterface = host;
    SetName(record, "Text Scene");
    record->Type = SERVER_IMPORT_SCENE;
    record->Flags = SERVER_ACTIVE;
    SetPairs(record, kSceneExt, kSceneDesc);
    record->IdentifyFile = IdentifyScene;
    record->LoadScene = LoadScene;
    return 1;
}

SERVER_EXPORT int32_t InitTextObjectImport(HostInterface* host, FileIOServer* record) {
    gHostInterface = host;
    SetName(record, "Text Object");
    record->Type = SERVER_IMPORT_OBJECT;
    record->Flags = SERVER_ACTIVE | SERVER_OBJECT_LOADER;
    SetPairs(record, kObjectExt, kObjectDesc);
    record->IdentifyFile = IdentifyObject;
    record->LoadObject = LoadObject;
    return 1;
}

SERVER_EXPORT int32_t InitTextMotionImport(HostInterface* host, FileIOServer* record) {
    gHostInterface = host;
    SetName(record, "Text Motion");
    record->Type = SERVER_IMPORT_MOTION;
    record->Flags = SERVER_ACTIVE;
    SetPairs(record, kMotionExt, kMotionDesc);
    record->IdentifyFile = IdentifyMotion;
    record->LoadMotion = LoadMotion;
    return 1;
}

SERVER_EXPORT int32_t InitTextImageImport(HostInterface* host, FileIOServer* record) {
    gHostInterface = host;
    SetName(record, "Text Image");
    record->Type = SERVER_IMPORT_IMAGE;
    record->Flags = SERVER_ACTIVE;
    SetPairs(record, kImageExt, kImageDesc);
    record->IdentifyFile = IdentifyImage;
    record->LoadMotion = LoadImageNever;
    return 1;
}

SERVER_EXPORT const char* const FileImportServers[] = {"InitTextSceneImport", "InitTextObjectImport",
                                                       "InitTextMotionImport", "InitTextImageImport", nullptr};
