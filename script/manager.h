// The script manager: finding script files below the scripts folder,
// recognising and loading them into memory streams, the per-script parse
// driver, the host's script chain and sorted script list, and the
// operations the mode publishes to initialise, free, reload and recompile
// every script.
#pragma once
#include <cstdint>
#include <cstdio>
#include "host/script.h"

// One file found by the folder scan.
struct ScriptFileNode {
    char* Path;
    ScriptFileNode* Next;
};

// One entry of a flattened script chain.
struct ScriptHierarchyEntry {
    uint32_t Index;
    uint32_t Pad32;
    ScriptRecord* Record;
};
static_assert(sizeof(ScriptHierarchyEntry) == 16);

// The kinds of ScriptLoadFile.
constexpr const char kScriptKind[] = ".cva";
constexpr const char kIncludeKind[] = ".h";

// Published.
int64_t InitializeScripts();
int64_t FreeAllScripts();
int64_t RecompileAllScriptANDExpressions();
int64_t ReloadAllScripts();
int64_t ReloadScript(ScriptRecord* script);
int64_t RescanScripts();
int64_t CreateScriptList(ScriptList** list, ScriptRecord* first);

// Shutdown: the chain, the sorted list and the argument stacks, without
// recompiling anything.
void ScriptsShutdown();

void ScriptsLoadAll();
int32_t ScriptFindFiles(ScriptFileNode** head, const char* folder, const char* pattern);
int32_t ScriptFindFilesInFolder(ScriptFileNode** head, const char* folder, int32_t* counter, ScriptFileNode** tail);
void ScriptFileListFree(ScriptFileNode** head);
// Creates, links after *tail, names and parses one record; 1 and *tail
// the new record, or 0 with the chain unchanged.
int ScriptLoadFile(ScriptRecord** tail, const char* path, const char* kind);
int IsScriptFile(const char* path);
int ScriptFileHasBinaryBytes(FILE* file, int64_t size);
int ScriptSourceLoad(ScriptRecord* script);
void ScriptSourceClose(ScriptRecord* script);
int64_t ScriptFileTime(const char* path);
int ScriptParse(ScriptRecord* script);
void ScriptFreeCompiled(ScriptRecord* script);
void ScriptListFree();
void ScriptListArrayFree(ScriptList** list);
int64_t GetHierarchyListScript(ScriptRecord* first, ScriptHierarchyEntry** out);
void FreeHierarchyListScript(ScriptHierarchyEntry** list);

// The script's name from its file name: the kind's ending cut, without
// regard to case, when the name is longer than it. At most 1,023 characters.
void ScriptNameFromFile(const char* fileName, const char* kind, char* name);
// The chain's first and last records (NULL when empty).
ScriptRecord* FirstScript();
ScriptRecord* LastScript();
// The chain's head as a tail to link after: the host's root node, or the
// last record.
ScriptRecord* ScriptChainTail();
// Loads the text of a script from memory into its Stream: 1 done.
int ScriptSourceFromText(ScriptRecord* script, const char* text, uint32_t size);
// Parses a script from a text in memory in place of its file (tests and
// the fuzz target): 1 parsed.
int ScriptParseText(ScriptRecord* script, const char* text, uint32_t size);
