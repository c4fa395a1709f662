// The body compiler: statement texts into code-line trees (index, parent,
// control flags, break target, source line, text), the refusals with their
// codes and lines, compiling on request and out of memory.
#include <string>
#include <vector>
#include "script/body.h"
#include "mode/mode_globals.h"
#include "script/log.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::ScriptsTest;

// Feeds small function bodies to the script compiler and compares what comes out as plain text. A
// body is wrapped in a fixed prologue as function f of script t, stored and loaded, and the linked
// code lines that result are flattened by Describe into strings that can be compared whole.
// Refused bodies are checked through the logged errors, the function's flags and its stored text.
// Init has to run before a test looks at a function, since loading is what compiles it. The later
// tests also call the compiler directly and repeat the load with failing allocations.
const std::string kHeader = "//#corvanescript\n";
// The body starts on line 5.
const std::string kPrologue = kHeader + "int a, b, c, i, n, x, y, z, w;\nint f()\n{\n";

// One line per code line, children indented below their holder, an else
// branch after an "else" line: "INDEX PARENT FLAGS GOTO LINE TEXT" ("-" for
// no parent or no goto).
void Describe(const Variable* first, int depth, std::vector<std::string>& out) {
    // Siblings are followed through Next, and a line's children are listed before its next
    // sibling, so the rows come out in index order. An else branch hangs from ElseFirst in the
    // control record and not from FirstChild, yet its lines name the same if as their parent.
    const Variable* previous = nullptr;
    for (const Variable* line = first; line; line = line->Next) {
        const CodeLineControl* c = line->Control;
        EXPECT_NE(c, nullptr);
        // A failed EXPECT does not leave the function, so this return is what keeps a null control
        // record from being read below.
        if (!c) return;
        EXPECT_EQ(line->Prev, previous);  // NULL for the first line of a level
        previous = line;
        std::string indent(static_cast<size_t>(2 * depth), ' ');
        // Parent and break target are pointers to other lines. Printing their Index gives text
        // that stays the same from run to run, which addresses would not.
        std::string parent = line->Parent ? std::to_string(line->Parent->Control->Index) : "-";
        std::string target = c->Goto ? std::to_string(c->Goto->Control->Index) : "-";
        out.push_back(indent + std::to_string(c->Index) + " " + parent + " " + std::to_string(c->Flags) + " " + target +
                      " " + std::to_string(line->SourceLine) + " " + (line->Expression ? line->Expression : ""));
        Describe(line->FirstChild, depth + 1, out);
        if (c->Flags & CODE_LINE_HAS_ELSE) {
            out.push_back(indent + "else");
            Describe(c->ElseFirst, depth + 1, out);
        }
    }
}

class BodyTest : public ScriptsTest {
public:
    // Loads "t" with function f holding the body; f afterwards.
    ScriptFunction* Compile(const std::string& body, const std::string& after = "\n}\n") {
        Put("t.cva", kPrologue + body + after);
        Init();
        return Function("t", "f");
    }
    std::vector<std::string> Tree(const ScriptFunction* f) {
        std::vector<std::string> out;
        // Root is the holder of the body and gets no row; its Next is the first line at body
        // level. A null function gives an empty list, so a comparison fails instead of crashing.
        if (f) Describe(f->Root.Next, 0, out);
        return out;
    }
    // The body's errors as logged, and f's stored message.
    std::vector<std::string> BodyErrors() {
        // Selects by the start of the logged text, which takes in codes such as 1057 and 1073 to
        // 1078 and leaves out errors whose number starts differently.
        std::vector<std::string> errors;
        for (const std::string& e : Errors())
            if (e.rfind("Error 10", 0) == 0) errors.push_back(e);
        return errors;
    }
};

// Lines holds the whole expected tree in Describe's format, so an extra or lost code line fails
// the case just as a wrong field does.
struct TreeCase {
    const char* Name;
    std::string Body;
    std::vector<std::string> Lines;
};

