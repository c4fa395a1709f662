// Loading an object file into the scene: the layer choice, each layer
// placed, named and reported, and the layers hung under their parent layers.
#include <cstdio>
#include <cstring>
#include "files/loading.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "objects/objects.h"
#include "ui/layer_choice.h"
#include "ui/settings_helpers.h"
#include "util/text.h"

namespace {

constexpr struct {
    const char* Ok = "Loading Object: '%s' ...OK.";
    const char* Failed = "Loading Object: '%s' ...Failed!";
    const char* LayerOk = "Loading Layer %d of: '%s' ...OK.";
} kText;

// The extra 64 characters hold the fixed words around a name that fills a whole text buffer.
// Longer text is cut by snprintf.
constexpr size_t kLineSize = kTextBufferSize + 64;

void History(const char* line, int32_t kind) {
    if (gHost) InfoHistoryAddLine(gHost->InfoHistoryList, line, kind, 0);
}

// The host's UpdatePivotPoint is looked up at its first use and kept until
// the mode shuts down.
bool gPivotUpdaterBound = false;

void* PivotUpdater() {
    if (!gPivotUpdaterBound) {
        // Set before the lookup, so that a name the host does not offer is looked up once and not
        // at each call.
        gPivotUpdaterBound = true;
        BindLazyName("UpdatePivotPoint");
    }
    return reinterpret_cast<void*>(UpdatePivotPoint);
}

// `item` lies in the subtree under `root` (root included).
bool InSubtree(const ObjectRecord* item, const ObjectRecord* root) {
    // Climbs the Parent links until it meets the root or runs out of parents; a null item gives
    // false.
    for (; item; item = item->Parent)
        if (item == root) return true;
    return false;
}

using Placement = int32_t (*)(const char*, ObjectRecord**, FileIOServer*, int32_t, int32_t, ObjectRecord**);

// This and AsSibling only adapt the signature, so that LoadObjectFile can call each placement
// through one pointer type. The last argument is dropped, so the caller's makeCurrent stays as it
// was.
int32_t AsChild(const char* p, ObjectRecord** o, FileIOServer* s, int32_t m, int32_t l, ObjectRecord**) {
    return LoadLayerAsChild(p, o, s, m, l);
}
int32_t AsSibling(const char* p, ObjectRecord** o, FileIOServer* s, int32_t m, int32_t l, ObjectRecord**) {
    return LoadLayerAsSibling(p, o, s, m, l);
}

}  // namespace

void ForgetPivotUpdater() {
    // Flag and pointer are reset together; with the flag still set, PivotUpdater would go on
    // returning null without a new lookup.
    gPivotUpdaterBound = false;
    UpdatePivotPoint = nullptr;
}

void ApplyLayerPivot(ObjectRecord* object) {
    if (!object) return;
    auto update = reinterpret_cast<decltype(UpdatePivotPoint)>(PivotUpdater());
    // The motion is initialised for an object without a layer too; only the pivot steps below need
    // the layer and the updater.
    if (InitQYMotion) InitQYMotion(&object->Motion);
    const LayerRecord* layer = object->LayerInfo;
    if (!layer || !update) return;
    for (int k = 0; k < 3; ++k) {
        if (object->Motion.Values) object->Motion.Values[MOTION_PIVOT + k] = layer->pivot[k];
        object->Pivot[k] = layer->pivot[k];
        object->PivotRest[k] = layer->pivot[k];
    }
    update(&object->Motion, 0, layer->pivot);
}

// Both the index of a slot and the Parent stored in it are layer numbers: slot 2 with Parent 0 is
// moved under the object in slot 0.
int32_t ReparentLoadedLayers(LoadedLayer* table, int32_t count) {
    if (!table || count < 1 || !RemoveObject || !AddObject) return 1;
    if (count > LOADED_LAYER_SLOTS) count = LOADED_LAYER_SLOTS;
    for (int32_t i = 0; i < count; ++i) {
        ObjectRecord* object = table[i].Object;
        int32_t parent = table[i].Parent;
        // A parent number outside the table, such as -1, leaves the layer where its placement put
        // it.
        if (!object || parent < 0 || parent >= LOADED_LAYER_SLOTS) continue;
        ObjectRecord* under = table[parent].Object;
        // No cycle: never under itself or one of its own descendants.
        if (!under || InSubtree(under, object)) continue;
        // The object is still linked at its first place, so it is taken out there before it is
        // added under its parent.
        RemoveObject(object, 1);
        AddObject(under, object);
    }
    return 1;
}

