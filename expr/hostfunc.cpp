/*
 * Keeps the host's table of callable functions and compiles the arguments written in a call.
 * Records of the function groups are checked, copied and appended to an array of pointers, which
 * is then sorted by name and stored in gHost with its count; lookup by name depends on that order.
 * For a call, the tokens in the parentheses are split into one view per declared argument, each
 * view is compiled by its declared type into a child node, and the result type is merged last.
 * Script functions take the same path, presented as a host function record.
 */
#include "expr/hostfunc.h"
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>
#include "expr/bracket.h"
#include "expr/compile.h"
#include "expr/constants.h"
#include "expr/names.h"
#include "expr/types.h"
#include "mode/host.h"
#include "script/pending.h"

namespace {

// The argument compiler's own messages.
constexpr struct {
    const char* TooMany = "Function '%s' has too many arguments";
    const char* TooFew = "Function '%s' has too few arguments";
    const char* Quotes =
        "Argument %d in function '%s' should be enclosed within quotes.  String arguments must be enclosed within "
        "quotes otherwise unexpected results may occur.";
    const char* ArgFunction = "Incompatible argument: argument function unexpectedly returned an incompatible argument.";
    const char* NoArgFunction =
        "Incompatible argument: non-argument function unexpectedly returned an incompatible argument.";
    const char* ArgScript =
        "Incompatible argument: argument script function unexpectedly returned an incompatible argument.";
    const char* NoArgScript =
        "Incompatible argument: non-argument script function unexpectedly returned an incompatible argument.";
    const char* Array = "Incompatible argument: array unexpectedly returned an incompatible argument.";
} kMessages;

// Several names may share one code: wpos, xwpos and wxpos all give 43, so a code can't be turned
// back into the name that was written.
struct ChannelName {
    const char* Name;
    int32_t Code;
};
// In the order they are compared.
constexpr ChannelName kArgumentChannels[] = {
    {"xpos", 0},     {"ypos", 1},     {"zpos", 2},      {"heading", 3},  {"pitch", 4},   {"bank", 5},
    {"xscale", 6},   {"yscale", 7},   {"zscale", 8},    {"xwpos", 43},   {"ywpos", 43},  {"zwpos", 43},
    {"xpivot", 9},   {"ypivot", 10},  {"zpivot", 11},   {"pos", 35},     {"rotate", 36}, {"scale", 37},
    {"pivot", 38},   {"motion", 39},  {"wpos", 43},     {"wrotate", 44}, {"wscale", 45}, {"wpivot", 46},
    {"wmotion", 47}, {"wxpos", 43},   {"wypos", 43},    {"wzpos", 43},   {"wheading", 44}, {"wpitch", 44},
    {"wbank", 44},   {"wxscale", 45}, {"wyscale", 45},  {"wzscale", 45},
};

// Compares by byte value, with a null name read as empty. FindHostFunction searches by the same
// rule, so the two must change together or names stop being found.
int CompareFunctionNames(const HostFunction* a, const HostFunction* b) {
    return std::strcmp(a->Name ? a->Name : "", b->Name ? b->Name : "");
}

void FreeCopy(HostFunction* f) {
    if (!f) return;
    HostFreeBlock(f->Name);
    f->Name = nullptr;
    HostFreeBlock(f->ArgTypes);
    f->ArgTypes = nullptr;
    HostFreeBlock(f);
}

// HostField isn't compared, so records that differ there alone count as the same. ArgCount is
// tested first, which makes the memcmp length valid for both arrays; without arguments the memcmp
// is skipped, as ArgTypes may be null.
bool SameFunction(const HostFunction* copy, const HostFunction* source) {
    return copy->Entry == source->Entry && copy->ArgCount == source->ArgCount &&
           copy->ReturnType == source->ReturnType && copy->Flags == source->Flags &&
           std::strcmp(copy->Name, source->Name) == 0 &&
           (source->ArgCount == 0 ||
            std::memcmp(copy->ArgTypes, source->ArgTypes, sizeof(uint32_t) * source->ArgCount) == 0);
}

// Cuts text that doesn't fit and still returns true, so callers can't tell. The buffer must hold
// ARG_TEXT_SIZE bytes and already end in a zero. With 4,090 characters present the room is 4096 -
// 1 - 4090 = 5, so a ten-character text adds five and the terminator lands on index 4095.
bool AppendText(char* buffer, const char* text) {
    size_t have = std::strlen(buffer);
    size_t room = ARG_TEXT_SIZE - 1 - have;
    size_t n = std::strlen(text);
    if (n > room) n = room;
    std::memcpy(buffer + have, text, n);
    buffer[have + n] = 0;
    return true;
}

bool IsTokenKind(const TokenList* view, uint32_t i, uint32_t kind) { return i < view->Count && view->Items[i].Kind == kind; }


void MakeCharConstant(ExprNode* node, uint8_t c) {
    FreeExpressionNode(node);
    node->Kind = QY_ARG_CHAR;
    node->ResultType = QY_ARG_CHAR;
    std::memset(node->Value, 0, sizeof node->Value);
    node->Value[0] = c;
}

// The kind is set after SetStringNode so that the node ends with the declared type, STRING or
// UNNAMED_TEXT.
bool MakeTextConstant(ExprNode* node, uint32_t type, const char* text) {
    FreeExpressionNode(node);
    std::memset(node->Value, 0, sizeof node->Value);
    if (!SetStringNode(node, text, static_cast<uint32_t>(std::strlen(text)))) return false;
    node->Kind = static_cast<uint8_t>(type);
    node->ResultType = type;
    return true;
}

// An argument that may be an expression or a plain text (unquoted text,
// item names): rebuilds the view's text into buffer and tries the view as
// an expression of type t. 1 compiled (what it stored stays); 0 the call
// fails (no text form, or a '(' in the view); -1 not an expression: what
// was stored before the attempt is back and the caller reads the text.
int TryArgumentExpression(ExprNode* arg, uint32_t t, TokenList* view, char* buffer, Variable* variable,
                          const ScriptContext* context, uint32_t flags) {
    int mark = 0;
    // A '(' ends the rebuild early, with mark set and the buffer incomplete. That text goes
    // unread: such a view ends in 1 or 0, and callers use the buffer on -1 alone.
    if (ArgTokensToText(view, buffer, &mark) != 0) return 0;
    SavedExpressionError saved = SaveExpressionError(variable);
    // Without a copy the stored message could not be put back, and a
    // broken text would compute: the call fails instead.
    if (variable && variable->ErrorText && !saved.Text) return 0;
    if (CompileTokenRange(variable, arg, view, t, context, flags)) {
        HostFreeBlock(saved.Text);
        return 1;
    }
    FreeExpressionNode(arg);
    // A view with a '(' gets no second reading as plain text, so the message from the failed
    // compile stays and the saved one is dropped.
    if (mark) {
        HostFreeBlock(saved.Text);
        return 0;
    }
    RestoreExpressionError(variable, saved);
    return -1;
}

// CHAR, STRING and unnamed text arguments.
bool CompileTextArgument(ExprNode* arg, uint32_t t, TokenList* view, int position, const HostFunction* f,
                         Variable* variable, const ScriptContext* context, uint32_t flags) {
    const Token& first = view->Items[0];
    if (first.Kind == TOKEN_STRING) {
        const char* text = first.Text ? first.Text : "";
        if (t == QY_ARG_CHAR) {
            if (view->Count != 1) return false;
            MakeCharConstant(arg, static_cast<uint8_t>(text[0]));
            return true;
        }
        // One quoted token needs no expression compile. Further tokens after it, such as an
        // operator and a second string, make the view an expression.
        if (view->Count == 1) return MakeTextConstant(arg, t, text);
        return CompileTokenRange(variable, arg, view, t, context, flags) != 0;
    }
    // The zero fill matters: for a one-token view ArgTokensToText appends without clearing the
    // buffer first.
    std::vector<char> buffer(ARG_TEXT_SIZE, 0);
    int r = TryArgumentExpression(arg, t, view, buffer.data(), variable, context, flags);
    if (r == 1) return true;
    if (r == 0) {
        if (t == QY_ARG_CHAR) MakeCharConstant(arg, 0);
        return false;
    }
    // A warning, not a compile error: the text is used as written and the call goes on. An
    // unquoted abc as second argument, if it doesn't compile, stores the message with position 2
    // and gives a CHAR 'a' or the text abc.
    SetExpressionErrorf(variable, ERROR_WARNING, kMessages.Quotes, position, f->Name);
    if (t == QY_ARG_CHAR) {
        MakeCharConstant(arg, static_cast<uint8_t>(buffer[0]));
        return true;
    }
    return MakeTextConstant(arg, t, buffer.data());
}

// OBJECT arguments: an expression, or else an item, effect or shader object name.
bool CompileObjectArgument(ExprNode* arg, TokenList* view, Variable* variable, const ScriptContext* context,
                           uint32_t flags) {
    std::vector<char> buffer(ARG_TEXT_SIZE, 0);
    int r = TryArgumentExpression(arg, QY_ARG_OBJECT, view, buffer.data(), variable, context, flags);
    // 1 and 0 are final; -1 alone leaves the buffer to be tried as an object name.
    if (r >= 0) return r == 1;
    void* item = FindExpressionItem(buffer.data());
    if (!item) return false;
    arg->Kind = QY_ARG_OBJECT;
    arg->ResultType = QY_ARG_OBJECT;
    std::memset(arg->Value, 0, sizeof arg->Value);
    ValueSet<void*>(arg->Value, item);
    return true;
}

}  // namespace

