// Reading a function body statement by statement and handing it out piece
// by piece: define substitution, the cut at if/while/for headers and else
// words, and the look-ahead that tells an if whether an else follows.
#include <algorithm>
#include <cstring>
#include "expr/tokenize.h"
#include "host/cstream_api.h"
#include "mode/stream_published.h"
#include "script/body.h"
#include "script/log.h"
#include "script/preprocess.h"
#include "script/tokens.h"
#include "script/types.h"

namespace {

// The words whose '(' opens a header; sorted for the binary search.
constexpr const char* kHeaderWords[] = {"for", "if", "while"};

struct PieceWord {
    const char* Word;
    uint32_t Flag;
};
constexpr PieceWord kPieceWords[] = {
    {"if", PIECE_IF}, {"while", PIECE_WHILE}, {"else", PIECE_ELSE}, {"break", PIECE_BREAK}, {"return", PIECE_RETURN},
};

bool IsHeaderWord(const char* word) {
    return std::binary_search(std::begin(kHeaderWords), std::end(kHeaderWords), word,
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

bool IsWord(const TokenList* tokens, uint32_t i, const char* word) {
    return TokenIsKind(tokens, i, TOKEN_NAME) && std::strcmp(TokenName(tokens, i), word) == 0;
}

uint32_t WordFlag(const TokenList* tokens, uint32_t i) {
    for (const PieceWord& w : kPieceWords)
        if (IsWord(tokens, i, w.Word)) return w.Flag;
    return 0;
}

uint32_t OffsetOf(const TokenList* tokens, uint32_t i) {
    int32_t o = tokens->Items[i].Offset;
    return o < 0 ? 0 : static_cast<uint32_t>(o);
}

// The ')' that closes the '(' at `open`, or Count when none does.
uint32_t MatchingParenthesis(const TokenList* tokens, uint32_t open) {
    int64_t depth = 0;
    for (uint32_t k = open; k < tokens->Count; ++k) {
        if (tokens->Items[k].Kind == TOKEN_OPEN_PAREN) ++depth;
        else if (tokens->Items[k].Kind == TOKEN_CLOSE_PAREN && --depth == 0) return k;
    }
    return tokens->Count;
}

// Characters of an else piece: up to the first blank, TAB, CR, LF, NUL or '{'.
uint32_t ElseLength(const char* text) {
    uint32_t n = 0;
    while (text[n] && !std::strchr(" \t\r\n{", text[n])) ++n;
    return n;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A statement text whose first token is the word else (the reader has
// dropped the blanks before it).
bool BeginsWithElse(const char* text) {
    return std::strncmp(text, "else", 4) == 0 && !IsNameChar(text[4]);
}

int KindOfPiece(const StatementPiece& piece) {
    if (piece.PieceFlags & PIECE_LAST_SEMICOLON) return PIECE_KIND_SEMICOLON;
    if (piece.PieceFlags & PIECE_LAST_BRACE) return PIECE_KIND_BRACE;
    return PIECE_KIND_INNER;
}

// No character is left after the stream's position.
bool StreamAtEnd(QYMemoryStream* stream) {
    if (!stream || !cstream::bbseek(stream, 1, BB_SEEK_CUR)) return true;
    cstream::bbseek(stream, -1, BB_SEEK_CUR);
    return false;
}

void DropStatement(ScriptCompileContext* c) {
    TokenizeFree(&c->Tokens);
    c->PieceCount = 0;
    c->PendingPieces = 0;
    c->NextPiece = 0;
}

// Is the piece or statement after the one just handed out an else?
bool NextBeginsWithElse(ScriptCompileContext* c) {
    if (c->NextPiece < c->PendingPieces) return IsWord(&c->Tokens, c->Pieces[c->NextPiece].FirstToken, "else");
    if (c->Ended) return false;
    QYMemoryStream* stream = c->Script ? c->Script->Stream : nullptr;
    uint32_t position = 0, before = 0, inside = 0;
    if (!stream || !cstream::bbgetpos(stream, &position)) return false;
    int kind = ScriptReadStatement(stream, c->LookAhead, &before, &inside);
    cstream::bbsetpos(stream, &position);
    return (kind == STATEMENT_SEMICOLON || kind == STATEMENT_BLOCK) && BeginsWithElse(c->LookAhead);
}

}  // namespace

int ScriptSplitStatement(TokenList* tokens, StatementPiece* pieces, uint32_t* count, char* text, uint32_t first) {
    if (count) *count = 0;
    if (!tokens || !pieces || !count || !text) return 0;
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    uint32_t n = 0;
    for (uint32_t start = first; start < tokens->Count;) {
        if (n == SCRIPT_MAX_PIECES) return 0;
        uint32_t k = start;
        for (; k < tokens->Count; ++k) {
            if (tokens->Items[k].Kind == TOKEN_OPEN_PAREN && k >= 1 && TokenIsKind(tokens, k - 1, TOKEN_NAME) &&
                IsHeaderWord(TokenName(tokens, k - 1)))
                break;
            if (IsWord(tokens, k, "else")) break;
        }
        StatementPiece& p = pieces[n++];
        const uint32_t from = std::min(OffsetOf(tokens, start), length);
        p.Text = text + from;
        p.FirstToken = start;
        p.PieceFlags = WordFlag(tokens, start);
        uint32_t next = tokens->Count;
        if (k < tokens->Count && tokens->Items[k].Kind == TOKEN_OPEN_PAREN) {
            uint32_t close = MatchingParenthesis(tokens, k);
            if (close < tokens->Count) {
                p.Length = std::min(OffsetOf(tokens, close) + 1, length) - from;
                next = close + 1;
            } else {
                p.Length = length - from;  // no ')': the rest is the last piece
            }
        } else if (k < tokens->Count) {
            p.Length = ElseLength(p.Text);
            next = k + 1;
        } else {
            p.Length = length - from;
        }
        start = next;
    }
    *count = n;
    return 1;
}

int ScriptReadBodyStatement(ScriptCompileContext* c) {
    DropStatement(c);
    uint32_t before = 0, inside = 0;
    int kind = ScriptReadStatement(c->Script->Stream, c->Buffer, &before, &inside);
    // The body's first statement stands on BodyLine; every later one, a '}'
    // included, moves the line on.
    if (c->Started) c->Line += before;
    c->Started = true;
    c->LinesBefore = before;
    c->LinesInside = inside;
    c->StatementKind = kind;
    if (kind == STATEMENT_END) c->Ended = true;
    if (kind == STATEMENT_REFUSED) {
        ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_TOKEN);
        return PIECE_KIND_FAILED;
    }
    if (kind != STATEMENT_SEMICOLON && kind != STATEMENT_BLOCK) return kind;
    if (!ScriptPreprocessStatement(c->Script, c->Buffer, c->Line)) {
        ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_PREPROCESS);
        return PIECE_KIND_FAILED;
    }
    if (Tokenize(c->Buffer, &c->Tokens) < 1) {
        TokenizeFree(&c->Tokens);
        ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_TOKEN);
        return PIECE_KIND_FAILED;
    }
    const char* word = TokenName(&c->Tokens, 0);
    if (std::strcmp(word, "static") == 0 || ScriptTypeLookup(word, nullptr)) return PIECE_KIND_DECLARATION;
    uint32_t n = 0;
    if (!ScriptSplitStatement(&c->Tokens, c->Pieces, &n, c->Buffer, 0)) {
        ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_NESTING, static_cast<int>(SCRIPT_MAX_PIECES));
        return PIECE_KIND_FAILED;
    }
    for (uint32_t i = 0; i < n; ++i)
        c->Pieces[i].PieceFlags |= i + 1 < n                     ? PIECE_INNER
                                   : kind == STATEMENT_SEMICOLON ? PIECE_LAST_SEMICOLON
                                                                 : PIECE_LAST_BRACE;
    c->PieceCount = n;
    c->PendingPieces = n;
    c->NextPiece = 0;
    return kind;
}

