/*
 * Turns the tokens of a bracket read into a node with two or three children: the item's address, a
 * channel code or shader entry number, and a compiled time expression when '@' is given.
 * ParseBracketExpression cuts out the range between matching brackets, ParseBracketItem resolves
 * the item, and ParseBracketChannel resolves what follows the colon. The item has to come first,
 * because custom channel and shader names are looked up in its record. The node's SubKind tells
 * how the second child is to be read. A failed step stores a message in the variable and returns
 * 0, which its callers pass on.
 */
#include "expr/bracket.h"
#include <cmath>
#include <cstring>
#include "expr/compile.h"
#include "host/object_record.h"
#include "host/shader_data.h"
#include "mode/host.h"
#if __has_include("objects/objects.h")
#include "objects/objects.h"
// Set when the object headers are present. Without it FindExpressionItem finds nothing, so a
// bracket read fails with the NoItem message.
#define HAVE_ITEM_LOOKUPS 1
#endif

namespace {

// Messages of one shader direction.
struct ShaderMessages {
    const char* Keyword;
    const char* MissingBrackets;
    const char* NoData;
    // The arguments are the index as an int and then the highest valid index. The fraction form
    // below takes a double first, so a changed format needs the same change at its call.
    const char* OutOfBoundsWhole;
    const char* OutOfBoundsFraction;
    const char* Unknown;
    const char* IllegalType;
    const char* Empty;
    const char* Negative;
    const char* NotInteger;
    const char* TooMany;
};

// The bracket reader's messages.
constexpr struct {
    const char* MissingClose = "Bracket expression missing closing ']' or otherwise incorrect";
    const char* Contents = "Contents of bracket expression are invalid or missing";
    const char* NoItem = "Item '%s', in bracket expression, does not exist";
    const char* NoTime = "Bracket expression specified '@' but missing following time parameter";
    const char* Spaces = "Spaces not allowed when specifying channels in bracket expression";
    const char* IllegalChannel = "Illegal channel value provided in bracket expression";
    const char* TokenAfterChannel =
        "Illegal token specified after '%s' channel identifier.  Only '@' or closing brackets may be specified "
        "following channel identifier";
    const char* UnknownChannel = "Channel '%s', in bracket expression, is unknown";
    const char* ChanBrackets =
        "Bracket expression 'chan' missing '[]' index brackets. Name or integer must follow chan within '[]' index "
        "brackets";
    const char* ChanWhole = "Channel '%d', in bracket expression, is out of bounds.  Integers (0 thru %d) are valid";
    const char* ChanFraction =
        "Channel '%.3f', in bracket expression, is out of bounds.  Integers (0 thru %d) are valid";
    const char* ChanIllegalType = "Illegal type specified within 'chan[]' brackets";
    const char* ChanEmpty = "Channel identifier 'chan[]' is missing a channel name or index within brackets";
    const char* ChanNegative = "Channel identifier index within 'chan[]' brackets cannot be negative";
    const char* ChanNotInteger = "Channel identifier index within 'chan[]' brackets must be a positive integer";
    const char* ChanTooMany =
        "Channel identifier 'chan[]' has too many parameters within within brackets.  Only one argument is allowed";
    const char* NotShader = "Object '%s' is not a shader";
    ShaderMessages In{
        "shaderin",
        "Bracket expression 'shaderin' missing '[]' index brackets. Name or integer must follow chan within '[]' "
        "index brackets",
        "Object '%s' has no shader input data.",
        "Shader input '%d', in bracket expression, is out of bounds.  Integers (0 thru %d) are valid",
        "Shader input '%.3f', in bracket expression, is out of bounds.  Integers (0 thru %d) are valid",
        "Shader input '%s', in bracket expression, is unknown",
        "Illegal type specified within 'shaderin[]' brackets",
        "Shader input identifier 'shaderin[]' is missing an index within brackets",
        "Shader input identifier index within 'shaderin[]' brackets cannot be negative",
        "Shader input identifier index within 'shaderin[]' brackets must be a positive integer",
        "Shader input identifier 'shaderin[]' has too many parameters within within brackets.  Only one argument "
        "is allowed",
    };
    ShaderMessages Out{
        "shaderout",
        "Bracket expression 'shaderout' missing '[]' index brackets. Name or integer must follow chan within '[]' "
        "index brackets",
        "Object '%s' has no shader output data.",
        "Shader output '%d', in bracket expression, is out of bounds.  Integers (0 thru %d) are valid",
        "Shader output '%.3f', in bracket expression, is out of bounds.  Integers (0 thru %d) are valid",
        "Shader output '%s', in bracket expression, is unknown",
        "Illegal type specified within 'shaderout[]' brackets",
        "Shader output identifier 'shaderout[]' is missing an index within brackets",
        "Shader output identifier index within 'shaderout[]' brackets cannot be negative",
        "Shader output identifier index within 'shaderout[]' brackets must be a positive integer",
        "Shader output identifier 'shaderout[]' has too many parameters within within brackets.  Only one argument "
        "is allowed",
    };
} kMessages;

// Code is never 0 in the table, because LookupBracketChannel returns 0 for a name it does not
// find.
struct BracketChannel {
    const char* Name;
    int32_t Code;
};
// Both spellings of a world position share a code: xwpos and wxpos give 10. New codes must stay
// below CUSTOM_CHANNEL_BASE, where the custom channels begin.
constexpr BracketChannel kBracketChannels[] = {
    {"xpos", 1},     {"ypos", 2},     {"zpos", 3},     {"heading", 4},   {"pitch", 5},    {"bank", 6},
    {"xscale", 7},   {"yscale", 8},   {"zscale", 9},   {"xwpos", 10},    {"wxpos", 10},   {"ywpos", 11},
    {"wypos", 11},   {"zwpos", 12},   {"wzpos", 12},   {"xpivot", 13},   {"ypivot", 14},  {"zpivot", 15},
    {"wheading", 16}, {"wpitch", 17}, {"wbank", 18},   {"wxscale", 19},  {"wyscale", 20}, {"wzscale", 21},
};

// A custom channel's code is this base plus its position, so position 5 becomes 1005. Position 0
// becomes 1000 and so stays distinct from the 0 that means not found.
constexpr int32_t CUSTOM_CHANNEL_BASE = 1000;
constexpr int32_t CUSTOM_CHANNEL_LAST = CHANNEL_NAME_COUNT - 1;

// The item being read, as the bracket reader sees it. Only object records
// carry custom channels and shader data; an effect is a plain host item.
struct BracketItem {
    // What this points at depends on Kind: an ObjectRecord for Object and ShaderObject, a HostItem
    // for Effect. Go through Record() instead of casting it directly.
    void* Pointer = nullptr;
    ExpressionItemKind Kind = ExpressionItemKind::None;
    // Null for an effect or when nothing was found. FindCustomChannel, FindShaderData and
    // ShaderRecordOf accept that null, so callers pass the result on unchecked.
    ObjectRecord* Record() const {
        return Kind == ExpressionItemKind::Object || Kind == ExpressionItemKind::ShaderObject
                   ? static_cast<ObjectRecord*>(Pointer)
                   : nullptr;
    }
    // Gives an empty string instead of null, because the result goes straight into a %s of a
    // message.
    const char* Name() const {
        if (ObjectRecord* r = Record()) return r->Name ? r->Name : "";
        if (Kind == ExpressionItemKind::Effect) {
            const char* n = static_cast<HostItem*>(Pointer)->Name;
            return n ? n : "";
        }
        return "";
    }
};

// Bounded compare of a name against a fixed 64-byte name field.
bool FieldEquals(const char* field, size_t size, const char* name) {
    // strnlen stops at the end of the field, so a field without a terminator is not read past its
    // size.
    size_t n = strnlen(field, size);
    // The last test refuses a field that is full to its last byte: in a 64-byte field the longest
    // name that can match has 63 characters.
    return n == std::strlen(name) && std::memcmp(field, name, n) == 0 && n < size;
}

// An index past the end is simply no match, so callers can look one token ahead without checking
// the count first.
bool IsToken(const TokenList* view, uint32_t i, uint32_t kind) { return i < view->Count && view->Items[i].Kind == kind; }

bool IsNegate(const Token& t) { return t.Kind == TOKEN_OPERATOR && t.OpCode == OP_NEGATE; }

// A missing item and an item without shader data both come out as null, which leaves callers one
// case to test.
const ShaderIORecord* ShaderRecordOf(const ObjectRecord* item) {
    return item ? static_cast<const ShaderIORecord*>(item->ShaderData) : nullptr;
}

// A whole number within 32 bits, for the integer form of the messages.
bool WholeInt32(double v, int32_t* n) {
    // Written as a negated range test so that NaN fails it too. It must come before the cast,
    // which is undefined for a value outside the range.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
    double whole = std::trunc(v);
    // 2.5 truncates to 2 and differs, so it is refused and the caller prints the fraction form of
    // its message.
    if (whole != v) return false;
    *n = static_cast<int32_t>(whole);
    return true;
}

// Reads chan[...] with the name at index at. On success code holds a built-in channel code or
// CUSTOM_CHANNEL_BASE plus a position. used grows by the tokens after the name: 3 for chan[5],
// being '[', the number and ']'.
int ParseBracketChan(const TokenList* view, uint32_t* used, uint32_t at, int32_t* code, const BracketItem& item,
                     Variable* variable, ExprNode* node) {
    *used += 1;
    TokenList inner{};
    uint32_t open = 0;
    // The '[' must follow directly. FindBracketRange searches forward for the first one, so
    // without the IsToken test it would accept a bracket further on, such as one in the time
    // expression.
    if (!IsToken(view, at + 1, TOKEN_OPEN_BRACKET) || !FindBracketRange(view, at, &inner, &open, nullptr)) {
        SetExpressionError(variable, kMessages.ChanBrackets, ERROR_COMPILE);
        return 0;
    }
    *used += inner.Count + 1;
    if (inner.Count == 0) {
        SetExpressionError(variable, kMessages.ChanEmpty, ERROR_COMPILE);
        return 0;
    }
    const Token& t = inner.Items[0];
    // More than one token is an error whatever they are; the first token just picks the message. A
    // leading minus is an operator token of its own, so -3 lands here and is reported as negative.
    if (inner.Count > 1) {
        if (IsNegate(t)) SetExpressionError(variable, kMessages.ChanNegative, ERROR_COMPILE);
        else if (t.Kind == TOKEN_DOT) SetExpressionError(variable, kMessages.ChanNotInteger, ERROR_COMPILE);
        else SetExpressionError(variable, kMessages.ChanTooMany, ERROR_COMPILE);
        return 0;
    }
    if (t.Kind == TOKEN_NUMBER) {
        int32_t n = 0;
        // Accepts whole numbers from 0 to CUSTOM_CHANNEL_LAST. With 32 channel names, 31 gives
        // code 1031 and 32 is refused.
        if (WholeInt32(t.Number, &n) && n >= 0 && n <= CUSTOM_CHANNEL_LAST) {
            *code = CUSTOM_CHANNEL_BASE + n;
            node->SubKind = BRACKET_CHANNEL;
            return 1;
        }
        // The same test now picks the format: 40 is printed as an integer, 2.5 as 2.500.
        if (WholeInt32(t.Number, &n)) SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ChanWhole, n, CUSTOM_CHANNEL_LAST);
        else SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.ChanFraction, t.Number, CUSTOM_CHANNEL_LAST);
        return 0;
    }
    if (t.Kind == TOKEN_NAME) {
        const char* name = t.Text ? t.Text : "";
        // Built-in names win. A custom channel that is itself called xpos can be reached by its
        // number but not by its name.
        int32_t c = LookupBracketChannel(name);
        if (c == 0) {
            int32_t position = FindCustomChannel(item.Record(), name);
            if (position >= 0) c = CUSTOM_CHANNEL_BASE + position;
        }
        // Still 0 means neither lookup knew the name. An effect ends here for a name that is not
        // built in, since it has no record to search.
        if (c == 0) {
            SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.UnknownChannel, name);
            return 0;
        }
        *code = c;
        node->SubKind = BRACKET_CHANNEL;
        return 1;
    }
    SetExpressionError(variable, kMessages.ChanIllegalType, ERROR_COMPILE);
    return 0;
}

