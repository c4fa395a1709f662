// Expression texts through the stand-in host's commands: compiled and
// computed by the started mode, printed as the hostsim program prints them.
#include <sstream>
#include "eval_fixture.h"

namespace {

class HostsimEval : public EvalTest {
protected:
    // Runs one command line; returns what it printed.
    std::vector<std::string> Run(const std::string& line) {
        // A line with no space, such as "vars", makes find return npos; substr(0, npos) is then
        // the whole line and rest must be set empty by hand, because npos + 1 wraps to 0 and would
        // repeat the word.
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::vector<std::string> args;
        std::istringstream in(rest);
        // The rest travels in two forms: cut at white space for commands with plain arguments
        // ("add null Null" gives "null" and "Null") and uncut, so that the spacing inside an
        // expression or a quoted text survives.
        for (std::string a; in >> a;) args.push_back(a);
        // host.output keeps growing during a test, so the old size marks where this command's own
        // lines begin.
        size_t before = host.output.size();
        sim::Commands().at(word).fn(host, args, rest);
        return std::vector<std::string>(host.output.begin() + static_cast<long>(before), host.output.end());
    }
    // Keeps just the final line, so a warning printed ahead of a result is dropped here; use Run
    // where it matters. The "(nothing)" text makes a silent command fail its comparison, since
    // back() on an empty vector is undefined.
    std::string Last(const std::string& line) {
        auto out = Run(line);
        return out.empty() ? "(nothing)" : out.back();
    }
};

constexpr const char* kUnterminated =
    "warning: Multiple unterminated expressions found within a single expression variable.  An unexpected value "
    "may result for this expression variable.";

// Fixes precedence and grouping by results. "2 ^ 3 ^ 2" groups from the right, 2 ^ 9 = 512, where
// grouping from the left would give 64. "-2 ^ 2" is 4 because the minus binds tighter than the
// power. "- -2" is refused, while "-(-2)" is accepted.
TEST_F(HostsimEval, TextsAndTheirResults) {
    // Bit operators work on 32-bit integers. In "6.9 & 3.2" the fractions are cut off, so 6 & 3 =
    // 2. In "1 << 33" the count wraps at 32, so it shifts by 1 and gives 2. Division or modulo by
    // zero and "0 ^ -1" give 0 instead of an infinity, a NaN or an error.
    struct Case {
        const char* text;
        // The whole printed line, compared exactly. Doubles appear with up to 17 significant
        // digits, so 0.1 + 0.2 must show its rounding tail. Two equal literals compare as 0
        // because texts are compared by address.
        const char* printed;
    } cases[] = {
        {"1 + 2", "double 3"},
        {"2 * 3 + 1", "double 7"},
        {"7 / 0", "double 0"},
        {"7 % 0", "double 0"},
        {"0 ^ -1", "double 0"},
        {"2 ^ 10", "double 1024"},
        {"2 ^ 3 ^ 2", "double 512"},
        {"-8 % 3", "double -2"},
        {"1 << 33", "double 2"},
        {"-8 >> 1", "double -4"},
        {"6.9 & 3.2", "double 2"},
        {"5e9 & 1", "double 0"},
        {"5 | 2", "double 7"},
        {"0.1 + 0.2", "double 0.30000000000000004"},
        {"!0", "double 1"},
        {"!5", "double 0"},
        {"3 > 2 && 2 > 3", "double 0"},
        {"3 > 2 || 2 > 3", "double 1"},
        {"-(-2)", "double 2"},
        {"- -2", "error: Operator '~' missing operand"},
        {"-2 ^ 2", "double 4"},
        {"\"ab\" + \"cd\"", "string \"abcd\""},
        {"\"ab\" <= \"cd\"", "error: Incompatible arguments for '<=' Operator."},
        {"\"ab\" >= \"cd\"", "error: Incompatible arguments for '>=' Operator."},
        {"\"ab\" - \"cd\"", "error: Incompatible arguments for '-' Operator."},
        {"\"ab\" == \"ab\"", "double 0"},
        {"_pi", "double 3.1415926535897931"},
        {"sin(0) + cos(0)", "double 1"},
        {"max(2, 5) * 2", "double 10"},
        {"(1 + 2", "error: Open Parentheses found without matching close parentheses."},
        {"3 = 4", "error: Non-modifiable parameter specified prior to '=' operator"},
        {"1 2", "double 0"},
        {"1 ^^ 2", "double 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Last(std::string("eval ") + c.text), c.printed) << c.text;
    // Two values left over give a warning first and then 0, not either of the values. The table
    // above sees only the second line, so the warning needs this check of the full output.
    EXPECT_EQ(Run("eval 1 2"), (std::vector<std::string>{kUnterminated, "double 0"}));
    EXPECT_EQ(host.iface->VariableRoot, nullptr);  // eval leaves no variable behind
}

TEST_F(HostsimEval, VariablesAssignmentsAndInvalidReaders) {
    EXPECT_EQ(Last("var a = 1"), "a = double 1");
    EXPECT_EQ(Last("var b = 2"), "b = double 2");
    // Assignment runs from the right: b takes 3, then a takes the result. Both new values show up
    // in the "vars" listing further down.
    EXPECT_EQ(Last("eval a = b = 3"), "double 3");
    EXPECT_EQ(Last("var bad = (1 +"), "bad = error: Open Parentheses found without matching close parentheses.");
    // The reader gets an error of its own that names the invalid argument, instead of repeating
    // the parenthesis message of 'bad'.
    EXPECT_EQ(Last("var reader = bad + 1"), "reader = error: Argument 'bad' exists but is currently invalid.");
    // The leftover values 1 and 2 make w equal to 0, which is why z = w + 1 comes out as 1 below.
    EXPECT_EQ(Last("var w = 1 2"), "w = double 0");
    EXPECT_EQ(Last("var z = w + 1"), "z = double 1");  // a warning does not make w invalid
    EXPECT_EQ(Last("var s = \"ab\""), "s = string \"ab\"");
    EXPECT_EQ(Last("var t = \"cd\""), "t = string \"cd\"");
    // Copies on assignment: equal texts at different addresses compare unequal.
    EXPECT_EQ(Last("eval s = t"), "string \"cd\"");
    EXPECT_EQ(Last("eval s == t"), "double 0");
    // The same variable on both sides yields the same text pointer, so this comparison is true
    // where s == t is not.
    EXPECT_EQ(Last("eval s == s"), "double 1");
    auto vars = Run("vars");
    // The variables in order of creation are a, b, bad, reader, w, z, s and t. The size is
    // asserted because the indexes below would otherwise read past the end.
    ASSERT_EQ(vars.size(), 8u);
    // An assignment changes the value and leaves the variable's own text alone: a holds 3 although
    // its text is still "1". Compiling it again would bring back 1.
    EXPECT_EQ(vars[0], "a = double 3    <- 1");
    EXPECT_EQ(vars[1], "b = double 3    <- 2");
    EXPECT_EQ(vars[3], "reader: error 2: Argument 'bad' exists but is currently invalid.    <- bad + 1");
    EXPECT_EQ(vars[6], "s = string \"cd\"    <- \"ab\"");
}

TEST_F(HostsimEval, BracketReadsFollowRenamesAndDeletes) {
    Run("add null Null");
    // Channel 0 gets 1.5, 2 and 3, and xpos reads the first of them, so x below is 1.5 * 2 = 3.
    // Channel 43 gets 7, 8 and 9, and ywpos reads the second, 8.
    Run("channel Null 0 1.5 2 3");
    Run("channel Null 43 7 8 9");
    EXPECT_EQ(Last("var x = [Null:xpos] * 2"), "x = double 3");
    EXPECT_EQ(Last("eval [Null:ywpos]"), "double 8");
    Run("time 2.5");
    // Cleared so that back() can only find a call made by the evaluations that follow.
    host.calls.clear();
    // "@1" fixes the read time at 1. Without it the current time, 2.5, is passed on. The value is
    // 1.5 either way, so only the recorded call tells the two apart.
    EXPECT_EQ(Last("eval [Null:xpos@1]"), "double 1.5");
    EXPECT_EQ(host.calls.back(), "GetChannels Null 0 1");
    EXPECT_EQ(Last("eval [Null:xpos]"), "double 1.5");
    EXPECT_EQ(host.calls.back(), "GetChannels Null 0 2.5");
    EXPECT_EQ(Last("rename Null Crate"), "renamed Null to Crate");
    // The rename rewrites the stored text too, and the variable still computes to 3 through the
    // new name.
    EXPECT_EQ(Last("vars"), "x = double 3    <- [Crate:xpos] * 2");
    EXPECT_EQ(Last("delete Crate"), "deleted Crate");
    // Every expression was compiled again: no tree keeps the deleted item.
    Variable* x = host.iface->VariableRoot;
    ASSERT_NE(x, nullptr);
    // A null Root means that no compiled tree is left for x. Its text stays, so the listing can
    // still show what failed.
    EXPECT_EQ(x->Root, nullptr);
    EXPECT_EQ(Last("vars"), "x: error 1: Item 'Crate', in bracket expression, does not exist    <- [Crate:xpos] * 2");
}

// A new name that is not one name token is never spliced into a text: the
// text stays, the variable reports the old name's look-up, the history says
// why. Plain names are written as before.
TEST_F(HostsimEval, RenamesThatCannotBeWrittenLeaveTextsAlone) {
    struct Case {
        const char* name;
        // True when the new name must appear in the text, false when the text must keep the old
        // one.
        bool written;
    } cases[] = {
        {"Other:ypos]*1000+[Other", false}, {"B]", false}, {"C:d", false},  {"[D", false},
        {"9lives", false},                  {"a.b", false}, {"x-y", false}, {"E@1", false},
        {"Crate_2", true},                  {"_x", true},
    };
    // This item makes the first name in the table a real trap: spliced in, it would read
    // "[Other:ypos]*1000+[Other:xpos] + 1" and quietly compute 6 * 1000 + 5 + 1 = 6006 instead of
    // failing.
    Run("add null Other");
    Run("channel Other 0 5 6 7");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round uses a new item, A0, A1 and so on, so the old name in a failed text cannot
        // match an item from an earlier round.
        std::string item = "A" + std::to_string(n++);
        Run("add null " + item);
        Run("var x = [" + item + ":xpos] + 1");
        Run("rename " + item + " " + c.name);
        std::string history = Last("history");
        std::string vars = Last("vars");
        if (c.written) {
            // A new item's xpos reads 0 here, so a rename that was written leaves x at 0 + 1 = 1.
            EXPECT_EQ(vars, "x = double 1    <- [" + std::string(c.name) + ":xpos] + 1");
            EXPECT_EQ(history.find(std::string("'") + c.name + "'"), std::string::npos) << history;
        } else {
            // The item now carries the new name while the text still asks for the old one, so the
            // look-up fails and names the old item.
            EXPECT_EQ(vars, "x: error 1: Item '" + item + "', in bracket expression, does not exist    <- [" + item +
                                ":xpos] + 1");
            EXPECT_EQ(history, "[0] Expression of 'x' not renamed: '" + std::string(c.name) +
                                   "' cannot be written in an expression");
        }
    }
}

// Texts that hold several expressions pair an '=' with whatever value lies
// below it: a named constant there is never assigned, whatever the text.
TEST_F(HostsimEval, NamedConstantsAreNeverAssigned) {
    Run("var x = 1");
    // The values are read before any attempt and compared afterwards, so the test does not depend
    // on what number _c holds.
    const std::string speed = Last("eval _c"), pi = Last("eval _pi");
    for (const char* text : {"x = x _c x = \"ab\"", "x = 1 _pi x = 2", "_c x = 3 = 4"}) {
        SCOPED_TRACE(text);
        // What these texts print is ignored on purpose; they may fail in any way as long as both
        // constants read the same afterwards.
        Run(std::string("eval ") + text);
        EXPECT_EQ(Last("eval _c"), speed);
        EXPECT_EQ(Last("eval _pi"), pi);
    }
}

}  // namespace

#include "expr/upkeep.h"
#include "hostsim/sim_expr.h"

namespace {

TEST_F(HostsimEval, RecompileAllOrOnlyTheFailed) {
    Run("var a = 1");
    Run("var b = (1 +");
    Variable* a = host.iface->VariableRoot;
    Variable* b = a->Next;
    // Hangs c below a without computing it: its value is still 0 after the first pass below and
    // becomes 5 + 1 = 6 only in the second.
    Variable* child = sim::AddExpressionVariable(host, "c", "a + 1", a);
    ASSERT_EQ(Last("vars"), "b: error 1: Open Parentheses found without matching close parentheses.    <- (1 +");
    // Replaces only the text. The value 1 stays until a compile pass reaches a, which lets the
    // test see which variables each pass touches.
    sim::SetVariableExpression(a, "5");
    sim::SetVariableExpression(b, "2");
    // Skips a, which has no error and keeps 1 although its text now says 5. The failed b is
    // compiled from "2", gets that value and loses its error text.
    CompileVariableTree(host.iface->VariableRoot, 6);  // only the failed one
    EXPECT_EQ(a->Value, 1.0);
    EXPECT_EQ(b->Value, 2.0);
    EXPECT_EQ(b->ErrorText, nullptr);
    EXPECT_EQ(child->Value, 0.0);
    // The order matters: c reads a, so computing c first would give 1 + 1 = 2 instead of 6.
    CompileVariableTree(host.iface->VariableRoot, 5);  // every one, a before its child
    EXPECT_EQ(a->Value, 5.0);
    EXPECT_EQ(child->Value, 6.0);
}

}  // namespace

#include "expr/entry.h"

namespace {

// The animation road: computing an already compiled variable makes no host
// allocation for numeric results; a text result replaces its texts and keeps
// the number of live blocks.
TEST_F(HostsimEval, ComputingACompiledVariableAllocatesNothingForNumbers) {
    Run("add null Null");
    Run("channel Null 0 1.5 0 0");
    Run("var t = 0.25");
    Run("var s = \"ab\"");
    struct Case {
        const char* text;
        // False for text results, where allocating is allowed as long as every replaced text is
        // given back.
        bool number;
    } cases[] = {
        {"[Null:xpos] * 2 + sin(t) * 0.5", true},
        {"(1 + 2) * 3 - 4 / 5 + 6 ^ 2 - t % 0.1", true},
        {"clamp(t * 4, 0.5, 0.75) + max(t, 1) + atan2(t, 2)", true},
        {"t = t + 1", true},
        {"s + \"cd\"", false},
        {"s", false},
    };
    for (const Case& c : cases) {
        Run(std::string("var v = ") + c.text);
        Variable* v = nullptr;
        for (Variable* x = host.iface->VariableRoot; x; x = x->Next) {
            // The name is tested first because building a std::string from a null pointer is
            // undefined.
            if (x->Name && std::string(x->Name) == "v") v = x;
        }
        ASSERT_TRUE(v && v->Root && !v->ErrorText) << c.text;
        // One run before the counters are read, so that anything set up by a first computation is
        // not charged to the loop.
        ComputeExpression(v);
        uint64_t allocations = host.AllocationCount();
        size_t live = host.LiveBlocks();
        for (int i = 0; i < 50; ++i) ComputeExpression(v);
        // The allocation count only ever rises, so an allocation that is freed again at once still
        // shows. The live block count below catches leaks, and that is the only demand made on
        // texts.
        if (c.number) {
            EXPECT_EQ(host.AllocationCount(), allocations) << c.text;
        }
        EXPECT_EQ(host.LiveBlocks(), live) << c.text;
        EXPECT_EQ(v->ErrorText, nullptr) << c.text;
        // Each computation of the bracket case records host calls, so the log is emptied between
        // cases.
        host.calls.clear();
    }
}

}  // namespace
