/*
 * Reads a script's declarations in two passes over its text and keeps them as records in the
 * script's module. ScriptParseGlobals goes first: it acts on directives, steps over brace blocks
 * and stores the globals. ScriptParseFunctions then stores the functions with their parameters and
 * body-level locals, and needs the first pass done because a function's name is checked against
 * the globals. Both read through PassReader and share ScriptParseDeclaration, which adds its
 * variables through ScriptAddVariable. While being filled, the tables are unsorted and may move;
 * each is sorted by name once complete, so lasting pointers into them must be taken after that.
 */
#include "script/declarations.h"
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>
#include "expr/compile.h"
#include "expr/entry.h"
#include "expr/eval_support.h"
#include "expr/tokenize.h"
#include "expr/types.h"
#include "expr/varlist.h"
#include "host/cstream_api.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/stream_published.h"
#include "script/arrays.h"
#include "script/body.h"
#include "script/grow.h"
#include "script/log.h"
#include "script/manager.h"
#include "script/preprocess.h"
#include "script/reader.h"
#include "script/tokens.h"

namespace {

// A null name counts as an empty one. The sorts and the binary search in ScriptFindFunction both
// go by this comparison; if only one of them used another order, the search would miss functions.
int CompareNames(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// Reorders records by Name, keeping equal names in their order.
template <class T>
void SortByName(T* array, int32_t count) {
    if (!array || count < 2) return;
    // Indices are sorted first and the records moved afterwards. The names b, a, b give the order
    // 1, 0, 2, so the two b's keep their places relative to each other.
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return CompareNames(array[a].Name, array[b].Name) < 0; });
    std::vector<T> sorted(static_cast<size_t>(count));
    // Records move as raw bytes, so the blocks they own go along with them and are neither
    // duplicated nor freed. A record pointer held from before the sort may now show a different
    // record.
    for (int32_t i = 0; i < count; ++i) std::memcpy(static_cast<void*>(&sorted[i]), &array[order[i]], sizeof(T));
    std::memcpy(static_cast<void*>(array), sorted.data(), sizeof(T) * static_cast<size_t>(count));
}

// The statement buffer of one pass, and the running line.
struct PassReader {
    ScriptRecord* Script;
    std::vector<char> Buffer = std::vector<char>(SCRIPT_STATEMENT_SIZE, 0);
    uint32_t Line = 1;
    uint32_t At = 1;  // line of the last statement's first character

    // Every pass starts again at the top of the text, which is what lets Line start at 1.
    explicit PassReader(ScriptRecord* script) : Script(script) { cstream::bbrewind(script->Stream); }
    int Next() {
        uint32_t before = 0, inside = 0;
        int kind = ScriptReadStatement(Script->Stream, Buffer.data(), &before, &inside);
        At = Line + before;
        Line = At + inside;
        return kind;
    }
    char* Text() { return Buffer.data(); }
    // Reports the code at the statement's line; the pass then fails.
    int Fail(uint32_t code) {
        // Reporting comes before the compiled data is given up. The 0 lets a pass return this call
        // directly.
        ScriptReport(Script, At, code);
        ScriptFreeCompiled(Script);
        return 0;
    }
};

bool IsStatic(const char* word) { return std::strcmp(word, "static") == 0; }

// The end of a scalar initializer: the next ',' outside parentheses, or
// the end. 0 when its parentheses do not balance.
bool InitializerEnd(const TokenList* t, uint32_t from, uint32_t* end) {
    // For "f(1, 2), b" with from at f, the comma at from + 3 is met at depth 1 and passed over;
    // the one at from + 6 is met at depth 0 and ends the initializer.
    int64_t depth = 0;
    uint32_t k = from;
    for (; k < t->Count; ++k) {
        uint32_t kind = t->Items[k].Kind;
        if (kind == TOKEN_OPEN_PAREN) {
            ++depth;
        } else if (kind == TOKEN_CLOSE_PAREN) {
            // A ')' with nothing open is refused at once. If it were counted below zero, a later
            // '(' could bring the depth back to 0 and hide it.
            if (depth == 0) return false;
            --depth;
        } else if (kind == TOKEN_COMMA && depth == 0) {
            break;
        }
    }
    *end = k;
    return depth == 0;
}

