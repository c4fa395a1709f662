/*
 * Turns script files on disk into parsed records on the host's chain, and takes them down again. A
 * load scans the scripts folder, links a record per file, reads the source into a memory stream,
 * parses globals and then functions, and closes the stream. Once all files are in, the chain is
 * sorted by name, the scripts are recompiled and the expression variables after them. The chain,
 * the sorted list and the counts live in gHost. The sorted list only points at chain records, so
 * both are torn down together, and the counts are reset separately.
 */
#include "script/manager.h"
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>
#include "expr/upkeep.h"
#include "host/cstream_api.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/stream_published.h"
#include "platform/platform.h"
#include "script/body.h"
#include "script/declarations.h"
#include "script/dump.h"
#include "script/executor.h"
#include "script/log.h"
#include "script/paths.h"
#include "script/recompile.h"
#include "util/text.h"

namespace {

constexpr int64_t kMinimumScriptSize = 15;
// Only this many leading bytes are tested for binary content: a 2,500-byte file has its first
// 1,000 checked, a 300-byte file all of them.
constexpr int64_t kTextTestBytes = 1000;
constexpr const char kScriptHeader[] = "//#corvanescript";
// Expression variables are recompiled and recomputed after scripts change.
constexpr int32_t kRecompileMode = COMPILE_MODE_ALL | COMPILE_MODE_COMPUTE;

// The messages of the script manager, one table.
constexpr struct {
    const char* NotValid = "File '%s' is not a valid script.";
    const char* FailedVariables = "Script '%s' failed parsing variables.";
    const char* FailedFunctions = "Script '%s' failed parsing functions.";
    const char* BeginScript = "BeginScriptInit";
    const char* EndScript = "EndScriptInit";
    const char* BeginInclude = "BeginIncludeInit";
    const char* EndInclude = "EndIncludeInit";
    const char* Name = "Name  %s";
    const char* Path = "Path  %s";
    const char* BeginAll = "BeginInitializeScripts";
    const char* EndAll = "EndInitializeScripts";
    const char* BeginList = "\nBeginCreateScriptList";
    const char* NoScripts = "InfoMessage  No Scripts Found";
    const char* EndList = "EndCreateScriptList";
    const char* NotReloaded = "Script file '%s' could not be reloaded.  Originally loaded script remains valid.";
    const char* ReloadFound = "\nScript file to reload found: '%s'";
    const char* ReloadError = "Error reloading script file '%s'.";
} kMessages;

const char* NameOf(const ScriptRecord* r) { return r && r->Name ? r->Name : ""; }

// The host's root node, as the tail the first record is linked after.
ScriptRecord* RootRecord() { return reinterpret_cast<ScriptRecord*>(&gHost->ScriptRoot); }

// Sets no link from record to whatever followed tail, so tail must be the last record or the root;
// otherwise the records behind it drop out of the chain.
void LinkAfter(ScriptRecord* tail, ScriptRecord* record) {
    if (tail == RootRecord())
        gHost->ScriptRoot.Next = record;
    else
        tail->Next = record;
    record->Prev = tail;
}

// The first record has the root as its Prev, and a missing Prev is treated the same way: the
// host's head pointer moves on to the next record.
void Unlink(ScriptRecord* record) {
    ScriptRecord* prev = record->Prev;
    if (!prev || prev == RootRecord())
        gHost->ScriptRoot.Next = record->Next;
    else
        prev->Next = record->Next;
    if (record->Next) record->Next->Prev = prev;
    record->Next = record->Prev = nullptr;
}

// Does not touch the neighbours' links: the caller unlinks the record first or discards the whole
// chain. The record's own block goes last because the steps before it still read its fields.
void FreeRecord(ScriptRecord* r) {
    ScriptFreeCompiled(r);
    ScriptSourceClose(r);
    HostFreeBlock(r->Path);
    HostFreeBlock(r->FileName);
    HostFreeBlock(r->Name);
    if (qyDataInstanceFreeAll) qyDataInstanceFreeAll(r);
    HostFreeBlock(r);
}

bool EndsWithNoCase(const std::string& text, const char* ending) {
    // The length test comes first, since otherwise the pointer arithmetic would start before the
    // text.
    size_t n = std::strlen(ending);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, ending) == 0;
}

