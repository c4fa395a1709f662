// The Multiply Items block: Clone and Mirror through the host's copy, and
// Replace, which loads another object file into the current item and,
// when asked, into every other item loaded from the same file.
#include <cstdio>
#include <cstring>
#include <vector>
#include "files/loading.h"
#include "host/arg.h"
#include "host/geometry.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"
#include "ui/layer_choice.h"
#include "ui/name_checks.h"
#include "ui/panel.h"
#include "util/file_request.h"
#include "util/messages.h"
#include "util/text.h"

namespace {

constexpr struct {
    const char* Multiple = "Multiple instances (%d) of the same object found.  Would you like to replace them all?";
    const char* ClickOk = "Click OK to replace all instances.  Click CANCEL to replace only the selected object";
    const char* RequesterTitle = "Replace File";
    const char* ErrorReading = "Error reading file.";
} kText;

constexpr uint64_t kAfterCopy = 0x2C020;
constexpr uint64_t kBeforeRetype = 128;
constexpr uint64_t kAfterRetype = 256;
constexpr uint64_t kAfterReplace = 32;
constexpr uint64_t kObjectReplaced = 0x10000;
constexpr uint64_t kNameChanged = 16;
constexpr int32_t kObjectEventSlot = 11;
constexpr uint64_t kUpdateAfterReplace = 40;
constexpr int64_t kDependencyKind = 13;
constexpr int32_t kSelectionSize = 100000;
constexpr int32_t kNameSize = 1024;

struct Entry {
    ObjectRecord* Object;
    int32_t Layer;
};

int32_t LayerNumber(const ObjectRecord* object) { return object->LayerInfo ? object->LayerInfo->number : 0; }

// The current object first, then every other object loaded from the same
// file that the layers admit, in hierarchy order. False without memory
// (reported).
bool ReplacementList(ObjectRecord* current, std::vector<Entry>& list, bool& mixed) {
    mixed = false;
    list.push_back({current, LayerNumber(current)});
    if (!current->Path || !current->Path[0]) return true;
    HierarchyListEntry* hierarchy = nullptr;
    uint32_t count = GetHierarchyList(static_cast<ObjectRecord*>(gHost->ObjectRoot.Next), &hierarchy);
    // No list of a scene that has items: out of memory (reported).
    if (!hierarchy) return gHost->ObjectRoot.Next == nullptr;
    const int32_t layer = LayerNumber(current);
    for (uint32_t i = 0; i < count; ++i) {
        ObjectRecord* other = hierarchy[i].Object;
        if (!other || other == current || !other->Path || std::strcmp(other->Path, current->Path) != 0) continue;
        if (current->LayerInfo) {
            if (other->LayerInfo) {
                if (LayerNumber(other) != layer) mixed = true;
            } else if (layer != 0) {
                continue;
            }
        } else if (LayerNumber(other) != 0) {
            continue;
        }
        list.push_back({other, LayerNumber(other)});
    }
    FreeHierarchyList(&hierarchy);
    return true;
}

// The requester's answer: the first path of the selection and its folder.
struct Chosen {
    bool Asked = false;
    bool Given = false;
    char Path[kTextBufferSize] = "";
    char Directory[kTextBufferSize] = "";
};

bool AskForFile(Chosen& chosen) {
    chosen.Asked = true;
    chosen.Given = false;
    auto* selection = static_cast<char*>(HostAllocBlock(1, kSelectionSize));
    if (!selection) {
        ReportOutOfMemory();
        return false;
    }
    char name[kNameSize] = "";
    if (QY_FileRequest(selection, kSelectionSize, name, kNameSize, chosen.Directory, fglob->LastLoadDir,
                       kText.RequesterTitle, 0, FILE_REQUEST_OPEN, fglob->ImportFilterAll) &&
        GetMultiSelectPath(selection, chosen.Path, 0))
        chosen.Given = chosen.Path[0] != '\0';
    HostFreeBlock(selection);
    return chosen.Given;
}

uint32_t PointCount(const ObjectRecord* o) { return o->Geometry ? o->Geometry->PointCount : 0; }
uint32_t PolygonCount(const ObjectRecord* o) { return o->Geometry ? o->Geometry->PolygonCount : 0; }

// A host counter moved by a signed difference, never below 0.
void Move(uint32_t& counter, int64_t by) {
    int64_t value = static_cast<int64_t>(counter) + by;
    counter = static_cast<uint32_t>(value < 0 ? 0 : (value > UINT32_MAX ? UINT32_MAX : value));
}

// Loads the chosen layer of the file into the object: true on success, with
// the host's totals moved by the object's new and former counts. A failure
// is reported with the path.
bool Load(ObjectRecord*& object, const Chosen& chosen, int32_t layer, bool keepSurfaces) {
    std::snprintf(fglob->LastLoadDir, MODE_PATH_SIZE, "%s", chosen.Directory);
    const uint32_t points = PointCount(object), polygons = PolygonCount(object);
    int32_t result = keepSurfaces ? QY_ObjectLoadLayerReplaceKeepSurfaces(&object, chosen.Path, 0, 0, layer)
                                  : QY_ObjectLoadLayerReplace(&object, chosen.Path, 0, 0, layer);
    if (!result || !object) {
        ConfirmMessage(CONFIRM_ERROR, 2, kText.ErrorReading, chosen.Path);
        return false;
    }
    Move(gHost->PointTotal, static_cast<int64_t>(PointCount(object)) - points);
    Move(gHost->PolygonTotal, static_cast<int64_t>(PolygonCount(object)) - polygons);
    return true;
}

// The loaded object's name without its extension, filtered and unique; the
// replacement announced with this entry's previous name and object.
void RenameAndNotify(ObjectRecord* object, HostArgList* names, HostArgList* objects) {
    char name[kTextBufferSize];
    std::snprintf(name, sizeof name, "%s", object->Name ? object->Name : "");
    StripExtension(name);
    FilterItemName(name);
    CreateObjectNameExclude(name, NAME_FLAGS);
    QY_ObjectRename(object, name);
    HostEvent objectEvent = ArgListEvent(objects);
    HostEvent nameEvent = ArgListEvent(names);
    if (NotifyModes) NotifyModes(&objectEvent, object, kObjectEventSlot, kObjectReplaced);
    if (NotifyObject) NotifyObject(&objectEvent, object, kObjectEventSlot, kObjectReplaced);
    if (NotifyModes) NotifyModes(&nameEvent, object, kObjectEventSlot, kNameChanged);
    if (SetUpdateFlags) SetUpdateFlags(object, kUpdateAfterReplace);
    SetCurrentObject(object);
}

// A geometric object of the second kind becomes one of the first: its
// owner lets it go.
void MakePlainGeometric(ObjectRecord* object) {
    RefreshInterface(kBeforeRetype);
    if (object->Exclusive && object->Exclusive->Owner) {
        auto* owner = static_cast<ExclusiveOwner*>(object->Exclusive->Owner);
        if (owner->Release) owner->Release(object, owner);
        object->Exclusive->Owner = nullptr;
    }
    object->Type = OBJECT_GEOMETRIC;
    RefreshInterface(kAfterRetype);
}

// A replaced Null leaves the master it was an instance of.
void DropInstanceLink(ObjectRecord* item) {
    if (!(item->Flags & OBJECT_FLAG_IS_INSTANCE) || !item->Master) return;
    if (RemoveDependent) RemoveDependent(item, item->Master, kDependencyKind);
    if (qyProxySet) qyProxySet(item, nullptr, 0);
    item->Master = nullptr;
    item->Flags &= ~OBJECT_FLAG_IS_INSTANCE;
}

}  // namespace

