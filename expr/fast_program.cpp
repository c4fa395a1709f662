#include "expr/fast_program.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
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

struct FastInsn {
    uint8_t Code;
    uint8_t Read;     // how the variable's value reads as a number
    uint16_t Pad16;
    uint32_t Index;   // variable reference (the left operand's when two are), call or bracket
    union {
        double K;         // a constant operand
        uint32_t Index2;  // the right operand's variable reference
    };
    // The variable read, at hand: its value area, its node, the type.
    const uint8_t* Src;
    ExprNode* Node;
    uint32_t Type;
    uint32_t Pad32;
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
struct FastNodeCheck {
    ExprNode* Node;
    uint8_t Scalar;   // 1: its ResultType must be a scalar type; 0: it must own nothing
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
    uint32_t Level;       // which result record (call nesting)
    uint32_t FrameOffset; // frames the walk has open during the call
    uint32_t WalkTop;     // values the walk has on its stack then
    uint32_t TailStart;   // failure steps: zero the call node first
    uint32_t TailCount;
    uint32_t Pos;
    uint8_t Packed;
};

struct FastBracket {
    ObjectRecord* Item;
    ExprNode* Time;       // the '@' list, or NULL: the animation clock
    int32_t Group;
    uint32_t Component;
    uint32_t FrameOffset;
    uint32_t WalkTop;
    uint8_t Reads;        // a channel code that reads, and an item
};

struct FastProgram {
    uint32_t InsnCount, VarCount, CheckCount, NodeCheckCount, CallCount, BracketCount, StepCount;
    uint32_t MaxDepth;    // deepest frame the walk opens, counted from the root's (0)
    uint32_t MaxWalk;     // most values the walk holds at once
    uint8_t FinalFromVar; // the root list is one variable: its whole value and type
    uint8_t CallsHost;    // host functions or channel reads
    const FastInsn* Insns;
    const FastVar* Vars;
    const FastCheck* Checks;
    const FastNodeCheck* NodeChecks;
    const FastCall* Calls;
    const FastBracket* Brackets;
    const FastStep* Steps;
};

namespace {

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

// Instruction codes. Binary operators come in three forms by where the
// right operand is: on the stack, a constant, a variable.
constexpr uint32_t kPushConst = 0;
constexpr uint32_t kPushVar = 1;
constexpr uint32_t kUnaryNegate = 2;
constexpr uint32_t kUnaryNot = 3;
constexpr uint32_t kCallBegin = 4;
constexpr uint32_t kCall = 5;
constexpr uint32_t kBracket = 6;
constexpr uint32_t kBinStack = 32;                // left and right on the stack
constexpr uint32_t kBinConst = kBinStack + 32;    // left on the stack, right a constant
constexpr uint32_t kBinVar = kBinConst + 32;      // left on the stack, right a variable
constexpr uint32_t kBinVarConst = kBinVar + 32;   // a variable and a constant, pushed
constexpr uint32_t kBinVarVar = kBinVarConst + 32;  // two variables, pushed
constexpr uint32_t kBinConstVar = kBinVarVar + 32;  // a constant and a variable, pushed

// ---- building ----------------------------------------------------------------

struct Shadow {
    bool IsConst;
    double K;
};

class Builder {
public:
    explicit Builder(ExprNode* root) : root_(root) {}

    bool Build() {
        if (root_->Kind != QY_ARG_EXPRESSION) return false;
        std::vector<FastStep> exit{Step(kStepZero, root_)};
        if (!List(root_, 0, exit)) return false;
        finalFromVar_ = insns_.size() == 1 && insns_[0].Code == kPushVar && root_->ChildCount == 1;
        return true;
    }

    FastProgram* Make() const;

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
    void MustOwnNothing(ExprNode* node) { nodeChecks_.push_back({node, 0}); }

