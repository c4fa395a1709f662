#include "expr/fast_program.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "expr/constants.h"
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "expr/hostcall.h"
#include "expr/numeric.h"
#include "expr/operators.h"
#include "expr/stacks.h"
#include "expr/types.h"
#include "host/host_function.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"

// The program is the tree's postfix lists laid end to end: a call's argument
// lists and a bracket's time list come before the call or the read, so one
// double stack holds what the walk spreads over nested frames. Beside the
// values it keeps what the walk would leave behind: every node the walk
// writes is written (argument, call and time nodes, variable nodes' result
// types, the root), the frames and stack top the walk would have are shown
// to the host while it is called, and a failure stores the messages and
// zeroes the nodes in the walk's order.

struct FastCall;
struct FastBracket;

struct FastInsn {
    uint8_t Code;
    uint8_t Read;     // kPushVarOther: how the variable's value reads as a number
    uint8_t Pad8[2];
    uint32_t Index;   // variable reference, call or bracket
    uint32_t Type;    // the variable's type the program was made for
    uint32_t Type2;   // the right operand's
    union {
        double K;                    // a constant operand
        Variable* Var2;              // the right operand's variable
        const FastCall* Call;        // the call's record
        const FastBracket* Bracket;  // the bracket read's
    };
    // The variables read, at hand, and their nodes (whose result types are
    // written). Every form but kPushVarOther reads a double.
    Variable* Var;
    ExprNode* Node;
    union {
        ExprNode* Node2;
        Arg* Result;  // kCallVarPlain and its fused forms: the call's IdleResult
    };
};

// One read of a variable.
struct FastVar {
    Variable* Var;
    ExprNode* Node;   // the variable node (its ResultType is written)
    ExprNode* List;   // the list that holds it
    uint32_t Type;    // the variable's type the program was made for
    uint32_t Pos;     // the instruction that reads it
    uint8_t Read;
    uint8_t AtStart;  // first node of its list
};

// What is tested before a computation.
struct FastCheck {
    Variable* Var;
    uint32_t Type;
};
// One step of a failure: the nodes the walk zeroes and the messages it
// stores on its way out, and values of finished argument lists still only
// on the program's stack.
struct FastStep {
    uint8_t Kind;
    uint8_t Pad8;
    uint16_t StackPos;
    uint32_t Pad32;
    ExprNode* Node;
    const char* Message;
};

struct FastCall {
    HostFunction* Fn;
    ExprNode* Call;       // the call node (kind DOUBLE)
    ExprNode* Args;       // the argument nodes
    uint32_t ArgCount;
    uint32_t ResultAt;    // its result record's byte offset among the context's (by the frames open)
    uint32_t IdleFrame;   // the frame the walk has open during the call, on an idle stack (frames open - 1)
    uint32_t WalkTop;     // values the walk has on its stack then
    uint32_t TailStart;   // failure steps: zero the call node first
    uint32_t TailCount;
    uint32_t Pos;
    uint8_t Packed;
    uint8_t Resets;       // the result's first reset comes with the call (no kCallBegin)
    uint8_t IntNode;      // the call node is of kind INT: its result takes the walk's way into it
    uint8_t WholeArg;     // one ARBITRARY argument, one numeric variable: passed as its whole value
    Variable* ArgVar;     // that variable
    Arg* IdleResult;      // the result record of a computation from context 0's idle stack
};

struct FastBracket {
    ObjectRecord* Item;
    ExprNode* Time;       // the '@' list, or NULL: the animation clock
    int32_t Group;
    uint32_t Component;
    uint32_t IdleFrame;
    uint32_t WalkTop;
    uint8_t Reads;        // a channel code that reads, and an item
};

struct FastProgram {
    uint32_t InsnCount, VarCount, CheckCount, OwnerCount, ListCount, CallCount, BracketCount, StepCount;
    uint32_t MaxDepth;    // deepest frame the walk opens, counted from the root's (0)
    uint32_t MaxWalk;     // most values the walk holds at once
    uint8_t FinalFromVar; // the root list is one variable: its whole value and type
    uint8_t FinalFromCall; // the root list is one INT call: the call node's value and type
    uint8_t CallsHost;    // host functions or channel reads
    uint8_t WideStores;   // the root's and its variable's value areas take the wide writes (single
                          // operators, constants)
    const FastInsn* Insns;
    const FastInsn* Entry;  // the quick checks' instructions, then Insns
    const FastVar* Vars;
    const FastCheck* Checks;
    ExprNode* const* Owners;  // nodes that must own nothing
    ExprNode* const* Lists;   // lists whose result type must be a scalar type
    const FastCall* Calls;
    const FastBracket* Brackets;
    const FastStep* Steps;
};

namespace {

// The computing path is a handful of small steps: each goes inline.
#define HOT_INLINE [[gnu::always_inline]] inline

bool gReferenceWalk = false;

// Limits of a program; bigger trees take the walk.
constexpr uint32_t kMaxStack = 64;
constexpr uint32_t kMaxCallNesting = 8;
constexpr uint32_t kMaxArgs = 8;

enum StepKind : uint8_t { kStepStore, kStepZero, kStepMessage };

// How a variable's value area reads as a number.
enum ReadKind : uint8_t { kReadDouble, kReadChar, kReadInt, kReadFloat, kReadInt64 };

ReadKind ReadKindOf(uint32_t type) {
    switch (type) {
        case QY_ARG_CHAR: return kReadChar;
        case QY_ARG_INT: return kReadInt;
        case QY_ARG_FLOAT: return kReadFloat;
        case QY_ARG_INT64: return kReadInt64;
        default: return kReadDouble;
    }
}

// Instruction codes. Binary operators come in six forms by where their
// operands are: on the stack, a constant, a variable.
constexpr uint32_t kPushConst = 0;
constexpr uint32_t kPushVar = 1;       // a variable holding a double
constexpr uint32_t kUnaryNegate = 2;
constexpr uint32_t kUnaryNot = 3;
constexpr uint32_t kCallBegin = 4;  // a call's result reset, before arguments that call the host
constexpr uint32_t kCall = 5;       // a call with its arguments on the stack
constexpr uint32_t kBracket = 6;
constexpr uint32_t kCallVar = 7;    // a call whose one argument is one variable, read here
constexpr uint32_t kEnd = 8;        // after the last instruction
constexpr uint32_t kPushVarOther = 9;  // a variable of another numeric type, converted
constexpr uint32_t kAssign = 13;       // the number into the root's target variable
// A whole computation's quick entry checks run as instructions of their
// own before the program: two variables and two nodes each, the nodes
// owning nothing (O) or lists holding a DOUBLE (L); see EntryChecks for
// what they stand in for. Unused places hold records that always pass.
constexpr uint32_t kCheckOO = 10;
constexpr uint32_t kCheckOL = 11;
constexpr uint32_t kCheckLL = 12;
// The last check of the three kinds: the program's first instruction follows.
constexpr uint32_t kCheckLast = 15;  // + the kind (kCheckOO ...) - kCheckOO
constexpr uint32_t kEndFromCall = 14;  // kEnd of a root list that is one INT call
constexpr uint32_t kCallVarPlain = 18;  // kCallVar of an unpacked function into a DOUBLE call node
// kCallVarPlain whose result is the left operand of the next instruction,
// an add, subtract, multiply or divide by a constant: computed here too.
constexpr uint32_t kCallVarPlainConst = 19;  // + the operator (OP_ADD ... OP_DIV)
constexpr bool IsCallVarPlain(uint32_t code) { return code == kCallVarPlain || code - kCallVarPlainConst <= OP_DIV; }
constexpr uint32_t kBinStack = 32;                // left and right on the stack
constexpr uint32_t kBinConst = kBinStack + 32;    // left on the stack, right a constant
constexpr uint32_t kBinVar = kBinConst + 32;      // left on the stack, right a variable
constexpr uint32_t kBinVarConst = kBinVar + 32;   // a variable and a constant, pushed
constexpr uint32_t kBinVarVar = kBinVarConst + 32;  // two variables, pushed
constexpr uint32_t kBinConstVar = kBinVarVar + 32;  // a constant and a variable, pushed
constexpr uint32_t kBinStackEnd = kBinConstVar + 32;  // kBinStack as the program's last step: the End follows

// The binary operators a program computes.
constexpr bool IsProgramBinary(uint32_t op) {
    switch (op) {
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_POW: case OP_BIT_AND: case OP_BIT_OR:
        case OP_SHL: case OP_SHR: case OP_MOD: case OP_GREATER: case OP_LESS: case OP_EQUAL:
        case OP_GREATER_EQUAL: case OP_LESS_EQUAL: case OP_NOT_EQUAL: case OP_AND: case OP_OR:
            return true;
        default:
            return false;
    }
}

// ---- building ----------------------------------------------------------------

// The host calls' result records, per context (context 1 computes on a
// thread of its own), one for each frame a call may find open: a call
// nested in another's arguments, or in a computation the host starts from
// inside a call, finds more frames open than the outer one, so records in
// use at once never meet. Zero at start, every record owns nothing between
// its uses: a call's text result is handed on or released before the
// program goes on.
Arg gCallResults[kEvalContextCount][kEvalMaxFrameIndex + 4];

struct Shadow {
    bool IsConst;
    double K;
};

// The failure steps a list's failure takes, innermost first: the list's own,
// then its enclosing lists' (a chain of small arrays on the builder's stack).
struct Exit {
    const FastStep* Steps;
    uint32_t Count;
    const Exit* Then;
};

// The builder's lists, kept from one build to the next on each thread so
// that a compile allocates nothing for them once warm.
struct BuildLists {
    std::vector<FastInsn> Insns;
    std::vector<FastVar> Vars;
    std::vector<FastCheck> Checks;
    std::vector<ExprNode*> Owners, Lists;
    std::vector<FastCall> Calls;
    std::vector<FastBracket> Brackets;
    std::vector<FastStep> Steps;
    std::vector<Shadow> Shadows;
    void Clear() {
        Insns.clear();
        Vars.clear();
        Checks.clear();
        Owners.clear();
        Lists.clear();
        Calls.clear();
        Brackets.clear();
        Steps.clear();
        Shadows.clear();
    }
};

class Builder {
public:
    explicit Builder(ExprNode* root, BuildLists& lists)
        : root_(root), insns_(lists.Insns), vars_(lists.Vars), checks_(lists.Checks),
          owners_(lists.Owners), lists_(lists.Lists), calls_(lists.Calls), brackets_(lists.Brackets),
          steps_(lists.Steps), shadow_(lists.Shadows) {
        lists.Clear();
    }

