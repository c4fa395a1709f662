// The executor: calls of script functions from expressions, their locals
// on the argument stack, branches, loops and returns, text results, the
// stack's limit and out of memory during a call.
#include <string>
#include <vector>
#include "expr/entry.h"
#include "expr/eval_support.h"
#include "expr/stacks.h"
#include "script/executor.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::ScriptsTest;

const std::string kHeader = "//#corvanescript\n";

// Tests load one script named p, call its functions through expressions, and then check the
// printed result and that the argument stack is empty again.
class ExecutorTest : public ScriptsTest {
public:
    // The file must be written before Init, which scans the folder. The global g gives a function
    // something to change that outlives its call.
    void Load(const std::string& text) {
        Put("p.cva", kHeader + "int g = 0;\n" + text);
        Init();
    }
    // Looks at context 0 only. An empty stack has Top -1, so -2 keeps "never allocated" apart from
    // "empty again".
    int32_t StackTop() const { return gScriptArgStacks.Stacks ? gScriptArgStacks.Stacks[0].Top : -2; }
    // Parameters count as locals too. The result is null when the function or the name is missing,
    // and the callers read through it unchecked, so a misspelt name crashes the test instead of
    // failing it.
    const Variable* Local(const std::string& function, const std::string& name) {
        ScriptFunction* f = Function("p", function);
        for (int32_t i = 0; f && i < f->LocalCount; ++i)
            if (name == f->Locals[i].Name) return &f->Locals[i];
        return nullptr;
    }
};

// Printed is the result's type followed by its value, so a case also fails when the number is
// right but the type is not.
struct CallCase {
    const char* Text;
    const char* Printed;
};

TEST_F(ExecutorTest, CallsRunTheirBodies) {
    // In fact, t is read only after the recursive call has used the same local. fact(5) gives 5 *
    // 4 * 3 * 2 * 1 = 120 only if each activation gets its t back; a t shared by them would be
    // left at 1 and the result would be 1.
    Load(
        // A local read after the inner call holds its own activation's value.
        "int fact(int n) { int t = 0; int r = 1; t = n; if (n > 1) r = fact(n - 1); return(t * r); }\n"
        "int loop() { int i = 0; while (1) { if (i == 5) break; i = i + 1; } return(i); }\n"
        "int early(int a) { int i = 0; if (a) { while (i < 10) { i = i + 1; if (i == 3) return(i * 100); } }\n"
        "    return(-1); }\n"
        "int branch(int a) { if (a > 1) return(2); else if (a > 0) return(1); else return(0); }\n"
        "double none() { g = g + 1; }\n"
        "int cut() { return(3.7); }\n"
        "double widen() { int k = 2; return(k); }\n"
        "int arr() { int v[3] = {1, 2, 3}; v[0] = v[0] + 10; return(v[0] + v[2]); }\n"
        "int zeros() { int z[2]; z[1] = z[1] + 5; return(z[1]); }\n"
        "int counter() { static int calls = 0; calls = calls + 1; return(calls); }\n"
        "int plain() { int k = 4; k = k + 1; return(k); }\n"
        "string greet(string who) { string m = \"hi \"; m = m + who; return(m); }\n"
        "string grow(string t, int n) { if (n > 0) return(grow(t + \"x\", n - 1)); return(t); }\n"
        "string keep(string t, int n) { if (n > 0) grow(t, n - 1); return(t); }\n");
    // The order matters, since the script is loaded once. The static in counter gives 1, then 2 +
    // 3 = 5. The repeated arr and zeros calls show the opposite for plain locals: values kept
    // between calls would give 24 and 10 instead of 14 and 5.
    const std::vector<CallCase> cases = {
        {"p.fact(5)", "int 120"},
        {"p.fact(1)", "int 1"},
        {"p.loop()", "int 5"},
        {"p.early(1)", "int 300"},
        {"p.early(0)", "int -1"},
        {"p.branch(2) * 100 + p.branch(1) * 10 + p.branch(0)", "double 210"},
        {"p.none()", "double 0"},
        {"p.cut()", "int 3"},       // the call node converts return's value
        {"p.widen()", "double 2"},
        {"p.arr()", "int 14"},
        {"p.arr()", "int 14"},      // the initializer's values at every call
        {"p.zeros()", "int 5"},
        {"p.zeros()", "int 5"},
        {"p.counter()", "int 1"},
        {"p.counter() + p.counter()", "double 5"},
        {"p.plain() + p.plain()", "double 10"},
        {"p.greet(\"bob\")", "string \"hi bob\""},
        {"p.grow(\"a\", 3)", "string \"axxx\""},
        {"p.keep(\"a\", 4)", "string \"a\""},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Eval(c.Text), c.Printed);
        // Checked after each case, so that entries left behind are blamed on the call that left
        // them.
        EXPECT_EQ(StackTop(), -1);
    }
    EXPECT_EQ(Eval("p.g"), "int 1");  // the body without a return ran once
    // After the outermost call the locals hold their values from before it.
    EXPECT_EQ(ValueAs<int32_t>(Local("fact", "t")->Result.Value), 0);
    // The value 1 is the initializer's, not the product of the last run: the outermost call puts
    // back what it saved on entry.
    EXPECT_EQ(ValueAs<int32_t>(Local("fact", "r")->Result.Value), 1);
    EXPECT_EQ(Local("fact", "r")->Result.Type, QY_ARG_INT);
    EXPECT_EQ(ValueAs<int32_t>(Local("plain", "k")->Result.Value), 4);
    EXPECT_EQ(Local("arr", "v")->Result.Type, QY_ARG_INT);
}

