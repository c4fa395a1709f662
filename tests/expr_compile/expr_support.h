// Shared fixture and renderers of the expression compiler tests.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "expr/compile.h"
#include "expr/hostfunc.h"
#include "expr/tokenize.h"
#include "expr/types.h"
#include "host/host_function.h"
#include "host/variable.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"

// Registers one more function group after start-up and rebuilds the table.
inline void RebuildWithGroup(HostFunction* records, uint32_t count) {
    // The group lives on this stack frame, so it may sit in the host's list only while the table
    // is built. The records belong to the caller and have to live as long as the table is used,
    // which is why the tests pass static arrays.
    FunctionGroup group{};
    group.Count = count;
    group.Functions = records;
    // The walk reads last->Next at once, so the host must already list at least one group.
    auto* last = static_cast<FunctionGroup*>(sim::Host::Get().iface->FunctionGroupList);
    while (last->Next) last = last->Next;
    last->Next = &group;
    BuildHostFunctionTable();
    // Cuts the list back to its old tail; otherwise it would point into a dead stack frame after
    // the return.
    last->Next = nullptr;
}

// The mode started on a fresh stand-in host; nothing left at the end.
class ExprTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    void SetUp() override {
        host.Reset();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(host.StartMode(InitMode));
    }
    void TearDown() override {
        host.ShutdownMode();
        host.Close();
        // Counted only after shutdown and close, so a block still held by the mode, the compiler
        // or the test itself fails the test.
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }

    // Message and Postfix are copies, while Var points at the live variable. Postfix stays empty
    // and Type stays 0 when the compile leaves no root.
    struct Result {
        int Ok = 0;
        uint32_t Level = 0;
        std::string Message;
        std::string Postfix;
        uint32_t Type = 0;
        Variable* Var = nullptr;
    };
    // Compiles text as a new expression variable (flags: NODE_CAST for a
    // script code line).
    Result Compile(const std::string& text, uint32_t flags = 0, uint32_t rootKind = QY_ARG_EXPRESSION) {
        Result r;
        char name[32];
        // Counting up first gives t1, t2 and so on, so several compiles in one test get variables
        // of their own.
        std::snprintf(name, sizeof name, "t%d", ++count_);
        r.Var = sim::AddExpressionVariable(host, name, text);
        r.Ok = CompileExpressionText(r.Var, nullptr, rootKind, flags);
        // The low three bits of Flags carry the level of the stored message.
        r.Level = r.Var->Flags & 7;
        r.Message = r.Var->ErrorText ? r.Var->ErrorText : "";
        if (r.Var->Root) {
            r.Postfix = Render(*r.Var->Root);
            r.Type = r.Var->Root->ResultType;
        }
        return r;
    }

    // A list's nodes in order: numbers, operators by symbol, variables by
    // name, calls as name(arg | arg), brackets as [item:code@time].
    static std::string Render(const ExprNode& list) {
        std::string out;
        for (uint32_t i = 0; i < list.ChildCount; ++i) {
            if (i) out += " ";
            out += RenderNode(list.Children[i]);
        }
        return out;
    }
    static std::string RenderNode(const ExprNode& n) {
        // Indexed by OpCode, so the order is fixed: 0 is "+", 9 is "neg", 24 is "=". Code 25, the
        // "->" token, has no entry and prints as "op?".
        static const char* const kOps[] = {"+", "-", "*", "/", "^", "&", "|", "<<", ">>", "neg", "(", ")", "%",
                                           "^^", "?", ">", "<", "==", ">=", "<=", "!=", "&&", "||", "!", "="};
        char buf[64];
        // Tested before the switch because a call's Kind can equal an ordinary value kind and
        // would then print as that value.
        if (IsCallNode(n)) {
            const ExprNode& rec = n.Children[0];
            std::string name = rec.Kind == QY_ARG_FUNCTION ? NodePointer<HostFunction>(rec)->Name : "script";
            std::string s = name + "(";
            for (uint32_t i = 0; i < rec.ChildCount; ++i) {
                const ExprNode& arg = rec.Children[i];
                // An argument with children is a postfix list of its own, so a call of max on 1
                // and 2 + 3 reads max(1 | 2 3 +).
                s += (i ? " | " : "") + (arg.ChildCount ? Render(arg) : RenderNode(arg));
            }
            return s + ")";
        }
        switch (n.Kind) {
            case QY_ARG_DOUBLE: std::snprintf(buf, sizeof buf, "%g", ValueAs<double>(n.Value)); return buf;
            case QY_ARG_CHAR: return std::string("'") + static_cast<char>(n.Value[0]) + "'";
            case QY_ARG_STRING: return std::string("\"") + NodePointer<char>(n) + "\"";
            case QY_ARG_OPERATOR: return n.OpCode <= 24 ? kOps[n.OpCode] : "op?";
            case QY_ARG_GLOBAL: return NodePointer<Variable>(n)->Name;
            case QY_ARG_BRACKET: {
                std::snprintf(buf, sizeof buf, "[%d:%d", n.SubKind, ValueAs<int32_t>(n.Children[1].Value));
                std::string s = buf;
                // The third child is there only when the bracket has a time, and it is itself a
                // list.
                if (n.ChildCount == 3) s += "@" + Render(n.Children[2]);
                return s + "]";
            }
            case QY_ARG_TIME: return "time0";
            default: std::snprintf(buf, sizeof buf, "kind%d", n.Kind); return buf;
        }
    }

private:
    int count_ = 0;
};
