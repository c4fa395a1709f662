// The three placements of a loaded layer: as the last child of the current
// item, after its last sibling, or at the end of the top level (with a
// default camera first in an empty scene).
#include <cstdio>
#include <cstring>
#include "files/loading.h"
#include "geometry/geometry.h"
#include "host/geometry.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"
#include "ui/item_links.h"
#include "util/text.h"

namespace {

constexpr struct {
    const char* Camera = "Camera";
} kText;

constexpr uint64_t kPlacedUpdateFlags = 223;

// Gives null without a host or a current item, which makes the child and sibling placements return
// 0.
ObjectRecord* CurrentRecord() { return gHost && gHost->CurrentItem ? gHost->CurrentItem->Data : nullptr; }

void TakeAppearance(ObjectRecord* object) {
    // Without the host's setting the object keeps the appearance it already has.
    if (iAppearance_Flag) object->Appearance = static_cast<uint8_t>(*iAppearance_Flag);
}

// Steps 1 and 2 shared by the placements: a geometric object with its Prev
// and Parent set, filled by the server. NULL when nothing was loaded.
ObjectRecord* MakeAndLoad(const char* path, FileIOServer* server, int32_t mode, int32_t layer, ObjectRecord* prev,
                          ObjectRecord* parent, bool appearanceFirst, int32_t* result) {
    *result = 0;
    ObjectRecord* object = nullptr;
    if (!server || !server->LoadObject || !QY_ObjectAdd(&object, OBJECT_GEOMETRIC) || !object) return nullptr;
    if (InitObjectInfo) InitObjectInfo(object);
    // The object knows its neighbours before the server fills it, but they do not point at it yet.
    // A failed load can therefore be freed without unlinking anything.
    object->Prev = prev;
    object->Parent = parent;
    if (appearanceFirst) TakeAppearance(object);
    *result = server->LoadObject(&object, path, 0, 0, mode, server, layer, 0);
    // The server gets the address of the pointer, so a null object counts as a failed load even
    // when the result is not 0.
    if (*result == 0 || !object) {
        QY_FreeObject(&object);
        *result = 0;
        return nullptr;
    }
    return object;
}

void ApplyNameFilter(char* name) {
    if (fglob && fglob->ItemNameFilter == 1)
        QY_StringMakeLegalName(name);
    else
        SpacesToUnderScores(name);
}

// Step 3: the server's name (or the file's name when it left none), made
// legal and unique.
void NameLoaded(ObjectRecord* object, const char* path) {
    char name[kTextBufferSize];
    // The name is copied into a local buffer, because the filter changes the text in place and the
    // comparison below needs the object's own name unchanged.
    if (object->Name) {
        std::snprintf(name, sizeof name, "%s", object->Name);
    } else {
        FindFileName(path, name, nullptr);
        StripExtension(name);
    }
    ApplyNameFilter(name);
    if (!object->Name || std::strcmp(name, object->Name) != 0) QY_ObjectRename(object, name);
    // The call may change the name in the buffer, so the object is renamed a second time only when
    // the text now differs.
    if (CreateObjectName2(name, NAME_FLAGS) > 0 && object->Name && std::strcmp(name, object->Name) != 0)
        QY_ObjectRename(object, name);
}

// Step 4 after the link: counters, the layer's pivot.
void Count(ObjectRecord* object, ObjectRecord** out) {
    ++gHost->ItemCount;
    // An item without geometry raises only the item count; points, polygons and the object count
    // are for geometric items.
    if (ObjectGeometry* geometry = object->Geometry) {
        gHost->PointTotal += geometry->PointCount;
        gHost->PolygonTotal += geometry->PolygonTotal;
        ++gHost->ObjectCount;
    }
    ApplyLayerPivot(object);
    if (out) *out = object;
}

void UpdatePlaced(ObjectRecord* object) {
    // The steps run from the local matrix to the world position, and each is left out when the
    // host does not offer it. The callers link the object first, so its parent is already in
    // place.
    if (SetUpdateFlags) SetUpdateFlags(object, kPlacedUpdateFlags);
    if (UpdateLocalMatrix) UpdateLocalMatrix(object);
    if (UpdateWorldMatrix) UpdateWorldMatrix(object);
    if (UpdateFilteredWorldMatrix) UpdateFilteredWorldMatrix(object);
    if (UpdateWorldPos) UpdateWorldPos(object);
}

ObjectRecord* LastOf(ObjectRecord* item) {
    while (item && item->Next) item = item->Next;
    // For a null item this is null, which LoadLayerAsChild takes to mean that there are no
    // children yet.
    return item;
}

// The default camera of an empty scene; false when it cannot be made.
bool MakeDefaultCamera() {
    // The camera is put into the root's Next slot and so becomes the first top-level item.
    auto** first = reinterpret_cast<ObjectRecord**>(&gHost->ObjectRoot.Next);
    if (!QY_ObjectCameraAdd(first) || !*first) return false;
    ObjectRecord* camera = *first;
    QY_ObjectRename(camera, kText.Camera);
    TakeAppearance(camera);
    ++gHost->CameraCount;
    gHost->DefaultCamera = camera;
    ++gHost->ItemCount;
    return true;
}

}  // namespace