// Leaves the file positioned at its start, ready for reading. A failure gives a negative size,
// which the callers reject as below the minimum.
int64_t FileSize(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(f);
    std::rewind(f);
    return size;
}

// Must visit exactly the records Flatten visits, because the array Flatten fills is sized from
// this count. Recursion goes only as deep as the nesting; siblings are handled by the loop.
void CountFlattened(ScriptRecord* first, uint64_t* count) {
    for (ScriptRecord* r = first; r; r = r->Next) {
        *count += 1;
        CountFlattened(r->FirstChild, count);
    }
}

// Parents come before their children, and children before the next sibling: A with children B and
// C, followed by D, gives A 0, B 1, C 2, D 3. The position is shared through the pointer so that
// numbering runs on across levels.
void Flatten(ScriptRecord* first, ScriptHierarchyEntry* entries, uint32_t* position) {
    for (ScriptRecord* r = first; r; r = r->Next) {
        entries[*position].Index = *position;
        entries[*position].Record = r;
        *position += 1;
        Flatten(r->FirstChild, entries, position);
    }
}

void ResetCounts() {
    gHost->ScriptCount = 0;
    gHost->ScriptFunctionCount = 0;
}

void RecompileExpressions() { CompileVariableTree(gHost->VariableRoot, kRecompileMode); }

// The text of a source file of `size` bytes into a new memory stream.
int StreamFromText(ScriptRecord* script, const char* text, uint32_t size) {
    // Any earlier stream is closed first, so a failure below leaves the script with no stream
    // instead of an old one. A size of 0 succeeds with an empty stream.
    ScriptSourceClose(script);
    QYMemoryStream* stream = nullptr;
    if (!cstream::bbopen(&stream) || !stream) return 0;
    if (size && !cstream::WBBuffer_Block(stream, text, static_cast<int32_t>(size), 4)) {
        cstream::bbclose(&stream);
        return 0;
    }
    // The parse has to start reading at the beginning, not where the write ended.
    cstream::bbrewind(stream);
    script->Stream = stream;
    return 1;
}

// Steps 2 to 5 of a parse over the loaded source.
int ParseLoadedSource(ScriptRecord* script) {
    // The time is taken before parsing, so it is updated even when the parse then fails.
    if (script->Path) script->FileTime = ScriptFileTime(script->Path);
    // The previous compiled state goes before the new module is stored, or the pointer to it would
    // be overwritten. From here on a failed parse cannot fall back on the old code.
    if (script->Module) ScriptFreeCompiled(script);
    script->Module = static_cast<ScriptModule*>(HostAllocBlock(1, sizeof(ScriptModule)));
    if (!script->Module) {
        ReportOutOfMemory();
        ScriptSourceClose(script);
        return 0;
    }
    // Clears the stored error so that one from an earlier parse does not outrank or outlive this
    // one.
    ScriptErrorSet(script, nullptr, ERROR_CLEAR, 0, 0);
    const char* failure = nullptr;
    // Functions are tried only after the globals parsed, so failure names the first stage that
    // went wrong.
    if (!ScriptParseGlobals(script))
        failure = kMessages.FailedVariables;
    else if (!ScriptParseFunctions(script))
        failure = kMessages.FailedFunctions;
    if (failure) {
        script->AllCompiled = 0;
        ScriptFreeCompiled(script);
        // The stream is needed only during the parse; every way out of this function closes it.
        ScriptSourceClose(script);
        ScriptLogWritef(failure, NameOf(script));
        return 0;
    }
    ScriptSourceClose(script);
    return 1;
}

}  // namespace

ScriptRecord* FirstScript() { return gHost ? static_cast<ScriptRecord*>(gHost->ScriptRoot.Next) : nullptr; }

ScriptRecord* LastScript() {
    ScriptRecord* r = FirstScript();
    while (r && r->Next) r = r->Next;
    return r;
}

// Gives a usable tail even for an empty chain, where the root stands in and LinkAfter recognises
// it by address.
ScriptRecord* ScriptChainTail() {
    ScriptRecord* last = LastScript();
    return last ? last : RootRecord();
}

void ScriptNameFromFile(const char* fileName, const char* kind, char* name) {
    std::string text = fileName ? fileName : "";
    size_t n = std::strlen(kind);
    // With the kind ".cva", "spin.CVA" becomes "spin", while a file called just ".cva" keeps its
    // name and so never ends up empty. The caller's buffer must hold kTextBufferSize bytes.
    if (text.size() > n && EndsWithNoCase(text, kind)) text.resize(text.size() - n);
    std::snprintf(name, kTextBufferSize, "%s", text.c_str());
}