// Covers the shape of the tree for bodies that compile: who holds a line, where an else branch
// ends, which loop a break leaves and which source line is kept.
TEST_F(BodyTest, StatementsBecomeTrees) {
    const std::vector<TreeCase> cases = {
        {"single then and single else", "if (a) x = 1; else x = 2;",
         {"0 - 39 - 5 if (a)", "  1 0 0 - 5 x = 1", "else", "  2 0 0 - 5 x = 2"}},
        {"braced then and braced else", "if (a) { x = 1; y = 2; } else { z = 3; }",
         {"0 - 6 - 5 if (a)", "  1 0 0 - 5 x = 1", "  2 0 0 - 5 y = 2", "else", "  3 0 0 - 5 z = 3"}},
        // A single-statement then with a braced else: the else runs to its
        // '}', and the line after the if belongs to the body.
        {"single then, braced else", "if (a) x = 1; else { y = 2; z = 3; } w = 4;",
         {"0 - 7 - 5 if (a)", "  1 0 0 - 5 x = 1", "else", "  2 0 0 - 5 y = 2", "  3 0 0 - 5 z = 3",
          "4 - 0 - 5 w = 4"}},
        {"braced then, single else", "if (a) { x = 1; y = 2; } else z = 3; w = 4;",
         {"0 - 38 - 5 if (a)", "  1 0 0 - 5 x = 1", "  2 0 0 - 5 y = 2", "else", "  3 0 0 - 5 z = 3",
          "4 - 0 - 5 w = 4"}},
        {"else if chain", "if (a) x = 1; else if (b) x = 2; else x = 3; y = 4;",
         {"0 - 39 - 5 if (a)", "  1 0 0 - 5 x = 1", "else", "  2 0 39 - 5 if (b)", "    3 2 0 - 5 x = 2", "  else",
          "    4 2 0 - 5 x = 3", "5 - 0 - 5 y = 4"}},
        {"break binds to its loop", "while (i < n) { if (i == 3) break; i = i + 1; }",
         {"0 - 16 - 5 while (i < n)", "  1 0 3 - 5 if (i == 3)", "    2 1 8 0 5 break", "  3 0 0 - 5 i = i + 1"}},
        {"headers of one statement", "if (a) while (b) x = x - 1; y = 1;",
         {"0 - 3 - 5 if (a)", "  1 0 17 - 5 while (b)", "    2 1 0 - 5 x = x - 1", "3 - 0 - 5 y = 1"}},
        {"return inside while inside if", "if (a) { while (b) { return(x); } }",
         {"0 - 2 - 5 if (a)", "  1 0 16 - 5 while (b)", "    2 1 64 - 5 return(x)"}},
        // Lines move on inside statements and over every statement read,
        // a closing brace included.
        {"lines across braces", "if (a)\n{\n    x = 1;\n}\ny = 2;",
         {"0 - 2 - 5 if (a)", "  1 0 0 - 7 x = 1", "2 - 0 - 9 y = 2"}},
        {"lines inside statements", "if (a)\n    x = 1;\nelse\n    x = 2;\nw = 3;",
         {"0 - 39 - 5 if (a)", "  1 0 0 - 6 x = 1", "else", "  2 0 0 - 8 x = 2", "3 - 0 - 9 w = 3"}},
        {"declarations give no lines", "int k = 2;\nstatic int s;\nx = k;", {"0 - 0 - 7 x = k"}},
        {"a lone else with braces after an if block", "if (a) {\n x = 1;\n}\nelse {\n y = 2;\n}",
         {"0 - 6 - 5 if (a)", "  1 0 0 - 6 x = 1", "else", "  2 0 0 - 9 y = 2"}},
    };
    for (const TreeCase& t : cases) {
        SCOPED_TRACE(t.Name);
        ScriptFunction* f = Compile(t.Body);
        ASSERT_NE(f, nullptr);
        // Both flags are checked because they are separate bits; a function could otherwise carry
        // the compiled and the failed mark at once.
        EXPECT_TRUE(f->Flags & ScriptFunctionCompiled);
        EXPECT_FALSE(f->Flags & ScriptFunctionFailed);
        EXPECT_EQ(Tree(f), t.Lines);
        EXPECT_EQ(f->Root.Control, nullptr);  // only while compiling
        EXPECT_EQ(BodyErrors(), std::vector<std::string>{});
    }
}

