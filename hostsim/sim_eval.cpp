// The stand-in host's side of expression evaluation: argument records, the
// channel values that GetChannels answers, the animation clock, and the
// eval/var/vars/channel/time/rename commands.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include "hostsim/sim_eval.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "host/arg.h"
#include "host/object_record.h"
#include "host/variable.h"

namespace {

// Feeds the mode's expression evaluator with fixed channel values and drives it from console
// commands. The channel command and SetChannel fill a map keyed by item name and group, and
// GetChannels answers from it. The eval and var commands put a text into a Variable, send it to
// the mode in an Event to be compiled, have it computed, and print the result record or the stored
// error. Rename and delete change the object first and then have the mode compile the expressions
// again. The provider empties the map, so values from an earlier setup do not carry over.
struct ChannelKey {
    std::string item;
    int64_t group;
};
// A look-up by the item's name as it stands, without a copy of it.
struct ChannelView {
    std::string_view item;
    int64_t group;
};
// Sorts by item name, then by group, so ("a", 2) comes before ("b", 1) and after ("a", 1).
// is_transparent lets find() take a ChannelView directly; without it each look-up would have to
// build a ChannelKey and its string.
struct ChannelOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        std::string_view x = a.item, y = b.item;
        return x != y ? x < y : a.group < b.group;
    }
};
std::map<ChannelKey, std::array<double, 3>, ChannelOrder> gChannels;
bool gRecordChannelReads = true;

// A zero or negative count gives null; the check also keeps a negative count from turning into a
// huge unsigned one in the cast.
Arg* NewArg(int64_t count) {
    if (count <= 0) return nullptr;
    return static_cast<Arg*>(sim::Host::Get().Alloc(static_cast<uint64_t>(count), sizeof(Arg)));
}

// Clears the record and releases the text it owns.
void InitArg(Arg* arg, int64_t) {
    if (!arg) return;
    // The text must be released before the memset, which wipes the only pointer to it along with
    // the ownership flag.
    if (arg->Flags & ARG_FLAG_OWNS_TEXT) {
        void* text;
        std::memcpy(&text, arg->Value, sizeof text);
        sim::Host::Get().Free(text);
    }
    std::memset(arg, 0, sizeof *arg);
}

int64_t GetChannels(ObjectRecord* item, int64_t group, double time, double* out) {
    // The call is recorded before its arguments are checked, so a call with a null item or an
    // unknown channel shows up as well. A line longer than the buffer is cut by snprintf.
    if (gRecordChannelReads) {
        char line[160];
        std::snprintf(line, sizeof line, "GetChannels %s %lld %.17g", item && item->Name ? item->Name : "(null)",
                      static_cast<long long>(group), time);
        sim::Host::Get().Record(line);
    }
    if (!out) return 0;
    // Zeroed before the look-up, so a caller that ignores the return value reads 0 0 0 for a
    // missing item or channel and not leftovers of an earlier call.
    out[0] = out[1] = out[2] = 0.0;
    if (!item || !item->Name) return 0;
    auto it = gChannels.find(ChannelView{item->Name, group});
    if (it == gChannels.end()) return 0;
    for (int i = 0; i < 3; ++i) out[i] = it->second[i];
    return 1;
}

// Keyword forms of the value types, for printing results.
const char* TypeName(uint32_t type) { return type < QY_ARG_TYPE_COUNT ? kArgTypeNames[type].Keyword : "UNKNOWN"; }

// Reads element i of a packed value, counted in units of T: At<double>(v, 2) takes bytes 16 to 23.
// The memcpy keeps this valid whatever the alignment of the bytes.
template <class T>
T At(const uint8_t* v, size_t i) {
    T x;
    std::memcpy(&x, v + i * sizeof(T), sizeof x);
    return x;
}

// Seventeen significant digits are enough to read back the same double, at the price of output
// such as 0.10000000000000001 for 0.1.
std::string Number(double d) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", d);
    return b;
}