// ---- finding and recognising script files ----

int32_t ScriptFindFilesInFolder(ScriptFileNode** head, const char* folder, int32_t* counter, ScriptFileNode** tail) {
    if (!folder) return 0;
    std::vector<platform::FolderEntry> entries = platform::ListFolder(folder);
    int32_t found = 0;
    for (const platform::FolderEntry& e : entries) {
        // The name is joined on directly, so folder must end with a separator; the recursion below
        // adds one for each subfolder.
        std::string path = std::string(folder) + e.Name;
        if (e.IsFolder) {
            // A link to a folder may lead back up: only real folders are entered.
            if (e.IsLink || strcasecmp(e.Name.c_str(), "include") == 0 || strcasecmp(e.Name.c_str(), "icons") == 0)
                continue;
            path += '/';
            if (FitPath(path).empty()) continue;
            // The same head, tail and counter go down, so files of a subfolder are appended at the
            // point where that folder was listed, and counter is a running total over all levels.
            found += ScriptFindFilesInFolder(head, path.c_str(), counter, tail);
            continue;
        }
        // Five characters is the shortest name with something before the ending, as in "a.cva".
        // Paths too long for the path buffers are passed over.
        if (e.Name.size() < 5 || !EndsWithNoCase(e.Name, kScriptKind) || FitPath(path).empty()) continue;
        auto* node = static_cast<ScriptFileNode*>(HostAllocBlock(1, sizeof(ScriptFileNode)));
        char* copy = HostStrDup(path.c_str());
        // Either allocation may have failed, so both are released and only this file is left out;
        // the scan goes on.
        if (!node || !copy) {
            HostFreeBlock(node);
            HostFreeBlock(copy);
            ReportOutOfMemory();
            continue;
        }
        node->Path = copy;
        if (*tail)
            (*tail)->Next = node;
        else
            *head = node;
        *tail = node;
        ++found;
        if (counter) *counter += 1;
    }
    return found;
}

int32_t ScriptFindFiles(ScriptFileNode** head, const char* folder, const char* /*pattern*/) {
    if (!head) return 0;
    // An existing list is extended, not replaced: the walk finds its last node. The result counts
    // only the files added by this call.
    ScriptFileNode* tail = *head;
    while (tail && tail->Next) tail = tail->Next;
    int32_t counter = 0;
    if (!folder || !folder[0]) return 0;
    ScriptFindFilesInFolder(head, folder, &counter, &tail);
    return counter;
}

void ScriptFileListFree(ScriptFileNode** head) {
    if (!head) return;
    for (ScriptFileNode* n = *head; n;) {
        // Next is read before the node is freed, as it cannot be read afterwards.
        ScriptFileNode* next = n->Next;
        HostFreeBlock(n->Path);
        HostFreeBlock(n);
        n = next;
    }
    *head = nullptr;
}

int IsScriptFile(const char* path) {
    if (!path || !platform::FileExists(path)) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    int64_t size = FileSize(f);
    int result = 0;
    if (size >= kMinimumScriptSize) {
        // Line positions are 32-bit, so the range searched in a larger file is clamped.
        int32_t limit = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
        int32_t position = 0;
        char line[kTextBufferSize];
        while (position < limit) {
            GetNextLine(f, line, &position, limit, kLineFlags);
            if (!line[0]) continue;
            // The first line that is not empty decides: it must equal the header exactly,
            // including case. Empty lines before it are allowed, but any other text makes the file
            // no script, even if the header follows.
            result = std::strcmp(line, kScriptHeader) == 0;
            break;
        }
    }
    std::fclose(f);
    return result;
}

// Reads from the file's current position, so the caller has it at the start. A missing file or a
// short read counts as binary.
int ScriptFileHasBinaryBytes(FILE* file, int64_t size) {
    if (!file) return 1;
    size_t n = static_cast<size_t>(std::min<int64_t>(size < 0 ? 0 : size, kTextTestBytes));
    unsigned char bytes[kTextTestBytes];
    if (std::fread(bytes, 1, n, file) != n) return 1;
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] == 0 || (bytes[i] >= 127 && bytes[i] != 169)) return 1;
    return 0;
}

