// The expression evaluator: walks a compiled node list on the context's
// value stack and leaves the list's result in the node that owns the list.
//
// Text ownership. A holder that outlives a computation (a node, a variable's
// Result, a caller's result) owns its own copy of a text and releases it when
// overwritten; handing a text on clears the owning flag of the giver. Stack
// slots own only what a host function or an operator made for them; an
// owned text left on a frame is released when the frame ends.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/arg.h"

struct Variable;
struct EvalFrame;

constexpr uint32_t kResultTextSize = 4096;

// What each evaluation context has of its own.
struct EvalContext {
    Arg Arbitrary[EXPR_MAX_ARBITRARY_ARGS];  // ARBITRARY arguments of host calls
    double Bracket[3];                       // GetChannels output
    char Message[EXPR_MESSAGE_SIZE];         // formatted messages
    char ResultText[kResultTextSize];        // qyComputeExpressionThread's text results
};
// The context's data; contexts outside 0 and 1 share a scratch record that no
// evaluation reaches (their frames are refused).
EvalContext& EvalContextData(uint32_t context);

int32_t EvaluateExpression(Variable* variable, ExprNode* list, uint32_t context);
// '=': 0 refused, 1 done, 2 done and the target has an expression text.
int32_t AssignVariable(Arg* value, Arg* target, Arg* result, ExprNode* variableNode, Variable* variable,
                       uint32_t context);

// The end of a list other than the root that left one value (slot): the
// node takes the value, converted to its kind, or "Bad Arg" is stored and
// the node's value zeroed. 1 taken, 0 failed.
int32_t TakeListValue(Variable* variable, ExprNode* list, Arg& slot);
// What a failed list does to its node: releases and zeroes its value (a
// variable node keeps naming its variable).
void ZeroListValue(ExprNode& node);
// Channel code of a bracket read -> host channel group and component; false:
// the code reads nothing.
bool BracketChannelGroup(int32_t code, int32_t& group, int32_t& component);

// The messages a failed sub-list stores: a constant or call node of the
// kind (NULL for a kind without one), a call's argument, a bracket's time.
const char* SubListFailureMessage(uint32_t kind);
const char* ArgumentFailureMessage();
const char* BracketTimeFailureMessage();

// Stores a message on the variable (level 2 unless given) through the
// compiler's error store; the formatted form goes through the context's buffer.
void StoreEvalError(Variable* variable, const char* text, uint32_t level = ERROR_RUNTIME);
void StoreEvalErrorf(Variable* variable, uint32_t context, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void ClearEvalError(Variable* variable);
// The stored error level (low three bits of Flags).
uint32_t StoredErrorLevel(const Variable* variable);
// A variable whose readers must not use it: a compile or runtime error.
bool VariableInvalid(const Variable* variable);

// Releases the texts that the frame's values still own.
void ReleaseFrameTexts(EvalFrame* frame);
// Before a holder releases its owned text: when a live slot of the context
// still shows that text, the slot takes it over instead.
void HandOverTextToSlots(Arg& holder, uint32_t context);
// Before a computation's result replaces the variable's Result: the text
// the Result owns goes to a slot that still shows it, or is released.
[[gnu::cold]] void ReleaseResultText(Variable* variable, uint32_t context);
// Gives the Arg its own copy of a text it shows without owning. False when
// out of memory (the text is then cleared).
bool OwnTextCopy(Arg& a);
