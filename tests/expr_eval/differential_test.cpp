// The compiled form of an expression against the tree walk it stands in
// for: both compute every text from the same values, and everything they
// leave behind must be the same.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "compare_harness.h"
#include "expr/stacks.h"
#include "expr/types.h"
#include "mode/host_names.h"

namespace {

class Differential : public ::testing::Test {
protected:
    compare::Harness harness;
    void SetUp() override { ASSERT_TRUE(harness.Start()); }
    void TearDown() override {
        harness.Stop();
        EXPECT_EQ(harness.host.LiveBlocks(), 0u);
    }

    // Returns whether the text computed through a program.
    bool Same(const std::string& text, uint64_t seed, int rounds = 3) {
        compare::Harness::Outcome o = harness.Compare(text, seed, rounds);
        EXPECT_FALSE(o.Differ())
            << "text: " << text << " seed " << seed << "\n" << harness.Explain(text, seed, rounds);
        return o.Fast;
    }
};

// Every expression text of the evaluator's tables and of the example session.
TEST_F(Differential, TableTextsAndTheExampleSession) {
    std::vector<std::string> texts = {
        "1 + 2", "2 * 3 + 1", "7 / 0", "7 % 0", "0 ^ -1", "2 ^ 10", "2 ^ 3 ^ 2", "-8 % 3", "1 << 33", "-8 >> 1",
        "6.9 & 3.2", "5e9 & 1", "5 | 2", "0.1 + 0.2", "!0", "!5", "3 > 2 && 2 > 3", "3 > 2 || 2 > 3", "-(-2)",
        "- -2", "-2 ^ 2", "\"ab\" + \"cd\"", "\"ab\" <= \"cd\"", "\"ab\" >= \"cd\"", "\"ab\" - \"cd\"",
        "\"ab\" == \"ab\"", "_pi", "sin(0) + cos(0)", "max(2, 5) * 2", "(1 + 2", "3 = 4", "1 2", "1 ^^ 2",
        "x*2 + sin(t)*0.5", "(a+b)*(a-b)/(1+a*a)", "2*3+1", "x*2", "[Null:xpos]*2 + sin(t)*0.5", "x", "i", "c",
        "f", "l", "m", "bad + 1", "w + 1", "v + 1", "s == s", "s", "i / 0", "c % 0", "l * 2", "f + i",
        "clamp(t * 4, 0.5, 0.75) + max(t, 1) + atan2(t, 2)", "[Null:xpos@t - 0.5] + [Null:ypos]",
        "t < 0.5 && [Null:xpos] > 1", "tracefail(x) + 1", "trace(tracefail(a)) * 2", "traceint(x) + 0.5",
        "tracetext(x) + 1", "tracenone() * x", "tracepair(x, tracefail(t))", "max(1, tracefail(x)) + i",
        "[Null:xpos@tracefail(x)] + a", "x = 3", "x = b = 3", "a + b - x * t / i % c ^ f",
        // One of each form the computations take: a constant, a variable of
        // each numeric type alone, one operator over variables and constants
        // (doubles and others), flat programs with and without calls, calls
        // whose one argument is a variable (of each type), calls whose
        // arguments call the host, and more variables and lists than one
        // check instruction holds.
        "7", "-2.5", "t", "f", "c", "l", "w", "2 * x", "x * t", "t - 3", "3 / t", "x % a", "x * x", "i * 2",
        "2 ^ f", "-x", "!t", "sin(t)", "sin(i)", "sin(f) * c", "trace(x)", "trace(trace(x))", "tracepair(x, t)",
        "tracepair(t, i) - 1", "max(t, [Null:xpos]) * 2", "sin(t) + cos(x) + tan(a) + abs(b)",
        "x + t + a + b + i + c + f + l + v", "a + b * x - t / 2 + (a - b) * (x + t)", "sin(x * t) + sin(a - b)",
        "tracefail(t) + tracefail(x)", "tracenone() + sin(t)", "clamp(t, a, b) + clamp(x, 0, 1)",
        // A one-variable call and arithmetic by a constant after it (the
        // call failing, or giving what is no plain DOUBLE), and programs
        // ending in each kind of operator.
        "sin(t) - 1", "trace(t) / 4", "tracefail(t) * 2", "traceint(t) / 2", "tracetext(t) - 1", "2 - sin(x) * a",
        "(x - t) % (a + b)", "x * t > a * b", "(x + 1) ^ (t * 2)", "(x + 1) && (t - 1)",
        // Assignments of a number (into variables of each numeric type, one
        // that changes type, a constant, one variable's whole value, with a
        // call) and roots that are one INT-returning call.
        "v = x * 2 + 1", "v = 3", "v = -2", "i = t + 1", "c = x * 3", "f = x / 3", "l = x - 1", "m = x + t",
        "v = x", "v = -x", "v = sin(t) * 2", "_pi = 3", "bad = x + 1", "w = x + 1", "s = x + 1", "v = v + 1",
        "if(x)", "if(x > t)", "while(i < 3)", "if(tracefail(x))", "if(trace(x) - t)", "if(m)", "if(bad)",
    };
    std::ifstream session(std::string(FILEMODE_SOURCE_DIR) + "examples/demo.session");
    ASSERT_TRUE(session.good());
    for (std::string line; std::getline(session, line);) {
        for (const char* word : {"eval ", "compile "})
            if (line.rfind(word, 0) == 0) texts.push_back(line.substr(std::strlen(word)));
        if (line.rfind("var ", 0) == 0 && line.find('=') != std::string::npos)
            texts.push_back(line.substr(line.find('=') + 2));
    }
    int fast = 0;
    for (size_t k = 0; k < texts.size(); ++k) fast += Same(texts[k], 1000 + k, 4);
    EXPECT_GT(fast, 20);  // the numeric texts took their programs
}

// Random texts over numbers, variables of every numeric type, item
// channels, every operator and host math function, calls that fail, texts
// that do not compile; every variable value from zeros and NaNs to infinities.
TEST_F(Differential, GeneratedCorpus) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kTexts = 12000;  // the sanitizer build runs some ten times slower
#else
    constexpr int kTexts = 100000;
#endif
    compare::TextMaker maker(20261227);
    int fast = 0;
    for (int k = 0; k < kTexts; ++k) {
        std::string text = maker.Next();
        compare::Harness::Outcome o = harness.Compare(text, static_cast<uint64_t>(k), 3);
        fast += o.Fast;
        if (o.Differ()) {
            ADD_FAILURE() << "text: " << text << " (" << k << ")\n" << harness.Explain(text, static_cast<uint64_t>(k), 3);
            break;
        }
    }
    EXPECT_GT(fast, kTexts / 5);
}

