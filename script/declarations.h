// Script declarations: the two passes over a script's text (globals and
// directives; function headers and locals), declarations of scalars and
// arrays with their initializers, function headers with their parameter
// lists, and the records of the parsed module.
#pragma once
#include <cstdint>
#include "host/script.h"
#include "host/token.h"
#include "script/types.h"

// Storage flags of a declaration.
constexpr uint32_t SCRIPT_STORAGE_PERSISTENT = 1;  // globals and parameters: array storage at once
constexpr uint32_t SCRIPT_STORAGE_INIT_DATA = 2;   // storage for an initializer list

// Parameters of a function are locals in ParameterSlot 10000 + position.
constexpr uint32_t SCRIPT_PARAMETER_SLOT = 10000;

int ScriptParseGlobals(ScriptRecord* script);
int ScriptParseFunctions(ScriptRecord* script);

// The tokens of one statement: 1 declared (or no declaration), 0 refused
// (reported).
int ScriptParseDeclaration(ScriptRecord* script, TokenList* tokens, Variable** array, int32_t* count,
                           uint32_t storageFlags, uint32_t line);
// The tokens before a body's '{'; *index is the new function's position.
int ScriptParseFunctionHeader(ScriptRecord* script, TokenList* tokens, uint32_t line, int32_t* index);
// Appends the function; its parameter list starts at tokens[first].
int ScriptFunctionAdd(ScriptRecord* script, const char* name, const ScriptTypeEntry* type, TokenList* tokens,
                      uint32_t first, uint32_t line, int32_t* index);
// Appends one variable (array: its descriptor, storage made as the flags
// say). 1 added.
int ScriptAddVariable(const char* name, const ScriptTypeEntry* type, Variable** array, int32_t* count, bool isStatic,
                      const ScriptArray* descriptor, uint32_t storageFlags, uint32_t line);
// Replaces the variable's tree by one value node: the current value (and
// the variable computed once), or for an array a node owning a copy of the
// descriptor (with its storage).
int ScriptVariableMakeValueNode(Variable* variable, const ScriptArray* descriptor);

int ScriptFunctionExists(ScriptRecord* script, const char* name);
int ScriptGlobalExists(ScriptRecord* script, const char* name);
int VariableArrayContains(const char* name, const Variable* array, int32_t count);
// Binary search over a sorted Functions array.
int ScriptFindFunction(const char* name, ScriptFunction* functions, int32_t count, ScriptFunction** out);
// Sort by Name (unsigned bytes); variables get Index = position.
void SortScriptVariables(Variable* array, int32_t count);
void SortScriptFunctions(ScriptFunction* array, int32_t count);
int ScriptBuildParamTable(ScriptFunction* function);

// Releases what a script variable owns (the record stays).
void ScriptFreeVariable(Variable* variable);
// Releases a function's locals, parameter table, code lines, texts and
// host data (the record stays).
void ScriptFreeFunction(ScriptFunction* function);
// Frees a module and everything in it.
void ScriptFreeModule(ScriptRecord* script);