// The host field is declared as a pointer to records but holds an array of pointers to them, hence
// the cast here and in StoreSortedTable.
HostFunction** HostFunctionArray() {
    return gHost ? reinterpret_cast<HostFunction**>(gHost->HostFunctionTable) : nullptr;
}

uint32_t HostFunctionTableCount() { return gHost && gHost->HostFunctionTable ? gHost->HostFunctionCount : 0; }

// Later code relies on these tests: SameFunction compares the name without a null test, and
// ArgTypes is read for ArgCount entries. ArgTypes may be null when there are no arguments.
int HostFunctionUsable(const HostFunction* f) {
    if (!f || !f->Name) return 0;
    if (f->ArgCount < 0 || f->ArgCount > HOST_FUNCTION_MAX_ARGS) return 0;
    if (f->ReturnType > QY_ARG_LAST) return 0;
    if (f->ArgCount > 0 && !f->ArgTypes) return 0;
    for (int32_t i = 0; i < f->ArgCount; ++i)
        if (f->ArgTypes[i] > QY_ARG_LAST) return 0;
    return 1;
}

// Copies the record with its name and argument types. The count rises as the last step, so a
// failure before it leaves the earlier entries usable. The result isn't sorted, and the caller
// must store the table pointer and count in the host afterwards.
void AppendHostFunction(HostFunction*** table, uint32_t* count, const HostFunction* source) {
    if (!table || !count || !HostFunctionUsable(source)) return;
    // One slot for the new record and one for the closing null: with 5 entries 7 slots are asked
    // for, the record goes to index 5 and the null to index 6. The 64-bit sum can't wrap.
    uint64_t slots = static_cast<uint64_t>(*count) + 2;
    HostFunction** grown;
    if (*table) grown = static_cast<HostFunction**>(HostReallocBlock(*table, slots * sizeof(HostFunction*)));
    else grown = static_cast<HostFunction**>(HostAllocBlock(slots, sizeof(HostFunction*)));
    if (!grown) {
        ReportOutOfMemory();
        return;
    }
    *table = grown;
    // The caller's pointer was updated at once, because the old block may be gone after the
    // reallocation. Both slots are null until the copy is complete, so a failure below still
    // leaves a closed table.
    grown[*count + 1] = nullptr;
    grown[*count] = nullptr;
    auto* copy = static_cast<HostFunction*>(HostAllocBlock(1, sizeof(HostFunction)));
    char* name = HostStrDup(source->Name);
    uint32_t* types = nullptr;
    if (source->ArgCount > 0) {
        types = static_cast<uint32_t*>(HostAllocBlock(static_cast<uint64_t>(source->ArgCount), sizeof(uint32_t)));
        if (types) std::memcpy(types, source->ArgTypes, sizeof(uint32_t) * source->ArgCount);
    }
    if (!copy || !name || (source->ArgCount > 0 && !types)) {
        ReportOutOfMemory();
        HostFreeBlock(copy);
        HostFreeBlock(name);
        HostFreeBlock(types);
        return;
    }
    copy->Name = name;
    copy->Entry = source->Entry;
    copy->ArgCount = source->ArgCount;
    copy->HostField = source->HostField;
    copy->Flags = source->Flags;
    copy->ReturnType = source->ReturnType;
    copy->ArgTypes = types;
    grown[*count] = copy;
    *count += 1;
}

