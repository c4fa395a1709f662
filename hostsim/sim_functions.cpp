/*
 * Registration calls fill one shared pending description, and a publish call turns it into a
 * record in a group. The order of calls matters: describe first, then publish, because publishing
 * takes the pending description and leaves a blank one behind. Each group touched this way gets a
 * store that owns the record array and the texts its records point into, so both must outlive any
 * use of the group. The report walks a group's live record array and pairs each record by index
 * with the texts kept in the store.
 */
#include "hostsim/sim_functions.h"
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include "host/arg.h"
#include "host/function_registration.h"
#include "host/host_function.h"

namespace {

// What a record was described with, kept for `functions`.
struct RecordText {
    std::string Name;
    std::string Description;
    std::vector<uint32_t> Types;
    std::vector<std::string> ArgNames;  // "" where none was given
};

// The records the stand-in published into one group.
struct GroupStore {
    FunctionGroup* Group = nullptr;
    std::unique_ptr<FunctionGroup> Own;  // groups the stand-in made
    // Runs parallel to Texts: entry i of both describes the same function. The group's Functions
    // pointer aims at this vector's buffer, so it has to be set again after each growth.
    std::vector<HostFunction> Records;
    std::deque<RecordText> Texts;        // stable: the records point into them
};

// The defaults stand for whatever the caller leaves out: flags 0 and a double return when neither
// is set before publishing.
struct Description {
    std::string Text;
    std::vector<uint32_t> Types;
    std::vector<std::string> ArgNames;
    uint32_t Flags = 0;
    uint32_t Return = QY_ARG_DOUBLE;
};

std::vector<std::unique_ptr<GroupStore>> gStores;
// There is a single pending description, not one per group, so describing two functions at once
// would mix their arguments.
Description gPending;

GroupStore* StoreOf(FunctionGroup* group) {
    for (auto& s : gStores)
        if (s->Group == group) return s.get();
    return nullptr;
}

// Finds the group's store or adopts the group, copying its current records so that replacing the
// Functions array later does not lose them.
GroupStore& StoreFor(FunctionGroup* group) {
    if (GroupStore* s = StoreOf(group)) return *s;
    auto store = std::make_unique<GroupStore>();
    store->Group = group;
    // Records the group held already are kept ahead of the new ones.
    for (uint32_t i = 0; group->Functions && i < group->Count; ++i) store->Records.push_back(group->Functions[i]);
    // Blank texts keep the indexes aligned. A group that arrives with 2 records gets 2 blanks, so
    // its first new record is number 2 in both containers.
    store->Texts.resize(store->Records.size());
    gStores.push_back(std::move(store));
    return *gStores.back();
}

int64_t Publish(FunctionGroup* group, HostFunctionEntry entry, const char* name) {
    // Taken and reset before the checks, so a refused publish also uses up the description and
    // nothing leaks into the next function.
    Description d = std::move(gPending);
    gPending = Description{};
    if (!group || !entry || !name || d.Types.size() > static_cast<size_t>(FUNCTION_REGISTRATION_MAX_ARGS)) return 0;
    GroupStore& store = StoreFor(group);
    // The record must point into this stored copy, since d dies on return. Adding at the end of a
    // deque leaves existing elements in place, which matters even for short names whose characters
    // live inside the string object.
    RecordText& text = store.Texts.emplace_back();
    text.Name = name;
    text.Description = d.Text;
    text.Types = d.Types;
    text.ArgNames = d.ArgNames;
    HostFunction record{};
    record.Name = text.Name.data();
    record.ArgCount = static_cast<int32_t>(text.Types.size());
    record.ArgTypes = text.Types.empty() ? nullptr : text.Types.data();
    record.Entry = entry;
    record.Flags = d.Flags;
    record.ReturnType = d.Return;
    store.Records.push_back(record);
    // The push above may have moved the buffer, so pointer and count are both refreshed on every
    // publish.
    group->Functions = store.Records.data();
    group->Count = static_cast<uint32_t>(store.Records.size());
    return 1;
}

void Note(const std::string& call) { sim::Host::Get().Record(call); }

void AddArgument(int64_t type, const char* name) {
    // Types and names grow together, an unnamed argument adding an empty name, so index k means
    // the same argument in both.
    gPending.Types.push_back(static_cast<uint32_t>(type));
    gPending.ArgNames.push_back(name ? name : "");
}

int64_t BeginFunction() {
    Note("BeginFunction");
    // Drops anything left from a description that was started but not published.
    gPending = Description{};
    return 1;
}
int64_t FunctionDescription(const char* text) {
    Note(std::string("FunctionDescription ") + (text ? text : "(null)"));
    gPending.Text = text ? text : "";
    return 1;
}
int64_t ArgType(int64_t type) {
    Note("ArgType " + std::to_string(type));
    AddArgument(type, nullptr);
    return 1;
}
int64_t FunctionFlags(int64_t flags) {
    Note("FunctionFlags " + std::to_string(flags));
    gPending.Flags = static_cast<uint32_t>(flags);
    return 1;
}
int64_t ReturnType(int64_t type) {
    Note("ReturnType " + std::to_string(type));
    gPending.Return = static_cast<uint32_t>(type);
    return 1;
}
int64_t PublishFunction(FunctionGroup* group, HostFunctionEntry entry, const char* name) {
    // Logged before the attempt, so a refused publish still shows up among the recorded calls.
    Note(std::string("PublishFunction ") + (name ? name : "(null)"));
    return Publish(group, entry, name);
}
int64_t QyFunctionDescription(int64_t a, int64_t b, const char* text) {
    Note("qyFunctionDescription " + std::to_string(a) + " " + std::to_string(b) + " " + (text ? text : "(null)"));
    gPending.Text = text ? text : "";
    return 1;
}
int64_t QyFunctionArg(int64_t type, const char* name, int64_t a, int64_t b) {
    Note("qyFunctionArg " + std::to_string(type) + " " + (name ? name : "(null)") + " " + std::to_string(a) + " " +
         std::to_string(b));
    AddArgument(type, name);
    return 1;
}
int64_t QyFunctionPublish(FunctionGroup* group, HostFunctionEntry entry, const char* name, int64_t returnType,
                          int64_t zero) {
    Note(std::string("qyFunctionPublish ") + (name ? name : "(null)") + " " + std::to_string(returnType) + " " +
         std::to_string(zero));
    // The return type given here replaces any set earlier by ReturnType. The last parameter is
    // only logged.
    gPending.Return = static_cast<uint32_t>(returnType);
    return Publish(group, entry, name);
}

// Checked against the shared declarations.
[[maybe_unused]] constexpr BeginFunctionFn kBegin = BeginFunction;
[[maybe_unused]] constexpr FunctionDescriptionFn kDescription = FunctionDescription;
[[maybe_unused]] constexpr ArgTypeFn kArgType = ArgType;
[[maybe_unused]] constexpr FunctionFlagsFn kFlags = FunctionFlags;
[[maybe_unused]] constexpr ReturnTypeFn kReturn = ReturnType;
[[maybe_unused]] constexpr PublishFunctionFn kPublish = PublishFunction;
[[maybe_unused]] constexpr QyFunctionDescriptionFn kQyDescription = QyFunctionDescription;
[[maybe_unused]] constexpr QyFunctionArgFn kQyArg = QyFunctionArg;
[[maybe_unused]] constexpr QyFunctionPublishFn kQyPublish = QyFunctionPublish;

// The bounds check covers negative types too: -1 stored as uint32_t is 4294967295, which gives
// UNKNOWN instead of reading outside the table.
const char* Keyword(uint32_t type) { return type < QY_ARG_TYPE_COUNT ? kArgTypeNames[type].Keyword : "UNKNOWN"; }

std::string RecordLine(const HostFunction& f, const RecordText* text) {
    std::string line = std::string(f.Name ? f.Name : "") + "(";
    for (int32_t k = 0; f.ArgTypes && k < f.ArgCount; ++k) {
        if (k) line += ", ";
        line += Keyword(f.ArgTypes[k]);
        // A record may have no text, or a blank one if the group held it before adoption, so the
        // name index is checked separately from the argument count.
        if (text && static_cast<size_t>(k) < text->ArgNames.size() && !text->ArgNames[k].empty())
            line += " \"" + text->ArgNames[k] + "\"";
    }
    line += std::string(") -> ") + Keyword(f.ReturnType) + ", flags " + std::to_string(f.Flags) + ", \"" +
            (text ? text->Description : std::string()) + "\"";
    return line;
}

}  // namespace

