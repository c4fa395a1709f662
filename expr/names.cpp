/*
 * Turns a name in an expression into a node. ParseNameNode tries, in this order, a host function,
 * a function of the current script, a script by its name (alone or as script.name) and at last a
 * constant or variable. Host and script calls meet in BuildCall, which finds the closing
 * parenthesis, checks that the packed arguments fit and has them compiled by the functions of
 * expr/hostfunc.cpp. On success the cursor has moved past the tokens used and the node's type is
 * merged into the list node of the surrounding expression; most failures store a message on the
 * variable.
 */
#include "expr/names.h"
#include <cstdio>
#include <cstring>
#include <vector>
#include "expr/compile.h"
#include "expr/constants.h"
#include "expr/hostfunc.h"
#include "expr/types.h"
#include "expr/varlist.h"
#include "host/script.h"
#include "mode/host.h"
#include "script/declarations.h"
#include "script/pending.h"
#include "script/types.h"

namespace {

// Messages of name resolution and call building.
constexpr struct {
    const char* TypeOutsideScript = "Type identifier '%s' may only be used within scripts.";
    const char* ScriptInvalid = "Script Invalid.";
    const char* NotFound = "Token '%s' not found or invalid";
    const char* VariableType = "Variable '%s' returning a value incompatible with a previous operand.";
    const char* ArrayNoIndices = "Token '%s' is an array missing one or more indices";
    const char* ArrayBadIndices = "Token '%s' is an array with missing or illegal indices";
    const char* ArrayTooFew = "Token '%s' is an array with too few dimensions";
    const char* ArrayTooMany = "Token '%s' is an array with too many dimensions";
    const char* ArrayFailed = "array '%s' incorrect/incalid arguments";
    const char* ArrayType = "Array '%s' is incompatible with previous argument.";
    const char* MissingOpen = "Function '%s' missing open parentheses.  Expecting %d argument%s but none were found.";
    const char* MissingClose = "Function '%s' missing closing parentheses.";
    const char* CloseUnmatched = "Close parentheses found without matching open parentheses for function '%s'";
    const char* CallFailed = "Function '%s' failed or incorrect arguments";
    const char* CallType = "Argument '%s' is incompatible with previous argument.";
    const char* ScriptMissingOpen =
        "Script function '%s' missing open parentheses.  Expecting %d argument%s but none were found.";
    const char* ScriptMissingClose = "Script function '%s' missing closing parentheses.";
    const char* ScriptCloseUnmatched =
        "Close parentheses found without matching open parentheses for script function '%s'";
    const char* ScriptNoArguments =
        "Script function '%s' has no arguments and is expecting close parentheses.  Illegal token found.";
    const char* ScriptNotCompiled = "Script '%s' found but has not been compiled.";
    const char* MissingAfterDot =
        "Missing token following '.' operator for script '%s'.  A valid script function name was expected but not found.";
    const char* IllegalAfterDot =
        "Illegal token following '.' operator for script %s'.  A valid script function name was expected but not found.";
    const char* FunctionFailed =
        "Function '%s' exists within the script '%s' but, due to an error, has not been compiled.";
    const char* FunctionNotCompiled = "Function '%s' exists within the script '%s' but could not be compiled.";
    const char* NotInScript = "Function or script global '%s' does not exist within the script '%s'.";
    const char* GlobalParentheses =
        "Illegal parentheses found after script global token '%s' within function '%s'.  Script globals do not take "
        "arguments.";
    const char* GlobalNotFound = "Token '%s' not found within script '%s'.";
    const char* GlobalStatic =
        "Script global '%s' found within script '%s' but is static and is not accessible outside of the '%s' script.";
} kMessages;

// Lets BuildCall serve both kinds of call. The two sets are filled with the same format arguments:
// name, count and plural ending for MissingOpen, the name alone for the others.
struct CallMessages {
    const char* MissingOpen;
    const char* MissingClose;
    const char* CloseUnmatched;
};
constexpr CallMessages kHostCall{kMessages.MissingOpen, kMessages.MissingClose, kMessages.CloseUnmatched};
constexpr CallMessages kScriptCall{kMessages.ScriptMissingOpen, kMessages.ScriptMissingClose,
                                   kMessages.ScriptCloseUnmatched};

// An index past the end gives false, so callers can look ahead without a test of their own.
bool TokenIs(const TokenList* tokens, uint32_t i, uint32_t kind) {
    return i < tokens->Count && tokens->Items[i].Kind == kind;
}

uint32_t CountArbitrary(const uint32_t* types, int32_t count) {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (types[i] == QY_ARG_ARBITRARY) ++n;
    return n;
}

// Builds a call node for f (a host function, or a script function presented
// as one with record kind SCRIPT). The name token is at *cursor.
int BuildCall(uint32_t* cursor, TokenList* tokens, const char* messageName, Variable* variable, ExprNode* node,
              const HostFunction* f, uint8_t recordKind, void* record, uint32_t kind, const CallMessages& m,
              const ScriptContext* context, ExprNode* list, uint32_t flags) {
    uint32_t at = *cursor;
    TokenList callView{};
    // Without parentheses the name alone is consumed. For a host function without arguments a
    // following '(' is left unread.
    uint32_t used = 1;
    if (f->ArgCount >= 1) {
        if (!TokenIs(tokens, at + 1, TOKEN_OPEN_PAREN)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, m.MissingOpen, messageName, f->ArgCount,
                                f->ArgCount > 1 ? "s" : "");
            return -1;
        }
        // Starts past the name and its '('. For f(a,b) the scan adds the tokens a , b and ')' and
        // count ends at 6; callView then starts at '(' with 5 tokens and the cursor will move by
        // 6.
        uint32_t count = 2;
        int r = FindCloseParenthesis(tokens, at, &count);
        // 0 means the tokens ran out with no nested pair open, as in f(a; a negative result means
        // a nested '(' is still open, as in f((a.
        if (r == 0) {
            SetExpressionErrorf(variable, ERROR_COMPILE, m.MissingClose, messageName);
            return -1;
        }
        if (r < 0) {
            SetExpressionErrorf(variable, ERROR_COMPILE, m.CloseUnmatched, messageName);
            return -1;
        }
        callView.Items = &tokens->Items[at + 1];
        callView.Count = count - 1;
        used = count;
    } else if (recordKind == QY_ARG_SCRIPT && TokenIs(tokens, at + 1, TOKEN_OPEN_PAREN)) {
        // A script function without parameters may take an empty pair.
        if (at + 2 >= tokens->Count) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ScriptMissingClose, messageName);
            return -1;
        }
        if (!TokenIs(tokens, at + 2, TOKEN_CLOSE_PAREN)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ScriptNoArguments, messageName);
            return -1;
        }
        used = 3;
    }

    // A script function's record carries no host flags. The same value goes to
    // PackedArgLayoutNodes below, so size and argument layout follow one rule.
    uint32_t packedFlags = recordKind == QY_ARG_FUNCTION ? f->Flags : 0;
    uint32_t packed = PackedArgLayout(packedFlags, f->ArgTypes, static_cast<uint32_t>(f->ArgCount), nullptr);
    auto* child = static_cast<ExprNode*>(HostAllocBlock(1, sizeof(ExprNode)));
    if (!child) {
        ReportOutOfMemory();
        return -1;
    }
    node->Kind = static_cast<uint8_t>(kind);
    node->Flags |= static_cast<uint8_t>(flags) | NODE_CALL;
    node->Children = child;
    node->ChildCount = 1;
    child->Kind = recordKind;
    child->Flags = static_cast<uint8_t>(flags);
    // OpCode has 16 bits, so a larger size is capped: 70,000 is stored as 65,535. The check below
    // uses the uncapped value.
    child->OpCode = static_cast<uint16_t>(packed > 0xFFFF ? 0xFFFF : packed);
    // The pointer stored is the table's HostFunction or the ScriptFunction, not f, which for a
    // script call is a temporary of the caller.
    ValueSet(child->Value, record);

    // The packed area and the shared ARBITRARY records have fixed sizes: a
    // call that cannot fit them is refused here, where the layout is known.
    bool fits = packed <= EXPR_MAX_PACKED_BYTES &&
                CountArbitrary(f->ArgTypes, f->ArgCount) <= EXPR_MAX_ARBITRARY_ARGS;
    // Stays 0 when the call doesn't fit, so that case ends in the same cleanup and message as
    // arguments that fail to compile.
    int ok = 0;
    if (fits) {
        if (recordKind == QY_ARG_FUNCTION)
            ok = CompileHostFunctionCall(node, f, child, &callView, variable, context, flags);
        else
            ok = CompileScriptFunctionArgs(node, static_cast<ScriptFunction*>(record), child, &callView, variable,
                                           context, flags);
    }
    if (!ok) {
        MakeDoubleNode(node, 0.0);
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.CallFailed, messageName);
        return -1;
    }
    // The call itself has compiled; this tests its type against the surrounding expression. The
    // cursor hasn't moved yet, so on failure it still points at the name.
    if (!MergeResultType(list, kind)) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.CallType, messageName);
        return -1;
    }
    if (child->Children) PackedArgLayoutNodes(packedFlags, child->Children, child->ChildCount);
    *cursor = at + used;
    return 1;
}

