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
// Frees a compiled tree and clears the pointer; 1 when there was a tree.
int64_t DestroyExpressionTree(ExprNode** tree);
// Stores a message of a level on a variable (level 7 with no text clears).
void SetExpressionError(Variable* variable, const char* text, uint32_t level);
// Compiles a variable's Expression into a tree of the root kind; 1 compiled.
struct ScriptContext;
int CompileExpressionText(Variable* variable, const ScriptContext* context, uint32_t rootKind, uint32_t flags);

// Names of the expression engine that share the items' name space: the
// global expression variables and the host functions. Each hands every name
// with its record to `add`, in list order, and stops with 0 when `add` gives 0.
using NameVisitor = int32_t (*)(void* context, const char* name, void* source);
int32_t ListGlobalVariableNames(NameVisitor add, void* context);
int32_t ListHostFunctionNames(NameVisitor add, void* context);

// Built already (the evaluation stacks, entry points and upkeep): the shell
// reaches them through this header too.
#include "expr/entry.h"
#include "expr/upkeep.h"
