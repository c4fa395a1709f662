// Host-function calls: the argument values packed by type (and alignment)
// into a block of the call's own, the call, and the picked argument of a
// select function.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/arg.h"

struct Variable;
struct HostFunction;

// The call record (kind FUNCTION) with its evaluated argument nodes. 1 done.
int32_t CallHostFunction(Variable* variable, ExprNode* call, Arg* result, uint32_t context);

// Stores "Function '%s' execution failed." for the function on the variable.
void StoreCallFailure(Variable* variable, uint32_t context, const HostFunction* function);

// Packs the argument nodes into block (EXPR_MAX_PACKED_BYTES). Returns 1
// packed, 0 a null OBJECT or GLOBAL (the call is skipped), 2 an argument kind
// that is never passed (the call is skipped), -1 refused (the block or the
// ARBITRARY records would overflow). size receives the bytes written.
int32_t PackHostArguments(const ExprNode* call, uint32_t functionFlags, uint8_t* block, uint32_t* size,
                          uint32_t context);
