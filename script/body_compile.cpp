// Compiling function bodies into code-line trees: blocks piece by piece,
// code lines with their control blocks and break targets, one body, one
// function on request, every function of a script; freeing the trees.
#include <algorithm>
#include <cstring>
#include <memory>
#include "expr/compile.h"
#include "expr/entry.h"
#include "expr/tokenize.h"
#include "host/cstream_api.h"
#include "mode/host.h"
#include "mode/stream_published.h"
#include "script/body.h"
#include "script/declarations.h"
#include "script/log.h"
#include "script/manager.h"

namespace {

// The compile-all run's log lines, one table.
constexpr struct {
    const char* CannotOpen = "Error: Could not open script '%s'";
    const char* BeginFunction = "BeginFunction  %s";
    const char* Compiled = "InfoMessage  'Function Compiled Successfully'";
    const char* Failed = "Fatal Error: Could not parse function '%s'";
    const char* EndFunction = "EndFunction";
} kMessages;

// Stands in an empty string for a null name, so the %s in the log and report formats is not handed
// a null pointer.
const char* NameOf(const char* name) { return name ? name : ""; }

// Needs a line that has its control block. Lines made by CodeLineAdd have one from the start.
uint32_t& ControlFlags(Variable* line) { return line->Control->Flags; }

// The piece's lines end inside the statement: later pieces stand below them.
void MoveLine(ScriptCompileContext* c) {
    c->Line += c->LinesInside;
    c->LinesInside = 0;
}

// Walks siblings in a loop and recurses only into child and else lists, so the recursion follows
// block nesting and not body length. Next is read before the line is freed. A break's Goto points
// at another line of the same tree and is not followed here, since the line does not own it.
void FreeLineList(Variable* first) {
    for (Variable* line = first; line;) {
        Variable* next = line->Next;
        FreeLineList(line->FirstChild);
        if (line->Control) FreeLineList(line->Control->ElseFirst);
        ScriptFreeVariable(line);
        HostFreeBlock(line->Control);
        HostFreeBlock(line);
        line = next;
    }
}

// The Root is a member of the function and not a heap block, so its lists and control block are
// released and the node itself stays, with null links, ready for another compile.
void FreeTree(ScriptFunction* f) {
    FreeLineList(f->Root.Next);
    f->Root.Next = nullptr;
    f->Root.FirstChild = nullptr;
    HostFreeBlock(f->Root.Control);
    f->Root.Control = nullptr;
}

// Is the block whose holder is `holder` (NULL at the top level), begun in
// `branch`, complete after its latest line? A then-branch or loop body
// written without braces holds one line, and so does such an else branch.
bool SingleBranchComplete(Variable* holder, int branch) {
    // At the top level there is no holder, so a body's own level never ends after one line.
    if (!holder || !holder->Control) return false;
    uint32_t flags = holder->Control->Flags;
    // The then-branch and the else branch have separate single flags because one may have braces
    // and the other not, as in "if (a) { b; c; } else d;".
    if (branch == CODE_LINE_CHILD)
        return (flags & CODE_LINE_SINGLE) && (flags & (CODE_LINE_IF | CODE_LINE_WHILE));
    if (branch == CODE_LINE_ELSE) return (flags & CODE_LINE_HAS_ELSE) && (flags & CODE_LINE_SINGLE_ELSE);
    return false;
}

// The branches of an if line: then, and an else when one follows.
int CompileIfBranches(ScriptCompileContext* c, Variable* line, const StatementPiece& piece, int depth) {
    // The flag must be settled before the branch is compiled, because SingleBranchComplete reads
    // it from this line after each line added below it.
    if (piece.PieceFlags & PIECE_LAST_BRACE) ControlFlags(line) &= ~CODE_LINE_SINGLE;
    else ControlFlags(line) |= CODE_LINE_SINGLE;
    if (ScriptCompileBlock(c, line, CODE_LINE_CHILD, 0, depth + 1) == BLOCK_FAILED) return 0;
    if (!c->NextIsElse) return 1;
    StatementPiece elsePiece{};
    MoveLine(c);
    int kind = ScriptNextStatementPiece(c, &elsePiece);
    if (kind == PIECE_KIND_FAILED) return 0;
    // The end of the text or a closing brace can also arrive here. It belongs to the enclosing
    // block, so it is held with its kind and the if line stays without an else.
    if (kind <= PIECE_KIND_NONE || !(elsePiece.PieceFlags & PIECE_ELSE)) {
        // A define made the word something else: the piece is handed out again.
        c->HasHeld = true;
        c->Held = elsePiece;
        c->HeldKind = kind;
        c->HeldNextIsElse = c->NextIsElse;
        c->NextIsElse = false;
        return 1;
    }
    ControlFlags(line) |= CODE_LINE_HAS_ELSE;
    // For "else if (b)" the else piece does not end the statement, so the branch counts as single:
    // it holds just the inner if line, with that line's own branches below it.
    if (elsePiece.PieceFlags & PIECE_LAST_BRACE) ControlFlags(line) &= ~CODE_LINE_SINGLE_ELSE;
    else ControlFlags(line) |= CODE_LINE_SINGLE_ELSE;
    MoveLine(c);
    // Each "else if" goes one level deeper, so a long chain counts against SCRIPT_MAX_BLOCK_DEPTH.
    // Starting from an if at the body's top level, the 257th else is refused.
    return ScriptCompileBlock(c, line, CODE_LINE_ELSE, 0, depth + 1) != BLOCK_FAILED;
}

// Compiles the remaining functions of a script whose source is open, and
// closes it.
int CompileOpenScript(ScriptRecord* script) {
    ScriptModule* m = script->Module;
    for (int32_t i = 0; i < m->FunctionCount; ++i) {
        ScriptFunction* f = &m->Functions[i];
        if (f->Flags & ScriptFunctionCompiled) continue;
        // Each body is read from its own saved position, so a function that stopped halfway does
        // not disturb where the next one starts.
        cstream::bbsetpos(script->Stream, &f->BodyPosition);
        ScriptLogWritef(kMessages.BeginFunction, NameOf(f->Name));
        ScriptLogIndent();
        if (ScriptCompileBody(f)) {
            f->Flags |= ScriptFunctionCompiled;
            ScriptLogWrite(kMessages.Compiled);
        } else {
            f->Flags |= ScriptFunctionFailed;
            // A failed function loses its partial tree here, unlike in ScriptCompileFunction, and
            // the loop goes on with the remaining functions.
            ScriptFreeCodeLines(f);
            ScriptLogWritef(kMessages.Failed, NameOf(f->Name));
            script->AllCompiled = 0;
        }
        ScriptLogOutdent();
        ScriptLogWrite(kMessages.EndFunction);
    }
    ScriptSourceClose(script);
    return 1;
}

// The steps of ScriptCompileFunctions once `opened` says whether the source
// could be loaded.
int CompileFunctionsOf(ScriptRecord* script, bool (*open)(ScriptRecord*, const char*, uint32_t), const char* text,
                       uint32_t size) {
    ScriptModule* m = script ? script->Module : nullptr;
    if (!m) return 0;
    // A module without functions succeeds before the source is opened, so a missing source is not
    // reported for it.
    if (m->FunctionCount <= 0 || !m->Functions) return 1;
    if (!open(script, text, size)) {
        ScriptLogWritef(kMessages.CannotOpen, NameOf(script->Name));
        return 0;
    }
    return CompileOpenScript(script);
}

bool OpenFile(ScriptRecord* script, const char*, uint32_t) { return ScriptSourceLoad(script) != 0; }
bool OpenText(ScriptRecord* script, const char* text, uint32_t size) {
    return ScriptSourceFromText(script, text, size) != 0;
}

}  // namespace

