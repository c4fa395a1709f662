// Sample import library: a scene server and an object loader for the text
// formats, a motion server and an image server that only recognises its
// files. Built against host/ alone.
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "host/fileio_server.h"
#include "host/geometry.h"
#include "host/hierarchy.h"
#include "host/object_record.h"
#include "host/scene_load_counts.h"
#include "servers/text_formats.h"

// Registers four import servers with a host: exported init functions each fill a server record
// from one row of a table and remember the host interface in a global. That global must be set
// before a load, since host functions are found through it by name. The scene loader reads its
// file, makes a record for each item, names them all together and then links them, undoing the
// records on failure before linking. The object loader puts one layer of a file into an object the
// caller supplies. Motion loading sets a position from the first key, and image loading does
// nothing beyond refusing.
#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Shared by all four servers and set again by every init call. The pointer is kept, not a copy, so
// the host's structure has to outlive the loads.
HostInterface* gHostInterface = nullptr;

using LoadHistoryAddLineFn = int32_t (*)(LoadHistory* history, const char* text);

// The host returns an untyped symbol that is cast to F without a check, so F must match the real
// signature of the named function. Without a host or a lookup function the result is null, so
// callers test it before calling.
template <class F>
F ModeFunction(const char* name) {
    if (!gHostInterface || !gHostInterface->HostGetSymbol) return nullptr;
    return reinterpret_cast<F>(gHostInterface->HostGetSymbol(name));
}

// The size is that of the record's own Name array, so a longer name is cut to fit and still ends
// in a NUL.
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

// The count of 1 leaves out the closing NULL slot. The record keeps pointers into the arrays, not
// copies, which is why they are static and must stay in place as long as a record refers to them.
void SetPairs(FileIOServer* record, char** extensions, char** descriptions) {
    record->ExtensionCount = 1;
    record->Extensions = extensions;
    record->Descriptions = descriptions;
}

// Recognition goes by the magic the file starts with, not by its extension, so a renamed file is
// still matched.
int32_t IdentifyScene(const char* path) { return textformats::FileStartsWith(path, textformats::kSceneMagic); }
int32_t IdentifyObject(const char* path) { return textformats::FileStartsWith(path, textformats::kObjectMagic); }
int32_t IdentifyMotion(const char* path) { return textformats::FileStartsWith(path, textformats::kMotionMagic); }
int32_t IdentifyImage(const char* path) { return textformats::FileStartsWith(path, textformats::kImageMagic); }

using ObjectRenameFn = void (*)(ObjectRecord* object, const char* text);
using AddPointFn = void* (*)(ObjectRecord* object, double x, double y, double z);
using SetPointFn = int32_t (*)(void* point, double x, double y, double z);
using AddPolygonFn = void* (*)(ObjectRecord* object, uint16_t type, int32_t count, const int32_t* indices,
                               uint16_t surface);
using FreeObjectFn = void (*)(ObjectRecord** object);

