// The arithmetic of the expression operators over numbers, in one place:
// the operator handlers, constant folding and flat numeric programs all
// compute through these, so every form gives the same bits.
#pragma once
#include <cmath>
#include <cstdint>
#include "expr/expr_node.h"
#include "expr/types.h"
#include "host/arg.h"
#include "host/token.h"

// TIME, FRAME, DOUBLE, CHAR, INT, FLOAT and INT64 take part in arithmetic.
inline bool IsNumericType(uint32_t type) {
    switch (type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: case QY_ARG_CHAR:
        case QY_ARG_INT: case QY_ARG_FLOAT: case QY_ARG_INT64:
            return true;
        default:
            return false;
    }
}

// A numeric value area read as a 64-bit float (0.0 for other types).
inline double NumberFromValue(uint32_t type, const uint8_t* v) {
    switch (type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: return ValueAs<double>(v);
        case QY_ARG_CHAR: return static_cast<double>(v[0]);
        case QY_ARG_INT: return static_cast<double>(ValueAs<int32_t>(v));
        case QY_ARG_FLOAT: return static_cast<double>(ValueAs<float>(v));
        case QY_ARG_INT64: return static_cast<double>(ValueAs<int64_t>(v));
        default: return 0.0;
    }
}

inline double Truth(bool t) { return t ? 1.0 : 0.0; }

// Sums and products keep the left operand as the instruction's destination:
// with two NaN operands the left one's bits come out, wherever the compiler
// places the operation (it may otherwise swap the operands of either).
inline double SumLeftFirst(double l, double r) {
#if defined(__x86_64__) && defined(__GNUC__)
    __asm__("addsd %1, %0" : "+x"(l) : "x"(r));
    return l;
#else
    return l + r;
#endif
}
inline double ProductLeftFirst(double l, double r) {
#if defined(__x86_64__) && defined(__GNUC__)
    __asm__("mulsd %1, %0" : "+x"(l) : "x"(r));
    return l;
#else
    return l * r;
#endif
}

// Binary operators over two numbers (left and right in source order); false
// for a code that is not a numeric binary operator.
inline bool NumericBinary(uint32_t op, double l, double r, double& out) {
    switch (op) {
        case OP_ADD: out = SumLeftFirst(l, r); return true;
        case OP_SUB: out = l - r; return true;
        case OP_MUL: out = ProductLeftFirst(l, r); return true;
        case OP_DIV: out = r == 0.0 ? 0.0 : l / r; return true;
        case OP_POW: out = (l == 0.0 && r < 0.0) ? 0.0 : std::pow(l, r); return true;
        case OP_MOD: out = r == 0.0 ? 0.0 : std::fmod(l, r); return true;
        case OP_BIT_AND: out = static_cast<double>(TruncToInt32(l) & TruncToInt32(r)); return true;
        case OP_BIT_OR: out = static_cast<double>(TruncToInt32(l) | TruncToInt32(r)); return true;
        case OP_SHL: {
            uint32_t bits = static_cast<uint32_t>(TruncToInt32(l)) << (static_cast<uint32_t>(TruncToInt32(r)) & 31u);
            out = static_cast<double>(static_cast<int32_t>(bits));
            return true;
        }
        case OP_SHR:
            out = static_cast<double>(TruncToInt32(l) >> (static_cast<uint32_t>(TruncToInt32(r)) & 31u));
            return true;
        case OP_GREATER: out = Truth(l > r); return true;
        case OP_LESS: out = Truth(l < r); return true;
        case OP_EQUAL: out = Truth(l == r); return true;
        case OP_GREATER_EQUAL: out = Truth(l >= r); return true;
        case OP_LESS_EQUAL: out = Truth(l <= r); return true;
        case OP_NOT_EQUAL: out = Truth(l != r); return true;
        case OP_AND: out = Truth(l != 0.0 && r != 0.0); return true;
        case OP_OR: out = Truth(!(l == 0.0 && r == 0.0)); return true;
        default: return false;
    }
}

// The two unary operators over a number.
inline bool NumericUnary(uint32_t op, double v, double& out) {
    switch (op) {
        case OP_NEGATE: out = -v; return true;  // operand x -1.0, as the sign flip it compiles to
        case OP_NOT: out = Truth(v == 0.0); return true;
        default: return false;
    }
}
