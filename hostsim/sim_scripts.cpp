/*
 * Takes the script compiler's messages, reports on the script records reachable from the host
 * interface, and runs the mode's published script functions from text commands. The two variadic
 * receivers store each message twice: through Record as formatted, and through OneLine in
 * host.status, which the status command prints and empties. Reports read the interface at the
 * moment of the call, so a command that changes the scripts must build its text afterwards. Mode
 * functions are looked up by name for each command and may be absent, in which case the command
 * returns 1.
 */
#include "hostsim/sim_scripts.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include "host/arg.h"
#include "host/script.h"

namespace {

// Constructing a std::string from a null pointer is undefined, so names and captions that may be
// null pass through here and become empty.
std::string Text(const char* s) { return s ? s : ""; }

// The caller owns args: it calls va_start before and va_end after, and must not read args again in
// between, because vsnprintf leaves it indeterminate.
std::string Formatted(const char* format, va_list args) {
    char buffer[2048];
    // At most 2047 characters and the NUL are kept; a longer message is cut, and a null format
    // gives an empty text.
    std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    return buffer;
}

int64_t MessagePrint(const char* caption, int64_t, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Formatted(format, args);
    va_end(args);
    sim::Host& h = sim::Host::Get();
    h.Record("qyMessagePrint [" + Text(caption) + "] " + text);
    h.status.push_back("print [" + Text(caption) + "] " + sim::OneLine(text));
    return 0;
}

int64_t MessagePrintProgress(int64_t percent, int64_t, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Formatted(format, args);
    va_end(args);
    sim::Host& h = sim::Host::Get();
    h.Record("qyMessagePrintProgress " + std::to_string(percent) + " " + text);
    h.status.push_back("progress " + std::to_string(percent) + " " + sim::OneLine(text));
    return 0;
}

// The unsigned comparison comes before the table read, so a type past the last entry never indexes
// kArgTypeNames.
const char* Keyword(uint32_t type) { return type < QY_ARG_TYPE_COUNT ? kArgTypeNames[type].Keyword : "UNKNOWN"; }

ScriptRecord* FirstRecord(sim::Host& host) { return static_cast<ScriptRecord*>(host.iface->ScriptRoot.Next); }

// With K for a type's keyword, a failed function f whose second parameter pointer is null gives "
// function K f(K a, ?): failed". A null Parameters array gives empty parentheses whatever the
// count says.
std::string FunctionLine(const ScriptFunction& f) {
    std::string line = std::string("  function ") + Keyword(f.ReturnType) + " " + Text(f.Name) + "(";
    for (int32_t k = 0; f.Parameters && k < f.ParameterCount; ++k) {
        const Variable* p = f.Parameters[k];
        if (k) line += ", ";
        line += p ? std::string(Keyword(p->Result.Type)) + " " + Text(p->Name) : "?";
    }
    line += "): ";
    // The compiled bit is tested first, so it wins when both bits are set.
    if (f.Flags & ScriptFunctionCompiled)
        line += "compiled";
    else if (f.Flags & ScriptFunctionFailed)
        line += "failed";
    else
        line += "not compiled";
    return line;
}

void ReportRecord(std::vector<std::string>& lines, const ScriptRecord* r) {
    const char* kind = (r->Flags & ScriptLoaded) ? "scan" : "include";
    // Only the value 1 counts as compiled; with any other value, the presence of a module decides
    // between parsed and not parsed.
    const char* state = r->AllCompiled == 1 ? "compiled" : r->Module ? "parsed" : "not parsed";
    lines.push_back("script " + Text(r->Name) + ": " + kind + ", " + state);
    // Flags carries state bits as well as the error number, so the mask cuts the number out before
    // it is printed.
    if (r->ErrorText)
        lines.push_back("  error " + std::to_string(r->Flags & SCRIPT_ERROR_MASK) + ": " + sim::OneLine(r->ErrorText));
    const ScriptModule* m = r->Module;
    for (int32_t i = 0; m && m->Functions && i < m->FunctionCount; ++i) {
        const ScriptFunction& f = m->Functions[i];
        lines.push_back(FunctionLine(f));
        if (f.ErrorText)
            lines.push_back("    error " + std::to_string(f.Flags & SCRIPT_FUNCTION_ERROR_MASK) + ": " +
                            sim::OneLine(f.ErrorText));
    }
}

std::string Counts(sim::Host& host) {
    return std::to_string(host.iface->ScriptCount) + " loaded, " + std::to_string(host.iface->ScriptFunctionCount) +
           " functions";
}

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 steps over a leading
// slash, which would otherwise give mkdir an empty name. Folders that exist already are accepted.
bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    // Opening the target truncates it, so the source is opened first: a missing source leaves an
    // existing target as it was.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << in.rdbuf();
    return static_cast<bool>(out);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cast cannot be checked, so F must match the published function's real signature. A null
// look-up stays null for the caller to test.
template <class F>
F* Published(sim::Host& host, const char* name) {
    return reinterpret_cast<F*>(host.ModeGlobal(name));
}

void PrintLines(sim::Host& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) host.Print(line);
}

}  // namespace

