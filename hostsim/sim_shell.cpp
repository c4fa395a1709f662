// hostsim commands of the mode shell: name look-ups, the published table,
// the global block, the message history, scripted answers, batch mode and
// shutdown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include "hostsim/sim_host.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "mode/published_names.h"

namespace {

// The message goes to stderr rather than through host.Print, and the calling commands turn false
// into a result of 1.
bool ModeAvailable(sim::Host& host) {
    if (host.ModeRunning()) return true;
    std::fprintf(stderr, "hostsim: the mode has been shut down\n");
    return false;
}

ModeGlobals* Globals(sim::Host& host) { return static_cast<ModeGlobals*>(host.ModeGlobal("fglob")); }

enum class FieldKind { U32, I32, Text };
// Describes one member of ModeGlobals by its byte offset, so globals and option can reach any
// listed field through one piece of code. Size is 0 for numbers, whose width follows from Kind.
struct GlobalField {
    const char* Name;
    size_t Offset;
    FieldKind Kind;
    size_t Size;  // texts
};

// The member's own spelling becomes the text that is printed and matched, so renaming a member
// also renames it for the commands.
#define NUMBER(field, kind) {#field, offsetof(ModeGlobals, field), FieldKind::kind, 0}
#define TEXT(field) {#field, offsetof(ModeGlobals, field), FieldKind::Text, sizeof(ModeGlobals::field)}
// Row order is the print order of globals. That command also compares names with MessagePath,
// AlternateDirCount and ItemNameFilter to place the array listings, so dropping one of these rows
// drops its listing too. The kind must match the member's type, since values are copied as raw
// bytes.
const GlobalField kGlobalFields[] = {
    NUMBER(UseAbsolutePaths, U32), NUMBER(ConvertAbsPath, U32), NUMBER(NameFilterLWS, U32),
    NUMBER(NameFilterQYS, U32), NUMBER(LinkedMotionMover, U32), NUMBER(LinkedMotionQuery, U32),
    NUMBER(MessageSave, U32), NUMBER(SearchPathScroll, I32), NUMBER(SearchPathCount, I32),
    NUMBER(UseLWContentDirectory, U32), NUMBER(AutoProjectScan, U32), NUMBER(AbsolutePathsNotify, U32),
    NUMBER(ExactMatch, U32), NUMBER(Additive, U32), NUMBER(ItemNameFilter, U32), TEXT(MessagePath),
    NUMBER(AlternateDirCount, I32), NUMBER(BaseName, U32), TEXT(LastLoadDir), TEXT(LastSaveDir),
    TEXT(SpareDir1), TEXT(LastLinkedSceneDir), TEXT(LastAlternateDir), TEXT(LastMotionDir), TEXT(MessageDir),
    TEXT(LastSearchPathDir), TEXT(SpareDir2), TEXT(ImportFilterAll), TEXT(ImportFilterImages),
    TEXT(ImportFilterObjects), TEXT(ImportFilterScenes), TEXT(ImportFilterMotions), TEXT(ExportFilterImages),
    TEXT(ExportFilterObjects), TEXT(ExportFilterScenes), TEXT(ExportFilterMotions), NUMBER(PopupRecentIndex, I32),
    NUMBER(PublishedCount, I32), NUMBER(ObjectImportFormatCount, I32), NUMBER(LinkedLWSceneSaveType, U32),
    NUMBER(InterfaceConfigLoaded, U32), NUMBER(DisplayScenePanel, U32), NUMBER(ClearSceneActive, U32),
    NUMBER(ScriptDebugDump, U32), NUMBER(ProjectQuery, U32), NUMBER(ProjectImageSave, U32),
    NUMBER(ProjDirObjFormat, U32),
};
#undef NUMBER
#undef TEXT

// A text field up to its first NUL (filters hold several NUL-separated
// parts; the rest shows as " | ").
std::string FieldText(const char* field, size_t size) {
    std::string out;
    // Trailing NULs are trimmed first, so only those between parts become separators: "A\0*.a\0\0"
    // gives "A | *.a". An all-zero field gives an empty text.
    size_t end = size;
    while (end > 0 && field[end - 1] == 0) --end;
    for (size_t i = 0; i < end; ++i) out += field[i] ? std::string(1, field[i]) : std::string(" | ");
    return out;
}

// "Field = value" as `globals` prints it (a text also when empty).
std::string FieldLine(const GlobalField& f, const char* at) {
    // The kind decides how the same four bytes read: all bits set prints 4294967295 as U32 and -1
    // as I32. Copying with memcpy avoids reading the value through a pointer of another type.
    if (f.Kind == FieldKind::U32) {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return std::string(f.Name) + " = " + std::to_string(v);
    }
    if (f.Kind == FieldKind::I32) {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return std::string(f.Name) + " = " + std::to_string(v);
    }
    return std::string(f.Name) + " = " + FieldText(at, f.Size);
}

}  // namespace

