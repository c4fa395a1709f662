// The tokenizer's records, shared by the expression compiler, the script
// language and host modules (Tokenize/TokenizeFree are published).
#pragma once
#include <cstddef>
#include <cstdint>

enum TokenKind : uint32_t {
    TOKEN_NUMBER = 0,
    TOKEN_NAME = 1,
    TOKEN_OPEN_PAREN = 2,
    TOKEN_CLOSE_PAREN = 3,
    TOKEN_OPEN_BRACE = 4,
    TOKEN_CLOSE_BRACE = 5,
    TOKEN_OPEN_BRACKET = 6,
    TOKEN_CLOSE_BRACKET = 7,
    TOKEN_STRING = 8,
    TOKEN_SEMICOLON = 9,
    TOKEN_HASH = 10,
    TOKEN_OPERATOR = 11,
    TOKEN_COMMA = 12,
    TOKEN_COLON = 13,
    TOKEN_DOT = 14,
    TOKEN_QUESTION = 18,
    TOKEN_AT = 19,
    TOKEN_CHAR = 20,
};

// Operator codes (Token::OpCode, ExprNode::OpCode of operator nodes).
enum OperatorCode : uint32_t {
    OP_ADD = 0,
    OP_SUB = 1,
    OP_MUL = 2,
    OP_DIV = 3,
    OP_POW = 4,          // '^'
    OP_BIT_AND = 5,
    OP_BIT_OR = 6,
    OP_SHL = 7,
    OP_SHR = 8,
    OP_NEGATE = 9,       // unary '-'
    OP_OPEN_PAREN = 10,
    OP_CLOSE_PAREN = 11,
    OP_MOD = 12,
    OP_XOR = 13,         // '^^'
    OP_UNUSED14 = 14,    // never produced
    OP_GREATER = 15,
    OP_LESS = 16,
    OP_EQUAL = 17,
    OP_GREATER_EQUAL = 18,
    OP_LESS_EQUAL = 19,
    OP_NOT_EQUAL = 20,
    OP_AND = 21,
    OP_OR = 22,
    OP_NOT = 23,
    OP_ASSIGN = 24,
    OP_ARROW = 25,       // '->': tokenized, refused by the compiler
};

// Result codes of Tokenize and TokenizeNext.
enum TokenizeResult : int32_t {
    TOKENIZE_OK = 1,
    TOKENIZE_NO_MEMORY = 0,
    TOKENIZE_OPEN_STRING = -1,
    TOKENIZE_BAD_OPERATOR = -2,
    TOKENIZE_ILLEGAL_CHAR = -3,
    TOKENIZE_EMPTY = -4,          // no token; the list still owns its working copy
    TOKENIZE_CHAR_COUNT = -5,
    TOKENIZE_OPEN_CHAR = -6,
};

struct Token {
    uint32_t Kind;       // TokenKind
    uint32_t OpCode;     // operator code; 10/11 for parentheses; else 0
    double Number;       // TOKEN_NUMBER
    char* Text;          // TOKEN_NAME, TOKEN_STRING: zero-terminated, inside the list's working copy
    uint8_t Char;        // TOKEN_CHAR
    uint8_t Pad8[3];
    int32_t Offset;      // position of the first character (literals: the opening quote)
};
static_assert(sizeof(Token) == 32);
static_assert(offsetof(Token, Number) == 8);
static_assert(offsetof(Token, Text) == 16);
static_assert(offsetof(Token, Char) == 24);
static_assert(offsetof(Token, Offset) == 28);

// A token list; a view over part of another list has Count and Items
// covering that range and owns nothing.
struct TokenList {
    const char* Source;  // not owned
    char* Working;       // owned copy of Source
    int32_t Length;
    int32_t Cursor;
    uint32_t Count;
    uint32_t Pad32;
    Token* Items;        // owned; capacity 32, doubled as it fills (a multiple of 32)
};
static_assert(sizeof(TokenList) == 40);
static_assert(offsetof(TokenList, Working) == 8);
static_assert(offsetof(TokenList, Length) == 16);
static_assert(offsetof(TokenList, Cursor) == 20);
static_assert(offsetof(TokenList, Count) == 24);
static_assert(offsetof(TokenList, Items) == 32);

constexpr uint32_t TOKEN_BLOCK = 32;
