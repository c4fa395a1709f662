// The doors to the expression engine: compiling a variable's text,
// computing a compiled variable in an evaluation context, and the one-call
// forms that compile and compute a text in a temporary variable.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/arg.h"

struct Variable;

int64_t CompileScriptExpression(Variable* variable, const ScriptContext* context, uint32_t flags);
int64_t CompileExpression(Variable* variable);
int64_t ComputeScriptExpression(Variable* variable, uint32_t context);
int64_t ComputeExpression(Variable* variable);
int64_t GetExpressionValue(const char* text, double* out);
int64_t qyComputeExpressionThread(const char* text, Arg* out, uint32_t context);
int64_t qyComputeExpression(const char* text, Arg* out);
// Hands the root's result to out; a text goes into the area (cut to 4,095
// characters). 0 for results that cannot be handed back.
int32_t CopyResultArg(Arg* out, const ExprNode* root, char* area);

// The mode's evaluation stacks (start-up and shutdown).
void CreateModeEvalStacks();
void FreeModeEvalStacks();
