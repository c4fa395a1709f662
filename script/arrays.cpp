/*
 * Turns the tokens of a script's array declarations, initializers and indices into descriptors,
 * stored elements and token views, and manages the element storage. ScriptParseArrayDimensions
 * leaves Data null, and ScriptParseArrayInitializer refuses an array until storage is attached.
 * Elements then go in one after another through Cursor, which has to be reset whenever Data
 * changes. The parsers return ARRAY_READ or a refusal for the error-code methods to translate; the
 * storage methods return 1 or 0.
 */
#include "script/arrays.h"
#include <cmath>
#include <cstring>
#include <string>
#include "expr/arrays.h"
#include "expr/entry.h"
#include "expr/types.h"
#include "mode/host.h"
#include "script/log.h"
#include "script/services.h"
#include "script/tokens.h"

namespace {

bool IsNumberOrOperator(const Token& t) { return t.Kind == TOKEN_NUMBER || t.Kind == TOKEN_OPERATOR; }

// Compiles and computes a text outside any script.
bool ComputeConstant(const std::string& text, Arg* out) {
    std::memset(out, 0, sizeof *out);
    return qyComputeExpression(text.c_str(), out) == 1;
}

// One dimension's value: 1 to 2^31 - 1, else a refusal.
int DimensionValue(const std::string& text, uint32_t* value) {
    Arg a;
    if (!ComputeConstant(text, &a)) return ARRAY_NOT_CONSTANT;
    double v;
    switch (a.Type) {
        case QY_ARG_DOUBLE: v = std::trunc(ValueAs<double>(a.Value)); break;
        case QY_ARG_FLOAT: v = std::trunc(static_cast<double>(ValueAs<float>(a.Value))); break;
        case QY_ARG_INT: v = ValueAs<int32_t>(a.Value); break;
        default: return ARRAY_NOT_CONSTANT;
    }
    // Written so that NaN is refused too. The fraction was cut above, so 2.9 gives 2, while 0.5
    // gives 0 and is refused here.
    if (!(v >= 1.0)) return ARRAY_NOT_POSITIVE;
    if (v > 2147483647.0) return ARRAY_TOO_LARGE;
    *value = static_cast<uint32_t>(v);
    return ARRAY_READ;
}

// Total, element size and strides of the dimensions read.
int FillDescriptor(ScriptArray* out, uint32_t type, const uint32_t* dims, uint16_t count) {
    ScriptArray a{};
    a.Type = type;
    a.ElementSize = ArgTypeSizeOf(type);
    uint64_t total = count ? 1 : 0;
    for (uint16_t k = 0; k < count; ++k) {
        a.Dims[k] = dims[k];
        total *= dims[k];
        // Checked after each factor: total fits 32 bits before the next multiplication, so the
        // 64-bit product cannot wrap.
        if (total > UINT32_MAX) return ARRAY_TOO_LARGE;
    }
    if (total * a.ElementSize > UINT32_MAX) return ARRAY_TOO_LARGE;
    a.Total = static_cast<uint32_t>(total);
    // The last dimension varies fastest. With 4-byte elements, dimensions 2 and 3 give strides 12
    // and 4, for 6 elements in all.
    uint64_t stride = a.ElementSize;
    for (int k = count - 1; k >= 0; --k) {
        a.Strides[k] = static_cast<uint32_t>(stride);
        stride *= dims[k];
    }
    // Empty brackets count as one dimension of size 0, so ScriptArrayAlloc can size the array
    // later.
    a.DimCount = count ? count : 1;
    *out = a;
    return ARRAY_READ;
}

// Result types an initializer element may have.
bool ElementResultType(uint32_t type) {
    switch (type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: case QY_ARG_CHAR: case QY_ARG_INT:
        case QY_ARG_CHANNEL_INT: case QY_ARG_OBJECT: case QY_ARG_VOID:
            return true;
        default:
            return false;
    }
}

// Computes one element's text and stores it at the cursor.
int StoreElement(ScriptArray* array, const std::string& text) {
    Arg value;
    if (!ComputeConstant(text, &value) || !ElementResultType(value.Type)) return ARRAY_NOT_CONSTANT;
    Arg converted{};
    converted.Type = array->Type;
    ConvertArgValue(&converted, &value);
    return ScriptArrayStoreNextElement(array, &converted) ? ARRAY_READ : ARRAY_NOTHING;
}

// A '{' list of `count` inner lists, each read by `inner`; used through '}'.
template <class Inner>
int ReadListOfLists(TokenList* tokens, uint32_t open, uint32_t* used, uint32_t count, Inner inner) {
    // Exactly count inner lists are required. With count 2, both {{1}} and {{1},{2},{3}} are
    // refused: the first lacks the comma before a second list, the other has a comma where the
    // closing brace must stand.
    if (!TokenIsKind(tokens, open, TOKEN_OPEN_BRACE)) return ARRAY_MISSING_LIST;
    uint32_t i = open + 1;
    for (uint32_t k = 0; k < count; ++k) {
        if (k > 0) {
            if (!TokenIsKind(tokens, i, TOKEN_COMMA)) return ARRAY_MISSING_LIST;
            ++i;
        }
        if (!TokenIsKind(tokens, i, TOKEN_OPEN_BRACE)) return ARRAY_MISSING_LIST;
        uint32_t n = 0;
        int r = inner(i, &n);
        if (r != ARRAY_READ) return r;
        i += n;
    }
    if (!TokenIsKind(tokens, i, TOKEN_CLOSE_BRACE)) return ARRAY_MISSING_LIST;
    *used = i - open + 1;
    return ARRAY_READ;
}

// Storage of this many bytes fits the 32-bit sizes of a descriptor.
bool FitsStorage(uint64_t bytes) { return bytes > 0 && bytes <= UINT32_MAX; }

}  // namespace

