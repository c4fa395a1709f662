/*
 * Cuts expression text into a growing array of tokens. Tokenize copies the source into a working
 * block and runs ScanOne from Cursor to the end, while TokenizeNext goes on from a Cursor already
 * set and TokenAppend adds a token without scanning. Scanned names and strings point into the
 * working block, so they end with TokenizeFree. The operandExpected flag is carried from token to
 * token and tells a unary minus from a subtraction. A scan error frees the whole list, so no
 * partial result is left.
 */
#include "expr/tokenize.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include "mode/host.h"

namespace {

// The compile messages for the tokenizer's results.
struct TokenizeMessageEntry {
    int32_t Result;
    const char* Text;
};
constexpr TokenizeMessageEntry kTokenizeMessages[] = {
    {TOKENIZE_NO_MEMORY, "Error creating token list."},
    {TOKENIZE_OPEN_STRING, "String missing end quote."},
    {TOKENIZE_BAD_OPERATOR, "Unknown operator encountered."},
    {TOKENIZE_ILLEGAL_CHAR, "Illegal character encountered."},
    {TOKENIZE_CHAR_COUNT, "To many characters within ' ' declaration."},
    {TOKENIZE_OPEN_CHAR, "Missing terminating ''' character for char assignment."},
};
constexpr const char* kGeneralTokenError = "General token error.";

// The order matters to IsOperatorChar: '<' is at position 10 and '>' at 11, the values it also
// gives for '<<' and '>>'.
constexpr char kOperatorChars[] = "+-*/^&|?%<>!=";

// The working block: the source copy (Length + 1 bytes), then an area that
// receives each name and string text with its own terminator, so that no
// text is cut out of the copy in place.
uint32_t TextArenaStart(const TokenList* list) { return static_cast<uint32_t>(list->Length) + 1; }
// Always enough for one scan: a name of n characters needs n + 1 bytes, at most 2n, and a string
// gives up two quotes for one terminator. 'a b' has length 3, so 8 bytes are kept and the two
// names take 4.
uint32_t TextArenaCapacity(const TokenList* list) { return 2 * static_cast<uint32_t>(list->Length) + 2; }

// A scan in progress: the list and the arena bytes its texts have taken.
struct Scanner {
    TokenList* List;
    uint32_t ArenaUsed;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Capacity of the array that holds `count` tokens: 32, then doubled, so a
// long text is not copied once per 32 tokens (always a multiple of 32).
uint64_t ItemCapacity(uint32_t count) {
    // The list stores no capacity; it is worked out from Count, so Items must always be allocated
    // in these steps.
    if (count == 0) return 0;
    uint64_t capacity = TOKEN_BLOCK;
    while (capacity < count) capacity *= 2;
    return capacity;
}

bool GrowItems(TokenList* list) {
    // With 32 tokens held is 32 and the array is full, so 64 are allocated. With 33 tokens held is
    // already 64 and nothing happens.
    uint64_t held = ItemCapacity(list->Count);
    if (list->Count < held) return true;
    uint64_t capacity = held ? held * 2 : TOKEN_BLOCK;
    if (capacity > UINT32_MAX) return false;
    // The old array is released after the copy, so a failed allocation leaves the list as it was.
    auto* grown = static_cast<Token*>(HostAllocBlock(capacity, sizeof(Token)));
    if (!grown) return false;
    if (list->Items && list->Count) std::memcpy(grown, list->Items, sizeof(Token) * list->Count);
    HostFreeBlock(list->Items);
    list->Items = grown;
    return true;
}

bool KindStorable(uint32_t kind) { return kind <= TOKEN_CHAR && !(kind >= 15 && kind <= 17); }

// Appends a token of a storable kind with its fields; text is the name or
// string text as it is to be kept, or the character of a char literal.
int StoreToken(TokenList* list, uint32_t kind, char* text, uint32_t opCode, int32_t offset, double number) {
    // Room is made before any field is written, and Count rises last, so a refused token leaves
    // Count unchanged.
    if (!KindStorable(kind) || !GrowItems(list)) return 0;
    Token& t = list->Items[list->Count];
    t.Kind = kind;
    // A negative offset means the caller has none; the field is then not written.
    if (offset >= 0) t.Offset = offset;
    switch (kind) {
        case TOKEN_NUMBER: t.Number = number; break;
        case TOKEN_NAME:
        case TOKEN_STRING: t.Text = text; break;
        case TOKEN_OPEN_PAREN: t.OpCode = OP_OPEN_PAREN; break;
        case TOKEN_CLOSE_PAREN: t.OpCode = OP_CLOSE_PAREN; break;
        case TOKEN_OPERATOR: t.OpCode = opCode; break;
        case TOKEN_CHAR: t.Char = text ? static_cast<uint8_t>(text[0]) : 0; break;
        default: break;
    }
    list->Count += 1;
    return 1;
}

// Appends a scanned token; a name or string text is copied into the arena.
int AppendScanned(Scanner& s, uint32_t kind, const char* text, int32_t length, uint32_t opCode, int32_t offset,
                  double number) {
    TokenList* list = s.List;
    char* kept = const_cast<char*>(text);
    if (kind == TOKEN_NAME || kind == TOKEN_STRING) {
        uint32_t need = static_cast<uint32_t>(length) + 1;
        // A text that does not fit is refused before a byte is copied. ArenaUsed moves on after
        // the token is stored, so a failed store does not use up space.
        if (s.ArenaUsed + need > TextArenaCapacity(list)) return 0;
        kept = list->Working + TextArenaStart(list) + s.ArenaUsed;
        std::memcpy(kept, text, static_cast<size_t>(length));
        kept[length] = 0;
        if (!StoreToken(list, kind, kept, opCode, offset, number)) return 0;
        s.ArenaUsed += need;
        return 1;
    }
    return StoreToken(list, kind, kept, opCode, offset, number);
}

// Arena fill level of a list: the bytes taken by the texts stored so far.
uint32_t ArenaUsedOf(const TokenList* list) {
    uint32_t used = 0;
    for (uint32_t i = 0; i < list->Count; ++i) {
        const Token& t = list->Items[i];
        if ((t.Kind == TOKEN_NAME || t.Kind == TOKEN_STRING) && t.Text) {
            const char* start = list->Working + TextArenaStart(list);
            // Scanned texts are laid out in token order, so the last one found marks the fill
            // level. Texts given to TokenAppend can lie outside the block and are passed over.
            if (t.Text >= start && t.Text < start + TextArenaCapacity(list))
                used = static_cast<uint32_t>(t.Text - start) + static_cast<uint32_t>(std::strlen(t.Text)) + 1;
        }
    }
    return used;
}

// Scans one token at Cursor and leaves Cursor on its last character, so callers add 1 to go on. A
// space, tab or NUL appends nothing and keeps operandExpected as it was. Callers take a result
// below 1 as failure.
int32_t ScanOne(Scanner& s, int* operandExpected) {
    TokenList* list = s.List;
    const char* w = list->Working;
    int32_t pos = list->Cursor;
    int32_t len = list->Length;
    char c = w[pos];

    if (c == '"') {
        int32_t i = pos + 1;
        while (i < len && w[i] != '"') {
            // An escaped quote or backslash is stepped over as a pair, so \" does not end the
            // string. The stored text keeps its backslashes.
            if (w[i] == '\\' && i + 1 < len && (w[i + 1] == '"' || w[i + 1] == '\\')) i += 2;
            else i += 1;
        }
        if (i >= len) return TOKENIZE_OPEN_STRING;
        if (!AppendScanned(s, TOKEN_STRING, w + pos + 1, i - pos - 1, 0, pos, 0)) return TOKENIZE_NO_MEMORY;
        list->Cursor = i;
        *operandExpected = 0;
        return TOKENIZE_OK;
    }
    if (c == '\'') {
        int32_t i = pos + 1;
        int count = 0;
        while (i < len && w[i] != '\'') {
            if (w[i] == '\\' && i + 1 < len && (w[i + 1] == '\'' || w[i + 1] == '\\')) i += 2;
            else {
                i += 1;
                count += 1;
            }
        }
        if (i >= len) return TOKENIZE_OPEN_CHAR;
        // count holds the characters outside escape pairs: '' gives 0 and 'ab' gives 2, and both
        // are refused.
        if (count != 1) return TOKENIZE_CHAR_COUNT;
        if (!AppendScanned(s, TOKEN_CHAR, w + pos + 1, 1, 0, pos, 0)) return TOKENIZE_NO_MEMORY;
        list->Cursor = i;
        *operandExpected = 0;
        return TOKENIZE_OK;
    }

    struct Punct {
        char Ch;
        uint32_t Kind;
        int Expect;
    };
    // Expect says whether an operand should follow. After '(' or ',' a '-' is a sign; after ')' or
    // ']' a value is complete and a '-' subtracts.
    static constexpr Punct kPunct[] = {
        {'#', TOKEN_HASH, 0},         {'(', TOKEN_OPEN_PAREN, 1},    {')', TOKEN_CLOSE_PAREN, 0},
        {',', TOKEN_COMMA, 1},        {':', TOKEN_COLON, 0},         {';', TOKEN_SEMICOLON, 0},
        {'?', TOKEN_QUESTION, 0},     {'@', TOKEN_AT, 0},            {'[', TOKEN_OPEN_BRACKET, 1},
        {']', TOKEN_CLOSE_BRACKET, 0}, {'{', TOKEN_OPEN_BRACE, 1},   {'}', TOKEN_CLOSE_BRACE, 0},
    };
    // Runs before the operator test, so '?' becomes a token of its own kind although
    // kOperatorChars holds it.
    for (const Punct& p : kPunct) {
        if (p.Ch == c) {
            if (!AppendScanned(s, p.Kind, nullptr, 0, 0, pos, 0)) return TOKENIZE_NO_MEMORY;
            *operandExpected = p.Expect;
            return TOKENIZE_OK;
        }
    }

    if (IsLetter(c)) {
        // A '.' ends the name here, so 'a.b' gives a name, a dot and a name, where the rename
        // scanner sees one run.
        int32_t i = pos + 1;
        while (i < len && (IsLetter(w[i]) || IsDigit(w[i]))) ++i;
        if (!AppendScanned(s, TOKEN_NAME, w + pos, i - pos, 0, pos, 0)) return TOKENIZE_NO_MEMORY;
        list->Cursor = i - 1;
        *operandExpected = 0;
        return TOKENIZE_OK;
    }

    if (IsDigit(c) || c == '.') {
        // A '.' starts a number when a digit follows, as in '.5'; otherwise it is a token by
        // itself.
        if (c == '.' && !(pos + 1 < len && IsDigit(w[pos + 1]))) {
            if (!AppendScanned(s, TOKEN_DOT, nullptr, 0, 0, pos, 0)) return TOKENIZE_NO_MEMORY;
            *operandExpected = 0;
            return TOKENIZE_OK;
        }
        int32_t i = pos;
        bool point = false;
        while (i < len && (IsDigit(w[i]) || (w[i] == '.' && !point))) {
            if (w[i] == '.') point = true;
            ++i;
        }
        // The exponent letter and sign are taken even without digits, and ParseNumberText then
        // reads the part before them: '2e' has the value 2. SkipNumber in expr/rename.cpp must
        // keep to the same extent.
        if (i < len && (w[i] == 'e' || w[i] == 'E')) {
            ++i;
            if (i < len && (w[i] == '+' || w[i] == '-')) ++i;
            while (i < len && IsDigit(w[i])) ++i;
        }
        double value = ParseNumberText(w + pos, i - pos);
        if (!AppendScanned(s, TOKEN_NUMBER, nullptr, 0, 0, pos, value)) return TOKENIZE_NO_MEMORY;
        list->Cursor = i - 1;
        *operandExpected = 0;
        return TOKENIZE_OK;
    }

    if (IsOperatorChar(w + pos)) {
        // A missing next character reads as 0, so an operator at the end of the text takes its
        // one-character form.
        char n = pos + 1 < len ? w[pos + 1] : 0;
        uint32_t op;
        int width = 1;
        switch (c) {
            case '!': op = n == '=' ? (width = 2, OP_NOT_EQUAL) : OP_NOT; break;
            case '%': op = OP_MOD; break;
            case '&': op = n == '&' ? (width = 2, OP_AND) : OP_BIT_AND; break;
            case '*': op = OP_MUL; break;
            case '+': op = OP_ADD; break;
            case '-':
                // Tested before '->': where an operand is expected, '->' gives a negation and then
                // '>'. In 'a-b' the name has cleared the flag, so '-' is OP_SUB; in 'a*-b' the '*'
                // has set it, so '-' is OP_NEGATE.
                if (*operandExpected) op = OP_NEGATE;
                else if (n == '>') op = (width = 2, OP_ARROW);
                else op = OP_SUB;
                break;
            case '/': op = OP_DIV; break;
            case '<': op = n == '<' ? (width = 2, OP_SHL) : n == '=' ? (width = 2, OP_LESS_EQUAL) : OP_LESS; break;
            case '=': op = n == '=' ? (width = 2, OP_EQUAL) : OP_ASSIGN; break;
            case '>': op = n == '>' ? (width = 2, OP_SHR) : n == '=' ? (width = 2, OP_GREATER_EQUAL) : OP_GREATER; break;
            case '^': op = n == '^' ? (width = 2, OP_XOR) : OP_POW; break;
            case '|': op = n == '|' ? (width = 2, OP_OR) : OP_BIT_OR; break;
            default: return TOKENIZE_BAD_OPERATOR;
        }
        if (!AppendScanned(s, TOKEN_OPERATOR, nullptr, 0, op, pos, 0)) return TOKENIZE_NO_MEMORY;
        // width is 2 for a two-character operator, so its second character is not scanned again.
        list->Cursor = pos + width - 1;
        *operandExpected = 1;
        return TOKENIZE_OK;
    }

    // A zero byte is accepted because TokenizeNext may start with Cursor at Length, where no
    // character is left.
    if (c == ' ' || c == '\t' || c == 0) return TOKENIZE_OK;
    return TOKENIZE_ILLEGAL_CHAR;
}

}  // namespace

double ParseNumberText(const char* text, int32_t length) {
    if (!text || length <= 0) return 0.0;
    double value = 0.0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere, and it stops at the
    // first character that does not fit the number.
    auto r = std::from_chars(text, text + length, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    // from_chars leaves value unchanged here and gives the same error for too large and too small,
    // so the text itself must decide.
    if (r.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow by the decimal magnitude.
        const char* p = text;
        const char* end = r.ptr;
        // Position of the first non-zero digit: digits before the point count up, zeros after it
        // count down. '1e400' gives 1 + 400 = 401 and so infinity; '0.001e-400' gives -2 - 400 =
        // -402 and so 0.
        int64_t magnitude = 0;
        bool seenNonZero = false, afterPoint = false;
        int64_t exponent = 0;
        for (; p < end; ++p) {
            char c = *p;
            if (c == '.') { afterPoint = true; continue; }
            if (c == 'e' || c == 'E') {
                int64_t sign = 1;
                ++p;
                if (p < end && (*p == '+' || *p == '-')) sign = *p++ == '-' ? -1 : 1;
                // Digits go on being consumed once exponent reaches 100000 but no longer add to
                // it, so a very long exponent cannot overflow.
                for (; p < end && *p >= '0' && *p <= '9'; ++p)
                    if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
                exponent *= sign;
                break;
            }
            if (!seenNonZero) {
                if (c != '0') { seenNonZero = true; if (!afterPoint) magnitude = 1; }
                else if (afterPoint) magnitude -= 1;
            } else if (!afterPoint) {
                magnitude += 1;
            }
        }
        return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

// Gives a position counted from 1, or 0 for no operator. It reads text[1] after '<' or '>', so the
// text must be terminated.
int IsOperatorChar(const char* text) {
    if (!text || !text[0]) return 0;
    if (text[0] == '<' && text[1] == '<') return 10;
    if (text[0] == '>' && text[1] == '>') return 11;
    return FindCharPosition(text[0], kOperatorChars);
}

int FindCharPosition(char c, const char* text) {
    if (!text || c == 0) return 0;
    // Counted from 1, because 0 stands for not found.
    for (int i = 0; text[i]; ++i)
        if (text[i] == c) return i + 1;
    return 0;
}

void TokenizeFree(TokenList* list) {
    if (!list) return;
    HostFreeBlock(list->Items);
    list->Items = nullptr;
    HostFreeBlock(list->Working);
    list->Working = nullptr;
    // Source belongs to the caller, so it is forgotten and not freed.
    list->Source = nullptr;
    list->Length = 0;
    list->Cursor = 0;
    // Count must return to 0 together with Items, since the capacity is worked out from it.
    list->Count = 0;
}

int32_t TokenizeNext(TokenList* list, int* operandExpected) {
    if (!list || !list->Working || !operandExpected) return TOKENIZE_NO_MEMORY;
    if (list->Cursor < 0 || list->Cursor > list->Length) return TOKENIZE_OK;
    // No Scanner survives between calls, so the fill level is found again from the stored tokens.
    Scanner s{list, ArenaUsedOf(list)};
    // A name or a number is ended by the character after it, which is
    // scanned in the same call (a loop, not one call per token).
    for (;;) {
        uint32_t before = list->Count;
        int32_t r = ScanOne(s, operandExpected);
        if (r < 1) {
            // Tokens from earlier calls are freed as well, and texts taken from them are gone.
            TokenizeFree(list);
            return r;
        }
        // When a blank appended nothing, TOKEN_OPERATOR stands in so that the loop ends.
        uint32_t kind = list->Count > before ? list->Items[list->Count - 1].Kind : TOKEN_OPERATOR;
        // From the start of 'a+b' one call stores 'a' and '+', and Cursor rests on the '+'. The
        // caller must move Cursor on before the next call, or the '+' is scanned twice.
        if ((kind != TOKEN_NAME && kind != TOKEN_NUMBER) || list->Cursor + 1 >= list->Length) return r;
        list->Cursor += 1;
    }
}

int32_t Tokenize(const char* text, TokenList* list) {
    if (!list) return TOKENIZE_NO_MEMORY;
    // Frees what the list holds, so a new list must be zeroed before its first use.
    TokenizeFree(list);
    if (!text) text = "";
    size_t length = std::strlen(text);
    // Keeps the block size of 3 * Length + 3 bytes within 32 bits.
    if (length > static_cast<size_t>(INT32_MAX / 4)) return TOKENIZE_NO_MEMORY;
    list->Source = text;
    list->Length = static_cast<int32_t>(length);
    list->Cursor = 0;
    list->Count = 0;
    list->Working = static_cast<char*>(HostAllocBlock(1, TextArenaStart(list) + TextArenaCapacity(list)));
    if (!list->Working) {
        TokenizeFree(list);
        return TOKENIZE_NO_MEMORY;
    }
    std::memcpy(list->Working, text, length);
    // The text starts where an operand is expected, so the '-' of '-a' is a negation.
    int operandExpected = 1;
    Scanner s{list, 0};
    while (list->Cursor < list->Length) {
        int32_t r = ScanOne(s, &operandExpected);
        if (r < 1) {
            TokenizeFree(list);
            return r;
        }
        list->Cursor += 1;
    }
    // A text of blanks gives TOKENIZE_EMPTY, but the working block is still held and needs
    // TokenizeFree.
    return list->Count == 0 ? TOKENIZE_EMPTY : TOKENIZE_OK;
}

// A name or string text is not copied, so it must live as long as the list. A number without text
// is stored as 0.
int TokenAppend(TokenList* list, uint32_t kind, const char* text, uint32_t opCode, int32_t offset) {
    if (!list) return 0;
    double number = 0.0;
    if (kind == TOKEN_NUMBER && text) number = ParseNumberText(text, static_cast<int32_t>(std::strlen(text)));
    return StoreToken(list, kind, const_cast<char*>(text), opCode, offset, number);
}

const char* TokenizeMessage(int32_t result) {
    // An empty text is no error, so it has no message either.
    if (result == TOKENIZE_OK || result == TOKENIZE_EMPTY) return nullptr;
    for (const auto& m : kTokenizeMessages)
        if (m.Result == result) return m.Text;
    return kGeneralTokenError;
}
