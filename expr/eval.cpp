/*
 * Computes compiled expression trees, whose lists are in postfix order, on a value stack.
 * EvaluateExpression runs the root's flat program when there is one and otherwise walks the list:
 * operands push slots, operators and assignments pop them, and the one slot left becomes the
 * list's value. Nested lists go through the same function, each in its own frame, and leave their
 * value in their node for the parent to push. Failures store a message on the computed variable
 * and return 0. Stacks and scratch buffers belong to a context, while trees and variables are
 * written in place.
 */
#include "expr/eval.h"
#include <cstdarg>
#include <cstring>
#include "expr/arrays.h"
#include "expr/constants.h"
#include "expr/pending.h"
#include "expr/eval_support.h"
#include "expr/fast_program.h"
#include "expr/hostcall.h"
#include "expr/operators.h"
#include "expr/stacks.h"
#include "expr/types.h"
#include "host/host_function.h"
#include "host/object_record.h"
#include "host/shader_data.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "script/pending.h"

namespace {

// The evaluator's messages, one table.
constexpr const char* kInvalidArgumentFormat = "Argument '%s' exists but is currently invalid.";
constexpr const char* kIncompatibleArgumentFormat = "Argument '%s' returning incompatible type";
constexpr const char* kFunctionArgumentFormat = "Argument %d returning incompatible type for function '%s'";
constexpr const char* kScriptHalted = "Error in Script - Execution halted.";
constexpr const char* kArrayMissingDimensions = "Array missing dimensions";
constexpr const char* kArrayDimensionFormat = "Array dimension %d returning incompatible type for array";
constexpr const char* kAssignMissingOperand = "Operator '=' missing operand";
constexpr const char* kAssignNotModifiable = "Argument preceeding '=' Operator must be a modifiable variable.";
constexpr const char* kAssignIncompatible = "Incompatible arguments for '=' Operator.";
constexpr const char* kCastFormat = "Cannot cast from type '(%s)' to type '(%s)'.";
constexpr const char* kUnterminated =
    "Multiple unterminated expressions found within a single expression variable.  An unexpected value may "
    "result for this expression variable.";
constexpr const char* kBadArg = "Bad Arg";
constexpr const char* kExpError6 = "Exp Error #6";
constexpr const char* kExpError7 = "Exp Error #7";
constexpr const char* kExpError8 = "Exp Error #8";
constexpr const char* kExpError21 = "Exp Error #21";

// How a constant or constructor kind pushes: without children, and after
// its own sub-list.
struct PushRule {
    // 0 for kinds without a rule: EvalNode ends the walk on them, and EvalCallNode pushes the
    // call's result as it came.
    uint8_t Valid;
    uint8_t TypeWithout;    // type pushed without children
    uint8_t BytesWithout;
    uint8_t AfterUsesResult;  // after a sub-list: the node's result type (else TypeWithout)
    uint8_t BytesAfter;     // 0: nothing is pushed
    uint8_t StopsOnError;   // after a sub-list: a stored error text fails the list
    const char* Message;
};

// Vector and colour kinds push their own type after a sub-list and stop on a stored error, while
// most other kinds push the node's result type. A message does not identify a kind by itself: "Exp
// Error #9.7" serves CHAR, RGB and POINTER_INT.
PushRule RuleFor(uint32_t kind) {
    switch (kind) {
        case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: return {1, QY_ARG_DOUBLE, 8, 1, 8, 0, "Exp Error #5"};
        case QY_ARG_VECTORD3: return {1, QY_ARG_VECTORD3, 24, 0, 24, 1, "Exp Error #9.1"};
        case QY_ARG_VECTORD4: return {1, QY_ARG_VECTORD4, 32, 0, 32, 1, "Exp Error #9"};
        case QY_ARG_CHAR: return {1, QY_ARG_CHAR, 1, 1, 1, 0, "Exp Error #9.7"};
        case QY_ARG_STRING: return {1, QY_ARG_STRING, 8, 1, 8, 0, "Exp Error #102"};
        case QY_ARG_RGB: return {1, QY_ARG_RGB, 3, 0, 3, 1, "Exp Error #9.7"};
        case QY_ARG_RGBA: return {1, QY_ARG_RGBA, 4, 0, 4, 1, "Exp Error #9.8"};
        case QY_ARG_INT: case QY_ARG_CONDITION: return {1, QY_ARG_INT, 4, 1, 4, 0, "Exp Error #4"};
        // With a sub-list this kind pushes nothing, because BytesAfter is 0; without one it pushes
        // 8 bytes as a DOUBLE.
        case QY_ARG_CHANNEL_INT: return {1, QY_ARG_DOUBLE, 8, 1, 0, 0, "Exp Error #2"};
        case QY_ARG_OBJECT: return {1, QY_ARG_OBJECT, 8, 1, 8, 0, "Exp Error #3"};
        case QY_ARG_VOID: return {1, QY_ARG_VOID, 8, 1, 8, 0, "Exp Error #9.6"};
        case QY_ARG_POINTER_INT: return {1, QY_ARG_POINTER_INT, 8, 1, 8, 0, "Exp Error #9.7"};
        case QY_ARG_POINTER_DOUBLE: return {1, QY_ARG_POINTER_DOUBLE, 8, 1, 8, 0, "Exp Error #9.8"};
        case QY_ARG_POINTER_FLOAT: return {1, QY_ARG_POINTER_FLOAT, 8, 1, 8, 0, "Exp Error #9.9"};
        case QY_ARG_POINTER_STRING: return {1, QY_ARG_POINTER_STRING, 8, 1, 8, 0, "Exp Error #9.10"};
        case QY_ARG_POINTER_CHAR: return {1, QY_ARG_POINTER_CHAR, 8, 1, 8, 0, "Exp Error #9.11"};
        case QY_ARG_STRING_LIST: return {1, QY_ARG_STRING_LIST, 8, 1, 8, 0, "Exp Error #9.15"};
        case QY_ARG_DOUBLEPOINTER: return {1, QY_ARG_DOUBLEPOINTER, 8, 1, 8, 0, "Exp Error #9.12"};
        case QY_ARG_TRIPLEPOINTER: return {1, QY_ARG_TRIPLEPOINTER, 8, 1, 8, 0, "Exp Error #9.13"};
        case QY_ARG_FLOAT: return {1, QY_ARG_FLOAT, 4, 1, 4, 0, "Exp Error #9.6"};
        case QY_ARG_VECTORF3: return {1, QY_ARG_VECTORF3, 12, 0, 12, 1, "Exp Error #9.3"};
        case QY_ARG_VECTORF4: return {1, QY_ARG_VECTORF4, 16, 0, 16, 1, "Exp Error #9.2"};
        case QY_ARG_VECTORI3: return {1, QY_ARG_VECTORI3, 12, 0, 12, 1, "Exp Error #9.5"};
        case QY_ARG_VECTORI4: return {1, QY_ARG_VECTORI4, 16, 0, 16, 1, "Exp Error #9.4"};
        case QY_ARG_INT64: return {1, QY_ARG_INT64, 8, 1, 8, 0, "Exp Error #9.14"};
        // Pushes 8 bytes as a plain constant but 32 after a sub-list, since the result may then be
        // as wide as a VECTORD4.
        case QY_ARG_ARBITRARY: return {1, QY_ARG_ARBITRARY, 8, 1, 32, 0, "Exp Error #13"};
        case QY_ARG_IMAGE: return {1, QY_ARG_IMAGE, 8, 1, 8, 0, "Exp Error #9.16"};
        default: return {0, 0, 0, 0, 0, 0, nullptr};
    }
}

EvalContext gContexts[kEvalContextCount + 1];

// Result of one node of a walk.
enum NodeResult { kNodeFailed = 0, kNodeDone = 1, kNodeEndWalk = 2 };

struct Walk {
    // The variable that receives the messages. It may be null; the store functions then do
    // nothing.
    Variable* Var;
    ExprNode* List;
    uint32_t Context;
    EvalFrame* Frame;
};

// The walk of one list (EvaluateExpression without the flat program).
__attribute__((noinline)) int32_t WalkList(Variable* variable, ExprNode* list, uint32_t context);

// A fresh slot on top of the frame, or NULL when the stack refuses.
Arg* PushSlot(EvalFrame* frame) { return PushValue(frame) ? FrameTop(frame) : nullptr; }

// Copies the value's bytes but sets no ownership flag, so a pushed text still belongs to the node
// it came from. Returns null only when the stack refuses the slot.
Arg* PushBytes(EvalFrame* frame, uint32_t type, const uint8_t* value, size_t bytes) {
    Arg* slot = PushSlot(frame);
    if (!slot) return nullptr;
    slot->Type = type;
    if (bytes) std::memcpy(ArgValueBytes(*slot), value, bytes);
    return slot;
}


const char* VariableName(const Variable* v) { return (v && v->Name) ? v->Name : ""; }

// Kinds that describe tree structure rather than a value. TakeListValue does not convert a call's
// result to one of these but keeps it as it came.
bool IsStructuralKind(uint32_t kind) {
    switch (kind) {
        case QY_ARG_MOTION: case QY_ARG_GLOBAL: case QY_ARG_FUNCTION: case QY_ARG_OPERATOR:
        case QY_ARG_BRACKET: case QY_ARG_EXPRESSION: case QY_ARG_UNNAMED_TEXT: case QY_ARG_SCRIPT:
        case QY_ARG_ARRAY:
            return true;
        default:
            return kind > QY_ARG_LAST;
    }
}

int EvalConstant(Walk& w, ExprNode& node) {
    PushRule rule = RuleFor(node.Kind);
    // A node without children already holds its value: an INT node pushes 4 bytes of node.Value as
    // an INT. With children, the node is itself a list that must be evaluated first, which
    // refreshes node.Value.
    if (node.ChildCount == 0)
        return PushBytes(w.Frame, rule.TypeWithout, node.Value, rule.BytesWithout) ? kNodeDone : kNodeFailed;
    if (!EvaluateExpression(w.Var, &node, w.Context)) {
        StoreEvalError(w.Var, rule.Message);
        return kNodeFailed;
    }
    if (rule.StopsOnError && VariableInvalid(w.Var)) return kNodeFailed;  // a warning does not stop it
    if (rule.BytesAfter == 0) return kNodeDone;
    uint32_t type = rule.AfterUsesResult ? node.ResultType : rule.TypeWithout;
    return PushBytes(w.Frame, type, node.Value, rule.BytesAfter) ? kNodeDone : kNodeFailed;
}

// A call node: its one child is the FUNCTION or SCRIPT record.
int EvalCallNode(Walk& w, ExprNode& node) {
    PushRule rule = RuleFor(node.Kind);
    if (!EvaluateExpression(w.Var, &node, w.Context)) {
        if (rule.Valid) StoreEvalError(w.Var, rule.Message);
        return kNodeFailed;
    }
    // The node's Kind is the call's return type. When that kind has no push rule, the whole value
    // goes up with the type the call really returned.
    if (!rule.Valid) return PushBytes(w.Frame, node.ResultType, node.Value, kArgValueSize) ? kNodeDone : kNodeFailed;
    if (rule.StopsOnError && VariableInvalid(w.Var)) return kNodeFailed;  // a warning does not stop it
    if (rule.BytesAfter == 0) return kNodeDone;
    uint32_t type = rule.AfterUsesResult ? node.ResultType : rule.TypeWithout;
    return PushBytes(w.Frame, type, node.Value, rule.BytesAfter) ? kNodeDone : kNodeFailed;
}

int EvalVariable(Walk& w, ExprNode& node, uint32_t index) {
    auto* v = NodePointer<Variable>(node);
    if (!v) return kNodeFailed;
    // For an array element the variable node is a list with the ARRAY node as its child.
    // Evaluating it makes EvalArray write the element into v->Result, which the code below then
    // reads like a plain variable.
    if (node.ChildCount > 0 && node.Children && node.Children[0].Kind == QY_ARG_ARRAY) {
        if (!EvaluateExpression(w.Var, &node, w.Context)) {
            StoreEvalError(w.Var, kExpError21);
            return kNodeFailed;
        }
    }
    Arg* slot = PushSlot(w.Frame);
    if (!slot) return kNodeFailed;
    slot->Type = v->Result.Type;
    // Remembers which child produced the slot, so that EvalAssignment can find its target variable
    // again.
    slot->NodeIndex = static_cast<int32_t>(index);
    if (!VariableInvalid(v)) {
        // Only the bytes are copied, not the flags: a text in the slot is borrowed from v.
        // HandOverTextToSlots covers the case where v gives that text up while the slot still
        // shows it.
        std::memcpy(ArgValueBytes(*slot), ArgValueBytes(v->Result), kArgValueSize);
        if (w.Var) {
            // A valid operand clears a compile or runtime error on the variable being computed; a
            // warning stays.
            if (VariableInvalid(w.Var)) ClearEvalError(w.Var);
        }
    } else if (v != w.Var) {
        StoreEvalErrorf(w.Var, w.Context, kInvalidArgumentFormat, VariableName(v));
        return kNodeFailed;
    } else {
        ClearEvalError(w.Var);  // reading itself: zero, and its error goes
    }
    ExprNode* list = w.List;
    // The first operand sets the list's running type, against which later variables are checked.
    if (index == 0) list->ResultType = v->Result.Type;
    // Looks ahead for an assignment whose value is a single node: "x = 5" is stored as x, 5, =, so
    // at index 0 the operator sits at index 2. The target's old type does not matter then, so the
    // compatibility check is skipped. A longer value puts the operator further away and the normal
    // check runs.
    if (index + 2 < list->ChildCount && list->Children[index + 2].Kind == QY_ARG_OPERATOR &&
        list->Children[index + 2].OpCode == 24) {
        node.ResultType = list->Children[index + 1].Kind;
        return kNodeDone;
    }
    node.ResultType = v->Result.Type;
    if (!TypesCompatible(list->ResultType, v->Result.Type, list->Flags)) {
        StoreEvalErrorf(w.Var, w.Context, kIncompatibleArgumentFormat, VariableName(v));
        return kNodeFailed;
    }
    // The running type only moves up in numeric rank, so a later operand of lower rank does not
    // narrow it.
    if ((ArgTypeClassOf(list->ResultType) & ARG_CLASS_SCALAR) &&
        NumericTypeRank(v->Result.Type) > NumericTypeRank(list->ResultType))
        list->ResultType = v->Result.Type;
    return kNodeDone;
}

// Pushes a call's result; an owned text moves to the slot.
int PushCallResult(Walk& w, Arg& result) {
    if (!PushValue(w.Frame)) {
        ReleaseArgText(result);
        return kNodeFailed;
    }
    PushTypedValue(w.Frame, &result);
    // Exactly one holder may carry the ownership flag. Leaving it on both would free the text
    // twice, and leaving it on result alone would leak it.
    if (result.Flags & ARG_FLAG_OWNS_TEXT) {
        FrameTop(w.Frame)->Flags |= ARG_FLAG_OWNS_TEXT;
        result.Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
    return kNodeDone;
}

// Evaluates every argument of a call record and checks its type.
bool EvalArguments(Walk& w, ExprNode& node, const char* name, const char* failMessage) {
    // Each argument is a list of its own: Kind is the type the parameter wants and ResultType what
    // the evaluation gave. Values stay in the argument nodes, and the caller hands the whole node
    // to the call. Messages count from 1, so j = 0 is reported as argument 1.
    for (uint32_t j = 0; j < node.ChildCount; ++j) {
        ExprNode& arg = node.Children[j];
        if (!EvaluateExpression(w.Var, &arg, w.Context)) {
            StoreEvalError(w.Var, failMessage);
            return false;
        }
        if (!TypesCompatible(arg.Kind, arg.ResultType, arg.Flags)) {
            StoreEvalErrorf(w.Var, w.Context, kFunctionArgumentFormat, static_cast<int>(j + 1), name);
            return false;
        }
    }
    return true;
}

int EvalFunction(Walk& w, ExprNode& node) {
    auto* hf = NodePointer<HostFunction>(node);
    if (!hf || !hf->Entry) return kNodeFailed;
    Arg result{};
    ResetHostArg(&result);
    if (node.ChildCount == 0) {
        result.Type = hf->ReturnType;
        alignas(16) uint8_t none[16] = {};  // no arguments: an empty block, never a null pointer
        hf->Entry(&result, none);
    } else {
        // A select function gets only its first argument evaluated here; the other arguments are
        // left to CallHostFunction.
        if (hf->Flags & HOST_FUNCTION_SELECT) {
            if (!EvaluateExpression(w.Var, &node.Children[0], w.Context)) {
                StoreEvalError(w.Var, kExpError6);
                return kNodeFailed;
            }
        } else if (!EvalArguments(w, node, hf->Name ? hf->Name : "", kExpError7)) {
            return kNodeFailed;
        }
        if (!CallHostFunction(w.Var, &node, &result, w.Context)) {
            // The function may have set an owned text before failing, so result is released on
            // this path too.
            ReleaseArgText(result);
            return kNodeFailed;
        }
    }
    return PushCallResult(w, result);
}

int EvalScript(Walk& w, ExprNode& node) {
    auto* fn = NodePointer<ScriptFunction>(node);
    Arg result{};
    ResetHostArg(&result);
    const char* name = "";
    // The compiled type serves as the default that ScriptFunctionSignature may replace.
    uint32_t returnType = node.ResultType;
    ScriptFunctionSignature(fn, &name, &returnType, nullptr, nullptr);
    if (!name) name = "";
    int ok;
    // A call without arguments passes a null node and presets the result type from the signature.
    if (node.ChildCount == 0) {
        result.Type = returnType;
        ok = ComputeScript(fn, nullptr, &result, w.Var, w.Context);
    } else {
        if (!EvalArguments(w, node, name, kExpError7)) return kNodeFailed;
        ok = ComputeScript(fn, &node, &result, w.Var, w.Context);
    }
    if (!ok) {
        ReleaseArgText(result);
        StoreEvalError(w.Var, kScriptHalted);
        return kNodeFailed;
    }
    return PushCallResult(w, result);
}

int EvalArray(Walk& w, ExprNode& node) {
    Arg result{};
    ResetHostArg(&result);
    if (node.ChildCount == 0) {
        StoreEvalError(w.Var, kArrayMissingDimensions);
        return kNodeFailed;
    }
    for (uint32_t j = 0; j < node.ChildCount; ++j) {
        ExprNode& index = node.Children[j];
        if (!EvaluateExpression(w.Var, &index, w.Context)) {
            StoreEvalError(w.Var, kExpError7);
            return kNodeFailed;
        }
        if (!TypesCompatible(index.Kind, index.ResultType, index.Flags)) {
            StoreEvalErrorf(w.Var, w.Context, kArrayDimensionFormat, static_cast<int>(j + 1));
            return kNodeFailed;
        }
    }
    if (!ArrayAccess(w.Var, &node, &result, w.Context)) return kNodeFailed;
    // When this list belongs to a variable node, the element is also written into that variable's
    // Result. EvalVariable relies on it, because it reads the variable and not the value pushed
    // here.
    auto* owner = IsVariableNode(*w.List) ? NodePointer<Variable>(*w.List) : nullptr;
    if (owner) ConvertArgValue(&owner->Result, &result);
    return PushCallResult(w, result);
}

int PushDouble(EvalFrame* frame, double v) {
    uint8_t bytes[8];
    std::memcpy(bytes, &v, 8);
    return PushBytes(frame, QY_ARG_DOUBLE, bytes, 8) ? kNodeDone : kNodeFailed;
}

int PushShaderValue(EvalFrame* frame, const ObjectRecord* item, uint8_t subKind, int32_t entry) {
    const auto* io = item ? static_cast<const ShaderIORecord*>(item->ShaderData) : nullptr;
    // A missing item or missing shader data reads as 0.0 and does not fail the expression.
    if (!io) return PushDouble(frame, 0.0);
    bool input = subKind == BRACKET_SHADER_IN;
    int32_t count = input ? io->InputCount : io->OutputCount;
    const ShaderDescriptor* descriptors = input ? io->Inputs : io->Outputs;
    const auto* values = static_cast<const uint8_t*>(input ? io->InputValues : io->OutputValues);
    // An entry number the item does not have reads as 0.0.
    if (entry < 0 || entry >= count || !descriptors || !values) return PushDouble(frame, 0.0);
    // Each entry takes 64 bytes whatever its kind, so entry 3 starts at byte 192.
    const uint8_t* slot = values + static_cast<size_t>(entry) * 64;
    uint8_t bytes[32] = {};
    switch (descriptors[entry].Kind) {
        case SHADER_KIND_DOUBLE2: {
            // This kind is read as a single float from the slot and widened to a DOUBLE.
            double d = static_cast<double>(ValueAs<float>(slot));
            return PushDouble(frame, d);
        }
        case SHADER_KIND_VECTORF3:
            std::memcpy(bytes, slot, 12);
            return PushBytes(frame, QY_ARG_VECTORF3, bytes, 12) ? kNodeDone : kNodeFailed;
        case SHADER_KIND_VECTORD3: case SHADER_KIND_VECTORD3B:
            std::memcpy(bytes, slot, 24);
            return PushBytes(frame, QY_ARG_VECTORD3, bytes, 24) ? kNodeDone : kNodeFailed;
        case SHADER_KIND_INT:
            std::memcpy(bytes, slot, 4);
            return PushBytes(frame, QY_ARG_INT, bytes, 4) ? kNodeDone : kNodeFailed;
        // The slot is not read for a text: bytes is still all zero, so a null text is pushed.
        case SHADER_KIND_STRING:
            return PushBytes(frame, QY_ARG_STRING, bytes, 8) ? kNodeDone : kNodeFailed;
        case SHADER_KIND_VOID:
            std::memcpy(bytes, slot, 8);
            return PushBytes(frame, QY_ARG_VOID, bytes, 8) ? kNodeDone : kNodeFailed;
        default:
            return PushDouble(frame, 0.0);
    }
}

// Child 0 names the object, child 1 holds a code and the optional child 2 is a time expression.
// For shader data the code is an entry number; otherwise BracketChannelGroup splits it into a
// channel group and a component.
int EvalBracket(Walk& w, ExprNode& node) {
    if (node.ChildCount < 2 || !node.Children) return PushDouble(w.Frame, 0.0);
    // Without a time expression the channels are read at the current clock.
    double time = dAnim_Clock ? *dAnim_Clock : 0.0;
    if (node.ChildCount >= 3) {
        ExprNode& at = node.Children[2];
        if (!EvaluateExpression(w.Var, &at, w.Context)) {
            StoreEvalError(w.Var, kExpError8);
            return kNodeFailed;
        }
        time = ValueAs<double>(at.Value);
    }
    auto* item = NodePointer<ObjectRecord>(node.Children[0]);
    int32_t code = ValueAs<int32_t>(node.Children[1].Value);
    if (node.SubKind == BRACKET_SHADER_IN || node.SubKind == BRACKET_SHADER_OUT)
        return PushShaderValue(w.Frame, item, node.SubKind, code);
    int32_t group, component;
    if (!BracketChannelGroup(code, group, component) || !item || !GetChannels) return PushDouble(w.Frame, 0.0);
    double* out = EvalContextData(w.Context).Bracket;
    // Cleared first, so a component that GetChannels does not write reads as 0.0 and not as the
    // value of an earlier bracket.
    out[0] = out[1] = out[2] = 0.0;
    GetChannels(item, group, time, out);
    return PushDouble(w.Frame, out[component]);
}

bool NamesConstant(const ExprNode& node) {
    return IsVariableNode(node) && IsNamedConstant(NodePointer<Variable>(node));
}

int EvalAssignment(Walk& w) {
    if (FrameCount(w.Frame) < 2) {
        StoreEvalError(w.Var, kAssignMissingOperand);
        return kNodeFailed;
    }
    // The value lies on top, so it is popped before the target. Both are copied out of the stack
    // because the slot pushed below reuses their place.
    Arg value = *PopValue(w.Frame);
    Arg target = *PopValue(w.Frame);
    ReleaseArgText(target);
    // A named constant below the value (texts that hold several expressions
    // pair values that way) is no target either: every expression shares it.
    if (target.NodeIndex < 0 || static_cast<uint32_t>(target.NodeIndex) >= w.List->ChildCount ||
        NamesConstant(w.List->Children[target.NodeIndex])) {
        ReleaseArgText(value);
        StoreEvalError(w.Var, kAssignNotModifiable);
        return kNodeFailed;
    }
    // The assignment leaves its own value on the stack, which lets it serve as an operand or as
    // the result of the list: "x = 5" yields 5.
    Arg* result = PushSlot(w.Frame);
    if (!result) {
        ReleaseArgText(value);
        return kNodeFailed;
    }
    int32_t r = AssignVariable(&value, &target, result, &w.List->Children[target.NodeIndex], w.Var, w.Context);
    // If AssignVariable moved the text to the result slot, the flag on value is already clear and
    // nothing is freed here.
    ReleaseArgText(value);
    if (r == 0) {
        StoreEvalError(w.Var, kAssignIncompatible);
        return kNodeFailed;
    }
    return kNodeDone;
}

int EvalNode(Walk& w, ExprNode& node, uint32_t index) {
    // Must come before the switch: a call node's Kind is its return type, so a call returning
    // DOUBLE would otherwise be taken for a constant.
    if (IsCallNode(node)) return EvalCallNode(w, node);
    switch (node.Kind) {
        case QY_ARG_GLOBAL: return EvalVariable(w, node, index);
        case QY_ARG_FUNCTION: return EvalFunction(w, node);
        case QY_ARG_SCRIPT: return EvalScript(w, node);
        case QY_ARG_ARRAY: return EvalArray(w, node);
        case QY_ARG_BRACKET: return EvalBracket(w, node);
        case QY_ARG_OPERATOR:
            if (node.OpCode == 24) return EvalAssignment(w);
            return ApplyOperator(w.Frame, node.OpCode, w.Var) ? kNodeDone : kNodeFailed;
        default:
            if (RuleFor(node.Kind).Valid) return EvalConstant(w, node);
            // Unlike a failed node, this ends the walk without a message and without zeroing the
            // list's value.
            return kNodeEndWalk;  // MOTION, EXPRESSION, 34 and unknown kinds
    }
}

// Accepts equal types, ARBITRARY on either side, or types that share a class bit. Beyond that, a
// cast node of scalar kind takes whatever arrives, and a VOID node takes a scalar.
bool NodeTakesSlot(const ExprNode& node, const Arg& slot) {
    uint32_t k = node.Kind, s = slot.Type;
    if (k == s || k == QY_ARG_ARBITRARY || s == QY_ARG_ARBITRARY) return true;
    if (ArgTypeClassOf(k) & ArgTypeClassOf(s)) return true;
    if (node.Flags & NODE_CAST) return (ArgTypeClassOf(k) & ARG_CLASS_SCALAR) != 0;
    return k == QY_ARG_VOID && (ArgTypeClassOf(s) & ARG_CLASS_SCALAR);
}

// A node that shows a text it does not own takes a copy of its own.
void KeepNodeText(ExprNode& node) {
    if (!IsTextType(node.ResultType) || (node.Flags & NODE_OWNS_VALUE)) return;
    const char* text = ValueAs<const char*>(node.Value);
    if (!text) return;
    char* copy = HostStrDup(text);
    if (!copy) ReportOutOfMemory();
    // Stored even when the copy failed: the node then holds null and not a pointer to a text that
    // its real owner may free later.
    ValueSet<char*>(node.Value, copy);
    if (copy) node.Flags |= NODE_OWNS_VALUE | NODE_OWNS_TEXT;
}

int32_t FinishWalk(Walk& w, int32_t result) {
    // The texts must go while the frame is still open, since the frame tells which slots to visit.
    // WalkList leaves through here on every path after the frame was opened, which keeps the stack
    // balanced when lists nest.
    ReleaseFrameTexts(w.Frame);
    EndEvalFrame(&gEvalStacks, w.Context);
    return result;
}

}  // namespace

void ZeroListValue(ExprNode& node) {
    // A variable node's value names its variable (an array element's list):
    // a failed list leaves that reference for the next computation.
    if (IsVariableNode(node)) return;
    // Releases an owned value before its pointer is wiped; the other order would lose the text.
    ReleaseNodeValue(&node);
    std::memset(node.Value, 0, sizeof node.Value);
}

// Maps a bracket code to a channel group and one of its three components. Code 5 gives group 4,
// component 0; code 11 gives group 43, component 1; code 14 gives group 10; code 20 gives group
// 45, component 1; code 1007 gives group 7. For other codes it returns false and leaves group
// unset.
bool BracketChannelGroup(int32_t code, int32_t& group, int32_t& component) {
    component = 0;
    if (code >= 1 && code <= 9) {
        group = code - 1;
    } else if (code >= 10 && code <= 12) {
        group = 43;
        component = code - 10;
    } else if (code >= 13 && code <= 15) {
        group = code - 4;
    } else if (code >= 16 && code <= 18) {
        group = 44;
        component = code - 16;
    } else if (code >= 19 && code <= 21) {
        group = 45;
        component = code - 19;
    } else if (code >= 1000 && code <= 1031) {
        group = code - 1000;
    } else {
        return false;
    }
    return true;
}

const char* SubListFailureMessage(uint32_t kind) { return RuleFor(kind).Message; }
const char* ArgumentFailureMessage() { return kExpError7; }
const char* BracketTimeFailureMessage() { return kExpError8; }

EvalContext& EvalContextData(uint32_t context) {
    // A context number out of range gets the spare last entry, so its writes do not land in the
    // buffers of a valid context.
    return gContexts[context < kEvalContextCount ? context : kEvalContextCount];
}

uint32_t StoredErrorLevel(const Variable* variable) { return variable ? (variable->Flags & VARIABLE_ERROR_MASK) : 0; }

// Needs both a stored text and a compile or runtime level. A variable that only carries a warning
// still counts as valid and can be read.
bool VariableInvalid(const Variable* variable) {
    if (!variable || !variable->ErrorText) return false;
    uint32_t level = StoredErrorLevel(variable);
    return level == ERROR_COMPILE || level == ERROR_RUNTIME;
}

void StoreEvalError(Variable* variable, const char* text, uint32_t level) {
    if (variable) SetExpressionError(variable, text, level);
}

void StoreEvalErrorf(Variable* variable, uint32_t context, const char* format, ...) {
    if (!variable) return;
    // Formats into the context's own buffer, which needs no allocation; a message longer than
    // EXPR_MESSAGE_SIZE - 1 characters is cut.
    char* buffer = EvalContextData(context).Message;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, EXPR_MESSAGE_SIZE, format, ap);
    va_end(ap);
    SetExpressionError(variable, buffer, ERROR_RUNTIME);
}

