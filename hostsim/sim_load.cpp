// hostsim commands that load and clear: the host's commands by name, files
// through LoadUniversal, the recent files, Clear Scene, and the two published
// dialogs HostConnectWindow and SCOMessage.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/fileio_server.h"
#include "host/hierarchy.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_mode_symbols.h"

namespace {

// A whole decimal number in 0..limit.
bool Whole(const std::string& text, int64_t limit, int64_t& value) {
    // At most twelve characters keep strtoll far from overflow, so errno need not be checked.
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: 31 and 0x1F both give 31, and 010 gives 8.
    long long v = std::strtoll(text.c_str(), &end, 0);
    // A stop before the end means stray characters, as in 12a. On failure value is left untouched.
    if (*end || v < 0 || v > limit) return false;
    value = v;
    return true;
}

// The mode's recent-file table as it lays it out: eight entries of two
// 1,024-byte texts.
struct RecentEntry {
    // Must match the mode's own layout byte for byte, since the recent command reads that table
    // through this type: entry 2 starts at byte 4096.
    char Entry[1024];
    char Label[1024];
};
constexpr int kRecentEntries = 8;

// Stops at size when the text has no terminator, so a full field is not read past its end.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

SIM_COMMAND("command", "command NAME         run the host command of that name (Load, Clear Scene, ...)") {
    const std::string name = args.size() == 1 ? args[0] : rest;
    if (name.empty()) return 1;
    if (!host.commands.count(name)) {
        host.Print("command: no command " + name);
        return 1;
    }
    host.Print("command " + name + ": " + std::to_string(host.RunCommand(name)));
    return 0;
}

SIM_COMMAND("load", "load PATH [PATH...]  LoadUniversal (path, 1, n) for each") {
    auto load = host.ModeFunction<int32_t (*)(const char*, uint32_t, int32_t)>("LoadUniversal");
    if (args.empty() || !load) return 1;
    // The last argument counts the paths from 0: load a b passes 0, then 1. Results are only
    // printed, so a failed load does not stop the rest.
    for (size_t n = 0; n < args.size(); ++n)
        host.Print("load " + args[n] + ": " +
                   std::to_string(load(sim::StartPath(args[n]).c_str(), 1, static_cast<int32_t>(n))));
    return 0;
}

SIM_COMMAND("clear", "clear FLAGS          ClearScene (FLAGS)") {
    auto clear = host.ModeFunction<int32_t (*)(uint32_t)>("ClearScene");
    int64_t flags = 0;
    // The limit is the largest uint32_t, so the cast below loses nothing.
    if (args.size() != 1 || !clear || !Whole(args[0], 0xFFFFFFFFll, flags)) return 1;
    host.Print("clear " + args[0] + ": " + std::to_string(clear(static_cast<uint32_t>(flags))));
    return 0;
}

SIM_COMMAND("connect", "connect              HostConnectWindow over the scene's items: the objects picked") {
    using ListFn = uint32_t (*)(ObjectRecord*, HierarchyListEntry**);
    auto list = host.ModeFunction<ListFn>("GetHierarchyList");
    auto release = host.ModeFunction<void (*)(HierarchyListEntry**)>("FreeHierarchyList");
    auto connect = host.ModeFunction<int32_t (*)(HierarchyListEntry*, int32_t)>("HostConnectWindow");
    // All three are required before the list is made, as without FreeHierarchyList it could not be
    // released.
    if (!args.empty() || !list || !release || !connect) return 1;
    HierarchyListEntry* entries = nullptr;
    uint32_t count = list(static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next), &entries);
    std::string line = "connect: " + std::to_string(connect(entries, static_cast<int32_t>(count)));
    // The picks are read from the objects' flags after connect returns and before release, which
    // takes the entries away.
    for (uint32_t i = 0; entries && i < count; ++i) {
        const ObjectRecord* o = entries[i].Object;
        if (o && (o->Flags & OBJECT_FLAG_CONNECT_PICKED)) line += " " + std::string(o->Name ? o->Name : "(none)");
    }
    release(&entries);
    host.Print(line);
    return 0;
}

SIM_COMMAND("saver", "saver                SCOMessage: the object saver chosen") {
    auto choose = host.ModeFunction<int32_t (*)(FileIOServer**)>("SCOMessage");
    if (!args.empty() || !choose) return 1;
    FileIOServer* server = nullptr;
    int32_t result = choose(&server);
    // The server is named only for a nonzero result: 0 prints just saver: 0, and a nonzero result
    // with no server adds (none).
    host.Print("saver: " + std::to_string(result) + (result ? " " + std::string(server ? server->Name : "(none)") : ""));
    return 0;
}

SIM_COMMAND("recent", "recent [N | add PATH]  the recent files (ENTRY | LABEL); N: CorvaneLoadRecent (N); add: AddRecentFile") {
    if (args.size() == 2 && args[0] == "add") {
        auto add = host.ModeFunction<void (*)(const char*)>("AddRecentFile");
        if (!add) return 1;
        add(args[1].c_str());
        return 0;
    }
    if (args.empty()) {
        // The address comes from a symbol table on disk, so a mode library stripped of its symbols
        // gives null here.
        auto* table = static_cast<const RecentEntry*>(sim::ModeInternalSymbol("RecentFileTable"));
        if (!table) {
            host.Print("recent: the mode's recent files cannot be read");
            return 1;
        }
        // Empty entries are printed too, so a line's place, counted from 0, is its index in the
        // table.
        for (int i = 0; i < kRecentEntries; ++i)
            host.Print(Bounded(table[i].Entry, sizeof table[i].Entry) + " | " + Bounded(table[i].Label, sizeof table[i].Label));
        return 0;
    }
    auto loadRecent = host.ModeFunction<int64_t (*)(uint32_t)>("CorvaneLoadRecent");
    int64_t index = 0;
    if (args.size() != 1 || !loadRecent || !Whole(args[0], 0xFFFFFFFFll, index)) return 1;
    host.Print("recent " + args[0] + ": " + std::to_string(loadRecent(static_cast<uint32_t>(index))));
    return 0;
}
