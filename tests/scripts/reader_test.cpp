// The statement reader: statement kinds and texts, line counts, strings,
// comments, '#' lines, initializers, the limits, and the skippers.
#include <string>
#include <vector>
#include "host/cstream_api.h"
#include "mode/stream_published.h"
#include "script/reader.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::ScriptsTest;

struct Statement {
    int kind;
    std::string text;
    uint32_t before;
    uint32_t inside;
    bool operator==(const Statement& o) const {
        return kind == o.kind && text == o.text && before == o.before && inside == o.inside;
    }
};

std::ostream& operator<<(std::ostream& os, const Statement& s) {
    return os << "{" << s.kind << ", \"" << s.text << "\", " << s.before << ", " << s.inside << "}";
}

// A memory stream holding the text, closed at the end.
struct Stream {
    QYMemoryStream* s = nullptr;
    explicit Stream(const std::string& text) {
        cstream::bbopen(&s);
        if (!text.empty()) cstream::WBBuffer_Block(s, text.data(), static_cast<int32_t>(text.size()), 4);
        cstream::bbrewind(s);
    }
    ~Stream() { cstream::bbclose(&s); }
    uint32_t Position() const { return s->Position; }
};

// Every statement up to the end of the text (the last one of kind 0 is
// kept only when it holds text).
std::vector<Statement> ReadAll(const std::string& text) {
    Stream in(text);
    std::vector<Statement> out;
    std::vector<char> buffer(SCRIPT_STATEMENT_SIZE);
    for (int guard = 0; guard < 1000; ++guard) {
        uint32_t before = 0, inside = 0;
        int kind = ScriptReadStatement(in.s, buffer.data(), &before, &inside);
        if (kind == STATEMENT_END && !buffer[0]) break;
        out.push_back({kind, buffer.data(), before, inside});
        if (kind == STATEMENT_END || kind == STATEMENT_REFUSED) break;
    }
    return out;
}

class ReaderTest : public ScriptsTest {};

