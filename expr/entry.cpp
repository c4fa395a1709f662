/*
 * Connects variables to the expression engine: it compiles a variable's text into its Root tree,
 * evaluates that tree and copies the outcome back into the variable's Result and Value. Computing
 * prefers the root's ready-made program and otherwise goes through ComputeStoredVariable and
 * TakeComputation. The one-call forms do the same work on a temporary variable, hand the value out
 * and then drop the tree. Evaluation needs the stacks from CreateModeEvalStacks, and each
 * computation works in one numbered context.
 */
#include "expr/entry.h"
#include <cstring>
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "expr/fast_program.h"
#include "expr/pending.h"
#include "expr/stacks.h"
#include "expr/types.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

constexpr const char* kExpError11 = "Exp Error #11";

bool HoldsCompileError(const Variable* v) { return v->ErrorText && (StoredErrorLevel(v) & 1u); }

// Result := the root's result, with a text of its own.
void TakeRootResult(Variable* v, uint32_t context) {
    // The old text may still show in a stack slot, so ReleaseResultText offers it to the slots
    // before freeing it.
    if (v->Result.Flags & ARG_FLAG_OWNS_TEXT) ReleaseResultText(v, context);
    v->Result.Type = v->Root->ResultType;
    CopyValueWords(ArgValueBytes(v->Result), v->Root->Value);
    // The root keeps its own text; without a copy, Result would point to freed memory once the
    // tree is destroyed.
    if (IsTextType(v->Result.Type)) OwnTextCopy(v->Result);
}

// Drops what a temporary variable holds: its tree, its error, its result text.
void DropTemporary(Variable* v) {
    DestroyExpressionTree(&v->Root);
    ClearEvalError(v);
    ReleaseArgText(v->Result);
    v->Expression = nullptr;  // the caller's text
}

// Compiles a caller's text into a temporary variable; false when there is no
// tree to compute (no operand, or a compile error).
bool CompileTemporary(Variable* v, const char* text) {
    // The text is borrowed for the compile only, so DropTemporary must unhook it before the
    // variable goes.
    v->Expression = const_cast<char*>(text);
    CompileExpression(v);
    return v->Root && !HoldsCompileError(v);
}

}  // namespace

// The return value is 0 in every case; callers learn the outcome from Root and the stored error.
// Result is reset even when there is no text to compile.
int64_t CompileScriptExpression(Variable* variable, const ScriptContext* context, uint32_t flags) {
    if (!variable) return 0;
    ResetArgValue(&variable->Result);
    if (!variable->Expression) return 0;
    ClearEvalError(variable);
    CompileExpressionText(variable, context, QY_ARG_EXPRESSION, flags);
    if (variable->Root) variable->Result.Type = variable->Root->ResultType;
    return 0;
}

int64_t CompileExpression(Variable* variable) { return CompileScriptExpression(variable, nullptr, 0); }

// Takes the root's result on failure too, but then Value becomes 0.0 and an error is stored. r is
// what EvaluateExpression returned.
int64_t TakeComputation(Variable* variable, uint32_t context, int32_t r) {
    TakeRootResult(variable, context);
    if (r) {
        variable->Value = ValueAs<double>(variable->Root->Value);
        return 1;
    }
    variable->Value = 0.0;
    StoreEvalError(variable, kExpError11);
    return 0;
}

// Without a tree, or with a compile error, it returns 0 and leaves the last Result and Value
// untouched.
int64_t ComputeStoredVariable(Variable* variable, uint32_t context) {
    if (!variable || !variable->Root || HoldsCompileError(variable)) return 0;
    // A computation starts afresh: a runtime error of the last one goes.
    if (variable->ErrorText && StoredErrorLevel(variable) == ERROR_RUNTIME) ClearEvalError(variable);
    return TakeComputation(variable, context, EvaluateExpression(variable, variable->Root, context));
}

// The host's every-frame case, a variable with no message whose root
// carries a program, goes straight to the program's own computation.
int64_t ComputeScriptExpression(Variable* variable, uint32_t context) {
    if (const CompiledRoot* root = CompiledRootToCompute(variable)) [[likely]]
        return root->Compute(variable, variable->Root, context);
    return ComputeStoredVariable(variable, context);
}

int64_t ComputeExpression(Variable* variable) {
    if (const CompiledRoot* root = CompiledRootToCompute(variable)) [[likely]]
        return root->ComputeForHost(variable, variable->Root, 0);
    ComputeStoredVariable(variable, 0);
    return 0;
}

// Always returns 0; the value comes back through out, as 0.0 when the text fails. If no variable
// can be made, out is not written.
int64_t GetExpressionValue(const char* text, double* out) {
    if (!qyNewVariable) return 0;
    Variable* v = qyNewVariable(1);
    if (!v) return 0;
    double value = 0.0;
    if (CompileTemporary(v, text) && EvaluateExpression(v, v->Root, 0)) value = ValueAs<double>(v->Root->Value);
    if (out) *out = value;
    DropTemporary(v);
    HostFreeBlock(v);
    return 0;
}

int32_t CopyResultArg(Arg* out, const ExprNode* root, char* area) {
    if (!out || !root) return 0;
    uint32_t type = root->ResultType;
    switch (type) {
        case QY_ARG_STRING: case QY_ARG_UNNAMED_TEXT: {
            const char* text = ValueAs<const char*>(root->Value);
            // Leaves room for the terminator: of a 5,000 character text 4,095 are copied and
            // area[4095] gets the 0. A null text becomes an empty one.
            size_t n = text ? strnlen(text, kResultTextSize - 1) : 0;
            if (n) std::memcpy(area, text, n);
            area[n] = 0;
            out->Type = type;
            std::memset(out->Value, 0, sizeof out->Value);
            ValueSet<char*>(out->Value, area);
            return 1;
        }
        case QY_ARG_GLOBAL: case QY_ARG_FUNCTION: case QY_ARG_OPERATOR: case QY_ARG_BRACKET:
        case QY_ARG_EXPRESSION: case QY_ARG_SCRIPT: case QY_ARG_ARBITRARY:
            return 0;
        default:
            out->Type = type;
            std::memcpy(out->Value, root->Value, sizeof out->Value);
            return 1;
    }
}

int64_t qyComputeExpressionThread(const char* text, Arg* out, uint32_t context) {
    if (!out || context >= kEvalContextCount) return 0;
    Variable local;
    std::memset(&local, 0, sizeof local);
    if (qyInitVariable) qyInitVariable(&local, 1);
    ResetHostArg(out);
    out->Flags = 0;
    int64_t done = 0;
    if (CompileTemporary(&local, text) && EvaluateExpression(&local, local.Root, context)) {
        // The result must be copied before DropTemporary destroys the tree. A text then lives in
        // the context's ResultText, so the next text result in the same context overwrites it.
        if (CopyResultArg(out, local.Root, EvalContextData(context).ResultText)) {
            done = 1;
        } else {
            uint32_t zero = 0;
            std::memcpy(&out->HostLink[0], &zero, sizeof zero);
        }
    }
    DropTemporary(&local);
    return done;
}

// Shares context 0 with GetExpressionValue and ComputeExpression; callers running at the same time
// need qyComputeExpressionThread with different contexts.
int64_t qyComputeExpression(const char* text, Arg* out) { return qyComputeExpressionThread(text, out, 0); }

void CreateModeEvalStacks() { CreateEvalStacks(&gEvalStacks, kEvalContextCount); }

void FreeModeEvalStacks() { FreeEvalStacks(&gEvalStacks); }
