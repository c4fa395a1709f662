/*
 * Compiles expression texts against the simulated host and checks the postfix order, messages,
 * result types, tree nodes, size limits, name lookup and behaviour under failed allocations. Most
 * tests run tables of texts through the fixture's Compile and read the returned Result. Those that
 * call CompileExpressionText on a variable of their own must destroy the tree and, where one is
 * stored, clear the error themselves. Return value and stored error level are separate outcomes: a
 * text may build a tree and still hold an error, or fail without a message.
 */
#include <string>
#include "expr/constants.h"
#include "expr/varlist.h"
#include "hostsim/sim_scene.h"
#include "expr_support.h"
#include "host/object_record.h"

namespace {

using CompileTest = ExprTest;

// The variables are added first because names are resolved during the compile; their values play
// no part in the postfix text. 2 ^ 3 ^ 2 becomes 2 3 2 ^ ^, so the right pair is raised first,
// while 1 - 2 - 3 becomes 1 2 - 3 - and works from the left. Negation binds tighter than ^, so -x
// ^ 2 squares the negated x. Inside a call, | separates the postfix of one argument from the next.
TEST_F(CompileTest, PostfixOrderFollowsPrecedenceAndAssociativity) {
    sim::AddExpressionVariable(host, "a", "1");
    sim::AddExpressionVariable(host, "b", "2");
    sim::AddExpressionVariable(host, "x", "3");
    struct Case {
        const char* Text;
        const char* Postfix;
    } cases[] = {
        {"2 * 3 + 1", "2 3 * 1 +"},
        {"1 + 2 * 3", "1 2 3 * +"},
        {"2 ^ 3 ^ 2", "2 3 2 ^ ^"},
        {"a = b = 1", "a b 1 = ="},
        {"-x ^ 2", "x neg 2 ^"},
        {"- -x", "neg x neg"},
        {"-(-x)", "x neg neg"},
        {"(1 + 2) * 3", "1 2 + 3 *"},
        {"1 - 2 - 3", "1 2 - 3 -"},
        {"a == 1 || b < 2 && x", "a 1 == b 2 < x && ||"},
        {"1 << 2 + 3", "1 2 3 + <<"},
        {"a & b ^^ x | 1", "a b & x ^^ 1 |"},
        {"(a) = 5", "a 5 ="},
        {"x = (a = 2)", "x a 2 = ="},
        {"!a + 1", "a ! 1 +"},
        {"1; 2", "1 2"},
        {"max(1, 2 + 3) * 2", "max(1 | 2 3 +) 2 *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(c.Text);
        EXPECT_EQ(r.Ok, 1) << r.Message;
        EXPECT_EQ(r.Postfix, c.Postfix);
    }
}

// A named constant counts as non-modifiable just as a literal does, so _pi = 4 and 5 = x share a
// message. Names are case sensitive: _pi resolves and _PI does not. The earlier operand decides
// what may follow, so a string is refused after 1 and a number after "abc".
TEST_F(CompileTest, MessagesForParenthesesAssignmentTypesAndNames) {
    sim::AddExpressionVariable(host, "x", "3");
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"(1 + 2", "Open Parentheses found without matching close parentheses."},
        {"1 + 2)", "Close Parentheses found without matching open parentheses."},
        {")", "Close Parentheses found without matching open parentheses."},
        {"5 = x", "Non-modifiable parameter specified prior to '=' operator"},
        {"= 5", "Missing argument before '=' operator"},
        {"x + = 5", "Illegal operator specified prior to '=' operator"},
        {"x) = 5", "Non-terminated parentheses prior to '=' operator"},
        {"(x = 5", "Open Parentheses found without matching close parentheses."},
        {"_pi = 4", "Non-modifiable parameter specified prior to '=' operator"},
        {"1 \"abc\"", "string 'abc' is incompatible with previous argument."},
        {"\"abc\" 2", "Numerical argument '2.000' is incompatible with previous argument."},
        {"\"abc\" 'c'", "Character argument 'c' is incompatible with previous argument."},
        {"nothing + 1", "Token 'nothing' not found or invalid"},
        {"_PI", "Token '_PI' not found or invalid"},
        {"int", "Type identifier 'int' may only be used within scripts."},
        {"1 -> 2", "Operator unknown"},
        {"\"open", "String missing end quote."},
        {"a $", "Illegal character encountered."},
        {"sin", "Function 'sin' missing open parentheses.  Expecting 1 argument but none were found."},
        {"max + 1", "Function 'max' missing open parentheses.  Expecting 2 arguments but none were found."},
        {"max(1, 2", "Function 'max' missing closing parentheses."},
        {"max(1, (2", "Close parentheses found without matching open parentheses for function 'max'"},
        {"\"s\" + sin(1)", "Argument 'sin' is incompatible with previous argument."},
        {"\"s\" + x", "Variable 'x' returning a value incompatible with a previous operand."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(c.Text);
        // Ok is not compared, since a stored error does not always mean a refused text: 1 -> 2
        // returns 1, as the next test shows.
        EXPECT_EQ(r.Level, ERROR_COMPILE);
        EXPECT_EQ(r.Message, c.Message);
        // Holds for the texts that built a list as well: with a compile error stored, no value is
        // computed.
        EXPECT_EQ(r.Var->Value, 0.0);
    }
}

// The unknown operator still leaves a node, printed as time0 between the two numbers, so only the
// stored level marks this list as faulty.
TEST_F(CompileTest, UnknownOperatorStillBuildsAList) {
    Result r = Compile("1 -> 2");
    EXPECT_EQ(r.Ok, 1);
    EXPECT_EQ(r.Postfix, "1 time0 2");
    EXPECT_EQ(r.Level, ERROR_COMPILE);
}

// Having nothing to compute is a failure without an error: the return is 0 and the level stays 0,
// so a caller cannot count on a message for every 0. Parentheses, braces and semicolons alone add
// no node that would need a tree.
TEST_F(CompileTest, TextsWithoutOperandsLeaveNoTreeAndNoMessage) {
    for (const char* text : {"", "  ", "()", ";", "{ }"}) {
        SCOPED_TRACE(text);
        Result r = Compile(text);
        EXPECT_EQ(r.Ok, 0);
        EXPECT_EQ(r.Var->Root, nullptr);
        EXPECT_EQ(r.Level, 0u);
        EXPECT_EQ(r.Var->Value, 0.0);
    }
}

// The type is not widened across operands; the last one in the text decides. 1 + 'a' is a CHAR,
// while testchar("a") + 1 is a DOUBLE because the literal comes last.
TEST_F(CompileTest, ResultTypeIsTheLastScalarOperandsType) {
    struct Case {
        const char* Text;
        uint32_t Type;
    } cases[] = {
        {"1 + 2", QY_ARG_DOUBLE},
        {"1 + 'a'", QY_ARG_CHAR},
        {"testchar(\"a\") + 1", QY_ARG_DOUBLE},
        {"1 + testchar(\"a\")", QY_ARG_INT},
        {"\"a\"", QY_ARG_STRING},
        {"[NoItem:xpos]", QY_ARG_EXPRESSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(c.Text);
        // A failed compile has no type to compare. The else branch lets only the row marked
        // QY_ARG_EXPRESSION fail, so a good text that stops compiling is still caught.
        if (r.Ok) {
            EXPECT_EQ(r.Type, c.Type);
        } else {
            EXPECT_EQ(c.Type, QY_ARG_EXPRESSION);
        }
    }
}

TEST_F(CompileTest, ALongListIsRefusedAtItsLimit) {
    std::string ok = "1";
    // The loop runs 1,023 times and each pass adds a number and an operator: 1 + 2 * 1,023 is
    // 2,047.
    for (int i = 1; i < 1024; ++i) ok += "+1";  // 2,047 nodes
    EXPECT_EQ(Compile(ok).Ok, 1);
    std::string at = ok + "+1";  // 2,049 nodes
    Result r = Compile(at);
    EXPECT_EQ(r.Ok, 0);
    EXPECT_EQ(r.Message, "Expression too long: more than 2048 terms.");
    // The semicolon leaves no node, so ;1 adds one where +1 adds two. That is the way to land
    // exactly on 2,048, which is still accepted.
    std::string exact = ok + ";1";  // 2,048 nodes
    EXPECT_EQ(Compile(exact).Ok, 1);
}

TEST_F(CompileTest, DeepNestingIsRefusedWithAMessage) {
    // Box must exist, or the bracket text could fail for an unknown item instead of its depth.
    sim::AddSceneItem(host, "Box");
    std::string calls, brackets;
    for (int i = 0; i < 200; ++i) {
        calls += "sin(";
        brackets += "[Box:xpos@";
    }
    // Both texts are closed properly, which leaves depth as their only fault. Calls and the time
    // part of brackets must run into the same limit: 200 levels are well past 128.
    calls += "1" + std::string(200, ')');
    brackets += "1" + std::string(200, ']');
    for (const std::string& text : {calls, brackets}) {
        Result r = Compile(text);
        EXPECT_EQ(r.Ok, 0);
        EXPECT_EQ(r.Message, "Expression nested too deeply: more than 128 levels.");
    }
    std::string fine = "sin(sin(sin(1)))";
    EXPECT_EQ(Compile(fine).Ok, 1);
}

TEST_F(CompileTest, CallsCarryTheirRecordAndPackedSize) {
    Result r = Compile("testpacked('a', 2, 3)");
    ASSERT_EQ(r.Ok, 1) << r.Message;
    // The path used throughout these tests: the root holds the postfix list, a call is one entry
    // in it, the first child of the call is the function record, and the children of the record
    // are the arguments.
    const ExprNode& call = r.Var->Root->Children[0];
    ASSERT_TRUE(IsCallNode(call));
    const ExprNode& record = call.Children[0];
    EXPECT_EQ(record.Kind, QY_ARG_FUNCTION);
    // On a function record OpCode holds the byte size of the arguments. The char takes byte 0, the
    // double bytes 8 to 15 and the int bytes 16 to 19, with nothing added after the last one.
    EXPECT_EQ(record.OpCode, 20u);  // char, 7 pad, double, int
    ASSERT_EQ(record.ChildCount, 3);
    EXPECT_EQ(record.Children[0].Align, 0);
    // Align is the padding in front of an argument. The double would start at byte 1, so 7 bytes
    // move it to 8; the int falls on 16, which already suits it.
    EXPECT_EQ(record.Children[1].Align, 7);
    EXPECT_EQ(record.Children[2].Align, 0);
    EXPECT_EQ(record.Children[0].Kind, QY_ARG_CHAR);

    // Without the packed flag arguments lie back to back.
    r = Compile("max(1, 2)");
    ASSERT_EQ(r.Ok, 1);
    // Two doubles of 8 bytes each.
    EXPECT_EQ(r.Var->Root->Children[0].Children[0].OpCode, 16u);

    // An empty literal passes a zero character.
    r = Compile("testchar(\"\")");
    ASSERT_EQ(r.Ok, 1);
    EXPECT_EQ(r.Var->Root->Children[0].Children[0].Children[0].Value[0], 0);

    // A call whose kind is a structural code is still told apart.
    r = Compile("break");
    ASSERT_EQ(r.Ok, 1);
    EXPECT_TRUE(IsCallNode(r.Var->Root->Children[0]));
    EXPECT_FALSE(IsVariableNode(r.Var->Root->Children[0]));
}

// These return types share their codes with parts of the tree itself, so a test of the kind alone
// could take such a call for a variable or an operator. Each must be refused as the target of an
// assignment, and parentheses around it must not change that.
TEST_F(CompileTest, CallsReturningStructuralTypesAreOperandsNotTargets) {
    char array[] = "arrayf", global[] = "globalf", op[] = "operatorf";
    // Value-initialised, so each field not set below is zero.
    HostFunction records[3]{};
    records[0].Name = array;
    records[0].ReturnType = QY_ARG_ARRAY;
    records[1].Name = global;
    records[1].ReturnType = QY_ARG_GLOBAL;
    records[2].Name = op;
    records[2].ReturnType = QY_ARG_OPERATOR;
    // Has to run before the first Compile, because the names are looked up while a text compiles.
    RebuildWithGroup(records, 3);
    for (const char* text : {"arrayf = 5", "globalf = 5", "operatorf = 5", "(arrayf) = 5"}) {
        SCOPED_TRACE(text);
        Result r = Compile(text);
        EXPECT_EQ(r.Ok, 0);
        EXPECT_EQ(r.Message, "Non-modifiable parameter specified prior to '=' operator");
    }
    // An OPERATOR-typed call keeps its place in the postfix order.
    Result r = Compile("operatorf; 1");
    ASSERT_EQ(r.Ok, 1) << r.Message;
    EXPECT_EQ(r.Postfix, "operatorf() 1");
}

// A string parameter accepts unquoted text, but the pieces are joined without blanks or the minus
// sign: Cube 1 becomes "Cube1" and my-box "mybox". Such a call still returns 1, with the quotes
// warning at level 4. Text in its own parentheses is not read this way, so (hello) is looked up as
// a name and fails. testchannel takes a channel name, in lower case, or a normal expression;
// testglobal takes a lone variable or constant, so g + 1 is refused.
TEST_F(CompileTest, ArgumentCountsAndSpecialReadings) {
    sim::AddExpressionVariable(host, "g", "4");
    struct Case {
        const char* Text;
        int Ok;
        uint32_t Level;
        const char* Message;
        const char* Postfix;
    } cases[] = {
        {"max(1)", 0, 1, "Function 'max' has too few arguments", ""},
        {"max()", 0, 1, "Function 'max' has too few arguments", ""},
        {"max(1, 2, 3)", 0, 1, "Function 'max' has too many arguments", ""},
        {"sin()", 0, 1, "Function 'sin' has too few arguments", ""},
        {"max((1), sin(2))", 1, 0, "", "max(1 | sin(2))"},
        {"testchar(\"q\")", 1, 0, "", "testchar('q')"},
        {"testchar(\"q\" 1)", 0, 1, "Function 'testchar' failed or incorrect arguments", ""},
        {"teststring(\"two words\")", 1, 0, "", "teststring(\"two words\")"},
        {"teststring(my-box)", 1, 4,
         "Argument 1 in function 'teststring' should be enclosed within quotes.  String arguments must be "
         "enclosed within quotes otherwise unexpected results may occur.",
         "teststring(\"mybox\")"},
        {"teststring(Cube 1)", 1, 4,
         "Argument 1 in function 'teststring' should be enclosed within quotes.  String arguments must be "
         "enclosed within quotes otherwise unexpected results may occur.",
         "teststring(\"Cube1\")"},
        {"teststring((hello))", 0, 1, "Token 'hello' not found or invalid", ""},
        {"testchannel(wheading)", 1, 0, "", "testchannel(kind10)"},
        {"testchannel(Heading)", 0, 1, "Token 'Heading' not found or invalid", ""},
        {"testchannel(2 + 1)", 1, 0, "", "testchannel(2 1 +)"},
        {"testglobal(g)", 1, 0, "", "testglobal(g)"},
        {"testglobal(_pi)", 1, 0, "", "testglobal(_pi)"},
        {"testglobal(g + 1)", 0, 1, "Function 'testglobal' failed or incorrect arguments", ""},
        {"testglobal(nothing)", 0, 1, "Function 'testglobal' failed or incorrect arguments", ""},
        {"testobject(NoSuchItem)", 0, 1, "Function 'testobject' failed or incorrect arguments", ""},
        {"break + 1", 1, 0, "", "break() 1 +"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(c.Text);
        EXPECT_EQ(r.Ok, c.Ok);
        EXPECT_EQ(r.Level, c.Level);
        EXPECT_EQ(r.Message, c.Message);
        // Rows that fail have no list to print and leave the postfix empty.
        if (c.Ok) {
            EXPECT_EQ(r.Postfix, c.Postfix);
        }
    }
}

TEST_F(CompileTest, AnUnquotedTextKeepsAnEarlierErrorStored) {
    // A failed guess at an expression must not clear what stood before.
    Result r = Compile("1 -> teststring(abc)");
    // On its own teststring(abc) would leave the quotes warning, as in the table above. Here the
    // error from -> came first, and neither that warning nor the trial compile of abc may replace
    // it.
    EXPECT_EQ(r.Level, ERROR_COMPILE);
    EXPECT_EQ(r.Message, "Operator unknown");
}

TEST_F(CompileTest, ObjectArgumentsNameItemsEffectsAndShaderObjects) {
    ObjectRecord* box = sim::AddSceneItem(host, "Box");
    sim::scene::AddEffect("Fog");
    ObjectRecord* glass = sim::AddShaderObject(host, "Glass", {{"Opacity", 0}}, {});
    struct Case {
        const char* Text;
        void* Item;
    } cases[] = {{"testobject(Box)", box}, {"testobject(Glass)", glass}, {"testobject(Fog)", nullptr}};
    // Box and Glass must lead to the very records the simulator returned. No record is kept for
    // the effect, so its row holds null and only a non-null pointer is asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(std::string("teststring(x y) + ") + c.Text);
        ASSERT_EQ(r.Ok, 1) << r.Message;
        // The speculative compile put back the earlier quotes warning.
        EXPECT_EQ(r.Level, ERROR_WARNING);
        // Child 0 is the teststring call put in front, child 1 the call under test, and the +
        // comes after both.
        const ExprNode& call = r.Var->Root->Children[1];
        const ExprNode& arg = call.Children[0].Children[0];
        EXPECT_EQ(arg.Kind, QY_ARG_OBJECT);
        if (c.Item) {
            EXPECT_EQ(NodePointer<void>(arg), c.Item);
        } else {
            EXPECT_NE(NodePointer<void>(arg), nullptr);
        }
    }
}

TEST_F(CompileTest, NamedConstantsAreSortedWithTheirValues) {
    const VariableList* list = NamedConstantList();
    // Stops the test on a different count, because the null terminator is looked for at a fixed
    // position. Adding a constant means changing both numbers here.
    ASSERT_EQ(list->Count, 56);
    EXPECT_EQ(list->Items[56], nullptr);
    for (int32_t i = 0; i < list->Count; ++i) {
        EXPECT_EQ(list->Items[i]->Index, static_cast<uint32_t>(i));
        EXPECT_EQ(list->Items[i]->Result.Type, QY_ARG_DOUBLE);
        // The value is held twice, as a double and as the bytes of the result, and the two must
        // agree.
        EXPECT_EQ(ValueAs<double>(list->Items[i]->Result.Value), list->Items[i]->Value);
        if (i) {
            // Strictly less, so a duplicate name fails as well as one out of order. The comparison
            // is by bytes, which puts capitals before lower case.
            EXPECT_LT(std::strcmp(list->Items[i - 1]->Name, list->Items[i]->Name), 0);
        }
    }
    struct Named {
        const char* Name;
        double Value;
    } spots[] = {{"_acres_per_sq_km", 247.1},      {"_avagadro", 6.022e23},  {"_pi", 3.141592653589793},
                 {"_zero_deg_cels", 273.15},       {"_joule_per_btu", 1054.35}, {"_eulers_const", 0.5772156649015329}};
    for (const Named& n : spots) {
        Variable* v = SearchVariableList(list, n.Name);
        ASSERT_NE(v, nullptr) << n.Name;
        EXPECT_EQ(v->Value, n.Value) << n.Name;
    }
    // A host variable of a constant's name is hidden by the constant.
    Variable* own = sim::AddExpressionVariable(host, "_pi", "4");
    Result r = Compile("_pi * 2");
    ASSERT_EQ(r.Ok, 1);
    // The node points at the variable itself, so comparing pointers shows which of the two was
    // chosen, whatever their values are.
    EXPECT_NE(NodePointer<Variable>(r.Var->Root->Children[0]), own);
    EXPECT_EQ(NodePointer<Variable>(r.Var->Root->Children[0]), SearchVariableList(list, "_pi"));
}

// With sin known both as a function and as a variable, a call node proves that the function was
// found first.
TEST_F(CompileTest, HostFunctionsComeBeforeVariablesOfTheSameName) {
    sim::AddExpressionVariable(host, "sin", "1");
    Result r = Compile("sin(1)");
    ASSERT_EQ(r.Ok, 1);
    EXPECT_TRUE(IsCallNode(r.Var->Root->Children[0]));
    EXPECT_EQ(r.Var->Tokens.Working, nullptr);  // the tokens are only a working set
}

// local is never added to the host; it can be reached only through the LocalList of the parent of
// child. The node must point at that same Variable, not at a copy.
TEST_F(CompileTest, HostVariablesAndLocalListsResolve) {
    Variable* parent = sim::AddExpressionVariable(host, "parent", "1");
    Variable* child = sim::AddExpressionVariable(host, "child", "local + 1", parent);
    Variable local{};
    char name[] = "local";
    local.Name = name;
    Variable* items[] = {&local};
    VariableList locals{1, 0, items};
    parent->LocalList = &locals;
    EXPECT_EQ(CompileExpressionText(child, nullptr, QY_ARG_EXPRESSION, 0), 1);
    EXPECT_EQ(NodePointer<Variable>(child->Root->Children[0]), &local);
    // The list and its variable live on the stack of this test, while the host belongs to the
    // fixture and outlasts it. The pointer is therefore taken back, and the tree that refers to
    // local destroyed, before the test returns.
    parent->LocalList = nullptr;
    DestroyExpressionTree(&child->Root);
}

// i is an INT in a list asked for as DOUBLE. Without the flag its node keeps INT; with NODE_CAST
// it takes DOUBLE, and the flag must be set on both the root and the node.
TEST_F(CompileTest, CastFlagTakesTheListKindForVariables) {
    Variable* i = sim::AddExpressionVariable(host, "i", "1");
    i->Result.Type = QY_ARG_INT;
    Result plain = Compile("i", 0, QY_ARG_DOUBLE);
    ASSERT_EQ(plain.Ok, 1);
    EXPECT_EQ(plain.Var->Root->Children[0].ResultType, QY_ARG_INT);
    Result cast = Compile("i", NODE_CAST, QY_ARG_DOUBLE);
    ASSERT_EQ(cast.Ok, 1);
    EXPECT_EQ(cast.Var->Root->Children[0].ResultType, QY_ARG_DOUBLE);
    EXPECT_TRUE(cast.Var->Root->Flags & NODE_CAST);
    EXPECT_TRUE(cast.Var->Root->Children[0].Flags & NODE_CAST);
}

}  // namespace

namespace {

// If the message itself cannot be stored, a return of 1 would let the faulty text compute as if it
// were sound. The compile must then fail instead.
TEST_F(CompileTest, AFailedAllocationNeverLeavesABrokenTextWithoutItsError) {
    sim::AddSceneItem(host, "Box");
    // Texts that compile although they hold a fault: only the stored
    // message keeps them from computing.
    for (const char* text : {"1 -> teststring(abc)", "[Box:xpos 1]"}) {
        SCOPED_TRACE(text);
        Variable* v = sim::AddExpressionVariable(host, "v", text);
        uint64_t before = host.AllocationCount();
        ASSERT_EQ(CompileExpressionText(v, nullptr, QY_ARG_EXPRESSION, 0), 1);
        ASSERT_EQ(v->Flags & 7, ERROR_COMPILE);
        // An undisturbed run gives the number of allocations; the loop then repeats the compile
        // and fails the first, the second and so on, up to the last.
        uint64_t needed = host.AllocationCount() - before;
        DestroyExpressionTree(&v->Root);
        SetExpressionError(v, nullptr, ERROR_CLEAR);
        for (uint64_t n = 1; n <= needed; ++n) {
            SCOPED_TRACE(n);
            host.FailAllocation(static_cast<int>(n));
            int ok = CompileExpressionText(v, nullptr, QY_ARG_EXPRESSION, 0);
            // Ends the forced failure, so that the checks and the clean-up run with normal
            // allocation.
            host.FailAllocation(0);
            if (ok) {
                // The low three bits of Flags hold the error level.
                EXPECT_EQ(v->Flags & 7, ERROR_COMPILE);
            }
            DestroyExpressionTree(&v->Root);
            // An ERROR_COMPILE left over from this pass would let the next one succeed without
            // having stored anything.
            SetExpressionError(v, nullptr, ERROR_CLEAR);
        }
    }
}

TEST_F(CompileTest, EveryFailedAllocationFailsTheCompileCleanly) {
    sim::AddSceneItem(host, "Box");
    // One text that takes in a call with two arguments, a bracket with a time, a string read as a
    // character and an unquoted string, so that the failures reach each of these paths.
    Variable* v = sim::AddExpressionVariable(host, "v", "max(1, [Box:xpos@2]) + testchar(\"a\") + teststring(a b)");
    uint64_t before = host.AllocationCount();
    ASSERT_EQ(CompileExpressionText(v, nullptr, QY_ARG_EXPRESSION, 0), 1);
    uint64_t needed = host.AllocationCount() - before;
    DestroyExpressionTree(&v->Root);
    SetExpressionError(v, nullptr, ERROR_CLEAR);
    // Taken after a full run has been cleaned up, so whatever the host keeps from that run is part
    // of the baseline. Each later pass must come back to exactly this count, whether its compile
    // failed or not.
    size_t live = host.LiveBlocks();
    for (uint64_t n = 1; n <= needed; ++n) {
        SCOPED_TRACE(n);
        // Only a box shown during this pass may count as its report.
        host.boxes.clear();
        host.FailAllocation(static_cast<int>(n));
        int ok = CompileExpressionText(v, nullptr, QY_ARG_EXPRESSION, 0);
        host.FailAllocation(0);
        if (!ok) {
            EXPECT_EQ(v->Root, nullptr);
            // The failed allocation may be the one for the error text, so a message box is
            // accepted in its place; failing with neither is not.
            EXPECT_TRUE(!host.boxes.empty() || v->ErrorText);
        }
        // Also reached after a failed compile, so it has to accept a null Root.
        DestroyExpressionTree(&v->Root);
        SetExpressionError(v, nullptr, ERROR_CLEAR);
        EXPECT_EQ(host.LiveBlocks(), live);
    }
}

}  // namespace
