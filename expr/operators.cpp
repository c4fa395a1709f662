/*
 * Evaluates one operator on the value stack of an evaluation frame. ApplyOperator finds the
 * handler by operator code, pops the operands into copies, lets the handler fill a freshly pushed
 * slot and stores a message when it returns 0. Handlers take the right operand first. The binary
 * ones try both operands as doubles and compute through the shared numeric helpers; where that
 * fails, some fall back to raw value words, addition falls back to joining strings, and the rest
 * refuse.
 */
#include "expr/operators.h"
#include <cmath>
#include <cstring>
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "expr/numeric.h"
#include "expr/types.h"
#include "expr/stacks.h"
#include "mode/host.h"

namespace {

// The operator messages, one table.
constexpr const char* kMissingOperandFormat = "Operator '%s' missing operand";
constexpr const char* kIncompatibleFormat = "Incompatible arguments for '%s' Operator.";

// A null Handler marks a code that ApplyOperator passes over without touching the stack; Name can
// still be set, as for "=".
struct OperatorEntry {
    const char* Name;
    OperatorHandler Handler;
    bool Unary;
};

// For a string built by ConcatStrings these bytes are the text pointer, so two separately built
// texts with equal characters give different words.
uint64_t Word(const Arg& a) { return ValueAs<uint64_t>(ArgValueBytes(a)); }

void SetDouble(Arg* result, double v) {
    result->Type = QY_ARG_DOUBLE;
    ValueSet(ArgValueBytes(*result), v);
}
void SetTruth(Arg* result, bool t) { SetDouble(result, Truth(t)); }

// Both operands numeric: l and r hold them.
bool Numbers(const Arg* right, const Arg* left, Arg* result, double& r, double& l) {
    return CoerceToDouble(right, left, result, &r, &l) == 1;
}

// An operator that takes numbers only.
template <uint32_t Op>
int32_t NumbersOnly(Arg* right, Arg* left, Arg* result) {
    double r, l, v;
    if (!Numbers(right, left, result, r, l)) return 0;
    // Operands go back into source order here: 7 - 2 arrives as right 2 and left 7 and gives 5.
    // Division or modulo by zero yields 0.0 and still counts as success.
    NumericBinary(Op, l, r, v);
    SetDouble(result, v);
    return 1;
}

// An operator that compares the first eight value bytes of other operands.
template <uint32_t Op, class WordTest>
int32_t NumbersOrWords(Arg* right, Arg* left, Arg* result, WordTest test) {
    // One non-numeric operand is enough to send both to the word test, so a number is then
    // compared by its stored bits, not its value. Both pointers must be non-null. The return is
    // always 1, so these operators never raise the incompatible-arguments message.
    double r, l, v;
    if (Numbers(right, left, result, r, l)) {
        NumericBinary(Op, l, r, v);
        SetDouble(result, v);
    } else {
        SetTruth(result, test(Word(*left), Word(*right)));
    }
    return 1;
}

}  // namespace

// A null left is accepted, which is how the unary operators call this; a null right fails. The
// outputs are written even on failure, with 0.0 for an operand that is not numeric: INT 3 on the
// right and a string on the left give 3.0, 0.0 and return 0.
int32_t CoerceToDouble(const Arg* right, const Arg* left, Arg* result, double* rightValue, double* leftValue) {
    bool ok = right && IsNumericType(right->Type) && (!left || IsNumericType(left->Type));
    double r = (right && IsNumericType(right->Type)) ? NumberFromValue(right->Type, ArgValueBytes(*right)) : 0.0;
    double l = (left && IsNumericType(left->Type)) ? NumberFromValue(left->Type, ArgValueBytes(*left)) : 0.0;
    if (rightValue) *rightValue = r;
    if (leftValue) *leftValue = l;
    // Set only after both operands are read, so a result that shares storage with an operand
    // cannot change the type it is read under.
    if (ok && result) result->Type = QY_ARG_DOUBLE;
    return ok ? 1 : 0;
}