// Compiles tokens [from, end) as the variable's initializer in the
// script's context, computes it once and keeps the value in a value node.
// 1 done; 0 refused: a compile failure without a message of its own (the
// pass reports it), a computation that left an error with 1048.
int CompileInitializer(ScriptRecord* script, Variable* v, const TokenList* t, uint32_t from, uint32_t end,
                       uint32_t line) {
    // The view only borrows the items of t, from the token at from up to but not including end, so
    // it is not freed here.
    TokenList view{};
    view.Source = t->Source;
    view.Items = &t->Items[from];
    view.Count = end - from;
    // The value node that ScriptAddVariable made has to go first, because v->Root takes the tree
    // to be compiled.
    DestroyExpressionTree(&v->Root);
    auto* root = static_cast<ExprNode*>(HostAllocBlock(1, sizeof(ExprNode)));
    if (!root) {
        ReportOutOfMemory();
        return 0;
    }
    v->Root = root;
    const uint32_t declared = v->Result.Type;
    // A dyna variable takes whatever type its value has.
    uint32_t kind = declared == QY_ARG_GLOBAL ? QY_ARG_EXPRESSION : declared;
    ScriptContext context{script, nullptr};
    int compiled = CompileTokenRange(v, root, &view, kind, &context, 0);
    if (compiled) ComputeScriptExpression(v, 0);
    uint32_t level = v->Flags & VARIABLE_ERROR_MASK;
    bool erred = compiled && (level == ERROR_COMPILE || level == ERROR_RUNTIME);
    if (!compiled || erred) {
        // The text is released before the bytes that refer to it are cleared. The declared type is
        // put back because compiling or computing may have changed it, and the value node made
        // below takes its type from the result.
        ReleaseArgText(v->Result);
        std::memset(ArgValueBytes(v->Result), 0, kArgValueSize);
        v->Result.Type = declared;
        v->Value = 0.0;
    }
    // The tree goes in any case: it may point into records that move.
    int made = ScriptVariableMakeValueNode(v, nullptr);
    if (erred) ScriptReport(script, line, SE_INIT_INCOMPATIBLE, v->Name);
    return compiled && !erred ? made : 0;
}

// The type of a declaration ([static] type ...): 1 and the first
// declarator's token, 0 not a declaration (nothing to do), -1 refused.
int DeclarationType(ScriptRecord* script, const TokenList* t, uint32_t line, const ScriptTypeEntry** type,
                    bool* isStatic, uint32_t* first) {
    const char* word = TokenName(t, 0);
    *isStatic = false;
    if (ScriptTypeLookup(word, type)) {
        *first = 1;
    } else if (IsStatic(word)) {
        if (!ScriptTypeLookup(TokenName(t, 1), type)) {
            ScriptReport(script, line, SE_DECL_STATIC_TYPE);
            return -1;
        }
        *isStatic = true;
        *first = 2;
    } else {
        ScriptReport(script, line, SE_DECL_TYPE);
        return -1;
    }
    // A '(' after a name before any '=' makes a function prototype.
    for (uint32_t k = 1; k < t->Count; ++k) {
        // "double x = (1 + 2)" stops at the '=' before its parenthesis is seen. "double f(double
        // a)" reaches the '(' at token 2, right after the name f, and returns 0, so a prototype
        // passes without making a variable.
        if (TokenIsOperator(t, k, OP_ASSIGN)) break;
        if (t->Items[k].Kind != TOKEN_OPEN_PAREN) continue;
        if (t->Items[k - 1].Kind == TOKEN_NAME) return 0;
        ScriptReport(script, line, SE_DECL_PARENTHESES);
        return -1;
    }
    if (t->Count == 1) {
        ScriptReport(script, line, SE_DECL_NO_NAME);
        return -1;
    }
    return *first < t->Count ? 1 : 0;
}

// An array declarator at tokens[i] (its name); *next the token after its
// separator.
int ArrayDeclarator(ScriptRecord* script, TokenList* t, uint32_t i, const ScriptTypeEntry* type, bool isStatic,
                    Variable** array, int32_t* count, uint32_t storage, uint32_t line, uint32_t* next) {
    const char* name = TokenName(t, i);
    ScriptArray descriptor{};
    uint32_t used = 0;
    int r = ScriptParseArrayDimensions(&descriptor, type, t, i + 1, &used);
    if (r != ARRAY_READ) {
        ScriptReport(script, line, ScriptDimensionErrorCode(r));
        return 0;
    }
    // For "double a[3], b" the name a is token 1 and the dimension uses 3 tokens, so j is 5, the
    // comma, and without an initializer the next declarator starts at 6.
    uint32_t j = i + 1 + used;
    bool initializer = TokenIsOperator(t, j, OP_ASSIGN);
    if (initializer && !TokenIsKind(t, j + 1, TOKEN_OPEN_BRACE)) {
        ScriptReport(script, line, SE_DECL_ARRAY_ASSIGN);
        return 0;
    }
    // A total of 0 gets no storage in ScriptAddVariable, so a list would have nothing to fill.
    if (initializer && descriptor.Total == 0) {
        ScriptReport(script, line, SE_INIT_SYNTAX);
        return 0;
    }
    // This must be set before ScriptAddVariable, which allocates array data only for static,
    // persistent or initialized variables. Without it a plain local array would have no storage
    // for the list.
    if (initializer) storage |= SCRIPT_STORAGE_INIT_DATA;
    if (!ScriptAddVariable(name, type, array, count, isStatic, &descriptor, storage, line)) return 0;
    if (!initializer) {
        *next = j + 1;
        return 1;
    }
    // The local descriptor has no data; the storage belongs to the copy held by the variable's
    // value node, so the list is read into that one. The record is taken through *array only now,
    // as adding it may have moved the table.
    ScriptArray* a = ScriptVariableArray(&(*array)[*count - 1]);
    uint32_t listUsed = 0;
    r = ScriptParseArrayInitializer(a, type, t, j + 1, &listUsed);
    if (r != ARRAY_READ) {
        ScriptReport(script, line, ScriptInitializerErrorCode(r), name);
        return 0;
    }
    *next = j + 1 + listUsed + 1;
    return 1;
}

