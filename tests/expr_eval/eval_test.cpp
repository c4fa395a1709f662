// The evaluator over compiled lists built by hand: arithmetic, assignment,
// texts, bracket reads and host-function calls with packed arguments.
#include <array>
#include <functional>
#include "expr/compile.h"
#include "eval_fixture.h"
#include "expr/arrays.h"
#include "expr/hostcall.h"
#include "host/host_function.h"
#include "host/object_record.h"
#include "host/shader_data.h"
#include "hostsim/sim_eval.h"
#include "hostsim/sim_scene.h"

namespace {

// What the test functions saw.
std::array<uint8_t, 64> gBlock;
// Counts entries into Capture, which lets a test tell a skipped call from one that returned zero.
int gCalls = 0;
// What Capture returns. For an ordinary function 0 means failure; for a select function it is the
// number of the argument to compute.
int32_t gReturn = 1;

// Stands in for any host function. It saves the first 64 bytes of the argument block for offset
// checks and answers 42.0, a value that appears in no argument.
int32_t Capture(Arg* result, void* packed) {
    ++gCalls;
    std::memcpy(gBlock.data(), packed, gBlock.size());
    ValueSet(result->Value, 42.0);
    return gReturn;
}

// Builds the two levels the evaluator expects: a call node flagged NODE_CALL, whose single child
// is the FUNCTION record holding the HostFunction pointer and the arguments. Tests reach the
// arguments as root->Children[0].Children[0].Children. The pointer is stored as is, so hf must
// outlive the evaluation.
ExprNode Call(HostFunction* hf, std::initializer_list<ExprNode> args) {
    ExprNode record = EvalTest::List(QY_ARG_FUNCTION, args);
    ValueSet(record.Value, hf);
    record.ResultType = hf->ReturnType;
    ExprNode call = EvalTest::List(static_cast<uint8_t>(hf->ReturnType), {record});
    call.Flags |= NODE_CALL;
    return call;
}

HostFunction Function(const char* name, uint32_t flags, uint32_t returnType = QY_ARG_DOUBLE) {
    HostFunction hf{};
    hf.Name = const_cast<char*>(name);
    hf.Entry = Capture;
    hf.Flags = flags;
    hf.ReturnType = returnType;
    return hf;
}

// Resets the capture globals before each test, because they are shared by the whole program and
// tests change gReturn freely.
class Evaluate : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        gCalls = 0;
        gReturn = 1;
        gBlock.fill(0xEE);
    }
};

// The list is postfix: 2 and 3 are pushed, Op(2) multiplies them to 6, then 1 is pushed and Op(0)
// adds it to give 7.
TEST_F(Evaluate, ArithmeticAndUnterminatedLists) {
    ExprNode* root = Root({Num(2), Num(3), Op(2), Num(1), Op(0)});
    ASSERT_EQ(EvaluateExpression(nullptr, root, 0), 1);
    EXPECT_EQ(root->ResultType, QY_ARG_DOUBLE);
    EXPECT_EQ(RootDouble(root), 7.0);
    // Two values left: done, but the root's value is zero.
    ExprNode* two = Root({Num(1), Num(2)});
    EXPECT_EQ(EvaluateExpression(nullptr, two, 0), 1);
    EXPECT_EQ(RootDouble(two), 0.0);
    // Every frame is closed on every path.
    ExprNode* bad = Root({Num(1), Op(0)});
    EXPECT_EQ(EvaluateExpression(nullptr, bad, 1), 0);
    // The failing run used context 1 and the earlier ones context 0, so both stacks are checked. A
    // frame left open would shift the start of the next evaluation in that context.
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(gEvalStacks.Stacks[c].Top, 0);
        EXPECT_EQ(gEvalStacks.Stacks[c].FrameIndex, -1);
    }
    // A null root is refused with 0.
    EXPECT_EQ(EvaluateExpression(nullptr, nullptr, 0), 0);
}

TEST_F(Evaluate, ChainedAssignmentAndTargets) {
    Variable* a = NewVariable("a");
    Variable* b = NewVariable("b");
    // Op(24) assigns. The first one stores 3 in b and leaves the 3 on the stack, where the second
    // one takes it as the value for a. The root ends with the same 3.
    ExprNode* root = Root({Ref(a), Ref(b), Num(3), Op(24), Op(24)});
    ASSERT_EQ(EvaluateExpression(a, root, 0), 1);
    EXPECT_EQ(ValueAs<double>(a->Result.Value), 3.0);
    EXPECT_EQ(ValueAs<double>(b->Result.Value), 3.0);
    EXPECT_EQ(a->Value, 3.0);
    EXPECT_EQ(RootDouble(root), 3.0);
    // The target is the operand pushed first. Here that is the constant 3, so the assignment
    // fails.
    ExprNode* constant = Root({Num(3), Ref(a), Op(24)});
    EXPECT_EQ(EvaluateExpression(a, constant, 0), 0);
}

