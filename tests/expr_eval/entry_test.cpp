// The entry points over compiled trees: results handed to variables and to
// callers, text areas per context.
#include "eval_fixture.h"
#include "expr/compile.h"
#include "expr/entry.h"

namespace {

using EntryTest = EvalTest;

// Postfix 1 2 Op(0) adds to 3. A successful run returns 1 and stores the number twice: typed in
// Result and as a plain double in Value.
TEST_F(EntryTest, ComputeHandsTheRootToTheVariable) {
    Variable* v = NewVariable("v");
    ExprNode* root = Root({Num(1), Num(2), Op(0)});
    v->Root = root;
    EXPECT_EQ(ComputeScriptExpression(v, 0), 1);
    EXPECT_EQ(v->Result.Type, QY_ARG_DOUBLE);
    EXPECT_EQ(ValueAs<double>(v->Result.Value), 3.0);
    EXPECT_EQ(v->Value, 3.0);
    // The fixture starts two contexts, 0 and 1, so 2 is out of range. The call returns 0 and also
    // clears the 3.0 left by the earlier run, so a stale result cannot be taken for a new one.
    EXPECT_EQ(ComputeScriptExpression(v, 2), 0);  // no such context
    EXPECT_EQ(v->Value, 0.0);
    v->Root = Root({Num(1), Op(0)});
    EXPECT_EQ(ComputeExpression(v), 0);
    EXPECT_EQ(v->Value, 0.0);
    v->Root = nullptr;
    // A variable without a root and a null variable both return 0.
    EXPECT_EQ(ComputeScriptExpression(v, 0), 0);
    EXPECT_EQ(ComputeScriptExpression(nullptr, 0), 0);
}

// The root owns the concatenated text and the variable owns a separate copy. Teardown frees the
// tree and the variable independently, so a shared pointer would be freed twice.
TEST_F(EntryTest, TextResultsOwnTheirCopies) {
    Variable* v = NewVariable("v");
    ExprNode* root = Root({Str("ab"), Str("cd"), Op(0)}, QY_ARG_STRING);
    v->Root = root;
    ASSERT_EQ(ComputeScriptExpression(v, 0), 1);
    ASSERT_EQ(v->Result.Type, QY_ARG_STRING);
    EXPECT_STREQ(ArgText(v->Result), "abcd");
    EXPECT_NE(ArgText(v->Result), ValueAs<const char*>(root->Value));
    // The count is taken after the first computation, when both texts already exist. A second run
    // that left either old text behind would raise it.
    size_t live = host.LiveBlocks();
    ASSERT_EQ(ComputeScriptExpression(v, 0), 1);  // the old texts are released
    EXPECT_EQ(host.LiveBlocks(), live);
    v->Root = nullptr;
}

// CopyResultArg puts texts into the caller's area and other values into out.Value. A null text
// becomes an empty string, and 5000 characters are cut to 4095 plus the terminator. GLOBAL,
// ARBITRARY and BRACKET results are refused with 0.
TEST_F(EntryTest, CopyResultArgByType) {
    char area[kResultTextSize];
    std::string longText(5000, 'x');
    struct Case {
        uint32_t type;
        const char* text;
        int32_t ok;
        size_t length;
    } cases[] = {
        {QY_ARG_STRING, "abc", 1, 3},
        {QY_ARG_UNNAMED_TEXT, nullptr, 1, 0},
        {QY_ARG_STRING, longText.c_str(), 1, 4095},
        {QY_ARG_GLOBAL, nullptr, 0, 0},
        {QY_ARG_ARBITRARY, nullptr, 0, 0},
        {QY_ARG_BRACKET, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        ExprNode root{};
        root.Kind = QY_ARG_EXPRESSION;
        root.ResultType = c.type;
        ValueSet(root.Value, c.text);
        Arg out{};
        ASSERT_EQ(CopyResultArg(&out, &root, area), c.ok) << c.type;
        if (!c.ok) continue;
        EXPECT_EQ(out.Type, c.type);
        EXPECT_EQ(ArgText(out), area);
        EXPECT_EQ(std::strlen(area), c.length);
    }
    ExprNode root{};
    root.ResultType = QY_ARG_VECTORD3;
    // The bytes 0 to 31 are all distinct, so the comparison shows that 32 bytes are carried over,
    // beyond the 24 that three doubles take.
    for (int i = 0; i < 32; ++i) root.Value[i] = static_cast<uint8_t>(i);
    Arg out{};
    ASSERT_EQ(CopyResultArg(&out, &root, area), 1);
    EXPECT_EQ(out.Type, QY_ARG_VECTORD3);
    EXPECT_EQ(std::memcmp(out.Value, root.Value, 32), 0);
}

}  // namespace

namespace {

// GetExpressionValue returns 0 even for "2 * 3 + 1", so the number has to be judged by out. It
// starts at -1, which shows that a failing text really writes 0.0.
TEST_F(EntryTest, OneCallFormsKeepNothing) {
    size_t live = host.LiveBlocks();
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"2 * 3 + 1", 7.0}, {"(1 +", 0.0}, {"", 0.0}, {"1 -> 2", 0.0}, {"- -1", 0.0}, {"2 < 3", 1.0}};
    for (const Case& c : cases) {
        double out = -1;
        EXPECT_EQ(GetExpressionValue(c.text, &out), 0);
        EXPECT_EQ(out, c.value) << c.text;
        EXPECT_EQ(host.LiveBlocks(), live) << c.text;
    }
    double text = -1;
    GetExpressionValue("\"a\" + \"b\"", &text);  // a text result: its blocks go too
    EXPECT_EQ(host.LiveBlocks(), live);

