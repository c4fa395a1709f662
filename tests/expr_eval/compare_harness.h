// Computes one expression text twice on the started stand-in host: once as
// compiled (flat program where the compiler made one) and once by the tree
// walk alone (the reference switch), from the same variable values, through
// each door in turn (ComputeScriptExpression on contexts 0 and 1, and
// ComputeExpression), and renders everything either computation leaves: results and their bytes,
// types, stored messages and levels, the tree's nodes, the host calls in
// order (channel reads, argument resets, the trace functions), allocations
// and the message boxes. Used by the differential test and its fuzz target.
#pragma once
#include <malloc.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "expr/compile.h"
#include "expr/entry.h"
#include "expr/eval.h"
#include "expr/expr_node.h"
#include "expr/fast_program.h"
#include "expr/hostfunc.h"
#include "expr/eval_support.h"
#include "expr/stacks.h"
#include "host/arg.h"
#include "host/host_function.h"
#include "host/variable.h"
#include "hostsim/sim_eval.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/shell.h"

namespace compare {

inline std::string Hex(const void* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    char buffer[128];
    const auto* b = static_cast<const uint8_t*>(bytes);
    n = n > 64 ? 64 : n;
    for (size_t i = 0; i < n; ++i) {
        buffer[2 * i] = digits[b[i] >> 4];
        buffer[2 * i + 1] = digits[b[i] & 15];
    }
    return std::string(buffer, 2 * n);
}

inline double Number(const void* packed, size_t i) {
    double v;
    std::memcpy(&v, static_cast<const uint8_t*>(packed) + 8 * i, sizeof v);
    return v;
}

// The stacks as the called function sees them: each context's frame and
// top, and of every value on it whether it is a text and its flags (its
// number type and value are the walk's scratch: a program shows DOUBLE).
inline std::string StacksSeen() {
    std::string seen;
    for (uint32_t c = 0; c < gEvalStacks.Count; ++c) {
        const EvalStack& s = gEvalStacks.Stacks[c];
        seen += " [" + std::to_string(s.FrameIndex) + " " + std::to_string(s.Top);
        for (int32_t i = 1; i <= s.Top && i < s.Capacity; ++i)
            seen += (IsTextType(s.Slots[i].Type) ? " t" : " n") + std::to_string(s.Slots[i].Flags);
        seen += "]";
    }
    return seen;
}

inline void Trace(const char* name, const void* packed, int count) {
    std::string line = name;
    for (int i = 0; i < count; ++i) {
        double v = Number(packed, static_cast<size_t>(i));
        line += " " + Hex(&v, 8);
    }
    sim::Host::Get().Record(line + StacksSeen());
}

inline void SetDoubleResult(Arg* result, double v) {
    result->Type = QY_ARG_DOUBLE;
    std::memcpy(result->Value, &v, sizeof v);
}

// The trace functions: each records its call and arguments.
inline int32_t TraceTriple(Arg* result, void* packed) {
    Trace("trace", packed, 1);
    SetDoubleResult(result, Number(packed, 0) * 3.0);
    return 1;
}
inline int32_t TraceFail(Arg* result, void* packed) {
    Trace("tracefail", packed, 1);
    SetDoubleResult(result, Number(packed, 0));
    return Number(packed, 0) > 0.0 ? 0 : 1;  // fails for positive arguments
}
inline int32_t TraceInt(Arg* result, void* packed) {
    Trace("traceint", packed, 1);
    // No integer stands for a NaN or an infinity: they give 0.
    double r = std::fmod(Number(packed, 0), 1000.0);
    int32_t v = std::isfinite(r) ? static_cast<int32_t>(r) : 0;
    result->Type = QY_ARG_INT;
    std::memcpy(result->Value, &v, sizeof v);
    return 1;
}
inline int32_t TraceText(Arg* result, void* packed) {
    Trace("tracetext", packed, 1);
    static const char* text = "tx";
    result->Type = QY_ARG_STRING;
    std::memcpy(result->Value, &text, sizeof text);
    return 1;
}
inline int32_t TraceNone(Arg* result, void* packed) {
    Trace("tracenone", packed, 0);
    SetDoubleResult(result, 7.0);
    return 1;
}
inline int32_t TracePair(Arg* result, void* packed) {
    Trace("tracepair", packed, 2);
    SetDoubleResult(result, Number(packed, 0) - Number(packed, 1));
    return 1;
}

// The argument resets the mode asks of the host, recorded in order, and
// whether the record given owns a text (whatever else it holds, the reset
// overwrites).
inline void (*gInitArg)(Arg*, int64_t) = nullptr;
inline void RecordingInitArg(Arg* arg, int64_t flag) {
    sim::Host::Get().Record(arg && (arg->Flags & ARG_FLAG_OWNS_TEXT) ? "qyInitArg owning" : "qyInitArg");
    if (gInitArg) gInitArg(arg, flag);
}

inline std::string TextOrNull(const char* text) { return text ? std::string("\"") + text + "\"" : "null"; }

// The first lines where two renderings part, for a readable failure.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t line = 0, i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        if (a[i] == '\n') ++line;
        ++i;
    }
    auto lineAt = [](const std::string& s, size_t from) {
        size_t start = s.rfind('\n', from == 0 ? 0 : from - 1);
        start = (start == std::string::npos || from == 0) ? 0 : start + 1;
        size_t end = s.find('\n', from);
        return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    return "line " + std::to_string(line) + "\n  program: " + lineAt(a, i) + "\n  walk:    " + lineAt(b, i);
}

