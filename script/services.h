// Script services the expression compiler and evaluator call: script and
// name look-ups, the script-level error store, function signatures and
// error stores, array descriptors, code-line else branches.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/token.h"

struct Variable;
struct ScriptRecord;
struct ScriptFunction;
struct ScriptArray;
struct ScriptList;
struct CodeLineControl;
struct ScriptArrayLayout;

// A loaded script of that name in the sorted script list (binary search
// over the list's own Count; the count argument is not used).
int ScriptFindByName(const char* name, ScriptList* list, uint32_t count, ScriptRecord** out);
// The global of that name of a script (result 2 of ParseScriptReference);
// static globals report "static" through isStatic.
Variable* ScriptGlobalVariable(ScriptRecord* script, const char* name, int* isStatic);
const char* ScriptRecordName(const ScriptRecord* script);
// Stores (or with ERROR_CLEAR and no text clears) a script's error and logs
// every text with its line and code (script/log.h).
void ScriptErrorSet(ScriptRecord* script, const char* text, uint32_t level, uint32_t line, uint32_t code);

// A function of the context script's module.
int ScriptContextFindFunction(const ScriptContext* context, const char* name, ScriptFunction** out);
// A local of the context function, then a global of its script.
Variable* ScriptContextFindVariable(const ScriptContext* context, const char* name);
// Name, return type and parameter types (each parameter's Result type, at
// most 256) of a script function. 0 when unknown.
int ScriptFunctionSignature(const ScriptFunction* function, const char** name, uint32_t* returnType,
                            int32_t* parameterCount, uint32_t* parameterTypes);
// Where a script function keeps its flags (low three bits: error level)
// and its error text. 0 when unknown.
int ScriptFunctionErrorStore(ScriptFunction* function, uint32_t** flags, char*** text);

// Element type and dimension count of a script array.
int ScriptArrayInfo(const ScriptArray* array, uint32_t* elementType, uint32_t* dimCount);
// A script array has at most three dimensions.
constexpr uint32_t SCRIPT_ARRAY_MAX_DIMS = 3;
// Reads the bracketed indices after an array name starting at the '[' at
// `open`: one token view per index into views (room for
// SCRIPT_ARRAY_MAX_DIMS). 1 read, else a refusal code.
int ScriptArrayIndices(ScriptArray* array, TokenList* tokens, uint32_t open, uint32_t* used, TokenList* views,
                       uint32_t* count);
// Releases the storage (Data) of a script array descriptor.
void ScriptArrayReleaseData(ScriptArray* array);
// What element access needs of a script array descriptor (Cursor points at
// the descriptor's own field). 0 unknown.
int ScriptArrayGetLayout(ScriptArray* array, ScriptArrayLayout* out);

// First line of a code line's else branch.
Variable* CodeLineElseFirst(const CodeLineControl* control);
