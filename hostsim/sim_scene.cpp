// The stand-in host's scene services and the scene commands.
#include "hostsim/sim_scene.h"
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>
#include "host/hierarchy.h"
#include "hostsim/sim_config.h"
#include "hostsim/sim_geometry.h"
#include "hostsim/sim_host.h"

namespace sim::scene {
namespace {

// Supplies the scene services that the host offers to its modes, and the console commands that
// build, list and select items. SceneProvider empties the shared SceneState and then publishes the
// services by name; the commands look up the mode's own functions by name and call those. A record
// is linked into the hierarchy by AddObject or ProcessObjects, gets its HostItem on a separate
// item chain from InitObjectInfo, and loses that item when its master ID is deleted or the whole
// scene is freed. SceneState holds the item pool and several lookup tables that must stay in step
// with both structures. Nearly every service logs its call through Host::Record.
constexpr int kMotionValues = 16;  // the motion value record: at least 13 doubles

// Only `items` owns the HostItem memory. The other members hold plain pointers into it or to
// object records, so whatever releases an item or a record must also drop its entries here, or a
// later lookup finds a dead address.
struct SceneState {
    bool refuse = false;
    std::map<uint32_t, std::vector<void*>> ids;  // list number -> records (index - 1)
    std::unordered_map<const ObjectRecord*, std::string> tools;
    std::unordered_map<const ObjectRecord*, std::string> drawModes;
    std::vector<std::unique_ptr<HostItem>> items;  // the host's own item records
    std::vector<HostItem*> spare;                   // of those, the ones no record uses any more
    HostItem* lastItem = nullptr;                   // the item chain's tail, when known
    // Each record's item and each item's predecessor on the chain, so that
    // an item leaves the chain in constant time.
    std::unordered_map<const void*, HostItem*> itemOf;
    std::unordered_map<const HostItem*, HostItem*> before;
    std::unordered_map<const ObjectRecord*, ObjectRecord*> lastChild;  // AddObject's last child, when known
};
// One state for the whole process, constructed on the first call, so it does not depend on the
// order of static initialisation.
SceneState& State() {
    static SceneState state;
    return state;
}

char gMasterListStorage;
// Published as masterIDList. It points at a byte with no content of its own; the registrations
// live in SceneState::ids, and both list functions ignore the list argument they are given.
void* gMasterIDList = &gMasterListStorage;

// A null text is turned into "(null)", so a tool or draw mode set to null stays distinct from one
// never set, which reads back as "".
std::string Text(const char* s) { return s ? s : "(null)"; }
std::string NameOf(const ObjectRecord* o) { return o && o->Name ? o->Name : "(none)"; }

// Items of released records are used again, so that the host's items stay
// as many as its scene has, however many scenes came and went.
HostItem* NewItem() {
    SceneState& state = State();
    HostItem* item = nullptr;
    if (!state.spare.empty()) {
        item = state.spare.back();
        state.spare.pop_back();
    } else {
        // Each item is its own allocation, so growing the vector never moves an item that the
        // chains and tables point at.
        state.items.push_back(std::make_unique<HostItem>());
        item = state.items.back().get();
    }
    // A used item still carries its old Next, Data and Selected. Clearing it matters most for
    // Next, because the append loops would otherwise run on into the old chain.
    std::memset(item, 0, sizeof *item);
    return item;
}

// Takes the item off the chain through its remembered predecessor. With root, A, B, C chained,
// removing B links A to C and sets before[C] to A; removing C then makes A the tail. The
// remembered predecessor is believed only if its Next still is the item; otherwise the chain is
// searched from the root.
void Unchain(HostItem* root, HostItem* item) {
    SceneState& state = State();
    auto known = state.before.find(item);
    HostItem* previous = known != state.before.end() ? known->second : nullptr;
    if (!previous || previous->Next != item)  // not where it was put: look for it
        for (previous = root; previous && previous->Next != item; previous = previous->Next) {}
    if (known != state.before.end()) state.before.erase(known);
    // The item is on no chain, so there is nothing to relink and the tail stays as it was.
    if (!previous) return;
    previous->Next = item->Next;
    if (item->Next) state.before[item->Next] = previous;
    if (state.lastItem == item) state.lastItem = previous;
}

// Appends the record to the list of its kind and builds the ID from the kind and a 1-based index:
// the first record sits in slot 0 and gets index 1. A refusal returns before the list is touched,
// so no index is used up.
uint32_t IDMasterListItemAdd(void*, int32_t kind, void* record, int32_t size) {
    Host& h = Host::Get();
    h.Record("QY_IDMasterListItemAdd " + std::to_string(kind) + " " + std::to_string(size));
    if (State().refuse) return MASTER_ID_REFUSED;
    auto& list = State().ids[static_cast<uint32_t>(kind)];
    list.push_back(record);
    return MakeMasterID(static_cast<uint32_t>(kind), static_cast<uint32_t>(list.size()));
}

void IDMasterListItemDelete(void*, uint32_t listNumber, uint32_t index) {
    Host& h = Host::Get();
    h.Record("QY_IDMasterListItemDelete " + std::to_string(listNumber) + " " + std::to_string(index));
    auto& list = State().ids[listNumber];
    // Index 0, an index past the end and a slot already emptied are all ignored, so deleting the
    // same ID twice does nothing the second time.
    if (index == 0 || index > list.size() || !list[index - 1]) return;
    // The host forgets the record's item with its registration.
    auto* record = static_cast<ObjectRecord*>(list[index - 1]);
    // The slot is emptied, not erased: erasing would shift later records and make the indexes in
    // their IDs point at the wrong slots.
    list[index - 1] = nullptr;
    State().tools.erase(record);
    State().drawModes.erase(record);
    HostInterface* iface = h.iface;
    auto known = State().itemOf.find(record);
    // FreeLWObjects clears itemOf before it releases records. Stopping here keeps an item it has
    // already put on the spare list from being put there again.
    if (known == State().itemOf.end()) return;
    HostItem* item = known->second;
    State().itemOf.erase(known);
    // The item is about to become reusable, so it must not remain the current one.
    if (iface->CurrentItem == item) iface->CurrentItem = nullptr;
    Unchain(&iface->ItemRoot, item);
    State().spare.push_back(item);
}

// Values already present are zeroed in place, 16 doubles or 128 bytes, so an existing block must
// be at least that large; otherwise a new block of that size is allocated.
void InitQYMotion(MotionBlock* motion) {
    Host& h = Host::Get();
    h.Record("InitQYMotion");
    if (!motion) return;
    if (motion->Values)
        std::memset(motion->Values, 0, kMotionValues * sizeof(double));
    else
        motion->Values = static_cast<double*>(h.Alloc(kMotionValues, sizeof(double)));
}

void ClearMotion(MotionBlock* motion, int32_t what, int32_t flags) {
    Host& h = Host::Get();
    h.Record("ClearMotion " + std::to_string(what) + " " + std::to_string(flags));
    if (!motion) return;
    h.Free(motion->Values);
    // The null pointer makes a later InitQYMotion allocate a new block instead of zeroing the
    // freed one.
    motion->Values = nullptr;
}

// This and UpdateKeys only log the call; the motion is not touched.
void InitMotionHotspots(MotionBlock*) { Host::Get().Record("InitMotionHotspots"); }
void UpdateKeys(MotionBlock*) { Host::Get().Record("UpdateKeys"); }

// Each record gets its host item on the item chain.
void InitObjectInfo(ObjectRecord* object) {
    Host& h = Host::Get();
    h.Record("InitObjectInfo " + NameOf(object));
    // A record that already has an item keeps it, so a second call does not put it on the chain
    // twice.
    if (!object || object->Item) return;
    HostItem* item = NewItem();
    item->Data = object;
    // The search for the end starts at the remembered tail, or at the root when none is known, and
    // still follows Next in case something was linked behind that tail.
    HostItem* last = State().lastItem ? State().lastItem : &h.iface->ItemRoot;
    while (last->Next) last = last->Next;
    last->Next = item;
    State().lastItem = item;
    // Unchain and IDMasterListItemDelete rely on these two entries to find the item and its
    // predecessor without a search.
    State().before[item] = last;
    State().itemOf[object] = item;
    object->Item = item;
}

void SetObjectTool(ObjectRecord* object, const char* tool) {
    Host::Get().Record("SetObjectTool " + NameOf(object) + " " + Text(tool));
    if (object) State().tools[object] = Text(tool);
}

uint64_t ChangeObject(ObjectRecord* object) {
    Host& h = Host::Get();
    h.Record("ChangeObject " + NameOf(object));
    // Set before the modes are told, so that a handler reading CurrentItem already sees the new
    // item. A null object leaves no current item.
    h.iface->CurrentItem = object ? object->Item : nullptr;
    // The host tells the modes that the current item changed.
    h.DeliverToModes(nullptr, nullptr, 31, 0x200000);
    return kChangeObjectAnswer;
}

void DrawModeSet(ObjectRecord* object, const char* mode, int32_t flags) {
    Host::Get().Record("qyDrawModeSet " + NameOf(object) + " " + Text(mode) + " " + std::to_string(flags));
    if (object) State().drawModes[object] = Text(mode);
}

// What the host still holds when it closes: its scene's records and texts.
void ReleaseRecord(Host& h, ObjectRecord* object) {
    for (ObjectRecord* child = object->FirstChild; child;) {
        // The next sibling is read first, because the call below frees the child that holds the
        // link.
        ObjectRecord* next = child->Next;
        ReleaseRecord(h, child);
        child = next;
    }
    // The layer name hangs off LayerInfo, so it has to go before LayerInfo itself; likewise the
    // record is freed last, after everything reached through it.
    if (object->LayerInfo) h.Free(object->LayerInfo->name);
    h.Free(object->LayerInfo);
    h.Free(object->Exclusive);
    h.Free(object->Name);
    h.Free(object->File);
    h.Free(object->Path);
    h.Free(object->Motion.Values);
    sim::geometry::ReleaseGeometry(object);
    h.Free(object);
}

using FreeFn = void (*)(ObjectRecord**);

// Every record of the hierarchy from `first` on, parents before children.
std::vector<ObjectRecord*> Everything(ObjectRecord* first) {
    // Works with a stack instead of recursion, so siblings come out last first. For top-level A
    // and B, where A has children A1 and A2, the result is B, A, A2, A1.
    std::vector<ObjectRecord*> all, todo;
    for (ObjectRecord* o = first; o; o = o->Next) todo.push_back(o);
    while (!todo.empty()) {
        ObjectRecord* at = todo.back();
        todo.pop_back();
        all.push_back(at);
        for (ObjectRecord* c = at->FirstChild; c; c = c->Next) todo.push_back(c);
    }
    return all;
}

// Releases every record of the hierarchy but `keep`: through the running
// mode (which releases geometry and registration too), else by the host.
void ReleaseAll(Host& h, ObjectRecord* first, ObjectRecord* keep) {
    auto freeObject = reinterpret_cast<FreeFn>(h.ModeGlobal("QY_FreeObject"));
    // The records are collected before the first release, because the links needed for the walk
    // are in the memory being freed.
    std::vector<ObjectRecord*> all = Everything(first);
    for (ObjectRecord* at : all) {
        if (at == keep) continue;
        if (freeObject) {
            // The callee gets the address of the loop's own copy, so whatever it writes there does
            // not change the list.
            freeObject(&at);
        } else {
            at->FirstChild = nullptr;  // each record is released on its own
            ReleaseRecord(h, at);
        }
    }
}

// Run by the host at closing. It releases the hierarchy, then the effect names, which AddEffect
// allocated through the host. The effect items themselves are not freed here, because they belong
// to the pool in SceneState.
void CloseScene() {
    Host& h = Host::Get();
    if (!h.iface) return;
    ReleaseAll(h, static_cast<ObjectRecord*>(h.iface->ObjectRoot.Next), nullptr);
    h.iface->ObjectRoot.Next = nullptr;
    for (auto* effect = static_cast<HostItem*>(h.iface->EffectList); effect; effect = effect->Next) {
        h.Free(effect->Name);
        effect->Name = nullptr;
    }
    h.iface->EffectList = nullptr;
    h.iface->ShaderObjectList = nullptr;
}

// ---- links, the scene's release and the per-item updates ----

ObjectRecord* RootRecord(Host& h) { return reinterpret_cast<ObjectRecord*>(&h.iface->ObjectRoot); }

// Appends `object` as the last child of `parent` (the top level for NULL).
int64_t AddObject(ObjectRecord* parent, ObjectRecord* object) {
    Host& h = Host::Get();
    h.Record("AddObject " + NameOf(parent) + " " + NameOf(object));
    // An object cannot become its own child, as that would tie the hierarchy into a loop. The
    // object must not be linked elsewhere: its Prev, Parent and Next are overwritten below without
    // unlinking it.
    if (!object || object == parent) return 0;
    // The top level has its entry under the null key. The reference stays valid to the end of the
    // call, where the new last child is stored through it.
    ObjectRecord*& known = State().lastChild[parent];
    ObjectRecord** head = parent ? &parent->FirstChild : &RootRecord(h)->Next;
    // The last child remembered is used only while it still is one.
    ObjectRecord* last = nullptr;
    // Ownership is tested before anything is read through the pointer, since the remembered record
    // may have been freed. It must then have this parent, no successor, and be reached from its
    // predecessor or, without one, from the head of the list.
    if (known && h.Owns(known) && known->Parent == parent && !known->Next &&
        (known->Prev ? h.Owns(known->Prev) && known->Prev->Next == known : *head == known))
        last = known;
    // Nothing usable is remembered, so the end is found by walking from the head. An empty list
    // leaves `last` null and the object becomes the head.
    if (!last && *head) {
        last = *head;
        while (last->Next) last = last->Next;
    }
    if (last)
        last->Next = object;
    else
        *head = object;
    object->Prev = last;
    object->Parent = parent;
    object->Next = nullptr;
    if (parent) ++parent->ChildCount;
    known = object;
    return 1;
}

// Unlinks `object` with its subtree; flag 0 also releases them.
int64_t RemoveObject(ObjectRecord* object, int64_t flag) {
    Host& h = Host::Get();
    h.Record("RemoveObject " + NameOf(object) + " " + std::to_string(flag));
    if (!object) return 0;
    ObjectRecord* parent = object->Parent;
    // Without a predecessor the object is the head of a list, either its parent's or the top
    // level's, and that head moves on to the next sibling.
    if (object->Prev)
        object->Prev->Next = object->Next;
    else if (parent && parent->FirstChild == object)
        parent->FirstChild = object->Next;
    else if (RootRecord(h)->Next == object)
        RootRecord(h)->Next = object->Next;
    if (object->Next) object->Next->Prev = object->Prev;
    if (parent) --parent->ChildCount;
    auto known = State().lastChild.find(parent);
    // The remembered last child steps back to the previous sibling. If there is none the entry
    // becomes null, and the next AddObject starts from the head.
    if (known != State().lastChild.end() && known->second == object) known->second = object->Prev;
    // Cutting Next also matters for the release below: Everything follows siblings, so an intact
    // link would take the following siblings into the subtree.
    object->Next = object->Prev = object->Parent = nullptr;
    if (flag == 0) {
        std::vector<ObjectRecord*> all = Everything(object);
        // Lowers the count by the size of the subtree but not below zero, as the counter is
        // unsigned: 5 items less a subtree of 3 gives 2, while 2 less 3 gives 0.
        h.iface->ItemCount -= std::min<uint32_t>(h.iface->ItemCount, static_cast<uint32_t>(all.size()));
        ReleaseAll(h, object, nullptr);
    }
    return 1;
}

// Links list[*index] into the slot (before what the slot held).
int64_t ProcessObjects(int32_t* index, void* list, void* linkSlot, int32_t*, void*, void*, int64_t) {
    Host& h = Host::Get();
    auto** objects = static_cast<ObjectRecord**>(list);
    auto** slot = static_cast<ObjectRecord**>(linkSlot);
    // A negative index counts as no object. There is no upper check, because the list carries no
    // length; the caller must keep the index within it.
    ObjectRecord* object = index && objects && *index >= 0 ? objects[*index] : nullptr;
    h.Record("ProcessObjects " + NameOf(object));
    if (!object || !slot) return 0;
    ObjectRecord* old = *slot;
    // If the slot holds B and the list entry is A, the slot ends up with A, A's Next is B and B's
    // Prev is A. A's own Prev and Parent are left as they were.
    object->Next = old;
    if (old) old->Prev = object;
    *slot = object;
    return 1;
}

// Mode 1 releases every item; mode 0 all but the default camera, making a
// camera "Camera" when none is left.
int64_t FreeLWObjects(HostNode* root, int64_t mode) {
    Host& h = Host::Get();
    HostInterface* iface = h.iface;
    auto* first = static_cast<ObjectRecord*>(root ? root->Next : nullptr);
    ObjectRecord* keep = nullptr;
    // The default camera is looked for by address among the records of this hierarchy, so it is
    // kept only if it really is one of them.
    if (mode == 0 && iface->DefaultCamera)
        for (ObjectRecord* o : Everything(first))
            if (o == iface->DefaultCamera) keep = o;
    // The items go with their records; the kept camera's item stays alone.
    for (HostItem* item = iface->ItemRoot.Next; item; item = item->Next)
        if (!keep || item != keep->Item) State().spare.push_back(item);
    // The chain is cut down to the kept item or to nothing, and the tail and lookup tables below
    // are rebuilt to match.
    iface->ItemRoot.Next = keep ? keep->Item : nullptr;
    if (keep && keep->Item) keep->Item->Next = nullptr;
    State().lastItem = iface->ItemRoot.Next;
    State().before.clear();
    State().itemOf.clear();
    if (keep && keep->Item) {
        State().before[keep->Item] = &iface->ItemRoot;
        State().itemOf[keep] = keep->Item;
    }
    State().lastChild.clear();
    // Comes after the tables are cleared: the items are already on the spare list, and a
    // registration deleted during this release must not find them again.
    ReleaseAll(h, first, keep);
    if (root) root->Next = keep;
    if (keep) {
        // Its former relatives have just been freed, so the kept camera's links would point at
        // released memory.
        keep->Next = keep->Prev = keep->Parent = keep->FirstChild = nullptr;
        keep->ChildCount = 0;
    }
    if (mode == 0 && !keep && root) {
        using CameraFn = int32_t (*)(ObjectRecord**);
        auto camera = reinterpret_cast<CameraFn>(h.ModeGlobal("QY_ObjectCameraAdd"));
        auto rename = reinterpret_cast<void (*)(ObjectRecord*, const char*)>(h.ModeGlobal("QY_ObjectRename"));
        ObjectRecord* made = nullptr;
        // Needs a running mode that publishes the function. Without one, or if no camera is made,
        // the scene stays empty and the fields below are set to zero and null.
        if (camera && camera(&made) && made) {
            if (rename) rename(made, "Camera");
            root->Next = made;
            keep = made;
        }
    }
    // At most one record is left at this point, kept or newly made, and the count, default camera
    // and current item all follow from it.
    iface->ItemCount = keep ? 1 : 0;
    iface->DefaultCamera = keep;
    iface->CurrentItem = keep ? keep->Item : nullptr;
    h.Print("host FreeLWObjects " + std::to_string(mode) + " -> 1");
    return 1;
}

int64_t FreeKeys(void* motion, int64_t flag) {
    Host::Get().Record("FreeKeys " + std::to_string(flag));
    sim::config::ReleaseMotionChannels(motion);
    return 1;
}

int64_t UpdatePivotPoint(MotionBlock*, int64_t, const double* pivot) {
    // "%g" writes at most 13 characters for a double such as -1.23457e+308, so the longest line is
    // 17 + 3 * 13 + 2 = 58 characters and fits.
    char b[96];
    std::snprintf(b, sizeof b, "UpdatePivotPoint %g %g %g", pivot ? pivot[0] : 0.0, pivot ? pivot[1] : 0.0,
                  pivot ? pivot[2] : 0.0);
    Host::Get().Record(b);
    return 1;
}

// This and the matrix and position updates below only log their call; nothing is computed or
// stored in the record.
void SetUpdateFlags(ObjectRecord* object, uint64_t flags) {
    Host::Get().Record("SetUpdateFlags " + NameOf(object) + " " + std::to_string(flags));
}
void UpdateLocalMatrix(ObjectRecord* object) { Host::Get().Record("UpdateLocalMatrix " + NameOf(object)); }
void UpdateWorldMatrix(ObjectRecord* object) { Host::Get().Record("UpdateWorldMatrix " + NameOf(object)); }
void UpdateFilteredWorldMatrix(ObjectRecord* object) {
    Host::Get().Record("UpdateFilteredWorldMatrix " + NameOf(object));
}
void UpdateWorldPos(ObjectRecord* object) { Host::Get().Record("UpdateWorldPos " + NameOf(object)); }

}  // namespace

void RefuseMasterIDs(bool refuse) { State().refuse = refuse; }

// Counts the non-null slots. Deleted registrations leave null slots behind, so the list sizes
// alone would give too many.
size_t RegisteredCount() {
    size_t n = 0;
    for (auto& [list, records] : State().ids)
        for (void* r : records) n += r != nullptr;
    return n;
}

// Uses find instead of the index operator, so asking about an unknown record does not add an entry
// for it.
std::string ToolOf(const ObjectRecord* object) {
    auto it = State().tools.find(object);
    return it == State().tools.end() ? "" : it->second;
}

std::string DrawModeOf(const ObjectRecord* object) {
    auto it = State().drawModes.find(object);
    return it == State().drawModes.end() ? "" : it->second;
}

HostItem* AddEffect(const char* name) {
    Host& h = Host::Get();
    char* copy = nullptr;
    if (name) {
        // The length includes the terminator, so a name of four letters takes five bytes.
        size_t n = std::strlen(name) + 1;
        copy = static_cast<char*>(h.Alloc(1, n));
        // Returns before an item is taken or linked, so a failed allocation leaves the chain and
        // EffectCount unchanged.
        if (!copy) return nullptr;
        std::memcpy(copy, name, n);
    }
    HostItem* effect = NewItem();
    effect->Name = copy;
    // Walks the links themselves instead of the items, so an empty chain needs no special case:
    // the new effect is then written straight into EffectList.
    auto** at = reinterpret_cast<HostItem**>(&h.iface->EffectList);
    while (*at) at = &(*at)->Next;
    *at = effect;
    ++h.iface->EffectCount;
    return effect;
}

// Both geometric types read as "object", and a type not listed here reads as "item".
const char* TypeName(uint32_t type) {
    switch (type) {
    case OBJECT_GEOMETRIC: return "object";
    case OBJECT_CAMERA: return "camera";
    case OBJECT_NULL: return "null";
    case OBJECT_GEOMETRIC2: return "object";
    case OBJECT_INSTANCE: return "instance";
    case OBJECT_SLIDER: return "slider";
    case OBJECT_SURFACE: return "surface";
    default: return "item";
    }
}

HostItem* AddShaderObject(ObjectRecord* data) {
    Host& h = Host::Get();
    // Taken from the same pool as the record items and effects, but linked only to the shader
    // object chain, so scene listings by item do not show it.
    HostItem* entry = NewItem();
    entry->Data = data;
    HostItem** at = &h.iface->ShaderObjectList;
    while (*at) at = &(*at)->Next;
    *at = entry;
    return entry;
}

}  // namespace sim::scene

