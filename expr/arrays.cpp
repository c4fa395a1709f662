/*
 * Reads and writes single elements of script arrays of up to three dimensions. An access takes its
 * indices from the evaluated child nodes, checks them against the dimensions, turns them into a
 * byte address and copies the element into an Arg. On the way it records the address in the
 * array's cursor, and a store writes to that cursor, so an access or ArraySetCursorFromNode has to
 * come first.
 */
#include "expr/arrays.h"
#include <cstring>
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "script/pending.h"

namespace {

// The array messages, one table.
constexpr const char* kArrayNotAllocated =
    "Array accessed without having been allocated.  Use the AllocArray() function to allocate memory for the array "
    "prior to accessing it.";
constexpr const char* kArrayOutOfBoundsFormat =
    "Array access out of bounds for dimension %d.  The provided value was %d, valid range is (>=0 and <%d)";
constexpr const char* kArrayAccessFailed = "Array access failed.";
constexpr const char* kArrayUnsupportedType = "Array contains data of an unsupported type.  Access failed.";
constexpr const char* kArrayElementMissing = "Array element could not be found.  Access failed.";

// Bytes of a loadable element type; 0 for the others.
size_t ElementBytes(uint32_t type) {
    switch (type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: case QY_ARG_OBJECT: case QY_ARG_VOID:
        case QY_ARG_INT64:
            return 8;
        case QY_ARG_INT: case QY_ARG_CHANNEL_INT: case QY_ARG_FLOAT:
            return 4;
        case QY_ARG_CHAR:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

uint32_t ArrayNodeIndices(const ExprNode* arrayNode, int32_t* indices) {
    // Uses at most three children and leaves the remaining slots untouched, which is why callers
    // zero the array beforehand.
    uint32_t n = arrayNode ? arrayNode->ChildCount : 0;
    if (n > 3) n = 3;
    for (uint32_t j = 0; j < n; ++j) indices[j] = ValueAs<int32_t>(arrayNode->Children[j].Value);
    return n;
}

int32_t ArrayAccess(Variable* variable, ExprNode* arrayNode, Arg* result, uint32_t context) {
    ScriptArrayLayout layout{};
    if (!arrayNode || !ScriptArrayGetLayout(NodePointer<ScriptArray>(*arrayNode), &layout)) {
        StoreEvalError(variable, kArrayAccessFailed);
        return 0;
    }
    int32_t indices[3] = {0, 0, 0};
    uint32_t count = ArrayNodeIndices(arrayNode, indices);
    return ArrayAccessLayout(variable, layout, indices, count, result, context);
}

int32_t ArrayAccessLayout(Variable* variable, ScriptArrayLayout& array, const int32_t* indices, uint32_t count,
                          Arg* result, uint32_t context) {
    for (uint32_t j = 0; j < count && j < 3; ++j) {
        int32_t i = indices[j];
        // A zero dimension is reported as unallocated only for arrays with fewer than two
        // dimensions; otherwise the bounds check below reports it, as a range of <0.
        if (array.Dims[j] == 0 && array.DimCount < 2) {
            StoreEvalError(variable, kArrayNotAllocated);
            return 0;
        }
        // The sign is tested first, since a negative index cast to unsigned would become a huge
        // value.
        if (i < 0 || static_cast<uint32_t>(i) >= array.Dims[j]) {
            StoreEvalErrorf(variable, context, kArrayOutOfBoundsFormat, static_cast<int>(j), i,
                            static_cast<int>(array.Dims[j]));
            return 0;
        }
    }
    ResetHostArg(result);
    result->Type = array.Type;
    if (!ArrayElementAddress(variable, result, array, indices, context)) {
        StoreEvalError(variable, kArrayAccessFailed);
        return 0;
    }
    return 1;
}

int32_t ArrayElementAddress(Variable* variable, Arg* result, ScriptArrayLayout& array, const int32_t* indices,
                            uint32_t context) {
    if (!array.Data) {
        StoreEvalError(variable, kArrayElementMissing);
        return 0;
    }
    uint8_t* address = array.Data;
    // Strides are in bytes: strides of 4 and 40 with indices 2 and 3 give 8 + 120 = 128. Indices
    // are not checked here, so the caller must have done it.
    for (uint32_t k = 0; k < array.DimCount && k < 3; ++k)
        address += static_cast<size_t>(array.Strides[k]) * static_cast<size_t>(indices[k]);
    // Set before the load, so the cursor moves even when the element's type then turns out to be
    // unsupported.
    if (array.Cursor) *array.Cursor = address;
    return ArrayLoadElement(variable, result, array, address, context);
}

int32_t ArrayLoadElement(Variable* variable, Arg* result, const ScriptArrayLayout& array, const uint8_t* address,
                         uint32_t) {
    result->Type = array.Type;
    size_t bytes = ElementBytes(array.Type);
    // An unsupported type leaves a zeroed double in the result, not stale bytes under a type the
    // evaluator cannot load.
    if (bytes == 0 || !address) {
        StoreEvalError(variable, kArrayUnsupportedType);
        result->Type = QY_ARG_DOUBLE;
        std::memset(ArgValueBytes(*result), 0, kArgValueSize);
        return 0;
    }
    std::memcpy(ArgValueBytes(*result), address, bytes);
    return 1;
}

int32_t ArrayStoreElement(Variable* variable, ScriptArrayLayout& array, const Arg* value) {
    // The target is whatever element the cursor was last set to. A null `variable` is allowed and
    // only suppresses the error message.
    uint8_t* cursor = array.Cursor ? *array.Cursor : nullptr;
    if (!cursor) {
        if (variable) StoreEvalError(variable, kArrayElementMissing);
        return 0;
    }
    if (ElementBytes(array.Type) == 0 || !value) {
        if (variable) StoreEvalError(variable, kArrayUnsupportedType);
        return 0;
    }
    // Raw bytes are copied without looking at the value's type, so it must already be in the
    // array's element type. The cap keeps the copy within the Arg's value.
    size_t n = array.ElementSize < kArgValueSize ? array.ElementSize : kArgValueSize;
    std::memcpy(cursor, ArgValueBytes(*value), n);
    return 1;
}

// Positions the cursor for a store without loading the element. It reports problems only by
// returning false, and the cursor then keeps its old address.
bool ArraySetCursorFromNode(ExprNode* arrayNode, ScriptArrayLayout& array) {
    if (!array.Data || !array.Cursor) return false;
    int32_t indices[3] = {0, 0, 0};
    ArrayNodeIndices(arrayNode, indices);
    uint8_t* address = array.Data;
    for (uint32_t k = 0; k < array.DimCount && k < 3; ++k) {
        // Every dimension is checked, including those without an index in the node, which count as
        // 0.
        if (indices[k] < 0 || static_cast<uint32_t>(indices[k]) >= array.Dims[k]) return false;
        address += static_cast<size_t>(array.Strides[k]) * static_cast<size_t>(indices[k]);
    }
    *array.Cursor = address;
    return true;
}