// Reads shaderin[...] (which 1) or shaderout[...] (which 2). It counts used as ParseBracketChan
// does, but entry receives the plain index with no base added; SubKind is what keeps entry 5 apart
// from channel code 5.
int ParseBracketShader(const TokenList* view, uint32_t* used, uint32_t at, int32_t* entry, const BracketItem& item,
                       Variable* variable, ExprNode* node, int which) {
    const ShaderMessages& m = which == 1 ? kMessages.In : kMessages.Out;
    const ObjectRecord* record = item.Record();
    const ShaderIORecord* io = ShaderRecordOf(record);
    // Tested before the brackets are looked at, so an item without shader data gets this message
    // whatever follows the keyword. It also ensures that a node with a shader SubKind names an
    // item that has an ObjectRecord.
    if (!io) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.NotShader, item.Name());
        return 0;
    }
    *used += 1;
    TokenList inner{};
    uint32_t open = 0;
    if (!IsToken(view, at + 1, TOKEN_OPEN_BRACKET) || !FindBracketRange(view, at, &inner, &open, nullptr)) {
        SetExpressionError(variable, m.MissingBrackets, ERROR_COMPILE);
        return 0;
    }
    *used += inner.Count + 1;
    if (inner.Count == 0) {
        SetExpressionError(variable, m.Empty, ERROR_COMPILE);
        return 0;
    }
    const Token& t = inner.Items[0];
    if (inner.Count > 1) {
        if (IsNegate(t)) SetExpressionError(variable, m.Negative, ERROR_COMPILE);
        else if (t.Kind == TOKEN_DOT) SetExpressionError(variable, m.NotInteger, ERROR_COMPILE);
        else SetExpressionError(variable, m.TooMany, ERROR_COMPILE);
        return 0;
    }
    uint8_t subKind = which == 1 ? BRACKET_SHADER_IN : BRACKET_SHADER_OUT;
    if (t.Kind == TOKEN_NUMBER) {
        int32_t count = which == 1 ? io->InputCount : io->OutputCount;
        // A count alone is not enough: the descriptors and the values must both exist before a
        // number is accepted as an index.
        bool present = which == 1 ? (io->Inputs && io->InputValues) : (io->Outputs && io->OutputValues);
        if (count <= 0 || !present) {
            SetExpressionErrorf(variable, ERROR_COMPILE, m.NoData, item.Name());
            return 0;
        }
        // The fraction is dropped before the range test, so with 4 entries 3.7 names entry 3. This
        // differs from chan[], which refuses a fraction.
        double whole = std::trunc(t.Number);
        if (whole >= 0 && whole < static_cast<double>(count)) {
            *entry = static_cast<int32_t>(whole);
            node->SubKind = subKind;
            return 1;
        }
        int32_t n = 0;
        // With 4 entries, 4 is reported as '4' and 4.5 as '4.500', both with 0 thru 3 as the valid
        // range.
        if (WholeInt32(t.Number, &n)) SetExpressionErrorf(variable, ERROR_COMPILE, m.OutOfBoundsWhole, n, count - 1);
        else SetExpressionErrorf(variable, ERROR_COMPILE, m.OutOfBoundsFraction, t.Number, count - 1);
        return 0;
    }
    if (t.Kind == TOKEN_NAME) {
        const char* name = t.Text ? t.Text : "";
        int32_t found = FindShaderData(record, name, which);
        // FindShaderData returns -1 for an unknown name and also when there are no descriptors, so
        // both cases get the same message.
        if (found < 0) {
            SetExpressionErrorf(variable, ERROR_COMPILE, m.Unknown, name);
            return 0;
        }
        *entry = found;
        node->SubKind = subKind;
        return 1;
    }
    SetExpressionError(variable, m.IllegalType, ERROR_COMPILE);
    return 0;
}

