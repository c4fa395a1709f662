/*
 * Compiles the scripts of gHost->SortedScripts one after another, with a pair of log entries
 * around each and progress shown before its compile. A failure does not stop the run: the script
 * is reported, its compiled data is freed and the next one follows. The log's indentation is
 * shared state, so it is set to 0 at both ends and each indent is matched by an outdent, on the
 * early return too.
 */
#include "script/recompile.h"
#include "host/script.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "script/body.h"
#include "script/dump.h"
#include "script/log.h"
#include "script/manager.h"

namespace {

// The messages of the compile-all run, one table.
constexpr struct {
    const char* Caption = "RecompileAllScripts";
    const char* Beginning = "Beginning script recompile...";
    const char* Done = "All scripts have been recompiled.";
    const char* Progress = "Compiling: %s ...";
    const char* Failed = "%s could not be recompiled";
    const char* BeginAll = "\nBeginParseScripts";
    const char* EndAll = "EndParseScripts";
    const char* BeginScript = "BeginScript";
    const char* EndScript = "EndScript";
    const char* Name = "Name  %s";
    const char* Path = "Path  %s";
} kMessages;

constexpr int64_t kStatusStyle = 64;
constexpr int64_t kProgressFlags = 4096;
constexpr int64_t kPrintFlags = 256;

// Typed wrappers of the host's variadic message calls.
void StatusLine(const char* text) {
    // The host's message calls are pointers that may be unset; the run then goes on silently.
    if (qyMessageSend) qyMessageSend(0, kMessages.Caption, kStatusStyle, text, 0);
}
void Progress(int64_t percent, const char* name) {
    if (qyMessagePrintProgress) qyMessagePrintProgress(percent, kProgressFlags, kMessages.Progress, name);
}
void PrintFailure(const char* name) {
    if (qyMessagePrint) qyMessagePrint(kMessages.Caption, kPrintFlags, kMessages.Failed, name);
}

bool DumpsOn() { return fglob && fglob->ScriptDebugDump; }

}  // namespace

void RecompileAllScripts() {
    ScriptLogSetIndent(0);
    ScriptLogWrite(kMessages.BeginAll);
    ScriptLogIndent();
    ScriptList* list = gHost ? gHost->SortedScripts : nullptr;
    if (!list) {
        // With no list the closing entry is still written, so the log's begin and end marks pair
        // up.
        ScriptLogOutdent();
        ScriptLogWrite(kMessages.EndAll);
        ScriptLogSetIndent(0);
        return;
    }
    StatusLine(kMessages.Beginning);
    int64_t count = list->Count;
    for (int64_t i = 1; i <= count; ++i) {
        ScriptRecord* script = list->Items[i - 1];
        const char* name = script && script->Name ? script->Name : "";
        ScriptLogWrite(kMessages.BeginScript);
        ScriptLogIndent();
        ScriptLogWritef(kMessages.Name, name);
        ScriptLogWritef(kMessages.Path, script && script->Path ? script->Path : "");
        // Counting from 1 makes the last script 100: three scripts give 33, 66 and 100.
        Progress(i * 100 / count, name);
        if (!ScriptCompile(script)) {
            // Dumped before ScriptFreeCompiled, so the dump still sees what the failed compile
            // left.
            if (DumpsOn()) WriteScriptDebugDump(script);
            PrintFailure(name);
            ScriptFreeCompiled(script);
        } else if (DumpsOn()) {
            WriteScriptDebugDump(script);
        }
        ScriptLogOutdent();
        ScriptLogWrite(kMessages.EndScript);
    }
    StatusLine(kMessages.Done);
    ScriptLogOutdent();
    ScriptLogWrite(kMessages.EndAll);
    ScriptLogSetIndent(0);
}