// Both variables begin with texts of their own on the heap. Assigning t to s must release "old"
// and give s a copy of "x"; sharing t's block would free it twice in teardown.
TEST_F(Evaluate, TextsAreCopiedOnAssignmentAndOwnedByTheRoot) {
    Variable* s = NewVariable("s");
    Variable* t = NewVariable("t");
    for (auto [v, text] : {std::pair{s, "old"}, std::pair{t, "x"}}) {
        v->Result.Type = QY_ARG_STRING;
        ValueSet(v->Result.Value, HostStrDup(text));
        v->Result.Flags = ARG_FLAG_OWNS_TEXT;
    }
    ExprNode* assign = Root({Ref(s), Ref(t), Op(24)});
    ASSERT_EQ(EvaluateExpression(s, assign, 0), 1);
    ASSERT_EQ(s->Result.Type, QY_ARG_STRING);
    EXPECT_STREQ(ArgText(s->Result), "x");
    EXPECT_NE(ArgText(s->Result), ArgText(t->Result));
    EXPECT_TRUE(s->Result.Flags & ARG_FLAG_OWNS_TEXT);
    // Op(17) gives 0 here although both texts read "x": equal characters in separate blocks are
    // not enough. Comparing s with itself gives 1.
    ExprNode* same = Root({Ref(s), Ref(t), Op(17)});
    ASSERT_EQ(EvaluateExpression(nullptr, same, 0), 1);
    EXPECT_EQ(RootDouble(same), 0.0);
    ExprNode* self = Root({Ref(s), Ref(s), Op(17)});
    ASSERT_EQ(EvaluateExpression(nullptr, self, 0), 1);
    EXPECT_EQ(RootDouble(self), 1.0);

    // A concatenation is owned by the root; recomputing replaces it.
    ExprNode* cat = Root({Str("ab"), Ref(t), Op(0)}, QY_ARG_STRING);
    // "ab" and t's "x" join into a new block. The root carries both ownership flags for it, so
    // that a later run or teardown can release it.
    ASSERT_EQ(EvaluateExpression(nullptr, cat, 0), 1);
    EXPECT_STREQ(ValueAs<const char*>(cat->Value), "abx");
    EXPECT_EQ(cat->Flags & (NODE_OWNS_VALUE | NODE_OWNS_TEXT), NODE_OWNS_VALUE | NODE_OWNS_TEXT);
    // Measured with one result alive. The second run has to free the old "abx" for the count to
    // stay level.
    size_t live = host.LiveBlocks();
    ASSERT_EQ(EvaluateExpression(nullptr, cat, 0), 1);
    EXPECT_EQ(host.LiveBlocks(), live);

    // A text the target gives up while the stack still shows it stays alive:
    // (s = "q") + (s = "r").
    ExprNode* twice = Root({Ref(s), Str("q"), Op(24), Ref(s), Str("r"), Op(24), Op(0)}, QY_ARG_STRING);
    // The first assignment leaves "q" both in s and on the stack. The second replaces the text of
    // s, yet Op(0) still has to read "q" afterwards to produce "qr". The old text may therefore be
    // freed only once the stack no longer shows it.
    ASSERT_EQ(EvaluateExpression(s, twice, 0), 1);
    EXPECT_STREQ(ValueAs<const char*>(twice->Value), "qr");
    EXPECT_STREQ(ArgText(s->Result), "r");
}

