// The host-function table and the compiling of call arguments.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/host_function.h"
#include "host/token.h"
#include "host/variable.h"
#include "expr/varlist.h"

struct ScriptArray;

// Rebuilt argument texts hold at most 4,095 characters.
constexpr uint32_t ARG_TEXT_SIZE = 4096;

// Builds (or, called again, extends) the host's HostFunctionTable from every
// function group: copies are kept once made, since compiled nodes point at
// them; new records are appended and the table sorted again.
void BuildHostFunctionTable();
// Adds the records of one group that the table does not hold yet, and
// sorts it again (a group registered after start-up).
void ExtendHostFunctionTable(const FunctionGroup* group);
// Appends a copy of source; the table keeps one NULL slot after the last.
void AppendHostFunction(HostFunction*** table, uint32_t* count, const HostFunction* source);
// Frees every copy and the table, clears *tableField (the host's field).
void FreeHostFunctionTable(HostFunction** tableField);
// The table as the array of pointers it is.
HostFunction** HostFunctionArray();
uint32_t HostFunctionTableCount();
// 1 when the record may enter the table (types, counts and name usable).
int HostFunctionUsable(const HostFunction* f);

// Splits a call view ('(' ... ')') into one view per declared argument.
// The number of views, or 0 after a stored message.
uint32_t SplitFunctionArgs(TokenList* callView, const HostFunction* f, TokenList* views, Variable* variable);
// Appends a token's text form (buffer of ARG_TEXT_SIZE). 0 for a kind without one.
int AppendTokenText(char* buffer, const Token* token);
// Rebuilds an argument's text; *mark set when a '(' was met. 0 done, 1 a token without text form.
int ArgTokensToText(TokenList* view, char* buffer, int* mark);
int CompileFunctionArgs(ExprNode* call, const HostFunction* f, ExprNode* parent, TokenList* views, Variable* variable,
                        const ScriptContext* context, uint32_t flags);
int CompileArrayIndices(ExprNode* node, ScriptArray* array, ExprNode* arrayNode, TokenList* views, uint32_t dimCount,
                        Variable* variable, const ScriptContext* context, uint32_t flags);
int CompileArrayReference(ExprNode* variableNode, ScriptArray* array, ExprNode* arrayNode, TokenList* views,
                          Variable* variable, const ScriptContext* context, uint32_t flags, uint32_t indexCount);
int CompileHostFunctionCall(ExprNode* call, const HostFunction* f, ExprNode* functionNode, TokenList* callView,
                            Variable* variable, const ScriptContext* context, uint32_t flags);
int CompileScriptFunctionArgs(ExprNode* call, ScriptFunction* s, ExprNode* scriptNode, TokenList* callView,
                              Variable* variable, const ScriptContext* context, uint32_t flags);
// Channel code of a CHANNEL_INT argument name. 1 found; 0 (code 0) not.
int LookupArgumentChannel(const char* name, int32_t* out);
// The host functions' names (the table's records in table order).
int32_t ListHostFunctionNames(NameVisitor add, void* context);
