// The shader I/O record an item's ObjectRecord::ShaderData leads to: its
// inputs and outputs, each a 112-byte descriptor and a value slot.
#pragma once
#include <cstddef>
#include <cstdint>

// ShaderDescriptor::Kind and the value type each gives.
enum ShaderDataKind : uint32_t {
    SHADER_KIND_DOUBLE = 0,
    SHADER_KIND_DOUBLE2 = 1,
    SHADER_KIND_VECTORF3 = 2,
    SHADER_KIND_VECTORD3 = 3,
    SHADER_KIND_VECTORD3B = 4,
    SHADER_KIND_INT = 5,
    SHADER_KIND_STRING = 6,
    SHADER_KIND_VOID = 7,
};

struct ShaderDescriptor {
    char Name[64];
    uint32_t Kind;
    uint8_t HostTail[44];
};
static_assert(sizeof(ShaderDescriptor) == 112);
static_assert(offsetof(ShaderDescriptor, Kind) == 64);

struct ShaderIORecord {
    int32_t InputCount;
    uint32_t Pad32a;
    ShaderDescriptor* Inputs;
    void* InputValues;
    int32_t OutputCount;
    uint32_t Pad32b;
    ShaderDescriptor* Outputs;
    void* OutputValues;
};
static_assert(sizeof(ShaderIORecord) == 48);
static_assert(offsetof(ShaderIORecord, Inputs) == 8);
static_assert(offsetof(ShaderIORecord, InputValues) == 16);
static_assert(offsetof(ShaderIORecord, OutputCount) == 24);
static_assert(offsetof(ShaderIORecord, Outputs) == 32);
static_assert(offsetof(ShaderIORecord, OutputValues) == 40);