    bool List(ExprNode* list, uint32_t depth, const std::vector<FastStep>& exit) {
        Depth(depth);
        if (!list->Children || list->ChildCount == 0) return false;
        uint32_t local = 0;
        bool laterVariable = false;
        for (uint32_t i = 0; i < list->ChildCount; ++i) {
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
        if (laterVariable) nodeChecks_.push_back({list, 1});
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
        Emit(kPushVar, at);
        FastInsn& in = insns_.back();
        in.Src = v->Result.Value;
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
                fused.Index2 = last.Index;
            } else {
                fused.Code = static_cast<uint8_t>(kBinConstVar + op);
                fused.Index = last.Index;
                fused.Src = last.Src;
                fused.Node = last.Node;
                fused.Type = last.Type;
                fused.Read = last.Read;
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
        } else if (last.Code == kPushVar) {
            last.Code = static_cast<uint8_t>(kBinVar + op);
        } else {
            Emit(kBinStack + op);
        }
        return true;
    }

    bool Call(ExprNode& call, uint32_t depth, const std::vector<FastStep>& exit) {
        if (call.Kind != QY_ARG_DOUBLE) return false;
        ExprNode& record = call.Children[0];
        if (record.Kind != QY_ARG_FUNCTION) return false;
        auto* fn = NodePointer<HostFunction>(record);
        if (!fn || !fn->Entry || (fn->Flags & HOST_FUNCTION_SELECT) || fn->ReturnType != QY_ARG_DOUBLE) return false;
        uint32_t argCount = record.ChildCount;
        if (argCount > kMaxArgs || (argCount && !record.Children) || nesting_ >= kMaxCallNesting) return false;
        MustOwnNothing(&call);
        uint32_t level = nesting_++;
        maxNesting_ = std::max(maxNesting_, nesting_);
        // The call node's list is a frame of its own.
        Depth(depth + 1);
        std::vector<FastStep> tail{Step(kStepZero, &call), Step(kStepMessage, nullptr, SubListFailureMessage(call.Kind))};
        tail.insert(tail.end(), exit.begin(), exit.end());
        uint32_t index = static_cast<uint32_t>(calls_.size());
        calls_.push_back(FastCall{});
        if (argCount) Emit(kCallBegin, index);
        uint32_t firstArg = static_cast<uint32_t>(shadow_.size());
        for (uint32_t j = 0; j < argCount; ++j) {
            ExprNode& arg = record.Children[j];
            if (arg.Kind != QY_ARG_DOUBLE || !arg.ChildCount || (arg.Flags & NODE_CALL)) return false;
            MustOwnNothing(&arg);
            std::vector<FastStep> argExit;
            for (uint32_t k = 0; k < j; ++k)
                argExit.push_back(Step(kStepStore, &record.Children[k], nullptr, static_cast<uint16_t>(firstArg + k)));
            argExit.push_back(Step(kStepZero, &arg));
            argExit.push_back(Step(kStepMessage, nullptr, ArgumentFailureMessage()));
            argExit.insert(argExit.end(), tail.begin(), tail.end());
            if (!List(&arg, depth + 2, argExit)) return false;
            --walk_;  // the argument's value has gone into its node
        }
        for (uint32_t j = 0; j < argCount; ++j) shadow_.pop_back();
        FastCall c{};
        c.Fn = fn;
        c.Call = &call;
        c.Args = record.Children;
        c.ArgCount = argCount;
        c.Level = level;
        c.FrameOffset = depth + 2;
        c.WalkTop = walk_;
        c.TailStart = static_cast<uint32_t>(steps_.size());
        c.TailCount = static_cast<uint32_t>(tail.size());
        c.Pos = static_cast<uint32_t>(insns_.size());
        c.Packed = (fn->Flags & HOST_FUNCTION_PACKED) ? 1 : 0;
        steps_.insert(steps_.end(), tail.begin(), tail.end());
        calls_[index] = c;
        Emit(kCall, index);
        Push(false);
        --nesting_;
        return true;
    }

    bool Bracket(ExprNode& node, uint32_t depth, const std::vector<FastStep>& exit) {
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
            std::vector<FastStep> atExit{Step(kStepZero, &at),
                                         Step(kStepMessage, nullptr, BracketTimeFailureMessage())};
            atExit.insert(atExit.end(), exit.begin(), exit.end());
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
        b.FrameOffset = depth + 1;
        b.WalkTop = walk_;
        Emit(kBracket, static_cast<uint32_t>(brackets_.size()));
        brackets_.push_back(b);
        Push(false);
        return true;
    }