TEST_F(ReaderTest, StatementsTheirKindsTextsAndLines) {
    const struct {
        std::string text;
        std::vector<Statement> expected;
    } cases[] = {
        // The edge cases of the reader.
        {"int a = 3; // x\nint b;", {{1, "int a = 3", 0, 0}, {1, "int b", 1, 0}}},
        {"a = 1 /* x */ + 2;", {{1, "a = 1  + 2", 0, 0}}},
        {"x = b/c;", {{1, "x = b/c", 0, 0}}},
        {"#define N 10\nint a;", {{3, "#define N 10", 0, 1}, {1, "int a", 0, 0}}},
        {"#define S 1 + \\\n2\n", {{3, "#define S 1 + 2", 0, 2}}},
        {"#define S 1 // joined\n+ 2\n", {{3, "#define S 1", 0, 1}, {0, "+ 2", 0, 1}}},
        {"int v[2] = {1,\n 2};", {{1, "int v[2] = {1, 2}", 0, 1}}},
        {"if (a) {\n}", {{2, "if (a)", 0, 0}, {4, "", 1, 0}}},
        {"s = \"a;b{c}\";", {{1, "s = \"a;b{c}\"", 0, 0}}},
        {"x = 1", {{0, "x = 1", 0, 0}}},
        {"/* a /* b */ c */ y;", {{1, "y", 0, 0}}},
        // Line ends: CR LF, a lone CR and a lone LF each count once.
        {"\r\n\r\n a;\r b;\n\n c;", {{1, "a", 2, 0}, {1, "b", 1, 0}, {1, "c", 2, 0}}},
        {"a\r\n=\r1;", {{1, "a=1", 0, 2}}},
        {"\t\tx\t=\t1 ;", {{1, "x = 1", 0, 0}}},
        // Strings keep everything; a backslash pairs with the next character.
        {"s = \"a\\\"b;\";", {{1, "s = \"a\\\"b;\"", 0, 0}}},
        {"p = \"C:\\\\\"; q;", {{1, "p = \"C:\\\\\"", 0, 0}, {1, "q", 0, 0}}},
        {"s = \"two\nlines\";", {{1, "s = \"twolines\"", 0, 1}}},
        // Character literals are kept whole.
        {"c = ';'; d = '\"'; e = '\\'';", {{1, "c = ';'", 0, 0}, {1, "d = '\"'", 0, 0}, {1, "e = '\\''", 0, 0}}},
        {"c = '{'; f;", {{1, "c = '{'", 0, 0}, {1, "f", 0, 0}}},
        // A line comment ends a '#' line at its line end.
        {"#define N 10 // ten\nint a[N];", {{3, "#define N 10", 0, 1}, {1, "int a[N]", 0, 0}}},
        // Two backslashes at the end of a long enough '#' line continue it.
        {"#x \"ab\\\\\ncd\"\n", {{3, "#x \"abcd\"", 0, 2}}},
        {"#a;b\n", {{1, "#a", 0, 0}, {0, "b", 0, 1}}},
        // '{' after '=' gathers the initializer; otherwise it opens a block.
        {"a = \n /* c */ {1, {2}, \"}\"};", {{1, "a =   {1, {2}, \"}\"}", 0, 1}}},
        {"a = b {", {{2, "a = b", 0, 0}}},
        {"f() }", {{4, "f()", 0, 0}}},
        // The end of the text inside a comment or an initializer.
        {"x = 1; /* open", {{1, "x = 1", 0, 0}}},
        {"x = /* open", {}},
        {"v = {1, 2", {{0, "v = ", 0, 0}}},
        {"/ x;", {{1, "/ x", 0, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text), c.expected) << c.text;
}

TEST_F(ReaderTest, LimitsAreRefusedWithoutWritingPastTheBuffers) {
    const std::string fits(8191, 'x');
    EXPECT_EQ(ReadAll(fits + ";"), (std::vector<Statement>{{1, fits, 0, 0}}));
    EXPECT_EQ(ReadAll(fits + "y;").back().kind, STATEMENT_REFUSED);
    // Initializers: three levels, strings and nested blocks of 2,047.
    EXPECT_EQ(ReadAll("a = {{{1}}};").back().kind, STATEMENT_SEMICOLON);
    EXPECT_EQ(ReadAll("a = {{{{1}}}};").back().kind, STATEMENT_REFUSED);
    std::string side(2046, 's');
    EXPECT_EQ(ReadAll("a = {\"" + side + "\"};").back().kind, STATEMENT_SEMICOLON);
    EXPECT_EQ(ReadAll("a = {\"" + side + "s\"};").back().kind, STATEMENT_REFUSED);
    EXPECT_EQ(ReadAll("a = {{" + std::string(2046, '1') + "}};").back().kind, STATEMENT_SEMICOLON);
    EXPECT_EQ(ReadAll("a = {{" + std::string(2047, '1') + "}};").back().kind, STATEMENT_REFUSED);
    EXPECT_EQ(ReadAll("a = {" + std::string(8189, '1') + "};").back().kind, STATEMENT_REFUSED);
    // Deep nesting costs no stack: 100,000 braces are only skipped.
    Stream deep(std::string(100000, '{') + std::string(100000, '}'));
    uint32_t lines = 0;
    char c;
    cstream::RBBuffer_Char(deep.s, &c);
    EXPECT_EQ(ScriptSkipBraceBlock(deep.s, &lines), 1);
}

TEST_F(ReaderTest, SkippersStopAtTheirCloseAndCountLines) {
    const struct {
        int (*skip)(QYMemoryStream*, uint32_t*);
        std::string text;  // after the opening character
        int result;
        uint32_t lines;
        std::string rest;  // what the next read starts with
    } cases[] = {
        {ScriptSkipBraceBlock, "a { \"}\" '}' /* } */ // }\n }\r\n} tail", 1, 2, " tail"},
        {ScriptSkipBraceBlock, "a / b } tail", 1, 0, " tail"},
        {ScriptSkipBraceBlock, "never closed\n", 0, 1, ""},
        {ScriptSkipBlockComment, " a /* b \"*/\" */ c */ tail", 1, 0, " tail"},
        {ScriptSkipBlockComment, " '\"' */ tail", 1, 0, " tail"},
        {ScriptSkipBlockComment, " open\r\n", 0, 1, ""},
        {ScriptSkipString, "a\\\"b\n\" tail", 1, 1, " tail"},
        {ScriptSkipString, "open", 0, 0, ""},
    };
    for (const auto& c : cases) {
        Stream in(c.text);
        uint32_t lines = 0;
        EXPECT_EQ(c.skip(in.s, &lines), c.result) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.s->Data) + in.Position(), in.s->Used - in.Position()),
                  c.rest)
            << c.text;
    }
    Stream comment("comment\r\nnext");
    uint32_t lines = 0;
    ScriptSkipLineComment(comment.s, &lines);
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(comment.Position(), 9u);
}

TEST_F(ReaderTest, StringsAndInitializersAsBlocks) {
    char side[SCRIPT_SIDE_SIZE];
    uint32_t lines = 0;
    Stream s("a\\\"b\nc\" rest");
    EXPECT_EQ(ScriptReadString(s.s, side, &lines), 6);
    EXPECT_STREQ(side, "a\\\"bc\"");
    EXPECT_EQ(lines, 1u);
    Stream open("never");
    EXPECT_EQ(ScriptReadString(open.s, side, &lines), 0);
    EXPECT_STREQ(side, "");

    std::vector<char> block(SCRIPT_STATEMENT_SIZE);
    Stream init("1,\t{2, 3}, /* x */ 4 / 2} rest");
    lines = 0;
    EXPECT_EQ(ScriptReadInitializer(init.s, block.data(), &lines), 18);
    EXPECT_STREQ(block.data(), "1, {2, 3},  4 / 2}");
}

TEST_F(ReaderTest, TrimTrailingBlanksNeverCutsTheFirstCharacter) {
    const struct {
        std::string in, out;
        int cut;
    } cases[] = {{"", "", 0}, {" ", " ", 0}, {"  ", " ", 1}, {"a \t ", "a", 3}, {"a b", "a b", 0}};
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(TrimTrailingBlanks(text.data()), c.cut) << '"' << c.in << '"';
        EXPECT_STREQ(text.c_str(), c.out.c_str());
    }
}

}  // namespace
