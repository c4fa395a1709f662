// The preprocessor: #define records and the sorted define index, the
// substitution of defines in every statement, and #include files (loaded
// once as records of the script chain, their defines copied in).
#pragma once
#include <cstdint>
#include "host/script.h"
#include "host/token.h"

// Substitutions in one statement before it is refused: a define that
// brings back its own name never ends.
constexpr int SCRIPT_MAX_SUBSTITUTIONS = 4096;

// A '#' line of the first pass (tokens of the line). 1 done; 0 refused
// (reported).
int ScriptDirective(ScriptRecord* script, const char* text, uint32_t line);
int ScriptDefineDirective(ScriptRecord* script, const char* text, TokenList* tokens, uint32_t line,
                          int32_t* record);
int ScriptIncludeDirective(ScriptRecord* script, const char* text, TokenList* tokens, uint32_t line);

// Substitutes the script's defines in the statement buffer (8,192 bytes)
// in place. 1 done; 0 the text cannot be tokenized (1057 reported).
int ScriptPreprocessStatement(ScriptRecord* script, char* text, uint32_t line);
// One substitution step: 1 one define substituted, 0 none, -1 the text
// cannot be tokenized, would not fit the buffer or would not change (a step
// that repeats itself never ends).
int ScriptExpandDefine(char* text, ScriptModule* module);

int ScriptDefineRecordAdd(const char* name, const char* text, ScriptModule* module);
int ScriptDefineIndexAdd(ScriptRecord* script, const Variable* record, ScriptModule* module);
int ScriptDefineIndexAddEntry(ScriptRecord* script, const DefineIndexEntry* entry, ScriptModule* module);
void ScriptDefineIndexSort(DefineIndexEntry* index, int32_t count);
DefineIndexEntry* ScriptDefineIndexFind(const char* name, ScriptModule* module);
// Frees the index (not the strings it points at) and the define records.
void ScriptFreeDefines(ScriptRecord* script);
