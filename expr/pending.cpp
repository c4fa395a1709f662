#include "expr/pending.h"

void BuildHostFunctionTable() {}
void FreeHostFunctionTable(HostFunction**) {}
void CreateNamedConstants() {}
void FreeNamedConstants() {}
void CreateModeEvalStacks() {}
void FreeModeEvalStacks() {}
void CompileVariableTree(Variable*, int32_t) {}
int64_t DestroyExpressionTree(ExprNode**) { return 0; }
void SetExpressionError(Variable*, const char*, uint32_t) {}
int64_t ReplaceVariableNames(Variable*, int32_t, RenameEntry**) { return 1; }
int64_t ReplaceObjectVariableNames(Variable*, int32_t, RenameEntry**, int32_t) { return 1; }
int64_t CompileExpression(Variable*) { return 0; }