// ARRAY_TOO_LARGE has no case of its own and falls to SE_DIM_ERROR.
uint32_t ScriptDimensionErrorCode(int refusal) {
    switch (refusal) {
        case ARRAY_NOTHING: return SE_DIM_SYNTAX;
        case ARRAY_FOURTH_BRACKET: return SE_DIM_TOO_MANY;
        case ARRAY_NOT_CONSTANT: return SE_DIM_SIZE;
        case ARRAY_NO_OPEN: return SE_DIM_NO_OPEN;
        case ARRAY_NO_CLOSE: return SE_DIM_NO_CLOSE;
        case ARRAY_EMPTY: return SE_DIM_EMPTY;
        case ARRAY_NOT_POSITIVE: return SE_DIM_NOT_POSITIVE;
        default: return SE_DIM_ERROR;
    }
}

uint32_t ScriptInitializerErrorCode(int refusal) {
    switch (refusal) {
        case ARRAY_TOO_MANY: return SE_INIT_TOO_MANY;
        case ARRAY_MISSING_LIST: return SE_INIT_ILLEGAL;
        default: return SE_INIT_SYNTAX;
    }
}

// Reads up to three bracketed constant sizes from token open on and stops at the first other token
// after a complete dimension. For [2][3] the sizes are 2 and 3, last ends on the sixth token and
// used becomes 6. out and used are written only on success.
int ScriptParseArrayDimensions(ScriptArray* out, const ScriptTypeEntry* type, TokenList* tokens, uint32_t open,
                               uint32_t* used) {
    if (!out || !type || !tokens) return ARRAY_NOTHING;
    uint32_t dims[3] = {0, 0, 0};
    uint16_t count = 0;
    uint32_t brackets = 0;
    bool inBracket = false;
    uint32_t first = 0;  // first token inside the open bracket
    uint32_t last = open;
    uint32_t i = open;
    for (; i < tokens->Count; ++i) {
        const Token& t = tokens->Items[i];
        if (t.Kind == TOKEN_OPEN_BRACKET) {
            if (brackets == 3) return ARRAY_FOURTH_BRACKET;
            if (inBracket) return ARRAY_NO_CLOSE;
            inBracket = true;
            first = i + 1;
            ++brackets;
            continue;
        }
        if (inBracket) {
            if (t.Kind == TOKEN_CLOSE_BRACKET) {
                if (i == first) {
                    // Empty brackets are accepted only as the first pair; [2][] is refused.
                    if (count > 0) return ARRAY_EMPTY;
                    last = i;  // empty first brackets: an array without dimensions
                    // The break leaves inBracket set; the check after the loop tells this case
                    // from running out of tokens by i, which is still below Count.
                    break;
                }
                uint32_t value = 0;
                int r = DimensionValue(TokenRangeText(tokens, first, i), &value);
                if (r != ARRAY_READ) return r;
                dims[count++] = value;
                inBracket = false;
                last = i;
                continue;
            }
            if (IsNumberOrOperator(t)) {
                // Operators may follow a number but not come first, so a size with a leading sign
                // is refused before anything is computed.
                if (i == first && t.Kind != TOKEN_NUMBER) return ARRAY_NOT_CONSTANT;
                continue;
            }
            if (count == 0) return ARRAY_NOT_CONSTANT;
            return ARRAY_NO_CLOSE;  // the reading stops with the bracket open
        }
        if (t.Kind == TOKEN_CLOSE_BRACKET) return ARRAY_NO_OPEN;
        if (count >= 1) break;
        return IsNumberOrOperator(t) ? ARRAY_NOTHING : ARRAY_NOT_CONSTANT;
    }
    if (inBracket && i >= tokens->Count) return ARRAY_NO_CLOSE;
    int r = FillDescriptor(out, type->Type, dims, count);
    if (r != ARRAY_READ) return r;
    if (used) *used = last - open + 1;
    return ARRAY_READ;
}