    bool Build() {
        if (root_->Kind != QY_ARG_EXPRESSION) return false;
        const FastStep rootStep = Step(kStepZero, root_);
        const Exit exit{&rootStep, 1, nullptr};
        if (!List(root_, 0, exit)) return false;
        finalFromVar_ = insns_.size() == 1 && (insns_[0].Code == kPushVar || insns_[0].Code == kPushVarOther) &&
                        root_->ChildCount == 1;
        finalFromCall_ = root_->ChildCount == 1 && IsCallNode(root_->Children[0]) &&
                         root_->Children[0].Kind == QY_ARG_INT;
        // An assignment's program calls nothing: it cannot fail once begun.
        return !target_ || (calls_.empty() && brackets_.empty());
    }

    // Places the program in the room given when it fits (a zero-filled
    // area), else in a block of its own; NULL when out of memory.
    struct Room {
        uint8_t* at;
        size_t size;
    };
    FastProgram* Make(Room room);
    // The quick entry checks' instructions (after the program's End).
    void AppendChecks(std::vector<FastInsn>& insns) const;

private:
    static FastStep Step(uint8_t kind, ExprNode* node, const char* message = nullptr, uint16_t pos = 0) {
        FastStep s{};
        s.Kind = kind;
        s.Node = node;
        s.Message = message;
        s.StackPos = pos;
        return s;
    }

    void Push(bool isConst, double k = 0.0) {
        shadow_.push_back({isConst, k});
        maxStack_ = std::max<uint32_t>(maxStack_, static_cast<uint32_t>(shadow_.size()));
        WalkPush();
    }
    void WalkPush() { maxWalk_ = std::max(maxWalk_, ++walk_); }
    void Emit(uint32_t code, uint32_t index = 0, double k = 0.0) {
        FastInsn in{};
        in.Code = static_cast<uint8_t>(code);
        in.Index = index;
        in.K = k;
        insns_.push_back(in);
    }
    void Depth(uint32_t d) { maxDepth_ = std::max(maxDepth_, d); }
    void MustOwnNothing(ExprNode* node) { owners_.push_back(node); }

    // Appends a failure's steps in order; their number.
    uint32_t AppendExit(const Exit* exit) {
        uint32_t n = 0;
        for (; exit; exit = exit->Then) {
            steps_.insert(steps_.end(), exit->Steps, exit->Steps + exit->Count);
            n += exit->Count;
        }
        return n;
    }

    bool List(ExprNode* list, uint32_t depth, const Exit& exit) {
        Depth(depth);
        if (!list->Children || list->ChildCount == 0) return false;
        uint32_t local = 0, first = 0, end = list->ChildCount;
        bool laterVariable = false;
        if (list == root_ && IsAssignment(*list)) {
            if (!Target(list->Children[0], *list)) return false;
            first = 1;
            end -= 1;
            laterVariable = true;
        }
        for (uint32_t i = first; i < end; ++i) {
            ExprNode& n = list->Children[i];
            if (IsCallNode(n)) {
                if (!Call(n, depth, exit)) return false;
                ++local;
                continue;
            }
            if (n.Flags & NODE_CALL) return false;
            if (IsVariableNode(n)) {
                // An assignment reads the target differently.
                if (i + 2 < list->ChildCount && list->Children[i + 2].Kind == QY_ARG_OPERATOR &&
                    list->Children[i + 2].OpCode == OP_ASSIGN)
                    return false;
                if (!VariableRead(n, list, i)) return false;
                laterVariable |= i > 0;
                ++local;
                continue;
            }
            switch (n.Kind) {
                case QY_ARG_OPERATOR: {
                    uint32_t need = static_cast<uint32_t>(OperatorOperandCount(n.OpCode));
                    if (need == 0 || local < need) return false;  // the walk's own message
                    if (!Operator(n.OpCode, need)) return false;
                    local -= need - 1;
                    break;
                }
                case QY_ARG_BRACKET:
                    if (!Bracket(n, depth, exit)) return false;
                    ++local;
                    break;
                case QY_ARG_DOUBLE:
                    if (n.ChildCount != 0) return false;
                    Emit(kPushConst, 0, ValueAs<double>(n.Value));
                    Push(true, ValueAs<double>(n.Value));
                    ++local;
                    break;
                default:
                    return false;
            }
        }
        if (local != 1) return false;
        if (laterVariable) lists_.push_back(list);
        if (first) {
            // A value that is one variable read takes that variable's whole
            // value area: left to the walk.
            if (end - first == 1 && IsVariableNode(list->Children[first])) return false;
            Emit(kAssign);
            insns_.back() = targetInsn_;
        }
        return true;
    }

    // The root list is `variable ... =`, its one '=' last.
    static bool IsAssignment(const ExprNode& list) {
        uint32_t n = list.ChildCount;
        if (n < 3 || !IsVariableNode(list.Children[0]) || list.Children[n - 1].Kind != QY_ARG_OPERATOR ||
            list.Children[n - 1].OpCode != OP_ASSIGN)
            return false;
        for (uint32_t i = 1; i + 1 < n; ++i)
            if (list.Children[i].Kind == QY_ARG_OPERATOR && list.Children[i].OpCode == OP_ASSIGN) return false;
        return true;
    }

    // The target of the root's assignment: a numeric variable of its own
    // (no array element, no named constant: constants are records of their
    // own, so what is no constant now never becomes one). Its read is
    // checked on entry like any other; the walk's read of it writes the
    // node's result type: the value node's kind when the value is that one
    // node, else the variable's type.
    bool Target(ExprNode& n, const ExprNode& list) {
        auto* v = NodePointer<Variable>(n);
        if (!v || n.ChildCount != 0 || !IsNumericType(v->Result.Type) || IsNamedConstant(v)) return false;
        uint32_t type = v->Result.Type;
        if (!(ArgTypeClassOf(type) & ARG_CLASS_SCALAR)) return false;
        FastVar ref{};
        ref.Var = v;
        ref.Node = &n;
        ref.List = root_;
        ref.Type = type;
        ref.Read = ReadKindOf(type);
        ref.AtStart = 1;
        vars_.push_back(ref);
        checks_.push_back({v, type});
        targetInsn_ = FastInsn{};
        targetInsn_.Code = static_cast<uint8_t>(kAssign);
        targetInsn_.Var = v;
        targetInsn_.Node = &n;
        targetInsn_.Type = type;
        targetInsn_.Type2 = list.ChildCount == 3 ? list.Children[1].Kind : type;
        target_ = true;
        WalkPush();  // the walk holds the target's value below the value's
        return true;
    }

    bool VariableRead(ExprNode& n, ExprNode* list, uint32_t index) {
        auto* v = NodePointer<Variable>(n);
        if (!v || n.ChildCount != 0 || !IsNumericType(v->Result.Type)) return false;
        uint32_t type = v->Result.Type;
        FastVar ref{};
        ref.Var = v;
        ref.Node = &n;
        ref.List = list;
        ref.Type = type;
        ref.Pos = static_cast<uint32_t>(insns_.size());
        ref.Read = ReadKindOf(type);
        ref.AtStart = index == 0;
        uint32_t at = static_cast<uint32_t>(vars_.size());
        vars_.push_back(ref);
        bool known = false;
        for (const FastCheck& c : checks_) known |= c.Var == v;
        if (!known) checks_.push_back({v, type});
        Emit(ref.Read == kReadDouble ? kPushVar : kPushVarOther, at);
        FastInsn& in = insns_.back();
        in.Var = v;
        in.Node = &n;
        in.Type = type;
        in.Read = ref.Read;
        Push(false);
        return true;
    }

    bool Operator(uint32_t op, uint32_t need) {
        if (need == 1) {
            Shadow& top = shadow_.back();
            if (top.IsConst) {
                double out = 0.0;
                NumericUnary(op, top.K, out);
                top.K = out;
                insns_.back().K = out;
                return true;
            }
            Emit(op == OP_NEGATE ? kUnaryNegate : kUnaryNot);
            return true;
        }
        if (!IsProgramBinary(op)) return false;
        Shadow right = shadow_.back();
        Shadow left = shadow_[shadow_.size() - 2];
        shadow_.pop_back();
        --walk_;
        FastInsn& last = insns_.back();
        if (right.IsConst && left.IsConst) {
            // Both operands are constants: the walk computes the same bits.
            double out = 0.0;
            NumericBinary(op, left.K, right.K, out);
            insns_.pop_back();
            insns_.back().K = out;
            shadow_.back() = {true, out};
            return true;
        }
        shadow_.back() = {false, 0.0};
        // Operands read straight from a variable or a constant fold into the
        // operator's instruction; the reads keep their order.
        FastInsn* before = insns_.size() >= 2 ? &insns_[insns_.size() - 2] : nullptr;
        bool leftRead = before && (before->Code == kPushVar || before->Code == kPushConst);
        if (leftRead && (last.Code == kPushConst || last.Code == kPushVar) &&
            !(before->Code == kPushConst && last.Code == kPushConst)) {
            FastInsn fused = *before;
            if (before->Code == kPushVar && last.Code == kPushConst) {
                fused.Code = static_cast<uint8_t>(kBinVarConst + op);
                fused.K = last.K;
            } else if (before->Code == kPushVar) {
                fused.Code = static_cast<uint8_t>(kBinVarVar + op);
                fused.Var2 = last.Var;
                fused.Node2 = last.Node;
                fused.Type2 = last.Type;
            } else {
                fused.Code = static_cast<uint8_t>(kBinConstVar + op);
                fused.Index = last.Index;
                fused.Var = last.Var;
                fused.Node = last.Node;
                fused.Type = last.Type;
            }
            uint32_t at = static_cast<uint32_t>(insns_.size() - 2);
            insns_.pop_back();
            insns_.back() = fused;
            for (FastVar& ref : vars_)
                if (ref.Pos > at) ref.Pos = at;
            return true;
        }
        if (right.IsConst) {
            last.Code = static_cast<uint8_t>(kBinConst + op);
            // A plain one-variable call before it computes it too (the
            // constant's instruction kept, for its operand and the failure
            // steps' positions).
            if (before && before->Code == kCallVarPlain && op <= OP_DIV)
                before->Code = static_cast<uint8_t>(kCallVarPlainConst + op);
        } else if (last.Code == kPushVar) {
            last.Code = static_cast<uint8_t>(kBinVar + op);
        } else {
            Emit(kBinStack + op);
        }
        return true;
    }

