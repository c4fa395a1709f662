// The function body compiler: the statements of a body cut into pieces at
// their if, while and else headers, each piece compiled as an expression
// into one code line, the lines linked into a tree (then-branches and loop
// bodies as children, else branches beside them) that the executor walks.
#pragma once
#include <cstdint>
#include "host/script.h"
#include "host/token.h"
#include "script/reader.h"

// A statement is cut into at most this many pieces.
constexpr uint32_t SCRIPT_MAX_PIECES = 32;
// Blocks nest at most this deep below a body's own level.
constexpr int SCRIPT_MAX_BLOCK_DEPTH = 256;

// StatementPiece::PieceFlags: the word the piece begins with, and where it
// stands in its statement.
constexpr uint32_t PIECE_IF = 2;
constexpr uint32_t PIECE_ELSE = 4;
constexpr uint32_t PIECE_WHILE = 16;
constexpr uint32_t PIECE_BREAK = 32;
constexpr uint32_t PIECE_LAST_BRACE = 64;       // last piece, the statement ended with '{'
constexpr uint32_t PIECE_LAST_SEMICOLON = 128;  // last piece, the statement ended with ';'
constexpr uint32_t PIECE_INNER = 0x100;         // any other piece
constexpr uint32_t PIECE_RETURN = 0x400;

struct StatementPiece {
    char* Text;           // into the statement buffer
    uint32_t Length;
    uint32_t FirstToken;  // in the statement's token list
    uint32_t PieceFlags;
};

// What ScriptNextStatementPiece hands out.
enum ScriptPieceKind : int {
    PIECE_KIND_FAILED = -1,
    PIECE_KIND_NONE = 0,        // the end of the text
    PIECE_KIND_INNER = 1,
    PIECE_KIND_SEMICOLON = 2,
    PIECE_KIND_BRACE = 3,
    PIECE_KIND_CLOSE = 4,       // a '}' (or the last read of the text) closes the block
    PIECE_KIND_DECLARATION = 5,
};

// ScriptCompileBlock results.
enum ScriptBlockResult : int {
    BLOCK_FAILED = 0,
    BLOCK_ENDED = 1,      // the text or the pieces ran out
    BLOCK_CLOSED = 6,     // a '}' closed it
    BLOCK_COMPLETE = 12,  // a single-statement branch is complete
};

// Where CodeLineAdd puts a new line relative to the anchor.
enum CodeLineAddMode : int { CODE_LINE_NEXT = 0, CODE_LINE_CHILD = 1, CODE_LINE_ELSE = 2 };

// One body compilation.
struct ScriptCompileContext {
    ScriptRecord* Script;
    ScriptFunction* Function;
    uint32_t Line;          // the running source line
    uint32_t LinesBefore;   // of the last statement read
    uint32_t LinesInside;   // of the last statement read, not yet counted into Line
    uint32_t PieceCount;
    StatementPiece Pieces[SCRIPT_MAX_PIECES];
    TokenList Tokens;       // of the current statement
    char Buffer[SCRIPT_STATEMENT_SIZE];
    int StatementKind;
    bool NextIsElse;
    uint32_t PendingPieces;
    uint32_t NextPiece;
    int32_t LineCounter;    // the next Index
    // Beyond the record: the first read (its line is BodyLine), the end of
    // the text met, and a piece taken for an else that turned out not to be
    // one, handed out again.
    bool Started;
    bool Ended;
    bool HasHeld;
    int HeldKind;
    bool HeldNextIsElse;
    StatementPiece Held;
    char LookAhead[SCRIPT_STATEMENT_SIZE];
};

// Splits the tokens of one statement (after define substitution) into
// pieces, from token `first`. 1, or 0 when more than 32 pieces are needed.
int ScriptSplitStatement(TokenList* tokens, StatementPiece* pieces, uint32_t* count, char* text, uint32_t first);
// Reads the next statement of the body into the context: its kind (a
// ScriptStatementKind; declarations give PIECE_KIND_DECLARATION), or
// PIECE_KIND_FAILED after a reported error.
int ScriptReadBodyStatement(ScriptCompileContext* context);
// The next piece of the body into *piece: a ScriptPieceKind.
int ScriptNextStatementPiece(ScriptCompileContext* context, StatementPiece* piece);

int ScriptCompileBlock(ScriptCompileContext* context, Variable* anchor, int mode, int topLevel, int depth);
// A new zero-filled line with its control block, linked to the anchor by
// mode; NULL when out of memory.
Variable* CodeLineAdd(ScriptCompileContext* context, Variable* anchor, int mode);
// The links of each mode: after the anchor (at its level), as its first
// child, as the first line of its else branch.
void CodeLineAddNext(ScriptCompileContext* context, Variable* anchor, Variable* line);
void CodeLineAddChild(Variable* anchor, Variable* line);
void CodeLineAddElse(Variable* anchor, Variable* line);
int CodeLineCompilePiece(ScriptCompileContext* context, Variable* line, const StatementPiece* piece);
int CodeLineCompile(ScriptRecord* script, ScriptCompileContext* context, Variable* line, const char* text,
                    const StatementPiece* piece, uint32_t sourceLine);
// Goto := the nearest while line above. 1 bound, 0 none.
int CodeLineBindBreak(Variable* line);

// Compiles the body of a function; the script's stream must be open and at
// its BodyPosition. 1 compiled.
int ScriptCompileBody(ScriptFunction* function);
// Compiles one function on request: 1 compiled now; 0 refused or failed
// (the lines built stay for the dump).
int ScriptCompileFunction(ScriptRecord* script, ScriptFunction* function);
// Compiles every function of the script not compiled yet: 1 when the source
// could be read; 0 without a module or source.
int ScriptCompileFunctions(ScriptRecord* script);
// The same, and sets AllCompiled from it.
int ScriptCompile(ScriptRecord* script);
// The same over a text in memory in place of the script's file (tests and
// the fuzz target).
int ScriptCompileFunctionsFromText(ScriptRecord* script, const char* text, uint32_t size);
// Frees every code line of the function's tree; the Root is emptied and
// ScriptFunctionCompiled cleared.
void ScriptFreeCodeLines(ScriptFunction* function);

