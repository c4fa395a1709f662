// Script services the expression compiler calls. They find nothing until
// the script language fills them in.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/token.h"

struct Variable;
struct ScriptRecord;
struct ScriptFunction;
struct ScriptArray;
struct ScriptList;

// A loaded script of that name in the host's sorted script list.
int ScriptFindByName(const char* name, ScriptList* list, uint32_t count, ScriptRecord** out);
// A name that names a loaded script: builds the call of its function (1),
// hands back the name of one of its globals in globalName (2, at most 511
// characters), or stores a message (-1). cursor moves past what it used.
int ParseScriptReference(ScriptRecord* script, uint32_t* cursor, TokenList* tokens, Variable* variable,
                         ExprNode* node, const ScriptContext* context, ExprNode* list, char* globalName,
                         uint32_t flags);
// The global of that name of a script (result 2 of ParseScriptReference);
// static globals report "static" through isStatic.
Variable* ScriptGlobalVariable(ScriptRecord* script, const char* name, int* isStatic);
const char* ScriptRecordName(const ScriptRecord* script);
// Stores (or with ERROR_CLEAR and no text clears) a script's error.
void ScriptErrorSet(ScriptRecord* script, const char* text, uint32_t level);

// A function of the context script's module.
int ScriptContextFindFunction(const ScriptContext* context, const char* name, ScriptFunction** out);
// A local of the context function, then a global of its script.
Variable* ScriptContextFindVariable(const ScriptContext* context, const char* name);
// Name, return type and parameter types (each parameter's Result type, at
// most 256) of a script function. 0 when unknown.
int ScriptFunctionSignature(const ScriptFunction* function, const char** name, uint32_t* returnType,
                            int32_t* parameterCount, uint32_t* parameterTypes);

// Element type and dimension count of a script array.
int ScriptArrayInfo(const ScriptArray* array, uint32_t* elementType, uint32_t* dimCount);
// A script array has at most three dimensions.
constexpr uint32_t SCRIPT_ARRAY_MAX_DIMS = 3;
// Reads the bracketed indices after an array name starting at the '[' at
// `open`: one token view per index into views (room for
// SCRIPT_ARRAY_MAX_DIMS; further indices are counted, not stored). 1 read,
// else a refusal code.
int ScriptArrayIndices(ScriptArray* array, TokenList* tokens, uint32_t open, uint32_t* used, TokenList* views,
                       uint32_t* count);
// Releases the storage (Data) of a script array descriptor.
void ScriptArrayReleaseData(ScriptArray* array);

struct CodeLineControl;
// First line of a code line's else branch.
Variable* CodeLineElseFirst(const CodeLineControl* control);
// Where a script function keeps its flags (low three bits: error level)
// and its error text. 0 when unknown.
int ScriptFunctionErrorStore(ScriptFunction* function, uint32_t** flags, char*** text);

// Frees every script, the sorted script list and the script argument
// stacks (shutdown).
void FreeAllScripts();

// Calls from the evaluator (script functions and arrays in expressions).
struct Arg;
struct ScriptArrayLayout;
// Runs a script function with the evaluated argument nodes of a call (NULL:
// no arguments) into result. 0 when it failed.
int32_t ComputeScript(ScriptFunction* function, ExprNode* arguments, Arg* result, Variable* variable,
                      uint32_t context);
// What element access needs of a script array descriptor. 0 unknown.
int ScriptArrayGetLayout(ScriptArray* array, ScriptArrayLayout* out);