    bool Call(ExprNode& call, uint32_t depth, const Exit& exit) {
        // A call of kind INT only as the root's one node (a condition), its
        // value taken from the node as the walk leaves it.
        bool intNode = call.Kind == QY_ARG_INT && depth == 0 && root_->ChildCount == 1;
        if (call.Kind != QY_ARG_DOUBLE && !intNode) return false;
        ExprNode& record = call.Children[0];
        if (record.Kind != QY_ARG_FUNCTION) return false;
        auto* fn = NodePointer<HostFunction>(record);
        // A script's return gives back what it is handed, its type included.
        bool returns = (fn->Flags & HOST_FUNCTION_SCRIPT_RETURN) && fn->ReturnType == QY_ARG_ARBITRARY;
        if (!fn || !fn->Entry || (fn->Flags & HOST_FUNCTION_SELECT) ||
            (fn->ReturnType != QY_ARG_DOUBLE && !returns && !(intNode && fn->ReturnType == QY_ARG_INT)))
            return false;
        uint32_t argCount = record.ChildCount;
        if (argCount > kMaxArgs || (argCount && !record.Children) || nesting_ >= kMaxCallNesting) return false;
        MustOwnNothing(&call);
        ++nesting_;
        maxNesting_ = std::max(maxNesting_, nesting_);
        // The call node's list is a frame of its own.
        Depth(depth + 1);
        const FastStep own[2] = {Step(kStepZero, &call), Step(kStepMessage, nullptr, SubListFailureMessage(call.Kind))};
        const Exit tail{own, 2, &exit};
        uint32_t index = static_cast<uint32_t>(calls_.size());
        calls_.push_back(FastCall{});
        size_t hostBefore = calls_.size() + brackets_.size();
        size_t beginAt = insns_.size();
        if (argCount) Emit(kCallBegin, index);
        uint32_t firstArg = static_cast<uint32_t>(shadow_.size());
        Variable* wholeArg = WholeArgument(record, fn);
        if (returns && !wholeArg) return false;
        for (uint32_t j = 0; j < argCount; ++j) {
            ExprNode& arg = record.Children[j];
            if ((arg.Kind != QY_ARG_DOUBLE && !wholeArg) || !arg.ChildCount || (arg.Flags & NODE_CALL)) return false;
            MustOwnNothing(&arg);
            FastStep steps[kMaxArgs + 2];
            for (uint32_t k = 0; k < j; ++k)
                steps[k] = Step(kStepStore, &record.Children[k], nullptr, static_cast<uint16_t>(firstArg + k));
            steps[j] = Step(kStepZero, &arg);
            steps[j + 1] = Step(kStepMessage, nullptr, ArgumentFailureMessage());
            const Exit argExit{steps, j + 2, &tail};
            if (!List(&arg, depth + 2, argExit)) return false;
            --walk_;  // the argument's value has gone into its node
        }
        for (uint32_t j = 0; j < argCount; ++j) shadow_.pop_back();
        FastCall c{};
        // Arguments that call no host function cannot fail and make no
        // host call: the result's first reset may come with the call, the
        // host seeing its calls in the same order.
        if (argCount && calls_.size() + brackets_.size() == hostBefore) {
            insns_.erase(insns_.begin() + static_cast<std::ptrdiff_t>(beginAt));
            for (FastVar& ref : vars_)
                if (ref.Pos > beginAt) --ref.Pos;
            c.Resets = 1;
        }
        c.Fn = fn;
        c.Call = &call;
        c.Args = record.Children;
        c.ArgCount = argCount;
        c.ResultAt = static_cast<uint32_t>((depth + 2) * sizeof(Arg));
        c.IdleResult = gCallResults[0] + depth + 2;
        c.IdleFrame = depth + 1;
        c.WalkTop = walk_;
        c.TailStart = static_cast<uint32_t>(steps_.size());
        c.TailCount = AppendExit(&tail);
        c.Packed = (fn->Flags & HOST_FUNCTION_PACKED) ? 1 : 0;
        c.IntNode = intNode ? 1 : 0;
        c.WholeArg = wholeArg ? 1 : 0;
        c.ArgVar = wholeArg;
        if (c.Resets && argCount == 1 && insns_.size() == beginAt + 1 && insns_.back().Code == kPushVar && !wholeArg) {
            // The one argument is one variable: the call reads it.
            insns_.back().Code = static_cast<uint8_t>(c.Packed || c.IntNode ? kCallVar : kCallVarPlain);
            insns_.back().Index = index;
        } else {
            Emit(kCall, index);
        }
        c.Pos = static_cast<uint32_t>(insns_.size() - 1);
        calls_[index] = c;
        Push(false);
        --nesting_;
        return true;
    }

    // The one ARBITRARY argument of an unpacked function when its list is
    // one numeric variable, or NULL.
    static Variable* WholeArgument(const ExprNode& record, const HostFunction* fn) {
        if (record.ChildCount != 1 || (fn->Flags & HOST_FUNCTION_PACKED)) return nullptr;
        const ExprNode& arg = record.Children[0];
        if (arg.Kind != QY_ARG_ARBITRARY || arg.ChildCount != 1 || !arg.Children || !IsVariableNode(arg.Children[0]))
            return nullptr;
        auto* v = NodePointer<Variable>(arg.Children[0]);
        return v && arg.Children[0].ChildCount == 0 && IsNumericType(v->Result.Type) ? v : nullptr;
    }

    bool Bracket(ExprNode& node, uint32_t depth, const Exit& exit) {
        if (node.SubKind == BRACKET_SHADER_IN || node.SubKind == BRACKET_SHADER_OUT) return false;
        if (node.ChildCount < 2 || !node.Children) {
            Emit(kPushConst, 0, 0.0);
            Push(true, 0.0);
            return true;
        }
        FastBracket b{};
        if (node.ChildCount >= 3) {
            ExprNode& at = node.Children[2];
            if (at.Kind != QY_ARG_DOUBLE || !at.ChildCount || (at.Flags & NODE_CALL)) return false;
            MustOwnNothing(&at);
            const FastStep own[2] = {Step(kStepZero, &at), Step(kStepMessage, nullptr, BracketTimeFailureMessage())};
            const Exit atExit{own, 2, &exit};
            if (!List(&at, depth + 1, atExit)) return false;
            --walk_;
            shadow_.pop_back();
            b.Time = &at;
        }
        b.Item = NodePointer<ObjectRecord>(node.Children[0]);
        int32_t group = 0, component = 0;
        b.Reads = BracketChannelGroup(ValueAs<int32_t>(node.Children[1].Value), group, component) && b.Item;
        b.Group = group;
        b.Component = static_cast<uint32_t>(component);
        b.IdleFrame = depth;
        b.WalkTop = walk_;
        Emit(kBracket, static_cast<uint32_t>(brackets_.size()));
        brackets_.push_back(b);
        Push(false);
        return true;
    }

    ExprNode* root_;
    std::vector<FastInsn>& insns_;
    std::vector<FastVar>& vars_;
    std::vector<FastCheck>& checks_;
    std::vector<ExprNode*>& owners_;
    std::vector<ExprNode*>& lists_;
    std::vector<FastCall>& calls_;
    std::vector<FastBracket>& brackets_;
    std::vector<FastStep>& steps_;
    std::vector<Shadow>& shadow_;
    uint32_t walk_ = 0, maxWalk_ = 0, maxDepth_ = 0, maxStack_ = 0, nesting_ = 0, maxNesting_ = 0;
    bool finalFromVar_ = false, finalFromCall_ = false, target_ = false;
    FastInsn targetInsn_{};

public:
    // Within the program's limits, and with room on an idle stack (see RoomAbove).
    bool Fits() const {
        return maxStack_ <= kMaxStack && maxNesting_ <= kMaxCallNesting &&
               maxDepth_ < static_cast<uint32_t>(kEvalMaxFrameIndex) && maxWalk_ < static_cast<uint32_t>(kEvalStackSlots);
    }
};

constexpr size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// The instructions lie right after the program's record.
constexpr size_t kInsnsOffset = Align8(sizeof(FastProgram));

template <class T>
const T* Place(uint8_t*& at, const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    auto* out = reinterpret_cast<T*>(at);
    std::memcpy(static_cast<void*>(out), items.data(), sizeof(T) * items.size());
    at += Align8(sizeof(T) * items.size());
    return out;
}

// Records a check place holds when nothing is left to check there.
Variable gPassingVariable{};  // Result.Type 0 (checked against 0), no message
ExprNode gPassingNode{0, 0, 0, 0, 0, 0, nullptr, QY_ARG_DOUBLE, 0, {}};

void Builder::AppendChecks(std::vector<FastInsn>& insns) const {
    size_t vars = 0, owners = 0, lists = 0;
    while (vars < checks_.size() || owners < owners_.size() || lists < lists_.size()) {
        FastInsn in{};
        in.Var = &gPassingVariable;
        in.Var2 = &gPassingVariable;
        if (vars < checks_.size()) {
            in.Var = checks_[vars].Var;
            in.Type = checks_[vars++].Type;
        }
        if (vars < checks_.size()) {
            in.Var2 = checks_[vars].Var;
            in.Type2 = checks_[vars++].Type;
        }
        ExprNode* nodes[2] = {&gPassingNode, &gPassingNode};
        bool list[2] = {false, false};
        for (int k = 0; k < 2; ++k) {
            if (owners < owners_.size()) {
                nodes[k] = owners_[owners++];
            } else if (lists < lists_.size()) {
                nodes[k] = lists_[lists++];
                list[k] = true;
            } else {
                list[k] = k == 1 && list[0];
            }
        }
        in.Code = static_cast<uint8_t>(list[0] ? kCheckLL : list[1] ? kCheckOL : kCheckOO);
        in.Node = nodes[0];
        in.Node2 = nodes[1];
        insns.push_back(in);
        if (vars == checks_.size() && owners == owners_.size() && lists == lists_.size())
            insns.back().Code = static_cast<uint8_t>(insns.back().Code - kCheckOO + kCheckLast);
    }
}

FastProgram* Builder::Make(Room room) {
    // The program's instructions, its End and the checks, placed at once.
    std::vector<FastInsn>& insns = insns_;
    size_t count = insns.size();
    // A stack operator as the last step goes on to the End itself.
    if (count && !finalFromCall_ && insns[count - 1].Code >= kBinStack && insns[count - 1].Code < kBinStack + 32)
        insns[count - 1].Code = static_cast<uint8_t>(insns[count - 1].Code - kBinStack + kBinStackEnd);
    insns.push_back(FastInsn{});
    insns.back().Code = static_cast<uint8_t>(finalFromCall_ ? kEndFromCall : kEnd);
    size_t body = insns.size();
    AppendChecks(insns);
    bool checks = insns.size() > body;
    size_t size = Align8(sizeof(FastProgram)) + Align8(sizeof(FastInsn) * insns.size()) +
                  Align8(sizeof(FastVar) * vars_.size()) + Align8(sizeof(FastCheck) * checks_.size()) +
                  Align8(sizeof(ExprNode*) * owners_.size()) + Align8(sizeof(ExprNode*) * lists_.size()) +
                  Align8(sizeof(FastCall) * calls_.size()) +
                  Align8(sizeof(FastBracket) * brackets_.size()) + Align8(sizeof(FastStep) * steps_.size());
    auto* block = size <= room.size ? room.at : static_cast<uint8_t*>(HostAllocBlock(1, size));
    if (!block) return nullptr;
    auto* p = new (block) FastProgram{};
    uint8_t* at = block + kInsnsOffset;
    p->InsnCount = static_cast<uint32_t>(count);
    p->VarCount = static_cast<uint32_t>(vars_.size());
    p->CheckCount = static_cast<uint32_t>(checks_.size());
    p->OwnerCount = static_cast<uint32_t>(owners_.size());
    p->ListCount = static_cast<uint32_t>(lists_.size());
    p->CallCount = static_cast<uint32_t>(calls_.size());
    p->BracketCount = static_cast<uint32_t>(brackets_.size());
    p->StepCount = static_cast<uint32_t>(steps_.size());
    p->MaxDepth = maxDepth_;
    p->MaxWalk = maxWalk_;
    p->FinalFromVar = finalFromVar_ ? 1 : 0;
    p->FinalFromCall = finalFromCall_ ? 1 : 0;
    p->CallsHost = (calls_.empty() && brackets_.empty()) ? 0 : 1;
    p->Insns = Place(at, insns);
    p->Entry = checks ? p->Insns + body : p->Insns;
    p->Vars = Place(at, vars_);
    p->Checks = Place(at, checks_);
    p->Owners = Place(at, owners_);
    p->Lists = Place(at, lists_);
    p->Calls = Place(at, calls_);
    p->Brackets = Place(at, brackets_);
    p->Steps = Place(at, steps_);
    // Calls and bracket reads are reached from their instructions.
    for (uint32_t i = 0; i < p->InsnCount; ++i) {
        auto& in = const_cast<FastInsn&>(p->Insns[i]);
        if (in.Code == kCallBegin || in.Code == kCall || in.Code == kCallVar) in.Call = p->Calls + in.Index;
        if (IsCallVarPlain(in.Code)) {
            in.Call = p->Calls + in.Index;
            in.Result = in.Call->IdleResult;
        }
        if (in.Code == kBracket) in.Bracket = p->Brackets + in.Index;
    }
    return p;
}

// ---- running -------------------------------------------------------------------

HOT_INLINE double ReadNumber(uint8_t read, const uint8_t* v) {
    switch (read) {
        [[likely]] case kReadDouble: return ValueAs<double>(v);
        case kReadChar: return static_cast<double>(v[0]);
        case kReadInt: return static_cast<double>(ValueAs<int32_t>(v));
        case kReadFloat: return static_cast<double>(ValueAs<float>(v));
        default: return static_cast<double>(ValueAs<int64_t>(v));
    }
}

// Double: the instruction's variables are known to be DOUBLE (its Type
// fields say so), which is then written without reading them.
template <bool Double = false>
HOT_INLINE double ReadVar(const FastInsn& in) {
    in.Node->ResultType = Double ? QY_ARG_DOUBLE : in.Type;
    return ValueAs<double>(in.Var->Result.Value);
}
template <bool Double = false>
HOT_INLINE double ReadVar2(const FastInsn& in) {
    in.Node2->ResultType = Double ? QY_ARG_DOUBLE : in.Type2;
    return ValueAs<double>(in.Var2->Result.Value);
}

template <uint32_t Op>
HOT_INLINE double Bin(double l, double r) {
    double out = 0.0;
    NumericBinary(Op, l, r, out);
    return out;
}

// A binary operator whose operands are both read by its instruction.
template <uint32_t Form, uint32_t Op, bool Double = false>
HOT_INLINE double Fused(const FastInsn& in) {
    if constexpr (Form == kBinVarConst) {
        return Bin<Op>(ReadVar<Double>(in), in.K);
    } else if constexpr (Form == kBinConstVar) {
        return Bin<Op>(in.K, ReadVar<Double>(in));
    } else {
        double l = ReadVar<Double>(in);
        return Bin<Op>(l, ReadVar2<Double>(in));
    }
}

// A root's or a variable's value area holding one double and zeros: its
// middle sixteen bytes in one write, aligned in the 16-aligned records the
// allocator gives (the area sits at offset 8 modulo 16 in both).
HOT_INLINE void StoreDoubleValue(uint8_t* value, double d) {
    ValueSet(value, d);
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value + 8), _mm_setzero_si128());
#else
    ValueSet<uint64_t>(value + 8, 0);
    ValueSet<uint64_t>(value + 16, 0);