// Copies the text into host memory with its terminator, so "abc" takes 4 bytes. Null means no host
// or no memory; otherwise the caller owns the block until a record takes it over or HostRelease
// frees it.
char* HostCopy(const std::string& text) {
    if (!gHostInterface || !gHostInterface->HostAlloc) return nullptr;
    auto* copy = static_cast<char*>(gHostInterface->HostAlloc(1, text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Accepts null, so cleanup code can pass optional fields without testing them. Only blocks that
// came from the host's allocator belong here.
void HostRelease(void* block) {
    if (block && gHostInterface && gHostInterface->HostFree) gHostInterface->HostFree(block);
}

// ---- the scene importer ----

using CheckFlagsFn = int32_t (*)(void*, uint32_t, ObjectRecord**, ObjectRecord**, ObjectRecord**);
using AddFn = int32_t (*)(ObjectRecord** out);
using AddTypedFn = int32_t (*)(ObjectRecord** out, uint32_t type);
using InitInfoFn = void (*)(ObjectRecord* object);
using LoadLayerFn = int32_t (*)(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t layer);
using LayerIndexFn = int64_t (*)(const char* path, int64_t number);
using LegalNameFn = int32_t (*)(char* name);
using MasterListFn = int32_t (*)(ObjectRecord** given, uint32_t count, NameListEntry*** list, uint32_t* total,
                                 NameListEntry*** newEntries, uint32_t* newCount);
using DuplicatesFn = int32_t (*)(NameListEntry** list, uint32_t count, NameListEntry** newEntries, int32_t newCount,
                                 LoadHistory* history);
using ArrangeFn = int32_t (*)(uint32_t flags, int32_t count, ObjectRecord** list, ObjectRecord* anchor,
                              ObjectRecord* previous, ObjectRecord* parent, int64_t extra);
using AddObjectFn = int64_t (*)(ObjectRecord* parent, ObjectRecord* object);
using ObjectSearchFn = int32_t (*)(ObjectRecord** object, int32_t* firstMiss, const char* scenePath,
                                   const char* stored, SceneLoadCounts* counts, int64_t unused, int32_t layer);
using FileScanFn = int32_t (*)(char* out, int32_t* firstMiss, const char* scenePath, const char* stored,
                               int64_t unused);
using ImageLoadFn = void* (*)(int64_t zero, const char* path, int64_t a, int64_t b, int64_t flags);

constexpr int64_t kImageLoadOptions = 0x400000;
// FileScan is handed a buffer of this size without being told the size, so the value must cover
// the longest path it writes, terminator included.
constexpr size_t kPathSize = 1024;

// What the importer calls, looked up once per load; false when one is missing.
struct SceneServices {
    CheckFlagsFn checkFlags;
    AddTypedFn add;
    AddFn addNull, addCamera, addSlider, addSurface;
    InitInfoFn initInfo;
    ObjectRenameFn rename;
    LoadLayerFn loadLayer;
    LayerIndexFn layerIndex;  // may be missing
    LegalNameFn legalName;
    MasterListFn masterList;
    DuplicatesFn duplicates;
    ArrangeFn arrange;
    AddObjectFn addObject;
    FreeObjectFn freeObject;
    LoadHistoryAddLineFn addLine;  // may be missing
    ObjectSearchFn objectSearch;   // may be missing: a missing object then stays without geometry
    FileScanFn fileScan;           // may be missing: an image is then loaded as named
    ImageLoadFn imageLoad;         // may be missing

    // Every pointer is assigned before the test, so the optional ones are either usable or null
    // afterwards. The result covers just the required ones; layerIndex, addLine, objectSearch,
    // fileScan and imageLoad are tested where they are called. A function made required has to
    // join the return expression.
    bool Bind() {
        checkFlags = ModeFunction<CheckFlagsFn>("CheckCorvaneLoadFlags");
        add = ModeFunction<AddTypedFn>("QY_ObjectAdd");
        addNull = ModeFunction<AddFn>("QY_ObjectNullAdd");
        addCamera = ModeFunction<AddFn>("QY_ObjectCameraAdd");
        addSlider = ModeFunction<AddFn>("QY_ObjectSliderAdd");
        addSurface = ModeFunction<AddFn>("QY_ObjectSurfaceAdd");
        initInfo = ModeFunction<InitInfoFn>("InitObjectInfo");
        rename = ModeFunction<ObjectRenameFn>("QY_ObjectRename");
        loadLayer = ModeFunction<LoadLayerFn>("QY_ObjectLoadLayer");
        layerIndex = ModeFunction<LayerIndexFn>("GetLWO2FileIndexFromLayerIndex");
        legalName = ModeFunction<LegalNameFn>("QY_StringMakeLegalName");
        masterList = ModeFunction<MasterListFn>("GetMasterNameList");
        duplicates = ModeFunction<DuplicatesFn>("CheckDuplicateObjectNames");
        arrange = ModeFunction<ArrangeFn>("ArrangeObjects");
        addObject = ModeFunction<AddObjectFn>("AddObject");
        freeObject = ModeFunction<FreeObjectFn>("QY_FreeObject");
        addLine = ModeFunction<LoadHistoryAddLineFn>("LoadHistoryAddLine");
        objectSearch = ModeFunction<ObjectSearchFn>("ObjectSearch");
        fileScan = ModeFunction<FileScanFn>("FileScan");
        imageLoad = ModeFunction<ImageLoadFn>("qyImageLoadUniversal");
        return checkFlags && add && addNull && addCamera && addSlider && addSurface && initInfo && rename &&
               loadLayer && legalName && masterList && duplicates && arrange && addObject && freeObject;
    }
};

// The counters a scene's records raise once they are linked.
struct Tally {
    uint32_t items = 0, cameras = 0, nulls = 0, objects = 0, points = 0, polygons = 0;
    // Called after the record's file has been loaded, since geometry decides the object, point and
    // polygon counts. The tests are independent: a null that carries geometry raises items, nulls
    // and objects alike.
    void Add(const ObjectRecord* record) {
        ++items;
        if (record->Type == OBJECT_CAMERA) ++cameras;
        if (record->Type == OBJECT_NULL) ++nulls;
        if (const ObjectGeometry* geometry = record->Geometry) {
            ++objects;
            points += geometry->PointCount;
            polygons += geometry->PolygonTotal;
        }
    }
    // Needs a host interface, which LoadScene has tested by then. The sums are added to what the
    // host already holds, so a scene loaded into a filled one increases its totals.
    void AddToHost() const {
        HostInterface* h = gHostInterface;
        h->ItemCount += items;
        h->CameraCount += cameras;
        h->NullCount += nulls;
        h->ObjectCount += objects;
        h->PointTotal += points;
        h->PolygonTotal += polygons;
    }
};

// One scene load: what the searches share while its files are found.
struct SceneLoad {
    const char* path;
    int32_t firstMiss = 0;  // 0 until the first miss of this load
    SceneLoadCounts counts{};
    bool aborted = false;   // the user chose to stop loading the scene
};

// A record of the item's type with its name made legal (`name` keeps it);
// NULL when none could be made. An object file that does not load as named
// goes to the mode's search.
ObjectRecord* MakeRecord(const SceneServices& x, const textformats::SceneItem& item, std::string& name,
                         SceneLoad& load) {
    ObjectRecord* record = nullptr;
    int32_t made = 0;
    switch (item.type) {
    case OBJECT_NULL: made = x.addNull(&record); break;
    case OBJECT_CAMERA: made = x.addCamera(&record); break;
    case OBJECT_SLIDER: made = x.addSlider(&record); break;
    case OBJECT_SURFACE: made = x.addSurface(&record); break;
    default:
        // The typed add is the one path that also runs initInfo; the four types with an add
        // function of their own go without it.
        made = x.add(&record, item.type);
        if (made && record) x.initInfo(record);
        break;
    }
    if (!made || !record) return nullptr;
    // Legal here; unique for all records at once later.
    std::vector<char> legal(item.name.begin(), item.name.end());
    // legalName edits in place, so it gets a writable copy. The copy has room for the name and its
    // terminator alone ("Box" gives 4 chars), so the call must not lengthen the name.
    legal.push_back('\0');
    x.legalName(legal.data());
    name = legal.data();
    x.rename(record, name.c_str());
    if (item.hasObject) {
        // The file's layer by its number, as the host's layer table gives it.
        int32_t index = item.layer > 0 && x.layerIndex
                            ? static_cast<int32_t>(x.layerIndex(item.objectPath.c_str(), item.layer)) : 0;
        const char* stored = item.objectPath.c_str();
        // The search runs only when the direct load returns 0. It gets the layer's number, whereas
        // loadLayer gets the index. A zero from the search means the user stopped the load;
        // without a search function the record just stays as it is. Both calls take the record's
        // address, so whatever pointer they leave there is the one returned.
        if (!x.loadLayer(&record, stored, 0, 0, index) && x.objectSearch &&
            !x.objectSearch(&record, &load.firstMiss, load.path, stored, &load.counts, 0, item.layer))
            load.aborted = true;
    }
    // Comes after the object load, so the scene's position overrides one the load may have set.
    if (item.hasPosition && record->Motion.Values)
        for (int k = 0; k < 3; ++k) record->Motion.Values[MOTION_POSITION + k] = item.position[k];
    return record;
}

// Frees each entry's two strings before the entry itself, and the array last, because each step
// reads its pointers from the next one. A null list or null entries are skipped.
void ReleaseNameList(NameListEntry** list, uint32_t count) {
    for (uint32_t i = 0; list && i < count; ++i) {
        if (!list[i]) continue;
        HostRelease(list[i]->Name);
        HostRelease(list[i]->Extra);
        HostRelease(list[i]);
    }
    HostRelease(list);
}

// Unique names for all the records in one pass over the master name list;
// `names` holds each record's present name.
bool NameRecords(const SceneServices& x, std::vector<ObjectRecord*>& records, const std::vector<std::string>& names,
                 LoadHistory* history) {
    NameListEntry** list = nullptr;
    NameListEntry** added = nullptr;
    uint32_t count = 0, addedCount = 0;
    // The lists may be partly built when this fails, so both are released here too. The pointers
    // start as null and the counts as 0, which makes that harmless if nothing was built.
    if (!x.masterList(records.data(), static_cast<uint32_t>(records.size()), &list, &count, &added, &addedCount)) {
        ReleaseNameList(list, count);
        HostRelease(added);
        return false;
    }
    x.duplicates(list, count, added, static_cast<int32_t>(addedCount), history);
    // Entries point at records, while names are kept by position, so this map leads from a record
    // back to its index in both vectors.
    std::map<const ObjectRecord*, size_t> indexOf;
    for (size_t i = 0; i < records.size(); ++i) indexOf.emplace(records[i], i);
    // Just the entries whose name now differs from the stored one cause a rename: with names[2]
    // "Box" and an entry for records[2] reading "Box", nothing is called. Entries for items
    // outside this load are passed over.
    for (uint32_t i = 0; added && i < addedCount; ++i) {
        NameListEntry* entry = added[i];
        auto at = entry ? indexOf.find(static_cast<const ObjectRecord*>(entry->Item)) : indexOf.end();
        if (at != indexOf.end() && entry->Name && names[at->second] != entry->Name)
            x.rename(records[at->second], entry->Name);
    }
    // Must follow the renaming, which reads the entries' names. For the added array only the block
    // itself is released; its entries are not freed one by one.
    ReleaseNameList(list, count);
    HostRelease(added);
    return true;
}

// Each image the scene names, found through the mode's search and handed to
// the host's image loader.
void LoadImages(const SceneServices& x, const std::vector<std::string>& images, SceneLoad& load) {
    for (const std::string& image : images) {
        // Starts out holding the name as stored, so that name is what gets loaded when there is no
        // fileScan. Names over 1023 characters are cut. A scan that returns 0 skips this image and
        // goes on with the next.
        char found[kPathSize];
        std::snprintf(found, sizeof found, "%s", image.c_str());
        if (x.fileScan && !x.fileScan(found, &load.firstMiss, load.path, image.c_str(), 0)) continue;
        if (x.imageLoad) x.imageLoad(0, found, 0, 0, kImageLoadOptions);
    }
}

// The whole file is read and checked first; then the items are made, named
// and linked: children under their parents, the top level where the mode's
// placement says. Nothing is linked when anything fails.
int32_t LoadScene(const char* path, uint32_t flags, LoadHistory* history, int64_t, int64_t) {
    // Reading and binding come before any record is made, so these early returns have nothing to
    // free.
    std::vector<textformats::SceneItem> items;
    std::vector<std::string> images;
    if (!textformats::ReadScene(path, items, &images) || !gHostInterface) return 0;
    SceneServices x{};
    if (!x.Bind()) return 0;
    auto* root = reinterpret_cast<ObjectRecord*>(&gHostInterface->ObjectRoot);
    // Walks to the last record of the top level. With an empty scene the anchor is the root
    // itself. checkFlags then gets the addresses of anchor, previous and parent and may replace
    // them according to the flags.
    ObjectRecord* anchor = root;
    while (anchor->Next) anchor = anchor->Next;
    ObjectRecord* previous = nullptr;
    ObjectRecord* parent = nullptr;
    x.checkFlags(nullptr, flags, &anchor, &previous, &parent);

    std::vector<ObjectRecord*> records;
    std::vector<std::string> names(items.size());
    Tally tally;
    // Returns 0 so that a failing step can end with it directly. It may be used only while nothing
    // is linked: once arrange has succeeded the host's scene refers to these records.
    auto releaseAll = [&] {
        for (ObjectRecord* r : records) x.freeObject(&r);
        return 0;
    };
    SceneLoad load{path};
    for (const auto& item : items) {
        // One record is added per item, so records.size() is the current item's index, and items,
        // names and records stay parallel. The linking further down depends on that.
        ObjectRecord* record = MakeRecord(x, item, names[records.size()], load);
        if (!record) return releaseAll();
        // Stored before the abort is checked, so that releaseAll frees this record as well.
        records.push_back(record);
        if (load.aborted) return releaseAll();
        tally.Add(record);
        if (history && x.addLine) x.addLine(history, ("Item " + item.name).c_str());
    }
    // Runs after all objects, so a load the user stopped touches no images. It shares firstMiss
    // with the object searches.
    LoadImages(x, images, load);
    if (!NameRecords(x, records, names, history)) return releaseAll();

    // Items with a negative parent form the top level. Parents of -1, 0, -1 give records 0 and 2
    // plus the closing null, and arrange is told 2, the count without the null.
    std::vector<ObjectRecord*> top;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].parent < 0) top.push_back(records[i]);
    top.push_back(nullptr);
    if (!x.arrange(flags, static_cast<int32_t>(top.size() - 1), top.data(), anchor, previous, parent, 0))
        return releaseAll();
    // A parent is an index into items, valid for records too. Children are attached in file order:
    // parents of -1, 0, 1 put record 1 under 0 and then record 2 under 1.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].parent >= 0) x.addObject(records[static_cast<size_t>(items[i].parent)], records[i]);
    // The host's counters change only here, past the last failure exit, so a load that fails
    // leaves them as they were.
    tally.AddToHost();
    if (history && x.addLine) {
        // The counts are handed to objectSearch alone, so objects that loaded directly under their
        // stored path do not appear in them. If none needed the search, the line reads 0 and 0.
        char line[64];
        std::snprintf(line, sizeof line, "Objects found: %u, missing: %u", load.counts.ObjectsFound,
                      load.counts.ObjectsMissing);
        x.addLine(history, line);
    }
    return 1;
}

// ---- the object loader ----

// Gives the object its layer record (files with layers), its path and file
// name, the layer's name and, honouring the load mode, its geometry.
bool FillObject(ObjectRecord* object, const char* path, const textformats::ObjectLayer& layer, int32_t index,
                bool layered, int32_t mode) {
    // Old geometry has to go before the new points arrive, as they are added to whatever the
    // object holds. The check below then allocates a block if none is left.
    if (mode == OBJECT_LOAD_REPLACE)
        if (auto release = ModeFunction<FreeObjectFn>("QY_FreeObjectGeometryOnly")) release(&object);
    if (mode == OBJECT_LOAD_REPLACE_KEEP_SURFACES)
        if (auto release = ModeFunction<FreeObjectFn>("QY_FreeObjectGeometryOnlyKeepSurfaces")) release(&object);
    if (!object->Geometry) {
        object->Geometry = static_cast<ObjectGeometry*>(gHostInterface->HostAlloc(1, sizeof(ObjectGeometry)));
        if (!object->Geometry) return false;
    }
    auto renamePath = ModeFunction<ObjectRenameFn>("QY_ObjectRenamePath");
    auto renameFile = ModeFunction<ObjectRenameFn>("QY_ObjectRenameFile");
    if (renamePath) renamePath(object, path);
    if (renameFile) {
        // Ends up behind the last slash or backslash: "a/b\c.tob" gives "c.tob". A path without
        // separators is used whole.
        const char* name = path;
        for (const char* p = path; *p; ++p)
            if (*p == '/' || *p == '\\') name = p + 1;
        renameFile(object, name);
    }
    if (!layer.name.empty())
        if (auto rename = ModeFunction<ObjectRenameFn>("QY_ObjectRename")) rename(object, layer.name.c_str());
    // An existing layer record is left untouched. A new one is attached only when complete, so if
    // copying the name fails it can be released here without the object pointing at it. index is
    // the layer's place in the file, number the one the file gives it.
    if (layered && !object->LayerInfo) {
        auto* info = static_cast<LayerRecord*>(gHostInterface->HostAlloc(1, sizeof(LayerRecord)));
        if (!info) return false;
        info->index = static_cast<int16_t>(index);
        info->number = static_cast<int16_t>(layer.number);
        info->parent = static_cast<int16_t>(layer.parent);
        for (int k = 0; k < 3; ++k) info->pivot[k] = layer.pivot[k];
        info->name = nullptr;
        if (!layer.name.empty() && !(info->name = HostCopy(layer.name))) {
            HostRelease(info);
            return false;
        }
        object->LayerInfo = info;
    }
    auto addPoint = ModeFunction<AddPointFn>("QY_AddPoint");
    auto setPoint = ModeFunction<SetPointFn>("QY_SetPoint");
    auto addPolygon = ModeFunction<AddPolygonFn>("QY_AddPolygon");
    if (!addPoint || !setPoint || !addPolygon) return false;
    ObjectGeometry* geometry = object->Geometry;
    // Three values make a point, and an incomplete group at the end is ignored: 7 values give
    // points 0 and 1. In points mode, an object with 4 points and a layer with 6 has points 0 to 3
    // moved and 4 and 5 added.
    for (size_t i = 0; i + 2 < layer.points.size(); i += 3) {
        const double* p = &layer.points[i];
        uint32_t n = static_cast<uint32_t>(i / 3);
        // Points only: the points the object has move, the others are added.
        if (mode == OBJECT_LOAD_POINTS && geometry->Points && n < geometry->PointCount && geometry->Points[n]) {
            setPoint(geometry->Points[n], p[0], p[1], p[2]);
        } else if (!addPoint(object, p[0], p[1], p[2])) {
            return false;
        }
    }
    // Polygons stay as they are in this mode, because existing points keep their indices.
    if (mode == OBJECT_LOAD_POINTS) return true;
    for (const auto& polygon : layer.polygons) {
        std::vector<int32_t> indices(polygon.begin(), polygon.end());
        if (!addPolygon(object, 0, static_cast<int32_t>(indices.size()), indices.data(), 0)) return false;
    }
    return true;
}

// The number of layers the file holds (1 for a file without layers); 0 for
// a file it cannot read, a layer it does not hold, or a fill that failed.
int32_t LoadObject(ObjectRecord** object, const char* path, uint32_t, uint32_t, int32_t mode, FileIOServer*,
                   int32_t layer, int64_t) {
    // A host that watches the loads offers this (the stand-in's trace).
    using LoadNoticeFn = void (*)(const char* path, int32_t layer);
    // Sent before the file is read, so loads that fail are announced too.
    if (auto notice = ModeFunction<LoadNoticeFn>("TextObjectLoadNotice")) notice(path, layer);
    std::vector<textformats::ObjectLayer> layers;
    bool layered = false;
    if (!gHostInterface || !textformats::ReadObject(path, layers, &layered)) return 0;
    if (layer < 0 || layer >= static_cast<int32_t>(layers.size())) return 0;
    // Without an object the file is only read and its layers counted, which lets a caller ask for
    // the number. The range check above covers that case too, so the layer passed must exist.
    if (object && *object && !FillObject(*object, path, layers[static_cast<size_t>(layer)], layer, layered, mode))
        return 0;
    return static_cast<int32_t>(layers.size());
}

// The first key's position becomes the item's position.
int32_t LoadMotion(const char* path, ObjectRecord* item) {
    std::vector<textformats::MotionKey> keys;
    if (!item || !textformats::ReadMotion(path, keys)) return 0;
    // A file without keys still counts as loaded: the item keeps its position and the result is 1.
    if (!keys.empty() && item->Motion.Values) {
        item->Motion.Values[MOTION_POSITION + 0] = keys[0].x;
        item->Motion.Values[MOTION_POSITION + 1] = keys[0].y;
        item->Motion.Values[MOTION_POSITION + 2] = keys[0].z;
    }
    return 1;
}

// Images are read by the host; the slot only has to be set.
int32_t LoadImageNever(const char*, ObjectRecord*) { return 0; }

// Loaders of differing signatures share one record field through this cast. Whoever calls the
// pointer must first cast it back to the loader's real type, which only the server's type can
// tell.
template <class F>
FileCallback Callback(F* fn) {
    return reinterpret_cast<FileCallback>(fn);
}

// One row per server. Type and load belong together, since the cast hides the loader's signature
// and the compiler cannot catch a mismatch.
struct ServerEntry {
    const char* name;
    uint32_t type;
    uint32_t flags;
    char** extensions;
    char** descriptions;
    IdentifyFileFn identify;
    FileCallback load;
};

// The init functions pick rows by position, 0 to 3, so reordering rows means changing those
// indices as well.
const ServerEntry kServers[] = {
    {"Text Scene", SERVER_IMPORT_SCENE, SERVER_ACTIVE, kSceneExt, kSceneDesc, IdentifyScene, Callback(LoadScene)},
    {"Text Object", SERVER_IMPORT_OBJECT, SERVER_ACTIVE | SERVER_OBJECT_LOADER, kObjectExt, kObjectDesc, IdentifyObject,
     Callback(LoadObject)},
    {"Text Motion", SERVER_IMPORT_MOTION, SERVER_ACTIVE, kMotionExt, kMotionDesc, IdentifyMotion, Callback(LoadMotion)},
    {"Text Image", SERVER_IMPORT_IMAGE, SERVER_ACTIVE, kImageExt, kImageDesc, IdentifyImage, Callback(LoadImageNever)},
};

// Remembers the host before anything else, as the loaders depend on it. The strings and arrays in
// the record point to static data of this library, except the name, which is copied.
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

// These strings must match the exported function names exactly, as the compiler does not check
// them. The closing null marks the end, so a new server goes before it.
SERVER_EXPORT const char* const FileImportServers[] = {"InitTextSceneImport", "InitTextObjectImport",
                                                       "InitTextMotionImport", "InitTextImageImport", nullptr};