SIM_COMMAND("lookup", "lookup NAME          prints NAME: found or NAME: not found") {
    if (args.size() != 1) return 1;
    if (!ModeAvailable(host)) return 1;
    host.Print(args[0] + (host.ModeGlobal(args[0].c_str()) ? ": found" : ": not found"));
    return 0;
}

SIM_COMMAND("published", "published            the published names in table order") {
    if (!args.empty()) return 1;
    if (!ModeAvailable(host)) return 1;
    ModeGlobals* g = Globals(host);
    if (!g) return 1;
    // The set counts distinct names while the vector keeps each row in order, so duplicates show
    // as a difference: five rows with one name repeated give "5 entries, 4 names". A null row or
    // name counts as an empty name.
    std::set<std::string> names;
    std::vector<std::string> lines;
    for (int32_t i = 0; g->PublishedTable && i < g->PublishedCount; ++i) {
        const PublishedGlobal* e = g->PublishedTable[i];
        std::string name = e && e->Name ? e->Name : "";
        names.insert(name);
        lines.push_back(name);
    }
    host.Print("published: " + std::to_string(lines.size()) + " entries, " + std::to_string(names.size()) + " names");
    for (const auto& line : lines) host.Print(line);
    return 0;
}

SIM_COMMAND("globals", "globals              Field = value for the global block") {
    if (!args.empty()) return 1;
    if (!ModeAvailable(host)) return 1;
    ModeGlobals* g = Globals(host);
    if (!g) return 1;
    const char* base = reinterpret_cast<const char*>(g);
    for (const GlobalField& f : kGlobalFields) {
        const char* at = base + f.Offset;
        // Numbers are always shown, zero included; a text is skipped when its first byte is NUL.
        if (f.Kind != FieldKind::Text || at[0]) host.Print(FieldLine(f, at));
        if (std::strcmp(f.Name, "AlternateDirCount") == 0) {
            // The walk is bounded by both the stored count and the table's slots, and empty slots
            // are skipped without renumbering the others.
            for (int32_t i = 0; g->AlternateDirs && i < g->AlternateDirCount && i < ALTERNATE_DIR_SLOTS; ++i)
                if (g->AlternateDirs[i])
                    host.Print("AlternateDirs[" + std::to_string(i) + "] = " + std::string(g->AlternateDirs[i]));
        }
        if (std::strcmp(f.Name, "MessagePath") == 0) {
            // Goes through all slots without consulting SearchPathCount, so a path stored beyond
            // the count is shown as well.
            for (int i = 0; i < SEARCH_PATH_SLOTS; ++i)
                if (g->SearchPaths[i][0])
                    host.Print("SearchPaths[" + std::to_string(i) + "] = " +
                               FieldText(g->SearchPaths[i], sizeof g->SearchPaths[i]));
        }
        if (std::strcmp(f.Name, "ItemNameFilter") == 0) {
            std::string sizes, layouts;
            // Both lines list the argument types in index order; a component size of 4 with a
            // count of 3 reads "4x3".
            for (int i = 0; i < ARG_TYPE_COUNT; ++i) {
                sizes += (i ? " " : "") + std::to_string(g->ArgTypeSize[i]);
                layouts += (i ? " " : "") + std::to_string(g->ArgTypeLayout[i].ComponentSize) + "x" +
                           std::to_string(g->ArgTypeLayout[i].ComponentCount);
            }
            host.Print("ArgTypeSize = " + sizes);
            host.Print("ArgTypeLayout = " + layouts);
        }
    }
    return 0;
}