namespace {

using namespace sim::scene;

SIM_PROVIDER(SceneProvider) {
    auto& state = State();
    state.refuse = false;
    state.ids.clear();
    state.tools.clear();
    state.drawModes.clear();
    // Destroys every HostItem, so the spare list, the tail and both item tables must be emptied
    // with it before a service runs again.
    state.items.clear();
    state.spare.clear();
    state.lastItem = nullptr;
    state.lastChild.clear();
    state.itemOf.clear();
    state.before.clear();
    host.AddSymbol("masterIDList", &gMasterIDList);
    host.AddFunction("QY_IDMasterListItemAdd", &IDMasterListItemAdd);
    host.AddFunction("QY_IDMasterListItemDelete", &IDMasterListItemDelete);
    host.AddFunction("InitQYMotion", &InitQYMotion);
    host.AddFunction("ClearMotion", &ClearMotion);
    host.AddFunction("InitMotionHotspots", &InitMotionHotspots);
    host.AddFunction("UpdateKeys", &UpdateKeys);
    host.AddFunction("InitObjectInfo", &InitObjectInfo);
    host.AddFunction("SetObjectTool", &SetObjectTool);
    host.AddFunction("ChangeObject", &ChangeObject);
    host.AddFunction("qyDrawModeSet", &DrawModeSet);
    host.AddFunction("AddObject", &AddObject);
    host.AddFunction("RemoveObject", &RemoveObject);
    host.AddFunction("ProcessObjects", &ProcessObjects);
    host.AddFunction("FreeLWObjects", &FreeLWObjects);
    host.AddFunction("FreeKeys", &FreeKeys);
    host.AddFunction("UpdatePivotPoint", &UpdatePivotPoint);
    host.AddFunction("SetUpdateFlags", &SetUpdateFlags);
    host.AddFunction("UpdateLocalMatrix", &UpdateLocalMatrix);
    host.AddFunction("UpdateWorldMatrix", &UpdateWorldMatrix);
    host.AddFunction("UpdateFilteredWorldMatrix", &UpdateFilteredWorldMatrix);
    host.AddFunction("UpdateWorldPos", &UpdateWorldPos);
    for (const char* name : {"iIn", "iCurrent", "re_render", "iLimitThreads"}) host.Int(name, 0);
    host.Int("iOut", 60);
    host.AtClose(CloseScene);
}

// The cast is not checked, so F must match the real signature of the published function. Callers
// treat a null result as a mode that is not running.
template <class F>
F Published(sim::Host& host, const char* name) {
    return reinterpret_cast<F>(host.Lookup(name));
}

ObjectRecord* CurrentRecord(sim::Host& host) {
    return host.iface->CurrentItem ? host.iface->CurrentItem->Data : nullptr;
}

// Siblings are handled by the loop and children by recursion, each level adding two spaces: a
// grandchild at depth 2 is indented by four.
void PrintTree(sim::Host& host, ObjectRecord* object, int depth) {
    for (; object; object = object->Next) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += object->Name ? object->Name : "(none)";
        line += " (";
        line += TypeName(object->Type);
        line += ")";
        line += sim::geometry::SceneLineSuffix(object);
        if (object == CurrentRecord(host)) line += " *";
        host.Print(line);
        PrintTree(host, object->FirstChild, depth + 1);
    }
}