// p: the token after ':' on entry; the '@' or 0 on return.
int ParseBracketChannel(const TokenList* view, uint32_t* p, int32_t* code, const BracketItem& item,
                        Variable* variable, ExprNode* node) {
    *code = 0;
    uint32_t at = *p;
    if (at >= view->Count) {
        SetExpressionError(variable, kMessages.Spaces, ERROR_COMPILE);
        return 0;
    }
    const Token& t = view->Items[at];
    if (t.Kind != TOKEN_NAME) {
        SetExpressionError(variable, kMessages.IllegalChannel, ERROR_COMPILE);
        return 0;
    }
    const char* name = t.Text ? t.Text : "";
    // Counts the tokens after the name that belong to the channel. It stays 0 for a plain name
    // such as xpos.
    uint32_t u = 0;
    bool recognised;
    if (std::strcmp(name, "chan") == 0) {
        if (!ParseBracketChan(view, &u, at, code, item, variable, node)) return 0;
        recognised = true;
    } else if (std::strcmp(name, "shaderin") == 0 || std::strcmp(name, "shaderout") == 0) {
        // The character at index 6 is the first one in which the two keywords differ: 'i' in
        // shaderin, 'o' in shaderout.
        if (!ParseBracketShader(view, &u, at, code, item, variable, node, name[6] == 'i' ? 1 : 2)) return 0;
        recognised = true;
    } else {
        *code = LookupBracketChannel(name);
        recognised = *code != 0;
    }
    // First token after the channel. In Item:xpos the name is at 2 and next is 3; in Item:chan[5]
    // u is 3 and next is 6.
    uint32_t next = at + u + 1;
    // An unrecognised name skips this test, so that it is reported as unknown and not as having a
    // wrong token after it.
    if (recognised && next < view->Count && view->Items[next].Kind != TOKEN_AT) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.TokenAfterChannel, name);
        // The read is kept only while that message keeps it from computing.
        if (variable && (variable->Flags & VARIABLE_ERROR_MASK) != ERROR_COMPILE) return 0;
    }
    *p = (next < view->Count && view->Items[next].Kind == TOKEN_AT) ? next : 0;
    // p has been set by now. Its 0 can stand for no time part because index 0 always holds the
    // item name.
    if (recognised) return 1;
    SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.UnknownChannel, name);
    return 0;
}