SIM_PROVIDER(ScriptServices) {
    host.AddFunction("qyMessagePrint", &MessagePrint);
    host.AddFunction("qyMessagePrintProgress", &MessagePrintProgress);
}

namespace sim {

// True means only that the function was called; its own result is dropped.
bool StartScripts(Host& host) {
    auto* init = Published<int64_t()>(host, "InitializeScripts");
    if (!host.ModeRunning() || !init) return false;
    init();
    return true;
}

std::vector<std::string> ScriptsReport(Host& host) {
    std::vector<std::string> lines;
    lines.push_back("scripts: " + Counts(host));
    // The sorted list is preferred when there is one, even if it is empty; the linked records are
    // walked only when the pointer is null.
    const ScriptList* list = host.iface->SortedScripts;
    if (list) {
        for (int32_t i = 0; list->Items && i < list->Count; ++i)
            if (list->Items[i]) ReportRecord(lines, list->Items[i]);
    } else {
        for (const ScriptRecord* r = FirstRecord(host); r; r = r->Next) ReportRecord(lines, r);
    }
    return lines;
}

std::vector<std::string> FileLines(const std::string& path, bool* found) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    // Taken right after opening, before reading can set the stream's end state, so an empty file
    // still counts as found.
    if (found) *found = static_cast<bool>(in);
    // A last line without a newline is kept, and a final newline adds no empty line: "a\nb" and
    // "a\nb\n" both give two lines. Binary mode leaves any carriage return in the line.
    for (std::string line; in && std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace sim

SIM_COMMAND("scripts", "scripts              the loaded scripts, their functions and stored errors") {
    if (!args.empty() || !host.ModeRunning()) return 1;
    PrintLines(host, sim::ScriptsReport(host));
    return 0;
}

SIM_COMMAND("script-log", "script-log           the script log's lines as written") {
    if (!args.empty()) return 1;
    bool found = false;
    std::vector<std::string> lines = sim::FileLines(host.ApplicationDirectory() + "script_log.txt", &found);
    if (!found) {
        host.Print("script-log: no log");
        return 0;
    }
    PrintLines(host, lines);
    return 0;
}

SIM_COMMAND("status", "status               status, progress and print lines since start-up or the last status") {
    if (!args.empty()) return 1;
    std::vector<std::string> lines;
    // The swap leaves host.status empty, so no line is printed by two status commands.
    lines.swap(host.status);
    PrintLines(host, lines);
    return 0;
}

SIM_COMMAND("script", "script put SRC [FOLDER] | init | free | reload [NAME] | dump NAME   scripts in modules/Scripts/") {
    if (args.empty() || !host.ModeRunning()) return 1;
    const std::string& word = args[0];
    const std::string scripts = host.ApplicationDirectory() + "modules/Scripts/";
    if (word == "put" && (args.size() == 2 || args.size() == 3)) {
        // The trailing slash lets the file name be appended directly: put a/x.ls Sub writes
        // modules/Scripts/Sub/x.ls.
        std::string folder = scripts + (args.size() == 3 ? args[2] + "/" : "");
        std::string name = BaseName(args[1]);
        bool ok = MakeFolders(folder) && CopyFile(sim::StartPath(args[1]), folder + name);
        host.Print("script put " + name + ": " + (ok ? "1" : "0"));
        return ok ? 0 : 1;
    }
    if ((word == "init" || word == "free") && args.size() == 1) {
        auto* fn = Published<int64_t()>(host, word == "init" ? "InitializeScripts" : "FreeAllScripts");
        if (!fn) return 1;
        fn();
        // Counts runs after fn, so the line shows the totals that the call left behind.
        host.Print("script " + word + ": " + Counts(host));
        return 0;
    }
    if (word == "reload" && args.size() == 1) {
        auto* fn = Published<int64_t()>(host, "ReloadAllScripts");
        if (!fn) return 1;
        host.Print("script reload: " + std::to_string(fn()));
        return 0;
    }
    if (word == "reload" && args.size() == 2) {
        auto* fn = Published<int64_t(ScriptRecord*)>(host, "ReloadScript");
        if (!fn) return 1;
        // Names must match exactly, and the first match in list order is the record handed to
        // ReloadScript.
        ScriptRecord* record = FirstRecord(host);
        while (record && Text(record->Name) != args[1]) record = record->Next;
        if (!record) {
            host.Print("script reload " + args[1] + ": no such script");
            return 1;
        }
        host.Print("script reload " + args[1] + ": " + std::to_string(fn(record)));
        return 0;
    }
    if (word == "dump" && args.size() == 2) {
        bool found = false;
        std::vector<std::string> lines =
            sim::FileLines(scripts + "DebugDump/" + args[1] + "_debugdump.txt", &found);
        if (!found)
            host.Print("script dump " + args[1] + ": no dump");
        else
            PrintLines(host, lines);
        return 0;
    }
    return 1;
}
