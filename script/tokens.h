// Token lists as the script passes use them: a list that frees itself, and
// the source text of a range of tokens.
#pragma once
#include <cstdint>
#include <string>
#include "expr/tokenize.h"
#include "host/token.h"

struct ScopedTokens {
    TokenList List{};
    int32_t Result;
    explicit ScopedTokens(const char* text) : Result(Tokenize(text, &List)) {}
    ~ScopedTokens() { TokenizeFree(&List); }
    ScopedTokens(const ScopedTokens&) = delete;
    ScopedTokens& operator=(const ScopedTokens&) = delete;
    bool Ok() const { return Result >= 1; }
    uint32_t Count() const { return Ok() ? List.Count : 0; }
    const Token& operator[](uint32_t i) const { return List.Items[i]; }
};

// The source characters from the first character of token `first` up to
// the first character of token `end` (the end of the source when `end` is
// past the last token).
std::string TokenRangeText(const TokenList* tokens, uint32_t first, uint32_t end);
// 1 when token i exists and is of that kind (and, for operators, that code).
bool TokenIsKind(const TokenList* tokens, uint32_t i, uint32_t kind);
bool TokenIsOperator(const TokenList* tokens, uint32_t i, uint32_t opCode);
// The text of a name token, or "" for any other token.
const char* TokenName(const TokenList* tokens, uint32_t i);