// Code 1 reads the first component of channel 0, and code 11 the second of channel 43's 7, 8, 9.
// Codes 0 and 22 name no channel: the evaluation succeeds with zero and the host is not asked.
TEST_F(Evaluate, BracketReadsChannelsAtTimes) {
    auto* item = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    item->Name = HostStrDup("Null");
    sim::SetChannel("Null", 0, 1.5, 0, 0);
    sim::SetChannel("Null", 43, 7, 8, 9);
    // The time used when the bracket has no third child, hence 0.25 in the first expected call.
    host.Double("dAnim_Clock") = 0.25;
    struct Case {
        int32_t code;
        bool at;
        double expected;
        const char* call;
    } cases[] = {
        {1, false, 1.5, "GetChannels Null 0 0.25"},
        {11, true, 8.0, "GetChannels Null 43 2.5"},
        {0, false, 0.0, nullptr},
        {22, false, 0.0, nullptr},
    };
    for (const Case& c : cases) {
        // Emptied per case so that the count and the last entry belong to this evaluation alone.
        host.calls.clear();
        // The optional third child is the time. It is a list of its own, computed before the read,
        // and its 2.5 replaces the clock.
        ExprNode bracket = c.at ? List(QY_ARG_BRACKET, {Typed(QY_ARG_OBJECT, &item, 8),
                                                        Typed(QY_ARG_CHANNEL_INT, &c.code, 4),
                                                        List(QY_ARG_DOUBLE, {Num(2.5)})})
                                : List(QY_ARG_BRACKET, {Typed(QY_ARG_OBJECT, &item, 8),
                                                        Typed(QY_ARG_CHANNEL_INT, &c.code, 4)});
        ExprNode* root = Root({bracket});
        ASSERT_EQ(EvaluateExpression(nullptr, root, 0), 1) << c.code;
        EXPECT_EQ(RootDouble(root), c.expected) << c.code;
        EXPECT_EQ(host.CountCalls("GetChannels"), c.call ? 1u : 0u) << c.code;
        if (c.call) {
            EXPECT_EQ(host.calls.back(), c.call);
        }
    }
    // The nodes carry just the pointer without an ownership flag, so the test frees the record and
    // its name.
    HostFreeBlock(item->Name);
    HostFreeBlock(item);
}

// The same char, double and int are laid out in two ways. With HOST_FUNCTION_PACKED they sit at
// aligned offsets 0, 8 and 16; without the flag they follow each other directly at 0, 1 and 9.
TEST_F(Evaluate, PackedArgumentLayouts) {
    uint8_t ch = 'A';
    double d = 1.25;
    int32_t i = -3;
    struct Case {
        uint32_t flags;
        size_t doubleAt, intAt;
    } cases[] = {{HOST_FUNCTION_PACKED, 8, 16}, {0, 1, 9}};
    for (const Case& c : cases) {
        HostFunction hf = Function("pack", c.flags);
        ExprNode* root = Root({Call(&hf, {Typed(QY_ARG_CHAR, &ch, 1), Typed(QY_ARG_DOUBLE, &d, 8),
                                          Typed(QY_ARG_INT, &i, 4)})});
        ASSERT_EQ(EvaluateExpression(nullptr, root, 0), 1);
        EXPECT_EQ(RootDouble(root), 42.0);
        // The evaluator writes Align into the tree's nodes, so they are read back from the root
        // and not from the builder's copies.
        ExprNode* args = root->Children[0].Children[0].Children;
        if (c.flags) {
            // Align is the padding in front of an argument. After the one-byte char, 7 bytes bring
            // the double to offset 8; it ends at 16, which already suits the int. The padding has
            // to be zero.
            EXPECT_EQ(args[0].Align, 0);
            EXPECT_EQ(args[1].Align, 7);
            EXPECT_EQ(args[2].Align, 0);
            for (size_t k = 1; k < 8; ++k) EXPECT_EQ(gBlock[k], 0) << k;
        }
        EXPECT_EQ(gBlock[0], 'A');
        EXPECT_EQ(ValueAs<double>(gBlock.data() + c.doubleAt), 1.25);
        EXPECT_EQ(ValueAs<int32_t>(gBlock.data() + c.intAt), -3);
    }
}

// An object argument has two forms: the 4-byte MasterID with HOST_FUNCTION_PACKED, and the 8-byte
// record pointer without it.
TEST_F(Evaluate, ObjectArgumentsAndSkippedCalls) {
    auto* item = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    item->MasterID = 0x01020304;
    ObjectRecord* none = nullptr;
    HostFunction packed = Function("obj", HOST_FUNCTION_PACKED);
    HostFunction plain = Function("obj", 0);
    ExprNode* a = Root({Call(&packed, {Typed(QY_ARG_OBJECT, &item, 8)})});
    ASSERT_EQ(EvaluateExpression(nullptr, a, 0), 1);
    EXPECT_EQ(ValueAs<uint32_t>(gBlock.data()), 0x01020304u);
    ExprNode* b = Root({Call(&plain, {Typed(QY_ARG_OBJECT, &item, 8)})});
    ASSERT_EQ(EvaluateExpression(nullptr, b, 0), 1);
    EXPECT_EQ(ValueAs<ObjectRecord*>(gBlock.data()), item);
    // A null object: the function is not called, the result is zero.
    gCalls = 0;
    ExprNode* c = Root({Call(&plain, {Typed(QY_ARG_OBJECT, &none, 8)})});
    ASSERT_EQ(EvaluateExpression(nullptr, c, 0), 1);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(RootDouble(c), 0.0);
    // An effect names no object record: packed, it passes master ID 0.
    HostItem* effect = sim::scene::AddEffect("Glow");
    // Without this pattern the zero could be left over from before. Because 0xAB is replaced, the
    // function must have been called with an ID of 0.
    std::memset(gBlock.data(), 0xAB, 4);
    ExprNode* d = Root({Call(&packed, {Typed(QY_ARG_OBJECT, &effect, 8)})});
    ASSERT_EQ(EvaluateExpression(nullptr, d, 0), 1);
    EXPECT_EQ(ValueAs<uint32_t>(gBlock.data()), 0u);
    HostFreeBlock(item);
}

