/*
 * Turns an evaluated call node into a real call of a host function. The children's values are laid
 * out one after another in a stack block, the function's entry is run on that block, and its
 * return value decides between success, failure and, for selecting functions, which child supplies
 * the result. Packing reads the values stored in the child nodes and evaluates nothing itself, so
 * they must be computed beforehand. Arbitrary arguments go through records kept per evaluation
 * context, which the block only points to.
 */
#include "expr/hostcall.h"
#include <cstring>
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "expr/types.h"
#include "host/host_function.h"
#include "host/object_record.h"
#include "mode/host.h"

namespace {

// Compares addresses along the effect list without dereferencing the pointer, so the caller can
// ask before treating it as an ObjectRecord.
bool IsHostEffect(const void* pointer) {
    if (!gHost) return false;
    for (const HostItem* e = static_cast<const HostItem*>(gHost->EffectList); e; e = e->Next)
        if (e == pointer) return true;
    return false;
}

// The host-call messages, one table.
constexpr const char* kExecutionFailedFormat = "Function '%s' execution failed.";
constexpr const char* kPickedFailed = "Exp Error #1";

}  // namespace

// Returns 1 when packed, 0 for a null object or global, 2 for a kind that has no packable value,
// and -1 when the block or the arbitrary records run out. Except on 1, size stays 0 and the block
// may be partly written.
int32_t PackHostArguments(const ExprNode* call, uint32_t functionFlags, uint8_t* block, uint32_t* size,
                          uint32_t context) {
    bool packed = (functionFlags & HOST_FUNCTION_PACKED) != 0;
    uint32_t at = 0;
    uint32_t arbitrary = 0;
    if (size) *size = 0;
    for (uint32_t j = 0; j < call->ChildCount; ++j) {
        const ExprNode& a = call->Children[j];
        uint32_t kind = a.Kind;
        uint32_t bytes;
        switch (kind) {
            case QY_ARG_FUNCTION: case QY_ARG_OPERATOR: case QY_ARG_BRACKET: case QY_ARG_EXPRESSION:
            case QY_ARG_SCRIPT:
                return 2;
            case QY_ARG_STRING: case QY_ARG_GLOBAL: case QY_ARG_ARBITRARY: bytes = 8; break;
            case QY_ARG_OBJECT: bytes = packed ? 4 : 8; break;
            default:
                if (kind > QY_ARG_LAST) return 2;
                bytes = ArgTypeSizeOf(kind);
                break;
        }
        uint32_t pad = a.Align;
        // Checked before the padding or the value is written. Align is a count of bytes to skip:
        // at offset 4 with Align 4, an 8-byte value zeroes bytes 4 to 7, fills 8 to 15 and leaves
        // the offset at 16.
        if (at + pad + bytes > EXPR_MAX_PACKED_BYTES) return -1;
        std::memset(block + at, 0, pad);
        at += pad;
        uint8_t* out = block + at;
        const void* pointer = ValueAs<void*>(a.Value);
        switch (kind) {
            case QY_ARG_OBJECT:
                if (!pointer) return 0;
                if (packed) {
                    // An effect is a plain host item with no master ID of its own.
                    uint32_t id = IsHostEffect(pointer) ? 0 : static_cast<const ObjectRecord*>(pointer)->MasterID;
                    std::memcpy(out, &id, 4);
                } else {
                    std::memcpy(out, a.Value, 8);
                }
                break;
            case QY_ARG_GLOBAL:
                if (!pointer) return 0;
                std::memcpy(out, a.Value, 8);
                break;
            case QY_ARG_ARBITRARY: {
                if (arbitrary >= EXPR_MAX_ARBITRARY_ARGS) return -1;
                Arg* record = &EvalContextData(context).Arbitrary[arbitrary++];
                ResetHostArg(record);
                record->Type = a.ResultType;
                std::memcpy(ArgValueBytes(*record), a.Value, kArgValueSize);
                record->Flags = 0;
                // The block receives the record's address, not its value. The next packing in the
                // same context starts again at the first record and overwrites it.
                std::memcpy(out, &record, 8);
                break;
            }
            default:
                // Texts pass their pointer (zero bytes for none), values their own bytes.
                std::memcpy(out, a.Value, bytes);
                break;
        }
        at += bytes;
    }
    if (size) *size = at;
    return 1;
}

// A missing function or name gives an empty name between the quotes.
void StoreCallFailure(Variable* variable, uint32_t context, const HostFunction* function) {
    StoreEvalErrorf(variable, context, kExecutionFailedFormat, function && function->Name ? function->Name : "");
}

// Returns 1 with result filled or left as it was, 0 on failure. A missing node, function, entry or
// result fails without a message.
int32_t CallHostFunction(Variable* variable, ExprNode* call, Arg* result, uint32_t context) {
    auto* hf = call ? NodePointer<HostFunction>(*call) : nullptr;
    if (!hf || !hf->Entry || !result) return 0;
    const char* name = hf->Name ? hf->Name : "";
    if ((hf->Flags & HOST_FUNCTION_PACKED) && call->ChildCount > 0)
        PackedArgLayoutNodes(hf->Flags, call->Children, call->ChildCount);
    alignas(16) uint8_t block[EXPR_MAX_PACKED_BYTES];
    uint32_t size = 0;
    int32_t packed = PackHostArguments(call, hf->Flags, block, &size, context);
    if (packed == -1) {
        StoreEvalErrorf(variable, context, kExecutionFailedFormat, name);
        return 0;
    }
    if (packed == 2) return 1;  // the result stays as the evaluator reset it
    if (packed == 0) {
        // A null object or global: the function is skipped, its result is zero.
        ReleaseArgText(*result);
        result->Type = hf->ReturnType;
        std::memset(ArgValueBytes(*result), 0, kArgValueSize);
        return 1;
    }
    ResetHostArg(result);
    result->Type = hf->ReturnType;
    int32_t r = hf->Entry(result, block);
    if (r == 0) {
        StoreCallFailure(variable, context, hf);
        return 0;
    }
    if (hf->Flags & HOST_FUNCTION_SELECT) {
        // Child 0 cannot be picked: with three children, 1 and 2 are accepted and 3 fails. Testing
        // r < 1 first keeps a negative from reaching the unsigned cast.
        if (r < 1 || static_cast<uint32_t>(r) >= call->ChildCount) {
            StoreEvalError(variable, kPickedFailed);
            return 0;
        }
        ExprNode& picked = call->Children[r];
        if (!EvaluateExpression(variable, &picked, context)) {
            StoreEvalError(variable, kPickedFailed);
            return 0;
        }
        // Any text the entry left in result is released before the picked child's type and value
        // overwrite it.
        ReleaseArgText(*result);
        result->Type = picked.ResultType;
        std::memcpy(ArgValueBytes(*result), picked.Value, kArgValueSize);
    }
    return 1;
}