int ParseBracketItem(Variable* variable, const TokenList* view, BracketItem* item, int32_t* code,
                     TokenList* timeView, ExprNode* node) {
    // The shortest form that gets past this is a name and a colon. A colon with nothing after it
    // is left for ParseBracketChannel to report.
    if (view->Count < 2 || view->Items[0].Kind != TOKEN_NAME || view->Items[1].Kind != TOKEN_COLON) {
        SetExpressionError(variable, kMessages.Contents, ERROR_COMPILE);
        return 0;
    }
    const char* name = view->Items[0].Text ? view->Items[0].Text : "";
    item->Pointer = FindExpressionItem(name, &item->Kind);
    if (!item->Pointer) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.NoItem, name);
        return 0;
    }
    uint32_t p = 2;
    if (!ParseBracketChannel(view, &p, code, *item, variable, node)) return 0;
    *timeView = TokenList{};
    if (p != 0) {
        // The '@' is the last token, so there is nothing to compile as a time.
        if (p + 1 >= view->Count) {
            SetExpressionError(variable, kMessages.NoTime, ERROR_COMPILE);
            return 0;
        }
        // The time view points into the caller's tokens and owns nothing, so it must be used while
        // that list is alive. For Item:xpos@5 the '@' is at 3 of 5 tokens, which leaves one token
        // from index 4.
        timeView->Items = &view->Items[p + 1];
        timeView->Count = view->Count - p - 1;
    }
    return 1;
}

}  // namespace