// A scalar declarator with '=' at tokens[i + 1].
int InitializedDeclarator(ScriptRecord* script, TokenList* t, uint32_t i, const ScriptTypeEntry* type,
                          bool isStatic, Variable** array, int32_t* count, uint32_t storage, uint32_t line,
                          uint32_t* next) {
    // Steps over the name and the '=' to the first token of the value.
    uint32_t from = i + 2;
    if (from >= t->Count) {
        ScriptReport(script, line, SE_INIT_NOTHING);
        return 0;
    }
    if (t->Items[from].Kind == TOKEN_COMMA) {
        ScriptReport(script, line, SE_INIT_COMMA);
        return 0;
    }
    uint32_t end = from;
    if (!InitializerEnd(t, from, &end)) {
        ScriptReport(script, line, SE_INIT_PARENTHESES);
        return 0;
    }
    // The variable is added before its initializer is compiled, because the tree and its value
    // need a record to live in. If compiling fails, the variable stays counted in the table and
    // the whole pass fails.
    if (!ScriptAddVariable(TokenName(t, i), type, array, count, isStatic, nullptr, storage, line)) return 0;
    if (!CompileInitializer(script, &(*array)[*count - 1], t, from, end, line)) return 0;
    *next = end + 1;
    return 1;
}

}  // namespace

// Frees what the record owns but not the record itself, which is an element of its owner's array.
void ScriptFreeVariable(Variable* v) {
    if (!v) return;
    DestroyExpressionTree(&v->Root);
    TokenizeFree(&v->Tokens);
    ReleaseArgText(v->Result);
    HostFreeBlock(v->Name);
    HostFreeBlock(v->Expression);
    HostFreeBlock(v->ErrorText);
    v->Name = v->Expression = v->ErrorText = nullptr;
}

// Parameters is freed as a bare block: its entries point into Locals, whose variables the loop has
// already freed.
void ScriptFreeFunction(ScriptFunction* f) {
    if (!f) return;
    ScriptFreeCodeLines(f);
    for (int32_t i = 0; i < f->LocalCount; ++i) ScriptFreeVariable(&f->Locals[i]);
    HostFreeBlock(f->Locals);
    f->Locals = nullptr;
    f->LocalCount = 0;
    HostFreeBlock(f->Parameters);
    f->Parameters = nullptr;
    f->ParameterCount = 0;
    ReleaseArgText(f->Result);
    HostFreeBlock(f->Name);
    HostFreeBlock(f->ErrorText);
    f->Name = f->ErrorText = nullptr;
    if (qyDataInstanceFreeAll) qyDataInstanceFreeAll(f);
}

// The contents of each array go before the array's own block, and the module's block goes last.
// Module is then null, so a second call returns at the first check.
void ScriptFreeModule(ScriptRecord* script) {
    ScriptModule* m = script ? script->Module : nullptr;
    if (!m) return;
    ScriptFreeDefines(script);
    for (int32_t i = 0; i < m->GlobalCount; ++i) ScriptFreeVariable(&m->Globals[i]);
    HostFreeBlock(m->Globals);
    for (int32_t i = 0; i < m->FunctionCount; ++i) ScriptFreeFunction(&m->Functions[i]);
    HostFreeBlock(m->Functions);
    HostFreeBlock(m);
    script->Module = nullptr;
}

// The search is linear because declarations ask it while the table is still being filled and not
// yet sorted. A null array counts as empty.
int VariableArrayContains(const char* name, const Variable* array, int32_t count) {
    for (int32_t i = 0; array && i < count; ++i)
        if (CompareNames(array[i].Name, name) == 0) return 1;
    return 0;
}

