/*
 * Fixed answers with no side effects: ScriptCompile and ScriptStacksCreate give 1, ComputeScript
 * and ScriptCompileFunction 0.
 */
#include "script/pending.h"

int32_t ComputeScript(ScriptFunction*, ExprNode*, Arg*, Variable*, uint32_t) { return 0; }

int ScriptCompile(ScriptRecord*) { return 1; }

int ScriptCompileFunction(ScriptRecord*, ScriptFunction*) { return 0; }

void ScriptFreeCodeLines(ScriptFunction*) {}

int ScriptStacksCreate(uint32_t) { return 1; }

void ScriptStacksFree() {}