// The variables texts read; m changes its type from one computation to the next.
inline const char* const kVariableNames[] = {"x", "t", "a", "b", "i", "c", "f", "l", "m", "bad", "s", "w", "v"};

class Harness {
public:
    sim::Host& host = sim::Host::Get();

    bool Start() {
        // Every compile takes and gives back large zero-filled work lists:
        // keep the heap instead of returning it to the system each time.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        host.Reset();
        gInitArg = reinterpret_cast<void (*)(Arg*, int64_t)>(host.Lookup("qyInitArg"));
        host.AddFunction("qyInitArg", &RecordingInitArg);
        if (!host.StartMode(InitMode)) return false;
        sim::AddSceneItem(host, "Null");
        sim::AddSceneItem(host, "Box");
        for (const char* name : kVariableNames) vars_.push_back(sim::AddExpressionVariable(host, name, ""));
        static uint32_t one[] = {QY_ARG_DOUBLE};
        static uint32_t two[] = {QY_ARG_DOUBLE, QY_ARG_DOUBLE};
        static HostFunction records[6];
        auto set = [](HostFunction& f, const char* name, int32_t count, uint32_t* types, HostFunctionEntry e,
                      uint32_t flags) {
            f = HostFunction{};
            f.Name = const_cast<char*>(name);
            f.ArgCount = count;
            f.ArgTypes = types;
            f.Entry = e;
            f.Flags = flags;
            f.ReturnType = QY_ARG_DOUBLE;
        };
        set(records[0], "trace", 1, one, TraceTriple, 0);
        set(records[1], "tracefail", 1, one, TraceFail, 0);
        set(records[2], "traceint", 1, one, TraceInt, 0);
        set(records[3], "tracetext", 1, one, TraceText, 0);
        set(records[4], "tracenone", 0, nullptr, TraceNone, 0);
        set(records[5], "tracepair", 2, two, TracePair, HOST_FUNCTION_PACKED);
        FunctionGroup group{};
        group.Count = 6;
        group.Functions = records;
        auto* last = static_cast<FunctionGroup*>(host.iface->FunctionGroupList);
        while (last->Next) last = last->Next;
        last->Next = &group;
        BuildHostFunctionTable();
        last->Next = nullptr;
        subject_ = sim::AddExpressionVariable(host, "subject", "");
        return true;
    }

    void Stop() {
        SetEvalReferenceWalk(false);
        host.ShutdownMode();
        host.Close();
    }