void* FindExpressionItem(const char* name, ExpressionItemKind* kind) {
    // Set first, so that a failed search leaves None in kind and not an old value.
    if (kind) *kind = ExpressionItemKind::None;
    if (!name) return nullptr;
#ifdef HAVE_ITEM_LOOKUPS
    ObjectRecord* object = nullptr;
    // Success needs both a true return and a non-null pointer. An object hides an effect of the
    // same name, and an effect hides a shader object.
    if (FindObjectPointer(name, &object) && object) {
        if (kind) *kind = ExpressionItemKind::Object;
        return object;
    }
    HostItem* effect = nullptr;
    if (FindEffectByName(name, &effect) && effect) {
        if (kind) *kind = ExpressionItemKind::Effect;
        return effect;
    }
    ObjectRecord* shader = nullptr;
    if (FindShaderObjectByName(name, &shader) && shader) {
        if (kind) *kind = ExpressionItemKind::ShaderObject;
        return shader;
    }
#endif
    return nullptr;
}

// For x [ a [ 1 ] ] from 0, the outer '[' is at 1 and its match at 6: the view covers 4 tokens and
// used grows by 5. Tokens skipped before the '[' are not part of used.
int FindBracketRange(const TokenList* tokens, uint32_t start, TokenList* view, uint32_t* open, uint32_t* used) {
    if (view) *view = TokenList{};
    if (!tokens) return 0;
    uint32_t o = start;
    while (o < tokens->Count && tokens->Items[o].Kind != TOKEN_OPEN_BRACKET) ++o;
    if (o >= tokens->Count) return 0;
    if (open) *open = o;
    // Counting depth lets a time expression contain brackets of its own; the range ends where the
    // count returns to 0.
    int depth = 0;
    for (uint32_t c = o; c < tokens->Count; ++c) {
        uint32_t kind = tokens->Items[c].Kind;
        if (kind == TOKEN_OPEN_BRACKET) depth += 1;
        else if (kind == TOKEN_CLOSE_BRACKET) depth -= 1;
        if (depth == 0) {
            if (view) {
                view->Items = &tokens->Items[o + 1];
                view->Count = c - o - 1;
            }
            // Added and not assigned, so the caller must set used to 0 first. The sum stops at the
            // ']' itself; stepping past it takes one more.
            if (used) *used += c - o;
            return 1;
        }
    }
    return 0;
}