// A program never outlives what it was made for: the variable that turns
// into a text gives today's message, and a recompile after a rename reads
// the renamed item.
TEST_F(Differential, ChangedTypesAndRenamesNeverUseAStaleProgram) {
    sim::Host& host = harness.host;
    Variable* x = sim::AddExpressionVariable(host, "xx", "1");
    CompileExpression(x);
    ComputeExpression(x);
    Variable* y = sim::AddExpressionVariable(host, "yy", "xx * 2");
    CompileExpression(y);
    ASSERT_NE(RootFastProgram(y->Root), nullptr);
    ComputeExpression(y);
    EXPECT_EQ(y->Value, 2.0);
    static const char* text = "zz";
    x->Result.Type = QY_ARG_STRING;
    ValueSet(x->Result.Value, text);
    ComputeExpression(y);
    ASSERT_NE(y->ErrorText, nullptr);
    EXPECT_STREQ(y->ErrorText, "Incompatible arguments for '*' Operator.");
    EXPECT_EQ(y->Value, 0.0);
    x->Result.Type = QY_ARG_DOUBLE;
    ValueSet(x->Result.Value, 4.0);
    ComputeExpression(y);
    EXPECT_EQ(y->ErrorText, nullptr);
    EXPECT_EQ(y->Value, 8.0);

    sim::SetChannel("Box", 0, 1.5, 0, 0);
    Variable* z = sim::AddExpressionVariable(host, "zz", "[Box:xpos] * 2");
    CompileExpression(z);
    ExprNode* before = z->Root;
    ASSERT_NE(RootFastProgram(before), nullptr);
    ComputeExpression(z);
    EXPECT_EQ(z->Value, 3.0);
    sim::Commands().at("rename").fn(host, {"Box", "Crate"}, "Box Crate");
    ASSERT_STREQ(z->Expression, "[Crate:xpos] * 2");
    ASSERT_NE(RootFastProgram(z->Root), nullptr);
    sim::SetChannel("Crate", 0, 5.0, 0, 0);
    host.calls.clear();
    ComputeExpression(z);
    EXPECT_EQ(z->Value, 10.0);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().rfind("GetChannels Crate 0", 0), 0u);
}

