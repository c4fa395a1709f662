// Expression services the mode shell calls at start-up, on messages and at
// shutdown. They do nothing until the expression engine fills them in.
#pragma once
#include <cstdint>

struct Variable;
struct HostFunction;
struct ExprNode;
struct RenameEntry;

// Host-function table: built from every function group at start-up, freed
// (and the pointer cleared) at shutdown.
void BuildHostFunctionTable();
void FreeHostFunctionTable(HostFunction** table);
// The named-constant list.
void CreateNamedConstants();
void FreeNamedConstants();
// The mode's two evaluation stacks (made at start-up, freed at shutdown).
void CreateModeEvalStacks();
void FreeModeEvalStacks();
// Compiles, and with mode bit 4 computes, a chain of variables and their
// descendants (mode 5 every variable, 6 only those holding an error).
void CompileVariableTree(Variable* first, int32_t mode);
// Frees a compiled tree and clears the pointer; 1 when there was a tree.
int64_t DestroyExpressionTree(ExprNode** tree);
// Stores a message of a level on a variable (level 7 with no text clears).
void SetExpressionError(Variable* variable, const char* text, uint32_t level);
// Rewrite expression texts for renamed variables / items. Both take arrays
// of pointers to records that begin with an old-name and a new-name pointer.
int64_t ReplaceVariableNames(Variable* first, int32_t count, RenameEntry** entries);
int64_t ReplaceObjectVariableNames(Variable* first, int32_t count, RenameEntry** pairs, int32_t flags);
// Recompiles one variable; 0 always.
int64_t CompileExpression(Variable* variable);