// The comparison is exact, including case. chan, shaderin and shaderout are not in the table and
// give 0; ParseBracketChannel handles them before it calls this.
int32_t LookupBracketChannel(const char* name, int32_t* code) {
    int32_t found = 0;
    if (name) {
        for (const BracketChannel& c : kBracketChannels) {
            if (std::strcmp(name, c.Name) == 0) {
                found = c.Code;
                break;
            }
        }
    }
    if (code) *code = found;
    return found;
}

// When two channels have the same name, the lower position is returned.
int32_t FindCustomChannel(const ObjectRecord* item, const char* name) {
    if (!item || !name) return -1;
    for (int32_t i = 0; i < CHANNEL_NAME_COUNT; ++i)
        if (FieldEquals(item->ChannelNames[i], CHANNEL_NAME_SIZE, name)) return i;
    return -1;
}

int32_t FindShaderData(const ObjectRecord* item, const char* name, int which) {
    if (!item || !name || (which != 1 && which != 2)) return -1;
    const ShaderIORecord* io = ShaderRecordOf(item);
    if (!io) return -1;
    int32_t count = which == 1 ? io->InputCount : io->OutputCount;
    const ShaderDescriptor* d = which == 1 ? io->Inputs : io->Outputs;
    // The descriptors may be missing although the count is set, so this is tested before the loop
    // uses them.
    if (!d) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (FieldEquals(d[i].Name, sizeof d[i].Name, name)) return i;
    return -1;
}

