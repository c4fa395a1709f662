// The script executor: the argument stacks that keep each activation's
// locals, and the run of a function's code-line tree when an expression
// calls it.
#pragma once
#include <cstdint>
#include "expr/expr_node.h"
#include "host/arg.h"
#include "host/script.h"

constexpr uint32_t SCRIPT_STACK_BLOCK = 1024;       // entries per block
constexpr uint32_t SCRIPT_STACK_MAX_BLOCKS = 100;   // so at most 102,400 saved entries

struct ScriptArgStack {
    uint32_t MaxBlocks;
    uint32_t Blocks;
    uint32_t Capacity;  // Blocks x 1,024
    int32_t Top;        // the last saved entry; -1 when empty
    Arg* Entries;       // Capacity records from qyNewArg
};

struct ScriptArgStacks {
    uint32_t Count;
    uint32_t Pad32;
    ScriptArgStack* Stacks;
};

// The mode's stacks: made by InitializeScripts, freed with the scripts.
extern ScriptArgStacks gScriptArgStacks;

// CodeLineRun and CodeLineLoop results.
enum CodeLineResult : int {
    CODE_RUN_ENDED = 1,
    CODE_RUN_RETURN = 2,
    CODE_RUN_BREAK = 6,
    CODE_RUN_ERROR = 8,
};

int ScriptStacksCreate(ScriptArgStacks* stacks, uint32_t count);
void ScriptStacksFree(ScriptArgStacks* stacks);
// One more block of 1,024 entries; 0 at the limit ("Stack Error" while the
// interface is active) or out of memory.
int ScriptStackGrow(ScriptArgStack* stack);
// Saves (restores) one local on the stack of that index; static locals are
// left alone.
int ScriptLocalPush(ScriptArgStacks* stacks, uint32_t index, Variable* local);
int ScriptLocalPop(ScriptArgStacks* stacks, uint32_t index, Variable* local);

// Runs a script function: the call node's children hold the evaluated
// arguments in parameter order (NULL: none); the value goes to result, a
// failure's message to the sink. 1 success, 0 failure.
int32_t ComputeScript(ScriptFunction* function, ExprNode* call, Arg* result, Variable* sink, uint32_t stack);
int ScriptFunctionRun(ScriptFunction* function, uint32_t stack);
int CodeLineRun(ScriptFunction* function, Variable* first, uint32_t stack);
// The while line's value has just been computed.
int CodeLineLoop(ScriptFunction* function, Variable* whileLine, uint32_t stack);
