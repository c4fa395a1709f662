// The host's typed value record and the 39 value type codes shared by
// arguments, results, module data, evaluation stacks and scripts.
#pragma once
#include <cstddef>
#include <cstdint>

enum ArgTypeCode : uint32_t {
    QY_ARG_TIME = 0,
    QY_ARG_FRAME = 1,
    QY_ARG_DOUBLE = 2,
    QY_ARG_VECTORD3 = 3,
    QY_ARG_VECTORD4 = 4,
    QY_ARG_CHAR = 5,
    QY_ARG_STRING = 6,
    QY_ARG_RGB = 7,
    QY_ARG_RGBA = 8,
    QY_ARG_INT = 9,
    QY_ARG_CHANNEL_INT = 10,
    QY_ARG_OBJECT = 11,
    QY_ARG_MOTION = 12,
    QY_ARG_GLOBAL = 13,          // a Variable reference; "dyna" in scripts
    QY_ARG_VOID = 14,
    QY_ARG_CONDITION = 15,
    QY_ARG_FUNCTION = 16,        // node kind of a host-function call record
    QY_ARG_OPERATOR = 17,        // node kind of an operator
    QY_ARG_BRACKET = 18,         // node kind of a bracket channel read
    QY_ARG_EXPRESSION = 19,      // node kind of a root expression
    QY_ARG_POINTER_INT = 20,
    QY_ARG_POINTER_DOUBLE = 21,
    QY_ARG_POINTER_FLOAT = 22,
    QY_ARG_POINTER_STRING = 23,
    QY_ARG_POINTER_CHAR = 24,
    QY_ARG_STRING_LIST = 25,
    QY_ARG_DOUBLEPOINTER = 26,
    QY_ARG_TRIPLEPOINTER = 27,
    QY_ARG_FLOAT = 28,
    QY_ARG_VECTORF3 = 29,
    QY_ARG_VECTORF4 = 30,
    QY_ARG_VECTORI3 = 31,
    QY_ARG_VECTORI4 = 32,
    QY_ARG_INT64 = 33,
    QY_ARG_UNNAMED_TEXT = 34,    // no name of its own ("UNKNOWN"); handled like a string
    QY_ARG_SCRIPT = 35,          // node kind of a script-function call record
    QY_ARG_ARBITRARY = 36,
    QY_ARG_IMAGE = 37,
    QY_ARG_ARRAY = 38,
};
constexpr uint32_t QY_ARG_TYPE_COUNT = 39;
constexpr uint32_t QY_ARG_LAST = 38;

// The QY_ARG_ name and the keyword form of each code (codes outside the
// table, and 34, are "UNKNOWN" in both forms).
struct ArgTypeNameEntry {
    const char* Name;
    const char* Keyword;
};

inline constexpr ArgTypeNameEntry kArgTypeNames[QY_ARG_TYPE_COUNT] = {
    {"QY_ARG_TIME", "time"},
    {"QY_ARG_FRAME", "frame"},
    {"QY_ARG_DOUBLE", "double"},
    {"QY_ARG_VECTORD3", "vecd3"},
    {"QY_ARG_VECTORD4", "vecd4"},
    {"QY_ARG_CHAR", "char"},
    {"QY_ARG_STRING", "string"},
    {"QY_ARG_RGB", "rgb"},
    {"QY_ARG_RGBA", "rgba"},
    {"QY_ARG_INT", "int"},
    {"QY_ARG_CHANNEL_INT", "channelint"},
    {"QY_ARG_OBJECT", "object"},
    {"QY_ARG_MOTION", "motion"},
    {"QY_ARG_GLOBAL", "dyna"},
    {"QY_ARG_VOID", "void"},
    {"QY_ARG_CONDITION", "condition"},
    {"QY_ARG_FUNCTION", "function"},
    {"QY_ARG_OPERATOR", "operator"},
    {"QY_ARG_BRACKET", "bracket"},
    {"QY_ARG_EXPRESSION", "expression"},
    {"QY_ARG_POINTER_INT", "intptr"},
    {"QY_ARG_POINTER_DOUBLE", "doubleptr"},
    {"QY_ARG_POINTER_FLOAT", "floatptr"},
    {"QY_ARG_POINTER_STRING", "stringptr"},
    {"QY_ARG_POINTER_CHAR", "charptr"},
    {"QY_ARG_STRING_LIST", "stringlist"},
    {"QY_ARG_DOUBLEPOINTER", "doubleptr"},
    {"QY_ARG_TRIPLEPOINTER", "tripleptr"},
    {"QY_ARG_FLOAT", "float"},
    {"QY_ARG_VECTORF3", "vecf3"},
    {"QY_ARG_VECTORF4", "vecf4"},
    {"QY_ARG_VECTORI3", "veci3"},
    {"QY_ARG_VECTORI4", "veci4"},
    {"QY_ARG_INT64", "int64"},
    {"UNKNOWN", "UNKNOWN"},
    {"QY_ARG_SCRIPT", "script"},
    {"QY_ARG_ARBITRARY", "arbitrary"},
    {"QY_ARG_IMAGE", "image"},
    {"QY_ARG_ARRAY", "array"},
};

// Compatibility class bits (ArgTypeClass).
constexpr uint32_t ARG_CLASS_SCALAR = 1;
constexpr uint32_t ARG_CLASS_VEC3 = 2;
constexpr uint32_t ARG_CLASS_VEC4 = 4;
constexpr uint32_t ARG_CLASS_TEXT = 8;
constexpr uint32_t ARG_CLASS_ARRAY = 32;
constexpr uint32_t ARG_CLASS_ANY = 63;

// Arg::Flags bits.
constexpr uint32_t ARG_FLAG_DECLARED_TYPE = 1;  // assignments convert into Type
constexpr uint32_t ARG_FLAG_OWNS_TEXT = 2;      // the text pointer in Value is ours to free

// The host's 80-byte typed value record.
struct Arg {
    void* HostLink[2];     // the host's leading words; word 0 is cleared when a result cannot be handed back
    uint32_t Type;         // ArgTypeCode
    uint32_t Pad32;
    char* Name;            // entry name in module-data lists
    uint8_t Value[32];     // laid out by Type; bytes past the type's size are left as they were
    uint32_t Flags;
    int32_t NodeIndex;     // evaluation stack slots: node list position of the producing variable node, or -1
    uint8_t HostTail[8];
};
static_assert(sizeof(Arg) == 80);
static_assert(offsetof(Arg, Type) == 16);
static_assert(offsetof(Arg, Name) == 24);
static_assert(offsetof(Arg, Value) == 32);
static_assert(offsetof(Arg, Flags) == 64);
static_assert(offsetof(Arg, NodeIndex) == 68);