// The first top-level line gets a null Prev, because the Root is only the list's head and not a
// code line. Parent is copied from the anchor, so every line of a branch points at the if or while
// line that holds it.
void CodeLineAddNext(ScriptCompileContext* c, Variable* anchor, Variable* line) {
    line->Parent = anchor->Parent;
    line->Prev = anchor == &c->Function->Root ? nullptr : anchor;
    line->Next = anchor->Next;
    anchor->Next = line;
}

// Replaces FirstChild, so it is meant for the first line of a branch. ScriptCompileBlock adds the
// later ones with CODE_LINE_NEXT.
void CodeLineAddChild(Variable* anchor, Variable* line) {
    line->Parent = anchor;
    anchor->FirstChild = line;
}

// The else line's Parent is the if line, as for a then-branch, so a walk up from either branch
// reaches an enclosing while.
void CodeLineAddElse(Variable* anchor, Variable* line) {
    line->Parent = anchor;
    anchor->Control->ElseFirst = line;
}

Variable* CodeLineAdd(ScriptCompileContext* c, Variable* anchor, int mode) {
    if (!c || !anchor || (mode == CODE_LINE_ELSE && !anchor->Control)) return nullptr;
    auto* line = static_cast<Variable*>(HostAllocBlock(1, sizeof(Variable)));
    auto* control = static_cast<CodeLineControl*>(HostAllocBlock(1, sizeof(CodeLineControl)));
    // Both blocks are obtained before anything is linked, so a failure leaves the tree and the
    // line counter as they were.
    if (!line || !control) {
        HostFreeBlock(line);
        HostFreeBlock(control);
        ReportOutOfMemory();
        return nullptr;
    }
    // Indexes follow the order of creation, which is source order. In "if (a) b; else c;" the if
    // line gets 0, b gets 1 and c gets 2; the else word makes no line.
    control->Index = c->LineCounter++;
    line->Control = control;
    if (mode == CODE_LINE_CHILD) CodeLineAddChild(anchor, line);
    else if (mode == CODE_LINE_ELSE) CodeLineAddElse(anchor, line);
    else CodeLineAddNext(c, anchor, line);
    return line;
}

