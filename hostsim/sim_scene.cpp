// The stand-in host's scene services and the scene commands.
#include "hostsim/sim_scene.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "host/hierarchy.h"
#include "hostsim/sim_geometry.h"
#include "hostsim/sim_host.h"

namespace sim::scene {
namespace {

constexpr int kMotionValues = 16;  // the motion value record: at least 13 doubles

struct SceneState {
    bool refuse = false;
    std::map<uint32_t, std::vector<void*>> ids;  // list number -> records (index - 1)
    std::map<const ObjectRecord*, std::string> tools;
    std::map<const ObjectRecord*, std::string> drawModes;
    std::vector<std::unique_ptr<HostItem>> items;  // the host's own item records
};
SceneState& State() {
    static SceneState state;
    return state;
}

char gMasterListStorage;
void* gMasterIDList = &gMasterListStorage;

std::string Text(const char* s) { return s ? s : "(null)"; }
std::string NameOf(const ObjectRecord* o) { return o && o->Name ? o->Name : "(none)"; }

HostItem* NewItem() {
    State().items.push_back(std::make_unique<HostItem>());
    HostItem* item = State().items.back().get();
    std::memset(item, 0, sizeof *item);
    return item;
}

void Unchain(HostItem* root, HostItem* item) {
    for (HostItem* at = root; at; at = at->Next) {
        if (at->Next == item) {
            at->Next = item->Next;
            return;
        }
    }
}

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
    if (index == 0 || index > list.size() || !list[index - 1]) return;
    // The host forgets the record's item with its registration.
    auto* record = static_cast<ObjectRecord*>(list[index - 1]);
    list[index - 1] = nullptr;
    HostInterface* iface = h.iface;
    for (HostItem* item = iface->ItemRoot.Next; item; item = item->Next) {
        if (item->Data == record) {
            if (iface->CurrentItem == item) iface->CurrentItem = nullptr;
            Unchain(&iface->ItemRoot, item);
            break;
        }
    }
}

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
    motion->Values = nullptr;
}

void InitMotionHotspots(MotionBlock*) { Host::Get().Record("InitMotionHotspots"); }
void UpdateKeys(MotionBlock*) { Host::Get().Record("UpdateKeys"); }

// Each record gets its host item on the item chain.
void InitObjectInfo(ObjectRecord* object) {
    Host& h = Host::Get();
    h.Record("InitObjectInfo " + NameOf(object));
    if (!object || object->Item) return;
    HostItem* item = NewItem();
    item->Data = object;
    HostItem* last = &h.iface->ItemRoot;
    while (last->Next) last = last->Next;
    last->Next = item;
    object->Item = item;
}

void SetObjectTool(ObjectRecord* object, const char* tool) {
    Host::Get().Record("SetObjectTool " + NameOf(object) + " " + Text(tool));
    if (object) State().tools[object] = Text(tool);
}

uint64_t ChangeObject(ObjectRecord* object) {
    Host& h = Host::Get();
    h.Record("ChangeObject " + NameOf(object));
    h.iface->CurrentItem = object ? object->Item : nullptr;
    return kChangeObjectAnswer;
}

void DrawModeSet(ObjectRecord* object, const char* mode, int32_t flags) {
    Host::Get().Record("qyDrawModeSet " + NameOf(object) + " " + Text(mode) + " " + std::to_string(flags));
    if (object) State().drawModes[object] = Text(mode);
}

