#include "script/pending.h"

int ScriptFindByName(const char*, ScriptList*, uint32_t, ScriptRecord** out) {
    if (out) *out = nullptr;
    return 0;
}

int ParseScriptReference(ScriptRecord*, uint32_t*, TokenList*, Variable*, ExprNode*, const ScriptContext*,
                         ExprNode*, char* globalName, uint32_t) {
    if (globalName) globalName[0] = 0;
    return -1;
}

Variable* ScriptGlobalVariable(ScriptRecord*, const char*, int* isStatic) {
    if (isStatic) *isStatic = 0;
    return nullptr;
}

const char* ScriptRecordName(const ScriptRecord*) { return ""; }

void ScriptErrorSet(ScriptRecord*, const char*, uint32_t) {}

int ScriptContextFindFunction(const ScriptContext*, const char*, ScriptFunction** out) {
    if (out) *out = nullptr;
    return 0;
}

Variable* ScriptContextFindVariable(const ScriptContext*, const char*) { return nullptr; }

int ScriptFunctionSignature(const ScriptFunction*, const char**, uint32_t*, int32_t*, uint32_t*) { return 0; }

int ScriptArrayInfo(const ScriptArray*, uint32_t*, uint32_t*) { return 0; }

int ScriptArrayIndices(ScriptArray*, TokenList*, uint32_t, uint32_t*, TokenList*, uint32_t* count) {
    if (count) *count = 0;
    return 0;
}

void ScriptArrayReleaseData(ScriptArray*) {}

Variable* CodeLineElseFirst(const CodeLineControl*) { return nullptr; }

int ScriptFunctionErrorStore(ScriptFunction*, uint32_t** flags, char*** text) {
    if (flags) *flags = nullptr;
    if (text) *text = nullptr;
    return 0;
}

void FreeAllScripts() {}

int32_t ComputeScript(ScriptFunction*, ExprNode*, Arg*, Variable*, uint32_t) { return 0; }

int ScriptArrayGetLayout(ScriptArray*, ScriptArrayLayout*) { return 0; }