// "TYPE VALUE": doubles with %.17g, texts quoted, vectors by component.
std::string FormatValue(const Arg& a) {
    const uint8_t* v = a.Value;
    std::string out = TypeName(a.Type);
    out += ' ';
    // Puts a blank before each component but the first, so components 1, 2 and 3 print as "1 2 3".
    auto list = [&](auto reader, int n) {
        for (int i = 0; i < n; ++i) out += (i ? " " : "") + reader(i);
    };
    switch (a.Type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: out += Number(At<double>(v, 0)); break;
        // The float is widened to double first, so a stored 0.1f prints as 0.10000000149011612.
        case QY_ARG_FLOAT: out += Number(At<float>(v, 0)); break;
        // Printed as a number, not as a character: 'A' gives 65.
        case QY_ARG_CHAR: out += std::to_string(v[0]); break;
        case QY_ARG_INT: case QY_ARG_CONDITION: case QY_ARG_CHANNEL_INT: out += std::to_string(At<int32_t>(v, 0)); break;
        case QY_ARG_INT64: out += std::to_string(At<int64_t>(v, 0)); break;
        case QY_ARG_VECTORD3: case QY_ARG_VECTORD4:
            list([&](int i) { return Number(At<double>(v, i)); }, a.Type == QY_ARG_VECTORD3 ? 3 : 4);
            break;
        case QY_ARG_VECTORF3: case QY_ARG_VECTORF4:
            list([&](int i) { return Number(At<float>(v, i)); }, a.Type == QY_ARG_VECTORF3 ? 3 : 4);
            break;
        case QY_ARG_VECTORI3: case QY_ARG_VECTORI4:
            list([&](int i) { return std::to_string(At<int32_t>(v, i)); }, a.Type == QY_ARG_VECTORI3 ? 3 : 4);
            break;
        case QY_ARG_RGB: case QY_ARG_RGBA:
            list([&](int i) { return std::to_string(v[i]); }, a.Type == QY_ARG_RGB ? 3 : 4);
            break;
        case QY_ARG_STRING: case QY_ARG_UNNAMED_TEXT: {
            const char* text = At<const char*>(v, 0);
            out += text ? "\"" + std::string(text) + "\"" : std::string("(null)");
            break;
        }
        // Types without a case of their own show their first eight bytes as one hexadecimal
        // number, which is the address when the value is a pointer.
        default: {
            char b[32];
            std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(At<uint64_t>(v, 0)));
            out += b;
            break;
        }
    }
    return out;
}

// The event record of expression and object messages: word 3 the detail,
// its word 6 the subject.
struct Event {
    // The three arrays are chained by pointers into the same object, set up in the constructor. A
    // copied Event would still point into the original, so build each one where it is used.
    void* words[16] = {};
    void* detail[16] = {};
    void* subject[16] = {};
    Event() {
        words[3] = detail;
        detail[6] = subject;
    }
};

// A variable of the host's with copies of the name and the text; NULL, with
// nothing left behind, when the host's memory runs out.
Variable* NewVariable(sim::Host& host, const std::string& name, const std::string& text) {
    using NewFn = Variable* (*)(int64_t);
    // Prefers the registered qyNewVariable, so the record starts in the same state as the mode
    // would get it; the plain allocation serves only when that function is absent.
    auto make = reinterpret_cast<NewFn>(host.Lookup("qyNewVariable"));
    auto* v = make ? make(1) : static_cast<Variable*>(host.Alloc(1, sizeof(Variable)));
    if (!v) return nullptr;
    auto copy = [&](const std::string& s) {
        auto* t = static_cast<char*>(host.Alloc(1, s.size() + 1));
        if (t) std::memcpy(t, s.c_str(), s.size() + 1);
        return t;
    };
    if (!name.empty()) v->Name = copy(name);
    v->Expression = copy(text);
    // An empty name is not a failure: Name is then left unset. Only a copy that was asked for and
    // did not succeed undoes the whole record.
    if (!v->Expression || (!name.empty() && !v->Name)) {
        host.Free(v->Name);
        host.Free(v->Expression);
        host.Free(v);
        return nullptr;
    }
    return v;
}

