// The tokenizer: one line of text (an expression or one script statement)
// into numbers, names, literals, punctuation and operators.
#pragma once
#include <cstdint>
#include "host/token.h"

// Fills list from text; a TokenizeResult. Every failure but TOKENIZE_EMPTY
// leaves the list freed. Token texts stay valid until TokenizeFree.
int32_t Tokenize(const char* text, TokenList* list);
// Releases the list's arrays; safe on a freed or empty list, and repeatable.
void TokenizeFree(TokenList* list);
// Scans the token at list->Cursor (after a name or number also the token
// that follows it); leaves Cursor on the last character consumed. A
// failure frees the list.
int32_t TokenizeNext(TokenList* list, int* operandExpected);
// Appends one token (text: the name or string text, the number's text, the
// char literal's character). offset < 0 leaves Offset unset. 1 stored, 0 not.
int TokenAppend(TokenList* list, uint32_t kind, const char* text, uint32_t opCode, int32_t offset);
// 10 for "<<", 11 for ">>", else the 1-based position of *text in the
// operator characters; 0 when it starts no operator.
int IsOperatorChar(const char* text);
// 1-based position of c in text; 0 when absent (the terminator never matches).
int FindCharPosition(char c, const char* text);
// Reads a number's text without the locale: the longest decimal prefix;
// overflow gives +infinity, underflow 0.
double ParseNumberText(const char* text, int32_t length);
// The compile message for a Tokenize result below 1 (NULL for 1 and -4).
const char* TokenizeMessage(int32_t result);