// A number and a string do not mix: ConcatStrings converts nothing and returns 0 for them.
int32_t OpAdd(Arg* right, Arg* left, Arg* result) {
    double r, l;
    if (Numbers(right, left, result, r, l)) {
        SetDouble(result, SumLeftFirst(l, r));
        return 1;
    }
    return ConcatStrings(right, left, result);
}

int32_t OpSubtract(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_SUB>(right, left, result); }
int32_t OpMultiply(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_MUL>(right, left, result); }
int32_t OpDivide(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_DIV>(right, left, result); }
int32_t OpPower(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_POW>(right, left, result); }
int32_t OpModulo(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_MOD>(right, left, result); }
// The shift count is masked to 0..31, so 1 << 33 shifts by one and gives 2.
int32_t OpShiftLeft(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_SHL>(right, left, result); }
int32_t OpShiftRight(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_SHR>(right, left, result); }
int32_t OpBitAnd(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_BIT_AND>(right, left, result); }
int32_t OpBitOr(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_BIT_OR>(right, left, result); }
// Unlike > and <, this and <= have no word fallback and refuse non-numeric operands.
int32_t OpGreaterEqual(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_GREATER_EQUAL>(right, left, result); }
int32_t OpLessEqual(Arg* right, Arg* left, Arg* result) { return NumbersOnly<OP_LESS_EQUAL>(right, left, result); }

int32_t OpGreater(Arg* right, Arg* left, Arg* result) {
    return NumbersOrWords<OP_GREATER>(right, left, result, [](uint64_t l, uint64_t r) { return l > r; });
}
int32_t OpLess(Arg* right, Arg* left, Arg* result) {
    return NumbersOrWords<OP_LESS>(right, left, result, [](uint64_t l, uint64_t r) { return l < r; });
}
// Numbers are compared as doubles, so the INT64 values 9007199254740992 and 9007199254740993 come
// out equal.
int32_t OpEqual(Arg* right, Arg* left, Arg* result) {
    return NumbersOrWords<OP_EQUAL>(right, left, result, [](uint64_t l, uint64_t r) { return l == r; });
}
int32_t OpNotEqual(Arg* right, Arg* left, Arg* result) {
    return NumbersOrWords<OP_NOT_EQUAL>(right, left, result, [](uint64_t l, uint64_t r) { return l != r; });
}
// Both operands are already evaluated here, so the handler does no short-circuiting. A NaN counts
// as true.
int32_t OpLogicalAnd(Arg* right, Arg* left, Arg* result) {
    return NumbersOrWords<OP_AND>(right, left, result, [](uint64_t l, uint64_t r) { return l != 0 && r != 0; });
}
int32_t OpLogicalOr(Arg* right, Arg* left, Arg* result) {
    return NumbersOrWords<OP_OR>(right, left, result, [](uint64_t l, uint64_t r) { return !(l == 0 && r == 0); });
}

// Arithmetic negation, although its message name is "~": INT 5 gives -5.0.
int32_t OpNegate(Arg* operand, Arg*, Arg* result) {
    double v, out;
    if (!CoerceToDouble(operand, nullptr, result, &v, nullptr)) return 0;
    NumericUnary(OP_NEGATE, v, out);
    SetDouble(result, out);
    return 1;
}

int32_t OpNot(Arg* operand, Arg*, Arg* result) {
    double v, out;
    if (CoerceToDouble(operand, nullptr, result, &v, nullptr)) {
        NumericUnary(OP_NOT, v, out);
        SetDouble(result, out);
    } else {
        SetTruth(result, Word(*operand) == 0);
    }
    return 1;
}

