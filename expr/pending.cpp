/*
 * Gives the expression services below empty bodies: tables, constants and errors stay untouched,
 * and the two name listings return 1 without calling their visitor.
 */
#include "expr/pending.h"

void BuildHostFunctionTable() {}
void FreeHostFunctionTable(HostFunction**) {}
void CreateNamedConstants() {}
void FreeNamedConstants() {}
int64_t DestroyExpressionTree(ExprNode**) { return 0; }
void SetExpressionError(Variable*, const char*, uint32_t) {}
int CompileExpressionText(Variable*, const ScriptContext*, uint32_t, uint32_t) { return 0; }
int32_t ListGlobalVariableNames(NameVisitor, void*) { return 1; }
int32_t ListHostFunctionNames(NameVisitor, void*) { return 1; }