// Argument 0 is the selector. The function's return value then names the argument to compute, so 2
// gives 20 and 1 gives 10. With two choices, 3 and -1 are out of range: the evaluation fails and
// the root stays zero.
TEST_F(Evaluate, SelectFunctionsComputeOnlyThePickedArgument) {
    HostFunction select = Function("pick", HOST_FUNCTION_SELECT);
    struct Case {
        int32_t pick;
        int ok;
        double expected;
    } cases[] = {{2, 1, 20.0}, {1, 1, 10.0}, {3, 0, 0.0}, {-1, 0, 0.0}};
    for (const Case& c : cases) {
        // Capture returns this, which makes it the pick.
        gReturn = c.pick;
        ExprNode* root = Root({Call(&select, {List(QY_ARG_DOUBLE, {Num(1)}), List(QY_ARG_DOUBLE, {Num(10)}),
                                              List(QY_ARG_DOUBLE, {Num(20)})})});
        EXPECT_EQ(EvaluateExpression(nullptr, root, 0), c.ok) << c.pick;
        EXPECT_EQ(RootDouble(root), c.expected) << c.pick;
        // A computed list argument keeps its result in its own node, and the builder starts that
        // value at zero. A zero in an argument that was not picked therefore shows that its list
        // was not run.
        ExprNode* args = root->Children[0].Children[0].Children;
        // Only the selector and the picked argument were computed.
        for (int k = 1; k <= 2; ++k)
            if (k != c.pick) {
                EXPECT_EQ(ValueAs<double>(args[k].Value), 0.0) << c.pick << " arg " << k;
            }
    }
    // For a function without the select flag, a return of 0 fails the whole evaluation.
    gReturn = 0;
    HostFunction failing = Function("fails", 0);
    ExprNode* root = Root({Call(&failing, {List(QY_ARG_DOUBLE, {Num(1)})})});
    EXPECT_EQ(EvaluateExpression(nullptr, root, 0), 0);
}

}  // namespace