// Compiles (slot 14, 0x80) and computes (ComputeExpression) one variable.
void CompileAndCompute(sim::Host& host, Variable* v) {
    Event e;
    e.subject[4] = v;
    // The handler reaches the variable through words[3], then detail[6], then subject[4].
    // Compiling has to come first, since the computation works on what it leaves in the variable.
    host.Dispatch(14, 0x80, e.words);
    using ComputeFn = int64_t (*)(Variable*);
    if (auto compute = reinterpret_cast<ComputeFn>(host.ModeGlobal("ComputeExpression"))) compute(v);
}

// The stored message of level 1 or 2, or the value; a warning comes first.
void PrintResult(sim::Host& host, const std::string& prefix, const Variable* v) {
    // Level 4 prints the warning and then the value too, while levels 1 and 2 print the message in
    // place of the value. Without a stored text the value is printed whatever the level says.
    uint32_t level = v->Flags & VARIABLE_ERROR_MASK;
    if (v->ErrorText && level == 4) host.Print(prefix + "warning: " + v->ErrorText);
    if (v->ErrorText && (level == 1 || level == 2)) {
        host.Print(prefix + "error: " + v->ErrorText);
    } else {
        host.Print(prefix + FormatValue(v->Result));
    }
}

// Undoes NewVariable for a variable that was never linked into the host's tree. The mode is told
// while the record is still whole; the result's text, the two strings and the record itself
// follow, the record last because the others are read from it.
void DropVariable(sim::Host& host, Variable* v) {
    Event e;
    e.subject[4] = v;
    host.Dispatch(14, 0x4, e.words);  // the tree goes, the error is cleared
    if (v->Result.Flags & ARG_FLAG_OWNS_TEXT) host.Free(At<void*>(v->Result.Value, 0));
    host.Free(v->Expression);
    host.Free(v->Name);
    host.Free(v);
}

// Walks depth first: a variable, then its children, then its next sibling. With duplicate names
// the first in that order wins, and an unnamed variable cannot match but its children are still
// searched.
Variable* FindVariable(Variable* first, const std::string& name) {
    for (Variable* v = first; v; v = v->Next) {
        if (v->Name && name == v->Name) return v;
        if (Variable* c = FindVariable(v->FirstChild, name)) return c;
    }
    return nullptr;
}

// Same walk as FindVariable, over items: the children of one item are searched before its next
// sibling, and null is returned when no name matches exactly.
ObjectRecord* FindItem(ObjectRecord* first, const std::string& name) {
    for (ObjectRecord* o = first; o; o = o->Next) {
        if (o->Name && name == o->Name) return o;
        if (ObjectRecord* c = FindItem(o->FirstChild, name)) return c;
    }
    return nullptr;
}

void PrintVariables(sim::Host& host, Variable* first, const std::string& indent) {
    for (Variable* v = first; v; v = v->Next) {
        std::string prefix = indent + (v->Name ? v->Name : "(unnamed)");
        uint32_t level = v->Flags & VARIABLE_ERROR_MASK;
        std::string text = v->Expression ? std::string("    <- ") + v->Expression : std::string();
        // Level 4 is only a warning, so the value is shown and the warning text left out; at other
        // levels a stored message replaces the value. A variable x with the text 2+3 and a double
        // result prints its type and 5, followed by "<- 2+3".
        if (v->ErrorText && level != 4)
            host.Print(prefix + ": error " + std::to_string(level) + ": " + v->ErrorText + text);
        else
            host.Print(prefix + " = " + FormatValue(v->Result) + text);
        // Children are indented two blanks deeper than their parent, so the output shows the tree.
        PrintVariables(host, v->FirstChild, indent + "  ");
    }
}