SIM_COMMAND("add", "add null|camera|slider|surface|effect NAME   a new item after the current one (or at the top level); an effect goes to the end of the host's effect chain") {
    using AddFn = int32_t (*)(ObjectRecord**);
    if (args.size() != 2) {
        host.Print("usage: add null|camera|slider|surface|effect NAME");
        return 1;
    }
    // Handled before the mode's functions are looked up, so effects can be added even when no mode
    // is running.
    if (args[0] == "effect") {
        // The host's own item: its name is taken as given.
        if (!AddEffect(args[1].c_str())) {
            host.Print("add: no effect made");
            return 1;
        }
        host.Print("added effect " + args[1]);
        return 0;
    }
    const std::map<std::string, const char*> adders = {{"null", "QY_ObjectNullAdd"},
                                                       {"camera", "QY_ObjectCameraAdd"},
                                                       {"slider", "QY_ObjectSliderAdd"},
                                                       {"surface", "QY_ObjectSurfaceAdd"}};
    auto kind = adders.find(args[0]);
    if (kind == adders.end()) {
        host.Print("add: unknown kind " + args[0]);
        return 1;
    }
    auto add = Published<AddFn>(host, kind->second);
    auto rename = Published<void (*)(ObjectRecord*, const char*)>(host, "QY_ObjectRename");
    auto unique = Published<int32_t (*)(char*, uint32_t)>(host, "CreateObjectName2");
    auto insert = Published<int32_t (*)(ObjectRecord*, ObjectRecord*, int32_t)>(host, "QY_ObjectSiblingSet");
    // All four functions are required before an item is made, so a missing one cannot leave an
    // item that is created but not named or inserted.
    if (!add || !rename || !unique || !insert) {
        host.Print("add: the mode is not running");
        return 1;
    }
    ObjectRecord* object = nullptr;
    if (!add(&object)) {
        host.Print("add: no item made");
        return 1;
    }
    char name[256];
    // The name is cut to 255 characters to fit the buffer, which CreateObjectName2 then receives
    // as writable.
    std::snprintf(name, sizeof name, "%s", args[1].c_str());
    // A negative answer empties the name, which skips the rename and leaves the item with the name
    // it was created with.
    if (unique(name, 3) < 0) name[0] = '\0';
    if (name[0]) rename(object, name);
    // With a current item the new one is inserted relative to it, with 0 as last argument;
    // otherwise the root node stands in as the first argument, with 1.
    if (ObjectRecord* current = CurrentRecord(host))
        insert(current, object, 0);
    else
        insert(reinterpret_cast<ObjectRecord*>(&host.iface->ObjectRoot), object, 1);
    host.Print("added " + std::string(object->Name ? object->Name : "(none)"));
    return 0;
}