#endif
    ValueSet<uint64_t>(value + 24, 0);
}

// The same in two 16-byte writes, the number and eight zeros in the first
// (d's low lane, its high lane zero). Only where neither write straddles a
// page (WideValueFits): such a write costs more than the one it saves.
#if defined(__SSE2__)
using WideDouble = __m128d;
HOT_INLINE WideDouble Widen(double d) { return _mm_set_sd(d); }
HOT_INLINE double Narrow(WideDouble w) { return _mm_cvtsd_f64(w); }
HOT_INLINE void StoreWideValue(uint8_t* value, WideDouble w) {
    _mm_storeu_pd(reinterpret_cast<double*>(value), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value + 16), _mm_setzero_si128());
}
#else
using WideDouble = double;
HOT_INLINE WideDouble Widen(double d) { return d; }
HOT_INLINE double Narrow(WideDouble w) { return w; }
HOT_INLINE void StoreWideValue(uint8_t* value, WideDouble w) { StoreDoubleValue(value, w); }
#endif
constexpr bool StraddlesPage(uintptr_t at, size_t bytes) { return (at & 4095) > 4096 - bytes; }
bool WideValueFits(const uint8_t* value) {
    const auto at = reinterpret_cast<uintptr_t>(value);
    return !StraddlesPage(at, 16) && !StraddlesPage(at + 16, 16);
}

// Fused's number over DOUBLE reads, for the wide writes. An add, subtract
// or multiply computes in the register its left operand was loaded into,
// whose high lane the load zeroed: no step of its own clears it.
template <uint32_t Form, uint32_t Op>
HOT_INLINE WideDouble FusedWide(const FastInsn& in) {
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
    if constexpr (Op == OP_ADD || Op == OP_SUB || Op == OP_MUL) {
        using Bytes = const uint8_t(*)[sizeof(double)];
        const uint8_t* l = reinterpret_cast<const uint8_t*>(&in.K);
        const uint8_t* r = l;
        in.Node->ResultType = QY_ARG_DOUBLE;
        if constexpr (Form == kBinConstVar) {
            r = in.Var->Result.Value;
        } else {
            l = in.Var->Result.Value;
            if constexpr (Form == kBinVarVar) {
                in.Node2->ResultType = QY_ARG_DOUBLE;
                r = in.Var2->Result.Value;
            }
        }
        WideDouble w;
#define FAST_LOAD_AND(op)                        \
    __asm__("movsd %1, %0\n\t" op " %2, %0"       \
            : "=&x"(w)                           \
            : "m"(*reinterpret_cast<Bytes>(l)), "m"(*reinterpret_cast<Bytes>(r)))
        if constexpr (Op == OP_ADD)
            FAST_LOAD_AND("addsd");
        else if constexpr (Op == OP_SUB)
            FAST_LOAD_AND("subsd");
        else
            FAST_LOAD_AND("mulsd");
#undef FAST_LOAD_AND
        return w;
    }
#endif
    return Widen(Fused<Form, Op, true>(in));
}

// A list node that the walk finishes with a number: the node converts it
// to its kind (DOUBLE) and that becomes its result type.
HOT_INLINE void TakeNumber(ExprNode& node, double v) {
    ValueSet(node.Value, v);
    node.ResultType = QY_ARG_DOUBLE;
}

constexpr uint8_t kNodeOwns = NODE_OWNS_VALUE | NODE_OWNS_TEXT | NODE_OWNS_ARRAY_DATA;

// The root as the walk leaves it after a program: its old value released,
// the number (or the one variable's whole value) in its place.
HOT_INLINE void StoreRootDouble(ExprNode* root, double d) {
    if (root->Flags & kNodeOwns) ReleaseNodeValue(root);
    root->ResultType = QY_ARG_DOUBLE;
    StoreDoubleValue(root->Value, d);
}
HOT_INLINE void StoreRootVariable(ExprNode* root, const FastVar& ref) {
    if (root->Flags & kNodeOwns) ReleaseNodeValue(root);
    root->ResultType = ref.Type;
    std::memcpy(root->Value, ref.Var->Result.Value, sizeof root->Value);
}

// The root after its one INT call node: the value the walk pushes from the
// node (its result type, four bytes) in a cleared slot.
// Its first word, which the variable then takes (kept in a register: the
// root's bytes are read back by no one here).
HOT_INLINE uint64_t StoreRootFromCall(ExprNode* root) {
    const ExprNode& call = root->Children[0];
    if (root->Flags & kNodeOwns) ReleaseNodeValue(root);
    root->ResultType = call.ResultType;
    const uint64_t low = ValueAs<uint32_t>(call.Value);
    StoreDoubleValue(root->Value, std::bit_cast<double>(low));
    return low;
}

// AssignVariable's way with a number (a cleared slot holding d) into a
// numeric target holding no text.
HOT_INLINE void AssignNumber(Variable* t, double d) {
    if (t->Result.Flags & ARG_FLAG_DECLARED_TYPE) {
        // ConvertArgValue's way from a DOUBLE: the declared type's bytes of
        // the number, the rest of the value area kept.
        if (t->Result.Type == QY_ARG_INT) {
            ValueSet(t->Result.Value, TruncToInt32(d));
            t->Value = d;
            return;
        }
        if (t->Result.Type == QY_ARG_DOUBLE) {
            ValueSet(t->Result.Value, d);
            t->Value = d;
            return;
        }
        Arg value{};
        value.Type = QY_ARG_DOUBLE;
        value.NodeIndex = -1;
        ValueSet(value.Value, d);
        ConvertArgValue(&t->Result, &value);
    } else {
        t->Result.Type = QY_ARG_DOUBLE;
        StoreDoubleValue(t->Result.Value, d);
    }
    t->Value = d;
}

// What the computation then does with the root's result (a number: no text
// to copy): the variable's Result and Value take it.
HOT_INLINE void TakeDouble(Variable* variable, double d, uint32_t context) {
    if (variable->Result.Flags & ARG_FLAG_OWNS_TEXT) ReleaseResultText(variable, context);
    variable->Result.Type = QY_ARG_DOUBLE;
    StoreDoubleValue(variable->Result.Value, d);
    variable->Value = d;
}
HOT_INLINE void TakeRootNumber(Variable* variable, const ExprNode* root, uint32_t context) {
    if (variable->Result.Flags & ARG_FLAG_OWNS_TEXT) ReleaseResultText(variable, context);
    variable->Result.Type = root->ResultType;
    CopyValueWords(variable->Result.Value, root->Value);
    variable->Value = ValueAs<double>(root->Value);
}

// The slots shown to the host hold DOUBLE with no flags.
HOT_INLINE void CleanSlots(Arg* slot, uint32_t count) {
    if (!count) return;
    Arg* end = slot + count;
    do {
        // Mostly as the last computation left them: read, not written.
        if ((slot->Type ^ QY_ARG_DOUBLE) | slot->Flags) [[unlikely]] {
            slot->Type = QY_ARG_DOUBLE;
            slot->Flags = 0;
        }
    } while (++slot != end);
}
// The same for an idle stack's slots 1 to count, known so from then on.
[[gnu::noinline, gnu::cold]] void CleanIdleSlots(EvalStack& s, uint32_t count, int32_t& clean) {
    CleanSlots(s.Slots + 1, count);
    clean = static_cast<int32_t>(count);
}