// A variable node for var; arrays read their indices.
int BuildVariableNode(uint32_t* cursor, TokenList* tokens, Variable* variable, ExprNode* node, Variable* var,
                      const char* name, const ScriptContext* context, ExprNode* list, uint32_t flags) {
    uint32_t at = *cursor;
    node->Kind = QY_ARG_GLOBAL;
    ValueSet<void*>(node->Value, var);
    // A variable whose root is an array can't be used as a whole: the name must be followed by
    // indices.
    if (var->Root && var->Root->Kind == QY_ARG_ARRAY) {
        auto* array = NodePointer<ScriptArray>(*var->Root);
        if (!TokenIs(tokens, at + 1, TOKEN_OPEN_BRACKET)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ArrayNoIndices, name);
            return -1;
        }
        // The fixed size is why more than SCRIPT_ARRAY_MAX_DIMS dimensions are refused below. used
        // counts tokens from the first '[', and the cursor later moves by that plus one for the
        // name.
        TokenList views[SCRIPT_ARRAY_MAX_DIMS] = {};
        uint32_t used = 0, count = 0;
        if (ScriptArrayIndices(array, tokens, at + 1, &used, views, &count) != 1) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ArrayBadIndices, name);
            return -1;
        }
        uint32_t elementType = QY_ARG_DOUBLE, dims = 0;
        ScriptArrayInfo(array, &elementType, &dims);
        // The number of indices must equal dims, because CompileArrayReference reads dims views:
        // for a two-dimensional array one index is too few and three are too many.
        if (count < dims) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ArrayTooFew, name);
            return -1;
        }
        if (count > dims || dims > SCRIPT_ARRAY_MAX_DIMS) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ArrayTooMany, name);
            return -1;
        }
        auto* child = static_cast<ExprNode*>(HostAllocBlock(1, sizeof(ExprNode)));
        if (!child) {
            ReportOutOfMemory();
            return -1;
        }
        node->Children = child;
        node->ChildCount = 1;
        child->Kind = QY_ARG_ARRAY;
        child->Flags = static_cast<uint8_t>(flags);
        ValueSet<void*>(child->Value, array);
        if (!CompileArrayReference(node, array, child, views, variable, context, flags, count)) {
            // The node was already linked to its array child, so it is turned into the constant
            // 0.0 before the message is stored.
            MakeDoubleNode(node, 0.0);
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ArrayFailed, name);
            return -1;
        }
        if (!MergeResultType(list, elementType)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ArrayType, name);
            return -1;
        }
        *cursor = at + 1 + used;
        return 1;
    }
    // Under a cast to a scalar kind the node takes the cast's kind instead of the variable's own
    // type, so the variable's type doesn't decide the merge below.
    bool cast = (list->Flags & NODE_CAST) && (ArgTypeClassOf(list->Kind) & ARG_CLASS_SCALAR);
    node->ResultType = cast ? list->Kind : var->Result.Type;
    *cursor = at + 1;
    if (!MergeResultType(list, node->ResultType)) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.VariableType, var->Name ? var->Name : name);
        return -1;
    }
    return 1;
}

}  // namespace