// "selected:" and the names of the selected items in item order.
std::string SelectionLine(sim::Host& host) {
    std::string line = "selected:";
    for (HostItem* item = host.iface->ItemRoot.Next; item; item = item->Next)
        if (item->Selected && item->Data) line += " " + std::string(item->Data->Name ? item->Data->Name : "(none)");
    return line;
}

SIM_COMMAND("scene", "scene                the items, indented by depth, with their type; * the current one; then the effects") {
    auto* first = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next);
    auto* effects = static_cast<HostItem*>(host.iface->EffectList);
    // Printed only when both lists are empty; a scene with nothing but effects lists those.
    if (!first && !effects) host.Print("(no items)");
    PrintTree(host, first, 0);
    for (HostItem* e = effects; e; e = e->Next) host.Print(std::string(e->Name ? e->Name : "(none)") + " (effect)");
    return 0;
}

SIM_COMMAND("select", "select PATTERN       select the items whose names match (Base Name rules)") {
    auto select = Published<void (*)(const char*, int32_t)>(host, "SelectItems");
    if (!select) {
        host.Print("select: the mode is not running");
        return 1;
    }
    // A single argument is used as parsed; with any other number of arguments the whole of `rest`
    // is the pattern.
    const std::string pattern = args.size() == 1 ? args[0] : rest;
    select(pattern.c_str(), 0);
    host.Print(SelectionLine(host));
    return 0;
}