// What the walk's stack looks like while the host is called: its frames
// open and its values on the slots (a nested computation on this context
// begins above them and must find no text there).
struct StackView {
    EvalStack& S;
    int32_t FrameBase, TopBase;
    HOT_INLINE void Show(uint32_t idleFrame, uint32_t walkTop) {
        S.FrameIndex = FrameBase + 1 + static_cast<int32_t>(idleFrame);
        S.Top = TopBase + static_cast<int32_t>(walkTop);
        CleanSlots(S.Slots + TopBase + 1, walkTop);
    }
    // The same on an idle stack (FrameBase -1, TopBase 0), whose slots 1 to
    // clean are known as the loop above would leave them (gCleanSlots).
    HOT_INLINE void ShowIdle(uint32_t idleFrame, uint32_t walkTop, int32_t& clean) {
        S.FrameIndex = static_cast<int32_t>(idleFrame);
        S.Top = static_cast<int32_t>(walkTop);
        if (static_cast<int32_t>(walkTop) > clean) [[unlikely]]
            CleanIdleSlots(S, walkTop, clean);
    }
    HOT_INLINE void Hide() {
        S.FrameIndex = FrameBase;
        S.Top = TopBase;
    }
};

// The stack shown to the host during a call: on an idle stack (Idle), the
// slots below its context's clean count are not looked at again.
template <bool Idle>
HOT_INLINE void ShowStack(StackView& view, uint32_t context, uint32_t idleFrame, uint32_t walkTop) {
    if constexpr (Idle)
        view.ShowIdle(idleFrame, walkTop, gCleanSlots[context]);
    else
        view.Show(idleFrame, walkTop);
}

// The walk's way out of a failure at instruction failPos: the lists still
// open get the result types their variable reads gave them, finished
// argument lists their values, and the nodes are zeroed and the messages
// stored in the walk's order.
[[gnu::cold]] void Unwind(const FastProgram& p, Variable* variable, const double* stack, uint32_t start,
                          uint32_t count, uint32_t failPos) {
    const FastStep* steps = p.Steps + start;
    for (uint32_t i = 0; i < count; ++i)
        if (steps[i].Kind == kStepStore) TakeNumber(*steps[i].Node, stack[steps[i].StackPos + 1]);
    for (uint32_t v = 0; v < p.VarCount && p.Vars[v].Pos < failPos; ++v) {
        const FastVar& ref = p.Vars[v];
        bool open = false;
        for (uint32_t i = 0; i < count && !open; ++i) open = steps[i].Kind == kStepZero && steps[i].Node == ref.List;
        if (!open) continue;
        uint32_t& type = ref.List->ResultType;
        if (ref.AtStart)
            type = ref.Type;
        else if ((ArgTypeClassOf(type) & ARG_CLASS_SCALAR) && NumericTypeRank(ref.Type) > NumericTypeRank(type))
            type = ref.Type;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (steps[i].Kind == kStepZero) ZeroListValue(*steps[i].Node);
        else if (steps[i].Kind == kStepMessage && steps[i].Message) StoreEvalError(variable, steps[i].Message);
    }
}

// A compile or runtime error stored on the variable.
HOT_INLINE bool Invalid(const Variable* v) {
    if (!v || !v->ErrorText) return false;
    uint32_t level = v->Flags & VARIABLE_ERROR_MASK;
    return level == ERROR_COMPILE || level == ERROR_RUNTIME;
}

// What can change between computations, tested before one: each variable
// read still has the type the program was made for and no error its
// readers stop at; the lists' result types and ownership still allow the
// walk's way through them. The quick form (a whole computation's entry:
// the check instructions, the small computations) is stricter: a variable
// read with any message stored, or a list whose result type is not DOUBLE,
// sends the computation the general way, which tests exactly.
template <bool Quick>
HOT_INLINE bool VariableReady(const Variable* v, uint32_t type) {
    if constexpr (Quick) return v->Result.Type == type && !v->ErrorText;
    return v->Result.Type == type && !Invalid(v);
}

HOT_INLINE bool EntryChecks(const FastProgram& p, Variable* variable) {
    if (p.VarCount && Invalid(variable)) return false;
    for (const FastCheck* c = p.Checks; c != p.Checks + p.CheckCount; ++c)
        if (!VariableReady<false>(c->Var, c->Type)) return false;
    for (ExprNode* const* n = p.Owners; n != p.Owners + p.OwnerCount; ++n)
        if ((*n)->Flags & kNodeOwns) return false;
    for (ExprNode* const* n = p.Lists; n != p.Lists + p.ListCount; ++n) {
        uint32_t type = (*n)->ResultType;
        if (type != QY_ARG_DOUBLE && !(ArgTypeClassOf(type) & ARG_CLASS_SCALAR)) return false;
    }
    return true;
}

// A check instruction's two nodes: non-zero when one owns something (an
// owner) or holds a list's result type other than DOUBLE. Two owners'
// flags are tested at once.
template <bool Owner1, bool Owner2>
HOT_INLINE uint32_t NodeDoubts(const FastInsn& in) {
    if constexpr (Owner1 && Owner2) return (in.Node->Flags | in.Node2->Flags) & kNodeOwns;
    const uint32_t first = Owner1 ? in.Node->Flags & kNodeOwns : in.Node->ResultType ^ QY_ARG_DOUBLE;
    return first | (Owner2 ? in.Node2->Flags & kNodeOwns : in.Node2->ResultType ^ QY_ARG_DOUBLE);
}

// ---- whole computations ------------------------------------------------------------
//
// A computation called from outside any other finds its context's stack
// empty, no frame open, at the sizes it was made with; every program has
// the room it needs there (Fits). One inside another (a script's code line
// inside the call that runs it) finds the frames and values of the
// computations around it: the program runs above them when the walk would
// have the room there too.

// The ways into the program's computations: RunFastProgram's (a part of
// a computation, on the stack as it finds it), and the whole computations'
// through ComputeScriptExpression (any context; 1 computed, 0 not) and
// through ComputeExpression (context 0; 0 always).
enum Way { kPart, kScriptDoor, kHostDoor };

HOT_INLINE const FastProgram& ProgramOf(const ExprNode* root) {
    return *reinterpret_cast<const CompiledRoot*>(root)->Program;
}
// The first instruction of a program placed in its root's room, found
// without reading Program.
HOT_INLINE const FastInsn& RoomInsn(const ExprNode* root) {
    return *reinterpret_cast<const FastInsn*>(reinterpret_cast<const CompiledRoot*>(root)->Room + kInsnsOffset);
}

// The walk's room for the program above the frames and values s holds.
HOT_INLINE bool RoomAbove(const EvalStack& s, const FastProgram& p) {
    const int32_t depth = s.FrameIndex + static_cast<int32_t>(p.MaxDepth);
    return s.Top >= 0 && depth < kEvalMaxFrameIndex && depth < s.FrameCapacity &&
           s.Top + static_cast<int32_t>(p.MaxWalk) < s.Capacity;
}

template <Way W>
HOT_INLINE EvalStack* IdleStack(uint32_t context, const ExprNode* root) {
    // NULL too while the walk is forced (SetEvalReferenceWalk).
    // Made with at least one context, or none at all; the sizes are fixed
    // when the stacks are made (CreateEvalStacks).
    EvalStack* s = gQuickStacks;
    if (!s) [[unlikely]]
        return nullptr;
    if constexpr (W != kHostDoor) {
        if (context >= gEvalStacks.Count) [[unlikely]]
            return nullptr;
        s += context;
    }
    if ((s->Top | ~s->FrameIndex) == 0) [[likely]]
        return s;
    return RoomAbove(*s, ProgramOf(root)) ? s : nullptr;
}

// What the door returns for a computation that gave r.
template <Way W>
HOT_INLINE int64_t Returned(int64_t r) {
    return W == kHostDoor ? 0 : r;
}

// The general way, for a state the quick form does not take.
template <Way W>
[[gnu::noinline, gnu::cold]] int64_t Elsewhere(Variable* variable, uint32_t context) {
    return Returned<W>(ComputeStoredVariable(variable, W == kHostDoor ? 0 : context));
}

// A program that failed as the walk fails: the variable takes the result.
template <Way W>
[[gnu::noinline, gnu::cold]] int64_t Failed(Variable* variable, uint32_t context) {
    return Returned<W>(TakeComputation(variable, W == kHostDoor ? 0 : context, 0));
}

// The end of a computation whose root or Result still owns a block.
[[gnu::noinline, gnu::cold]] void TakeDoubleReleasing(Variable* variable, ExprNode* root, double d,
                                                      uint32_t context) {
    StoreRootDouble(root, d);
    TakeDouble(variable, d, context);
}

// The end of a computation: the root and then the variable take the number.
template <Way W>
HOT_INLINE int64_t TakeDoubleResult(Variable* variable, ExprNode* root, double d, uint32_t context) {
    if ((root->Flags & kNodeOwns) || (variable->Result.Flags & ARG_FLAG_OWNS_TEXT)) [[unlikely]] {
        TakeDoubleReleasing(variable, root, d, W == kHostDoor ? 0 : context);
        return Returned<W>(1);
    }
    root->ResultType = QY_ARG_DOUBLE;
    StoreDoubleValue(root->Value, d);
    variable->Result.Type = QY_ARG_DOUBLE;
    StoreDoubleValue(variable->Result.Value, d);
    variable->Value = d;
    return Returned<W>(1);
}
// The same in the wide writes (the program's WideStores).
template <Way W>
HOT_INLINE int64_t TakeWideResult(Variable* variable, ExprNode* root, WideDouble w, uint32_t context) {
    if ((root->Flags & kNodeOwns) || (variable->Result.Flags & ARG_FLAG_OWNS_TEXT)) [[unlikely]] {
        TakeDoubleReleasing(variable, root, Narrow(w), W == kHostDoor ? 0 : context);
        return Returned<W>(1);
    }
    root->ResultType = QY_ARG_DOUBLE;
    StoreWideValue(root->Value, w);
    variable->Result.Type = QY_ARG_DOUBLE;
    StoreWideValue(variable->Result.Value, w);
    variable->Value = Narrow(w);
    return Returned<W>(1);
}
template <Way W, bool Wide>
HOT_INLINE int64_t TakeResult(Variable* variable, ExprNode* root, double d, uint32_t context) {
    if constexpr (Wide) return TakeWideResult<W>(variable, root, Widen(d), context);
    return TakeDoubleResult<W>(variable, root, d, context);
}

// The program's first instruction, found without reading Insns.
HOT_INLINE const FastInsn& FirstInsn(const FastProgram& p) {
    return *reinterpret_cast<const FastInsn*>(reinterpret_cast<const uint8_t*>(&p) + kInsnsOffset);
}

