// The argument stacks and the run of a script function's code lines.
#include "script/executor.h"
#include <cstring>
#include "expr/compile.h"
#include "expr/entry.h"
#include "expr/eval.h"
#include "expr/eval_support.h"
#include "expr/types.h"
#include "mode/host.h"
#include "script/arrays.h"

// Starts with no stacks, so saving a non-static local fails until ScriptStacksCreate has run.
ScriptArgStacks gScriptArgStacks = {0, 0, nullptr};

namespace {

// The executor's messages, one table.
constexpr struct {
    const char* StackCaption = "Stack Error";
    const char* StackOverflow = "Stack overflow in script argument stack.";
    const char* EmptyBody = "Function body empty, nothing to execute";
    const char* CallFailed = "Error in script function '%s': %s";
} kMessages;
constexpr uint32_t kStackErrorStyle = 1288;

const char* Text(const char* s) { return s ? s : ""; }

ScriptArgStack* StackAt(ScriptArgStacks* stacks, uint32_t index) {
    if (!stacks || !stacks->Stacks || index >= stacks->Count) return nullptr;
    return &stacks->Stacks[index];
}

// Reads the value as a 32-bit integer and accepts exactly 1; a stored 2 would not count as true.
bool ConditionHolds(const Variable* line) { return ValueAs<uint32_t>(line->Result.Value) == 1; }

// Tells a caller to stop its own list and pass the result up; of the named results only
// CODE_RUN_ENDED lets the next line run. Values below 1 count as failures.
bool EndsList(int r) { return r < CODE_RUN_ENDED || r == CODE_RUN_RETURN || r == CODE_RUN_BREAK || r == CODE_RUN_ERROR; }

// A line that could not be computed: its message goes to the function.
int LineFailed(ScriptFunction* f, const Variable* line) {
    SetScriptLineError(f, Text(line->ErrorText), ERROR_COMPILE, 0);
    return CODE_RUN_ERROR;
}

// The return line's value becomes the function's, with a text of its own.
int TakeReturnValue(ScriptFunction* f, const Variable* line) {
    // The old text is released before the record is overwritten. The plain copy then shares the
    // line's text, so the ownership flag is cleared first and OwnTextCopy makes a separate text;
    // otherwise two records would claim the same one.
    ReleaseArgText(f->Result);
    f->Result = line->Result;
    f->Result.Flags &= ~ARG_FLAG_OWNS_TEXT;
    return OwnTextCopy(f->Result) ? CODE_RUN_RETURN : CODE_RUN_ERROR;
}

// Restores the locals [0, count) from the last to the first; 0 when a pop
// failed (the rest stay as they are).
int RestoreLocals(ScriptFunction* f, int32_t count, uint32_t stack) {
    // Last to first, because the stack gives back the newest entry first. Static locals have no
    // entry, and both push and pop skip them, so the pairs still match.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!ScriptLocalPop(&gScriptArgStacks, stack, &f->Locals[i])) return 0;
    return 1;
}

// Step 3: the call's values into the parameters; a text parameter keeps a
// copy of its own, since the call's node is computed again by a recursive call.
bool BindParameters(ScriptFunction* f, ExprNode* call) {
    // Only the value bytes are taken from the call's children. The caller's old parameter values
    // must already be on the stack, since they are overwritten here.
    for (int32_t k = 0; k < f->ParameterCount; ++k) {
        Variable* p = f->Parameters[k];
        if (!p) continue;
        std::memcpy(ArgValueBytes(p->Result), call->Children[k].Value, kArgValueSize);
        if (!OwnTextCopy(p->Result)) return false;
    }
    return true;
}

// The caller's copy of the function's value, with a text of its own.
bool HandResult(ScriptFunction* f, Arg* result) {
    if (!result) return true;
    *result = f->Result;
    result->Flags &= ~ARG_FLAG_OWNS_TEXT;
    return OwnTextCopy(*result);
}

}  // namespace

int ScriptStacksCreate(ScriptArgStacks* stacks, uint32_t count) {
    if (!stacks) return 0;
    // An earlier set is freed first, so a repeated call replaces it; a count of 0 just leaves the
    // set empty and succeeds.
    ScriptStacksFree(stacks);
    if (count == 0) return 1;
    auto* array = static_cast<ScriptArgStack*>(HostAllocBlock(count, sizeof(ScriptArgStack)));
    if (!array) {
        ReportOutOfMemory();
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ScriptArgStack& s = array[i];
        s.Entries = NewHostArgs(static_cast<int32_t>(SCRIPT_STACK_BLOCK));
        if (!s.Entries) {
            ReportOutOfMemory();
            // Undoes the entry blocks made so far, 0 to i-1. The caller's record is filled in only
            // after the loop, so it stays empty on failure.
            for (uint32_t j = 0; j < i; ++j) HostFreeBlock(array[j].Entries);
            HostFreeBlock(array);
            return 0;
        }
        s.MaxBlocks = SCRIPT_STACK_MAX_BLOCKS;
        s.Blocks = 1;
        s.Capacity = SCRIPT_STACK_BLOCK;
        s.Top = -1;
    }
    stacks->Count = count;
    stacks->Stacks = array;
    return 1;
}