SIM_COMMAND("selection", "selection            the selected items, in item order") {
    if (!args.empty()) return 1;
    const std::string line = SelectionLine(host);
    // Each selected item adds at least a space, so the bare label means that nothing is selected,
    // even if an item's name is empty.
    host.Print(line == "selected:" ? "selected: (none)" : line);
    return 0;
}

SIM_COMMAND("current", "current NAME         make the item of that name current") {
    auto find = Published<int32_t (*)(const char*, ObjectRecord**)>(host, "FindObjectPointer");
    auto setCurrent = Published<void (*)(ObjectRecord*)>(host, "SetCurrentObject");
    if (!find || !setCurrent) {
        host.Print("current: the mode is not running");
        return 1;
    }
    const std::string name = args.size() == 1 ? args[0] : rest;
    ObjectRecord* object = nullptr;
    if (!find(name.c_str(), &object)) {
        host.Print("current: no item " + name);
        return 1;
    }
    setCurrent(object);
    host.Print("current " + name);
    return 0;
}

}  // namespace

namespace {

// The length is bounded by the size of the field, so a text that fills its array without a
// terminator is not read past the end.
std::string Quoted(const char* text, size_t size) { return "\"" + std::string(text, strnlen(text, size)) + "\""; }

}  // namespace

SIM_COMMAND("state", "state                the host's scene path, current save slot, project directory and counters") {
    if (!args.empty()) return 1;
    const HostInterface* i = host.iface;
    int32_t slot = i->SceneSlotIndex;
    // Guards both reads of SceneSlots below. Slots 0 to 255 are shown; for -1 or 256 the counter
    // and path print as "-" and the array is not read.
    bool inRange = slot >= 0 && slot < 256;
    host.Print("ScenePath = " + Quoted(i->ScenePath, sizeof i->ScenePath));
    host.Print("SceneSlotIndex = " + std::to_string(slot));
    host.Print("SlotCounter = " + (inRange ? std::to_string(i->SceneSlots[slot].Counter) : std::string("-")));
    host.Print("SlotPath = " + (inRange ? Quoted(i->SceneSlots[slot].Path, sizeof i->SceneSlots[slot].Path) : std::string("-")));
    host.Print("ProjectDirectory = " + Quoted(i->ProjectDirectory, sizeof i->ProjectDirectory));
    const std::pair<const char*, uint32_t> counters[] = {
        {"ItemCount", i->ItemCount},     {"ObjectCount", i->ObjectCount}, {"NullCount", i->NullCount},
        {"CameraCount", i->CameraCount}, {"PointTotal", i->PointTotal},   {"PolygonTotal", i->PolygonTotal},
    };
    for (const auto& [name, value] : counters) host.Print(std::string(name) + " = " + std::to_string(value));
    return 0;
}