// qyInitArg (record, 1), as the walk asks it of the host for a call's
// result and its whole-value argument; the program runs only with it
// bound (Interpret), so it is not tested again here.
HOT_INLINE void ResetResult(Arg& result) { qyInitArg(&result, 1); }

// A call failed (the function gave 0): the walk's messages and way out.
[[gnu::noinline, gnu::cold]] int32_t CallFailed(const FastProgram& p, const FastCall& c, Arg& result,
                                                 Variable* variable, uint32_t context, const double* st) {
    StoreCallFailure(variable, context, c.Fn);
    ReleaseArgText(result);
    Unwind(p, variable, st, c.TailStart, c.TailCount, c.Pos);
    return 0;
}

// A call gave something other than a plain DOUBLE: the walk's way with it.
// 1 with the number in *value, 0 failed.
[[gnu::noinline, gnu::cold]] int32_t OtherResult(const FastProgram& p, const FastCall& c, Arg& result,
                                                  Variable* variable, const double* st, double* value) {
    size_t bytes = 0;
    uint32_t written = TypedValueLayout(result.Type, &bytes);
    if (IsNumericType(written) && !(result.Flags & ARG_FLAG_OWNS_TEXT) && !c.IntNode) {
        uint8_t bytesOf[8] = {};
        std::memcpy(bytesOf, result.Value, bytes);
        *value = NumberFromValue(written, bytesOf);
        TakeNumber(*c.Call, *value);
        return 1;
    }
    Arg slot{};
    WriteTypedValue(&slot, &result);
    if (result.Flags & ARG_FLAG_OWNS_TEXT) {
        slot.Flags |= ARG_FLAG_OWNS_TEXT;
        result.Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
    int32_t taken = TakeListValue(variable, c.Call, slot);
    ReleaseArgText(slot);
    if (!taken) {
        // The node has been zeroed; the rest of the way out follows.
        Unwind(p, variable, st, c.TailStart + 1, c.TailCount - 1, c.Pos);
        return 0;
    }
    *value = ValueAs<double>(c.Call->Value);
    return 1;
}

// An INT node's call that gave a plain INT: the node converts it to its
// kind, which keeps the node's other value bytes (it owns nothing).
HOT_INLINE bool TookInt(const FastCall& c, const Arg& result) {
    if (!c.IntNode || result.Type != QY_ARG_INT || (result.Flags & ARG_FLAG_OWNS_TEXT)) return false;
    ValueSet(c.Call->Value, ValueAs<int32_t>(result.Value));
    c.Call->ResultType = QY_ARG_INT;
    return true;
}

// A call's DOUBLE result, read straight into a vector register: it is the
// next operation's operand, and a detour through a general register
// lengthens the wait after the call.
HOT_INLINE double ResultNumber(const Arg& result) {
#if defined(__x86_64__) && defined(__GNUC__)
    double v;
    __asm__("movsd %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const uint8_t(*)[sizeof(double)]>(result.Value)));
    return v;
#else
    return ValueAs<double>(result.Value);
#endif
}

// A call's result record among the context's (results: those from the
// frame the walk has open), or on context 0's idle stack its own.
template <bool IdleHost>
HOT_INLINE Arg& ResultRecord(uint8_t* results, const FastCall& c) {
    if constexpr (IdleHost) return *c.IdleResult;
    return *reinterpret_cast<Arg*>(results + c.ResultAt);
}

// The same for a one-variable call's instruction: on context 0's idle
// stack the record is at hand in the instruction.
template <bool IdleHost>
HOT_INLINE Arg& InsnResult(uint8_t* results, const FastInsn& in) {
    if constexpr (IdleHost) return *in.Result;
    return ResultRecord<false>(results, *in.Call);
}

// The call itself, its arguments in their nodes and in the block: the
// second reset, the function with the walk's stack shown, and its result
// into the call node. 1 with the number in *value, 0 failed.
template <bool Idle>
HOT_INLINE int32_t CallWithBlock(const FastProgram& p, const FastCall& c, Arg& result, const uint8_t* block,
                                 StackView& view, Variable* variable, uint32_t context, const double* st,
                                 double* value) {
    HostFunction* fn = c.Fn;
    ResetResult(result);
    result.Type = fn->ReturnType;
    ShowStack<Idle>(view, context, c.IdleFrame, c.WalkTop);
    int32_t r = fn->Entry(&result, const_cast<uint8_t*>(block));
    view.Hide();
    if (r == 0) return CallFailed(p, c, result, variable, context, st);
    if (TookInt(c, result)) {
        *value = 0.0;  // the root takes the node's value at the end
        return 1;
    }
    if (result.Type != QY_ARG_DOUBLE || (result.Flags & ARG_FLAG_OWNS_TEXT) || c.IntNode)
        return OtherResult(p, c, result, variable, st, value);
    *value = ResultNumber(result);
    TakeNumber(*c.Call, *value);
    return 1;
}

// A zero-filled result record, in five 16-byte writes (a string write
// would cost more than the whole call around it).
HOT_INLINE void ZeroArg(Arg& a) {
    static_assert(sizeof(Arg) == 80);
#if defined(__SSE2__)
    auto* at = reinterpret_cast<__m128i*>(&a);
    for (int i = 0; i < 5; ++i) _mm_storeu_si128(at + i, _mm_setzero_si128());
#else
    std::memset(static_cast<void*>(&a), 0, sizeof a);
#endif
}

// A whole-value argument as the walk passes it: its list takes the
// variable's value and type, and the block the context's record of it
// (reset by the host, then filled).
HOT_INLINE void PassWhole(const FastCall& c, uint8_t* block, uint32_t context) {
    ExprNode& arg = *c.Args;
    const Arg& from = c.ArgVar->Result;
    arg.ResultType = from.Type;
    std::memcpy(arg.Value, from.Value, sizeof arg.Value);
    Arg* record = &EvalContextData(context).Arbitrary[0];
    ResetResult(*record);
    record->Type = arg.ResultType;
    std::memcpy(ArgValueBytes(*record), arg.Value, kArgValueSize);
    record->Flags = 0;
    std::memcpy(block, &record, sizeof record);
}

// The walk resets its result record (a zeroed local) before it computes
// the arguments. The host's reset clears a record and releases what its
// Flags say it owns; the record it is given here owns nothing (see
// CallResultRecords) and so needs no write of ours first.
HOT_INLINE void BeginCall(Arg& result) { ResetResult(result); }

// RunFastProgram's part of a computation: the stack as it found it shown
// to the host, the value left in Out.
struct PartRun {
    const FastProgram* Program;
    StackView* View;
    mutable double Out;
};

// Runs the instructions, each handler going straight on to the next
// instruction's (a table of handler addresses by code); 1 with the value in
// *out, 0 failed (the walk's messages stored), -1 not run: a code this form
// has no handler for. The form without host calls keeps a small frame.
//
// Whole: a whole computation's own (FastCompute): the quick entry checks
// first (any doubt goes ComputeStoredVariable's way), the result taken at
// the end. Otherwise RunFastProgram's: on the stack it shows, the value left
// in *out.
//
// Idle: a whole computation on an idle stack (no frame open, no value on
// it: the host's every-frame case), whose frames and values are then known
// here; on any other it goes on as the general form.
//
// InRoom: the program lies in its root's room, found there without reading
// Program: the wait for the first variable's value starts one load sooner.
template <bool Host, Way W, bool Idle = false, bool InRoom = false, class... Part>
[[gnu::noinline]] int64_t Interpret(Variable* variable, ExprNode* root, uint32_t context, Part*... part) {
    static_assert(sizeof...(Part) == (W == kPart ? 1 : 0));
    constexpr bool kWhole = W != kPart;
    static_assert(kWhole || (!Idle && !InRoom));
    if constexpr (W == kHostDoor) context = 0;
    EvalStack* idle = nullptr;
    const PartRun* run = nullptr;
    if constexpr (Idle) {
        idle = gQuickStacks;
        if (!idle || (W != kHostDoor && context >= gEvalStacks.Count)) [[unlikely]]
            return Elsewhere<W>(variable, context);
        idle += context;
        if ((idle->Top | ~idle->FrameIndex) != 0) [[unlikely]]
            return Interpret<Host, W>(variable, root, context);
    } else if constexpr (kWhole) {
        idle = IdleStack<W>(context, root);
        if (!idle) [[unlikely]]
            return Elsewhere<W>(variable, context);
    } else {
        run = (part, ...);
    }
    // The program: one in its root's room is found again from the root
    // where it is needed (mostly on the way out of a failure) rather than
    // kept in a register or a spill; any other is read once.
    const FastProgram* const kept = InRoom ? nullptr : kWhole ? &ProgramOf(root) : run->Program;
    const auto program = [=]() -> const FastProgram& {
        if constexpr (InRoom)
            return *reinterpret_cast<const FastProgram*>(reinterpret_cast<const CompiledRoot*>(root)->Room);
        return *kept;
    };
    StackView view = Idle     ? StackView{*idle, -1, 0}
                     : kWhole ? StackView{*idle, idle->FrameIndex, idle->Top}
                              : *run->View;
    // The top value stays in a register; sp[-1] holds the value below it
    // (st[0] takes the first push's empty spill).
    double st[kMaxStack + 1];
    double tos;
#if defined(__x86_64__) && defined(__GNUC__)
    // The top's first value is never read (the first push spills it to
    // st[0]): no instruction gives it one.
    __asm__("" : "=x"(tos));
#else
    tos = 0.0;
#endif
    double* sp = st;
    // The calls' result records: the context's, from the frame the walk
    // would have open during the call (see CallResultRecords).
    // (On context 0's idle stack each call holds its own, IdleResult.)
    constexpr bool kIdleHost = Idle && W == kHostDoor;
    [[maybe_unused]] uint8_t* results = nullptr;

    if constexpr (Host) {
        // The host's reset is bound at start, never during a computation:
        // tested here once, its calls below go straight to it.
        if (context >= kEvalContextCount || !qyInitArg) [[unlikely]] {
            if constexpr (kWhole) return Elsewhere<W>(variable, context);
            return -1;
        }
        if constexpr (!kIdleHost) results = reinterpret_cast<uint8_t*>(gCallResults[context] + (view.FrameBase + 1));
    }
    const FastInsn* in = kWhole ? program().Entry : program().Insns;

#define FAST_OPS(M) M(0) M(1) M(2) M(3) M(4) M(5) M(6) M(7) M(8) M(9) M(10) M(11) M(12) M(13) M(14) M(15) M(16) M(17) M(18) M(19) M(20) M(21) M(22) M(23) M(24) M(25) M(26) M(27) M(28) M(29) M(30) M(31)
#define FAST_NEVER4 &&never, &&never, &&never, &&never
#define FAST_NEVER32 FAST_NEVER4, FAST_NEVER4, FAST_NEVER4, FAST_NEVER4, FAST_NEVER4, FAST_NEVER4, FAST_NEVER4, FAST_NEVER4
#define FAST_STACK(op) &&stack_##op,
#define FAST_CONST(op) &&const_##op,
#define FAST_VAR(op) &&var_##op,
#define FAST_VAR_CONST(op) &&var_const_##op,
#define FAST_VAR_VAR(op) &&var_var_##op,
#define FAST_CONST_VAR(op) &&const_var_##op,
#define FAST_STACK_END(op) &&stack_end_##op,
    static const void* const kHandlers[256] = {
        &&push_const, &&push_var, &&negate, &&logical_not, &&call_begin, &&call, &&bracket, &&call_var, &&end,
        &&push_var_other, &&check_oo, &&check_ol, &&check_ll, &&assign, &&end_from_call, &&check_oo_last,
        &&check_ol_last, &&check_ll_last, &&call_var_plain, &&call_var_plain_add, &&call_var_plain_sub,
        &&call_var_plain_mul, &&call_var_plain_div, &&never, FAST_NEVER4, FAST_NEVER4,
        FAST_OPS(FAST_STACK) FAST_OPS(FAST_CONST) FAST_OPS(FAST_VAR) FAST_OPS(FAST_VAR_CONST) FAST_OPS(FAST_VAR_VAR)
        FAST_OPS(FAST_CONST_VAR) FAST_OPS(FAST_STACK_END)};
    static_assert(kCheckLL == 12 && kAssign == 13 && kEndFromCall == 14 && kCheckLast == 15 && kCallVarPlain == 18 &&
                  kCallVarPlainConst + OP_DIV == 22 && kBinStack == 32 && kBinStackEnd == 224);
#define FAST_NEXT()                   \
    do {                              \
        ++in;                         \
        goto* kHandlers[in->Code];    \
    } while (0)

#define FAST_FAILED() return kWhole ? Failed<W>(variable, context) : 0

    goto* kHandlers[in->Code];
end_from_call:
    if constexpr (Host) {
        if constexpr (kWhole) {
            const uint64_t low = StoreRootFromCall(root);
            if (variable->Result.Flags & ARG_FLAG_OWNS_TEXT) ReleaseResultText(variable, W == kHostDoor ? 0 : context);
            variable->Result.Type = root->ResultType;
            StoreDoubleValue(variable->Result.Value, std::bit_cast<double>(low));
            variable->Value = std::bit_cast<double>(low);
            return Returned<W>(1);
        } else {
            return 1;  // RunFastProgram takes the node's value
        }
    }
    goto never;
end:
    if constexpr (kWhole) {
        // (The wide writes measured no faster behind a whole program.)
        return TakeDoubleResult<W>(variable, root, tos, context);
    } else {
        run->Out = tos;
        return 1;
    }
    // The variables' types and messages, then the nodes; the last check
    // goes on to the program's first instruction, found from the program's
    // address rather than read from the check (the program's first reads
    // wait on one load fewer).
#define FAST_CHECK(owner1, owner2, next)                                                                             \
    if ((in->Var->Result.Type ^ in->Type) | (in->Var2->Result.Type ^ in->Type2) |                                   \
        reinterpret_cast<uintptr_t>(in->Var->ErrorText) | reinterpret_cast<uintptr_t>(in->Var2->ErrorText) |        \
        NodeDoubts<owner1, owner2>(*in)) [[unlikely]]                                                               \
        goto doubt;                                                                                                  \
    in = next;                                                                                                       \
    goto* kHandlers[in->Code];
#define FAST_FIRST (&FirstInsn(program()))
check_oo:
    FAST_CHECK(true, true, in + 1)
check_ol:
    FAST_CHECK(true, false, in + 1)
check_ll:
    FAST_CHECK(false, false, in + 1)
check_oo_last:
    FAST_CHECK(true, true, FAST_FIRST)
check_ol_last:
    FAST_CHECK(true, false, FAST_FIRST)
check_ll_last:
    FAST_CHECK(false, false, FAST_FIRST)
#undef FAST_FIRST
#undef FAST_CHECK
push_const:
    *sp++ = tos;
    tos = in->K;
    FAST_NEXT();
push_var:
    *sp++ = tos;
    tos = ReadVar(*in);
    FAST_NEXT();
assign:
    // The target: a text it would give up, or the variable computed, is
    // the walk's; nothing the program did so far is seen elsewhere.
    if ((in->Var->Result.Flags & ARG_FLAG_OWNS_TEXT) || in->Var == variable) [[unlikely]]
        goto doubt;
    in->Node->ResultType = in->Type2;
    AssignNumber(in->Var, tos);
    FAST_NEXT();
push_var_other:
    *sp++ = tos;
    in->Node->ResultType = in->Type;
    tos = ReadNumber(in->Read, in->Var->Result.Value);
    FAST_NEXT();
negate:
    NumericUnary(OP_NEGATE, tos, tos);
    FAST_NEXT();
logical_not:
    NumericUnary(OP_NOT, tos, tos);
    FAST_NEXT();

    // Each binary operator in its six forms; codes of operators a program
    // never computes lead nowhere.
#define FAST_FORM(form, op, step)                                                   \
    form##_##op : if constexpr (IsProgramBinary(op)) {                              \
        step;                                                                       \
        FAST_NEXT();                                                                \
    }                                                                               \
    else goto never;
#define FAST_FORMS(op)                                                              \
    FAST_FORM(stack, op, tos = Bin<op>(*--sp, tos))                                 \
    FAST_FORM(const, op, tos = Bin<op>(tos, in->K))                                 \
    FAST_FORM(var, op, tos = Bin<op>(tos, ReadVar(*in)))                            \
    FAST_FORM(var_const, op, (*sp++ = tos, tos = Fused<kBinVarConst, op>(*in)))     \
    FAST_FORM(var_var, op, (*sp++ = tos, tos = Fused<kBinVarVar, op>(*in)))         \
    FAST_FORM(const_var, op, (*sp++ = tos, tos = Fused<kBinConstVar, op>(*in)))     \
    stack_end_##op : if constexpr (IsProgramBinary(op)) {                           \
        tos = Bin<op>(*--sp, tos);                                                  \
        goto end;                                                                   \
    }                                                                               \
    else goto never;
    FAST_OPS(FAST_FORMS)

call_begin:
    if constexpr (Host) {
        BeginCall(ResultRecord<kIdleHost>(results, *in->Call));
        FAST_NEXT();
    }
    goto never;
call_var:
    if constexpr (Host) {
        *sp++ = tos;
        const FastCall& c = *in->Call;
        Arg& result = ResultRecord<kIdleHost>(results, c);
        BeginCall(result);
        alignas(16) double block[2];
        block[0] = ReadVar(*in);
        TakeNumber(*c.Args, block[0]);
        if (c.Packed) c.Args->Align = 0;
        double value;
        if (!CallWithBlock<Idle>(program(), c, result, reinterpret_cast<const uint8_t*>(block), view, variable,
                                 context, st, &value))
            FAST_FAILED();
        tos = value;
        FAST_NEXT();
    }
    goto never;
    // call_var's steps where the node takes a plain DOUBLE and the block is
    // not packed; the call's record is read again from the instruction
    // after each host call, rather than kept across it. then: what follows
    // a plain DOUBLE result (in still at the call).
#define FAST_CALL_VAR_PLAIN(then)                                                                   \
    if constexpr (Host) {                                                                           \
        *sp = tos; /* the push counted after the call: sp is kept across it */                      \
        BeginCall(InsnResult<kIdleHost>(results, *in));                                             \
        alignas(16) double block[2];                                                                \
        block[0] = ReadVar(*in);                                                                    \
        TakeNumber(*in->Call->Args, block[0]);                                                      \
        ResetResult(InsnResult<kIdleHost>(results, *in));                                           \
        {                                                                                           \
            const FastCall& c = *in->Call;                                                          \
            InsnResult<kIdleHost>(results, *in).Type = c.Fn->ReturnType;                            \
            ShowStack<Idle>(view, context, c.IdleFrame, c.WalkTop);                                 \
        }                                                                                           \
        const int32_t r = in->Call->Fn->Entry(&InsnResult<kIdleHost>(results, *in), block);         \
        view.Hide();                                                                                \
        const FastCall& c = *in->Call;                                                              \
        Arg& result = InsnResult<kIdleHost>(results, *in);                                          \
        ++sp;                                                                                       \
        if (r == 0) [[unlikely]] {                                                                  \
            CallFailed(program(), c, result, variable, context, st);                                \
            FAST_FAILED();                                                                          \
        }                                                                                           \
        if (result.Type != QY_ARG_DOUBLE || (result.Flags & ARG_FLAG_OWNS_TEXT)) [[unlikely]] {     \
            double value;                                                                           \
            if (!OtherResult(program(), c, result, variable, st, &value)) FAST_FAILED();            \
            tos = value;                                                                            \
            FAST_NEXT();                                                                            \
        }                                                                                           \
        tos = ResultNumber(result);                                                                 \
        TakeNumber(*c.Call, tos);                                                                   \
        then;                                                                                       \
    }                                                                                               \
    goto never;
    // The fused arithmetic: the constant operator's own step, then past it.
#define FAST_THEN_CONST(op)             \
    do {                                \
        tos = Bin<op>(tos, in[1].K);    \
        in += 2;                        \
        goto* kHandlers[in->Code];      \
    } while (0)
call_var_plain:
    FAST_CALL_VAR_PLAIN(FAST_NEXT())
call_var_plain_add:
    FAST_CALL_VAR_PLAIN(FAST_THEN_CONST(OP_ADD))
call_var_plain_sub:
    FAST_CALL_VAR_PLAIN(FAST_THEN_CONST(OP_SUB))
call_var_plain_mul:
    FAST_CALL_VAR_PLAIN(FAST_THEN_CONST(OP_MUL))
call_var_plain_div:
    FAST_CALL_VAR_PLAIN(FAST_THEN_CONST(OP_DIV))
#undef FAST_THEN_CONST
#undef FAST_CALL_VAR_PLAIN
call:
    if constexpr (Host) {
        const FastCall& c = *in->Call;
        Arg& result = ResultRecord<kIdleHost>(results, c);
        *sp++ = tos;  // the arguments lie in memory, in order
        sp -= c.ArgCount;
        if (c.ArgCount == 0) {
            // No arguments: one reset, an empty block, and the function's word is not asked.
            ZeroArg(result);
            ResetResult(result);
            result.Type = c.Fn->ReturnType;
            alignas(16) uint8_t none[16] = {};
            ShowStack<Idle>(view, context, c.IdleFrame, c.WalkTop);
            c.Fn->Entry(&result, none);
            view.Hide();
            double value;
            if (TookInt(c, result)) {
                value = 0.0;
            } else if (result.Type == QY_ARG_DOUBLE && !(result.Flags & ARG_FLAG_OWNS_TEXT) && !c.IntNode) {
                value = ValueAs<double>(result.Value);
                TakeNumber(*c.Call, value);
            } else if (!OtherResult(program(), c, result, variable, st, &value)) {
                FAST_FAILED();
            }
            tos = value;
            FAST_NEXT();
        }
        if (c.Resets) BeginCall(result);
        alignas(16) uint8_t block[kMaxArgs * sizeof(double)];
        if (c.WholeArg) {
            PassWhole(c, block, context);
        } else {
            for (uint32_t j = 0; j < c.ArgCount; ++j) {
                TakeNumber(c.Args[j], sp[j]);
                if (c.Packed) c.Args[j].Align = 0;
            }
            std::memcpy(block, sp, sizeof(double) * c.ArgCount);
        }
        double value;
        if (!CallWithBlock<Idle>(program(), c, result, block, view, variable, context, st, &value)) FAST_FAILED();
        tos = value;
        FAST_NEXT();
    }
    goto never;
bracket:
    if constexpr (Host) {
        const FastBracket& b = *in->Bracket;
        double time;
        if (b.Time) {
            time = tos;
            TakeNumber(*b.Time, time);
        } else {
            *sp++ = tos;
            time = dAnim_Clock ? *dAnim_Clock : 0.0;
        }
        double v = 0.0;
        if (b.Reads && GetChannels) {
            double* channels = EvalContextData(context).Bracket;
            channels[0] = channels[1] = channels[2] = 0.0;
            ShowStack<Idle>(view, context, b.IdleFrame, b.WalkTop);
            GetChannels(b.Item, b.Group, time, channels);
            view.Hide();
            v = channels[b.Component];
        }
        tos = v;
        FAST_NEXT();
    }
    goto never;
doubt:
never:
    if constexpr (kWhole) return Elsewhere<W>(variable, context);
    return -1;
#undef FAST_FAILED
#undef FAST_FORMS
#undef FAST_FORM
#undef FAST_NEXT
#undef FAST_STACK_END
#undef FAST_CONST_VAR
#undef FAST_VAR_VAR
#undef FAST_VAR_CONST
#undef FAST_VAR
#undef FAST_CONST
#undef FAST_STACK
#undef FAST_NEVER32
#undef FAST_NEVER4
#undef FAST_OPS
}