namespace {

// Appends the usable records of one group that the first `kept` entries do
// not hold already.
void AppendGroup(HostFunction*** table, uint32_t* count, uint32_t kept, const FunctionGroup* g) {
    if (!g || !g->Functions) return;
    for (uint32_t i = 0; i < g->Count; ++i) {
        const HostFunction* source = &g->Functions[i];
        if (!HostFunctionUsable(source)) continue;
        bool present = false;
        // Reads through *table each time because an append may have moved it. Comparing stops at
        // kept, so records added in this pass aren't compared with each other and two identical
        // ones both go in.
        for (uint32_t k = 0; k < kept && !present; ++k) present = SameFunction((*table)[k], source);
        if (!present) AppendHostFunction(table, count, source);
    }
}

// Both callers have tested gHost. The sort moves pointers, not records, so nodes that hold a
// record's address stay valid, and records of equal name keep their order. Storing is needed even
// when nothing was sorted, as an append may have moved the array.
void StoreSortedTable(HostFunction** table, uint32_t count) {
    if (table && count > 1)
        std::stable_sort(table, table + count,
                         [](const HostFunction* a, const HostFunction* b) { return CompareFunctionNames(a, b) < 0; });
    gHost->HostFunctionTable = reinterpret_cast<HostFunction*>(table);
    gHost->HostFunctionCount = count;
}

}  // namespace

