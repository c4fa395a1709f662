// The script services of script/services.h that are not array services.
#include "script/services.h"
#include <cstring>
#include "expr/varlist.h"
#include "host/script.h"
#include "script/declarations.h"

int ScriptFindByName(const char* name, ScriptList* list, uint32_t, ScriptRecord** out) {
    if (out) *out = nullptr;
    if (!name || !list || !list->Items || list->Count <= 0) return 0;
    int32_t lo = 0, hi = list->Count - 1;
    while (lo <= hi) {
        // With no list order to rely on, half the range could not be dropped, so Items must be
        // sorted by strcmp. With Count 5 the probes start at index 2 and then go to 0 or 3.
        int32_t mid = lo + (hi - lo) / 2;
        ScriptRecord* r = list->Items[mid];
        // A null record or one without a name compares as the empty string, so such entries have
        // to stand at the front of the list.
        int c = std::strcmp(name, r && r->Name ? r->Name : "");
        if (c == 0) {
            if (out) *out = r;
            return 1;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return 0;
}

Variable* ScriptGlobalVariable(ScriptRecord* script, const char* name, int* isStatic) {
    if (isStatic) *isStatic = 0;
    ScriptModule* m = script ? script->Module : nullptr;
    uint32_t index = 0;
    // The index is checked against GlobalCount even after a hit, before it is used as a subscript.
    // On a miss isStatic has already been set to 0.
    if (!m || !FindScriptGlobal(name, m->Globals, &index, m->GlobalCount) ||
        index >= static_cast<uint32_t>(m->GlobalCount))
        return nullptr;
    Variable* v = &m->Globals[index];
    if (isStatic) *isStatic = (v->Flags & ScriptVarStatic) ? 1 : 0;
    return v;
}

const char* ScriptRecordName(const ScriptRecord* script) { return script && script->Name ? script->Name : ""; }

int ScriptContextFindFunction(const ScriptContext* context, const char* name, ScriptFunction** out) {
    if (out) *out = nullptr;
    ScriptModule* m = context && context->Script ? context->Script->Module : nullptr;
    if (!m) return 0;
    return ScriptFindFunction(name, m->Functions, m->FunctionCount, out);
}

Variable* ScriptContextFindVariable(const ScriptContext* context, const char* name) {
    if (!context || !context->Function || !name) return nullptr;
    ScriptFunction* f = context->Function;
    uint32_t index = 0;
    // Locals are searched first, so a local hides a global of the same name.
    if (FindScriptGlobal(name, f->Locals, &index, f->LocalCount) && index < static_cast<uint32_t>(f->LocalCount))
        return &f->Locals[index];
    // The globals come from the script that owns the function, not from context->Script, which
    // ScriptContextFindFunction uses.
    ScriptModule* m = f->Owner ? f->Owner->Module : nullptr;
    if (m && FindScriptGlobal(name, m->Globals, &index, m->GlobalCount) && index < static_cast<uint32_t>(m->GlobalCount))
        return &m->Globals[index];
    return nullptr;
}

int ScriptFunctionSignature(const ScriptFunction* f, const char** name, uint32_t* returnType,
                            int32_t* parameterCount, uint32_t* parameterTypes) {
    if (!f) return 0;
    // These checks come before the first write, so a refused function leaves the outputs
    // untouched, and a parameterTypes array with room for 256 entries is large enough.
    if (f->ParameterCount < 0 || f->ParameterCount > 256 || (f->ParameterCount > 0 && !f->Parameters)) return 0;
    if (name) *name = f->Name;
    if (returnType) *returnType = f->ReturnType;
    if (parameterCount) *parameterCount = f->ParameterCount;
    // A null parameter entry is reported as a double, so the array keeps one type per parameter.
    if (parameterTypes)
        for (int32_t k = 0; k < f->ParameterCount; ++k)
            parameterTypes[k] = f->Parameters[k] ? f->Parameters[k]->Result.Type : QY_ARG_DOUBLE;
    return 1;
}

int ScriptFunctionErrorStore(ScriptFunction* function, uint32_t** flags, char*** text) {
    if (flags) *flags = nullptr;
    if (text) *text = nullptr;
    if (!function) return 0;
    // The caller gets the addresses of the function's own fields: writing through them changes the
    // function, and they are good only as long as it exists.
    if (flags) *flags = &function->Flags;
    if (text) *text = &function->ErrorText;
    return 1;
}

Variable* CodeLineElseFirst(const CodeLineControl* control) { return control ? control->ElseFirst : nullptr; }