SIM_COMMAND("option", "option FIELD [VALUE]  set a number field of the global block, or print a field") {
    if (args.empty() || args.size() > 2) return 1;
    if (!ModeAvailable(host)) return 1;
    ModeGlobals* g = Globals(host);
    if (!g) return 1;
    const GlobalField* field = nullptr;
    for (const GlobalField& f : kGlobalFields)
        if (args[0] == f.Name) field = &f;
    if (!field) {
        host.Print("option: no field " + args[0]);
        return 1;
    }
    char* at = reinterpret_cast<char*>(g) + field->Offset;
    if (args.size() == 1) {
        host.Print(FieldLine(*field, at));
        return 0;
    }
    // Texts can be printed by this command but not set.
    if (field->Kind == FieldKind::Text) return 1;
    char* end = nullptr;
    long long v = std::strtoll(args[1].c_str(), &end, 10);
    // The range follows the field's kind: 4294967295 fits U32 but not I32, and -1 the reverse.
    // Numbers too long for strtoll come back as its extreme values, which fail both ranges.
    bool fits = field->Kind == FieldKind::U32 ? v >= 0 && v <= UINT32_MAX : v >= INT32_MIN && v <= INT32_MAX;
    // The empty argument needs its own test, because strtoll returns 0 for it with end at the NUL,
    // just as for a valid number.
    if (args[1].empty() || *end || !fits) return 1;
    if (field->Kind == FieldKind::U32) {
        uint32_t u = static_cast<uint32_t>(v);
        std::memcpy(at, &u, sizeof u);
    } else {
        int32_t i = static_cast<int32_t>(v);
        std::memcpy(at, &i, sizeof i);
    }
    return 0;
}

SIM_COMMAND("history", "history              the message history, [kind] text per line") {
    if (!args.empty()) return 1;
    if (!ModeAvailable(host)) return 1;
    const InfoHistory* h = host.iface->InfoHistoryList;
    // Ends at the count or at the first null line, and a missing history prints nothing.
    for (uint32_t i = 0; h && h->Lines && i < h->Count && h->Lines[i]; ++i)
        host.Print("[" + std::to_string(h->Lines[i]->Kind) + "] " +
                   sim::OneLine(h->Lines[i]->Text ? h->Lines[i]->Text : ""));
    return 0;
}

SIM_COMMAND("answer", "answer yes|no|ok|cancel | answer file PATH [PATH...] | answer choice N | answer check N [N...]   queue the next answer") {
    if (args.empty()) return 1;
    const std::string& word = args[0];
    if (word == "file") {
        if (args.size() < 2) return 1;
        // The one path, or the folder before the names.
        std::vector<std::string> paths(args.begin() + 1, args.end());
        // Only the first path is resolved with StartPath; the names after it are queued as typed.
        paths[0] = sim::StartPath(paths[0]);
        host.answers.push_back({sim::Answer::File, paths});
        return 0;
    }
    if (word == "choice" || word == "check") {
        std::vector<int> numbers;
        for (size_t i = 1; i < args.size(); ++i) {
            char* end = nullptr;
            long n = std::strtol(args[i].c_str(), &end, 10);
            // The upper limit keeps the cast to int exact. A bad number returns before anything is
            // queued, so the answers already waiting stay unchanged.
            if (args[i].empty() || *end || n < 0 || n > 1000000) return 1;
            numbers.push_back(static_cast<int>(n));
        }
        // choice takes exactly one number, check one or more.
        if (numbers.empty() || (word == "choice" && numbers.size() != 1)) return 1;
        host.answers.push_back({word == "choice" ? sim::Answer::Choice : sim::Answer::Check, {}, numbers});
        return 0;
    }
    // The remaining words stand alone, so an extra argument is refused before anything is queued.
    if (args.size() != 1) return 1;
    if (word == "yes")
        host.answers.push_back({sim::Answer::Yes});
    else if (word == "no")
        host.answers.push_back({sim::Answer::No});
    else if (word == "ok")
        host.answers.push_back({sim::Answer::Ok});
    else if (word == "cancel")
        host.answers.push_back({sim::Answer::Cancel});
    else
        return 1;
    return 0;
}

SIM_COMMAND("batch", "batch on|off         batch work (iInterface_Active 0) or interface (1)") {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return 1;
    // The value is the reverse of the word: on stores 0, off stores 1.
    host.Int("iInterface_Active") = args[0] == "on" ? 0 : 1;
    return 0;
}

SIM_COMMAND("shutdown", "shutdown             shut the mode down and count the host blocks left") {
    if (!args.empty()) return 1;
    if (!ModeAvailable(host)) return 1;
    host.ShutdownMode();
    host.Close();
    // The count is taken after both the shutdown and the close, so blocks released by either step
    // are not included.
    host.Print("host blocks left: " + std::to_string(host.LiveBlocks()));
    return 0;
}