// One null text counts as empty, but two null texts are refused. The result gets a new block,
// leaving the operands' texts untouched.
int32_t ConcatStrings(Arg* right, Arg* left, Arg* result) {
    if (!right || !left || right->Type != QY_ARG_STRING || left->Type != QY_ARG_STRING) return 0;
    const char* r = ArgText(*right);
    const char* l = ArgText(*left);
    if (!r && !l) return 0;
    size_t ln = l ? std::strlen(l) : 0;
    size_t rn = r ? std::strlen(r) : 0;
    // "ab" and "cde" need 6 bytes. Neither copy below writes the final zero, so the end of the
    // text depends on the block arriving zero-filled.
    auto* text = static_cast<char*>(HostAllocBlock(1, ln + rn + 1));
    if (!text) {
        ReportOutOfMemory();
        return 0;
    }
    if (ln) std::memcpy(text, l, ln);
    if (rn) std::memcpy(text + ln, r, rn);
    // Released only after both copies, in case the result's old text is also an operand's.
    ReleaseArgText(*result);
    result->Type = QY_ARG_STRING;
    std::memset(ArgValueBytes(*result), 0, kArgValueSize);
    ValueSet(ArgValueBytes(*result), text);
    result->Flags |= 2u;
    return 1;
}

namespace {

const OperatorEntry* FindOperator(uint32_t op) {
    // The position is the operator code, so the null rows must stay to keep later entries in
    // place.
    static const OperatorEntry kTable[] = {
        /* 0 */ {"+", OpAdd, false},
        /* 1 */ {"-", OpSubtract, false},
        /* 2 */ {"*", OpMultiply, false},
        /* 3 */ {"/", OpDivide, false},
        /* 4 */ {"^", OpPower, false},
        /* 5 */ {"&", OpBitAnd, false},
        /* 6 */ {"|", OpBitOr, false},
        /* 7 */ {"<<", OpShiftLeft, false},
        /* 8 */ {">>", OpShiftRight, false},
        /* 9 */ {"~", OpNegate, true},
        /* 10 */ {nullptr, nullptr, false},
        /* 11 */ {nullptr, nullptr, false},
        /* 12 */ {"%", OpModulo, false},
        /* 13 */ {nullptr, nullptr, false},
        /* 14 */ {nullptr, nullptr, false},
        /* 15 */ {">", OpGreater, false},
        /* 16 */ {"<", OpLess, false},
        /* 17 */ {"==", OpEqual, false},
        /* 18 */ {">=", OpGreaterEqual, false},
        /* 19 */ {"<=", OpLessEqual, false},
        /* 20 */ {"!=", OpNotEqual, false},
        /* 21 */ {"&&", OpLogicalAnd, false},
        /* 22 */ {"||", OpLogicalOr, false},
        /* 23 */ {"!", OpNot, true},
        /* 24 */ {"=", nullptr, false},
    };
    return op < sizeof kTable / sizeof kTable[0] ? &kTable[op] : nullptr;
}

}  // namespace

const char* OperatorMessageName(uint32_t op) {
    const OperatorEntry* e = FindOperator(op);
    return e ? e->Name : nullptr;
}

// Returns 0 for any code without a handler, including "=".
int32_t OperatorOperandCount(uint32_t op) {
    const OperatorEntry* e = FindOperator(op);
    if (!e || !e->Handler) return 0;
    return e->Unary ? 1 : 2;
}


int32_t ApplyOperator(EvalFrame* frame, uint32_t op, Variable* variable) {
    const OperatorEntry* e = FindOperator(op);
    if (!e || !e->Handler) return 1;  // no handler: the operands stay
    int32_t need = e->Unary ? 1 : 2;
    // Checked before any pop, so a missing operand leaves the frame as it was.
    if (FrameCount(frame) < need) {
        StoreEvalErrorf(variable, FrameContext(frame), kMissingOperandFormat, e->Name);
        return 0;
    }
    // Work on copies: the result takes the left operand's slot, and the
    // operands' owned texts are released once the handler has read them.
    Arg right = *PopValue(frame);
    // The right operand was pushed last and comes off first. With 7 and 2 on the stack,
    // subtraction leaves the single value 5. For a unary operator left stays zeroed.
    Arg left{};
    if (!e->Unary) left = *PopValue(frame);
    PushValue(frame);  // room that the pops just made
    Arg* result = FrameTop(frame);
    int32_t ok = e->Handler(&right, e->Unary ? nullptr : &left, result);
    ReleaseArgText(right);
    ReleaseArgText(left);
    if (!ok) {
        StoreEvalErrorf(variable, FrameContext(frame), kIncompatibleFormat, e->Name);
        return 0;
    }
    return 1;
}