void ClearEvalError(Variable* variable) {
    if (variable) SetExpressionError(variable, nullptr, ERROR_CLEAR);
}

void ReleaseFrameTexts(EvalFrame* frame) {
    for (int32_t i = 0; i < FrameCount(frame); ++i) ReleaseArgText(frame->Base[i]);
}

// Keeps a text alive when its holder is about to drop it while a slot still borrows it. If s is
// read as an operand and then assigned within the same expression, the first slot still points to
// the old text. Ownership moves to that slot and the text goes when the slot does. If no slot
// shows the text, the holder keeps it and the caller frees it.
void HandOverTextToSlots(Arg& holder, uint32_t context) {
    if (!(holder.Flags & ARG_FLAG_OWNS_TEXT) || !ArgText(holder)) return;
    if (!gEvalStacks.Stacks || context >= gEvalStacks.Count) return;
    EvalStack& s = gEvalStacks.Stacks[context];
    const char* text = ArgText(holder);
    // The lowest slot lives longest: the slots above it are used up first.
    for (int32_t i = 1; i <= s.Top; ++i) {
        Arg& slot = s.Slots[i];
        // Compares pointers, not characters: only a slot showing this very block may take it over.
        // The loop covers the whole stack of the context, so slots of outer lists count too.
        if (IsTextType(slot.Type) && ArgText(slot) == text && !(slot.Flags & ARG_FLAG_OWNS_TEXT)) {
            slot.Flags |= ARG_FLAG_OWNS_TEXT;
            holder.Flags &= ~ARG_FLAG_OWNS_TEXT;
            return;
        }
    }
}