bool Running(sim::Host& host) {
    if (host.ModeRunning()) return true;
    std::fprintf(stderr, "hostsim: the mode is not running\n");
    return false;
}

// Accepts the text only if the number fills it to the end: "1.5" passes, "1.5x" and an empty text
// do not. out is written even on failure, so use it only after a true return.
bool ParseDouble(const std::string& text, double& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    out = std::strtod(begin, &end);
    return end != begin && *end == 0;
}

}  // namespace

namespace sim {

// A second call for the same item and group replaces the earlier three values. The item need not
// exist, because only its name is stored.
void SetChannel(const std::string& item, int64_t group, double x, double y, double z) {
    gChannels[{item, group}] = {x, y, z};
}

void RecordChannelReads(bool on) { gRecordChannelReads = on; }

void MoveChannels(const std::string& from, const std::string& to) {
    if (from == to) return;
    // Entries are taken out under the old name first and put back under the new one afterwards. If
    // both names have group 1, the moved values replace those of the new name; its other groups
    // stay as they are.
    std::map<ChannelKey, std::array<double, 3>, ChannelOrder> moved;
    for (auto it = gChannels.begin(); it != gChannels.end();) {
        if (it->first.item == from) {
            moved[{to, it->first.group}] = it->second;
            // erase hands back the following entry, so the loop must not advance a second time
            // here.
            it = gChannels.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, value] : moved) gChannels[key] = value;
}

}  // namespace sim

// The variable is temporary: it has no name, is not linked into the variable tree and is dropped
// after printing. An expression with an error still returns 0, since the error is the answer.
SIM_COMMAND("eval", "eval TEXT            compile and compute TEXT: TYPE VALUE or error: MESSAGE") {
    if (!Running(host)) return 1;
    Variable* v = NewVariable(host, "", rest);
    if (!v) return 1;
    CompileAndCompute(host, v);
    PrintResult(host, "", v);
    DropVariable(host, v);
    return 0;
}

SIM_COMMAND("var", "var NAME = TEXT      a host expression variable, compiled and computed") {
    if (!Running(host)) return 1;
    // Splits at the first '=' only, so "a = b == c" defines a with the text "b == c". Without an
    // '=' the name comes out empty and the usage line is printed.
    size_t eq = rest.find('=');
    std::string name = rest.substr(0, eq == std::string::npos ? 0 : eq);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (eq == std::string::npos || name.empty()) {
        std::fprintf(stderr, "hostsim: usage: var NAME = TEXT\n");
        return 1;
    }
    std::string text = rest.substr(eq + 1);
    // Takes off a single blank, the one after '='; further blanks stay part of the expression.
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    // An existing variable anywhere in the tree keeps its place and gets the new text; only an
    // unknown name adds a variable. Either way it must be compiled again, as the old tree belongs
    // to the old text.
    Variable* v = FindVariable(host.iface->VariableRoot, name);
    if (v)
        sim::SetVariableExpression(v, text);
    else if (!(v = sim::AddExpressionVariable(host, name, text)))
        return 1;
    CompileAndCompute(host, v);
    PrintResult(host, name + " = ", v);
    return 0;
}

SIM_COMMAND("vars", "vars                 every variable with its value, or its error and level") {
    if (!Running(host)) return 1;
    PrintVariables(host, host.iface->VariableRoot, "");
    return 0;
}

SIM_COMMAND("channel", "channel ITEM GROUP X Y Z   what GetChannels answers for the item and group") {
    double group, x, y, z;
    if (args.size() != 5 || !ParseDouble(args[1], group) || !ParseDouble(args[2], x) || !ParseDouble(args[3], y) ||
        !ParseDouble(args[4], z)) {
        std::fprintf(stderr, "hostsim: usage: channel ITEM GROUP X Y Z\n");
        return 1;
    }
    sim::SetChannel(args[0], static_cast<int64_t>(group), x, y, z);
    return 0;
}