// The dump is switched on before Compile because the file is written while the script loads.
TEST_F(BodyTest, TheDumpListsTheCompiledTree) {
    fglob->ScriptDebugDump = 1;
    Compile("if (a) x = 1; else x = 2;");
    std::vector<std::string> dump = sim::FileLines(app + "modules/Scripts/DebugDump/t_debugdump.txt");
    // Skips the nine rows ahead of the tree and takes the next four. The min calls keep both
    // iterators inside a dump that is too short, so the comparison below fails instead of reading
    // past the end.
    std::vector<std::string> rows(dump.begin() + std::min<size_t>(dump.size(), 9),
                                  dump.begin() + std::min<size_t>(dump.size(), 13));
    // The columns are index, parent, target and source line, left blank where there is none. The
    // else row has no index, as it is no code line of its own.
    EXPECT_EQ(rows, (std::vector<std::string>{"(   0) (    ) (    ) (   5)  \tif (a)",
                                              "(   1) (   0) (    ) (   5)  \t\tx = 1",
                                              "                            \telse",
                                              "(   2) (   0) (    ) (   5)  \t\tx = 2"}));
}

// Headers without braces pile up within one statement, and the limit counts the final statement
// too: 31 headers and "x = 1;" make 32 pieces.
TEST_F(BodyTest, ThirtyTwoPiecesCompileAndThirtyThreeAreRefused) {
    std::string headers;
    for (int i = 0; i < 31; ++i) headers += "if (a) ";
    ScriptFunction* f = Compile(headers + "x = 1;");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Flags & ScriptFunctionCompiled);
    int depth = 0;
    // Following FirstChild alone is enough, as each header here holds exactly one line.
    for (const Variable* line = f->Root.Next; line; line = line->FirstChild) ++depth;
    EXPECT_EQ(depth, 32);

    // One more header gives 32 headers and a statement, 33 pieces, which is the first refused
    // count.
    f = Compile("if (a) " + headers + "x = 1;");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Flags & ScriptFunctionFailed);
    EXPECT_FALSE(f->Flags & ScriptFunctionCompiled);
    EXPECT_EQ(f->Root.Next, nullptr);  // a failed function's lines go
    const std::string message = "Script Error: Too many nested control structures.  Maximum nesting is 32.";
    EXPECT_EQ(BodyErrors(), (std::vector<std::string>{"Error 1075 : Line 5 : '" + message + "'"}));
    // The stored text carries the line number but not the error code, while the logged form above
    // has both.
    EXPECT_STREQ(f->ErrorText, ("Line 5: " + message).c_str());
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "\t\t\tFatal Error: Could not parse function 'f'"), log.end());
}

// Braced blocks have a limit of their own, 256, far above the 32 for headers without braces. Both
// refusals share code 1075 and differ in the number in the message.
TEST_F(BodyTest, BlocksNestAtMost256Deep) {
    auto nested = [](int levels) {
        std::string body;
        for (int i = 0; i < levels; ++i) body += "if (1) {\n";
        body += "x = 1;\nreturn(x + 1);\n";
        for (int i = 0; i < levels; ++i) body += "}\n";
        return body;
    };
    ScriptFunction* f = Compile(nested(256));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Flags & ScriptFunctionCompiled);
    EXPECT_EQ(Eval("t.f()"), "int 2");  // runs through every level

    f = Compile(nested(257));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Flags & ScriptFunctionFailed);
    EXPECT_EQ(BodyErrors(), (std::vector<std::string>{"Error 1075 : Line 261 : 'Script Error: Too many nested control "
                                                      "structures.  Maximum nesting is 256.'"}));
}