int32_t LoadLayerAsChild(const char* path, ObjectRecord** out, FileIOServer* server, int32_t mode, int32_t layer) {
    ObjectRecord* current = CurrentRecord();
    if (!current || !gHost) return 0;
    // The lowest state bit is cleared before the load, so it stays cleared when the load fails.
    current->ListState &= ~1u;
    // Preset to the current item, which remains the anchor if ResolveLinkedItem does not change
    // it.
    ObjectRecord* anchor = current;
    ResolveLinkedItem(current, &anchor);
    ObjectRecord* last = LastOf(anchor->FirstChild);
    int32_t result = 0;
    ObjectRecord* object = MakeAndLoad(path, server, mode, layer, last, anchor, true, &result);
    if (!object) return 0;
    NameLoaded(object, path);
    // With no children yet there is no sibling to link from, so the object becomes the first
    // child.
    if (last)
        last->Next = object;
    else
        anchor->FirstChild = object;
    ++anchor->ChildCount;
    UpdatePlaced(object);
    Count(object, out);
    return result;
}

int32_t LoadLayerAsSibling(const char* path, ObjectRecord** out, FileIOServer* server, int32_t mode, int32_t layer) {
    ObjectRecord* current = CurrentRecord();
    if (!current || !gHost) return 0;
    ObjectRecord* resolved = current;
    ResolveLinkedItem(current, &resolved);
    ObjectRecord* last = LastOf(resolved);
    int32_t result = 0;
    // `last` may be the current item itself when nothing follows it. The new object shares its
    // parent, which is null at the top level.
    ObjectRecord* object = MakeAndLoad(path, server, mode, layer, last, last->Parent, true, &result);
    if (!object) return 0;
    NameLoaded(object, path);
    last->Next = object;
    // A top-level sibling has no parent whose count could grow.
    if (object->Parent) ++object->Parent->ChildCount;
    UpdatePlaced(object);
    Count(object, out);
    return result;
}

int32_t LoadLayerAtTop(const char* path, ObjectRecord** out, FileIOServer* server, int32_t mode, int32_t layer,
                       ObjectRecord** makeCurrent) {
    if (!gHost) return 0;
    // An empty scene gets its camera first, so `last` below is an item and the new object has a
    // predecessor to be linked from.
    if (!gHost->ObjectRoot.Next && !MakeDefaultCamera()) return 0;
    ObjectRecord* last = LastOf(static_cast<ObjectRecord*>(gHost->ObjectRoot.Next));
    int32_t result = 0;
    ObjectRecord* object = MakeAndLoad(path, server, mode, layer, last, nullptr, false, &result);
    if (!object) return 0;
    NameLoaded(object, path);
    last->Next = object;
    // Here the appearance is set after the load, whereas the other two placements set it before
    // the server runs.
    TakeAppearance(object);
    Count(object, out);
    // Only this placement reports an object to be made current; LoadObjectFile selects it after
    // its last layer.
    if (makeCurrent) *makeCurrent = object;
    return result;
}