    ExprNode* root_;
    std::vector<FastInsn> insns_;
    std::vector<FastVar> vars_;
    std::vector<FastCheck> checks_;
    std::vector<FastNodeCheck> nodeChecks_;
    std::vector<FastCall> calls_;
    std::vector<FastBracket> brackets_;
    std::vector<FastStep> steps_;
    std::vector<Shadow> shadow_;
    uint32_t walk_ = 0, maxWalk_ = 0, maxDepth_ = 0, maxStack_ = 0, nesting_ = 0, maxNesting_ = 0;
    bool finalFromVar_ = false;

public:
    bool Fits() const { return maxStack_ <= kMaxStack && maxNesting_ <= kMaxCallNesting; }
};

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

template <class T>
const T* Place(uint8_t*& at, const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    auto* out = reinterpret_cast<T*>(at);
    std::memcpy(static_cast<void*>(out), items.data(), sizeof(T) * items.size());
    at += Align8(sizeof(T) * items.size());
    return out;
}

FastProgram* Builder::Make() const {
    size_t size = Align8(sizeof(FastProgram)) + Align8(sizeof(FastInsn) * insns_.size()) +
                  Align8(sizeof(FastVar) * vars_.size()) + Align8(sizeof(FastCheck) * checks_.size()) +
                  Align8(sizeof(FastNodeCheck) * nodeChecks_.size()) + Align8(sizeof(FastCall) * calls_.size()) +
                  Align8(sizeof(FastBracket) * brackets_.size()) + Align8(sizeof(FastStep) * steps_.size());
    auto* block = static_cast<uint8_t*>(HostAllocBlock(1, size));
    if (!block) return nullptr;
    auto* p = new (block) FastProgram{};
    uint8_t* at = block + Align8(sizeof(FastProgram));
    p->InsnCount = static_cast<uint32_t>(insns_.size());
    p->VarCount = static_cast<uint32_t>(vars_.size());
    p->CheckCount = static_cast<uint32_t>(checks_.size());
    p->NodeCheckCount = static_cast<uint32_t>(nodeChecks_.size());
    p->CallCount = static_cast<uint32_t>(calls_.size());
    p->BracketCount = static_cast<uint32_t>(brackets_.size());
    p->StepCount = static_cast<uint32_t>(steps_.size());
    p->MaxDepth = maxDepth_;
    p->MaxWalk = maxWalk_;
    p->FinalFromVar = finalFromVar_ ? 1 : 0;
    p->CallsHost = (calls_.empty() && brackets_.empty()) ? 0 : 1;
    p->Insns = Place(at, insns_);
    p->Vars = Place(at, vars_);
    p->Checks = Place(at, checks_);
    p->NodeChecks = Place(at, nodeChecks_);
    p->Calls = Place(at, calls_);
    p->Brackets = Place(at, brackets_);
    p->Steps = Place(at, steps_);
    return p;
}

// ---- running -------------------------------------------------------------------

inline double ReadNumber(uint8_t read, const uint8_t* v) {
    switch (read) {
        case kReadDouble: return ValueAs<double>(v);
        case kReadChar: return static_cast<double>(v[0]);
        case kReadInt: return static_cast<double>(ValueAs<int32_t>(v));
        case kReadFloat: return static_cast<double>(ValueAs<float>(v));
        default: return static_cast<double>(ValueAs<int64_t>(v));
    }
}

inline double ReadVar(const FastVar& ref) {
    ref.Node->ResultType = ref.Type;
    return ReadNumber(ref.Read, ref.Var->Result.Value);
}
inline double ReadVar(const FastInsn& in) {
    in.Node->ResultType = in.Type;
    return ReadNumber(in.Read, in.Src);
}

template <uint32_t Op>
inline double Bin(double l, double r) {
    double out = 0.0;
    NumericBinary(Op, l, r, out);
    return out;
}

// A value area holding one double and zeros, written eight bytes at a time
// as the caller reads it back.
inline void StoreDoubleValue(uint8_t* value, double d) {
    ValueSet(value, d);
    ValueSet<uint64_t>(value + 8, 0);
    ValueSet<uint64_t>(value + 16, 0);
    ValueSet<uint64_t>(value + 24, 0);
}

// A list node that the walk finishes with a number: the node converts it
// to its kind (DOUBLE) and that becomes its result type.
inline void TakeNumber(ExprNode& node, double v) {
    ValueSet(node.Value, v);
    node.ResultType = QY_ARG_DOUBLE;
}

// What the walk's stack looks like while the host is called: its frames
// open and its values on the slots (a nested computation on this context
// begins above them and must find no text there).
struct StackView {
    EvalStack& S;
    int32_t FrameBase, TopBase;
    void Show(uint32_t frameOffset, uint32_t walkTop) {
        S.FrameIndex = FrameBase + static_cast<int32_t>(frameOffset);
        S.Top = TopBase + static_cast<int32_t>(walkTop);
        for (uint32_t i = 1; i <= walkTop; ++i) {
            Arg& slot = S.Slots[TopBase + static_cast<int32_t>(i)];
            slot.Type = QY_ARG_DOUBLE;
            slot.Flags = 0;
        }
    }
    void Hide() {
        S.FrameIndex = FrameBase;
        S.Top = TopBase;
    }
};

// The walk's way out of a failure at instruction failPos: the lists still
// open get the result types their variable reads gave them, finished
// argument lists their values, and the nodes are zeroed and the messages
// stored in the walk's order.
void Unwind(const FastProgram& p, Variable* variable, const double* stack, uint32_t start, uint32_t count,
            uint32_t failPos) {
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
inline bool Invalid(const Variable* v) {
    if (!v || !v->ErrorText) return false;
    uint32_t level = v->Flags & VARIABLE_ERROR_MASK;
    return level == ERROR_COMPILE || level == ERROR_RUNTIME;
}

inline bool EntryChecks(const FastProgram& p, Variable* variable) {
    if (p.VarCount && Invalid(variable)) return false;
    for (uint32_t i = 0; i < p.CheckCount; ++i) {
        const FastCheck& c = p.Checks[i];
        if (c.Var->Result.Type != c.Type || Invalid(c.Var)) return false;
    }
    for (uint32_t i = 0; i < p.NodeCheckCount; ++i) {
        const FastNodeCheck& c = p.NodeChecks[i];
        if (c.Scalar) {
            if (!(ArgTypeClassOf(c.Node->ResultType) & ARG_CLASS_SCALAR)) return false;
        } else if (c.Node->Flags & (NODE_OWNS_VALUE | NODE_OWNS_TEXT | NODE_OWNS_ARRAY_DATA)) {
            return false;
        }
    }
    return true;
}

// Runs the instructions; 1 with the value in *out, 0 failed (the walk's
// messages stored). The form without host calls keeps a small frame.
template <bool Host>
[[gnu::always_inline]] inline int32_t Interpret(const FastProgram& p, Variable* variable, uint32_t context, StackView& view, double* out) {
    // The top value stays in a register; st[k + 1] holds stack position k
    // below it (st[0] takes the first push's empty spill).
    double st[kMaxStack + 1];
    double tos = 0.0;
    [[maybe_unused]] Arg results[Host ? kMaxCallNesting : 1];
    uint32_t sp = 0;
    const FastInsn* code = p.Insns;
    for (uint32_t pc = 0; pc < p.InsnCount; ++pc) {
        const FastInsn& in = code[pc];
        switch (in.Code) {
            case kPushConst: st[sp++] = tos; tos = in.K; break;
            case kPushVar: st[sp++] = tos; tos = ReadVar(in); break;
            case kUnaryNegate: NumericUnary(OP_NEGATE, tos, tos); break;
            case kUnaryNot: NumericUnary(OP_NOT, tos, tos); break;
#define FAST_BINARY(op)                                                                    \
    case kBinStack + op: tos = Bin<op>(st[--sp], tos); break;                              \
    case kBinConst + op: tos = Bin<op>(tos, in.K); break;                                  \
    case kBinVar + op: tos = Bin<op>(tos, ReadVar(in)); break;                             \
    case kBinVarConst + op: st[sp++] = tos; tos = Bin<op>(ReadVar(in), in.K); break;         \
    case kBinConstVar + op: {                                                                 \
        double r = ReadVar(in);                                                               \
        st[sp++] = tos;                                                                       \
        tos = Bin<op>(in.K, r);                                                               \
        break;                                                                                \
    }                                                                                         \
    case kBinVarVar + op: {                                                                   \
        double l = ReadVar(in);                                                               \
        double r = ReadVar(p.Vars[in.Index2]);                                                \
        st[sp++] = tos;                                                                       \
        tos = Bin<op>(l, r);                                                                  \
        break;                                                                                \
    }
            FAST_BINARY(OP_ADD)
            FAST_BINARY(OP_SUB)
            FAST_BINARY(OP_MUL)
            FAST_BINARY(OP_DIV)
            FAST_BINARY(OP_POW)
            FAST_BINARY(OP_BIT_AND)
            FAST_BINARY(OP_BIT_OR)
            FAST_BINARY(OP_SHL)
            FAST_BINARY(OP_SHR)
            FAST_BINARY(OP_MOD)
            FAST_BINARY(OP_GREATER)
            FAST_BINARY(OP_LESS)
            FAST_BINARY(OP_EQUAL)
            FAST_BINARY(OP_GREATER_EQUAL)
            FAST_BINARY(OP_LESS_EQUAL)
            FAST_BINARY(OP_NOT_EQUAL)
            FAST_BINARY(OP_AND)
            FAST_BINARY(OP_OR)
#undef FAST_BINARY
            case kCallBegin: {
                if constexpr (!Host) return -1;
                // The walk resets its result record before it computes the arguments.
                Arg& result = results[p.Calls[in.Index].Level];
                std::memset(static_cast<void*>(&result), 0, sizeof result);
                ResetHostArg(&result);
                break;
            }
            case kCall: {
                if constexpr (!Host) return -1;
                const FastCall& c = p.Calls[in.Index];
                HostFunction* fn = c.Fn;
                Arg& result = results[c.Level];
                alignas(16) uint8_t block[kMaxArgs * sizeof(double)];
                st[sp++] = tos;  // the arguments lie in memory, in order
                sp -= c.ArgCount;
                if (c.ArgCount == 0) {
                    std::memset(static_cast<void*>(&result), 0, sizeof result);
                    ResetHostArg(&result);
                    result.Type = fn->ReturnType;
                    std::memset(block, 0, 16);
                    view.Show(c.FrameOffset, c.WalkTop);
                    fn->Entry(&result, block);
                    view.Hide();
                } else {
                    for (uint32_t j = 0; j < c.ArgCount; ++j) {
                        TakeNumber(c.Args[j], st[sp + j]);
                        if (c.Packed) c.Args[j].Align = 0;
                    }
                    std::memcpy(block, st + sp, sizeof(double) * c.ArgCount);
                    ResetHostArg(&result);
                    result.Type = fn->ReturnType;
                    view.Show(c.FrameOffset, c.WalkTop);
                    int32_t r = fn->Entry(&result, block);
                    view.Hide();
                    if (r == 0) {
                        StoreCallFailure(variable, context, fn);
                        ReleaseArgText(result);
                        Unwind(p, variable, st, c.TailStart, c.TailCount, c.Pos);
                        return 0;
                    }
                }
                if (result.Type == QY_ARG_DOUBLE && !(result.Flags & ARG_FLAG_OWNS_TEXT)) {
                    double v = ValueAs<double>(result.Value);
                    TakeNumber(*c.Call, v);
                    tos = v;
                    break;
                }
                size_t bytes = 0;
                uint32_t written = TypedValueLayout(result.Type, &bytes);
                if (IsNumericType(written) && !(result.Flags & ARG_FLAG_OWNS_TEXT)) {
                    uint8_t value[8] = {};
                    std::memcpy(value, result.Value, bytes);
                    double v = NumberFromValue(written, value);
                    TakeNumber(*c.Call, v);
                    tos = v;
                    break;
                }
                // Anything else the host handed back goes the walk's own way.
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
                tos = ValueAs<double>(c.Call->Value);
                break;
            }
            case kBracket: {
                if constexpr (!Host) return -1;
                const FastBracket& b = p.Brackets[in.Index];
                double time;
                if (b.Time) {
                    time = tos;
                    TakeNumber(*b.Time, time);
                } else {
                    st[sp++] = tos;
                    time = dAnim_Clock ? *dAnim_Clock : 0.0;
                }
                double v = 0.0;
                if (b.Reads && GetChannels) {
                    double* out = EvalContextData(context).Bracket;
                    out[0] = out[1] = out[2] = 0.0;
                    view.Show(b.FrameOffset, b.WalkTop);
                    GetChannels(b.Item, b.Group, time, out);
                    view.Hide();
                    v = out[b.Component];
                }
                tos = v;
                break;
            }
            default:
                return -1;  // never made
        }
    }
    *out = tos;
    return 1;
}

__attribute__((noinline)) int32_t InterpretWithHost(const FastProgram& p, Variable* variable, uint32_t context,
                                                    StackView& view, double* out) {
    return Interpret<true>(p, variable, context, view, out);
}

}  // namespace

ExprNode* NewCompiledRoot() {
    auto* root = static_cast<CompiledRoot*>(HostAllocBlock(1, sizeof(CompiledRoot)));
    if (!root) return nullptr;
    root->Node.Pad32 = kCompiledRootTag;
    return &root->Node;
}

void ReleaseFastProgram(ExprNode* root) {
    if (!root || root->Pad32 != kCompiledRootTag) return;
    auto* record = reinterpret_cast<CompiledRoot*>(root);
    HostFreeBlock(record->Program);
    record->Program = nullptr;
}

void BuildFastProgram(ExprNode* root) {
    if (!root || root->Pad32 != kCompiledRootTag) return;
    ReleaseFastProgram(root);
    if (gReferenceWalk) return;
    Builder builder(root);
    if (!builder.Build() || !builder.Fits()) return;
    reinterpret_cast<CompiledRoot*>(root)->Program = builder.Make();
}

void SetEvalReferenceWalk(bool on) { gReferenceWalk = on; }
bool EvalReferenceWalk() { return gReferenceWalk; }

int32_t RunFastProgram(const FastProgram& p, Variable* variable, ExprNode* root, uint32_t context) {
    if (gReferenceWalk || !gEvalStacks.Stacks || context >= gEvalStacks.Count) return -1;
    EvalStack& s = gEvalStacks.Stacks[context];
    const int32_t frameBase = s.FrameIndex, topBase = s.Top;
    if (topBase < 0 || frameBase + static_cast<int32_t>(p.MaxDepth) >= kEvalMaxFrameIndex ||
        frameBase + static_cast<int32_t>(p.MaxDepth) >= s.FrameCapacity ||
        topBase + static_cast<int32_t>(p.MaxWalk) >= s.Capacity)
        return -1;
    if (!EntryChecks(p, variable)) return -1;
    StackView view{s, frameBase, topBase};
    double value = 0.0;
    int32_t r = p.CallsHost ? InterpretWithHost(p, variable, context, view, &value)
                            : Interpret<false>(p, variable, context, view, &value);
    if (r != 1) return r;
    if (root->Flags & (NODE_OWNS_VALUE | NODE_OWNS_TEXT | NODE_OWNS_ARRAY_DATA)) ReleaseNodeValue(root);
    if (p.FinalFromVar) {
        const FastVar& ref = p.Vars[0];
        root->ResultType = ref.Type;
        std::memcpy(root->Value, ref.Var->Result.Value, sizeof root->Value);
    } else {
        root->ResultType = QY_ARG_DOUBLE;
        StoreDoubleValue(root->Value, value);
    }
    return 1;
}