int ScriptGlobalExists(ScriptRecord* script, const char* name) {
    ScriptModule* m = script ? script->Module : nullptr;
    return m ? VariableArrayContains(name, m->Globals, m->GlobalCount) : 0;
}

// Functions are sorted only at the end of the second pass, while headers ask this during it, so a
// binary search would not do here.
int ScriptFunctionExists(ScriptRecord* script, const char* name) {
    ScriptModule* m = script ? script->Module : nullptr;
    for (int32_t i = 0; m && i < m->FunctionCount; ++i)
        if (CompareNames(m->Functions[i].Name, name) == 0) return 1;
    return 0;
}

// Needs the array in the order SortScriptFunctions gives; in an unsorted one an existing name can
// be missed. With 5 records the first look is at index 2, and a smaller name then leaves 0 to 1. A
// count of 0 makes hi -1, so the loop does not run.
int ScriptFindFunction(const char* name, ScriptFunction* functions, int32_t count, ScriptFunction** out) {
    if (out) *out = nullptr;
    if (!name || !functions) return 0;
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = CompareNames(name, functions[mid].Name);
        if (c == 0) {
            if (out) *out = &functions[mid];
            return 1;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return 0;
}

// Index is written anew after the move, so that it equals the variable's position in the sorted
// array.
void SortScriptVariables(Variable* array, int32_t count) {
    SortByName(array, count);
    for (int32_t i = 0; array && i < count; ++i) array[i].Index = static_cast<uint32_t>(i);
}

// Locals and Parameters are separate blocks that the function record only points to, so a
// parameter table built before this sort still holds afterwards.
void SortScriptFunctions(ScriptFunction* array, int32_t count) { SortByName(array, count); }

// Builds the list of parameters in the order of the declaration, as pointers into Locals. Any
// earlier table is dropped first, and a function without parameters succeeds with a null table.
int ScriptBuildParamTable(ScriptFunction* f) {
    if (!f) return 0;
    HostFreeBlock(f->Parameters);
    f->Parameters = nullptr;
    if (f->ParameterCount <= 0) return 1;
    auto* table = static_cast<Variable**>(HostAllocBlock(static_cast<uint64_t>(f->ParameterCount), sizeof(Variable*)));
    if (!table) {
        ReportOutOfMemory();
        return 0;
    }
    for (int32_t i = 0; i < f->LocalCount; ++i) {
        Variable& v = f->Locals[i];
        if (!(v.Flags & ScriptVarParameter) || v.ParameterSlot < SCRIPT_PARAMETER_SLOT) continue;
        // Sorting the locals loses the parameter order, and the slot brings it back. For (double
        // b, double a) the sorted locals are a and b, with a at offset 1 and b at offset 0, so the
        // table reads b, a.
        uint32_t k = v.ParameterSlot - SCRIPT_PARAMETER_SLOT;
        if (k < static_cast<uint32_t>(f->ParameterCount)) table[k] = &v;
    }
    f->Parameters = table;
    return 1;
}

// Replaces v->Root with a single node that holds either the variable's present value or a copy of
// the array descriptor. The node is complete before the old tree is destroyed, so running out of
// memory leaves the old tree in place. On success the node owns the descriptor's Data; on failure
// it still belongs to the caller.
int ScriptVariableMakeValueNode(Variable* v, const ScriptArray* descriptor) {
    if (!v) return 0;
    auto* node = static_cast<ExprNode*>(HostAllocBlock(1, sizeof(ExprNode)));
    if (!node) {
        ReportOutOfMemory();
        return 0;
    }
    if (descriptor) {
        auto* copy = static_cast<ScriptArray*>(HostAllocBlock(1, sizeof(ScriptArray)));
        if (!copy) {
            HostFreeBlock(node);
            ReportOutOfMemory();
            return 0;
        }
        *copy = *descriptor;
        node->Kind = QY_ARG_ARRAY;
        node->ResultType = descriptor->Type;
        node->Flags = NODE_OWNS_VALUE | NODE_OWNS_ARRAY_DATA;
        ValueSet<void*>(node->Value, copy);
        v->Result.Type = descriptor->Type;
    } else {
        node->Kind = static_cast<uint8_t>(v->Result.Type);
        node->ResultType = v->Result.Type;
        std::memcpy(node->Value, ArgValueBytes(v->Result), sizeof node->Value);
        const char* text = IsTextType(v->Result.Type) ? ArgText(v->Result) : nullptr;
        if (text) {
            // The node keeps a text of its own: the variable's may change.
            char* copy = HostStrDup(text);
            if (!copy) {
                HostFreeBlock(node);
                ReportOutOfMemory();
                return 0;
            }
            ValueSet<char*>(node->Value, copy);
            node->Flags = NODE_OWNS_VALUE | NODE_OWNS_TEXT;
        }
    }
    DestroyExpressionTree(&v->Root);
    v->Root = node;
    if (!descriptor) ComputeExpression(v);
    return 1;
}

// Fills the slot just past the counted records and raises the count only when everything has
// succeeded, so lookups do not see a refused variable. The name is copied because the tokens last
// no longer than their statement. The table may move here, so callers must take the record afresh
// at *count - 1.
int ScriptAddVariable(const char* name, const ScriptTypeEntry* type, Variable** array, int32_t* count, bool isStatic,
                      const ScriptArray* descriptor, uint32_t storageFlags, uint32_t line) {
    if (!name || !type || !array || !count) return 0;
    if (!GrowRecords(array, *count)) {
        ReportOutOfMemory();
        return 0;
    }
    Variable& v = (*array)[*count];
    v.SourceLine = line;
    v.Result.Type = type->Type;
    if (isStatic) v.Flags |= ScriptVarStatic;
    if (storageFlags & SCRIPT_STORAGE_PERSISTENT) v.Flags |= ScriptVarPersistent;
    if (storageFlags & SCRIPT_STORAGE_INIT_DATA) v.Flags |= ScriptVarInitData;
    if (type->Type != QY_ARG_GLOBAL) v.Result.Flags |= ARG_FLAG_DECLARED_TYPE;
    v.Name = HostStrDup(name);
    if (!v.Name) {
        ReportOutOfMemory();
        return 0;
    }
    ScriptArray a{};
    if (descriptor) {
        a = *descriptor;
        // Such arrays get their storage now. Others, such as a plain local array, keep a
        // descriptor without data, and a total of 0 is accepted without storage in either case.
        bool stored = v.Flags & (ScriptVarStatic | ScriptVarPersistent | ScriptVarInitData);
        if (stored && a.Total != 0) {
            // Widened before multiplying, so that a large array does not wrap round to a small
            // block. 10 elements of 8 bytes take 80.
            uint64_t bytes = static_cast<uint64_t>(a.Total) * a.ElementSize;
            a.Data = bytes ? static_cast<uint8_t*>(HostAllocBlock(1, bytes)) : nullptr;
            if (!a.Data) {
                if (bytes) ReportOutOfMemory();
                ScriptFreeVariable(&v);
                return 0;
            }
            a.Cursor = a.Data;
        }
    }
    if (!ScriptVariableMakeValueNode(&v, descriptor ? &a : nullptr)) {
        // The value node takes over the data only on success, so at this point it is still held
        // here alone.
        HostFreeBlock(a.Data);
        ScriptFreeVariable(&v);
        return 0;
    }
    *count += 1;
    return 1;
}

// Each round starts with i on a declarator's name and leaves it past the separator. In "double a,
// b = 2" a is token 1 and gives 3; the value of b ends at 6 and gives 7, past the 6 tokens, which
// ends the loop. A statement that does not start with a name, or is a prototype, returns 1 and
// adds nothing.
int ScriptParseDeclaration(ScriptRecord* script, TokenList* t, Variable** array, int32_t* count,
                           uint32_t storageFlags, uint32_t line) {
    if (!t || !TokenIsKind(t, 0, TOKEN_NAME)) return 1;
    const ScriptTypeEntry* type = nullptr;
    bool isStatic = false;
    uint32_t i = 0;
    int r = DeclarationType(script, t, line, &type, &isStatic, &i);
    if (r <= 0) return r == 0 ? 1 : 0;
    while (i < t->Count) {
        if (!TokenIsKind(t, i, TOKEN_NAME)) {
            ScriptReport(script, line, t->Items[i].Kind == TOKEN_COMMA ? SE_DECL_COMMA : SE_DECL_NOT_NAME);
            return 0;
        }
        // Only the table being filled is checked, so a local may share its name with a global. It
        // may not repeat a parameter of its function, since parameters are already among the
        // locals.
        if (VariableArrayContains(TokenName(t, i), *array, *count)) {
            ScriptReport(script, line, SE_DECL_EXISTS);
            return 0;
        }
        uint32_t next = i + 2;
        int ok;
        if (TokenIsKind(t, i + 1, TOKEN_OPEN_BRACKET))
            ok = ArrayDeclarator(script, t, i, type, isStatic, array, count, storageFlags, line, &next);
        else if (TokenIsOperator(t, i + 1, OP_ASSIGN))
            ok = InitializedDeclarator(script, t, i, type, isStatic, array, count, storageFlags, line, &next);
        else
            ok = ScriptAddVariable(TokenName(t, i), type, array, count, isStatic, nullptr, storageFlags, line);
        if (!ok) return 0;
        i = next;
    }
    ScriptErrorSet(script, nullptr, ERROR_CLEAR, 0, 0);
    return 1;
}

int ScriptFunctionAdd(ScriptRecord* script, const char* name, const ScriptTypeEntry* type, TokenList* t,
                      uint32_t first, uint32_t line, int32_t* index) {
    ScriptModule* m = script ? script->Module : nullptr;
    if (!m || !name || !type || !t) return 0;
    if (!GrowRecords(&m->Functions, m->FunctionCount)) {
        ReportOutOfMemory();
        return 0;
    }
    // The bound includes FunctionCount itself, so the new slot is tagged along with the older
    // records.
    for (int32_t i = 0; i <= m->FunctionCount; ++i) m->Functions[i].Tag = TAG_SCRIPT_FUNCTION;
    ScriptFunction& f = m->Functions[m->FunctionCount];
    f.Owner = script;
    f.ReturnType = type->Type;
    f.HeaderLine = line;
    ResetArgValue(&f.Result);
    f.Name = HostStrDup(name);
    if (!f.Name) {
        ReportOutOfMemory();
        return 0;
    }
    // Counted before the arguments are read: if one of them is refused, the unfinished function is
    // part of the module, and ScriptFreeModule frees it with the parameters added so far.
    m->FunctionCount += 1;
    if (index) *index = m->FunctionCount - 1;

    uint32_t i = first;
    if (i >= t->Count) {
        ScriptReport(script, line, SE_ARG_NO_LIST, name);
        return 0;
    }
    if (t->Items[i].Kind != TOKEN_OPEN_PAREN) {
        ScriptReport(script, line, SE_ARG_BEFORE_PAREN, name);
        return 0;
    }
    ++i;
    if (i >= t->Count || t->Items[i].Kind == TOKEN_CLOSE_PAREN) return 1;
    for (int k = 1;; ++k) {
        // A comma right before the ')' also ends here: in "(double a,)" the next token is not a
        // name, so the list is refused.
        if (!TokenIsKind(t, i, TOKEN_NAME)) {
            ScriptReport(script, line, SE_ARG_NOT_TYPE, name);
            return 0;
        }
        const char* word = TokenName(t, i);
        const ScriptTypeEntry* argType = nullptr;
        if (IsStatic(word)) {
            ScriptReport(script, line, SE_ARG_STATIC, k, name);
            return 0;
        }
        if (!ScriptTypeLookup(word, &argType)) {
            ScriptReport(script, line, SE_ARG_UNKNOWN_TYPE, k, name, word);
            return 0;
        }
        if (!TokenIsKind(t, i + 1, TOKEN_NAME)) {
            ScriptReport(script, line, SE_ARG_NOT_NAME, word, k);
            return 0;
        }
        ScriptFunction& fn = m->Functions[m->FunctionCount - 1];
        if (!ScriptAddVariable(TokenName(t, i + 1), argType, &fn.Locals, &fn.LocalCount, false, nullptr,
                               SCRIPT_STORAGE_PERSISTENT, line)) {
            ScriptReport(script, line, SE_ARG_LOCALS, name);
            return 0;
        }
        uint32_t after = i + 2;
        if (!TokenIsKind(t, after, TOKEN_COMMA) && !TokenIsKind(t, after, TOKEN_CLOSE_PAREN)) {
            ScriptReport(script, line, SE_ARG_BAD_FOLLOWER, k, name);
            return 0;
        }
        Variable& parameter = fn.Locals[fn.LocalCount - 1];
        parameter.Flags |= ScriptVarParameter;
        // The first parameter gets SCRIPT_PARAMETER_SLOT itself, the second that plus 1.
        // ScriptBuildParamTable subtracts the base again to find the place in the list.
        parameter.ParameterSlot = SCRIPT_PARAMETER_SLOT + static_cast<uint32_t>(fn.ParameterCount);
        fn.ParameterCount += 1;
        if (t->Items[after].Kind == TOKEN_CLOSE_PAREN) return 1;
        i = after + 1;
    }
}

// The checks made here come before ScriptFunctionAdd, so a header they refuse leaves the function
// table as it was.
int ScriptParseFunctionHeader(ScriptRecord* script, TokenList* t, uint32_t line, int32_t* index) {
    uint32_t n = t ? t->Count : 0;
    if (n == 0 || !TokenIsKind(t, 0, TOKEN_NAME)) {
        ScriptReport(script, line, SE_HEADER_BRACE);
        return 0;
    }
    const ScriptTypeEntry* type = nullptr;
    if (!ScriptTypeLookup(TokenName(t, 0), &type)) {
        ScriptReport(script, line, SE_HEADER_RETURN_TYPE);
        return 0;
    }
    // Four tokens are the least a header can have: type, name, '(' and ')'.
    if (n < 4 || !TokenIsKind(t, 1, TOKEN_NAME)) {
        ScriptReport(script, line, SE_HEADER_ILLEGAL);
        return 0;
    }
    int64_t depth = 0;
    bool first = true;
    // The loop stops as soon as the depth is negative, so a later '(' cannot make up for a ')' too
    // many. In "double f(double a))" the depth goes 1, 0, -1.
    for (uint32_t k = 2; k < n && depth >= 0; ++k) {
        uint32_t kind = t->Items[k].Kind;
        if (kind == TOKEN_OPEN_PAREN) {
            if (first && t->Items[k - 1].Kind != TOKEN_NAME) {
                ScriptReport(script, line, SE_HEADER_NO_NAME);
                return 0;
            }
            first = false;
            ++depth;
        } else if (kind == TOKEN_CLOSE_PAREN) {
            --depth;
        }
    }
    if (depth > 0) {
        ScriptReport(script, line, SE_HEADER_OPEN);
        return 0;
    }
    if (depth < 0) {
        ScriptReport(script, line, SE_HEADER_CLOSE);
        return 0;
    }
    const char* name = TokenName(t, 1);
    // The name alone decides, whatever the parameters are, so ScriptFindFunction has at most one
    // match.
    if (ScriptFunctionExists(script, name)) {
        ScriptReport(script, line, SE_HEADER_DUPLICATE, name);
        return 0;
    }
    if (ScriptGlobalExists(script, name)) {
        ScriptReport(script, line, SE_HEADER_IS_GLOBAL, name);
        return 0;
    }
    if (!ScriptFunctionAdd(script, name, type, t, 2, line, index)) {
        ScriptReport(script, line, SE_HEADER_INCORRECT, name);
        return 0;
    }
    return 1;
}

int ScriptParseGlobals(ScriptRecord* script) {
    if (!script || !script->Module) return 0;
    PassReader pass(script);
    for (;;) {
        int kind = pass.Next();
        switch (kind) {
            case STATEMENT_REFUSED: return pass.Fail(SE_PASS1_TOKEN);
            case STATEMENT_END: {
                ScriptModule* m = script->Module;
                // Sorted only when no more globals can come. The records may move now because
                // CompileInitializer has left a value node in place of each compiled tree.
                SortScriptVariables(m->Globals, m->GlobalCount);
                return 1;
            }
            case STATEMENT_SEMICOLON: {
                // Preprocessing has to come before tokenizing, since the tokens are made from the
                // same buffer.
                if (!ScriptPreprocessStatement(script, pass.Text(), pass.At)) return pass.Fail(SE_PASS1_PREPROCESS);
                ScopedTokens tokens(pass.Text());
                if (!tokens.Ok()) return pass.Fail(SE_PASS1_TOKEN);
                ScriptModule* m = script->Module;
                if (!ScriptParseDeclaration(script, &tokens.List, &m->Globals, &m->GlobalCount,
                                            SCRIPT_STORAGE_PERSISTENT, pass.At))
                    return pass.Fail(SE_PASS1_ASSIGNMENT);
                break;
            }
            case STATEMENT_BLOCK:
                // Function bodies are passed over whole, which keeps their locals out of the
                // globals. The running line is handed along so that later statements are still
                // reported at the right place.
                if (!ScriptSkipBraceBlock(script->Stream, &pass.Line)) return pass.Fail(SE_PASS1_BRACE);
                break;
            case STATEMENT_DIRECTIVE:
                if (!ScriptDirective(script, pass.Text(), pass.At)) {
                    ScriptFreeCompiled(script);
                    return 0;
                }
                break;
            default: break;
        }
    }
}

namespace {

// Closes the body of function f: locals sorted, parameter table built.
int EndBody(ScriptFunction* f) {
    // The sort must come first: the parameter table points into Locals, and sorting afterwards
    // would put other variables at those places.
    SortScriptVariables(f->Locals, f->LocalCount);
    return ScriptBuildParamTable(f);
}

// A statement of kind 1 inside a body: declarations of locals.
int ParseBodyStatement(PassReader& pass, ScriptFunction* f) {
    ScriptRecord* script = pass.Script;
    if (!ScriptPreprocessStatement(script, pass.Text(), pass.At)) return pass.Fail(SE_PASS2_PREPROCESS);
    ScopedTokens tokens(pass.Text());
    if (!tokens.Ok()) return pass.Fail(SE_PASS2_TOKEN);
    const char* word = TokenName(&tokens.List, 0);
    // Only statements that open with a type, or with static and a type, declare something; the
    // rest return 1 and are left alone. The storage flags are 0, so an array that is neither
    // static nor initialized gets no data here.
    if (ScriptTypeLookup(word, nullptr)) {
        if (!ScriptParseDeclaration(script, &tokens.List, &f->Locals, &f->LocalCount, 0, pass.At))
            return pass.Fail(SE_PASS2_LOCAL);
    } else if (IsStatic(word) && tokens.Count() >= 2 && ScriptTypeLookup(TokenName(&tokens.List, 1), nullptr)) {
        if (!ScriptParseDeclaration(script, &tokens.List, &f->Locals, &f->LocalCount, 0, pass.At))
            return pass.Fail(SE_PASS2_STATIC_LOCAL);
    }
    return 1;
}

}  // namespace

int ScriptParseFunctions(ScriptRecord* script) {
    if (!script || !script->Module) return 0;
    PassReader pass(script);
    bool inBody = false;
    bool bodyLinePending = false;
    int32_t current = -1;
    // The function is looked up by index on each use instead of being held by pointer, because
    // adding another function may move the table.
    auto function = [&]() -> ScriptFunction* {
        ScriptModule* m = script->Module;
        return m && current >= 0 && current < m->FunctionCount ? &m->Functions[current] : nullptr;
    };
    for (;;) {
        int kind = pass.Next();
        if (bodyLinePending && (inBody || kind == STATEMENT_BLOCK) && function()) {
            function()->BodyLine = pass.At;
            bodyLinePending = false;
        }
        switch (kind) {
            case STATEMENT_REFUSED: return pass.Fail(inBody ? SE_PASS2_TOKEN : SE_PASS2_HEADER_TOKEN);
            case STATEMENT_END: {
                // A body the text ends in is closed like any other.
                if (inBody && function() && !EndBody(function())) {
                    ScriptFreeCompiled(script);
                    return 0;
                }
                ScriptModule* m = script->Module;
                // After this sort the index in current may name a different function, so it must
                // come last.
                SortScriptFunctions(m->Functions, m->FunctionCount);
                return 1;
            }
            case STATEMENT_BLOCK: {
                if (!ScriptPreprocessStatement(script, pass.Text(), pass.At))
                    return pass.Fail(inBody ? SE_PASS2_PREPROCESS : SE_PASS2_HEADER_PREPROCESS);
                if (inBody) {
                    // Nested blocks are stepped over, so a declaration inside one does not become
                    // a local; only those at the body's own level do.
                    if (!ScriptSkipBraceBlock(script->Stream, &pass.Line)) return pass.Fail(SE_PASS2_BLOCK_BRACE);
                    break;
                }
                uint32_t position = 0, scratch = 0;
                cstream::bbgetpos(script->Stream, &position);
                // A trial run that makes sure the body closes before the function is added. It
                // counts lines into scratch, not pass.Line, because the stream is set back and the
                // same text is then read statement by statement.
                if (!ScriptSkipBraceBlock(script->Stream, &scratch)) return pass.Fail(SE_PASS2_BODY_BRACE);
                cstream::bbsetpos(script->Stream, &position);
                ScopedTokens tokens(pass.Text());
                if (!tokens.Ok()) return pass.Fail(SE_PASS2_HEADER_TOKEN);
                int32_t index = -1;
                if (!ScriptParseFunctionHeader(script, &tokens.List, pass.At, &index))
                    return pass.Fail(SE_PASS2_FUNCTION);
                current = index;
                function()->BodyPosition = position;
                inBody = true;
                bodyLinePending = true;
                break;
            }
            case STATEMENT_CLOSE:
                // The skipped blocks take their own closing braces with them, so a '}' seen here
                // either ends the current body or has no opening brace.
                if (!inBody) return pass.Fail(SE_PASS2_EARLY_CLOSE);
                if (!function()) return pass.Fail(SE_PASS2_NO_FUNCTION);
                if (!EndBody(function())) {
                    ScriptFreeCompiled(script);
                    return 0;
                }
                inBody = false;
                break;
            case STATEMENT_SEMICOLON:
                // Outside a body these statements are skipped, as the first pass has dealt with
                // them. On a refusal ParseBodyStatement has already called Fail, so 0 is returned
                // as it is.
                if (inBody && function() && !ParseBodyStatement(pass, function())) return 0;
                break;
            // Directives come here too and are ignored, because the first pass has already acted
            // on them.
            default: break;
        }
    }
}
