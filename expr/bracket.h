// Bracket reads: '[' Item ':' Spec [ '@' Time ] ']' reads a channel, a
// custom channel or a shader input or output of a scene item.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/token.h"
#include "host/variable.h"

struct ObjectRecord;

// What a name found among the scene's items is.
enum class ExpressionItemKind { None, Object, Effect, ShaderObject };

// The item, effect or shader object of that name (tried in that order).
void* FindExpressionItem(const char* name, ExpressionItemKind* kind = nullptr);

// Builds a BRACKET node from the '[' at cursor; *used counts the tokens up
// to the matching ']'. 1 built; 0 failed (message stored).
int ParseBracketExpression(TokenList* tokens, uint32_t cursor, uint32_t* used, ExprNode* node, Variable* variable,
                           const ScriptContext* context, uint32_t flags);
// The first '[' from start and its matching ']': view covers the tokens
// between. 1 matched; 0 not (open still set when a '[' was found).
int FindBracketRange(const TokenList* tokens, uint32_t start, TokenList* view, uint32_t* open, uint32_t* used);
// Channel code of a bracket channel name; 0 for any other name.
int32_t LookupBracketChannel(const char* name, int32_t* code = nullptr);
// Position 0-31 of an item's custom channel of that name, or -1.
int32_t FindCustomChannel(const ObjectRecord* item, const char* name);
// Number of the item's shader input (which 1) or output (2) of that name, or -1.
int32_t FindShaderData(const ObjectRecord* item, const char* name, int which);
// Value type of a shader entry (DOUBLE when there is none).
uint32_t ShaderEntryArgType(const ObjectRecord* item, uint8_t subKind, int32_t entry);
