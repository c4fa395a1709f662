/*
 * Cuts a script's character stream into statements in one forward pass, putting back at most a few
 * characters. ScriptReadStatement clears the results, lets ScriptSkipBlanks pass leading blanks
 * and comments, then ScriptScanStatement gathers text up to the character that ends the statement;
 * a '{' after '=' goes to ScriptReadInitializer, which reads its strings with ScriptReadString.
 * The only state the routines share is the stream's position, which each leaves just after what it
 * consumed. Line counters may be null and are added to, not reset, except by ScriptReadStatement.
 */
#include "script/reader.h"
#include <cstring>
#include "host/cstream_api.h"
#include "mode/stream_published.h"

namespace {

constexpr int kEnd = -1;

// Characters of the stream one at a time; Back puts back what was read.
struct Chars {
    QYMemoryStream* Stream;

    int Get() {
        char c = 0;
        if (!Stream || !cstream::RBBuffer_Char(Stream, &c)) return kEnd;
        // The cast keeps byte 0xFF at 255; as a signed char it would come back as -1 and be taken
        // for kEnd.
        return static_cast<unsigned char>(c);
    }
    void Back(int count) {
        if (Stream && count > 0) cstream::bbseek(Stream, -count, BB_SEEK_CUR);
    }
};

bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

void Count(uint32_t* lines) {
    if (lines) *lines += 1;
}

// c is a line end: counted; a CR takes a following LF with it.
void TakeLineEnd(Chars& in, int c, uint32_t* lines) {
    Count(lines);
    if (c != '\r') return;
    // CR LF is one line, LF CR two. At the end of the text nothing was read, so nothing goes back.
    int next = in.Get();
    if (next != '\n' && next != kEnd) in.Back(1);
}

// After a single quote: a character literal (one character, or a backslash
// and one character, then the closing quote) is read whole into literal
// (with its quotes) and its length returned; otherwise nothing is consumed
// and 0 returned.
int TakeCharLiteral(Chars& in, char literal[4]) {
    // Counts what was really read, so a failed match can be put back whole: for 'ab' two
    // characters, for '\'x three.
    int read = 0;
    int c2 = in.Get();
    if (c2 == kEnd) return 0;
    ++read;
    int length = 0;
    if (!IsLineEnd(c2)) {
        if (c2 == '\\') {
            int c3 = in.Get();
            if (c3 != kEnd) {
                ++read;
                if (!IsLineEnd(c3)) {
                    int c4 = in.Get();
                    if (c4 != kEnd) {
                        ++read;
                        if (c4 == '\'') length = 4;
                    }
                }
                if (length) literal[2] = static_cast<char>(c3);
            }
        } else {
            int c3 = in.Get();
            if (c3 != kEnd) {
                ++read;
                if (c3 == '\'') length = 3;
            }
        }
    }
    if (!length) {
        in.Back(read);
        return 0;
    }
    literal[0] = '\'';
    literal[1] = static_cast<char>(c2);
    literal[length - 1] = '\'';
    return length;
}

// Reads to the first line end and consumes it; true when there was one.
bool SkipToLineEnd(Chars& in, uint32_t* lines) {
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        if (IsLineEnd(c)) {
            TakeLineEnd(in, c, lines);
            return true;
        }
    }
    return false;
}

// A text being gathered into a fixed buffer; nothing is written past it.
struct Gathered {
    char* Text;
    size_t Size;
    size_t Length = 0;
    bool Full = false;

    Gathered(char* text, size_t size) : Text(text), Size(size) { Text[0] = 0; }
    bool Put(char c) {
        // One place is kept for the terminator: a buffer of 2,048 holds 2,047 characters.
        if (Length + 1 >= Size) {
            Full = true;
            return false;
        }
        Text[Length++] = c;
        Text[Length] = 0;
        return true;
    }
    bool Append(const char* s, size_t n) {
        // All or nothing: a piece that does not fit with its terminator leaves the text as it was.
        if (Length + n + 1 > Size) {
            Full = true;
            return false;
        }
        std::memcpy(Text + Length, s, n);
        Length += n;
        Text[Length] = 0;
        return true;
    }
    void Cut(size_t length) {
        Length = length;
        Text[Length] = 0;
    }
    void Trim() { Length -= static_cast<size_t>(TrimTrailingBlanks(Text)); }
    bool EndsWithTwoBackslashes() const {
        return Length >= 5 && Text[Length - 1] == '\\' && Text[Length - 2] == '\\';
    }
};