// Writes at Cursor and moves it one element on only if the store succeeded. The caller bounds the
// number of calls; initializers do so with limit.
int ScriptArrayStoreNextElement(ScriptArray* array, const Arg* value) {
    ScriptArrayLayout layout{};
    if (!ScriptArrayGetLayout(array, &layout) || !ArrayStoreElement(nullptr, layout, value)) return 0;
    array->Cursor += array->ElementSize;
    return 1;
}

// Reads one flat '{' list and stores each element as soon as its text ends. Fewer than limit
// elements are accepted. Elements stored before a refusal stay, and Cursor stays past them.
int ScriptParseInitializerLevel(ScriptArray* array, const ScriptTypeEntry*, TokenList* tokens, uint32_t open,
                                uint32_t* used, uint32_t limit) {
    if (!TokenIsKind(tokens, open, TOKEN_OPEN_BRACE)) return ARRAY_MISSING_LIST;
    uint32_t stored = 0;
    uint32_t start = open + 1;  // first token of the element being read
    for (uint32_t i = open + 1; i < tokens->Count; ++i) {
        const Token& t = tokens->Items[i];
        if (t.Kind == TOKEN_OPEN_BRACE) return ARRAY_NO_CLOSE;
        if (t.Kind == TOKEN_COMMA || t.Kind == TOKEN_CLOSE_BRACE) {
            // Tested before the empty-element check: with limit 1 the list {1,} gives
            // ARRAY_TOO_MANY, with limit 2 it gives ARRAY_EMPTY.
            if (stored >= limit) return ARRAY_TOO_MANY;
            if (i == start) return ARRAY_EMPTY;
            int r = StoreElement(array, TokenRangeText(tokens, start, i));
            if (r != ARRAY_READ) return r;
            ++stored;
            if (t.Kind == TOKEN_CLOSE_BRACE) {
                if (used) *used = i - open + 1;
                return ARRAY_READ;
            }
            start = i + 1;
            continue;
        }
        if (IsNumberOrOperator(t)) {
            // Unlike a dimension, an element may open with the negate operator, so negative values
            // can be written.
            if (i == start && t.Kind != TOKEN_NUMBER && t.OpCode != OP_NEGATE) return ARRAY_NOT_CONSTANT;
            continue;
        }
        return stored == 0 ? ARRAY_NOT_CONSTANT : ARRAY_NO_CLOSE;
    }
    return ARRAY_NO_CLOSE;
}