SIM_PROVIDER(FunctionRegistration) {
    // Clearing also destroys the groups made by NewFunctionGroup, so pointers to them from before
    // this call must not be used again.
    gStores.clear();
    gPending = Description{};
    host.AddFunction("BeginFunction", &BeginFunction);
    host.AddFunction("FunctionDescription", &FunctionDescription);
    host.AddFunction("ArgType", &ArgType);
    host.AddFunction("FunctionFlags", &FunctionFlags);
    host.AddFunction("ReturnType", &ReturnType);
    host.AddFunction("PublishFunction", &PublishFunction);
    host.AddFunction("qyFunctionDescription", &QyFunctionDescription);
    host.AddFunction("qyFunctionArg", &QyFunctionArg);
    host.AddFunction("qyFunctionPublish", &QyFunctionPublish);
}

namespace sim {

FunctionGroup* NewFunctionGroup(Host& host) {
    auto store = std::make_unique<GroupStore>();
    store->Own = std::make_unique<FunctionGroup>();
    // The group sits in its own heap block, so this raw pointer stays good when the store is moved
    // into gStores.
    store->Group = store->Own.get();
    FunctionGroup* group = store->Group;
    gStores.push_back(std::move(store));
    // Walking the address of the link rather than the node makes an empty list and a filled one
    // the same case: the null link found last is the one overwritten.
    auto** link = reinterpret_cast<FunctionGroup**>(&host.iface->FunctionGroupList);
    while (*link) link = &(*link)->Next;
    *link = group;
    return group;
}

bool FunctionGroupReport(Host& host, const std::string& name, std::vector<std::string>& lines) {
    auto* g = static_cast<FunctionGroup*>(host.iface->FunctionGroupList);
    while (g && std::strncmp(g->Name, name.c_str(), sizeof g->Name) != 0) g = g->Next;
    // The comparison above stops at the size of the name field, so a longer request could match on
    // its leading part alone. Refusing it here prevents that.
    if (!g || name.size() >= sizeof g->Name) return false;
    char value[64];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(g->Value));
    lines.push_back("group " + name + ": value " + value + ", callback " + (g->Callback ? "set" : "none"));
    const GroupStore* store = StoreOf(g);
    for (uint32_t i = 0; g->Functions && i < g->Count; ++i) {
        // A group that nothing was published into has no store; its records are still listed, with
        // an empty description and no argument names.
        const RecordText* text = store && i < store->Texts.size() ? &store->Texts[i] : nullptr;
        lines.push_back(RecordLine(g->Functions[i], text));
    }
    return true;
}

}  // namespace sim

SIM_COMMAND("functions", "functions GROUP      a function group: its value and callback, then each record") {
    if (args.size() != 1) return 1;
    std::vector<std::string> lines;
    if (!sim::FunctionGroupReport(host, args[0], lines)) {
        host.Print("functions " + args[0] + ": no such group");
        return 1;
    }
    for (const std::string& line : lines) host.Print(line);
    return 0;
}