void BuildHostFunctionTable() {
    if (!gHost) return;
    HostFunction** table = HostFunctionArray();
    uint32_t count = table ? gHost->HostFunctionCount : 0;
    // Fixed before the loop while count grows, so each group is compared with the entries of
    // earlier builds. On the first build it is 0 and every usable record is taken.
    uint32_t kept = count;
    for (auto* g = static_cast<FunctionGroup*>(gHost->FunctionGroupList); g; g = g->Next)
        AppendGroup(&table, &count, kept, g);
    StoreSortedTable(table, count);
}

void ExtendHostFunctionTable(const FunctionGroup* group) {
    if (!gHost || !group) return;
    HostFunction** table = HostFunctionArray();
    uint32_t count = table ? gHost->HostFunctionCount : 0;
    AppendGroup(&table, &count, count, group);
    StoreSortedTable(table, count);
}

// Releases the copies that call nodes point at, so no such node may be evaluated afterwards. The
// number of entries comes from gHost, not from the table, so the field given must be the host's
// own.
void FreeHostFunctionTable(HostFunction** tableField) {
    if (!tableField || !*tableField) return;
    auto** table = reinterpret_cast<HostFunction**>(*tableField);
    uint32_t count = gHost ? gHost->HostFunctionCount : 0;
    for (uint32_t i = 0; i < count; ++i) {
        FreeCopy(table[i]);
        table[i] = nullptr;
    }
    HostFreeBlock(table);
    *tableField = nullptr;
    if (gHost) gHost->HostFunctionCount = 0;
}

// Matches whole names with case. The return value, not the code, tells whether the name was found:
// xpos gives code 0, the same as a miss.
int LookupArgumentChannel(const char* name, int32_t* out) {
    if (out) *out = 0;
    if (!name) return 0;
    for (const ChannelName& c : kArgumentChannels) {
        if (std::strcmp(name, c.Name) == 0) {
            if (out) *out = c.Code;
            return 1;
        }
    }
    return 0;
}

