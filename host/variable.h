// The host's expression variable and the name-sorted variable lists. Script
// globals, locals, defines and code lines are Variables too.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/arg.h"
#include "host/host_interface.h"
#include "host/token.h"

struct ExprNode;
struct CodeLineControl;
struct VariableList;

// Variable::Flags: the low three bits hold the stored ErrorLevel; the script
// bits above them belong to the script declarations.
constexpr uint32_t VARIABLE_ERROR_MASK = 7;
constexpr uint32_t ScriptVarParameter = 0x100;
constexpr uint32_t ScriptVarStatic = 0x200;
constexpr uint32_t ScriptVarPersistent = 0x400;
constexpr uint32_t ScriptVarInitData = 0x800;

struct Variable {
    // The host's hierarchy links (the common HostNode head).
    uint16_t Tag;
    uint16_t Pad16[3];
    Variable* Next;          // sibling
    Variable* Prev;
    Variable* Parent;        // NULL: a root variable
    Variable* FirstChild;

    char* Name;
    double Value;            // the last computed value: the first 8 bytes of Result.Value
    uint32_t Index;          // position in the VariableList that holds it
    uint32_t Pad32a;
    char* Expression;
    uint32_t Flags;
    uint32_t Pad32b;
    char* ErrorText;         // stored message or NULL
    uint32_t ParameterSlot;  // script parameters: 10000 + position
    uint32_t Pad32c;
    ExprNode* Root;          // compiled tree: a node of kind EXPRESSION
    Arg Result;              // typed result
    TokenList Tokens;        // the compiler's working set
    VariableList* LocalList; // searched for the names used by this variable's children
    uint32_t SourceLine;
    uint32_t Pad32d;
    CodeLineControl* Control;  // code lines only
    uint8_t HostTail[824];
};
static_assert(sizeof(Variable) == 1072);
static_assert(offsetof(Variable, Tag) == offsetof(HostNode, Tag));
static_assert(offsetof(Variable, Next) == offsetof(HostNode, Next));
static_assert(offsetof(Variable, Prev) == offsetof(HostNode, Prev));
static_assert(offsetof(Variable, Parent) == offsetof(HostNode, Parent));
static_assert(offsetof(Variable, FirstChild) == offsetof(HostNode, FirstChild));
static_assert(offsetof(Variable, Name) == 40);
static_assert(offsetof(Variable, Value) == 48);
static_assert(offsetof(Variable, Index) == 56);
static_assert(offsetof(Variable, Expression) == 64);
static_assert(offsetof(Variable, Flags) == 72);
static_assert(offsetof(Variable, ErrorText) == 80);
static_assert(offsetof(Variable, ParameterSlot) == 88);
static_assert(offsetof(Variable, Root) == 96);
static_assert(offsetof(Variable, Result) == 104);
static_assert(offsetof(Variable, Tokens) == 184);
static_assert(offsetof(Variable, LocalList) == 224);
static_assert(offsetof(Variable, SourceLine) == 232);
static_assert(offsetof(Variable, Control) == 240);

// Name-sorted (unsigned bytes) array of variable pointers; Items[i]->Index == i.
struct VariableList {
    int32_t Count;
    uint32_t Pad32;
    Variable** Items;        // owned; the variables are not
};
static_assert(sizeof(VariableList) == 16);
static_assert(offsetof(VariableList, Items) == 8);

// One entry of a flattened variable hierarchy; arrays end with a zero entry.
struct VariableHierarchyEntry {
    uint32_t Index;          // position in the flattened array
    uint32_t Pad32;
    Variable* Var;
};
static_assert(sizeof(VariableHierarchyEntry) == 16);
static_assert(offsetof(VariableHierarchyEntry, Var) == 8);