// A root without a program (or whose program the quick forms do not take).
template <Way W>
int64_t ComputeWithoutProgram(Variable* variable, ExprNode*, uint32_t context) {
    return Returned<W>(ComputeStoredVariable(variable, W == kHostDoor ? 0 : context));
}

// The root list is one constant (folded or written so).
template <Way W, bool Wide>
int64_t ComputeConstant(Variable* variable, ExprNode* root, uint32_t context) {
    if (!IdleStack<W>(context, root)) [[unlikely]]
        return Elsewhere<W>(variable, context);
    return TakeResult<W, Wide>(variable, root, FirstInsn(ProgramOf(root)).K, context);
}

// The root list is one variable: its whole value and type.
template <Way W>
int64_t ComputeVariableAlone(Variable* variable, ExprNode* root, uint32_t context) {
    const FastProgram& p = ProgramOf(root);
    const FastInsn& in = FirstInsn(p);
    if (!IdleStack<W>(context, root) || !VariableReady<true>(in.Var, in.Type)) [[unlikely]]
        return Elsewhere<W>(variable, context);
    in.Node->ResultType = in.Type;
    StoreRootVariable(root, p.Vars[0]);
    TakeRootNumber(variable, root, W == kHostDoor ? 0 : context);
    return Returned<W>(1);
}

