// Debug dumps of hand-built code-line trees: the columns, else lines,
// break targets, failed functions and the cap on indentation.
#include <string>
#include <vector>
#include "mode/mode_globals.h"
#include "script/dump.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::MemoryScript;
using scripts_test::ScriptsTest;

// Each test hangs hand-built nodes on the functions of a parsed script, writes the dump and
// compares the file with the expected text. The nodes belong to this fixture and not to the
// script, so a test has to unhook them from its functions before it ends.
class DumpTest : public ScriptsTest {
public:
    // Holds each node made by Line until TearDown. The Parent, FirstChild, Next, ElseFirst and
    // Goto links between nodes are borrowed pointers, so the release goes through this flat list
    // and needs no walk of the tree.
    std::vector<Variable*> lines;

    // The text and the control block are reached through the node, so they go first and the node
    // last. This has to come before the base TearDown, while the base fixture is still up.
    void TearDown() override {
        for (Variable* v : lines) {
            HostFreeBlock(v->Expression);
            HostFreeBlock(v->Control);
            HostFreeBlock(v);
        }
        ScriptsTest::TearDown();
    }
    // Only the link up to the parent is set here. The caller still has to hook the node in from
    // above through FirstChild, ElseFirst or Next, or the dump never reaches it.
    Variable* Line(int index, uint32_t flags, const char* text, uint32_t source, Variable* parent = nullptr) {
        auto* v = static_cast<Variable*>(HostAllocBlock(1, sizeof(Variable)));
        v->Expression = HostStrDup(text);
        v->SourceLine = source;
        v->Parent = parent;
        v->Control = static_cast<CodeLineControl*>(HostAllocBlock(1, sizeof(CodeLineControl)));
        v->Control->Index = index;
        v->Control->Flags = flags;
        lines.push_back(v);
        return v;
    }
};

TEST_F(DumpTest, CodeLineTablesOfEachFunction) {
    MemoryScript s("//#corvanescript\nint a() { }\nint b() { }\n\nint c() { }\nint d() { }\nint e() { }\n", "trees");
    ASSERT_EQ(s.parsed, 1);
    ScriptFunction* f = s.Module()->Functions;
    ASSERT_EQ(s.Module()->FunctionCount, 5);

    // a: if (a) x = 1; else x = 2;
    Variable* ifLine = Line(0, CODE_LINE_IF | CODE_LINE_SINGLE | CODE_LINE_HAS_ELSE | CODE_LINE_SINGLE_ELSE, "if (a)", 2);
    ifLine->FirstChild = Line(1, 0, "x = 1", 2, ifLine);
    // The else branch hangs from the control block and not from the child list. The dump marks the
    // change with a bare "else" row that has no index, then goes on with index 2.
    ifLine->Control->ElseFirst = Line(2, 0, "x = 2", 2, ifLine);
    f[0].Root.Next = ifLine;

    // b: a break leaves a while line that another line follows; failed.
    Variable* loop = Line(0, CODE_LINE_WHILE, "while (i < n)", 3);
    Variable* test = Line(1, CODE_LINE_IF | CODE_LINE_SINGLE, "if (i == 3)", 4, loop);
    Variable* leave = Line(2, CODE_LINE_BREAK, "break", 4, test);
    // The break points at the loop line itself, but the goto column names the line where control
    // goes on: loop has index 0, its Next has index 3, and the row shows 3.
    leave->Control->Goto = loop;
    test->FirstChild = leave;
    loop->FirstChild = test;
    loop->Next = Line(3, 0, "x = 0", 6);
    f[1].Root.Next = loop;
    // The flag adds two error rows to b: one below the heading and one after its last code line.
    f[1].Flags |= ScriptFunctionFailed;

    // c: the while line is the last of its list.
    Variable* last = Line(0, CODE_LINE_WHILE, "while (1)", 5);
    Variable* out = Line(1, CODE_LINE_BREAK, "break", 5, last);
    // With no Next after the while line there is no index to jump to, so the goto column reads
    // "exit".
    out->Control->Goto = last;
    last->FirstChild = out;
    f[2].Root.Next = last;

    // d: 300 levels deep; e: not parsed.
    Variable* parent = nullptr;
    for (int i = 0; i < 300; ++i) {
        Variable* v = Line(i, CODE_LINE_WHILE, "w", 7, parent);
        if (parent)
            parent->FirstChild = v;
        else
            f[3].Root.Next = v;
        parent = v;
    }
    // A null name makes the dump report e as not parsed. The pointer is kept so that the script
    // has its name back before it is destroyed.
    char* name = f[4].Name;
    f[4].Name = nullptr;

    fglob->ScriptDebugDump = 1;
    ScriptDebugDumpFolderCreate();
    ASSERT_EQ(WriteScriptDebugDump(&s.record), 1);
    f[4].Name = name;
    // The script s is destroyed at the end of this body, before TearDown releases the nodes, so
    // its functions must let go of them here.
    for (ScriptFunction* fn = f; fn < f + 5; ++fn) fn->Root.Next = nullptr;

    std::vector<std::string> dump = sim::FileLines(app + "modules/Scripts/DebugDump/trees_debugdump.txt");
    const std::string header = "index  parent  goto   line\tdata", rule = "------ ------ ------ ------\t--------------";
    std::vector<std::string> expected = {
        "CORVANE SCRIPT MEMORY DUMP:  Thu Jan  1 00:00:00 1970",
        "",
        "SCRIPT:  'trees'",
        std::string(60, '-'),
        "",
        "FUNCTION (Line 2):  'a'",
        std::string(44, '-'),
        header,
        rule,
        "(   0) (    ) (    ) (   2)  \tif (a)",
        "(   1) (   0) (    ) (   2)  \t\tx = 1",
        "                            \telse",
        "(   2) (   0) (    ) (   2)  \t\tx = 2",
        "",
        "",
        "FUNCTION (Line 3):  'b'",
        "ERROR: Compilation of this function failed.",
        std::string(44, '-'),
        header,
        rule,
        "(   0) (    ) (    ) (   3)  \twhile (i < n)",
        "(   1) (   0) (    ) (   4)  \t\tif (i == 3)",
        "(   2) (   1) (   3) (   4)  \t\t\tbreak",
        "(   3) (    ) (    ) (   6)  \tx = 0",
        "ERROR: Compilation of this function halted due to an error.",
        "",
        "",
        "FUNCTION (Line 5):  'c'",
        std::string(44, '-'),
        header,
        rule,
        "(   0) (    ) (    ) (   5)  \twhile (1)",
        "(   1) (   0) (exit) (   5)  \t\tbreak",
        "",
        "",
        "FUNCTION (Line 6):  'd'",
        std::string(44, '-'),
        header,
        rule,
    };
    for (int i = 0; i < 300; ++i) {
        std::string line = i == 0 ? "(   0) (    ) " : "(" + std::string(i < 10 ? "   " : i < 100 ? "  " : " ") +
                                                           std::to_string(i) + ") (" +
                                                           std::string(i - 1 < 10 ? "   " : i - 1 < 100 ? "  " : " ") +
                                                           std::to_string(i - 1) + ") ";
        line += "(    ) (   7)  " + std::string(i + 1 < 255 ? i + 1 : 255, '\t') + "w";
        expected.push_back(line);
    }
    // The first two blanks close d's block. Function e then gets its one message without a
    // FUNCTION heading.
    for (const char* tail : {"", "", "This function has not been parsed.", ""}) expected.push_back(tail);
    EXPECT_EQ(dump, expected);
}

}  // namespace
