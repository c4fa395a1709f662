// A started mode (statically linked) and small builders of compiled node
// lists, for the evaluator's tests.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "expr/expr_node.h"
#include "expr/stacks.h"
#include "expr/types.h"
#include "host/variable.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/shell.h"

// Runs each test against a freshly started host and mode, and frees what the test built. Root and
// NewVariable register their blocks for teardown; the builders that return nodes by value do not.
// A Str or List node that never ends up under a Root therefore leaks its block and fails the
// LiveBlocks check.
class EvalTest : public ::testing::Test {
public:
    sim::Host& host = sim::Host::Get();

    void SetUp() override {
        host.Reset();
        ASSERT_TRUE(host.StartMode(&InitMode));
        // Tests rely on contexts 0 and 1 existing and on 2 being invalid.
        ASSERT_EQ(gEvalStacks.Count, 2u);
    }
    // Trees and variables are released while the mode still runs, then the mode and host are
    // closed. Only after that must the block count be zero, so leaks of the evaluator show up here
    // as well as those of the test.
    void TearDown() override {
        for (ExprNode* n : trees_) FreeTree(n);
        for (Variable* v : vars_) FreeVariable(v);
        host.ShutdownMode();
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }

    // Node builders: nodes are values; List() copies them into a host array.
    static ExprNode Num(double d) {
        ExprNode n{};
        n.Kind = n.ResultType = QY_ARG_DOUBLE;
        ValueSet(n.Value, d);
        return n;
    }
    static ExprNode Op(uint16_t code) {
        ExprNode n{};
        n.Kind = n.ResultType = QY_ARG_OPERATOR;
        n.OpCode = code;
        return n;
    }
    // NODE_OWNS_VALUE makes ReleaseNodeValue free the duplicated text. Copies of the node share
    // that pointer, so just one copy may end up in a tree.
    static ExprNode Str(const char* text) {
        ExprNode n{};
        n.Kind = n.ResultType = QY_ARG_STRING;
        ValueSet(n.Value, HostStrDup(text));
        n.Flags = NODE_OWNS_VALUE;
        return n;
    }
    // Copies raw bytes, so for a pointer kind pass the address of the pointer variable. The size
    // must fit in Value; the remaining bytes stay zero.
    static ExprNode Typed(uint8_t kind, const void* bytes, size_t size) {
        ExprNode n{};
        n.Kind = kind;
        n.ResultType = kind;
        std::memcpy(n.Value, bytes, size);
        return n;
    }
    // ResultType is taken from the variable at build time and does not follow later changes of its
    // type.
    static ExprNode Ref(Variable* v) {
        ExprNode n{};
        n.Kind = QY_ARG_GLOBAL;
        n.ResultType = v->Result.Type;
        ValueSet(n.Value, v);
        return n;
    }
    // Children are copied shallowly: their texts and child arrays now belong to this node, and the
    // caller's copies must not be released.
    static ExprNode List(uint8_t kind, std::initializer_list<ExprNode> children) {
        ExprNode n{};
        n.Kind = kind;
        n.ResultType = kind;
        n.ChildCount = static_cast<uint16_t>(children.size());
        n.Children = static_cast<ExprNode*>(HostAllocBlock(children.size(), sizeof(ExprNode)));
        size_t i = 0;
        for (const ExprNode& c : children) n.Children[i++] = c;
        return n;
    }
    // A root (EXPRESSION) over the postfix nodes, owned by the test.
    // type: the merged type the compiler would have given the list.
    ExprNode* Root(std::initializer_list<ExprNode> children, uint32_t type = QY_ARG_DOUBLE) {
        auto* root = static_cast<ExprNode*>(HostAllocBlock(1, sizeof(ExprNode)));
        *root = List(QY_ARG_EXPRESSION, children);
        // Replaces the EXPRESSION type that List set; Kind stays EXPRESSION.
        root->ResultType = type;
        trees_.push_back(root);
        return root;
    }
    // Works bottom up and leaves the node struct alone, because a child lies inside its parent's
    // array. The root has a block of its own, which FreeTree releases.
    static void FreeChildren(ExprNode& n) {
        for (uint16_t i = 0; i < n.ChildCount; ++i) FreeChildren(n.Children[i]);
        HostFreeBlock(n.Children);
        n.Children = nullptr;
        ReleaseNodeValue(&n);
    }
    static void FreeTree(ExprNode* n) {
        if (!n) return;
        FreeChildren(*n);
        HostFreeBlock(n);
    }

    Variable* NewVariable(const char* name, double value = 0.0) {
        auto* v = static_cast<Variable*>(HostAllocBlock(1, sizeof(Variable)));
        v->Name = HostStrDup(name);
        v->Result.Type = QY_ARG_DOUBLE;
        ValueSet(v->Result.Value, value);
        v->Value = value;
        vars_.push_back(v);
        return v;
    }
    // The text is freed only if the flag says the variable owns it. Root is not touched, since
    // trees_ holds the tree.
    static void FreeVariable(Variable* v) {
        if (v->Result.Flags & ARG_FLAG_OWNS_TEXT) HostFreeBlock(ValueAs<char*>(v->Result.Value));
        HostFreeBlock(v->ErrorText);
        HostFreeBlock(v->Name);
        HostFreeBlock(v->Expression);
        HostFreeBlock(v);
    }

    // Reads the bytes as a double without checking ResultType.
    static double RootDouble(const ExprNode* root) { return ValueAs<double>(root->Value); }

protected:
    std::vector<ExprNode*> trees_;
    std::vector<Variable*> vars_;
};