// A string after its opening quote, into out when given (backslash pairs
// kept, line ends dropped and counted). 1 closed, 0 the end of the text, -1
// out is full.
int ReadStringInto(Chars& in, Gathered* out, uint32_t* lines) {
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        if (IsLineEnd(c)) {
            TakeLineEnd(in, c, lines);
            continue;
        }
        // Stored before the tests, so the closing quote is part of the result: a\"b" gives five
        // characters.
        if (out && !out->Put(static_cast<char>(c))) return -1;
        if (c == '"') return 1;
        if (c == '\\') {
            int next = in.Get();
            if (next == kEnd) return 0;
            if (IsLineEnd(next)) {
                TakeLineEnd(in, next, lines);
                continue;
            }
            if (out && !out->Put(static_cast<char>(next))) return -1;
        }
    }
    return 0;
}

int SkipBlockCommentIn(Chars& in, uint32_t* lines) {
    int depth = 1;
    char literal[4];
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        if (IsLineEnd(c)) {
            TakeLineEnd(in, c, lines);
        } else if (c == '"') {
            if (ReadStringInto(in, nullptr, lines) != 1) return 0;
        } else if (c == '\'') {
            TakeCharLiteral(in, literal);
        } else if (c == '/' || c == '*') {
            int next = in.Get();
            if (next == kEnd) return 0;
            if (c == '/' && next == '*') {
                ++depth;
            } else if (c == '*' && next == '/') {
                if (--depth == 0) return 1;
            } else {
                in.Back(1);
            }
        }
    }
    return 0;
}

// After a '/' outside a string: skips the comment it starts. 1 a line
// comment, 2 a block comment, 0 no comment (nothing consumed), -1 a block
// comment that runs to the end of the text.
int SkipComment(Chars& in, uint32_t* lines) {
    int next = in.Get();
    if (next == '/') {
        SkipToLineEnd(in, lines);
        return 1;
    }
    if (next == '*') return SkipBlockCommentIn(in, lines) ? 2 : -1;
    if (next != kEnd) in.Back(1);
    return 0;
}

}  // namespace

int TrimTrailingBlanks(char* text) {
    if (!text) return 0;
    size_t n = std::strlen(text);
    if (n <= 1) return 0;
    size_t end = n;
    while (end > 1 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    text[end] = 0;
    return static_cast<int>(n - end);
}

void ScriptSkipLineComment(QYMemoryStream* stream, uint32_t* lines) {
    Chars in{stream};
    SkipToLineEnd(in, lines);
}

int ScriptSkipString(QYMemoryStream* stream, uint32_t* lines) {
    Chars in{stream};
    return ReadStringInto(in, nullptr, lines) == 1 ? 1 : 0;
}

int ScriptSkipBlockComment(QYMemoryStream* stream, uint32_t* lines) {
    Chars in{stream};
    return SkipBlockCommentIn(in, lines);
}

// The caller has read the opening '{', which is depth 1; "a { b } }" goes 1, 2, 1, 0. Braces in
// strings, character literals and comments are not counted.
int ScriptSkipBraceBlock(QYMemoryStream* stream, uint32_t* lines) {
    Chars in{stream};
    uint64_t depth = 1;
    char literal[4];
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        switch (c) {
            case '\n': case '\r': TakeLineEnd(in, c, lines); break;
            case '"':
                if (ReadStringInto(in, nullptr, lines) != 1) return 0;
                break;
            case '\'': TakeCharLiteral(in, literal); break;
            case '/':
                if (SkipComment(in, lines) < 0) return 0;
                break;
            case '{': ++depth; break;
            case '}':
                if (--depth == 0) return 1;
                break;
            default: break;
        }
    }
    return 0;
}