    // A text result points into the ResultText area of the context used, not into a block the
    // caller must free. It is good until the next text result in that context: "abc" survives "x"
    // in context 1 but becomes "de" after another run in context 0.
    Arg out{};
    ASSERT_EQ(qyComputeExpression("\"ab\" + \"c\"", &out), 1);
    EXPECT_EQ(out.Type, QY_ARG_STRING);
    const char* first = ArgText(out);
    EXPECT_EQ(first, EvalContextData(0).ResultText);
    EXPECT_STREQ(first, "abc");
    ASSERT_EQ(qyComputeExpressionThread("\"x\"", &out, 1), 1);
    EXPECT_EQ(ArgText(out), EvalContextData(1).ResultText);
    EXPECT_STREQ(first, "abc");  // the other context's area keeps its text
    ASSERT_EQ(qyComputeExpression("\"de\"", &out), 1);
    EXPECT_STREQ(first, "de");  // the same context replaces it
    ASSERT_EQ(qyComputeExpressionThread("2 ^ 3", &out, 1), 1);
    EXPECT_EQ(out.Type, QY_ARG_DOUBLE);
    EXPECT_EQ(ValueAs<double>(out.Value), 8.0);
    EXPECT_EQ(qyComputeExpressionThread("(1 +", &out, 0), 0);
    EXPECT_EQ(qyComputeExpressionThread("1", &out, 2), 0);
    EXPECT_EQ(host.LiveBlocks(), live);
}

TEST_F(EntryTest, FailuresAndCompileErrors) {
    Variable* v = NewVariable("v");
    uint64_t motion = 0;
    // A root over a lone MOTION node gives no result: the call returns 0 and leaves a numbered
    // message on the variable.
    v->Root = Root({Typed(QY_ARG_MOTION, &motion, 8)});
    EXPECT_EQ(ComputeScriptExpression(v, 0), 0);
    EXPECT_STREQ(v->ErrorText, "Exp Error #11");
    // An earlier message of the computation stays.
    v->Root = Root({Num(1), Op(0)});
    EXPECT_EQ(ComputeScriptExpression(v, 0), 0);  // the old runtime error goes first
    EXPECT_STREQ(v->ErrorText, "Operator '+' missing operand");
    // A compile error keeps the variable from being computed, silently.
    v->Root = Root({Num(1)});
    // The runtime message from the step above is removed first, so that the compile error is the
    // one on record.
    SetExpressionError(v, nullptr, ERROR_CLEAR);
    SetExpressionError(v, "Operator unknown", ERROR_COMPILE);
    // 9.0 is a marker. Other failures set Value to 0.0, so its survival shows that the call
    // returned before touching the result.
    v->Value = 9.0;
    EXPECT_EQ(ComputeScriptExpression(v, 0), 0);
    EXPECT_STREQ(v->ErrorText, "Operator unknown");
    EXPECT_EQ(v->Value, 9.0);
    SetExpressionError(v, nullptr, ERROR_CLEAR);
    v->Root = nullptr;
    // Compiling without a text leaves the result reset.
    v->Result.Type = QY_ARG_INT;
    EXPECT_EQ(CompileExpression(v), 0);
    EXPECT_EQ(v->Result.Type, QY_ARG_DOUBLE);
    EXPECT_EQ(v->Root, nullptr);
}

}  // namespace