// Walks the tokens once, cutting at commas outside nested parentheses. The views point into
// callView's tokens and own nothing. For (a, f(b, c)) with two arguments, the first view is a; in
// the second the inner comma is met at depth 1 and counted in, giving the six tokens f ( b , c ),
// and the last ')' takes depth to -1 and ends it.
uint32_t SplitFunctionArgs(TokenList* callView, const HostFunction* f, TokenList* views, Variable* variable) {
    if (!callView || !f || !views || f->ArgCount <= 0) return 0;
    uint32_t pos = IsTokenKind(callView, 0, TOKEN_OPEN_PAREN) ? 1 : 0;
    int depth = 0;
    int32_t found = 0;
    for (int32_t i = 0; i < f->ArgCount; ++i) {
        TokenList& view = views[i];
        view = TokenList{};
        bool started = false;
        while (pos < callView->Count) {
            const Token& t = callView->Items[pos];
            if (t.Kind == TOKEN_OPEN_PAREN) {
                if (!started) {
                    view.Items = &callView->Items[pos];
                    started = true;
                    found += 1;
                }
                depth += 1;
            } else if (t.Kind == TOKEN_CLOSE_PAREN) {
                depth -= 1;
                // The call's own closing parenthesis. pos stays on it, so every remaining argument
                // stops here too, with an empty view, and is counted as missing.
                if (depth < 0) break;
                if (!started) {
                    view.Items = &callView->Items[pos];
                    started = true;
                }
            } else if (t.Kind == TOKEN_COMMA && depth <= 0) {
                if (i == f->ArgCount - 1) {
                    SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.TooMany, f->Name);
                    return 0;
                }
                pos += 1;
                break;
            } else if (!started) {
                view.Items = &callView->Items[pos];
                started = true;
                found += 1;
            }
            view.Count += 1;
            pos += 1;
        }
    }
    // found counts views that got a token, so an empty place is noticed as well: (a,,b) with three
    // arguments finds 2 and is refused.
    if (found < f->ArgCount) {
        SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.TooFew, f->Name);
        return 0;
    }
    return static_cast<uint32_t>(f->ArgCount);
}

int AppendTokenText(char* buffer, const Token* token) {
    if (!buffer || !token) return 0;
    char piece[32] = {0};
    switch (token->Kind) {
        case TOKEN_NUMBER:
            // Numbers lose their fraction: 2.7 is written as 2. The longest 64-bit value takes 20
            // characters, so piece is large enough.
            std::snprintf(piece, sizeof piece, "%" PRId64, TruncToInt64(token->Number));
            return AppendText(buffer, piece);
        case TOKEN_NAME:
        case TOKEN_STRING: return AppendText(buffer, token->Text ? token->Text : "");
        case TOKEN_CHAR: piece[0] = static_cast<char>(token->Char); return AppendText(buffer, piece);
        case TOKEN_OPEN_PAREN: return AppendText(buffer, "(");
        case TOKEN_CLOSE_PAREN: return AppendText(buffer, ")");
        case TOKEN_OPEN_BRACE: return AppendText(buffer, "{");
        case TOKEN_CLOSE_BRACE: return AppendText(buffer, "}");
        case TOKEN_OPEN_BRACKET: return AppendText(buffer, "[");
        case TOKEN_CLOSE_BRACKET: return AppendText(buffer, "]");
        case TOKEN_SEMICOLON: return AppendText(buffer, ";");
        case TOKEN_HASH: return AppendText(buffer, "#");
        case TOKEN_COMMA: return AppendText(buffer, ",");
        case TOKEN_COLON: return AppendText(buffer, ":");
        case TOKEN_DOT: return AppendText(buffer, ".");
        case TOKEN_QUESTION: return AppendText(buffer, "?");
        case TOKEN_AT: return AppendText(buffer, "@");
        // An operator adds no text but counts as done, so a view that holds one can still go on to
        // the compile attempt.
        case TOKEN_OPERATOR: return 1;
        default: return 0;
    }
}

int ArgTokensToText(TokenList* view, char* buffer, int* mark) {
    if (mark) *mark = 0;
    if (!view || !buffer) return 1;
    // A single token is appended without clearing the buffer, so the buffer must come in empty,
    // and a kind without text form still gives 0. Longer views clear it themselves and report such
    // a kind with 1.
    if (view->Count < 2) {
        if (view->Count == 1) AppendTokenText(buffer, &view->Items[0]);
        return 0;
    }
    buffer[0] = 0;
    for (uint32_t i = 0; i < view->Count; ++i) {
        const Token& t = view->Items[i];
        if (t.Kind == TOKEN_OPEN_PAREN) {
            if (mark) *mark = 1;
            return 0;
        }
        if (!AppendTokenText(buffer, &t)) return 1;
    }
    return 0;
}

