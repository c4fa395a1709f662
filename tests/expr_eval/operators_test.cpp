// Operators over typed values: numbers, texts and mixed operands.
#include <cmath>
#include <limits>
#include "eval_fixture.h"
#include "expr/operators.h"

namespace {

// The empty braces zero all other fields, Flags included, so no operand claims to own a text.
Arg D(double v) {
    Arg a{};
    a.Type = QY_ARG_DOUBLE;
    ValueSet(a.Value, v);
    return a;
}
// Type and the stored C++ type must agree, because Value is raw bytes: an int32_t fills four of
// them, and reading it back as a double would give a meaningless number.
Arg I(int32_t v) {
    Arg a{};
    a.Type = QY_ARG_INT;
    ValueSet(a.Value, v);
    return a;
}
// Stores the pointer itself, not the characters, and leaves ARG_FLAG_OWNS_TEXT unset. The caller's
// text must outlive the Arg, and releasing it is not the Arg's job.
Arg S(const char* text) {
    Arg a{};
    a.Type = QY_ARG_STRING;
    ValueSet(a.Value, text);
    return a;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using OperatorTest = EvalTest;

// Covers the cases where plain C++ arithmetic would give an infinity, a NaN or undefined
// behaviour. NaN counts as true in "NaN&&1", since it is not equal to zero, yet every ordered
// comparison with it is 0.
TEST_F(OperatorTest, NumericResults) {
    struct Case {
        OperatorHandler op;
        const char* name;
        // The CHAR operand is written as a bare Arg to place one byte in Value. Byte 200 must be
        // read as unsigned: 200 * 2 = 400, where a signed reading would give -56 * 2 = -112.
        Arg left, right;
        // Shows the 32-bit range of the bit operators: 1<<31 sets the sign bit and gives
        // -2147483648. NaN converts to that same smallest integer, so NaN|1 is -2147483647.
        double expected;
    } cases[] = {
        {OpDivide, "7/0", D(7), D(0), 0.0},
        {OpDivide, "7/-0", D(7), D(-0.0), 0.0},
        {OpModulo, "7%0", D(7), D(0), 0.0},
        {OpModulo, "-8%3", D(-8), D(3), -2.0},
        {OpPower, "0^-1", D(0), D(-1), 0.0},
        {OpPower, "2^10", D(2), D(10), 1024.0},
        {OpShiftLeft, "1<<33", D(1), D(33), 2.0},
        {OpShiftLeft, "1<<31", D(1), D(31), -2147483648.0},
        {OpShiftRight, "-8>>1", D(-8), D(1), -4.0},
        {OpBitAnd, "6.9&3.2", D(6.9), D(3.2), 2.0},
        {OpBitAnd, "5e9&1", D(5e9), D(1), 0.0},
        {OpBitOr, "NaN|1", D(kNaN), D(1), -2147483647.0},
        {OpBitOr, "INT 4|1", I(4), D(1), 5.0},
        {OpAdd, "INT+DOUBLE", I(2), D(0.5), 2.5},
        {OpSubtract, "1-3", D(1), D(3), -2.0},
        {OpMultiply, "CHAR", Arg{{}, QY_ARG_CHAR, 0, nullptr, {200}, 0, 0, {}}, D(2), 400.0},
        {OpGreater, "NaN>1", D(kNaN), D(1), 0.0},
        {OpLess, "1<NaN", D(1), D(kNaN), 0.0},
        {OpEqual, "NaN==NaN", D(kNaN), D(kNaN), 0.0},
        {OpNotEqual, "NaN!=NaN", D(kNaN), D(kNaN), 1.0},
        {OpGreaterEqual, "2>=2", D(2), D(2), 1.0},
        {OpLessEqual, "3<=2", D(3), D(2), 0.0},
        {OpEqual, "-0==0", D(-0.0), D(0), 1.0},
        {OpLogicalAnd, "NaN&&1", D(kNaN), D(1), 1.0},
        {OpLogicalAnd, "-0&&1", D(-0.0), D(1), 0.0},
        {OpLogicalOr, "0||0", D(0), D(0), 0.0},
        {OpLogicalOr, "0||2", D(0), D(2), 1.0},
    };
    for (Case& c : cases) {
        Arg result{};
        // Handlers take the right operand first, then the left, then the result. Swapping them
        // would turn 1-3 into 2. A return of 1 means that the result was filled in, so it is
        // asserted before the result is read.
        ASSERT_EQ(c.op(&c.right, &c.left, &result), 1) << c.name;
        EXPECT_EQ(result.Type, QY_ARG_DOUBLE) << c.name;
        EXPECT_EQ(ValueAs<double>(result.Value), c.expected) << c.name;
    }
}

TEST_F(OperatorTest, UnaryOperators) {
    struct Case {
        OperatorHandler op;
        // Truth for "not" means a nonzero number or a text pointer that is not null. So !null is
        // 1, while !"x" and !NaN are 0.
        Arg operand;
        double expected;
    } cases[] = {
        {OpNot, I(0), 1.0}, {OpNot, I(5), 0.0}, {OpNot, S(nullptr), 1.0}, {OpNot, S("x"), 0.0},
        {OpNot, D(kNaN), 0.0}, {OpNegate, D(2.5), -2.5}, {OpNegate, I(-3), 3.0},
    };
    for (Case& c : cases) {
        Arg result{};
        // A unary operator takes its operand in the right-hand place, and the left one is null.
        ASSERT_EQ(c.op(&c.operand, nullptr, &result), 1);
        EXPECT_EQ(ValueAs<double>(result.Value), c.expected);
    }
    Arg text = S("x"), result{};
    EXPECT_EQ(OpNegate(&text, nullptr, &result), 0);
}

TEST_F(OperatorTest, TextsAndMixedOperands) {
    Arg ab = S("ab"), cd = S("cd"), result{};
    ASSERT_EQ(OpAdd(&cd, &ab, &result), 1);
    EXPECT_EQ(result.Type, QY_ARG_STRING);
    EXPECT_EQ(result.Flags & ARG_FLAG_OWNS_TEXT, ARG_FLAG_OWNS_TEXT);
    EXPECT_STREQ(ArgText(result), "abcd");
    // The joined text must come from the host's allocator, since ReleaseArgText gives it back
    // there.
    EXPECT_TRUE(host.Owns(ArgText(result)));
    // Must come before result is used again: the next operation overwrites the pointer, and the
    // block would be lost.
    ReleaseArgText(result);

    Arg none = S(nullptr);
    ASSERT_EQ(OpAdd(&none, &ab, &result), 1);  // one null: a copy of the other
    EXPECT_STREQ(ArgText(result), "ab");
    // A new address, so releasing the result cannot touch the operand's own text.
    EXPECT_NE(ArgText(result), ArgText(ab));
    ReleaseArgText(result);
    Arg none2 = S(nullptr);
    // Two null texts leave nothing to copy, so the addition is refused.
    EXPECT_EQ(OpAdd(&none, &none2, &result), 0);

    // Number and text are never converted into each other, so mixed operands return 0. Texts also
    // have no '-', '<=' or '>=', although '==' and '!=' work on them.
    Arg two = D(2);
    EXPECT_EQ(OpAdd(&two, &ab, &result), 0);
    EXPECT_EQ(OpSubtract(&cd, &ab, &result), 0);
    EXPECT_EQ(OpLessEqual(&cd, &ab, &result), 0);
    EXPECT_EQ(OpGreaterEqual(&cd, &ab, &result), 0);

    // Texts compare by their pointers: equal texts at two addresses differ.
    char copy1[] = "same", copy2[] = "same";
    // copy1 and copy2 are separate arrays, which guarantees two addresses; a compiler may merge
    // equal literals into one. s1again shares the address of s1.
    Arg s1 = S(copy1), s2 = S(copy2), s1again = S(copy1);
    ASSERT_EQ(OpEqual(&s2, &s1, &result), 1);
    EXPECT_EQ(ValueAs<double>(result.Value), 0.0);
    ASSERT_EQ(OpEqual(&s1again, &s1, &result), 1);
    EXPECT_EQ(ValueAs<double>(result.Value), 1.0);
    ASSERT_EQ(OpNotEqual(&s2, &s1, &result), 1);
    EXPECT_EQ(ValueAs<double>(result.Value), 1.0);
    // A null text is false, so the result is 0 even with a valid text on the left.
    ASSERT_EQ(OpLogicalAnd(&s1, &none, &result), 1);
    EXPECT_EQ(ValueAs<double>(result.Value), 0.0);
}

TEST_F(OperatorTest, CoerceToDouble) {
    struct Case {
        Arg a;
        int ok;
        // Byte 0xFF is read as 255, not -1. The INT64 has only its highest byte set, 0x80 in
        // little-endian order, which is -2^63 and exact as a double.
        double value;
    } cases[] = {
        {I(-7), 1, -7.0},
        {Arg{{}, QY_ARG_CHAR, 0, nullptr, {0xFF}, 0, 0, {}}, 1, 255.0},
        {Arg{{}, QY_ARG_INT64, 0, nullptr, {0, 0, 0, 0, 0, 0, 0, 0x80}, 0, 0, {}}, 1, -9223372036854775808.0},
        {S("x"), 0, 0.0},
    };
    for (Case& c : cases) {
        Arg result{};
        // Starts at -1 so that the text case proves that a failed conversion writes 0.0 and does
        // not leave the variable as it was.
        double r = -1;
        EXPECT_EQ(CoerceToDouble(&c.a, nullptr, &result, &r, nullptr), c.ok);
        EXPECT_EQ(r, c.value);
    }
    Arg f{};
    f.Type = QY_ARG_FLOAT;
    ValueSet(f.Value, 1.5f);
    Arg t = S("x"), result{};
    double r, l;
    // The call fails because of the text on the right, yet the left value, the float 1.5, is still
    // converted and stored.
    EXPECT_EQ(CoerceToDouble(&t, &f, &result, &r, &l), 0);
    EXPECT_EQ(l, 1.5);
}

}  // namespace