void ScriptStacksFree(ScriptArgStacks* stacks) {
    if (!stacks) return;
    for (uint32_t i = 0; stacks->Stacks && i < stacks->Count; ++i) HostFreeBlock(stacks->Stacks[i].Entries);
    HostFreeBlock(stacks->Stacks);
    stacks->Stacks = nullptr;
    stacks->Count = 0;
}

int ScriptStackGrow(ScriptArgStack* s) {
    if (!s) return 0;
    if (s->Blocks >= s->MaxBlocks) {
        if (InterfaceActive()) HostMessageBox(kMessages.StackCaption, kStackErrorStyle, kMessages.StackOverflow);
        return 0;
    }
    // Going from 1 block to 2 gives 2,048 entries, of which the old 1,024 are copied. Entries then
    // points to a new block, so no reference to an entry may be held across this call.
    uint32_t capacity = (s->Blocks + 1) * SCRIPT_STACK_BLOCK;
    Arg* grown = NewHostArgs(static_cast<int32_t>(capacity));
    if (!grown) {
        ReportOutOfMemory();
        return 0;
    }
    std::memcpy(static_cast<void*>(grown), s->Entries, sizeof(Arg) * s->Capacity);
    HostFreeBlock(s->Entries);
    s->Entries = grown;
    s->Blocks += 1;
    s->Capacity = capacity;
    return 1;
}

int ScriptLocalPush(ScriptArgStacks* stacks, uint32_t index, Variable* local) {
    if (!local) return 0;
    if (local->Flags & ScriptVarStatic) return 1;
    ScriptArgStack* s = StackAt(stacks, index);
    if (!s) return 0;
    // With Top 1023 and Capacity 1024 the next slot would be 1024, so the stack grows first. The
    // entry reference is taken only afterwards because growing moves the block.
    if (s->Top + 1 >= static_cast<int32_t>(s->Capacity) && !ScriptStackGrow(s)) return 0;
    Arg& entry = s->Entries[s->Top + 1];
    if (ScriptArray* a = ScriptVariableArray(local)) {
        // The activation works on storage of its own, starting from the
        // values the array had before the call.
        auto* saved = static_cast<ScriptArray*>(HostAllocBlock(1, sizeof(ScriptArray)));
        // The product is formed in 64 bits. An array of zero bytes is allowed and simply gets no
        // storage.
        uint64_t bytes = static_cast<uint64_t>(a->Total) * a->ElementSize;
        uint8_t* data = saved && bytes ? static_cast<uint8_t*>(HostAllocBlock(1, bytes)) : nullptr;
        // Both allocations are checked before the variable is touched, so a failed push leaves the
        // array and Top as they were.
        if (!saved || (bytes && !data)) {
            HostFreeBlock(saved);
            ReportOutOfMemory();
            return 0;
        }
        *saved = *a;
        if (data && a->Data) std::memcpy(data, a->Data, bytes);
        // The saved descriptor keeps the old storage pointer; from here on the function writes
        // only to the new block.
        a->Data = data;
        a->Cursor = data;
        std::memset(static_cast<void*>(&entry), 0, sizeof entry);
        entry.Type = QY_ARG_ARRAY;
        entry.NodeIndex = -1;
        ValueSet<void*>(entry.Value, saved);
    } else {
        entry = local->Result;
        local->Result.Flags &= ~ARG_FLAG_OWNS_TEXT;  // the saved copy owns the text
    }
    s->Top += 1;
    return 1;
}

int ScriptLocalPop(ScriptArgStacks* stacks, uint32_t index, Variable* local) {
    if (!local) return 0;
    if (local->Flags & ScriptVarStatic) return 1;
    ScriptArgStack* s = StackAt(stacks, index);
    if (!s || s->Top < 0) return 0;
    Arg& entry = s->Entries[s->Top];
    // The entry's type tells which kind was saved: QY_ARG_ARRAY means the value holds a descriptor
    // made by the push.
    if (entry.Type == QY_ARG_ARRAY) {
        auto* saved = ValueAs<ScriptArray*>(entry.Value);
        if (ScriptArray* a = ScriptVariableArray(local); a && saved) {
            // Frees the activation's storage, then puts back the old descriptor, which still
            // points to the caller's storage.
            HostFreeBlock(a->Data);
            *a = *saved;
            local->Result.Type = a->Type;  // the reset made it DOUBLE
        }
        HostFreeBlock(saved);
        ValueSet<void*>(entry.Value, nullptr);
    } else {
        // Overwrites the whole record, ownership flag included, so whatever the activation left
        // there must be released beforehand; ComputeScript resets the locals for this reason.
        local->Result = entry;
    }
    s->Top -= 1;
    return 1;
}