// Errors lists the complete logged texts in order, since some bodies log two errors for the same
// line.
struct RefusalCase {
    const char* Name;
    std::string Body;
    std::vector<std::string> Errors;
};

// A refused statement must cost the script just the function it is in. Each case places a sound
// function g after f and checks that g still compiles and runs.
TEST_F(BodyTest, RefusedStatementsFailTheirFunctionOnly) {
    const std::string outside = "for function 'f' within script 't'.";
    const std::string noOpen =
        "Script Error: 'Function 'return' missing open parentheses.  Expecting 1 argument but none were found.'";
    // An unreadable character is logged twice, first as an illegal token and then as a
    // preprocessor error on the same line. The over-long statement logs just one error, under code
    // 1076.
    const std::vector<RefusalCase> cases = {
        {"break outside a loop", "x = 1;\nbreak;",
         {"Error 1078 : Line 6 : 'Script Error: 'break' found outside of a valid control loop " + outside + "'"}},
        {"break in an if without a loop", "if (a) break;",
         {"Error 1078 : Line 5 : 'Script Error: 'break' found outside of a valid control loop " + outside + "'"}},
        {"else without if", "x = 1;\nelse x = 2;",
         {"Error 1077 : Line 6 : 'Script Error: 'else' found without matching 'if' " + outside + "'"}},
        // (Inside a nested block: the declaration pass refuses one at the
        // body's own level.)
        {"a lone ';'", "x = 1;\nif (a) {\n;\n}",
         {"Error 1057 : Line 7 : 'Illegal token.'", "Error 1074 : Line 7 : 'Script Error: Preprocessor error.'"}},
        // A '#' line would end the body there and lose the rest.
        {"a directive", "x = 1;\n#define Q 2\ny = Q;", {"Error 1074 : Line 6 : 'Script Error: Preprocessor error.'"}},
        {"for builds no loop", "for (i = 0; i < 3; i = i + 1) x;",
         {"Error 1073 : Line 5 : 'Script Error: 'Token 'for' not found or invalid''"}},
        {"return without parentheses", "return x;", {"Error 1073 : Line 5 : '" + noOpen + "'"}},
        {"a bare return", "x = 1;\nreturn;", {"Error 1073 : Line 6 : '" + noOpen + "'"}},
        {"an illegal character", "if (a) {\nx = 1 $ 2;\n}",
         {"Error 1057 : Line 6 : 'Illegal token.'", "Error 1074 : Line 6 : 'Script Error: Preprocessor error.'"}},
        {"a statement longer than its buffer", "if (a) {\nx = " + std::string(9000, '1') + ";\n}",
         {"Error 1076 : Line 6 : 'Illegal token.'"}},
    };
    for (const RefusalCase& r : cases) {
        SCOPED_TRACE(r.Name);
        Put("t.cva", kPrologue + r.Body + "\n}\nint g() { return(2); }\n");
        Init();
        ScriptFunction* f = Function("t", "f");
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->Flags & ScriptFunctionFailed);
        EXPECT_FALSE(f->Flags & ScriptFunctionCompiled);
        EXPECT_EQ(BodyErrors(), r.Errors);
        // Stored on the function with its line, on the script as well.
        ASSERT_NE(f->ErrorText, nullptr);
        // The error kind shares the Flags word with the compiled and failed bits, so it is masked
        // out before comparing.
        EXPECT_EQ(f->Flags & SCRIPT_FUNCTION_ERROR_MASK, ERROR_COMPILE);
        EXPECT_EQ(std::string(f->ErrorText).rfind("Line ", 0), 0u);
        EXPECT_NE(Find("t")->ErrorText, nullptr);
        // The other function compiled; the script counts as compiled.
        EXPECT_TRUE(Function("t", "g")->Flags & ScriptFunctionCompiled);
        EXPECT_EQ(Find("t")->AllCompiled, 1u);
        EXPECT_EQ(Eval("t.g()"), "int 2");
        // A call of the failed function fails with its stored message.
        EXPECT_EQ(Eval("t.f()"), "error: Function 'f' exists within the script 't' but, due to an error, has not been "
                                 "compiled.");
    }
}

