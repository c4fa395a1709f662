// Services the scene servers and other modules call after making items:
// linking a list of objects behind an anchor, a hierarchy list of a list of
// objects, the default camera, and moving an object's points to a new
// origin.
#include "files/loading.h"
#include "geometry/geometry.h"
#include "host/geometry.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "objects/objects.h"

namespace {

constexpr struct {
    const char* Camera = "Camera";
} kText;

constexpr uint64_t kRefreshCamera1 = 64;
constexpr uint64_t kRefreshCamera2 = 0x180020;
constexpr double kCameraY = 0.5;
constexpr double kCameraZ = -4.0;
// The index counts from zero, so 12 addresses the thirteenth motion value.
constexpr int kCameraValue13 = 12;
constexpr double kCameraValue13Default = 4.0;

}  // namespace

// Chains the listed objects one behind the other, starting at the anchor. The result is 0 only
// when something needed is absent; a list that ends early still gives 1.
int32_t ArrangeObjects(uint32_t flags, int32_t count, ObjectRecord** list, ObjectRecord* anchor,
                       ObjectRecord* previous, ObjectRecord* parent, int64_t extra) {
    if (!ProcessObjects || !list || !anchor || !gHost) return 0;
    ObjectRecord* root = ObjectRootNode();
    // The root node is no item: never a previous item or a parent.
    if (previous == root) previous = nullptr;
    if (parent == root) parent = nullptr;
    int32_t unparented = 0;
    // The index is also passed to the host by address, so it is advanced in the body, and only
    // after an object was linked.
    for (int32_t index = 0; index < count;) {
        ObjectRecord* listed = list[index];
        if (!listed) break;
        // Taken before the host call, because the object's Parent may be changed from there on.
        bool hadNoParent = listed->Parent == nullptr;
        // At most the first object goes into the anchor's child slot, since `previous` is set from
        // then on. With anchor P and objects A and B loaded as children, A goes into P's
        // FirstChild and B into A's Next.
        bool intoChildren = (flags & LOAD_AS_CHILD) && !previous && anchor != root;
        ObjectRecord** slot = intoChildren ? &anchor->FirstChild : &anchor->Next;
        ProcessObjects(&index, list, slot, &index, previous, parent, extra);
        ObjectRecord* linked = *slot;
        if (!linked) break;  // the host linked nothing
        if (hadNoParent) ++unparented;
        // A locked object keeps the Prev and Parent it has after the host call.
        if (!linked->ArrangeLock) {
            linked->Prev = previous;
            linked->Parent = parent;
        }
        anchor = previous = linked;
        ++index;
    }
    // Objects that already had a parent are not counted. If three are linked and one had a parent,
    // the count grows by 2.
    if (parent && !parent->ArrangeLock) parent->ChildCount += unparented;
    return 1;
}

void CreateHierarchyList(HierarchyListEntry** array, int32_t* count, ObjectRecord** list) {
    if (array) *array = nullptr;
    if (count) *count = 0;
    if (!list || !array || !count) return;
    int32_t n = 0;
    while (list[n]) ++n;
    *count = n;
    // One entry more than needed is requested, so an empty list still asks for a block of one
    // entry. The loop below fills the first n and leaves the extra one alone.
    auto* entries = static_cast<HierarchyListEntry*>(HostAllocBlock(static_cast<uint64_t>(n) + 1, sizeof(HierarchyListEntry)));
    if (!entries) {
        ReportOutOfMemory();
        return;
    }
    for (int32_t i = 0; i < n; ++i) entries[i] = {static_cast<uint32_t>(i), 0, list[i]};
    *array = entries;
}

// Clears the scene and sets up its one camera. The result is 1 on each path, also without a host.
int32_t AddDefaultCamera() {
    if (!gHost) return 1;
    ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
    // The root's Next field is the slot of the first top-level item, so a camera added through it
    // becomes the first item of the scene.
    auto** first = reinterpret_cast<ObjectRecord**>(&gHost->ObjectRoot.Next);
    ObjectRecord* camera = nullptr;
    if (!*first && QY_ObjectCameraAdd(first) && *first) {
        camera = *first;
        QY_ObjectRename(camera, kText.Camera);
        if (iAppearance_Flag) camera->Appearance = static_cast<uint8_t>(*iAppearance_Flag);
        ++gHost->CameraCount;
        ++gHost->ItemCount;
        gHost->DefaultCamera = camera;
        if (InitMotionHotspots) InitMotionHotspots(&camera->Motion);
        if (UpdateKeys) UpdateKeys(&camera->Motion);
    }
    if (dAnim_Clock) *dAnim_Clock = 0.0;
    RefreshInterface(kRefreshCamera1);
    RefreshInterface(kRefreshCamera2);
    if (FreeLWObjects) FreeLWObjects(&gHost->ObjectRoot, 0);
    // Set rather than added to, so the count is 1 whether or not the branch above has raised it.
    gHost->CameraCount = 1;
    // The host keeps (or makes) the default camera.
    camera = gHost->DefaultCamera;
    if (camera && camera->Motion.Values) {
        camera->Motion.Values[MOTION_POSITION + 1] = kCameraY;
        camera->Motion.Values[MOTION_POSITION + 2] = kCameraZ;
        camera->Motion.Values[kCameraValue13] = kCameraValue13Default;
    }
    // Runs after the values are written, so that the keys are updated from the new camera
    // position.
    if (camera && UpdateKeys) UpdateKeys(&camera->Motion);
    return 1;
}

// Moves the points by minus the offset and the object to the offset, so that the shape stays in
// place. A point at 5 with an offset of 2 ends at 3, and 3 plus the new position 2 is 5 again.
void RePositionObject(ObjectRecord* object, double* offset) {
    if (!object || !offset) return;
    if (ObjectGeometry* geometry = object->Geometry; geometry && geometry->Points) {
        for (uint32_t i = 0; i < geometry->PointCount; ++i) {
            PointRecord* point = geometry->Points[i];
            if (!point) continue;
            for (int k = 0; k < 3; ++k) {
                // Coords2 is the source: the other two sets are overwritten with its shifted
                // value, not shifted themselves.
                point->Coords2[k] -= offset[k];
                point->Coords1[k] = point->Coords2[k];
                point->Coords0[k] = point->Coords1[k];
            }
        }
        // The box is taken from the points, so it must be computed after they have moved.
        QY_BoundingBoxGet(geometry->Points, static_cast<int32_t>(geometry->PointCount), geometry->BoundingBox);
    }
    double* values = object->Motion.Values;
    if (values)
        for (int k = 0; k < 3; ++k) values[MOTION_POSITION + k] = offset[k];
    // For an object with a layer, the pivots replace the offset written above. The position is
    // relative to the parent's layer: a pivot of 5 under a parent pivot of 2 gives 3.
    if (const LayerRecord* layer = object->LayerInfo) {
        const LayerRecord* parentLayer = object->Parent ? object->Parent->LayerInfo : nullptr;
        for (int k = 0; k < 3; ++k) {
            double position = layer->pivot[k] - (parentLayer ? parentLayer->pivot[k] : 0.0);
            if (values) values[MOTION_POSITION + k] = position;
            object->Pivot[k] = position;
        }
    }
}