    // Everything both computations of text leave behind must render the same.
    struct Outcome {
        std::string Program;    // the compiled form's rendering
        std::string Reference;  // the walk's
        bool Fast = false;      // the compiled form had a program
        size_t ProgramCompiled = 0, ReferenceCompiled = 0;  // the renderings' compiled trees: their first bytes
        // Without a program both computations took the same walk after the
        // same compile: only the compiled trees must agree then. The rest
        // may part for a text whose outcome hangs on where its values lie
        // (an operator comparing or assigning the words of texts, which are
        // addresses); it tells nothing of the compiled form.
        bool Differ() const {
            if (Fast) return Program != Reference;
            return Program.compare(0, ProgramCompiled, Reference, 0, ReferenceCompiled) != 0;
        }
    };
    Outcome Compare(const std::string& text, uint64_t seed, int rounds) {
        Outcome o;
        o.Program = Run(text, seed, rounds, false, &o.Fast);
        o.ProgramCompiled = compiledSize_;
        o.Reference = Run(text, seed, rounds, true, nullptr);
        o.ReferenceCompiled = compiledSize_;
        return o;
    }

private:
    // Variable values of one computation.
    void SetValues(std::mt19937_64& rng, int round) {
        static const double kDoubles[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 3.7, -2.5, 1e300, -1e300, 1e-310,
                                          42.0, std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::quiet_NaN()};
        auto pick = [&]() {
            if (rng() % 3 == 0) return std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
            return kDoubles[rng() % (sizeof kDoubles / sizeof kDoubles[0])];
        };
        for (size_t k = 0; k < 4; ++k) SetDouble(vars_[k], pick());
        static const int32_t kInts[] = {0, 1, -1, 7, 300, INT32_MAX, INT32_MIN};
        SetTyped(vars_[4], QY_ARG_INT, kInts[rng() % 7]);
        SetTyped(vars_[5], QY_ARG_CHAR, static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng() % 100));
        SetTyped(vars_[6], QY_ARG_FLOAT, static_cast<float>(pick()));
        SetTyped(vars_[7], QY_ARG_INT64, static_cast<int64_t>(rng() % 2 ? -5 : 1) << (rng() % 62));
        Variable* m = vars_[8];
        switch ((rng() + static_cast<uint64_t>(round)) % 5) {
            case 0: SetDouble(m, pick()); break;
            case 1: SetTyped(m, QY_ARG_INT, static_cast<int32_t>(rng() % 20) - 10); break;
            case 2: SetText(m, "zz"); break;
            case 3: SetDouble(m, pick()); SetExpressionError(m, "broken", ERROR_RUNTIME); break;
            default: SetDouble(m, pick()); SetExpressionError(m, "careful", ERROR_WARNING); break;
        }
        SetDouble(vars_[9], 1.0);
        SetExpressionError(vars_[9], "broken", ERROR_RUNTIME);
        SetText(vars_[10], "ab");
        SetDouble(vars_[11], pick());
        SetExpressionError(vars_[11], "careful", ERROR_WARNING);
        SetDouble(vars_[12], pick());
        for (int64_t group : {0, 1, 2, 43, 1005}) sim::SetChannel("Null", group, pick(), pick(), pick());
        sim::SetChannel("Box", 0, pick(), pick(), pick());
        host.Double("dAnim_Clock") = pick();
    }

    void Clear(Variable* v) {
        SetExpressionError(v, nullptr, ERROR_CLEAR);
        if (v->Result.Flags & ARG_FLAG_OWNS_TEXT) HostFreeBlock(ValueAs<char*>(v->Result.Value));
        v->Result.Flags = 0;
        std::memset(v->Result.Value, 0, sizeof v->Result.Value);
        v->Value = 0.0;
    }
    void SetDouble(Variable* v, double d) {
        Clear(v);
        v->Result.Type = QY_ARG_DOUBLE;
        ValueSet(v->Result.Value, d);
        v->Value = d;
    }
    template <class T>
    void SetTyped(Variable* v, uint32_t type, T value) {
        Clear(v);
        v->Result.Type = type;
        ValueSet(v->Result.Value, value);
    }
    void SetText(Variable* v, const char* text) {
        Clear(v);
        v->Result.Type = QY_ARG_STRING;
        ValueSet(v->Result.Value, text);
    }