int ScriptNextStatementPiece(ScriptCompileContext* c, StatementPiece* piece) {
    c->NextIsElse = false;
    if (c->HasHeld) {
        c->HasHeld = false;
        *piece = c->Held;
        c->NextIsElse = c->HeldNextIsElse;
        return c->HeldKind;
    }
    *piece = StatementPiece{};
    int kind;
    if (c->NextPiece < c->PendingPieces) {
        c->LinesBefore = 0;
        c->LinesInside = 0;
        *piece = c->Pieces[c->NextPiece++];
        kind = KindOfPiece(*piece);
    } else {
        if (c->Ended || StreamAtEnd(c->Script->Stream)) {
            c->Ended = true;
            return PIECE_KIND_NONE;
        }
        switch (ScriptReadBodyStatement(c)) {
            case PIECE_KIND_FAILED: return PIECE_KIND_FAILED;
            case PIECE_KIND_DECLARATION: kind = PIECE_KIND_DECLARATION; break;
            case STATEMENT_SEMICOLON:
            case STATEMENT_BLOCK:
                *piece = c->Pieces[c->NextPiece++];
                kind = KindOfPiece(*piece);
                break;
            case STATEMENT_DIRECTIVE:
                // A '#' line cannot stand in a body: the rest would be lost.
                ScriptReportFunction(c->Script, c->Function, c->Line, SE_BODY_PREPROCESS);
                return PIECE_KIND_FAILED;
            default:  // '}', or the last read of the text: its text is not compiled
                c->Line += c->LinesInside;
                c->LinesInside = 0;
                kind = PIECE_KIND_CLOSE;
                break;
        }
    }
    c->NextIsElse = NextBeginsWithElse(c);
    return kind;
}