int CodeLineLoop(ScriptFunction* f, Variable* line, uint32_t stack) {
    while (ConditionHolds(line)) {
        if (line->FirstChild) {
            int r = CodeLineRun(f, line->FirstChild, stack);
            if (EndsList(r)) return r;
        }
        // The condition is computed again after each pass, as CodeLineRun computed it only for the
        // first test. A break is returned unchanged and CodeLineRun absorbs it.
        if (!ComputeScriptExpression(line, stack)) return LineFailed(f, line);
    }
    return CODE_RUN_ENDED;
}

int CodeLineRun(ScriptFunction* f, Variable* first, uint32_t stack) {
    for (Variable* line = first; line; line = line->Next) {
        // Each line is computed before its flags are looked at, so conditions, loop tests and
        // return values are ready when used below.
        if (!ComputeScriptExpression(line, stack)) return LineFailed(f, line);
        const uint32_t flags = line->Control ? line->Control->Flags : 0;
        if (flags & CODE_LINE_IF) {
            // A set flag implies that Control exists, since flags are 0 without it.
            Variable* branch = ConditionHolds(line) ? line->FirstChild : line->Control->ElseFirst;
            if (branch) {
                int r = CodeLineRun(f, branch, stack);
                // A break inside a branch is passed up until it reaches the enclosing while line.
                if (EndsList(r)) return r;
            }
        } else if (flags & CODE_LINE_WHILE) {
            int r = CodeLineLoop(f, line, stack);
            // A break ends just this loop and the list goes on with the next line; a return or an
            // error leaves the list.
            if (EndsList(r) && r != CODE_RUN_BREAK) return r;
        } else if (flags & CODE_LINE_BREAK) {
            return CODE_RUN_BREAK;
        } else if (flags & CODE_LINE_RETURN) {
            return TakeReturnValue(f, line);
        }
    }
    return CODE_RUN_ENDED;
}

int ScriptFunctionRun(ScriptFunction* f, uint32_t stack) {
    if (!f) return 0;
    if (!f->Root.Next) {
        SetScriptLineError(f, kMessages.EmptyBody, ERROR_WARNING, 0);
        return 1;
    }
    int r = CodeLineRun(f, f->Root.Next, stack);
    // Ended (1), return (2) and break (6) give success; error (8) and anything below 1 give
    // failure.
    return r >= CODE_RUN_ENDED && r != CODE_RUN_ERROR;
}

// Saves the locals, binds the arguments, runs the body, copies the result out, then resets and
// restores the locals. Once all locals are saved, a failure in a later step still goes through the
// restoring, so the caller's values come back.
int32_t ComputeScript(ScriptFunction* f, ExprNode* call, Arg* result, Variable* sink, uint32_t stack) {
    if (!f) return 0;
    bool failedCompile = (f->Flags & ScriptFunctionFailed) && !(f->Flags & ScriptFunctionCompiled);
    bool argumentsMissing =
        f->ParameterCount > 0 && (!f->Parameters || !call || !call->Children || call->ChildCount < f->ParameterCount);
    int ok = 0;
    if (failedCompile) {
        // Its stored compile error says why: a call inside its own script
        // reaches it without a check.
    } else if (argumentsMissing) {
        return 0;
    } else {
        SetScriptLineError(f, nullptr, ERROR_CLEAR, 0);  // the message of this call only
        for (int32_t i = 0; i < f->LocalCount; ++i) {
            if (!ScriptLocalPush(&gScriptArgStacks, stack, &f->Locals[i])) {
                // Only the i locals already pushed are restored; popping more would take entries
                // of an outer activation.
                RestoreLocals(f, i, stack);
                return 0;
            }
        }
        ok = BindParameters(f, call);
        ResetArgValue(&f->Result);
        ResetHostArg(&f->Result);
        // The result left when the body ends without a return line: a reset value of type DOUBLE.
        f->Result.Type = QY_ARG_DOUBLE;
        ok = ok && ScriptFunctionRun(f, stack);
        ok = ok && HandResult(f, result);
    }
    if (!ok && sink) StoreEvalErrorf(sink, stack, kMessages.CallFailed, Text(f->Name), Text(f->ErrorText));
    if (failedCompile) return 0;
    ResetHostArg(&f->Result);
    // Releases what this activation put in its locals before the pops overwrite them. Static
    // locals are skipped, as they keep their values between calls.
    for (int32_t i = f->LocalCount - 1; i >= 0; --i)
        if (!(f->Locals[i].Flags & ScriptVarStatic)) ResetArgValue(&f->Locals[i].Result);
    // A failed restore makes the call fail even if the body succeeded.
    if (!RestoreLocals(f, f->LocalCount, stack)) return 0;
    return ok;
}