void ReleaseResultText(Variable* variable, uint32_t context) {
    // Must run before the release: a text handed to a slot no longer carries the flag on Result,
    // so the next line does not free it.
    HandOverTextToSlots(variable->Result, context);
    ReleaseArgText(variable->Result);
}

// Returns true when there is nothing to copy: no text type, a null text or a text already owned.
// If the copy fails, the pointer becomes null, so the borrowed text is not kept.
bool OwnTextCopy(Arg& a) {
    if (!IsTextType(a.Type) || (a.Flags & ARG_FLAG_OWNS_TEXT) || !ArgText(a)) return true;
    char* copy = HostStrDup(ArgText(a));
    ValueSet<const char*>(ArgValueBytes(a), copy);
    if (!copy) {
        ReportOutOfMemory();
        return false;
    }
    a.Flags |= ARG_FLAG_OWNS_TEXT;
    return true;
}

// Stores value in the variable that variableNode names and shows it in the result slot. Returns 0
// when refused, 1 when done, and 2 when done on a variable that has an expression text of its own.
int32_t AssignVariable(Arg* value, Arg* target, Arg* result, ExprNode* variableNode, Variable* variable,
                       uint32_t context) {
    (void)target;
    ReleaseArgText(*result);
    result->Type = value->Type;
    std::memcpy(ArgValueBytes(*result), ArgValueBytes(*value), kArgValueSize);
    // Ownership moves to the result slot, while value keeps showing the same pointer. The text
    // therefore stays valid for the copies below as long as that slot lives.
    if (value->Flags & ARG_FLAG_OWNS_TEXT) {
        result->Flags |= ARG_FLAG_OWNS_TEXT;
        value->Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
    auto* t = variableNode ? NodePointer<Variable>(*variableNode) : nullptr;
    if (!t || !IsVariableNode(*variableNode)) return 0;
    ExprNode* arrayNode = (variableNode->ChildCount > 0 && variableNode->Children &&
                           variableNode->Children[0].Kind == QY_ARG_ARRAY)
                              ? &variableNode->Children[0]
                              : nullptr;
    // A text the target gives up may still show on the stack.
    HandOverTextToSlots(t->Result, context);
    // A variable with a declared type keeps it, and the value is converted. A scalar target takes
    // any source type; other targets need the same type, a shared class bit or ARBITRARY on one
    // side.
    if (t->Result.Flags & ARG_FLAG_DECLARED_TYPE) {
        uint32_t d = t->Result.Type, s = value->Type;
        bool allowed = d == s || d == QY_ARG_ARBITRARY || s == QY_ARG_ARBITRARY ||
                       (ArgTypeClassOf(d) & ArgTypeClassOf(s)) || (ArgTypeClassOf(d) & ARG_CLASS_SCALAR);
        if (!allowed) {
            StoreEvalErrorf(variable, context, kCastFormat, ArgTypeName(s, 1), ArgTypeName(d, 1));
            return 0;
        }
        ConvertArgValue(&t->Result, value);
    } else if (arrayNode) {
        AssignArgValue(&t->Result, value);
    } else {
        // A variable without a declared type takes on the type of the value, so its type can
        // change with each assignment.
        ReleaseArgText(t->Result);
        t->Result.Type = value->Type;
        std::memcpy(ArgValueBytes(t->Result), ArgValueBytes(*value), kArgValueSize);
    }
    // The variable keeps a text of its own.
    OwnTextCopy(t->Result);
    // For an array element the variable only holds the value in passing. The cursor must be set
    // from the index nodes before the store, and the element is written from t->Result, after any
    // conversion.
    if (arrayNode) {
        ScriptArrayLayout layout{};
        if (!ScriptArrayGetLayout(NodePointer<ScriptArray>(*arrayNode), &layout) ||
            !ArraySetCursorFromNode(arrayNode, layout) || !ArrayStoreElement(variable, layout, &t->Result))
            return 0;
    }
    t->Value = ValueAs<double>(ArgValueBytes(*value));
    return (t->Expression && t->Expression[0]) ? 2 : 1;
}

int32_t EvaluateExpression(Variable* variable, ExprNode* list, uint32_t context) {
    if (!list) return 0;
    if (const FastProgram* program = RootFastProgram(list)) {
        int32_t r = RunFastProgram(*program, variable, list, context);
        // A negative result means that the flat program did not settle the computation, so the
        // list is walked instead; 0 and 1 are final.
        if (r >= 0) return r;
    }
    return WalkList(variable, list, context);
}

namespace {

int32_t WalkList(Variable* variable, ExprNode* list, uint32_t context) {
    Walk w{variable, list, context, nullptr};
    if (!BeginEvalFrame(&gEvalStacks, context, &w.Frame)) return 0;
    for (uint32_t i = 0; i < list->ChildCount; ++i) {
        ExprNode& node = list->Children[i];
        int r = EvalNode(w, node, i);
        if (r == kNodeEndWalk) return FinishWalk(w, 0);
        if (r == kNodeFailed) {
            // Without this the node would still show the value of an earlier computation after a
            // failed one.
            ZeroListValue(*list);
            return FinishWalk(w, 0);
        }
        // Marks the top slot as a computed value. Only a slot straight from a variable node keeps
        // its index and can be assigned to.
        if (FrameCount(w.Frame) > 0 && !IsVariableNode(node)) FrameTop(w.Frame)->NodeIndex = -1;
    }
    bool root = list->Kind == QY_ARG_EXPRESSION;
    int32_t count = FrameCount(w.Frame);
    // More than one value left means that the texts were not joined by an operator. A nested list
    // fails on this, while the root succeeds with a zero value and a warning.
    if (count > 1) {
        ZeroListValue(*list);
        if (!root) return FinishWalk(w, 0);
        StoreEvalError(variable, kUnterminated, ERROR_WARNING);
        return FinishWalk(w, 1);
    }
    // A node without children already holds its value, as a constant argument does, so only its
    // result type is filled in. This is why callers may evaluate any argument node without
    // checking for children.
    if (list->ChildCount == 0) {
        auto* v = IsVariableNode(*list) ? NodePointer<Variable>(*list) : nullptr;
        uint32_t element = 0, dims = 0;
        if (v) {
            list->ResultType = v->Result.Type;
        } else if (list->Kind == QY_ARG_ARRAY &&
                   ScriptArrayInfo(NodePointer<ScriptArray>(*list), &element, &dims)) {
            list->ResultType = element;
        } else {
            list->ResultType = list->Kind;
        }
        return FinishWalk(w, 1);
    }
    // A list that left no value yields a zero DOUBLE.
    Arg empty{};
    empty.Type = QY_ARG_DOUBLE;
    Arg& slot = count == 1 ? *FrameValue(w.Frame, 0) : empty;
    if (root) {
        // The root takes whatever type arrives, without conversion. Its previous value is released
        // first, since the copy below overwrites the pointer.
        ReleaseNodeValue(list);
        list->ResultType = slot.Type;
        std::memcpy(list->Value, ArgValueBytes(slot), kArgValueSize);
        list->Flags &= static_cast<uint8_t>(~(NODE_OWNS_VALUE | NODE_OWNS_TEXT));
        if (IsTextType(slot.Type) && ArgText(slot) && (slot.Flags & ARG_FLAG_OWNS_TEXT)) {
            // The text moves from the slot to the root before FinishWalk releases the frame's
            // texts; otherwise the root would point to freed memory.
            slot.Flags &= ~ARG_FLAG_OWNS_TEXT;
            list->Flags |= NODE_OWNS_VALUE | NODE_OWNS_TEXT;
        }
        KeepNodeText(*list);  // the root keeps a text of its own
        return FinishWalk(w, 1);
    }
    // TakeListValue runs as an argument, before FinishWalk closes the frame, so the slot is still
    // intact while it is read.
    return FinishWalk(w, TakeListValue(variable, list, slot));
}

}  // namespace

// Moves the last slot of a nested list into the list's node, converted to the kind the node asks
// for. Returns 1 when the node holds a usable value, or 0 with a message and a zeroed value when
// the types do not fit.
int32_t TakeListValue(Variable* variable, ExprNode* list, Arg& slot) {
    if (IsVariableNode(*list)) {
        // An array element's list: the element has gone to the variable and
        // the node keeps naming it, whatever the element's type.
        if (ArgTypeClassOf(slot.Type) & ARG_CLASS_SCALAR) ConvertNodeValue(list, &slot);
        // The variable may still show a text borrowed from the array or the slot, so it gets a
        // copy before the frame's texts are released.
        if (auto* v = NodePointer<Variable>(*list)) OwnTextCopy(v->Result);
        return 1;
    }
    if (!NodeTakesSlot(*list, slot)) {
        StoreEvalError(variable, kBadArg);
        ZeroListValue(*list);
        return 0;
    }
    if (IsCallNode(*list) && IsStructuralKind(list->Kind)) {
        // A call whose return type is a structural kind keeps the value as it came.
        list->ResultType = slot.Type;
        StoreArgInNode(list, &slot);
        KeepNodeText(*list);
        return 1;
    }
    ConvertNodeValue(list, &slot);
    // After the conversion the value has the node's own kind. An ARBITRARY node is left out here
    // because it has no fixed type to report.
    if (!IsVariableNode(*list) && list->Kind != QY_ARG_ARBITRARY) list->ResultType = list->Kind;
    KeepNodeText(*list);
    return 1;
}