// What the host still holds when it closes: its scene's records and texts.
void ReleaseRecord(Host& h, ObjectRecord* object) {
    for (ObjectRecord* child = object->FirstChild; child;) {
        ObjectRecord* next = child->Next;
        ReleaseRecord(h, child);
        child = next;
    }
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

void CloseScene() {
    Host& h = Host::Get();
    if (!h.iface) return;
    // A mode still running releases its records itself, geometry included.
    using FreeFn = void (*)(ObjectRecord**);
    auto freeObject = reinterpret_cast<FreeFn>(h.ModeGlobal("QY_FreeObject"));
    for (auto* object = static_cast<ObjectRecord*>(h.iface->ObjectRoot.Next); object;) {
        ObjectRecord* next = object->Next;
        if (freeObject) {
            std::vector<ObjectRecord*> tree;
            std::vector<ObjectRecord*> todo{object};
            while (!todo.empty()) {
                ObjectRecord* at = todo.back();
                todo.pop_back();
                tree.push_back(at);
                for (ObjectRecord* c = at->FirstChild; c; c = c->Next) todo.push_back(c);
            }
            for (ObjectRecord* at : tree) freeObject(&at);
        } else {
            ReleaseRecord(h, object);
        }
        object = next;
    }
    h.iface->ObjectRoot.Next = nullptr;
    for (auto* effect = static_cast<HostItem*>(h.iface->EffectList); effect; effect = effect->Next) {
        h.Free(effect->Name);
        effect->Name = nullptr;
    }
    h.iface->EffectList = nullptr;
    h.iface->ShaderObjectList = nullptr;
}

}  // namespace

void RefuseMasterIDs(bool refuse) { State().refuse = refuse; }

size_t RegisteredCount() {
    size_t n = 0;
    for (auto& [list, records] : State().ids)
        for (void* r : records) n += r != nullptr;
    return n;
}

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
    HostItem* effect = NewItem();
    if (name) {
        size_t n = std::strlen(name) + 1;
        effect->Name = static_cast<char*>(h.Alloc(1, n));
        std::memcpy(effect->Name, name, n);
    }
    auto** at = reinterpret_cast<HostItem**>(&h.iface->EffectList);
    while (*at) at = &(*at)->Next;
    *at = effect;
    ++h.iface->EffectCount;
    return effect;
}

HostItem* AddShaderObject(ObjectRecord* data) {
    Host& h = Host::Get();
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
    state.items.clear();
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
    host.AtClose(CloseScene);
}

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

template <class F>
F Published(sim::Host& host, const char* name) {
    return reinterpret_cast<F>(host.Lookup(name));
}

ObjectRecord* CurrentRecord(sim::Host& host) {
    return host.iface->CurrentItem ? host.iface->CurrentItem->Data : nullptr;
}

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

SIM_COMMAND("add", "add null|camera|slider|surface NAME   a new item after the current one (or at the top level)") {
    using AddFn = int32_t (*)(ObjectRecord**);
    if (args.size() != 2) {
        host.Print("usage: add null|camera|slider|surface NAME");
        return 1;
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
    std::snprintf(name, sizeof name, "%s", args[1].c_str());
    if (unique(name, 3) < 0) name[0] = '\0';
    if (name[0]) rename(object, name);
    if (ObjectRecord* current = CurrentRecord(host))
        insert(current, object, 0);
    else
        insert(reinterpret_cast<ObjectRecord*>(&host.iface->ObjectRoot), object, 1);
    host.Print("added " + std::string(object->Name ? object->Name : "(none)"));
    return 0;
}

SIM_COMMAND("scene", "scene                the items, indented by depth, with their type; * the current one") {
    auto* first = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next);
    if (!first) host.Print("(no items)");
    PrintTree(host, first, 0);
    return 0;
}

SIM_COMMAND("select", "select PATTERN       select the items whose names match (Base Name rules)") {
    auto select = Published<void (*)(const char*, int32_t)>(host, "SelectItems");
    if (!select) {
        host.Print("select: the mode is not running");
        return 1;
    }
    const std::string pattern = args.size() == 1 ? args[0] : rest;
    select(pattern.c_str(), 0);
    std::string line = "selected:";
    for (HostItem* item = host.iface->ItemRoot.Next; item; item = item->Next)
        if (item->Selected && item->Data) line += " " + std::string(item->Data->Name ? item->Data->Name : "(none)");
    host.Print(line);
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