// A binary search that depends on the order StoreSortedTable makes: strcmp, with a null name as
// empty. When several records share a name, whichever the search meets first is returned.
int FindHostFunction(const char* name, HostFunction* const* table, uint32_t count, HostFunction** out) {
    if (out) *out = nullptr;
    if (!name || !table || count == 0) return 0;
    // Signed bounds let hi fall to -1: with one entry and a name that sorts before it, mid is 0,
    // hi becomes -1 and the loop ends. An unsigned hi would wrap.
    int64_t lo = 0, hi = static_cast<int64_t>(count) - 1;
    while (lo <= hi) {
        int64_t mid = lo + (hi - lo) / 2;
        const HostFunction* f = table[mid];
        int c = std::strcmp(name, f && f->Name ? f->Name : "");
        if (c == 0) {
            if (out) *out = table[mid];
            return 1;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return 0;
}

Variable* FindVariable(const char* name, const VariableList* hostList, const VariableList* constants,
                       const VariableList* localList, const ScriptContext* context) {
    if (!name) return nullptr;
    // Inside a script function the context's answer is final; a miss there doesn't go on to the
    // lists below. Elsewhere a constant hides a host variable of the same name, and both hide a
    // local one.
    if (context && context->Function) return ScriptContextFindVariable(context, name);
    if (Variable* v = SearchVariableList(constants, name)) return v;
    if (Variable* v = SearchVariableList(hostList, name)) return v;
    return SearchVariableList(localList, name);
}

// On entry *count is how many tokens from start to skip; on success it also includes the matching
// ')'. Gives 1 when found, 0 when the tokens end with no nested '(' open, and -1 when one is.
// *count can grow on failure too, so callers use it after 1 alone.
int FindCloseParenthesis(const TokenList* tokens, uint32_t start, uint32_t* count) {
    if (!tokens || !count) return 0;
    uint64_t i = static_cast<uint64_t>(start) + *count;
    if (i >= tokens->Count) return 0;
    int depth = 0;
    for (; i < tokens->Count; ++i) {
        uint32_t kind = tokens->Items[i].Kind;
        *count += 1;
        if (kind == TOKEN_OPEN_PAREN) {
            depth += 1;
        } else if (kind == TOKEN_CLOSE_PAREN) {
            // Nested pairs have cancelled out, so this one closes the call's own '(', which the
            // caller skipped.
            if (depth == 0) return 1;
            depth -= 1;
        }
    }
    return depth == 0 ? 0 : -1;
}

// The signature call takes places for name, count and argument types as well; the return type
// alone is handed back. Gives 0 outside a script function.
int ContextReturnType(const ScriptContext* context, uint32_t* type) {
    if (!context || !context->Function) return 0;
    const char* name = nullptr;
    int32_t count = 0;
    std::vector<uint32_t> types(HOST_FUNCTION_MAX_ARGS, 0);
    return ScriptFunctionSignature(context->Function, &name, type, &count, types.data());
}

int ParseScriptFunctionCall(uint32_t* cursor, TokenList* tokens, const char* messageName, Variable* variable,
                            ExprNode* node, ScriptFunction* function, const ScriptContext* context, ExprNode* list,
                            uint32_t flags) {
    std::vector<uint32_t> types(HOST_FUNCTION_MAX_ARGS, 0);
    // Presents the script function as a host function record so that BuildCall can treat both
    // alike. The record and its types end with this call; the node keeps the ScriptFunction
    // pointer instead.
    HostFunction record{};
    const char* name = nullptr;
    if (!ScriptFunctionSignature(function, &name, &record.ReturnType, &record.ArgCount, types.data())) return -1;
    if (record.ArgCount < 0 || record.ArgCount > HOST_FUNCTION_MAX_ARGS) return -1;
    record.Name = const_cast<char*>(name ? name : "");
    record.ArgTypes = types.data();
    return BuildCall(cursor, tokens, messageName, variable, node, &record, QY_ARG_SCRIPT, function,
                     record.ReturnType, kScriptCall, context, list, flags);
}

int ParseLocalScriptCall(uint32_t* cursor, TokenList* tokens, Variable* variable, const char* name, ExprNode* node,
                         const ScriptContext* context, ExprNode* list, uint32_t flags) {
    ScriptFunction* function = nullptr;
    if (!ScriptContextFindFunction(context, name, &function) || !function) return 0;
    // A '.' after the name makes it a script reference, which ParseNameNode tries next.
    if (TokenIs(tokens, *cursor + 1, TOKEN_DOT)) return 0;
    uint8_t kept = node->Flags;
    if (ParseScriptFunctionCall(cursor, tokens, name, variable, node, function, context, list, flags) == 1) return 1;
    // The caller goes on to try the name as something else, so the node is cleared: children
    // freed, fields reset, earlier flags put back. The cursor needs no repair, as BuildCall moves
    // it on success alone.
    FreeExpressionNode(node);
    *node = ExprNode{};
    node->Flags = kept;
    return 0;
}

// Gives 1 for a finished call, 2 for a script global and -1 after a failure. For 2 no node is
// built: the caller looks the global up by the name copied to globalName, which must have room for
// SCRIPT_NAME_SIZE bytes.
int ParseScriptReference(ScriptRecord* script, uint32_t* cursor, TokenList* tokens, Variable* variable,
                         ExprNode* node, const ScriptContext* context, ExprNode* list, char* globalName,
                         uint32_t flags) {
    if (globalName) globalName[0] = 0;
    if (!script || !cursor || !tokens || *cursor >= tokens->Count) return -1;
    uint32_t at = *cursor;
    const char* written = tokens->Items[at].Text ? tokens->Items[at].Text : "";
    char messageName[SCRIPT_NAME_SIZE];
    std::snprintf(messageName, sizeof messageName, "%s", written);
    const char* scriptName = script->Name ? script->Name : "";
    ScriptModule* module = script->Module;
    if (!module) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ScriptNotCompiled, scriptName);
        return -1;
    }
    // 's.name' names a function or a global; 's' alone calls its "main".
    const bool dotted = TokenIs(tokens, at + 1, TOKEN_DOT);
    const char* name = "main";
    uint32_t nameAt = at;
    if (dotted) {
        if (at + 2 >= tokens->Count) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.MissingAfterDot, messageName);
            return -1;
        }
        if (!TokenIs(tokens, at + 2, TOKEN_NAME)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.IllegalAfterDot, messageName);
            return -1;
        }
        nameAt = at + 2;
        name = tokens->Items[nameAt].Text ? tokens->Items[nameAt].Text : "";
    }
    ScriptFunction* function = nullptr;
    if (ScriptFindFunction(name, module->Functions, module->FunctionCount, &function)) {
        // Built from written, not from messageName itself, since snprintf must not read from the
        // buffer it writes.
        if (dotted) std::snprintf(messageName, sizeof messageName, "%s.%s", written, name);
        if (function->Flags & ScriptFunctionFailed) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.FunctionFailed, name, scriptName);
            return -1;
        }
        if (!(function->Flags & ScriptFunctionCompiled) && function->Owner != script &&
            !ScriptCompileFunction(script, function)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.FunctionNotCompiled, name, scriptName);
            return -1;
        }
        *cursor = nameAt;
        // The cursor was set to the function's own name, where BuildCall expects it. For s.f(a)
        // that is token 2; the call uses 4 tokens and leaves the cursor at 6. Every other result
        // becomes -1, so 2 is left to mean a global.
        return ParseScriptFunctionCall(cursor, tokens, messageName, variable, node, function, context, list, flags) ==
                       1
                   ? 1
                   : -1;
    }
    if (dotted && ScriptGlobalExists(script, name)) {
        if (TokenIs(tokens, at + 3, TOKEN_OPEN_PAREN)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.GlobalParentheses, name, scriptName);
            return -1;
        }
        if (globalName) std::snprintf(globalName, SCRIPT_NAME_SIZE, "%s", name);
        *cursor = at + 3;
        return 2;
    }
    SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.NotInScript, name, scriptName);
    return -1;
}