// The call succeeds with a zero of the declared type, and the message stays on the function at
// warning level only.
TEST_F(ExecutorTest, AnEmptyBodyWarnsAndSucceeds) {
    Load("int empty() { }\n");
    EXPECT_EQ(Eval("p.empty()"), "int 0");
    ScriptFunction* f = Function("p", "empty");
    EXPECT_STREQ(f->ErrorText, "Function body empty, nothing to execute");
    EXPECT_EQ(f->Flags & SCRIPT_FUNCTION_ERROR_MASK, ERROR_WARNING);
}

// The expression's error wraps the text with the function's name, while the function keeps the
// bare text. The next call that succeeds resets it to null, so an old error is not mistaken for a
// new one.
TEST_F(ExecutorTest, EachCallStoresOnlyItsOwnError) {
    Load("int at(int k) { int v[2] = {7, 8}; return(v[k]); }\n");
    const std::string bounds =
        "Array access out of bounds for dimension 0.  The provided value was 5, valid range is (>=0 and <2)";
    EXPECT_EQ(Eval("p.at(5)"), "error: Error in script function 'at': " + bounds);
    ScriptFunction* f = Function("p", "at");
    EXPECT_STREQ(f->ErrorText, bounds.c_str());
    // The failing return leaves the body early, yet the local and the parameter must still come
    // off the stack.
    EXPECT_EQ(StackTop(), -1);
    EXPECT_EQ(Eval("p.at(1)"), "int 8");
    EXPECT_EQ(f->ErrorText, nullptr);
}

// Parameters count as locals: twice declares none in its body and is refused in context 1 as well.
// The function seven has neither, so it runs there.
TEST_F(ExecutorTest, OnlyContextZeroRunsFunctionsWithLocals) {
    Load("int seven() { return(7); }\nint local() { int k = 7; return(k); }\nint twice(int a) { return(a * 2); }\n");
    Arg out{};
    EXPECT_EQ(qyComputeExpressionThread("p.seven()", &out, 1), 1);
    EXPECT_EQ(ValueAs<int32_t>(out.Value), 7);
    EXPECT_EQ(qyComputeExpressionThread("p.local()", &out, 1), 0);
    EXPECT_EQ(qyComputeExpressionThread("p.twice(3)", &out, 1), 0);
    EXPECT_EQ(qyComputeExpressionThread("p.twice(3)", &out, 0), 1);
    EXPECT_EQ(ValueAs<int32_t>(out.Value), 6);
}

// Covers a null function, a missing call node, and a node without an argument where the function
// expects one. A function without parameters needs no node at all.
TEST_F(ExecutorTest, CallsWithoutTheirArgumentsAreRefused) {
    Load("int twice(int a) { return(a * 2); }\nint none() { return(1); }\n");
    ScriptFunction* twice = Function("p", "twice");
    ScriptFunction* none = Function("p", "none");
    Arg result{};
    ExprNode empty{};
    EXPECT_EQ(ComputeScript(nullptr, nullptr, &result, nullptr, 0), 0);
    EXPECT_EQ(ComputeScript(twice, nullptr, &result, nullptr, 0), 0);
    EXPECT_EQ(ComputeScript(twice, &empty, &result, nullptr, 0), 0);
    EXPECT_EQ(ComputeScript(none, nullptr, &result, nullptr, 0), 1);
    EXPECT_EQ(ValueAs<int32_t>(result.Value), 1);
    EXPECT_EQ(StackTop(), -1);
}

