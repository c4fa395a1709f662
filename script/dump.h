// The debug dumps: each compiled function's code-line tree written to a
// text file per script in the dump folder, while the mode's ScriptDebugDump
// switch is on.
#pragma once
#include <cstdio>

struct ScriptRecord;
struct ScriptFunction;
struct Variable;

// Writes the script's dump (only while dumps are on). 1 written.
int WriteScriptDebugDump(ScriptRecord* script);
int WriteCodeLineTable(ScriptFunction* function, FILE* file);
// Each line of the list from `first`, its branches below it (depth TABs,
// at most 255).
int WriteCodeLineTree(FILE* file, Variable* first, int depth);
// Removes the old dumps; makes the dump folder (an existing one is fine).
void ScriptDebugDumpFilesDelete();
void ScriptDebugDumpFolderCreate();
// Removes every file of the folder matching the pattern ("*" then an ending,
// or a whole name).
void DeleteMatchingFiles(const char* folder, const char* pattern);