namespace {

// Turns a missing message into "(none)", so the tables can compare errors as plain strings.
std::string Error(const Variable* v) { return v->ErrorText ? v->ErrorText : "(none)"; }

// Pairs failing trees with the message left on the variable. The last case differs: two values
// left over return 1, so a message alone does not mean that the evaluation failed.
TEST_F(Evaluate, RuntimeMessages) {
    HostFunction select = Function("pick", HOST_FUNCTION_SELECT);
    HostFunction failing = Function("fails", 0);
    struct Case {
        const char* name;
        // A function rather than a ready tree, since some cases must set gReturn right before
        // their own evaluation.
        std::function<ExprNode*(EvalTest&)> build;
        int32_t ret;
        const char* message;
    };
    Variable* v = NewVariable("v");
    Variable* a = NewVariable("a");
    Case cases[] = {
        {"picked out of range", [&](EvalTest& t) {
             // There is one choice after the selector, so a pick of 3 is out of range.
             gReturn = 3;
             return t.Root({Call(&select, {List(QY_ARG_DOUBLE, {Num(1)}), List(QY_ARG_DOUBLE, {Num(2)})})});
         }, 0, "Exp Error #1"},
        {"entry fails", [&](EvalTest& t) {
             gReturn = 0;
             return t.Root({Call(&failing, {List(QY_ARG_DOUBLE, {Num(1)})})});
         }, 0, "Function 'fails' execution failed."},
        {"failing argument", [&](EvalTest& t) {
             // The function itself would succeed here. The failure comes from its argument, and
             // that message is kept instead of the one about the failed execution.
             gReturn = 1;
             return t.Root({Call(&failing, {List(QY_ARG_DOUBLE, {Num(1), Op(0)})})});
         }, 0, "Operator '+' missing operand"},
        {"constant target", [&](EvalTest& t) { return t.Root({Num(3), Ref(a), Op(24)}); }, 0,
         "Argument preceeding '=' Operator must be a modifiable variable."},
        {"missing assignment operand", [&](EvalTest& t) { return t.Root({Ref(a), Op(24)}); }, 0,
         "Operator '=' missing operand"},
        {"object list of a number", [&](EvalTest& t) { return t.Root({List(QY_ARG_OBJECT, {Num(1)})}); }, 0,
         "Bad Arg"},
        {"two values", [&](EvalTest& t) { return t.Root({Num(1), Num(2)}); }, 1,
         "Multiple unterminated expressions found within a single expression variable.  An unexpected value may "
         "result for this expression variable."},
    };
    for (Case& c : cases) {
        // Messages persist between evaluations and an earlier one is not replaced, so each case
        // has to start without any.
        ClearEvalError(v);
        ExprNode* root = c.build(*this);
        EXPECT_EQ(EvaluateExpression(v, root, 0), c.ret) << c.name;
        EXPECT_EQ(Error(v), c.message) << c.name;
    }
    ClearEvalError(v);
}

TEST_F(Evaluate, DeclaredTypesAndInvalidVariables) {
    Variable* v = NewVariable("v");
    Variable* i = NewVariable("i");
    i->Result.Type = QY_ARG_INT;
    i->Result.Flags = ARG_FLAG_DECLARED_TYPE;
    // A declared INT converts the incoming double by dropping the fraction: 3.7 is stored as 3 and
    // the type stays INT.
    ExprNode* toInt = Root({Ref(i), Num(3.7), Op(24)});
    ASSERT_EQ(EvaluateExpression(v, toInt, 0), 1);
    EXPECT_EQ(i->Result.Type, QY_ARG_INT);
    EXPECT_EQ(ValueAs<int32_t>(i->Result.Value), 3);

    Variable* s = NewVariable("s");
    s->Result.Type = QY_ARG_STRING;
    s->Result.Flags = ARG_FLAG_DECLARED_TYPE;
    // A declared STRING accepts no number. The assignment fails, and the message is put on v, the
    // variable being evaluated, not on the target s.
    ExprNode* toString = Root({Ref(s), Num(1), Op(24)}, QY_ARG_STRING);
    EXPECT_EQ(EvaluateExpression(v, toString, 0), 0);
    EXPECT_EQ(Error(v), "Cannot cast from type '(double)' to type '(string)'.");
    ClearEvalError(v);

    // A scalar declared type takes any value, the value's type included.
    ExprNode* textToInt = Root({Ref(i), Str("q"), Op(24)});
    ASSERT_EQ(EvaluateExpression(v, textToInt, 0), 1);
    EXPECT_EQ(i->Result.Type, QY_ARG_STRING);
    EXPECT_STREQ(ArgText(i->Result), "q");

    // Reading a variable that holds a runtime error fails; reading itself
    // gives zero and clears its own error.
    Variable* bad = NewVariable("bad", 5.0);
    // The variable still holds 5.0, but the runtime error makes that value unusable to others.
    SetExpressionError(bad, "broken", ERROR_RUNTIME);
    ExprNode* other = Root({Ref(bad), Num(1), Op(0)});
    EXPECT_EQ(EvaluateExpression(v, other, 0), 0);
    EXPECT_EQ(Error(v), "Argument 'bad' exists but is currently invalid.");
    ExprNode* self = Root({Ref(bad), Num(1), Op(0)});
    // Here bad is also the variable being evaluated. Its own reference counts as 0 and not 5, so
    // the sum is 1, and the old error is gone afterwards. Otherwise a variable that refers to
    // itself could never recover from an error.
    ASSERT_EQ(EvaluateExpression(bad, self, 0), 1);
    EXPECT_EQ(RootDouble(self), 1.0);
    EXPECT_EQ(bad->ErrorText, nullptr);
    // A warning does not make a variable invalid.
    SetExpressionError(bad, "careful", ERROR_WARNING);
    ClearEvalError(v);
    // With a mere warning the stored value is used: 5 + 1 gives 6.
    ExprNode* warned = Root({Ref(bad), Num(1), Op(0)});
    ASSERT_EQ(EvaluateExpression(v, warned, 0), 1);
    EXPECT_EQ(RootDouble(warned), 6.0);
    ClearEvalError(v);
    ClearEvalError(bad);
}

}  // namespace

