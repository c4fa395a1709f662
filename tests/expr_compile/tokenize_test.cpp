/*
 * Checks how expression text is cut into tokens and what state the token list is left in. Tables
 * of texts go through Tokenize, and ShowAll turns the result into one line to compare. The list
 * holds a working copy of the text and an array of tokens; after success or blank text the test
 * releases them with TokenizeFree, while after an error they are expected to be gone already.
 * Other tests drive TokenizeNext and TokenAppend directly or count the host's allocations.
 */
#include <cstring>
#include <string>
#include "expr_support.h"

namespace {

// One token as text: numbers by value, names and strings by text, chars
// in quotes, operators as op<code>, punctuation as itself.
std::string Show(const Token& t) {
    char buf[64];
    switch (t.Kind) {
        case TOKEN_NUMBER: std::snprintf(buf, sizeof buf, "%g", t.Number); return buf;
        case TOKEN_NAME: return std::string("N:") + t.Text;
        case TOKEN_STRING: return std::string("S:") + t.Text;
        case TOKEN_CHAR: return std::string("C:") + static_cast<char>(t.Char);
        case TOKEN_OPERATOR: return "op" + std::to_string(t.OpCode);
        case TOKEN_OPEN_PAREN: return "(";
        case TOKEN_CLOSE_PAREN: return ")";
        case TOKEN_OPEN_BRACE: return "{";
        case TOKEN_CLOSE_BRACE: return "}";
        case TOKEN_OPEN_BRACKET: return "[";
        case TOKEN_CLOSE_BRACKET: return "]";
        case TOKEN_SEMICOLON: return ";";
        case TOKEN_HASH: return "#";
        case TOKEN_COMMA: return ",";
        case TOKEN_COLON: return ":";
        case TOKEN_DOT: return ".";
        case TOKEN_QUESTION: return "?";
        case TOKEN_AT: return "@";
        // Prints the number of a kind not listed above, so a mismatch shows which one came out.
        default: return "?kind" + std::to_string(t.Kind);
    }
}

std::string ShowAll(const TokenList& list) {
    std::string out;
    for (uint32_t i = 0; i < list.Count; ++i) out += (i ? " " : "") + Show(list.Items[i]);
    return out;
}

using TokenizeTest = ExprTest;

TEST_F(TokenizeTest, TokenSequences) {
    // A minus is op1 after an operand or a closing bracket and op9 elsewhere, so "a - -b" gives
    // both. "->" is op25 only after an operand; at the start it falls apart into op9 and op15. A
    // second dot starts a new number (1.2.3 is 1.2 and 0.3), hexadecimal isn't read, and an e
    // without digits is swallowed with the number, so 2ex is 2 and x. Backslashes stay in a
    // string's text.
    struct Case {
        const char* Text;
        const char* Tokens;
    } cases[] = {
        {"-x", "op9 N:x"},
        {"a-b", "N:a op1 N:b"},
        {"a - -b", "N:a op1 op9 N:b"},
        {"x=-1", "N:x op24 op9 1"},
        {"a->b", "N:a op25 N:b"},
        {"->b", "op9 op15 N:b"},
        {"\"s\"-1", "S:s op1 1"},
        {"'c'-1", "C:c op1 1"},
        {"1.5e-3", "0.0015"},
        {"1e5", "100000"},
        {".5", "0.5"},
        {"1.2.3", "1.2 0.3"},
        {"2x", "2 N:x"},
        {"2ex", "2 N:x"},
        {"0x10", "0 N:x10"},
        {"a.b", "N:a . N:b"},
        {"a.5", "N:a 0.5"},
        {"\"a\\\"b\"", "S:a\\\"b"},
        {"\"a\\\\\"", "S:a\\\\"},
        {"'q'", "C:q"},
        {"a<<b>>c", "N:a op7 N:b op8 N:c"},
        {"a<=b>=c<d>e", "N:a op19 N:b op18 N:c op16 N:d op15 N:e"},
        {"a==b!=c!d", "N:a op17 N:b op20 N:c op23 N:d"},
        {"a&&b&c||d|e", "N:a op21 N:b op5 N:c op22 N:d op6 N:e"},
        {"a^^b^c%d*e/f+g", "N:a op13 N:b op4 N:c op12 N:d op2 N:e op3 N:f op0 N:g"},
        {"#(){}[];,:?@", "# ( ) { } [ ] ; , : ? @"},
        {"f(-1,-2)", "N:f ( op9 1 , op9 2 )"},
        {"[a]-1", "[ N:a ] op1 1"},
        {"\tname_1\t", "N:name_1"},
        {"1e999", "inf"},
        {"1e-999", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TokenList list{};
        // Must be fatal: after a failed scan there are no tokens to render.
        ASSERT_EQ(Tokenize(c.Text, &list), TOKENIZE_OK);
        EXPECT_EQ(ShowAll(list), c.Tokens);
        TokenizeFree(&list);
    }
}

TEST_F(TokenizeTest, FailuresFreeTheListAndNameTheirMessage) {
    // An escaped quote doesn't close a string, so a text ending in one is still open. Empty single
    // quotes get the same count error as two characters. The byte \xC8 is negative where char is
    // signed, which a character lookup has to survive.
    struct Case {
        const char* Text;
        int32_t Result;
        const char* Message;
    } cases[] = {
        {"\"open", TOKENIZE_OPEN_STRING, "String missing end quote."},
        {"\"ends in \\\"", TOKENIZE_OPEN_STRING, "String missing end quote."},
        {"'ab'", TOKENIZE_CHAR_COUNT, "To many characters within ' ' declaration."},
        {"''", TOKENIZE_CHAR_COUNT, "To many characters within ' ' declaration."},
        {"'\\''", TOKENIZE_CHAR_COUNT, "To many characters within ' ' declaration."},
        {"'a", TOKENIZE_OPEN_CHAR, "Missing terminating ''' character for char assignment."},
        {"a $ b", TOKENIZE_ILLEGAL_CHAR, "Illegal character encountered."},
        {"a\nb", TOKENIZE_ILLEGAL_CHAR, "Illegal character encountered."},
        {"a\\b", TOKENIZE_ILLEGAL_CHAR, "Illegal character encountered."},
        {"\xC8", TOKENIZE_ILLEGAL_CHAR, "Illegal character encountered."},
        {"~", TOKENIZE_ILLEGAL_CHAR, "Illegal character encountered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TokenList list{};
        EXPECT_EQ(Tokenize(c.Text, &list), c.Result);
        // The scan has released both blocks itself, so no TokenizeFree follows; a block left
        // behind would show up in the fixture's count at TearDown.
        EXPECT_EQ(list.Items, nullptr);
        EXPECT_EQ(list.Working, nullptr);
        EXPECT_EQ(list.Count, 0u);
        EXPECT_STREQ(TokenizeMessage(c.Result), c.Message);
    }
    EXPECT_STREQ(TokenizeMessage(TOKENIZE_NO_MEMORY), "Error creating token list.");
    // A code that names no known failure gets the general text.
    EXPECT_STREQ(TokenizeMessage(-9), "General token error.");
}

TEST_F(TokenizeTest, BlankTextHasNoTokensAndKeepsItsCopy) {
    for (const char* text : {"", "  \t "}) {
        TokenList list{};
        // Blank text is not treated like an error: the working copy stays with the list, and the
        // caller still has to free it.
        EXPECT_EQ(Tokenize(text, &list), TOKENIZE_EMPTY);
        EXPECT_EQ(list.Count, 0u);
        EXPECT_NE(list.Working, nullptr);
        TokenizeFree(&list);
        TokenizeFree(&list);  // twice is harmless
        EXPECT_EQ(list.Working, nullptr);
    }
}

TEST_F(TokenizeTest, OffsetsAndTextsComeFromTheSource) {
    TokenList list{};
    const char* text = "ab + 1";
    ASSERT_EQ(Tokenize(text, &list), TOKENIZE_OK);
    ASSERT_EQ(list.Count, 3u);
    // Offsets count from 0 in the source text, blanks included: "ab" at 0, "+" at 3, "1" at 5,
    // with a length of 6.
    EXPECT_EQ(list.Items[0].Offset, 0);
    EXPECT_EQ(list.Items[1].Offset, 3);
    EXPECT_EQ(list.Items[2].Offset, 5);
    EXPECT_EQ(list.Source, text);
    EXPECT_EQ(list.Length, 6);
    TokenizeFree(&list);

    // Adjacent tokens keep every character: no terminator eats the next one.
    ASSERT_EQ(Tokenize("a+b(c)\"s\"d", &list), TOKENIZE_OK);
    EXPECT_EQ(ShowAll(list), "N:a op0 N:b ( N:c ) S:s N:d");
    // Item 6 is the string, and its offset is that of the opening quote, not of the s at 7.
    EXPECT_EQ(list.Items[6].Offset, 6);
    TokenizeFree(&list);
}

TEST_F(TokenizeTest, TheTokenArrayStartsAt32SlotsAndDoubles) {
    // Allocations: the working copy, then 32 slots, 64, 128, ... so a long
    // text is not copied over once per 32 tokens.
    struct Case {
        // Worked through: 33 tokens need the copy, 32 slots and 64 slots, so 3 allocations. 1000
        // tokens need the copy and six arrays up to 1024, so 7. 100000 need the copy and thirteen
        // arrays up to 131072, so 14.
        uint32_t Tokens;
        uint64_t Allocations;
    } cases[] = {{32, 2}, {33, 3}, {64, 3}, {65, 4}, {1000, 7}, {100000, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tokens);
        std::string text;
        for (uint32_t i = 0; i < c.Tokens; ++i) text += "a ";
        // Starting the mode has allocated already, so only the difference counts.
        uint64_t before = host.AllocationCount();
        TokenList list{};
        ASSERT_EQ(Tokenize(text.c_str(), &list), TOKENIZE_OK);
        EXPECT_EQ(list.Count, c.Tokens);
        EXPECT_EQ(host.AllocationCount() - before, c.Allocations);
        // The last token must still be readable after the array has moved several times.
        EXPECT_EQ(std::string(list.Items[c.Tokens - 1].Text), "a");
        TokenizeFree(&list);
    }
}

TEST_F(TokenizeTest, NextScansTheTokenAfterANameOrNumberInTheSameCall) {
    TokenList list{};
    ASSERT_EQ(Tokenize("ab+c1 d", &list), TOKENIZE_OK);
    // Only the count and cursor are rewound; the working copy and the array of the first scan are
    // used again.
    list.Count = 0;  // scan the same text again, one call at a time
    list.Cursor = 0;
    int operand = 1;
    // In "ab+c1 d" the first call takes ab and the plus that ends it, stopping at 2. The second
    // takes c1 and the blank at 5, which gives no token. The third takes d at 6.
    struct Step {
        int32_t Cursor;
        const char* Tokens;
    } steps[] = {{2, "N:ab op0"}, {5, "N:ab op0 N:c1"}, {6, "N:ab op0 N:c1 N:d"}};
    for (const Step& step : steps) {
        EXPECT_EQ(TokenizeNext(&list, &operand), TOKENIZE_OK);
        EXPECT_EQ(list.Cursor, step.Cursor);
        EXPECT_EQ(ShowAll(list), step.Tokens);
        // A call leaves the cursor on the last character it judged, so the caller has to step past
        // it or that character would be scanned again.
        list.Cursor += 1;
    }
    TokenizeFree(&list);

    // The character that ends a name is judged in the same call; a
    // failure leaves the list freed.
    ASSERT_EQ(Tokenize("ab+", &list), TOKENIZE_OK);
    // Changes the working copy after a good scan, so the bad character first turns up in the call
    // that reads the name before it.
    list.Working[2] = '~';
    list.Count = 0;
    list.Cursor = 0;
    operand = 1;
    EXPECT_EQ(TokenizeNext(&list, &operand), TOKENIZE_ILLEGAL_CHAR);
    EXPECT_EQ(list.Working, nullptr);
    EXPECT_EQ(list.Items, nullptr);
}

TEST_F(TokenizeTest, AppendStoresOnlyKnownKinds) {
    // No Tokenize call comes first: appending to a zeroed list has to create the array.
    TokenList list{};
    EXPECT_EQ(TokenAppend(&list, TOKEN_NUMBER, "2.5", 0, 4), 1);
    EXPECT_EQ(TokenAppend(&list, TOKEN_OPEN_PAREN, nullptr, 0, -1), 1);
    // Only the first character of the text is kept for a char token.
    EXPECT_EQ(TokenAppend(&list, TOKEN_CHAR, "xy", 0, 0), 1);
    // Refused kinds return 0 and add nothing, so the count below stays at 3.
    for (uint32_t kind : {15u, 16u, 17u, 21u}) EXPECT_EQ(TokenAppend(&list, kind, nullptr, 0, 0), 0);
    ASSERT_EQ(list.Count, 3u);
    EXPECT_EQ(list.Items[0].Number, 2.5);
    EXPECT_EQ(list.Items[0].Offset, 4);
    EXPECT_EQ(list.Items[1].OpCode, OP_OPEN_PAREN);
    EXPECT_EQ(list.Items[2].Char, 'x');
    TokenizeFree(&list);
    // These numbers are not token operator codes: "<<" gives 10 here but is op7 as a token.
    EXPECT_EQ(IsOperatorChar("<<"), 10);
    EXPECT_EQ(IsOperatorChar(">>"), 11);
    EXPECT_EQ(IsOperatorChar("="), 13);
    EXPECT_EQ(IsOperatorChar("a"), 0);
    // Positions count from 1 so that 0 can mean not found; the terminator doesn't count as a
    // match.
    EXPECT_EQ(FindCharPosition('c', "abc"), 3);
    EXPECT_EQ(FindCharPosition(0, "abc"), 0);
}

}  // namespace
