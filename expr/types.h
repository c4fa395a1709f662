// Value types: sizes, component layouts, compatibility classes, promotion
// levels, names, and the reset/assign/convert rules between values.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/arg.h"

// The type tables (indexed by code 0 to 38). ModeGlobals carries a copy for
// the host and plug-ins (InitArgTypeTables); the mode reads these.
extern const uint32_t kArgTypeSize[QY_ARG_TYPE_COUNT];
// {component size (also the alignment of a packed argument), component count}
extern const uint32_t kArgTypeLayout[QY_ARG_TYPE_COUNT][2];
extern const uint32_t ArgTypeClass[QY_ARG_TYPE_COUNT + 1];  // the last entry 0

// Safe reads of the tables: 0 for codes outside 0 to 38.
uint32_t ArgTypeSizeOf(uint32_t type);
uint32_t ArgComponentSize(uint32_t type);
uint32_t ArgTypeClassOf(uint32_t type);

// Fills ModeGlobals::ArgTypeSize and ArgTypeLayout (start-up).
void InitArgTypeTables();

// Promotion level: DOUBLE 20, FRAME 19, TIME 18, FLOAT 17, INT 16, CHAR 15, others 0.
uint32_t NumericTypeRank(uint32_t type);
// 1 when a value of type `second` may meet `first` under node flags (NODE_CAST).
int TypesCompatible(uint32_t first, uint32_t second, uint32_t nodeFlags);

// Writes the QY_ARG_ name (keywordForm 0) or the keyword form into buffer
// (at least 22 bytes). Always 1.
int GetArgTypeName(uint32_t type, char* buffer, int keywordForm);
// The same text without copying.
const char* ArgTypeName(uint32_t type, int keywordForm);

// Packed arguments of a call, the one rule shared by the compiler, the
// evaluator and every callee: arguments lie one after the other from offset
// 0, each ArgTypeSize bytes; only a function with HOST_FUNCTION_PACKED pads
// each argument to a multiple of its component size (pad = ((a - o % a) % a)
// % 8) and passes an OBJECT as a 4-byte master ID. Writes each argument's
// padding into pads (when given) and returns the total size. Types above 38
// count 0 bytes.
uint32_t PackedArgLayout(uint32_t functionFlags, const uint32_t* types, uint32_t count, uint8_t* pads);
// The same over the argument nodes of a FUNCTION or SCRIPT record, by their
// Kind; sets each node's Align.
uint32_t PackedArgLayoutNodes(uint32_t functionFlags, ExprNode* args, uint32_t count);

// Releases an owned text, zeroes the value, Type := DOUBLE.
void ResetArgValue(Arg* arg);
// dst := src (type and 32 bytes) without taking ownership; 1 same types, 2 different.
int AssignArgValue(Arg* dst, const Arg* src);
// Converts src's value into dst's type.
void ConvertArgValue(Arg* dst, const Arg* src);
// Releases the node's owned value (a script array's storage included).
void ReleaseNodeValue(ExprNode* node);
// Copies src's value into the node; an owned text moves to the node (src
// stops owning it, so it is freed once).
void StoreArgInNode(ExprNode* node, Arg* src);
// Converts src's value into the node's kind; ResultType records the result.
void ConvertNodeValue(ExprNode* node, Arg* src);

// Truncation used by the conversions: a NaN or out-of-range value gives the
// most negative value of the width.
inline int32_t TruncToInt32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}
int64_t TruncToInt64(double v);