int ScriptReadString(QYMemoryStream* stream, char* buffer, uint32_t* lines) {
    if (!buffer) return 0;
    Chars in{stream};
    Gathered out(buffer, SCRIPT_SIDE_SIZE);
    int r = ReadStringInto(in, &out, lines);
    if (r < 0) return -1;
    if (r == 0) {
        out.Cut(0);
        return 0;
    }
    // The closing quote is counted, so an empty string gives 1 and 0 is left for the end of the
    // text.
    return static_cast<int>(out.Length);
}

// The opening brace is not in the result but the closing one is: for "1, 2}" the length is 5.
// Comments and line ends are dropped, TABs and zero bytes become blanks.
int ScriptReadInitializer(QYMemoryStream* stream, char* buffer, uint32_t* lines) {
    if (!buffer) return 0;
    Chars in{stream};
    Gathered out(buffer, SCRIPT_STATEMENT_SIZE);
    // Where each open nested block began, to hold it to its side buffer's size.
    size_t nestedStart[SCRIPT_INITIALIZER_DEPTH + 1] = {};
    int depth = 1;
    char side[SCRIPT_SIDE_SIZE];
    char literal[4];
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        bool ok = true;
        switch (c) {
            case '\t': case 0: ok = out.Put(' '); break;
            case '\n': case '\r': TakeLineEnd(in, c, lines); break;
            case '"': {
                // Chars reads nothing ahead, so another reader can take over the same stream here
                // and this loop goes on after the string.
                int r = ScriptReadString(stream, side, lines);
                if (r == 0) return 0;
                ok = r > 0 && out.Put('"') && out.Append(side, static_cast<size_t>(r));
                break;
            }
            case '\'': {
                int n = TakeCharLiteral(in, literal);
                ok = n ? out.Append(literal, static_cast<size_t>(n)) : out.Put('\'');
                break;
            }
            case '{':
                // The outer block is depth 1, so two nested levels pass and a further '{' is
                // refused before it is stored.
                if (depth == SCRIPT_INITIALIZER_DEPTH) return -1;
                nestedStart[++depth] = out.Length;
                ok = out.Put('{');
                break;
            case '}':
                ok = out.Put('}');
                if (depth == 1) return ok ? static_cast<int>(out.Length) : -1;
                // Counts what follows the nested '{' through its '}': a block "{1,2}" begun at 10
                // leaves Length at 15, so 15 - 10 - 1 = 4.
                if (out.Length - nestedStart[depth] - 1 > SCRIPT_SIDE_SIZE - 1) return -1;
                --depth;
                break;
            case '/': {
                int r = SkipComment(in, lines);
                if (r < 0) return 0;
                if (r == 0) ok = out.Put('/');
                break;
            }
            default: ok = out.Put(static_cast<char>(c)); break;
        }
        if (!ok) return -1;
    }
    return 0;
}

int ScriptSkipBlanks(QYMemoryStream* stream, uint32_t* lines) {
    Chars in{stream};
    for (int c = in.Get(); c != kEnd; c = in.Get()) {
        if (c == 0 || c == '\t' || c == ' ') continue;
        if (IsLineEnd(c)) {
            TakeLineEnd(in, c, lines);
            continue;
        }
        if (c == '/') {
            int r = SkipComment(in, lines);
            if (r < 0) return 0;
            if (r > 0) continue;
        }
        // The first character of the statement goes back for the scan, also a '/' that starts no
        // comment.
        in.Back(1);
        return 1;
    }
    // Plain end of text is no failure; the scan that follows reports it as STATEMENT_END.
    return 1;
}

