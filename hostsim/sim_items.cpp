// The stand-in host's item services of the item tools (copy and mirror of
// the selection, instance links and dependencies, keys, the object's own
// notification), recorded as calls, and the `item` command.
#include <cstdio>
#include <string>
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scene.h"

namespace {

// A null object and an object without a name both read (none), so callers need no check of their
// own.
std::string NameOf(const ObjectRecord* o) { return o && o->Name ? o->Name : "(none)"; }
std::string N(int64_t v) { return std::to_string(v); }

// Copies nothing: like the other services here, it records its arguments in order and returns a
// fixed 1.
int64_t PerformObjectCopy(int64_t a, int64_t b, int64_t c) {
    sim::Host::Get().Record("PerformObjectCopy " + N(a) + " " + N(b) + " " + N(c));
    return 1;
}

int64_t ProxySet(ObjectRecord* item, ObjectRecord* master, int64_t flag) {
    // A null master is written as -, which keeps it apart from the (none) of a master without a
    // name.
    sim::Host::Get().Record("qyProxySet " + NameOf(item) + " " + (master ? NameOf(master) : "-") + " " + N(flag));
    return 1;
}

int64_t AddDependent(ObjectRecord* item, ObjectRecord* master, int64_t a, int64_t b) {
    sim::Host::Get().Record("AddDependent " + NameOf(item) + " " + NameOf(master) + " " + N(a) + " " + N(b));
    return 1;
}

int64_t RemoveDependent(ObjectRecord* item, ObjectRecord* master, int64_t a) {
    sim::Host::Get().Record("RemoveDependent " + NameOf(item) + " " + NameOf(master) + " " + N(a));
    return 1;
}

int64_t RecordKey(double* values, double* from) {
    // Only a missing pointer is noted; neither array is read, so the values themselves do not
    // reach the record.
    sim::Host::Get().Record(std::string("RecordKey") + (values ? "" : " (no values)") + (from ? "" : " (no source)"));
    return 1;
}

int64_t NotifyObject(void*, void* item, int32_t slot, uint64_t code) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(code));
    sim::Host::Get().Record("NotifyObject " + NameOf(static_cast<ObjectRecord*>(item)) + " " + N(slot) + " " + hex);
    return 1;
}

// %g keeps six significant digits and drops trailing zeros: 2.50 gives 2.5 and 1234567 gives
// 1.23457e+06.
std::string Number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// Starts after ItemRoot, the head of the chain, and returns the first match, so a later item of
// the same name is not reached. Entries without Data or without a name are skipped.
ObjectRecord* FindItem(sim::Host& host, const std::string& name) {
    for (HostItem* item = host.iface->ItemRoot.Next; item; item = item->Next)
        if (item->Data && item->Data->Name && name == item->Data->Name) return item->Data;
    return nullptr;
}

}  // namespace

SIM_PROVIDER(ItemServices) {
    host.AddFunction("PerformObjectCopy", &PerformObjectCopy);
    host.AddFunction("qyProxySet", &ProxySet);
    host.AddFunction("AddDependent", &AddDependent);
    host.AddFunction("RemoveDependent", &RemoveDependent);
    host.AddFunction("RecordKey", &RecordKey);
    host.AddFunction("NotifyObject", &NotifyObject);
}

SIM_COMMAND("item", "item NAME            an item's type, position, draw mode, master, flags and path") {
    // With more than one word the rest of the line is the name, which lets a name with blanks such
    // as Red Box through.
    const std::string name = args.size() == 1 ? args[0] : rest;
    if (name.empty()) return 1;
    const ObjectRecord* o = FindItem(host, name);
    if (!o) {
        host.Print("item: no item " + name);
        return 1;
    }
    // Values may be null, shown as -. Otherwise the position is three doubles in a row from
    // MOTION_POSITION, printed like 1,0,-2.5.
    const double* v = o->Motion.Values;
    std::string position = v ? Number(v[MOTION_POSITION]) + "," + Number(v[MOTION_POSITION + 1]) + "," +
                                   Number(v[MOTION_POSITION + 2])
                             : "-";
    std::string draw = sim::scene::DrawModeOf(o);
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%x", o->Flags);
    host.Print(NameOf(o) + " (" + sim::scene::TypeName(o->Type) + ") pos=" + position +
               " draw=" + (draw.empty() ? "-" : draw) + " master=" + (o->Master ? NameOf(o->Master) : "-") +
               " flags=" + flags + " path=" + (o->Path && o->Path[0] ? o->Path : "-"));
    return 0;
}