TEST_F(BodyTest, AFailedFunctionCalledInsideItsScriptFailsWithItsMessage) {
    Put("t.cva", kPrologue + "break;\n}\nint g() { return(f() + 1); }\n");
    Init();
    EXPECT_EQ(Eval("t.g()"), "error: Error in script function 'g': Error in script function 'f': Line 5: Script "
                             "Error: 'break' found outside of a valid control loop for function 'f' within script "
                             "'t'.");
}

// ScriptCompileFunction returns 0 for a function already compiled, for null and for a failure
// alike, so the flags and the tree have to be checked to tell these apart.
TEST_F(BodyTest, CompilingOnRequest) {
    Put("t.cva", kPrologue + "x = 1;\nbreak;\n}\nint g() { return(1); }\n");
    Init();
    ScriptRecord* t = Find("t");
    ScriptFunction* f = Function("t", "f");
    ScriptFunction* g = Function("t", "g");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ScriptCompileFunction(t, g), 0);  // compiled already
    EXPECT_EQ(ScriptCompileFunction(t, nullptr), 0);
    // Loading has already failed f and dropped its lines, so what is found after the next call was
    // built by that call.
    EXPECT_EQ(f->Root.Next, nullptr);
    // A failure keeps the lines built so far, for the dump.
    EXPECT_EQ(ScriptCompileFunction(t, f), 0);
    // The break line is in the tree without a target: it was added before the search for its loop
    // failed.
    EXPECT_EQ(Tree(f), (std::vector<std::string>{"0 - 0 - 5 x = 1", "1 - 8 - 6 break"}));
    EXPECT_TRUE(f->Flags & ScriptFunctionFailed);
    EXPECT_EQ(t->AllCompiled, 0u);
    // Compiling again starts from an empty tree.
    EXPECT_EQ(ScriptCompileFunction(t, f), 0);
    // Still two lines and not four, so the second attempt did not append to the first.
    EXPECT_EQ(Tree(f).size(), 2u);
    ScriptFreeCodeLines(f);
    EXPECT_EQ(f->Root.Next, nullptr);
    // Freeing the lines also clears the compiled flag. Without that, the next call would take g as
    // done and return 0.
    ScriptFreeCodeLines(g);
    EXPECT_FALSE(g->Flags & ScriptFunctionCompiled);
    EXPECT_EQ(ScriptCompileFunction(t, g), 1);
    EXPECT_TRUE(g->Flags & ScriptFunctionCompiled);
    EXPECT_EQ(ScriptCompileFunctions(nullptr), 0);
}

// The script mixes a declaration, a loop, a break, a braced else, a return and a function on
// strings, so that failures fall in many different steps of compiling.
TEST_F(BodyTest, EachFailedAllocationWhileCompilingIsSurvived) {
    const std::string text = kPrologue +
                             "int k = 1;\n"
                             "while (i < 3) {\n"
                             "    if (i == 2) break; else { x = x + k; }\n"
                             "    i = i + 1;\n"
                             "}\n"
                             "return(x);\n"
                             "}\n"
                             "string s(string t) { return(t + \"!\"); }\n";
    Put("t.cva", text);
    uint64_t before = host.AllocationCount();
    Init();
    // A clean load is measured first, and the difference of the two counter readings is the number
    // of allocations to fail in turn.
    uint64_t total = host.AllocationCount() - before;
    ASSERT_TRUE(Function("t", "f")->Flags & ScriptFunctionCompiled);
    host.ShutdownMode();
    host.Close();
    // No block may be left over before the failing runs start, or a leak from this load could be
    // mistaken for one of theirs.
    ASSERT_EQ(host.LiveBlocks(), 0u);
    EachFailedAllocation(total, [] {}, [&] { Init(); }, [&] { Eval("t.f()"); });
}

}  // namespace
