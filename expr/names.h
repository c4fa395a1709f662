// Name resolution of the expression compiler and the building of call nodes.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/host_function.h"
#include "host/token.h"
#include "host/variable.h"

// A script-and-function name is held in 512 bytes.
constexpr uint32_t SCRIPT_NAME_SIZE = 512;

// The name step of ParseExpressionNode: the token at *cursor is a name.
// 1 node made (cursor moved past what it used); -1 error (stored).
int ParseNameNode(TokenList* tokens, uint32_t* cursor, ExprNode* list, uint32_t position, ExprNode* node,
                  Variable* variable, const ScriptContext* context, uint32_t flags);

// Binary search of the host's function table (unsigned byte compare).
int FindHostFunction(const char* name, HostFunction* const* table, uint32_t count, HostFunction** out);
// The variable a name stands for: a script context with a function sees its
// locals and its script's globals only; otherwise the named constants, the
// host's variables, then the local list.
Variable* FindVariable(const char* name, const VariableList* hostList, const VariableList* constants,
                       const VariableList* localList, const ScriptContext* context);
// Finds the ')' matching the '(' after the name at `start`; count is 2 on
// entry and takes in every token up to the ')'. 1 matched; 0 no ')'; -1 an
// inner '(' left open.
int FindCloseParenthesis(const TokenList* tokens, uint32_t start, uint32_t* count);
// A call of script function f whose name is at *cursor.
int ParseScriptFunctionCall(uint32_t* cursor, TokenList* tokens, const char* messageName, Variable* variable,
                            ExprNode* node, ScriptFunction* function, const ScriptContext* context, ExprNode* list,
                            uint32_t flags);
// A call of a function of the context's own script; 0 when the name is none
// (or its call failed, its message staying stored).
int ParseLocalScriptCall(uint32_t* cursor, TokenList* tokens, Variable* variable, const char* name, ExprNode* node,
                         const ScriptContext* context, ExprNode* list, uint32_t flags);
// A name that names a loaded script: builds the call of its function (1),
// hands back the name of one of its globals in globalName (2, at most 511
// characters), or stores a message (-1). cursor moves past what it used.
int ParseScriptReference(ScriptRecord* script, uint32_t* cursor, TokenList* tokens, Variable* variable,
                         ExprNode* node, const ScriptContext* context, ExprNode* list, char* globalName,
                         uint32_t flags);
// The return type of the context's function. 0 when there is none.
int ContextReturnType(const ScriptContext* context, uint32_t* type);