int64_t CloneButton(void*, void*, uint64_t) {
    if (PerformObjectCopy) PerformObjectCopy(1, 0, 0);
    RefreshInterface(kAfterCopy);
    return 0;
}

int64_t MirrorButton(void*, void*, uint64_t) {
    if (PerformObjectCopy) PerformObjectCopy(1, 1, 553);
    RefreshInterface(kAfterCopy);
    return 0;
}

int64_t ReplaceButton(void*, void*, uint64_t) { return ReplaceButtonFunction(0); }
int64_t ReplaceKeepSurfacesButton(void*, void*, uint64_t) { return ReplaceButtonFunction(1); }

int64_t ReplaceButtonFunction(int32_t keepSurfaces) {
    ObjectRecord* current = CurrentObject();
    if (!current || !fglob) return 0;
    // Each step reports its own failure.
    HostArgList* names = NewSingleArgList(QY_ARG_STRING);
    HostArgList* objects = names ? NewSingleArgList(QY_ARG_OBJECT) : nullptr;
    std::vector<Entry> list;
    bool mixed = false;
    if (!objects || !SetArgListText(names, current->Name) || !ReplacementList(current, list, mixed)) {
        FreeSingleArgList(names);
        FreeSingleArgList(objects);
        return 0;
    }
    SetArgListObject(objects, current);
    if (list.size() > 1) {
        char question[160];
        std::snprintf(question, sizeof question, kText.Multiple, static_cast<int>(list.size()));
        if (!ConfirmMessage(CONFIRM_QUESTION, 2, question, kText.ClickOk)) list.erase(list.begin() + 1, list.end());
    }
    Chosen chosen;
    bool layerChosen = false, layerGiven = false;
    int32_t sharedLayer = 0;
    for (Entry& entry : list) {
        ObjectRecord* object = entry.Object;
        if (!object) continue;
        const bool geometric = object->Type == OBJECT_GEOMETRIC || object->Type == OBJECT_GEOMETRIC2;
        if (!geometric && object->Type != OBJECT_NULL) continue;
        int32_t layer = 0;
        if (geometric) {
            if (!chosen.Asked) AskForFile(chosen);
            if (!chosen.Given) continue;
            if (mixed) {
                if (!ChooseLayerByName(object->Name, chosen.Path, &layer, 0)) continue;
            } else {
                if (!layerChosen) {
                    layerChosen = true;
                    layerGiven = ChooseObjectLayer(chosen.Path, &sharedLayer, 0) != 0;
                }
                if (!layerGiven) continue;
                layer = sharedLayer;
            }
        } else {
            if (!AskForFile(chosen) || !ChooseLayerByName(object->Name, chosen.Path, &layer, 0)) continue;
        }
        // The notifications name this entry's own previous name and object.
        if (!SetArgListText(names, object->Name)) break;
        SetArgListObject(objects, object);
        if (object->Type == OBJECT_GEOMETRIC2) MakePlainGeometric(object);
        const bool wasNull = object->Type == OBJECT_NULL;
        if (wasNull) DropInstanceLink(object);
        const bool loaded = Load(object, chosen, layer, keepSurfaces == 1);
        if (wasNull) {
            if (loaded) {
                gHost->NullCount -= gHost->NullCount ? 1 : 0;
                ++gHost->ObjectCount;
                object->Type = OBJECT_GEOMETRIC;
            }
            if (object->Exclusive) object->Exclusive->Owner = nullptr;
        }
        if (loaded) RenameAndNotify(object, names, objects);
    }
    RefreshInterface(kAfterReplace);
    FreeSingleArgList(names);
    FreeSingleArgList(objects);
    return 0;
}