int ScriptScanStatement(QYMemoryStream* stream, char* buffer, uint32_t* lines) {
    if (!buffer) return STATEMENT_END;
    Chars in{stream};
    Gathered out(buffer, SCRIPT_STATEMENT_SIZE);
    int c = in.Get();
    if (c == kEnd) return STATEMENT_END;
    // Only the very first character decides, so blanks must have been skipped before the call.
    const bool directive = c == '#';
    bool inString = false;
    // Set by '=' and kept across blanks, line ends and comments until other text is stored. It
    // tells "int a[2] = {" (an initializer) from "if (a = b) {" (a block).
    bool afterAssign = false;
    char literal[4];
    for (; c != kEnd; c = in.Get()) {
        bool ok = true;
        if (IsLineEnd(c)) {
            TakeLineEnd(in, c, lines);
            if (!directive) continue;
            if (!inString) out.Trim();
            // Outside strings a lone backslash is not stored, so this is a string carried over to
            // the next line by two backslashes. Both are cut and the string goes on; without them
            // the line end closes the directive even with a string open.
            if (out.EndsWithTwoBackslashes()) {
                out.Cut(out.Length - 2);
                continue;
            }
            return STATEMENT_DIRECTIVE;
        }
        if (inString) {
            if (c == '\t' || c == 0) c = ' ';
            ok = out.Put(static_cast<char>(c));
            if (c == '"') {
                inString = false;
            } else if (c == '\\') {
                // A backslash and the character after it are one pair, as
                // the tokenizer reads them: an escaped quote does not close.
                int next = in.Get();
                if (next == kEnd) break;
                // Put back so that the line end branch above counts it and decides whether a '#'
                // line ends.
                if (IsLineEnd(next)) in.Back(1);
                else ok = ok && out.Put(static_cast<char>(next));
            }
            if (!ok) return STATEMENT_REFUSED;
            continue;
        }
        switch (c) {
            case '\t': case 0: case ' ': ok = out.Put(' '); break;
            case '"':
                ok = out.Put('"');
                inString = true;
                afterAssign = false;
                break;
            case '\'': {
                int n = TakeCharLiteral(in, literal);
                ok = n ? out.Append(literal, static_cast<size_t>(n)) : out.Put('\'');
                afterAssign = false;
                break;
            }
            case '/': {
                int next = in.Get();
                if (next == '/') {
                    // A line comment ends a '#' line at its line end.
                    bool ended = SkipToLineEnd(in, lines);
                    if (directive && ended) {
                        out.Trim();
                        return STATEMENT_DIRECTIVE;
                    }
                } else if (next == '*') {
                    // An unclosed comment empties the buffer, while a plain end of text leaves
                    // what was gathered.
                    if (!SkipBlockCommentIn(in, lines)) {
                        out.Cut(0);
                        return STATEMENT_END;
                    }
                } else {
                    if (next != kEnd) in.Back(1);
                    ok = out.Put('/');
                    afterAssign = false;
                }
                break;
            }
            case ';': out.Trim(); return STATEMENT_SEMICOLON;
            case '=':
                ok = out.Put('=');
                afterAssign = true;
                break;
            case '\\':
                // Continues a '#' line: "#define A 1 + \" and "2" on the next line give "#define A
                // 1 + 2". In other statements the backslash is dropped.
                if (directive) SkipToLineEnd(in, lines);
                break;
            case '{': {
                if (!afterAssign) {
                    out.Trim();
                    return STATEMENT_BLOCK;
                }
                // Remembered so that an initializer cut off by the end of the text leaves only
                // what came before its '{'.
                size_t before = out.Length;
                if (!out.Put('{')) return STATEMENT_REFUSED;
                char block[SCRIPT_STATEMENT_SIZE];
                int r = ScriptReadInitializer(stream, block, lines);
                if (r == 0) {
                    out.Cut(before);
                    return STATEMENT_END;
                }
                ok = r > 0 && out.Append(block, static_cast<size_t>(r));
                afterAssign = false;
                break;
            }
            case '}': out.Trim(); return STATEMENT_CLOSE;
            default:
                ok = out.Put(static_cast<char>(c));
                afterAssign = false;
                break;
        }
        if (!ok) return STATEMENT_REFUSED;
    }
    return STATEMENT_END;
}

// The buffer and counters are cleared first because an unclosed leading comment returns before the
// scan touches them. Two separate counts let the caller tell where the statement begins from how
// many lines it spans.
int ScriptReadStatement(QYMemoryStream* stream, char* buffer, uint32_t* linesBefore, uint32_t* linesInside) {
    if (buffer) buffer[0] = 0;
    if (linesBefore) *linesBefore = 0;
    if (linesInside) *linesInside = 0;
    if (!ScriptSkipBlanks(stream, linesBefore)) return STATEMENT_END;
    return ScriptScanStatement(stream, buffer, linesInside);
}