int CompileFunctionArgs(ExprNode* /*call*/, const HostFunction* f, ExprNode* parent, TokenList* views,
                        Variable* variable, const ScriptContext* context, uint32_t flags) {
    if (!f || !parent || f->ArgCount <= 0) return 0;
    auto* args = static_cast<ExprNode*>(HostAllocBlock(static_cast<uint64_t>(f->ArgCount), sizeof(ExprNode)));
    if (!args) {
        ReportOutOfMemory();
        return 0;
    }
    // Attached before any argument is compiled, so that after a failure CompileCallArguments can
    // free the finished ones through the parent.
    parent->Children = args;
    parent->ChildCount = static_cast<uint16_t>(f->ArgCount);
    for (int32_t i = 0; i < f->ArgCount; ++i) {
        TokenList* view = &views[i];
        ExprNode* arg = &args[i];
        uint32_t t = f->ArgTypes[i];
        if (view->Count == 0 || !view->Items || t > QY_ARG_LAST) return 0;
        arg->Flags |= static_cast<uint8_t>(flags);
        switch (t) {
            case QY_ARG_CHAR:
            case QY_ARG_STRING:
            case QY_ARG_UNNAMED_TEXT:
                if (!CompileTextArgument(arg, t, view, i + 1, f, variable, context, flags)) return 0;
                break;
            case QY_ARG_CHANNEL_INT: {
                int32_t code = 0;
                // A channel name wins over a variable of the same name and becomes its code, so
                // zpos gives 2. Anything else is compiled as an INT expression.
                if (view->Items[0].Kind == TOKEN_NAME && LookupArgumentChannel(view->Items[0].Text, &code)) {
                    arg->Kind = QY_ARG_CHANNEL_INT;
                    arg->ResultType = QY_ARG_CHANNEL_INT;
                    ValueSet(arg->Value, code);
                } else if (!CompileTokenRange(variable, arg, view, QY_ARG_INT, context, flags)) {
                    return 0;
                }
                break;
            }
            case QY_ARG_OBJECT:
                if (!CompileObjectArgument(arg, view, variable, context, flags)) return 0;
                break;
            case QY_ARG_MOTION: break;
            case QY_ARG_GLOBAL: {
                // The variable itself is passed, not its value, so the argument must be a bare
                // name.
                if (view->Count != 1 || view->Items[0].Kind != TOKEN_NAME) return 0;
                Variable* found = FindVariable(view->Items[0].Text, gHost ? gHost->SortedVariables : nullptr,
                                               NamedConstantList(), nullptr, context);
                if (!found) return 0;
                arg->Kind = QY_ARG_GLOBAL;
                arg->ResultType = QY_ARG_GLOBAL;
                ValueSet<void*>(arg->Value, found);
                break;
            }
            case QY_ARG_FUNCTION:
            case QY_ARG_OPERATOR:
            case QY_ARG_BRACKET:
            case QY_ARG_EXPRESSION:
            case QY_ARG_SCRIPT: return 0;
            default:
                if (!CompileTokenRange(variable, arg, view, t, context, flags)) return 0;
                break;
        }
    }
    return 1;
}

int CompileArrayIndices(ExprNode* /*node*/, ScriptArray* /*array*/, ExprNode* arrayNode, TokenList* views,
                        uint32_t dimCount, Variable* variable, const ScriptContext* context, uint32_t flags) {
    if (!arrayNode || dimCount == 0) return 0;
    auto* indices = static_cast<ExprNode*>(HostAllocBlock(dimCount, sizeof(ExprNode)));
    if (!indices) {
        ReportOutOfMemory();
        return 0;
    }
    arrayNode->Children = indices;
    arrayNode->ChildCount = static_cast<uint16_t>(dimCount);
    for (uint32_t i = 0; i < dimCount; ++i) {
        // views must hold dimCount entries; BuildVariableNode has matched the number written
        // against the array's dimensions.
        if (views[i].Count == 0) return 0;
        if (!CompileTokenRange(variable, &indices[i], &views[i], QY_ARG_INT, context, flags)) return 0;
    }
    return 1;
}

int CompileArrayReference(ExprNode* variableNode, ScriptArray* array, ExprNode* arrayNode, TokenList* views,
                          Variable* variable, const ScriptContext* context, uint32_t flags, uint32_t /*indexCount*/) {
    uint32_t type = QY_ARG_DOUBLE, dims = 0;
    if (!ScriptArrayInfo(array, &type, &dims)) return 0;
    if (dims > 0) {
        if (!CompileArrayIndices(variableNode, array, arrayNode, views, dims, variable, context, flags)) {
            // Drops the indices compiled so far and leaves a plain DOUBLE zero, so no half-built
            // array access stays in the tree.
            FreeExpressionNode(arrayNode);
            arrayNode->Kind = QY_ARG_DOUBLE;
            arrayNode->ResultType = QY_ARG_DOUBLE;
            std::memset(arrayNode->Value, 0, sizeof arrayNode->Value);
            return 0;
        }
    }
    arrayNode->ResultType = type;
    if (!MergeResultType(variableNode, type)) {
        SetExpressionError(variable, kMessages.Array, ERROR_COMPILE);
        return 0;
    }
    return 1;
}

