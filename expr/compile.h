// The expression compiler: expression texts and token ranges into trees of
// postfix node lists, with the error store of variables and script functions.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/token.h"
#include "host/variable.h"

// Compiles variable->Expression into variable->Root (a node of rootKind).
// 1 compiled; 0 failed (message stored, Root NULL, Value 0.0).
int CompileExpressionText(Variable* variable, const ScriptContext* context, uint32_t rootKind, uint32_t flags);
// Compiles a token list (or a view over part of one) into list's children.
int CompileTokenRange(Variable* variable, ExprNode* list, TokenList* tokens, uint32_t kind,
                      const ScriptContext* context, uint32_t flags);
// Builds the node at `position` of list from the tokens at *cursor: 1 made,
// 0 no more tokens, -1 error (stored).
int ParseExpressionNode(TokenList* tokens, uint32_t* cursor, ExprNode* list, uint32_t position, ExprNode* node,
                        Variable* variable, const ScriptContext* context, uint32_t flags);
// Reorders list's children into postfix order. 1 done; 0 failed.
int ConvertToPostfix(Variable* variable, ExprNode* list);
int OperatorPrecedence(uint32_t opCode);
// Merges an operand's type into the list's running type. 1 compatible.
int MergeResultType(ExprNode* list, uint32_t type);
int CheckAssignmentTarget(Variable* variable, ExprNode* assign, ExprNode* list, uint32_t position);
// Type of the shader value a bracket node reads (DOUBLE for channels).
uint32_t ShaderDataArgType(const ExprNode* bracket);
// Makes node an owned STRING constant of text[0..length). 1 done; 0 no memory.
int SetStringNode(ExprNode* node, const char* text, uint32_t length);

uint32_t ErrorLevelPriority(uint32_t level);
// Stores text on the variable when level outranks the stored one.
void SetExpressionError(Variable* variable, const char* text, uint32_t level);
// The same with a bounded format (the format is always a constant text).
void SetExpressionErrorf(Variable* variable, uint32_t level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same on a script function; "Line %d: %s" when line is 1 or more.
void SetScriptLineError(ScriptFunction* function, const char* text, uint32_t level, uint32_t line);
// The stored error of a variable, to put back after a speculative compile.
struct SavedExpressionError {
    uint32_t Level;
    char* Text;  // owned copy or NULL
};
SavedExpressionError SaveExpressionError(const Variable* variable);
void RestoreExpressionError(Variable* variable, SavedExpressionError& saved);

// Releases a node's children (recursively) and owned values; the node stays.
void FreeExpressionNode(ExprNode* node);
// Makes node a plain DOUBLE constant (what it held released, NODE_CAST kept).
void MakeDoubleNode(ExprNode* node, double value);
// Frees a whole tree and its root record; 1 when there was one.
int64_t DestroyExpressionTree(ExprNode** tree);

// Nesting of compiled lists in progress (calls, brackets, indices inside
// each other): deeper texts are refused rather than run out of stack.
constexpr int EXPR_MAX_NESTING = 128;