int CodeLineCompile(ScriptRecord* script, ScriptCompileContext* c, Variable* line, const char* text,
                    const StatementPiece* piece, uint32_t sourceLine) {
    char buffer[SCRIPT_STATEMENT_SIZE];
    // The piece points into the statement buffer and ends by its length, so it is copied and
    // terminated here. Text beyond the buffer's size less one is cut off.
    size_t n = std::min<size_t>(piece->Length, sizeof buffer - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    line->SourceLine = sourceLine;
    line->Expression = HostStrDup(buffer);
    if (!line->Expression) {
        ReportOutOfMemory();
        return 0;
    }
    ScriptContext context{c->Function->Owner, c->Function};
    CompileScriptExpression(line, &context, NODE_CAST);
    bool failed = (line->Flags & VARIABLE_ERROR_MASK) == ERROR_COMPILE && line->ErrorText;
    if (failed) ScriptReportFunction(script, c->Function, sourceLine, SE_BODY_LINE, line->ErrorText);
    // A line without an expression tree fails even when there is no compile error text to report.
    if (failed || !line->Root) return 0;
    if (piece->PieceFlags & PIECE_IF) ControlFlags(line) |= CODE_LINE_IF;
    if (piece->PieceFlags & PIECE_WHILE) ControlFlags(line) |= CODE_LINE_WHILE;
    return 1;
}

int CodeLineCompilePiece(ScriptCompileContext* c, Variable* line, const StatementPiece* piece) {
    return CodeLineCompile(c->Script, c, line, piece->Text, piece, c->Line);
}

// The search starts at the Parent and passes through if lines: in "while (a) if (b) break;" the
// break's parent is the if and the next one up is the while. It relies on the while line being
// flagged before its body is compiled, which CodeLineCompile does.
int CodeLineBindBreak(Variable* line) {
    for (Variable* p = line ? line->Parent : nullptr; p; p = p->Parent) {
        if (p->Control && (p->Control->Flags & CODE_LINE_WHILE)) {
            line->Control->Goto = p;
            return 1;
        }
    }
    return 0;
}

int ScriptCompileBlock(ScriptCompileContext* c, Variable* anchor, int mode, int topLevel, int depth) {
    if (depth > SCRIPT_MAX_BLOCK_DEPTH) {
        ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_NESTING, SCRIPT_MAX_BLOCK_DEPTH);
        return BLOCK_FAILED;
    }
    Variable* holder = topLevel ? nullptr : anchor;
    // Kept apart because mode turns to CODE_LINE_NEXT after the first line, while the completeness
    // check still needs to know which branch was begun.
    const int branch = mode;
    for (;;) {
        StatementPiece piece{};
        int kind = ScriptNextStatementPiece(c, &piece);
        if (kind == PIECE_KIND_FAILED) return BLOCK_FAILED;
        if (kind == PIECE_KIND_NONE) return BLOCK_ENDED;
        if (kind == PIECE_KIND_CLOSE) return BLOCK_CLOSED;
        if (kind == PIECE_KIND_DECLARATION) {
            MoveLine(c);
            continue;
        }
        // CompileIfBranches takes the else that follows an if's branch, so one that turns up here
        // has no if to belong to.
        if (piece.PieceFlags & PIECE_ELSE) {
            ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_ELSE, NameOf(c->Function->Name),
                                 NameOf(c->Script->Name));
            return BLOCK_FAILED;
        }
        // The line is linked before it is compiled, so a line that fails is still reachable from
        // the Root and is freed with the tree.
        Variable* line = CodeLineAdd(c, anchor, mode);
        if (!line) return BLOCK_FAILED;
        anchor = line;
        mode = CODE_LINE_NEXT;
        if (!CodeLineCompilePiece(c, line, &piece)) return BLOCK_FAILED;
        MoveLine(c);
        if (piece.PieceFlags & PIECE_IF) {
            if (!CompileIfBranches(c, line, piece, depth)) return BLOCK_FAILED;
        } else if (piece.PieceFlags & PIECE_WHILE) {
            if (piece.PieceFlags & PIECE_LAST_BRACE) ControlFlags(line) &= ~CODE_LINE_SINGLE;
            else ControlFlags(line) |= CODE_LINE_SINGLE;
            if (ScriptCompileBlock(c, line, CODE_LINE_CHILD, 0, depth + 1) == BLOCK_FAILED) return BLOCK_FAILED;
        } else if (piece.PieceFlags & PIECE_BREAK) {
            ControlFlags(line) |= CODE_LINE_BREAK;
            if (!CodeLineBindBreak(line)) {
                ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_BREAK, NameOf(c->Function->Name),
                                     NameOf(c->Script->Name));
                return BLOCK_FAILED;
            }
        } else if (piece.PieceFlags & PIECE_RETURN) {
            ControlFlags(line) |= CODE_LINE_RETURN;
        }
        // Completion passes outward through single branches. In "if (a) if (b) c;" the line c
        // completes the inner if's block, and the inner if line then completes the outer one's.
        if (SingleBranchComplete(holder, branch)) return BLOCK_COMPLETE;
    }
}

