/*
 * Bounds-checked reads of a token list: a null list, an index past the end or a token of another
 * kind gives false or an empty string.
 */
#include "script/tokens.h"
#include <cstring>

std::string TokenRangeText(const TokenList* tokens, uint32_t first, uint32_t end) {
    if (!tokens || !tokens->Source || first >= tokens->Count) return std::string();
    size_t length = std::strlen(tokens->Source);
    // A negative offset turns into a huge size_t here, which the clamp below cuts to the source
    // length, giving empty text. An end that lies before first also gives empty text.
    size_t from = static_cast<size_t>(tokens->Items[first].Offset);
    size_t to = end < tokens->Count ? static_cast<size_t>(tokens->Items[end].Offset) : length;
    if (from > length) from = length;
    if (to > length) to = length;
    if (to < from) to = from;
    return std::string(tokens->Source + from, to - from);
}

bool TokenIsKind(const TokenList* tokens, uint32_t i, uint32_t kind) {
    return tokens && i < tokens->Count && tokens->Items[i].Kind == kind;
}

bool TokenIsOperator(const TokenList* tokens, uint32_t i, uint32_t opCode) {
    return TokenIsKind(tokens, i, TOKEN_OPERATOR) && tokens->Items[i].OpCode == opCode;
}

const char* TokenName(const TokenList* tokens, uint32_t i) {
    if (!TokenIsKind(tokens, i, TOKEN_NAME) || !tokens->Items[i].Text) return "";
    return tokens->Items[i].Text;
}