public:
    // Renders readable text for a failure report, or the same facts as raw
    // bytes (much faster) for the comparison itself.
    struct Writer {
        bool Readable;
        std::string Out;
        void Text(const char* label, const std::string& t) {
            if (Readable) Out += label;
            Out += t;
            if (!Readable) Out += '\0';
        }
        void Num(const char* label, uint64_t v) {
            if (Readable) {
                Out += label;
                Out += std::to_string(v);
            } else {
                Out.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
        }
        void Bytes(const char* label, const void* b, size_t n) {
            if (Readable) {
                Out += label;
                Out += Hex(b, n);
            } else {
                Out.append(static_cast<const char*>(b), n);
            }
        }
        void Line() { Out += '\n'; }
    };

    // Nodes whose value names a record (a variable, a function, an item):
    // left out by a rendering that compares trees compiled apart.
    static bool NamesRecord(const ExprNode& n) {
        switch (n.Kind) {
            case QY_ARG_GLOBAL: case QY_ARG_FUNCTION: case QY_ARG_SCRIPT: case QY_ARG_OBJECT: case QY_ARG_ARRAY:
                return true;
            default:
                return false;
        }
    }
    static void Node(Writer& w, const ExprNode& n, bool records = true) {
        w.Num(" {k", n.Kind);
        w.Num(" a", n.Align);
        w.Num(" f", n.Flags);
        w.Num(" s", n.SubKind);
        w.Num(" o", n.OpCode);
        w.Num(" n", n.ChildCount);
        w.Num(" r", n.ResultType);
        bool text = n.ResultType == QY_ARG_STRING || n.ResultType == QY_ARG_UNNAMED_TEXT || n.Kind == QY_ARG_STRING;
        // An owned text lies elsewhere in each run: its characters are what counts.
        if ((n.Flags & NODE_OWNS_VALUE) && text) {
            w.Text(" ", TextOrNull(ValueAs<const char*>(n.Value)));
            w.Bytes("", n.Value + 8, 24);
        } else if (records || !NamesRecord(n)) {
            w.Bytes(" ", n.Value, sizeof n.Value);
        }
        for (uint32_t i = 0; i < n.ChildCount && n.Children; ++i) Node(w, n.Children[i], records);
        w.Text("}", "");
    }

    static void State(Writer& w, const Variable* v) {
        w.Text(" ", v->Name ? v->Name : "?");
        const Arg& a = v->Result;
        w.Num(" t", a.Type);
        w.Num(" f", a.Flags);
        if (a.Flags & ARG_FLAG_OWNS_TEXT) {
            w.Text(" ", TextOrNull(ValueAs<const char*>(a.Value)));
            w.Bytes("", a.Value + 8, 24);
            w.Text(" v", "(its text)");
        } else {
            w.Bytes(" ", a.Value, sizeof a.Value);
            w.Bytes(" v", &v->Value, 8);
        }
        w.Num(" e", v->Flags & VARIABLE_ERROR_MASK);
        w.Text("", TextOrNull(v->ErrorText));
    }

public:
    std::string Run(const std::string& text, uint64_t seed, int rounds, bool reference, bool* fast,
                    bool readable = false) {
        SetEvalReferenceWalk(reference);
        std::mt19937_64 rng(seed);
        SetValues(rng, 0);
        Variable* v = subject_;
        sim::SetVariableExpression(v, text);
        v->Value = 0.0;
        CompileExpression(v);
        if (fast) *fast = v->Root && RootFastProgram(v->Root);
        Writer w{readable, {}};
        w.Out.reserve(4096);
        w.Text("compiled", "");
        State(w, v);
        if (v->Root) Node(w, *v->Root);
        w.Line();
        compiledSize_ = w.Out.size();
        for (int k = 0; k < rounds; ++k) {
            if (k) SetValues(rng, k);
            host.calls.clear();
            host.boxes.clear();
            uint64_t allocations = host.AllocationCount();
            size_t live = host.LiveBlocks();
            // Each door in turn: ComputeScriptExpression on context 0, the
            // host's ComputeExpression, ComputeScriptExpression on context 1.
            int64_t r = k % 3 == 1 ? ComputeExpression(v) : ComputeScriptExpression(v, k % 3 == 2 ? 1 : 0);
            w.Num("r", static_cast<uint64_t>(r));
            State(w, v);
            w.Line();
            if (v->Root) Node(w, *v->Root);
            w.Line();
            for (const std::string& c : host.calls) {
                w.Text("  call ", c);
                w.Line();
            }
            for (const std::string& b : host.boxes) {
                w.Text("  ", b);
                w.Line();
            }
            w.Num("  allocations ", host.AllocationCount() - allocations);
            w.Num(" live ", static_cast<uint64_t>(static_cast<int64_t>(host.LiveBlocks()) - static_cast<int64_t>(live)));
            w.Line();
            for (Variable* other : vars_) {
                State(w, other);
                w.Line();
            }
        }
        SetEvalReferenceWalk(false);
        return w.Out;
    }

    // Drops what the last comparison left (the tree, stored messages, owned
    // texts), so that the host's live blocks can be counted between texts.
    void Settle() {
        DestroyExpressionTree(&subject_->Root);
        Clear(subject_);
        for (Variable* v : vars_) Clear(v);
    }

    // Computes through the record at `at` from now on (a copy of the host's
    // subject, e.g. placed where a write of its result could straddle a
    // page), or through the host's again (NULL), which takes back what the
    // copy holds.
    void PlaceSubject(Variable* at) {
        if (!hostSubject_) hostSubject_ = subject_;
        if (at) {
            std::memcpy(static_cast<void*>(at), subject_, sizeof(Variable));
            subject_ = at;
        } else if (subject_ != hostSubject_) {
            std::memcpy(static_cast<void*>(hostSubject_), subject_, sizeof(Variable));
            subject_ = hostSubject_;
        }
    }

    // A readable account of where the two computations of text part.
    std::string Explain(const std::string& text, uint64_t seed, int rounds) {
        std::string a = Run(text, seed, rounds, false, nullptr, true);
        std::string b = Run(text, seed, rounds, true, nullptr, true);
        return FirstDifference(a, b);
    }

private:
    std::vector<Variable*> vars_;
    Variable* subject_ = nullptr;
    Variable* hostSubject_ = nullptr;
    size_t compiledSize_ = 0;  // the last Run's compiled tree rendering
};