namespace {

// An access checks its indices, loads the element into result and leaves the cursor on it; a store
// then writes wherever the cursor points. The two calls depend on each other through that shared
// cursor.
TEST_F(Evaluate, ArrayBoundsAndElements) {
    Variable* v = NewVariable("v");
    int32_t one[4] = {10, 11, 12, 13};
    uint8_t* cursor = nullptr;
    // One dimension of 4 ints with a stride of 4 bytes. The layout takes the address of the
    // cursor, so an access can move it.
    ScriptArrayLayout a{QY_ARG_INT, 4, {4, 0, 0}, {4, 0, 0}, reinterpret_cast<uint8_t*>(one), &cursor, 1};
    struct Case {
        int32_t index;
        int32_t ok;
        const char* message;
    } cases[] = {
        {2, 1, nullptr},
        {4, 0, "Array access out of bounds for dimension 0.  The provided value was 4, valid range is (>=0 and <4)"},
        {-1, 0, "Array access out of bounds for dimension 0.  The provided value was -1, valid range is (>=0 and <4)"},
    };
    for (const Case& c : cases) {
        ClearEvalError(v);
        Arg result{};
        EXPECT_EQ(ArrayAccessLayout(v, a, &c.index, 1, &result, 0), c.ok) << c.index;
        if (c.ok) {
            EXPECT_EQ(result.Type, QY_ARG_INT);
            // Index 2 lies 8 bytes in, which is the element holding 12.
            EXPECT_EQ(ValueAs<int32_t>(result.Value), 12);
            EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(&one[2]));
        } else {
            EXPECT_STREQ(v->ErrorText, c.message);
        }
    }
    // Freed storage of a one-dimensional array; a zero dimension of a 2-D one.
    ScriptArrayLayout freed{QY_ARG_INT, 4, {0, 0, 0}, {4, 0, 0}, nullptr, &cursor, 1};
    ClearEvalError(v);
    int32_t zero = 0;
    Arg result{};
    EXPECT_EQ(ArrayAccessLayout(v, freed, &zero, 1, &result, 0), 0);
    EXPECT_STREQ(v->ErrorText,
                 "Array accessed without having been allocated.  Use the AllocArray() function to allocate memory for "
                 "the array prior to accessing it.");
    int32_t grid[6] = {0, 1, 2, 3, 4, 5};
    // Strides are in bytes: a row of 3 ints takes 12, an int 4. Indices 1 and 2 give 1 * 12 + 2 *
    // 4 = 20 bytes, the sixth element, which holds 5.
    ScriptArrayLayout two{QY_ARG_INT, 4, {2, 3, 0}, {12, 4, 0}, reinterpret_cast<uint8_t*>(grid), &cursor, 2};
    int32_t at[2] = {1, 2};
    ClearEvalError(v);
    ASSERT_EQ(ArrayAccessLayout(v, two, at, 2, &result, 0), 1);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(grid) + 20);
    EXPECT_EQ(ValueAs<int32_t>(result.Value), 5);
    // With two dimensions, an extent of 0 is reported as an ordinary bounds error and names
    // dimension 1.
    two.Dims[1] = 0;
    EXPECT_EQ(ArrayAccessLayout(v, two, at, 2, &result, 0), 0);
    EXPECT_STREQ(v->ErrorText,
                 "Array access out of bounds for dimension 1.  The provided value was 2, valid range is (>=0 and <0)");
    // A store copies the value's first ElementSize bytes as they are.
    Arg value{};
    value.Type = QY_ARG_DOUBLE;
    // The type says DOUBLE while the bytes hold an int. The store ignores the type: 77 arrives
    // unchanged, and the neighbour keeps its 11 because just 4 bytes are written.
    ValueSet<int32_t>(value.Value, 77);
    cursor = reinterpret_cast<uint8_t*>(&one[0]);
    EXPECT_EQ(ArrayStoreElement(v, a, &value), 1);
    EXPECT_EQ(one[0], 77);
    EXPECT_EQ(one[1], 11);
    // Without a located element a store fails. A null variable is accepted too; there is then
    // nowhere to put the message.
    cursor = nullptr;
    ClearEvalError(v);
    EXPECT_EQ(ArrayStoreElement(nullptr, a, &value), 0);
    EXPECT_EQ(ArrayStoreElement(v, a, &value), 0);
    EXPECT_STREQ(v->ErrorText, "Array element could not be found.  Access failed.");
    ClearEvalError(v);
}

}  // namespace