int ScriptCompileBody(ScriptFunction* f) {
    if (!f || !f->Owner || !f->Owner->Stream) return 0;
    FreeTree(f);  // a tree left by a failed compile on request
    f->Root.Control = static_cast<CodeLineControl*>(HostAllocBlock(1, sizeof(CodeLineControl)));
    if (!f->Root.Control) {
        ReportOutOfMemory();
        return 0;
    }
    // The Root's control block exists only during the compile. Its -1 stays clear of the code
    // lines, which count from 0.
    f->Root.Control->Index = -1;
    // Value-initialized, so the line counter, piece counts and held-piece flags start at zero.
    auto context = std::make_unique<ScriptCompileContext>();
    context->Script = f->Owner;
    context->Function = f;
    context->Line = f->BodyLine;
    int r = ScriptCompileBlock(context.get(), &f->Root, CODE_LINE_NEXT, 1, 0);
    TokenizeFree(&context->Tokens);
    HostFreeBlock(f->Root.Control);
    f->Root.Control = nullptr;
    // Running out of text and meeting a closing brace both count as success.
    return r != BLOCK_FAILED;
}

int ScriptCompileFunction(ScriptRecord* script, ScriptFunction* f) {
    ScriptModule* m = script ? script->Module : nullptr;
    // A function that is already compiled also gives 0, so the result alone does not tell it from
    // a failure.
    if (!m || m->FunctionCount <= 0 || !m->Functions || !f || (f->Flags & ScriptFunctionCompiled)) return 0;
    if (!ScriptSourceLoad(script)) return 0;
    cstream::bbsetpos(script->Stream, &f->BodyPosition);
    int ok = ScriptCompileBody(f);
    if (ok) {
        f->Flags |= ScriptFunctionCompiled;
    } else {
        f->Flags &= ~ScriptFunctionCompiled;
        f->Flags |= ScriptFunctionFailed;
        script->AllCompiled = 0;
    }
    ScriptSourceClose(script);
    return ok;
}

int ScriptCompileFunctions(ScriptRecord* script) { return CompileFunctionsOf(script, OpenFile, nullptr, 0); }

int ScriptCompileFunctionsFromText(ScriptRecord* script, const char* text, uint32_t size) {
    return CompileFunctionsOf(script, OpenText, text, size);
}

int ScriptCompile(ScriptRecord* script) {
    if (!script) return 0;
    int r = ScriptCompileFunctions(script);
    script->AllCompiled = r ? 1 : 0;
    return r;
}

// Clearing the flag along with the tree lets the function be compiled again, since both compile
// paths pass over functions that carry it.
void ScriptFreeCodeLines(ScriptFunction* f) {
    if (!f) return;
    FreeTree(f);
    f->Flags &= ~ScriptFunctionCompiled;
}