// ---- the generated corpus ------------------------------------------------------

class TextMaker {
public:
    explicit TextMaker(uint64_t seed) : rng_(seed) {}

    std::string Next() {
        std::string text = Expr(0);
        switch (rng_() % 24) {
            case 0: return Mangle(text);              // often no longer compiles
            case 1: return text + " " + Expr(2);      // two values left
            case 2: return "v = " + text;             // an assignment
            case 3: return text + " ^^ " + Expr(2);   // an operator without a handler
            default: return text;
        }
    }

private:
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

    std::string Literal() {
        static const char* const kLiterals[] = {"0", "1", "2", "3", "0.5", "-1", "7", "10", "0.1", "1e308", "1e-320",
                                                "2147483648", "5e9", "33", "255", "3.75", "0.0", "100"};
        return kLiterals[Pick(sizeof kLiterals / sizeof kLiterals[0])];
    }

    std::string Leaf() {
        switch (Pick(10)) {
            case 0: case 1: case 2: return Literal();
            case 3: {
                static const char* const kItems[] = {"Null", "Box"};
                static const char* const kChannels[] = {"xpos", "ypos", "zpos", "xrot", "xscl", "xwpos", "ywpos",
                                                        "chan[5]", "chan[1]", "zwpos"};
                std::string b = std::string("[") + kItems[Pick(2)] + ":" + kChannels[Pick(10)];
                if (Pick(3) == 0) b += "@" + Expr(3);
                return b + "]";
            }
            case 4: return Pick(4) == 0 ? "_pi" : "tracenone()";
            default: {
                // Mostly the plain doubles; every other variable now and then.
                uint32_t k = Pick(3) ? Pick(4) : Pick(sizeof kVariableNames / sizeof kVariableNames[0]);
                return kVariableNames[k];
            }
        }
    }

    std::string Expr(int depth) {
        if (depth >= 4) return Leaf();
        static const char* const kBinary[] = {"+", "-", "*", "/", "^", "%", "&", "|", "<<", ">>", ">", "<", "==",
                                              ">=", "<=", "!=", "&&", "||"};
        static const char* const kUnary[] = {"sin", "cos", "tan", "asin", "acos", "atan", "sqrt", "abs", "floor",
                                             "ceil", "exp", "log", "trace", "tracefail", "traceint", "tracetext"};
        static const char* const kBinaryFns[] = {"atan2", "min", "max", "pow", "tracepair"};
        switch (Pick(12)) {
            case 0: case 1: case 2: return Leaf();
            case 3: case 4: case 5: case 6:
                return Expr(depth + 1) + " " + kBinary[Pick(18)] + " " + Expr(depth + 1);
            case 7: return "(" + Expr(depth + 1) + ")";
            case 8: return std::string(Pick(2) ? "-" : "!") + Leaf();
            case 9: return std::string(kUnary[Pick(16)]) + "(" + Expr(depth + 1) + ")";
            case 10: return std::string(kBinaryFns[Pick(5)]) + "(" + Expr(depth + 1) + ", " + Expr(depth + 1) + ")";
            default:
                if (Pick(4) == 0) return "\"ab\" + " + Leaf();
                return "clamp(" + Expr(depth + 1) + ", " + Expr(depth + 1) + ", " + Expr(depth + 1) + ")";
        }
    }

    std::string Mangle(std::string text) {
        static const char* const kJunk[] = {"(", ")", "= ", "->", "@", "\"", "[", ",", "$", " 1 "};
        size_t at = text.empty() ? 0 : Pick(static_cast<uint32_t>(text.size()));
        if (Pick(2)) return text.erase(at, 1);
        return text.insert(at, kJunk[Pick(10)]);
    }

    std::mt19937_64 rng_;
};

}  // namespace compare