namespace {

// Compiles the arguments of f (host function or a script function's
// parameters presented as one) into recordNode and merges the call's type.
int CompileCallArguments(ExprNode* call, const HostFunction* f, ExprNode* recordNode, TokenList* callView,
                         Variable* variable, const ScriptContext* context, uint32_t flags, uint32_t resultType,
                         const char* argMessage, const char* noArgMessage) {
    if (f->ArgCount > 0) {
        std::vector<TokenList> views(static_cast<size_t>(f->ArgCount));
        if (!SplitFunctionArgs(callView, f, views.data(), variable) ||
            !CompileFunctionArgs(call, f, recordNode, views.data(), variable, context, flags)) {
            // Frees the argument nodes and wipes the function pointer held in the value, leaving
            // an empty DOUBLE node. BuildCall then replaces the call node too.
            FreeExpressionNode(recordNode);
            recordNode->Kind = QY_ARG_DOUBLE;
            std::memset(recordNode->Value, 0, sizeof recordNode->Value);
            return 0;
        }
        recordNode->ResultType = resultType;
        if (!MergeResultType(call, resultType)) {
            SetExpressionError(variable, argMessage, ERROR_COMPILE);
            return 0;
        }
        return 1;
    }
    recordNode->ResultType = resultType;
    if (!MergeResultType(call, resultType)) {
        SetExpressionError(variable, noArgMessage, ERROR_COMPILE);
        return 0;
    }
    return 1;
}

}  // namespace

int CompileHostFunctionCall(ExprNode* call, const HostFunction* f, ExprNode* functionNode, TokenList* callView,
                            Variable* variable, const ScriptContext* context, uint32_t flags) {
    if (!call || !f || !functionNode) return 0;
    uint32_t r = f->ReturnType;
    uint32_t scriptReturn = 0;
    // With this flag the result takes the return type of the script function being compiled.
    // Outside a script function ContextReturnType gives 0 and the declared type stands.
    if (f->ArgCount > 0 && (f->Flags & HOST_FUNCTION_SCRIPT_RETURN) && ContextReturnType(context, &scriptReturn))
        r = scriptReturn;
    return CompileCallArguments(call, f, functionNode, callView, variable, context, flags, r, kMessages.ArgFunction,
                                kMessages.NoArgFunction);
}

int CompileScriptFunctionArgs(ExprNode* call, ScriptFunction* s, ExprNode* scriptNode, TokenList* callView,
                              Variable* variable, const ScriptContext* context, uint32_t flags) {
    if (!call || !s || !scriptNode) return 0;
    // Sized for the most arguments allowed, since ScriptFunctionSignature is given no length.
    // record borrows this array, so it must outlive the compile below.
    std::vector<uint32_t> types(HOST_FUNCTION_MAX_ARGS, 0);
    HostFunction record{};
    const char* name = nullptr;
    if (!ScriptFunctionSignature(s, &name, &record.ReturnType, &record.ArgCount, types.data())) return 0;
    if (record.ArgCount < 0 || record.ArgCount > HOST_FUNCTION_MAX_ARGS) return 0;
    record.Name = const_cast<char*>(name ? name : "");
    record.ArgTypes = types.data();
    return CompileCallArguments(call, &record, scriptNode, callView, variable, context, flags, record.ReturnType,
                                kMessages.ArgScript, kMessages.NoArgScript);
}

// Visits the records in table order and stops with 0 at the first name add refuses; without a
// table or a visitor it gives 1.
int32_t ListHostFunctionNames(NameVisitor add, void* context) {
    HostFunction** table = HostFunctionArray();
    if (!add || !table) return 1;
    for (uint32_t i = 0; i < HostFunctionTableCount(); ++i)
        if (table[i] && !add(context, table[i]->Name, table[i])) return 0;
    return 1;
}