int ParseNameNode(TokenList* tokens, uint32_t* cursor, ExprNode* list, uint32_t /*position*/, ExprNode* node,
                  Variable* variable, const ScriptContext* context, uint32_t flags) {
    const Token& token = tokens->Items[*cursor];
    const char* name = token.Text ? token.Text : "";

    // A script type name needs a context with a script. Given one, it goes on to the lookups below
    // like any other name.
    if (ScriptTypeLookup(name, nullptr)) {
        if (!context) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.TypeOutsideScript, name);
            return -1;
        }
        if (!context->Script) {
            SetExpressionError(variable, kMessages.ScriptInvalid, ERROR_COMPILE);
            return -1;
        }
    }

    HostFunction* hf = nullptr;
    // Host functions come first and hide scripts and variables of the same name. A failed call
    // ends here, without trying the name as something else.
    if (FindHostFunction(name, HostFunctionArray(), HostFunctionTableCount(), &hf)) {
        uint32_t kind = hf->ReturnType;
        uint32_t scriptReturn = 0;
        if ((hf->Flags & HOST_FUNCTION_SCRIPT_RETURN) && ContextReturnType(context, &scriptReturn)) kind = scriptReturn;
        return BuildCall(cursor, tokens, name, variable, node, hf, QY_ARG_FUNCTION, hf, kind, kHostCall, context, list,
                         flags);
    }

    // Success alone ends the search. After a failure the name is tried as a script and then as a
    // variable.
    if (context && context->Script &&
        ParseLocalScriptCall(cursor, tokens, variable, name, node, context, list, flags) == 1)
        return 1;

    ScriptRecord* script = nullptr;
    if (gHost && ScriptFindByName(name, gHost->SortedScripts, gHost->ScriptCount, &script) && script) {
        char global[SCRIPT_NAME_SIZE] = {0};
        int r = ParseScriptReference(script, cursor, tokens, variable, node, context, list, global, flags);
        if (r == 1) return 1;
        if (r != 2) return -1;
        ScriptErrorSet(script, nullptr, ERROR_CLEAR, 0, 0);
        int isStatic = 0;
        // Here r is 2: global holds the name after the dot and the cursor is already past it.
        Variable* var = ScriptGlobalVariable(script, global, &isStatic);
        const char* scriptName = ScriptRecordName(script);
        if (!var) {
            MakeDoubleNode(node, 0.0);
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.GlobalNotFound, global, scriptName);
            return -1;
        }
        if (isStatic) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.GlobalStatic, global, scriptName, scriptName);
            return -1;
        }
        node->Kind = QY_ARG_GLOBAL;
        node->ResultType = var->Result.Type;
        ValueSet<void*>(node->Value, var);
        if (!MergeResultType(list, var->Result.Type)) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.VariableType, var->Name ? var->Name : global);
            return -1;
        }
        return 1;
    }

    // The local list comes from the parent of the variable being compiled. Without one, and
    // outside a script function, constants and host variables alone are searched.
    const VariableList* local = variable && variable->Parent ? variable->Parent->LocalList : nullptr;
    Variable* var = FindVariable(name, gHost ? gHost->SortedVariables : nullptr, NamedConstantList(), local, context);
    if (!var) {
        MakeDoubleNode(node, 0.0);
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.NotFound, name);
        return -1;
    }
    return BuildVariableNode(cursor, tokens, variable, node, var, name, context, list, flags);
}
