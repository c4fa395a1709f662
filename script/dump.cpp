/*
 * Turns the compiled code-line tree of a script into a readable table, one text file per script.
 * WriteScriptDebugDump does nothing unless the switch in fglob is on; it then walks the module's
 * functions and hands each named one to WriteCodeLineTable, which prints the headings and lets
 * WriteCodeLineTree recurse through child and else lists. The tree is only read. The folder
 * functions do not look at the switch, and deletion goes by a name pattern so that other files in
 * the folder stay.
 */
#include "script/dump.h"
#include <cstring>
#include <string>
#include "host/script.h"
#include "mode/host.h"
#include "mode/mode_globals.h"
#include "platform/platform.h"
#include "script/log.h"
#include "script/paths.h"

namespace {

constexpr const char kDumpPattern[] = "*_debugdump.txt";
constexpr int kMaxTabs = 255;

bool DumpsOn() { return fglob && fglob->ScriptDebugDump; }

// Depths outside 0 to 255 are clamped before the cast: -3 gives no TAB and 300 gives 255, so a
// negative depth cannot become a huge size_t.
std::string Tabs(int depth) { return std::string(static_cast<size_t>(depth < 0 ? 0 : depth > kMaxTabs ? kMaxTabs : depth), '\t'); }

// A line with a control record is numbered by that record's Index, not by its own; the parent and
// goto columns use the same rule, so the numbers agree.
int LineIndex(const Variable* line) { return line->Control ? line->Control->Index : static_cast<int>(line->Index); }

bool Matches(const std::string& name, const char* pattern) {
    if (pattern[0] != '*') return name == pattern;
    // For "*_debugdump.txt" n is 14, so the last 14 characters must equal the ending; the size
    // test comes first because a shorter name would give compare a start position out of range.
    size_t n = std::strlen(pattern + 1);
    return name.size() >= n && name.compare(name.size() - n, n, pattern + 1) == 0;
}

}  // namespace

int WriteCodeLineTree(FILE* file, Variable* first, int depth) {
    for (Variable* line = first; line; line = line->Next) {
        const CodeLineControl* control = line->Control;
        std::fprintf(file, "(%4d) ", LineIndex(line));
        if (line->Parent)
            std::fprintf(file, "(%4d) ", LineIndex(line->Parent));
        else
            std::fputs("(    ) ", file);
        if (control && control->Goto) {
            // Goto points at a line, but the column shows the one after it; when nothing follows,
            // it reads (exit).
            const Variable* after = control->Goto->Next;
            if (after)
                std::fprintf(file, "(%4d) ", LineIndex(after));
            else
                std::fputs("(exit) ", file);
        } else {
            std::fputs("(    ) ", file);
        }
        std::fprintf(file, "(%4d) ", static_cast<int>(line->SourceLine));
        std::string tabs = Tabs(depth);
        std::fprintf(file, " %s%s\n", tabs.c_str(), line->Expression ? line->Expression : "");
        if (line->FirstChild) WriteCodeLineTree(file, line->FirstChild, depth + 1);
        // The flag alone is enough to print "else", so an empty else branch still shows; the
        // recursive call then gets null and prints nothing.
        if (control && (control->ElseFirst || (control->Flags & CODE_LINE_HAS_ELSE))) {
            std::fprintf(file, "                            %s%s\n", tabs.c_str(), "else");
            WriteCodeLineTree(file, control->ElseFirst, depth + 1);
        }
    }
    return 1;
}

int WriteCodeLineTable(ScriptFunction* function, FILE* file) {
    if (!function || !file) return 0;
    std::fputs("index  parent  goto   line\tdata\n", file);
    std::fputs("------ ------ ------ ------\t--------------\n", file);
    return WriteCodeLineTree(file, function->Root.Next, 1);
}

int WriteScriptDebugDump(ScriptRecord* script) {
    if (!script || !DumpsOn()) return 0;
    std::string path = ScriptDumpPath(script->Name);
    if (path.empty()) return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    char when[32];
    ScriptTimeText(when);
    std::fprintf(f, "CORVANE SCRIPT MEMORY DUMP:  %s\n\n", when);
    std::fprintf(f, "SCRIPT:  '%s'\n", script->Name ? script->Name : "");
    std::fprintf(f, "%s\n\n", std::string(60, '-').c_str());
    ScriptModule* m = script->Module;
    if (!m || m->FunctionCount <= 0 || !m->Functions) {
        std::fputs("This Script is not compiled.\n\n", f);
    } else {
        for (int32_t i = 0; i < m->FunctionCount; ++i) {
            ScriptFunction& fn = m->Functions[i];
            if (!fn.Name) {
                std::fputs("This function has not been parsed.\n\n", f);
                continue;
            }
            // A failed function still gets its table, with whatever lines its tree holds, between
            // two error messages.
            bool failed = fn.Flags & ScriptFunctionFailed;
            std::fprintf(f, "FUNCTION (Line %d):  '%s'\n", static_cast<int>(fn.HeaderLine), fn.Name);
            if (failed) std::fputs("ERROR: Compilation of this function failed.\n", f);
            std::fprintf(f, "%s\n", std::string(44, '-').c_str());
            WriteCodeLineTable(&fn, f);
            if (failed) std::fputs("ERROR: Compilation of this function halted due to an error.\n", f);
            std::fputs("\n\n", f);
        }
    }
    std::fclose(f);
    return 1;
}

void DeleteMatchingFiles(const char* folder, const char* pattern) {
    if (!folder || !folder[0] || !pattern) return;
    std::string base = folder;
    for (const platform::FolderEntry& e : platform::ListFolder(base)) {
        if (e.IsFolder || !Matches(e.Name, pattern)) continue;
        std::string path = FitPath(base + "/" + e.Name);
        if (!path.empty()) platform::RemoveFile(path);
    }
}

void ScriptDebugDumpFilesDelete() { DeleteMatchingFiles(ScriptDumpFolder().c_str(), kDumpPattern); }

void ScriptDebugDumpFolderCreate() {
    std::string folder = ScriptDumpFolder();
    if (!folder.empty()) platform::MakeFolder(folder);
}
