// Calls into the body compiler and the executor, which are not built yet:
// each does nothing (see pending.cpp). The expression engine reaches the
// script services through this header.
#pragma once
#include <cstdint>
#include "script/services.h"

struct Arg;

// Runs a script function with the evaluated argument nodes of a call (NULL:
// no arguments) into result. 0 when it failed.
int32_t ComputeScript(ScriptFunction* function, ExprNode* arguments, Arg* result, Variable* variable,
                      uint32_t context);
// Compiles every function body of a script; sets AllCompiled. 1 when the
// source could be read.
int ScriptCompile(ScriptRecord* script);
// Compiles one function's body on request. 1 compiled now.
int ScriptCompileFunction(ScriptRecord* script, ScriptFunction* function);
// Frees a function's code-line tree.
void ScriptFreeCodeLines(ScriptFunction* function);
// The script argument stacks (count stacks): 1 made.
int ScriptStacksCreate(uint32_t count);
void ScriptStacksFree();