int64_t ScriptFileTime(const char* path) { return path ? platform::FileTime(path) : 0; }

int ScriptSourceFromText(ScriptRecord* script, const char* text, uint32_t size) {
    // A missing text is accepted only together with size 0, which makes an empty source.
    if (!script || (!text && size)) return 0;
    return StreamFromText(script, text, size);
}

int ScriptSourceLoad(ScriptRecord* script) {
    if (!script || !script->Path || !platform::FileExists(script->Path)) return 0;
    FILE* f = std::fopen(script->Path, "rb");
    if (!f) return 0;
    int64_t size = FileSize(f);
    // The upper limit keeps the size within the 32-bit length the stream write takes.
    bool text = size >= kMinimumScriptSize && size < INT32_MAX && !ScriptFileHasBinaryBytes(f, size);
    std::fclose(f);
    if (!text || !IsScriptFile(script->Path)) return 0;
    f = std::fopen(script->Path, "rb");
    if (!f) return 0;
    auto* buffer = static_cast<char*>(HostAllocBlock(1, static_cast<uint64_t>(size) + 1));
    if (!buffer) {
        std::fclose(f);
        ReportOutOfMemory();
        return 0;
    }
    size_t read = std::fread(buffer, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    // The file was reopened after it was measured; if it has become shorter since, the read falls
    // short and the load fails instead of parsing part of a script.
    int ok = read == static_cast<size_t>(size) && StreamFromText(script, buffer, static_cast<uint32_t>(size));
    HostFreeBlock(buffer);
    return ok;
}

void ScriptSourceClose(ScriptRecord* script) {
    if (!script || !script->Stream) return;
    cstream::bbclose(&script->Stream);
    script->Stream = nullptr;
}

// ---- parsing and loading ----

int ScriptParse(ScriptRecord* script) {
    if (!script) return 0;
    // A source that cannot be loaded ends the parse before the module is touched, so code compiled
    // earlier stays in place.
    if (!ScriptSourceLoad(script)) {
        ScriptLogWritef(kMessages.NotValid, NameOf(script));
        return 0;
    }
    return ParseLoadedSource(script);
}

int ScriptParseText(ScriptRecord* script, const char* text, uint32_t size) {
    // Neither the header line nor binary bytes are checked here, unlike when loading from a file.
    if (!ScriptSourceFromText(script, text, size)) return 0;
    return ParseLoadedSource(script);
}

// Returns the record to its unparsed state but keeps its names, path and place in the chain, so
// that ScriptParse can run on it again.
void ScriptFreeCompiled(ScriptRecord* script) {
    if (!script) return;
    ScriptFreeModule(script);
    script->AllCompiled = 0;
    HostFreeBlock(script->ErrorText);
    script->ErrorText = nullptr;
    // Only the error bits are cleared here; others, such as ScriptLoaded, are left as they are.
    script->Flags &= ~SCRIPT_ERROR_MASK;
}

int ScriptLoadFile(ScriptRecord** tail, const char* path, const char* kind) {
    // A file without the script header is turned away before anything is allocated, linked or
    // logged.
    if (!gHost || !tail || !*tail || !path || !kind || !IsScriptFile(path)) return 0;
    auto* record = static_cast<ScriptRecord*>(HostAllocBlock(1, sizeof(ScriptRecord)));
    if (!record) return 0;
    ScriptRecord* previous = *tail;
    // The record is already in the chain while it is parsed, and that parse may add include files
    // to the chain as well.
    LinkAfter(previous, record);
    *tail = record;
    record->Tag = TAG_SCRIPT_RECORD;
    char fileName[kTextBufferSize], folder[kTextBufferSize], name[kTextBufferSize];
    FindFileName(path, fileName, folder);
    ScriptNameFromFile(fileName, kind, name);
    record->Path = HostStrDup(path);
    record->FileName = HostStrDup(name);
    record->Name = HostStrDup(name);
    bool include = strcasecmp(kind, kIncludeKind) == 0;
    bool ok = record->Path && record->FileName && record->Name;
    if (!ok) ReportOutOfMemory();
    ScriptLogWrite(include ? kMessages.BeginInclude : kMessages.BeginScript);
    ScriptLogIndent();
    ScriptLogWritef(kMessages.Name, NameOf(record));
    ScriptLogWritef(kMessages.Path, path);
    // After a failed string copy the parse is skipped, but the closing log lines still run, so the
    // indent level always returns to where it was.
    ok = ok && ScriptParse(record);
    ScriptLogOutdent();
    ScriptLogWrite(include ? kMessages.EndInclude : kMessages.EndScript);
    if (ok) {
        gHost->ScriptCount += 1;
        // Only a successful load is counted, so the failure path below has no counts to take back.
        gHost->ScriptFunctionCount += static_cast<uint32_t>(record->Module ? record->Module->FunctionCount : 0);
        return 1;
    }
    // Only this record goes: include files it loaded stay in the chain.
    Unlink(record);
    FreeRecord(record);
    *tail = previous;
    return 0;
}

void ScriptsLoadAll() {
    if (!gHost) return;
    ScriptRecord* tail = ScriptChainTail();
    ScriptLogBegin();
    ScriptLogWrite(kMessages.BeginAll);
    ScriptLogIndent();
    ScriptFileNode* files = nullptr;
    std::string folder = ScriptsFolder();
    ScriptFindFiles(&files, folder.c_str(), "*.cva");
    for (ScriptFileNode* n = files; n; n = n->Next) {
        // On success tail is the new record itself, so the flag goes to the script and not to an
        // include file linked behind it.
        if (ScriptLoadFile(&tail, n->Path, kScriptKind)) tail->Flags |= ScriptLoaded;
        // Include files may now follow the record, even one that failed and was removed. Linking
        // the next script after an outdated tail would cut them off, so the end is looked up
        // again.
        tail = ScriptChainTail();
    }
    ScriptFileListFree(&files);
    ScriptLogOutdent();
    ScriptLogWrite(kMessages.EndAll);
}

// ---- the chain and the sorted list ----

int64_t GetHierarchyListScript(ScriptRecord* first, ScriptHierarchyEntry** out) {
    if (!out) return 0;
    *out = nullptr;
    uint64_t count = 0;
    CountFlattened(first, &count);
    // The limit keeps the count within the 32-bit Count of a ScriptList.
    if (count == 0 || count >= INT32_MAX) return 0;
    auto* entries = static_cast<ScriptHierarchyEntry*>(HostAllocBlock(count + 1, sizeof(ScriptHierarchyEntry)));
    if (!entries) {
        ReportOutOfMemory();
        return 0;
    }
    uint32_t position = 0;
    // The array passes to the caller, who releases it with FreeHierarchyListScript; on every
    // return of 0 the out pointer is null.
    Flatten(first, entries, &position);
    *out = entries;
    return static_cast<int64_t>(count);
}

void FreeHierarchyListScript(ScriptHierarchyEntry** list) {
    if (!list) return;
    HostFreeBlock(*list);
    *list = nullptr;
}

void ScriptListArrayFree(ScriptList** list) {
    if (!list || !*list) return;
    HostFreeBlock((*list)->Items);
    HostFreeBlock(*list);
    *list = nullptr;
}

int64_t CreateScriptList(ScriptList** list, ScriptRecord* first) {
    if (!list) return 0;
    // The old list goes first, so after a failure the caller has no list rather than one that may
    // point at freed records.
    ScriptListArrayFree(list);
    ScriptLogWrite(kMessages.BeginList);
    ScriptLogIndent();
    int result = 0;
    ScriptHierarchyEntry* flat = nullptr;
    if (!first) {
        ScriptLogWrite(kMessages.NoScripts);
    } else if (int64_t count = GetHierarchyListScript(first, &flat); count > 0) {
        auto* made = static_cast<ScriptList*>(HostAllocBlock(1, sizeof(ScriptList)));
        auto* items = static_cast<ScriptRecord**>(HostAllocBlock(static_cast<uint64_t>(count), sizeof(ScriptRecord*)));
        if (made && items) {
            for (int64_t i = 0; i < count; ++i) items[i] = flat[i].Record;
            // The order is by byte value, so capitals come first: "spin", "Aim", "burst" become
            // "Aim", "burst", "spin". The stable sort keeps scripts of the same name in chain
            // order.
            std::stable_sort(items, items + count, [](const ScriptRecord* a, const ScriptRecord* b) {
                return std::strcmp(NameOf(a), NameOf(b)) < 0;
            });
            // A record's Index is its place in the sorted list, unlike the Index of a flattened
            // entry, which is its place in the chain walk.
            for (int64_t i = 0; i < count; ++i) items[i]->Index = static_cast<uint32_t>(i);
            made->Count = static_cast<int32_t>(count);
            made->Items = items;
            *list = made;
            result = 1;
        } else {
            HostFreeBlock(made);
            HostFreeBlock(items);
            ReportOutOfMemory();
        }
    }
    FreeHierarchyListScript(&flat);
    ScriptLogOutdent();
    ScriptLogWrite(kMessages.EndList);
    return result;
}

void ScriptListFree() {
    if (!gHost) return;
    // Records are freed without unlinking because the whole chain goes; the root is cleared once
    // at the end.
    for (ScriptRecord* r = FirstScript(); r;) {
        ScriptRecord* next = r->Next;
        FreeRecord(r);
        r = next;
    }
    gHost->ScriptRoot.Next = nullptr;
}

// ---- the published operations ----

int64_t InitializeScripts() {
    if (!gHost) return 0;
    // A chain left from an earlier start goes first, or it would be lost.
    ScriptsShutdown();
    // The shutdown leaves the counts alone and ScriptLoadFile only adds to them, so they must
    // start from zero here.
    ResetCounts();
    ScriptStacksCreate(&gScriptArgStacks, 1);
    if (fglob && fglob->ScriptDebugDump) {
        ScriptDebugDumpFilesDelete();
        ScriptDebugDumpFolderCreate();
    }
    ScriptsLoadAll();
    CreateScriptList(&gHost->SortedScripts, FirstScript());
    // Runs only after every file has been loaded and sorted; the expressions come last, against
    // the recompiled scripts.
    RecompileAllScripts();
    RecompileExpressions();
    return 1;
}

int64_t FreeAllScripts() {
    if (!gHost) return 0;
    ScriptsShutdown();
    ResetCounts();
    // Compiled after the chain is gone, so the expressions are rebuilt against an empty set of
    // scripts.
    RecompileExpressions();
    return 1;
}

int64_t RecompileAllScriptANDExpressions() {
    if (!gHost) return 0;
    ScriptsShutdown();
    // The expressions are compiled twice in this operation: here with no scripts loaded, and again
    // at the end of InitializeScripts with the new ones.
    RecompileExpressions();
    ResetCounts();
    return InitializeScripts();
}

int64_t ReloadAllScripts() {
    RecompileAllScriptANDExpressions();
    return 1;
}

int64_t RescanScripts() { return 0; }

int64_t ReloadScript(ScriptRecord* script) {
    if (!gHost || !script || !script->Path) return 0;
    // Checked before anything is freed, so a file that has vanished or lost its header leaves all
    // loaded scripts as they were.
    if (!IsScriptFile(script->Path)) {
        ScriptLogWritef(kMessages.NotReloaded, NameOf(script));
        return 0;
    }
    ScriptLogWritef(kMessages.ReloadFound, NameOf(script));
    // This first parse supplies the return value. Its compiled result is dropped with all the
    // others in the loop below and built again.
    int parsed = ScriptParse(script);
    if (!parsed) ScriptLogWritef(kMessages.ReloadError, NameOf(script));
    // All scripts are freed before any is parsed again, so none is parsed beside another's old
    // module. The test for Module in the second loop skips a record that already has one when its
    // turn comes.
    for (ScriptRecord* r = FirstScript(); r; r = r->Next) ScriptFreeCompiled(r);
    for (ScriptRecord* r = FirstScript(); r; r = r->Next)
        if (!r->Module) ScriptParse(r);
    // ScriptParse does not count, so the totals are rebuilt from the chain. Every record adds to
    // ScriptCount, and one without a module adds no functions.
    ResetCounts();
    for (ScriptRecord* r = FirstScript(); r; r = r->Next) {
        gHost->ScriptCount += 1;
        gHost->ScriptFunctionCount += static_cast<uint32_t>(r->Module ? r->Module->FunctionCount : 0);
    }
    RecompileAllScripts();
    RecompileExpressions();
    return parsed ? 1 : 0;
}

void ScriptsShutdown() {
    if (!gHost) return;
    ScriptListFree();
    // The list's items point into the chain just freed, so it must not outlive it.
    ScriptListArrayFree(&gHost->SortedScripts);
    ScriptStacksFree(&gScriptArgStacks);
}