namespace {

// Both calls exceed a fixed limit and must be refused before the function is entered, as gCalls
// staying 0 shows. They report the same message as a function that returned failure.
TEST_F(Evaluate, OversizedCallsAreRefused) {
    Variable* v = NewVariable("v");
    HostFunction wide = Function("wide", 0);
    // 33 ARBITRARY arguments need more records than a context has.
    ExprNode record = List(QY_ARG_FUNCTION, {});
    ValueSet(record.Value, &wide);
    // List has already allocated a block for its empty list. It is freed before the hand-built
    // array takes its place, or teardown would count it as a leak.
    HostFreeBlock(record.Children);
    record.ChildCount = 33;
    record.Children = static_cast<ExprNode*>(HostAllocBlock(33, sizeof(ExprNode)));
    // A size of 0 copies nothing, so the values stay zero; the number of arguments is what
    // matters.
    for (int i = 0; i < 33; ++i) record.Children[i] = Typed(QY_ARG_ARBITRARY, "", 0);
    ExprNode arbitrary = List(QY_ARG_DOUBLE, {record});
    arbitrary.Flags |= NODE_CALL;
    // 257 DOUBLE arguments do not fit the 2,048-byte block.
    ExprNode record2 = List(QY_ARG_FUNCTION, {});
    ValueSet(record2.Value, &wide);
    HostFreeBlock(record2.Children);
    // 257 doubles take 257 * 8 = 2056 bytes, 8 more than the block holds; 256 would fill it
    // exactly.
    record2.ChildCount = 257;
    record2.Children = static_cast<ExprNode*>(HostAllocBlock(257, sizeof(ExprNode)));
    for (int i = 0; i < 257; ++i) record2.Children[i] = Num(i);
    ExprNode doubles = List(QY_ARG_DOUBLE, {record2});
    doubles.Flags |= NODE_CALL;
    for (const ExprNode& call : {arbitrary, doubles}) {
        gCalls = 0;
        ClearEvalError(v);
        // The root takes over the child arrays of the copied node, so both trees are freed in
        // teardown.
        ExprNode* root = Root({call});
        EXPECT_EQ(EvaluateExpression(v, root, 0), 0);
        EXPECT_EQ(gCalls, 0);
        EXPECT_STREQ(v->ErrorText, "Function 'wide' execution failed.");
    }
    ClearEvalError(v);
}

// Entries 0 and 1 exist. Reading 2 or -1 is not an error: the evaluation returns 1 with a zero
// value, and values outside the table are not read.
TEST_F(Evaluate, ShaderReadsCheckTheEntryNumber) {
    ShaderDescriptor inputs[2] = {};
    inputs[0].Kind = SHADER_KIND_DOUBLE2;
    inputs[1].Kind = SHADER_KIND_INT;
    uint8_t values[128] = {};
    // Entries are 64 bytes apart. Entry 0 is stored as a float and read as a double; 0.5 is exact
    // in both, so the comparison needs no tolerance.
    ValueSet(values, 0.5f);
    ValueSet<int32_t>(values + 64, 9);
    ShaderIORecord io{2, 0, inputs, values, 0, 0, nullptr, nullptr};
    // Only this record is a host block. The descriptors, values and io live on the test's stack
    // and have to last until the loop ends.
    auto* item = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    item->ShaderData = &io;
    struct Case {
        int32_t entry;
        uint32_t type;
        double asDouble;
        int32_t asInt;
    } cases[] = {{0, QY_ARG_DOUBLE, 0.5, 0}, {1, QY_ARG_INT, 0, 9}, {2, QY_ARG_DOUBLE, 0.0, 0}, {-1, QY_ARG_DOUBLE, 0.0, 0}};
    for (const Case& c : cases) {
        ExprNode bracket = List(QY_ARG_BRACKET, {Typed(QY_ARG_OBJECT, &item, 8), Typed(QY_ARG_CHANNEL_INT, &c.entry, 4)});
        // Marks the bracket as a shader input read, so the integer is an entry number and not a
        // channel code.
        bracket.SubKind = BRACKET_SHADER_IN;
        ExprNode* root = Root({bracket}, c.type);
        ASSERT_EQ(EvaluateExpression(nullptr, root, 0), 1) << c.entry;
        EXPECT_EQ(root->ResultType, c.type) << c.entry;
        if (c.type == QY_ARG_INT) {
            EXPECT_EQ(ValueAs<int32_t>(root->Value), c.asInt);
        } else {
            EXPECT_EQ(RootDouble(root), c.asDouble) << c.entry;
        }
    }
    HostFreeBlock(item);
}

}  // namespace