int ScriptParseArrayInitializer(ScriptArray* array, const ScriptTypeEntry* type, TokenList* tokens, uint32_t open,
                                uint32_t* used) {
    if (!array || !tokens || !array->Data) return ARRAY_NOTHING;
    array->Cursor = array->Data;
    auto list = [&](uint32_t limit) {
        // Copies its captures because limit is a parameter of the outer lambda and is gone once
        // that returns.
        return [=](uint32_t at, uint32_t* n) { return ScriptParseInitializerLevel(array, type, tokens, at, n, limit); };
    };
    switch (array->DimCount) {
        case 1: return ScriptParseInitializerLevel(array, type, tokens, open, used, array->Dims[0]);
        case 2: return ReadListOfLists(tokens, open, used, array->Dims[0], list(array->Dims[1]));
        case 3: {
            // Dimensions 2, 3 and 4 call for two groups of three lists, each list with at most
            // four elements.
            auto group = [&](uint32_t at, uint32_t* n) {
                return ReadListOfLists(tokens, at, n, array->Dims[1], list(array->Dims[2]));
            };
            return ReadListOfLists(tokens, open, used, array->Dims[0], group);
        }
        default: return ARRAY_NOTHING;
    }
}

ScriptArray* ScriptVariableArray(Variable* variable) {
    if (!variable || !variable->Root || variable->Root->Kind != QY_ARG_ARRAY) return nullptr;
    return NodePointer<ScriptArray>(*variable->Root);
}

// The types whose storage can be allocated or freed here. The set differs from ElementResultType:
// FLOAT and INT64 are in, CHANNEL_INT is not.
bool ScriptArrayStorageType(uint32_t type) {
    switch (type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: case QY_ARG_CHAR: case QY_ARG_INT:
        case QY_ARG_OBJECT: case QY_ARG_VOID: case QY_ARG_FLOAT: case QY_ARG_INT64:
            return true;
        default:
            return false;
    }
}

namespace {

// The array a storage operation may resize to `size` elements, or NULL.
ScriptArray* ResizableArray(Variable* variable, int64_t size) {
    ScriptArray* a = ScriptVariableArray(variable);
    // Static variables and arrays of two or more dimensions cannot be resized; an array emptied by
    // ScriptArrayFree counts as one-dimensional again.
    if (!a || size < 1 || (variable->Flags & ScriptVarStatic) || !ScriptArrayStorageType(a->Type) ||
        a->DimCount >= 2)
        return nullptr;
    if (static_cast<uint64_t>(size) > UINT32_MAX || !FitsStorage(static_cast<uint64_t>(size) * a->ElementSize))
        return nullptr;
    return a;
}

// New storage of `size` elements keeping `keep` of the old ones.
int Resize(ScriptArray* a, int64_t size, uint32_t keep) {
    // Allocating before freeing keeps the old storage and dimensions intact when memory runs out,
    // and lets the kept elements be copied across.
    auto* data = static_cast<uint8_t*>(HostAllocBlock(static_cast<uint64_t>(size), a->ElementSize));
    if (!data) {
        ReportOutOfMemory();
        return 0;
    }
    if (keep && a->Data) std::memcpy(data, a->Data, static_cast<size_t>(keep) * a->ElementSize);
    HostFreeBlock(a->Data);
    a->Data = a->Cursor = data;
    a->Total = a->Dims[0] = static_cast<uint32_t>(size);
    a->Strides[0] = a->ElementSize;
    a->DimCount = 1;
    return 1;
}

}  // namespace

int ScriptArrayAlloc(Variable* variable, int64_t size) {
    ScriptArray* a = ResizableArray(variable, size);
    return a ? Resize(a, size, 0) : 0;
}

int ScriptArrayRealloc(Variable* variable, int64_t size) {
    ScriptArray* a = ResizableArray(variable, size);
    if (!a) return 0;
    // The smaller of the old and new size: going from 10 to 4 elements keeps 4, and from 4 to 10
    // also keeps 4.
    uint32_t keep = a->Total < static_cast<uint64_t>(size) ? a->Total : static_cast<uint32_t>(size);
    return Resize(a, size, keep);
}

