// Compiled expressions: trees of postfix node lists. Every list holds the
// nodes of one level in postfix order; a node that needs operands of its own
// (a call's arguments, an array's indices, a bracket read's parts) owns a
// child list. A variable's Root is a node of kind EXPRESSION.
//
// Node shapes the compiler builds (Kind / ResultType / Value / Children):
//   list node      the kind asked for (EXPRESSION root, an argument's declared
//                  type, INT for an index) / merged type / - / the postfix list
//   number         DOUBLE / DOUBLE / the double
//   char literal   CHAR / CHAR / the byte
//   string literal STRING / STRING / owned text (NODE_OWNS_VALUE), OpCode its length
//   operator       OPERATOR / OPERATOR / - ; OpCode the operator code
//   variable       GLOBAL / its type / Variable*            (a "variable node")
//   array element  GLOBAL / element type / Variable*, one child of kind ARRAY
//                  (Value the ScriptArray*, children one INT list per index)
//   bracket read   BRACKET / DOUBLE or the shader value type / - ; SubKind 0
//                  channel, 1 shader input, 2 shader output; children: OBJECT
//                  constant (the item), CHANNEL_INT constant (channel code or
//                  entry number), and, with '@', a DOUBLE list (the time)
//   call           the return type / the same / - / exactly one call record
//
// Call nodes. A call node's Kind is the function's return type, which may
// be any code, structural ones included (GLOBAL, FUNCTION, BRACKET, SCRIPT,
// ARRAY...). Every call node therefore carries NODE_CALL, and its single
// child is the call record: Kind FUNCTION (Value the HostFunction*) or
// SCRIPT (Value the ScriptFunction*), OpCode the packed argument size,
// ResultType the return type, children one argument node per declared
// argument. Test with IsCallNode() before any other reading of the kind. An
// argument node's Kind is the declared type, its Align the padding written
// before it (see PackedArgLayout); it holds a constant or owns the compiled
// list of the argument's tokens. A failed call leaves a plain DOUBLE 0.0
// without NODE_CALL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "host/arg.h"

struct ScriptRecord;
struct ScriptFunction;

// ExprNode::Flags bits.
constexpr uint8_t NODE_TYPE_SET = 1;         // the list's ResultType has been set by an operand
constexpr uint8_t NODE_OWNS_VALUE = 2;       // owns the block the first word of Value points to
constexpr uint8_t NODE_OWNS_TEXT = 4;        // that block is a text
constexpr uint8_t NODE_CAST = 8;             // script code line: operands may convert
constexpr uint8_t NODE_OWNS_ARRAY_DATA = 16; // the block is a ScriptArray whose Data goes with it
constexpr uint8_t NODE_CALL = 32;            // a call node: Children[0] is the FUNCTION/SCRIPT record

// ExprNode::SubKind of bracket reads.
constexpr uint8_t BRACKET_CHANNEL = 0;
constexpr uint8_t BRACKET_SHADER_IN = 1;
constexpr uint8_t BRACKET_SHADER_OUT = 2;

// Limits of one compile.
constexpr uint32_t EXPR_MAX_LIST_NODES = 2048;
constexpr uint32_t EXPR_MAX_PACKED_BYTES = 2048;
constexpr uint32_t EXPR_MAX_ARBITRARY_ARGS = 32;
constexpr uint32_t EXPR_MESSAGE_SIZE = 1024;

struct ExprNode {
    uint8_t Kind;          // a type code
    uint8_t Align;         // argument nodes: padding bytes before this argument
    uint8_t Flags;
    uint8_t SubKind;
    uint16_t OpCode;       // operator code; text length (STRING); packed size (FUNCTION, SCRIPT)
    uint16_t ChildCount;
    ExprNode* Children;    // owned
    uint32_t ResultType;
    uint32_t Pad32;
    uint8_t Value[32];     // laid out like Arg::Value
};
static_assert(sizeof(ExprNode) == 56);
static_assert(offsetof(ExprNode, OpCode) == 4);
static_assert(offsetof(ExprNode, ChildCount) == 6);
static_assert(offsetof(ExprNode, Children) == 8);
static_assert(offsetof(ExprNode, ResultType) == 16);
static_assert(offsetof(ExprNode, Value) == 24);

// Typed reads and writes of a value area (node or Arg).
template <class T>
inline T ValueAs(const uint8_t* value) {
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}
template <class T>
inline void ValueSet(uint8_t* value, T v) {
    std::memcpy(value, &v, sizeof v);
}
template <class T>
inline T* NodePointer(const ExprNode& node) {
    return static_cast<T*>(ValueAs<void*>(node.Value));
}

inline bool IsCallNode(const ExprNode& node) {
    return (node.Flags & NODE_CALL) && node.ChildCount == 1 && node.Children &&
           (node.Children[0].Kind == QY_ARG_FUNCTION || node.Children[0].Kind == QY_ARG_SCRIPT);
}
// The FUNCTION or SCRIPT record of a call node, or NULL.
inline ExprNode* CallRecord(const ExprNode& node) { return IsCallNode(node) ? &node.Children[0] : nullptr; }
// An operator node; a call returning the OPERATOR type is an operand.
inline bool IsOperatorNode(const ExprNode& node) {
    return node.Kind == QY_ARG_OPERATOR && !(node.Flags & NODE_CALL);
}
// A variable node names a Variable (an array element carries its ARRAY child).
inline bool IsVariableNode(const ExprNode& node) {
    return node.Kind == QY_ARG_GLOBAL && !(node.Flags & NODE_CALL);
}

// Stored error levels (low three bits of Variable, ScriptFunction and
// ScriptRecord flags). A stored message is replaced only by one of higher
// priority.
enum ErrorLevel : uint32_t {
    ERROR_NONE = 0,
    ERROR_COMPILE = 1,   // priority 9
    ERROR_RUNTIME = 2,   // priority 8
    ERROR_WARNING = 4,   // priority 7
    ERROR_CLEAR = 7,     // priority 10: with no text removes the stored error
};

// What a script text may name: the script's functions and globals, and the
// locals and return type of one of its functions. Plain expressions have none.
struct ScriptContext {
    ScriptRecord* Script;
    ScriptFunction* Function;
};
