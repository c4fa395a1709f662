// The host's function records: every function that expressions and scripts
// may call, published by the host and its modules in function groups.
#pragma once
#include <cstddef>
#include <cstdint>

struct Arg;

// Entry(result, packed arguments) -> nonzero on success.
using HostFunctionEntry = int32_t (*)(Arg* result, void* packed);

// HostFunction::Flags bits.
constexpr uint32_t HOST_FUNCTION_SELECT = 1;        // the result picks the argument to evaluate
constexpr uint32_t HOST_FUNCTION_SCRIPT_RETURN = 16; // result type: the enclosing script function's
constexpr uint32_t HOST_FUNCTION_PACKED = 0x200;    // aligned packing, objects by master ID

constexpr int32_t HOST_FUNCTION_MAX_ARGS = 256;

// The host's 160-byte function record.
struct HostFunction {
    char* Name;
    int32_t ArgCount;
    uint32_t Pad32a;
    uint32_t* ArgTypes;       // ArgCount type codes
    HostFunctionEntry Entry;
    uint32_t HostField;       // copied with the record, never read
    uint32_t Flags;
    uint32_t ReturnType;
    uint32_t Pad32b;
    uint8_t HostTail[112];
};
static_assert(sizeof(HostFunction) == 160);
static_assert(offsetof(HostFunction, ArgCount) == 8);
static_assert(offsetof(HostFunction, ArgTypes) == 16);
static_assert(offsetof(HostFunction, Entry) == 24);
static_assert(offsetof(HostFunction, HostField) == 32);
static_assert(offsetof(HostFunction, Flags) == 36);
static_assert(offsetof(HostFunction, ReturnType) == 40);

// One group of the host's FunctionGroupList chain. The host builds its
// function table input from Functions[0..Count); the registering module
// names the group and sets its value and callback.
struct FunctionGroup {
    FunctionGroup* Next;
    uint32_t Count;
    uint32_t Pad32a;
    HostFunction* Functions;  // Count records of 160 bytes
    char Name[64];
    float Value;
    uint32_t Pad32b;
    void (*Callback)();
    uint8_t HostTail[56];
};
static_assert(sizeof(FunctionGroup) == 160);
static_assert(offsetof(FunctionGroup, Count) == 8);
static_assert(offsetof(FunctionGroup, Functions) == 16);
static_assert(offsetof(FunctionGroup, Name) == 24);
static_assert(offsetof(FunctionGroup, Value) == 88);
static_assert(offsetof(FunctionGroup, Callback) == 96);