int ScriptArrayFree(Variable* variable) {
    ScriptArray* a = ScriptVariableArray(variable);
    if (!a) return 0;
    // Static storage is left alone, yet this counts as success.
    if (variable->Flags & ScriptVarStatic) return 1;
    if (!ScriptArrayStorageType(a->Type)) return 0;
    a->Total = 0;
    std::memset(a->Dims, 0, sizeof a->Dims);
    std::memset(a->Strides, 0, sizeof a->Strides);
    HostFreeBlock(a->Data);
    a->Data = a->Cursor = nullptr;
    // The same shape as an array declared with empty brackets, so ScriptArrayAlloc can fill it
    // again, even if it had more dimensions before.
    a->DimCount = 1;
    return 1;
}

// Splits indices into one view per bracket pair without computing them. For [b[1]][2] the views
// are b[1] and 2, and used is 9. The views point into tokens->Items and are valid only as long as
// that array; views needs room for SCRIPT_ARRAY_MAX_DIMS entries. On a refusal count stays 0.
int ScriptArrayIndices(ScriptArray*, TokenList* tokens, uint32_t open, uint32_t* used, TokenList* views,
                       uint32_t* count) {
    if (count) *count = 0;
    if (!tokens || !views || !count) return ARRAY_NOTHING;
    uint32_t n = 0;
    bool inIndex = false;
    uint32_t depth = 0, start = 0, last = open;
    for (uint32_t i = open; i < tokens->Count; ++i) {
        uint32_t kind = tokens->Items[i].Kind;
        if (!inIndex) {
            if (kind == TOKEN_OPEN_BRACKET) {
                if (n == SCRIPT_ARRAY_MAX_DIMS) return ARRAY_FOURTH_BRACKET;
                inIndex = true;
                depth = 0;
                start = i + 1;
                continue;
            }
            // A ']' after a complete index ends the reading, since it may close an enclosing
            // index; as the very first token it is refused.
            if (n > 0) break;
            return kind == TOKEN_CLOSE_BRACKET ? ARRAY_NO_OPEN : ARRAY_NOT_CONSTANT;
        }
        if (kind == TOKEN_OPEN_BRACKET) {
            ++depth;
        } else if (kind == TOKEN_CLOSE_BRACKET) {
            // Inner brackets belong to the index text; only a ']' at depth 0 closes the index.
            if (depth > 0) {
                --depth;
                continue;
            }
            if (i == start) return ARRAY_EMPTY;
            TokenList& view = views[n++];
            view = TokenList{};
            view.Source = tokens->Source;
            view.Items = &tokens->Items[start];
            view.Count = i - start;
            inIndex = false;
            last = i;
        }
    }
    if (inIndex) return ARRAY_NO_CLOSE;
    if (n == 0) return ARRAY_NOTHING;
    *count = n;
    if (used) *used = last - open + 1;
    return ARRAY_READ;
}

// Drops the storage without regard to type or variable flags and, unlike ScriptArrayFree, keeps
// the dimensions and total.
void ScriptArrayReleaseData(ScriptArray* array) {
    if (!array) return;
    HostFreeBlock(array->Data);
    array->Data = array->Cursor = nullptr;
}

int ScriptArrayGetLayout(ScriptArray* array, ScriptArrayLayout* out) {
    if (!array || !out) return 0;
    out->Type = array->Type;
    out->ElementSize = array->ElementSize;
    std::memcpy(out->Dims, array->Dims, sizeof out->Dims);
    std::memcpy(out->Strides, array->Strides, sizeof out->Strides);
    out->Data = array->Data;
    // The address of the array's own cursor, so the layout must not outlive the array. The other
    // fields are copies and go stale when the storage is resized.
    out->Cursor = &array->Cursor;
    out->DimCount = array->DimCount;
    return 1;
}

int ScriptArrayInfo(const ScriptArray* array, uint32_t* elementType, uint32_t* dimCount) {
    if (!array) return 0;
    if (elementType) *elementType = array->Type;
    if (dimCount) *dimCount = array->DimCount;
    return 1;
}