SIM_COMMAND("time", "time T               set the animation clock (dAnim_Clock)") {
    double t;
    if (args.size() != 1 || !ParseDouble(args[0], t)) {
        std::fprintf(stderr, "hostsim: usage: time T\n");
        return 1;
    }
    // Only the clock changes here. Variables keep the results they have until something computes
    // them again.
    host.Double("dAnim_Clock") = t;
    return 0;
}

SIM_COMMAND("rename", "rename ITEM NEW       rename an item; the expressions follow") {
    if (!Running(host)) return 1;
    if (args.size() != 2) {
        std::fprintf(stderr, "hostsim: usage: rename ITEM NEW\n");
        return 1;
    }
    ObjectRecord* item = FindItem(static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next), args[0]);
    if (!item) {
        std::fprintf(stderr, "hostsim: no item named %s\n", args[0].c_str());
        return 1;
    }
    // Copied before the call, since the item's own name is replaced by it and the old one is still
    // needed for the channels, the event and the message.
    std::string old = item->Name ? item->Name : "";
    using RenameFn = void (*)(ObjectRecord*, const char*);
    auto renameItem = reinterpret_cast<RenameFn>(host.ModeGlobal("QY_ObjectRename"));
    if (!renameItem) {
        std::fprintf(stderr, "hostsim: the mode does not rename items\n");
        return 1;
    }
    renameItem(item, args[1].c_str());
    // Reads the name back from the item, so the channels go to the name the item really has now.
    // This must precede the dispatches: expressions computed there ask GetChannels by the new
    // name.
    sim::MoveChannels(old, item->Name ? item->Name : "");  // the host's channels stay with the item
    Event e;
    e.subject[4] = old.data();
    host.Dispatch(11, 0x10, e.words, item);  // the texts follow the new name
    host.Dispatch(14, 0x1);  // and every expression is compiled and computed again
    host.Print("renamed " + old + " to " + std::string(item->Name ? item->Name : ""));
    return 0;
}

SIM_COMMAND("delete", "delete ITEM          delete an item without children; every expression is compiled again") {
    if (!Running(host)) return 1;
    if (args.size() != 1) {
        std::fprintf(stderr, "hostsim: usage: delete ITEM\n");
        return 1;
    }
    auto* root = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next);
    ObjectRecord* item = FindItem(root, args[0]);
    using FreeFn = void (*)(ObjectRecord**);
    auto freeItem = reinterpret_cast<FreeFn>(host.ModeGlobal("QY_FreeObject"));
    // Refuses an unknown item, one with children, the current item, or a mode without the free
    // function. Unlinking a parent would cut its children off from the tree.
    if (!item || item->FirstChild || !freeItem ||
        (host.iface->CurrentItem && host.iface->CurrentItem->Data == item)) {
        std::fprintf(stderr, "hostsim: cannot delete %s\n", args[0].c_str());
        return 1;
    }
    // The neighbour or head that points at the item is redirected: the previous sibling if there
    // is one, else the parent's first child, else the root list. This has to happen before the
    // item is freed, while its links can still be read.
    if (item->Prev)
        item->Prev->Next = item->Next;
    else if (item->Parent)
        item->Parent->FirstChild = item->Next;
    else
        host.iface->ObjectRoot.Next = item->Next;
    if (item->Next) item->Next->Prev = item->Prev;
    freeItem(&item);
    // The host announces it: no compiled expression may keep the item.
    host.Dispatch(14, 0x1);
    // Prints the argument and not the item's name, because the item is gone by now.
    host.Print("deleted " + args[0]);
    return 0;
}

SIM_PROVIDER(ProvideEvaluation) {
    gChannels.clear();
    gRecordChannelReads = true;
    host.AddFunction("qyNewArg", &NewArg);
    // Registered only if no other provider has supplied qyInitArg already, so an existing one is
    // not replaced.
    if (!host.HasSymbol("qyInitArg")) host.AddFunction("qyInitArg", &InitArg);
    host.AddFunction("GetChannels", &GetChannels);
    host.Double("dAnim_Clock", 0.0);
}
