// Flat numeric programs: a compiled root whose whole tree computes with
// numbers only (number constants, numeric variables, the numeric operators,
// host functions taking and returning DOUBLEs, channel bracket reads; a
// number assigned into a numeric variable as the root's last step; a root
// that is one INT-returning call, a script's condition) also
// carries a flat postfix program over a small double stack. It is decided
// once per compile and gives what the walk gives, bit for bit: every value,
// type, message, host call and tree write. What can change between
// computations (a variable's type and validity, the stack and frame room,
// the reader's stored error) is checked on entry; any doubt runs the walk.
//
// The program lives beside the tree: a compiled root is a CompiledRoot, its
// node tagged in Pad32, owning its program; every recompile makes a new one
// and releasing the tree releases it. The root also names the routine that
// computes a whole variable through the program (chosen when it is built,
// for its shape), so that the host's per-frame computation reaches it with
// no search and no layers between.
#pragma once
#include <cstddef>
#include <cstdint>
#include "expr/expr_node.h"
#include "host/variable.h"

struct FastProgram;

// Computes a variable through its root's program and takes the result.
// Each root names two: ComputeScriptExpression's (any context, its return)
// and ComputeExpression's (context 0, returns 0). Whatever the program
// cannot serve in the state it finds goes ComputeStoredVariable's way.
using FastCompute = int64_t (*)(Variable* variable, ExprNode* root, uint32_t context);

// Room in the root record for a program (most fit): a compile makes no
// allocation for it.
constexpr size_t kRootProgramRoom = 1024 - 80;

struct CompiledRoot {
    ExprNode Node;               // the tree's root; first, so the root pointer is the record's
    FastProgram* Program;        // owned (in Room, or a block of its own); NULL when the tree takes the walk
    FastCompute Compute;         // the program's, or ComputeStoredVariable's way: never NULL
    FastCompute ComputeForHost;  // the same for ComputeExpression
    alignas(16) uint8_t Room[kRootProgramRoom];
};
static_assert(sizeof(CompiledRoot) == 1024);

constexpr uint32_t kCompiledRootTag = 0x746F6F52;  // "Root"

// The computations' door: a variable with no stored message and a compiled
// root (whose computations are then set), or NULL: the general way.
inline const CompiledRoot* CompiledRootToCompute(const Variable* variable) {
    if (!variable || variable->ErrorText || !variable->Root || variable->Root->Pad32 != kCompiledRootTag) return nullptr;
    return reinterpret_cast<const CompiledRoot*>(variable->Root);
}

// A zero-filled, tagged root; NULL when out of memory (not reported here).
ExprNode* NewCompiledRoot();

// Builds the root's program from its tree (a tagged EXPRESSION root); none
// when the tree holds anything the program cannot compute identically, or
// when its memory cannot be had (no message: the walk serves). owner: the
// variable computed through it, whose place may choose how results are
// written (NULL: the plain way).
void BuildFastProgram(ExprNode* root, const Variable* owner);
// Releases the root's program (tagged roots only).
void ReleaseFastProgram(ExprNode* root);

// One switch for tests and benchmarks: compiles build no program and every
// computation walks the tree, as before programs existed.
void SetEvalReferenceWalk(bool on);
bool EvalReferenceWalk();

inline FastProgram* RootFastProgram(const ExprNode* root) {
    if (root->Pad32 != kCompiledRootTag) return nullptr;
    return reinterpret_cast<const CompiledRoot*>(root)->Program;
}

// ComputeScriptExpression's general way (any variable, any state), and its
// last step: the variable takes the root's result of an evaluation that
// gave r (entry.cpp).
int64_t ComputeStoredVariable(Variable* variable, uint32_t context);
int64_t TakeComputation(Variable* variable, uint32_t context, int32_t r);

// Computes the root through its program. 1 done, 0 failed (as the walk
// fails, messages stored), -1 not taken: nothing was done, walk the tree.
int32_t RunFastProgram(const FastProgram& program, Variable* variable, ExprNode* root, uint32_t context);
