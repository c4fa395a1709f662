// The expression operators over stack values. Numeric operands (TIME, FRAME,
// DOUBLE, CHAR, INT, FLOAT, INT64) give DOUBLE results; other operands are
// compared by their first eight value bytes where the operator allows it.
#pragma once
#include <cstdint>
#include "host/arg.h"

struct Variable;
struct EvalFrame;

using OperatorHandler = int32_t (*)(Arg* right, Arg* left, Arg* result);

// Reads one (left NULL) or two operands as 64-bit floats; 1 when all are
// numeric (result's Type becomes DOUBLE), else 0 with 0.0 for the others.
int32_t CoerceToDouble(const Arg* right, const Arg* left, Arg* result, double* rightValue, double* leftValue);

int32_t OpAdd(Arg* right, Arg* left, Arg* result);
int32_t OpSubtract(Arg* right, Arg* left, Arg* result);
int32_t OpMultiply(Arg* right, Arg* left, Arg* result);
int32_t OpDivide(Arg* right, Arg* left, Arg* result);
int32_t OpPower(Arg* right, Arg* left, Arg* result);
int32_t OpModulo(Arg* right, Arg* left, Arg* result);
int32_t OpShiftLeft(Arg* right, Arg* left, Arg* result);
int32_t OpShiftRight(Arg* right, Arg* left, Arg* result);
int32_t OpBitAnd(Arg* right, Arg* left, Arg* result);
int32_t OpBitOr(Arg* right, Arg* left, Arg* result);
int32_t OpGreater(Arg* right, Arg* left, Arg* result);
int32_t OpLess(Arg* right, Arg* left, Arg* result);
int32_t OpGreaterEqual(Arg* right, Arg* left, Arg* result);
int32_t OpLessEqual(Arg* right, Arg* left, Arg* result);
int32_t OpEqual(Arg* right, Arg* left, Arg* result);
int32_t OpNotEqual(Arg* right, Arg* left, Arg* result);
int32_t OpLogicalAnd(Arg* right, Arg* left, Arg* result);
int32_t OpLogicalOr(Arg* right, Arg* left, Arg* result);
// Unary: (operand, NULL, result).
int32_t OpNegate(Arg* operand, Arg* none, Arg* result);
int32_t OpNot(Arg* operand, Arg* none, Arg* result);
int32_t ConcatStrings(Arg* right, Arg* left, Arg* result);

// Applies operator code op to the frame's top values; messages go to the
// variable. 1 done (or an operator without a handler: nothing changes), 0 the
// list fails. Assignment (24) is the evaluator's.
int32_t ApplyOperator(EvalFrame* frame, uint32_t op, Variable* variable);

// The operator's text as the messages name it ("~" for the unary minus), or
// NULL for a code without one.
const char* OperatorMessageName(uint32_t op);
// The operands an operator with a handler takes (1 or 2); 0 for a code
// without a handler (assignment included).
int32_t OperatorOperandCount(uint32_t op);