namespace {

// The state of the variable before the run decides. An existing warning lets the vector list be
// computed, while an existing runtime error stops it with 0 and keeps its text.
TEST_F(Evaluate, VectorListsStopOnErrorsButNotOnWarnings) {
    Variable* v = NewVariable("v");
    double components[3] = {1, 2, 3};
    // Builds a new list per call, because each root takes ownership of the children it is given.
    auto vector = [&] { return List(QY_ARG_VECTORD3, {Typed(QY_ARG_VECTORD3, components, 24)}); };
    SetExpressionError(v, "careful", ERROR_WARNING);
    ExprNode* warned = Root({vector()}, QY_ARG_VECTORD3);
    ASSERT_EQ(EvaluateExpression(v, warned, 0), 1);
    EXPECT_EQ(warned->ResultType, QY_ARG_VECTORD3);
    // Byte 16 is where the third of the doubles 1, 2, 3 begins.
    EXPECT_EQ(ValueAs<double>(warned->Value + 16), 3.0);
    SetExpressionError(v, "broken", ERROR_RUNTIME);
    ExprNode* failed = Root({vector()}, QY_ARG_VECTORD3);
    EXPECT_EQ(EvaluateExpression(v, failed, 0), 0);
    EXPECT_STREQ(v->ErrorText, "broken");
    ClearEvalError(v);
}

}  // namespace

namespace {

// An array element's variable node owns a list of its own; whatever that
// list leaves or however it fails, the node still names its variable.
TEST_F(Evaluate, ArrayElementListsKeepTheirVariable) {
    Variable* v = NewVariable("v");
    Variable* a = NewVariable("a");
    // A GLOBAL node that holds the pointer to a in Value and has children as well. Running those
    // children must not write their result over that pointer, or the next run would take a number
    // for a variable.
    auto element = [&](std::initializer_list<ExprNode> children) {
        ExprNode n = List(QY_ARG_GLOBAL, children);
        ValueSet(n.Value, a);
        n.ResultType = a->Result.Type;
        return n;
    };
    // An ARRAY node with the single index 0. Since a was set up as a plain double, the access
    // fails.
    ExprNode array = List(QY_ARG_ARRAY, {List(QY_ARG_INT, {Num(0)})});
    ExprNode* read = Root({element({array})});
    // The second pass shows that the failure left the node usable: it gives the same message and
    // still names a.
    for (int pass = 0; pass < 2; ++pass) {
        ClearEvalError(v);
        EXPECT_EQ(EvaluateExpression(v, read, 0), 0) << pass;
        EXPECT_EQ(Error(v), "Array access failed.") << pass;
        EXPECT_EQ(NodePointer<Variable>(read->Children[0]), a) << pass;
    }
    // Lists that leave an element of any loadable type, or fail.
    int probe = 0;
    // Any address that is not null will do, as the test compares just the node's variable
    // afterwards.
    void* object = &probe;
    int32_t channel = 7;
    // Unlike a root, an element list with two values left fails: it returns 0 and sets no message.
    struct Case {
        const char* name;
        ExprNode node;
        int32_t ret;
        const char* message;
    } cases[] = {
        {"object", element({Typed(QY_ARG_OBJECT, &object, 8)}), 1, "(none)"},
        {"void", element({Typed(QY_ARG_VOID, &object, 8)}), 1, "(none)"},
        {"channel int", element({Typed(QY_ARG_CHANNEL_INT, &channel, 4)}), 1, "(none)"},
        {"number", element({Num(4)}), 1, "(none)"},
        {"missing operand", element({Num(1), Op(0)}), 0, "Operator '+' missing operand"},
        {"two values", element({Num(1), Num(2)}), 0, "(none)"},
    };
    for (Case& c : cases) {
        ExprNode* holder = Root({c.node});
        ClearEvalError(v);
        // The element node is evaluated directly. The root around it serves to own the node and is
        // not run itself.
        EXPECT_EQ(EvaluateExpression(v, &holder->Children[0], 0), c.ret) << c.name;
        EXPECT_EQ(Error(v), c.message) << c.name;
        EXPECT_EQ(NodePointer<Variable>(holder->Children[0]), a) << c.name;
    }
    // A number element goes to the variable's result.
    EXPECT_EQ(a->Result.Type, QY_ARG_DOUBLE);
    // The 4 comes from the "number" case. The two failing lists that run after it leave it alone.
    EXPECT_EQ(ValueAs<double>(a->Result.Value), 4.0);
    ClearEvalError(v);
}

}  // namespace