// Compiling with each allocation failed in turn leaves nothing behind, the
// program included; whenever a tree is made it computes as the walk does.
// A program too big for its root's room takes a block of its own, the last
// allocation of the compile: without it the tree stays, takes the walk and
// shows no message.
TEST_F(Differential, FailedAllocationsLeaveNoProgramBehind) {
    sim::Host& host = harness.host;
    const struct {
        const char* Name;
        const char* Text;
        bool OwnBlock;
    } kCases[] = {
        {"oom", "x*2 + sin(t)*0.5 + [Null:xpos@t]", true},
        {"oomroom", "x*2 + sin(t)*0.5", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        Variable* v = sim::AddExpressionVariable(host, c.Name, c.Text);
        uint64_t before = host.AllocationCount();
        CompileExpression(v);
        const auto* program = reinterpret_cast<const uint8_t*>(RootFastProgram(v->Root));
        ASSERT_NE(program, nullptr);
        const auto* record = reinterpret_cast<const uint8_t*>(v->Root);
        ASSERT_EQ(program < record || program >= record + sizeof(CompiledRoot), c.OwnBlock);
        uint64_t needed = host.AllocationCount() - before;
        DestroyExpressionTree(&v->Root);
        size_t live = host.LiveBlocks();
        for (uint64_t n = 1; n <= needed; ++n) {
            SCOPED_TRACE(n);
            host.FailAllocation(static_cast<int>(n));
            CompileExpression(v);
            host.FailAllocation(0);
            if (c.OwnBlock && n == needed) {
                ASSERT_NE(v->Root, nullptr);
                EXPECT_EQ(RootFastProgram(v->Root), nullptr);
                EXPECT_EQ(v->ErrorText, nullptr);
            }
            if (v->Root) {
                double fast = (ComputeExpression(v), v->Value);
                SetEvalReferenceWalk(true);
                ComputeExpression(v);
                SetEvalReferenceWalk(false);
                EXPECT_EQ(std::memcmp(&fast, &v->Value, sizeof fast), 0);
            }
            DestroyExpressionTree(&v->Root);
            SetExpressionError(v, nullptr, ERROR_CLEAR);
            ResetArgValue(&v->Result);
            EXPECT_EQ(host.LiveBlocks(), live);
        }
    }
}

// With too little room left on the stack or too many frames open, the walk
// computes (and shows its stack message) instead.
TEST_F(Differential, NoRoomOnTheStackTakesTheWalk) {
    EvalStack& s = gEvalStacks.Stacks[0];
    for (int32_t frames : {-1, 995, 998, 999, 1000}) {
        for (int32_t top : {0, kEvalStackSlots - 4, kEvalStackSlots - 2}) {
            SCOPED_TRACE(std::to_string(frames) + " " + std::to_string(top));
            s.FrameIndex = frames;
            s.Top = top;
            Same("max(x, sin(t)) * 2", 7, 1);
            s.FrameIndex = -1;
            s.Top = 0;
        }
    }
}

// The quick computations use the stacks the mode has now: with none they
// take the walk's way, and stacks made again are the ones they use.
TEST_F(Differential, ComputationsFollowTheStacksTheModeHas) {
    const char* texts[] = {"x*2", "x*2 + sin(t)*0.5", "2*3+1", "x", "(a+b)*(a-b)/(1+a*a)", "max(x, sin(t)) * 2"};
    FreeModeEvalStacks();
    for (const char* t : texts) Same(t, 21, 1);
    CreateModeEvalStacks();
    for (const char* t : texts) Same(t, 22, 1);
}

// Without the host's argument reset the walk clears its records itself;
// the programs, which reset them through the host, leave them to it.
TEST_F(Differential, AHostWithoutTheArgumentResetComputesAsTheWalk) {
    void (*const bound)(Arg*, int64_t) = qyInitArg;
    qyInitArg = nullptr;
    for (const char* t : {"x*2 + sin(t)*0.5", "tracefail(t) * 2", "tracepair(x, trace(t))", "tracenone() + 1",
                          "[Null:xpos@trace(t)] + 1", "if(trace(x) - t)", "x*2", "(a+b)*(a-b)/(1+a*a)"})
        Same(t, 23, 2);
    qyInitArg = bound;
}

// Everything is left alike wherever the computed variable lies: also where
// a 16-byte write into its result's value area would straddle a page.
TEST_F(Differential, ResultsAlikeWhereverTheVariableLies) {
    alignas(4096) static uint8_t pages[2 * 4096];
    constexpr size_t kValueAt = offsetof(Variable, Result) + offsetof(Arg, Value);
    const char* texts[] = {"x*2", "3 - a", "a+b", "2*3+1", "x*2 + sin(t)*0.5", "(a+b)*(a-b)/(1+a*a)", "x / 0"};
    // Where the value area begins in the page: its first or second half
    // across the page's end, or well inside.
    for (size_t valueAt : {4096 - 8, 4096 - 24, 2048 + 8}) {
        SCOPED_TRACE(valueAt);
        harness.PlaceSubject(reinterpret_cast<Variable*>(pages + valueAt - kValueAt));
        for (const char* t : texts) EXPECT_TRUE(Same(t, 31, 3)) << t;
        harness.Settle();
        harness.PlaceSubject(nullptr);
    }
}

}  // namespace