// The root list is one operator over DOUBLE variables and constants. A
// variable after the first is read under the root's check (SingleShape),
// which the quick form makes DOUBLE.
template <Way W, uint32_t Code, bool Wide>
int64_t ComputeSingle(Variable* variable, ExprNode* root, uint32_t context) {
    constexpr uint32_t kOp = Code % 32, kForm = Code - kOp;
    const FastInsn& in = RoomInsn(root);
    if (!IdleStack<W>(context, root) || !VariableReady<true>(in.Var, QY_ARG_DOUBLE) ||
        (kForm == kBinVarVar && !VariableReady<true>(in.Var2, QY_ARG_DOUBLE)) ||
        (kForm != kBinVarConst && root->ResultType != QY_ARG_DOUBLE)) [[unlikely]]
        return Elsewhere<W>(variable, context);
    // SingleShape made the reads DOUBLE: the node types written are that.
    if constexpr (Wide) return TakeWideResult<W>(variable, root, FusedWide<kForm, kOp>(in), context);
    return TakeDoubleResult<W>(variable, root, Fused<kForm, kOp, true>(in), context);
}

// The two doors' computations of a program.
struct Computations {
    FastCompute Script, Host;
};
template <uint32_t Code, bool Wide>
constexpr Computations SingleFor() {
    if constexpr (IsProgramBinary(Code % 32))
        return {&ComputeSingle<kScriptDoor, Code, Wide>, &ComputeSingle<kHostDoor, Code, Wide>};
    return {nullptr, nullptr};
}
template <bool Wide, uint32_t... I>
constexpr std::array<Computations, sizeof...(I)> SingleTable(std::integer_sequence<uint32_t, I...>) {
    return {{SingleFor<kBinVarConst + I, Wide>()...}};
}
// Indexed by code - kBinVarConst: the fused forms of every operator, in
// the plain writes and in the wide ones.
using SingleCodes = std::make_integer_sequence<uint32_t, kBinConstVar + 32 - kBinVarConst>;
constexpr auto kSingles = SingleTable<false>(SingleCodes{});
constexpr auto kSinglesWide = SingleTable<true>(SingleCodes{});

// One operator over DOUBLE variables, with the checks ComputeSingle makes
// of the lists: none, or the root's result type; the program in the
// root's room.
bool SingleShape(const FastProgram& p, const ExprNode* root) {
    if (reinterpret_cast<const uint8_t*>(&p) != reinterpret_cast<const CompiledRoot*>(root)->Room) return false;
    const FastInsn& in = FirstInsn(p);
    uint32_t form = in.Code - in.Code % 32;
    if (p.OwnerCount || in.Type != QY_ARG_DOUBLE || (form == kBinVarVar && in.Type2 != QY_ARG_DOUBLE)) return false;
    if (form == kBinVarConst) return p.ListCount == 0;
    return p.ListCount == 1 && p.Lists[0] == root;
}

Computations ComputationsFor(const FastProgram* p, const ExprNode* root) {
    if (!p) return {&ComputeWithoutProgram<kScriptDoor>, &ComputeWithoutProgram<kHostDoor>};
    if (p->CallsHost) {
        if (reinterpret_cast<const uint8_t*>(p) == reinterpret_cast<const CompiledRoot*>(root)->Room)
            return {&Interpret<true, kScriptDoor, true, true>, &Interpret<true, kHostDoor, true, true>};
        return {&Interpret<true, kScriptDoor, true>, &Interpret<true, kHostDoor, true>};
    }
    if (p->FinalFromVar) {
        if (p->OwnerCount || p->ListCount) return {&ComputeWithoutProgram<kScriptDoor>, &ComputeWithoutProgram<kHostDoor>};
        return {&ComputeVariableAlone<kScriptDoor>, &ComputeVariableAlone<kHostDoor>};
    }
    if (p->InsnCount == 1) {
        uint32_t code = FirstInsn(*p).Code;
        if (code == kPushConst && !p->OwnerCount && !p->ListCount) {
            if (p->WideStores) return {&ComputeConstant<kScriptDoor, true>, &ComputeConstant<kHostDoor, true>};
            return {&ComputeConstant<kScriptDoor, false>, &ComputeConstant<kHostDoor, false>};
        }
        if (code >= kBinVarConst && code - kBinVarConst < kSingles.size() && kSingles[code - kBinVarConst].Script &&
            SingleShape(*p, root))
            return (p->WideStores ? kSinglesWide : kSingles)[code - kBinVarConst];
    }
    return {&Interpret<false, kScriptDoor>, &Interpret<false, kHostDoor>};
}

void SetComputations(CompiledRoot* record) {
    Computations c = ComputationsFor(record->Program, &record->Node);
    record->Compute = c.Script;
    record->ComputeForHost = c.Host;
}

}  // namespace

ExprNode* NewCompiledRoot() {
    auto* root = static_cast<CompiledRoot*>(HostAllocBlock(1, sizeof(CompiledRoot)));
    if (!root) return nullptr;
    root->Node.Pad32 = kCompiledRootTag;
    SetComputations(root);
    return &root->Node;
}

void ReleaseFastProgram(ExprNode* root) {
    if (!root || root->Pad32 != kCompiledRootTag) return;
    auto* record = reinterpret_cast<CompiledRoot*>(root);
    if (reinterpret_cast<uint8_t*>(record->Program) != record->Room) HostFreeBlock(record->Program);
    record->Program = nullptr;
    SetComputations(record);
}

void BuildFastProgram(ExprNode* root, const Variable* owner) {
    if (!root || root->Pad32 != kCompiledRootTag) return;
    ReleaseFastProgram(root);
    if (gReferenceWalk) return;
    // Kept warm per thread; static TLS, which the sanitizers' leak scan reads
    // with the thread.
    [[gnu::tls_model("initial-exec")]] thread_local BuildLists lists;
    Builder builder(root, lists);
    if (!builder.Build() || !builder.Fits()) return;
    auto* record = reinterpret_cast<CompiledRoot*>(root);
    FastProgram* p = builder.Make({record->Room, sizeof record->Room});
    // Where the records lie is known now and stays: the wide writes are
    // chosen when neither value area would have one straddle a page.
    if (p && owner) p->WideStores = WideValueFits(root->Value) && WideValueFits(owner->Result.Value);
    record->Program = p;
    SetComputations(record);
}

void SetEvalReferenceWalk(bool on) {
    gReferenceWalk = on;
    SetQuickStacksRefused(on);
}
bool EvalReferenceWalk() { return gReferenceWalk; }

int32_t RunFastProgram(const FastProgram& p, Variable* variable, ExprNode* root, uint32_t context) {
    if (gReferenceWalk || !gEvalStacks.Stacks || context >= gEvalStacks.Count) return -1;
    EvalStack& s = gEvalStacks.Stacks[context];
    const int32_t frameBase = s.FrameIndex, topBase = s.Top;
    if (!RoomAbove(s, p)) return -1;
    if (!EntryChecks(p, variable)) return -1;
    StackView view{s, frameBase, topBase};
    PartRun run{&p, &view, 0.0};
    int64_t r = p.CallsHost ? Interpret<true, kPart>(variable, root, context, &run)
                            : Interpret<false, kPart>(variable, root, context, &run);
    if (r != 1) return static_cast<int32_t>(r);
    if (p.FinalFromVar)
        StoreRootVariable(root, p.Vars[0]);
    else if (p.FinalFromCall)
        StoreRootFromCall(root);
    else
        StoreRootDouble(root, run.Out);
    return 1;
}