TEST_F(ExecutorTest, AnArrayLocalWithoutStorageIsSavedWithout) {
    // The inner call saves z after ArrayFree left it without storage.
    Load("int zt(int n) { int z[2]; if (n == 0) { ArrayFree(z); return(zt(1)); } return(5); }\n");
    EXPECT_EQ(Eval("p.zt(0)"), "int 5");
    EXPECT_EQ(StackTop(), -1);
}

// 1,024 locals a call: the 101st activation would need more than the
// 102,400 entries of the stack.
std::string DeepFunction() {
    // The parameter n, l0 and l1 to l1022 make 1,024 locals. At 102,400 entries the stack takes
    // 100 activations.
    std::string s = "int deep(int n) { int l0";
    for (int i = 1; i < 1023; ++i) s += ", l" + std::to_string(i);
    return s + "; if (n > 0) return(deep(n - 1) + 1); return(0); }\n";
}

TEST_F(ExecutorTest, TheArgumentStackHolds102400Entries) {
    Load(DeepFunction());
    ASSERT_EQ(Function("p", "deep")->LocalCount, 1024);
    // Runs n = 99 down to 0, which is 100 activations and fills the stack exactly. Each level adds
    // 1 on the way back, hence 99.
    EXPECT_EQ(Eval("p.deep(99)"), "int 99");
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(gScriptArgStacks.Stacks[0].Blocks, 100u);
    host.boxes.clear();
    std::string failed = Eval("p.deep(100)");
    // With the interface active, other output comes before the error line, so the text is searched
    // for with its leading newline. In batch work below, the error is the start of the answer.
    EXPECT_NE(failed.find("\nerror: Error in script function 'deep'"), std::string::npos) << failed;
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"box [Stack Error] Stack overflow in script argument stack."}));
    EXPECT_EQ(StackTop(), -1);
    // Nothing is shown in batch work.
    host.boxes.clear();
    host.Int("iInterface_Active") = 0;
    EXPECT_EQ(Eval("p.deep(100)").rfind("error: ", 0), 0u);
    EXPECT_TRUE(host.boxes.empty());
    // A small call after the overflow shows that the failure left the stack usable.
    EXPECT_EQ(Eval("p.deep(3)"), "int 3");
}

// Only one local is pushed per call, so the depth is what ends this recursion. Both stacks have to
// unwind; the evaluation stack is empty at FrameIndex -1 and Top 0.
TEST_F(ExecutorTest, RecursionToTheFrameLimitFails) {
    Load("int forever(int n) { return(forever(n + 1)); }\n");
    host.Int("iInterface_Active") = 0;
    EXPECT_EQ(Eval("p.forever(1)").rfind("error: Error in script function 'forever'", 0), 0u);
    EXPECT_EQ(StackTop(), -1);
    EXPECT_EQ(gEvalStacks.Stacks[0].FrameIndex, -1);
    EXPECT_EQ(gEvalStacks.Stacks[0].Top, 0);
}

TEST_F(ExecutorTest, EachFailedAllocationOfACallIsSurvived) {
    Load("string g2(int k) { int a[4] = {1, 2, 3, 4}; string s2 = \"t\"; s2 = s2 + \"x\"; a[1] = k;\n"
         "    return(s2 + \"y\"); }\n");
    Arg out{};
    // Resets out first, so that a text from the call before cannot pass for a new result. A
    // refused call and a result that is no string both come back as an empty string.
    auto call = [&] {
        ResetHostArg(&out);
        int64_t r = qyComputeExpression("p.g2(2)", &out);
        return r == 1 && out.Type == QY_ARG_STRING ? std::string(ValueAs<const char*>(out.Value)) : std::string();
    };
    ASSERT_EQ(call(), "txy");
    uint64_t before = host.AllocationCount();
    // The second call is the one counted, so that what the first call sets up once does not
    // inflate the total.
    call();
    uint64_t total = host.AllocationCount() - before;
    ASSERT_GT(total, 5u);
    // The code lines keep their last values: blocks are counted after a
    // call that succeeded.
    const size_t live = host.LiveBlocks();
    // Runs one past the total, so that the last round also covers a limit that the call does not
    // reach.
    for (uint64_t n = 1; n <= total + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        host.FailAllocation(static_cast<int>(n));
        call();
        // Disarms the failure before the next call, which must give the full result and bring the
        // block count back to live.
        host.FailAllocation(0);
        EXPECT_EQ(StackTop(), -1);
        ASSERT_EQ(call(), "txy");
        EXPECT_EQ(host.LiveBlocks(), live);
    }
}

}  // namespace