// Names the object after the file without folder and extension. Without the legal-name filter, a
// file name of "my car" gives "my_car".
void NameObjectFromFile(ObjectRecord* object, const char* path) {
    if (!object || !path) return;
    char name[kTextBufferSize];
    FindFileName(path, name, nullptr);
    StripExtension(name);
    QY_ObjectRename(object, name);
    char filtered[kTextBufferSize];
    std::snprintf(filtered, sizeof filtered, "%s", name);
    if (fglob && fglob->ItemNameFilter == 1)
        QY_StringMakeLegalName(filtered);
    else
        SpacesToUnderScores(filtered);
    if (std::strcmp(filtered, name) != 0) QY_ObjectRename(object, filtered);
    CreateObjectNameExclude(filtered, NAME_FLAGS);
    // Takes the text as the call above left it in the buffer, so this rename has to come last.
    QY_ObjectRename(object, filtered);
}

// Returns 1 when the layers were loaded, and also when no layer was chosen, in which case *object
// stays null. The table is freed on each way out.
int32_t LoadObjectFile(const char* path, uint32_t flags, ObjectRecord** object, FileIOServer* server, int32_t mode) {
    if (object) *object = nullptr;
    if (!path) return 0;
    auto* table = static_cast<LoadedLayer*>(HostAllocBlock(LOADED_LAYER_SLOTS, sizeof(LoadedLayer)));
    if (!table) {
        ReportOutOfMemory();
        return 0;
    }
    char fileName[kTextBufferSize];
    FindFileName(path, fileName, nullptr);
    char okLine[kLineSize], failedLine[kLineSize];
    std::snprintf(okLine, sizeof okLine, kText.Ok, fileName);
    std::snprintf(failedLine, sizeof failedLine, kText.Failed, path);

    // The flags have a rank: replace or at-end wins over sibling, and sibling wins over child.
    // Without one of them the load is reported as failed.
    Placement first = nullptr;
    if (flags & (LOAD_REPLACE | LOAD_AT_END))
        first = LoadLayerAtTop;
    else if (flags & LOAD_AS_SIBLING)
        first = AsSibling;
    else if (flags & LOAD_AS_CHILD)
        first = AsChild;
    if (!first) {
        History(failedLine, 1);
        HostFreeBlock(table);
        return 0;
    }

    int32_t chosen = 0;
    if (!ChooseObjectLayer(path, &chosen, 1)) {
        AddRecentFile(path);
        HostFreeBlock(table);
        return 1;
    }

    ObjectRecord* makeCurrent = nullptr;
    int32_t result = 0;
    const bool all = chosen == -1;
    // The loop has no condition because the number of layers is known only from the result of a
    // load. With all layers chosen and a result of 3, it runs for 0, 1 and 2; a single chosen
    // layer takes one pass.
    for (int32_t i = all ? 0 : chosen;; ++i) {
        ObjectRecord* loaded = nullptr;
        result = first(path, &loaded, server, mode, i, &makeCurrent);
        // A child or sibling placement needs a current item. When it fails, the layer is tried at
        // the top level before the load is given up.
        if (!result && first != LoadLayerAtTop) result = LoadLayerAtTop(path, &loaded, server, mode, i, &makeCurrent);
        if (!result) {
            History(failedLine, 1);
            HostFreeBlock(table);
            return 0;
        }
        // When several layers are loaded, the caller is left with the last one.
        if (object) *object = loaded;
        // A result of 1 means a file with a single layer, which is named after the file. Otherwise
        // the name given by the placement stays, and the message counts layers from 1.
        if (result == 1) {
            NameObjectFromFile(loaded, path);
            History(okLine, 0);
        } else {
            char line[kLineSize];
            std::snprintf(line, sizeof line, kText.LayerOk, i + 1, path);
            History(line, 0);
        }
        // The host's index may lie outside the table: such a layer loads unparented.
        if (loaded && loaded->LayerInfo && i >= 0 && i < LOADED_LAYER_SLOTS)
            table[i] = {loaded->LayerInfo->parent, 0, loaded};
        NotifyAllModes(loaded, SLOT_OBJECT_EVENTS, OBJECT_LOADED);
        if (!all || i + 1 >= result) break;
    }
    // Done after the loop, because a layer may name a parent that comes later in the file.
    if (all && result > 1) ReparentLoadedLayers(table, result);
    if (makeCurrent) SetCurrentObject(makeCurrent);
    AddRecentFile(path);
    HostFreeBlock(table);
    return 1;
}
