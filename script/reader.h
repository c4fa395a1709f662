// The script statement reader: turns a script's memory stream into
// statements (comments and line ends dropped, strings kept, TABs made
// blanks), tells how each statement ended and counts the lines it passed;
// and the skipping routines the passes step over blocks with.
#pragma once
#include <cstddef>
#include <cstdint>

struct QYMemoryStream;

// The caller's statement buffer; a statement holds at most 8,191 characters.
constexpr size_t SCRIPT_STATEMENT_SIZE = 8192;
// One string or nested block inside an initializer: at most 2,047 characters.
constexpr size_t SCRIPT_SIDE_SIZE = 2048;
// Initializer blocks nest at most this deep (the outer block included).
constexpr int SCRIPT_INITIALIZER_DEPTH = 3;

// How a statement ended.
enum ScriptStatementKind : int {
    STATEMENT_REFUSED = -1,    // longer than its buffer, or nested too deep: nothing written past it
    STATEMENT_END = 0,         // the end of the text (what was gathered, or empty)
    STATEMENT_SEMICOLON = 1,   // ';' outside a string
    STATEMENT_BLOCK = 2,       // '{' outside a string and not after '='
    STATEMENT_DIRECTIVE = 3,   // the line end of a statement that begins with '#'
    STATEMENT_CLOSE = 4,       // '}' outside a string
};

// Empties the buffer, skips blanks and comments counting into linesBefore,
// then scans the statement counting into linesInside (both start at 0).
int ScriptReadStatement(QYMemoryStream* stream, char* buffer, uint32_t* linesBefore, uint32_t* linesInside);
// 1, or 0 when a block comment runs to the end of the text.
int ScriptSkipBlanks(QYMemoryStream* stream, uint32_t* lines);
int ScriptScanStatement(QYMemoryStream* stream, char* buffer, uint32_t* lines);
// After the '{' (stored by the caller): the block through its closing '}'
// into buffer (SCRIPT_STATEMENT_SIZE); its length, 0 at the end of the text,
// -1 refused (too long or nested deeper than SCRIPT_INITIALIZER_DEPTH).
int ScriptReadInitializer(QYMemoryStream* stream, char* buffer, uint32_t* lines);
// After the opening double quote: the string through its closing quote into
// buffer (SCRIPT_SIDE_SIZE); the characters copied, 0 (buffer empty) at the
// end of the text, -1 when longer than the buffer.
int ScriptReadString(QYMemoryStream* stream, char* buffer, uint32_t* lines);
// 1 at their closing character, 0 at the end of the text.
int ScriptSkipString(QYMemoryStream* stream, uint32_t* lines);
int ScriptSkipBlockComment(QYMemoryStream* stream, uint32_t* lines);
int ScriptSkipBraceBlock(QYMemoryStream* stream, uint32_t* lines);
void ScriptSkipLineComment(QYMemoryStream* stream, uint32_t* lines);
// Cuts trailing blanks and TABs (never the first character); the number cut.
int TrimTrailingBlanks(char* text);
