// Element access of script arrays from expressions: bounds, addresses,
// loading and storing by element type.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/arg.h"

struct Variable;
struct ScriptArray;

// What element access needs of an array descriptor; Cursor points at the
// descriptor's own cursor field, so that stores move it.
struct ScriptArrayLayout {
    uint32_t Type;
    uint32_t ElementSize;
    uint32_t Dims[3];
    uint32_t Strides[3];
    uint8_t* Data;
    uint8_t** Cursor;
    uint16_t DimCount;
};

// Reads the element that the ARRAY node's evaluated indices name.
int32_t ArrayAccess(Variable* variable, ExprNode* arrayNode, Arg* result, uint32_t context);
// The same over a layout and index values (count = the array node's children).
int32_t ArrayAccessLayout(Variable* variable, ScriptArrayLayout& array, const int32_t* indices, uint32_t count,
                          Arg* result, uint32_t context);
int32_t ArrayElementAddress(Variable* variable, Arg* result, ScriptArrayLayout& array, const int32_t* indices,
                            uint32_t context);
int32_t ArrayLoadElement(Variable* variable, Arg* result, const ScriptArrayLayout& array, const uint8_t* address,
                         uint32_t context);
// Writes the value's first ElementSize bytes at the cursor; without a
// variable failures are silent.
int32_t ArrayStoreElement(Variable* variable, ScriptArrayLayout& array, const Arg* value);
// The element address of an assignment target, from the index values that
// the read of the target left in the ARRAY node's index children; sets Cursor.
bool ArraySetCursorFromNode(ExprNode* arrayNode, ScriptArrayLayout& array);
// The index values of an ARRAY node (at most 3); the count read.
uint32_t ArrayNodeIndices(const ExprNode* arrayNode, int32_t* indices);