uint32_t ShaderEntryArgType(const ObjectRecord* item, uint8_t subKind, int32_t entry) {
    const ShaderIORecord* io = ShaderRecordOf(item);
    if (!io || (subKind != BRACKET_SHADER_IN && subKind != BRACKET_SHADER_OUT)) return QY_ARG_DOUBLE;
    int32_t count = subKind == BRACKET_SHADER_IN ? io->InputCount : io->OutputCount;
    const ShaderDescriptor* d = subKind == BRACKET_SHADER_IN ? io->Inputs : io->Outputs;
    // An entry outside the descriptors reads as a number, so the caller always gets a usable type
    // and never an error.
    if (!d || entry < 0 || entry >= count) return QY_ARG_DOUBLE;
    // Several storage kinds share one expression type, for example both VECTORD3 kinds. A new kind
    // needs a case here or it is read as a number.
    switch (d[entry].Kind) {
        case SHADER_KIND_DOUBLE:
        case SHADER_KIND_DOUBLE2: return QY_ARG_DOUBLE;
        case SHADER_KIND_VECTORF3: return QY_ARG_VECTORF3;
        case SHADER_KIND_VECTORD3:
        case SHADER_KIND_VECTORD3B: return QY_ARG_VECTORD3;
        case SHADER_KIND_INT: return QY_ARG_INT;
        case SHADER_KIND_STRING: return QY_ARG_STRING;
        case SHADER_KIND_VOID: return QY_ARG_VOID;
        default: return QY_ARG_DOUBLE;  // kinds the reader does not know read as a number
    }
}

// On failure the node may already hold children. They stay attached for the caller to free, which
// ParseExpressionNode does through MakeDoubleNode.
int ParseBracketExpression(TokenList* tokens, uint32_t cursor, uint32_t* used, ExprNode* node, Variable* variable,
                           const ScriptContext* context, uint32_t flags) {
    *used = 0;
    TokenList view{};
    uint32_t open = 0;
    if (!FindBracketRange(tokens, cursor, &view, &open, used)) {
        SetExpressionError(variable, kMessages.MissingClose, ERROR_COMPILE);
        return 0;
    }
    BracketItem item;
    int32_t code = 0;
    TokenList timeView{};
    // Comes before the allocation, so an error in the item or channel leaves nothing to release.
    if (!ParseBracketItem(variable, &view, &item, &code, &timeView, node)) return 0;
    uint32_t count = timeView.Count ? 3 : 2;
    auto* children = static_cast<ExprNode*>(HostAllocBlock(count, sizeof(ExprNode)));
    if (!children) {
        ReportOutOfMemory();
        return 0;
    }
    // Attached before the time is compiled, so that a failure there leaves the block reachable
    // from the node and it can be freed with it.
    node->Children = children;
    node->ChildCount = static_cast<uint16_t>(count);
    // Effects are stored under this kind as well, so the kind alone does not prove that the
    // pointer is an ObjectRecord.
    children[0].Kind = QY_ARG_OBJECT;
    children[0].ResultType = QY_ARG_OBJECT;
    children[0].Flags = static_cast<uint8_t>(flags);
    // The address found now is stored, not the name, so the node stays tied to that item.
    ValueSet<void*>(children[0].Value, item.Pointer);
    children[1].Kind = QY_ARG_CHANNEL_INT;
    children[1].ResultType = QY_ARG_CHANNEL_INT;
    children[1].Flags = static_cast<uint8_t>(flags);
    ValueSet(children[1].Value, code);
    // The time is a list of its own with its own result type, so it does not have to agree with
    // the expression around the bracket.
    if (count == 3 && !CompileTokenRange(variable, &children[2], &timeView, QY_ARG_DOUBLE, context, flags)) return 0;
    return 1;
}
