/*
 * Compiles an expression's text into a tree of nodes in postfix order. CompileExpressionText
 * tokenizes the text and hands it to CompileTokenRange, which collects nodes in written order
 * through ParseExpressionNode and then reorders them with ConvertToPostfix. Bracket reads come
 * back into CompileTokenRange for their time part, so lists nest. The list node carries the
 * running result type, and the variable carries one error message with its level. A stored compile
 * error matters even when a tree was built, because it keeps the fast program from being made.
 * Nodes own their children and some values, so failure paths must free each exactly once.
 */
#include "expr/compile.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>
#include "expr/bracket.h"
#include "expr/constants.h"
#include "expr/fast_program.h"
#include "expr/names.h"
#include "expr/tokenize.h"
#include "expr/types.h"
#include "mode/host.h"
#include "script/pending.h"

namespace {

// The compiler's own messages.
constexpr struct {
    const char* BracketType = "Incompatible argument type returned from bracket expression";
    const char* Number = "Numerical argument '%.3f' is incompatible with previous argument.";
    const char* Character = "Character argument '%c' is incompatible with previous argument.";
    const char* String = "string '%s' is incompatible with previous argument.";
    const char* MissingBeforeAssign = "Missing argument before '=' operator";
    const char* MissingModifiable = "Missing modifiable parameter prior to '=' operator";
    const char* NonModifiable = "Non-modifiable parameter specified prior to '=' operator";
    const char* IllegalOperator = "Illegal operator specified prior to '=' operator";
    const char* OpenBeforeAssign = "Non-terminated parentheses prior to '=' operator";
    const char* OperatorUnknown = "Operator unknown";
    const char* CloseUnmatched = "Close Parentheses found without matching open parentheses.";
    const char* OpenUnmatched = "Open Parentheses found without matching close parentheses.";
    // The limit is written out in the text, so this must be changed together with
    // EXPR_MAX_LIST_NODES; the next message likewise with EXPR_MAX_NESTING.
    const char* TooLong = "Expression too long: more than 2048 terms.";
    const char* TooDeep = "Expression nested too deeply: more than 128 levels.";
    const char* ScriptLine = "Line %d: %s";
} kMessages;

// Per thread: another caller may compile through the context-1 entry.
// Static TLS, so that sanitizers scan it with the thread.
[[gnu::tls_model("initial-exec")]] thread_local int gNesting = 0;

// Counts one level of CompileTokenRange for as long as it lives. The count rises even when Ok is
// false, and the destructor always takes it back, so a refused level leaves it balanced.
struct NestingGuard {
    bool Ok;
    NestingGuard() : Ok(++gNesting <= EXPR_MAX_NESTING) {}
    ~NestingGuard() { --gNesting; }
};

// The kind is tested as well because OpCode has other uses: in a string node it holds the length.
bool IsOperator(const ExprNode& n, uint32_t op) { return IsOperatorNode(n) && n.OpCode == op; }

// Frees what lies below the node but not the node's own value, which FreeExpressionNode releases.
// Clearing the pointer and count afterwards makes a second call harmless.
void FreeChildren(ExprNode* node) {
    if (!node->Children) {
        node->ChildCount = 0;
        return;
    }
    for (uint32_t i = 0; i < node->ChildCount; ++i) {
        ExprNode* child = &node->Children[i];
        ReleaseNodeValue(child);
        FreeChildren(child);
    }
    HostFreeBlock(node->Children);
    node->Children = nullptr;
    node->ChildCount = 0;
}

}  // namespace

// Ranks levels so that a weaker error cannot replace a stronger one: compile 9, runtime 8, warning
// 7, nothing stored 0. Clear ranks 10 so that it gets past any of them.
uint32_t ErrorLevelPriority(uint32_t level) {
    switch (level & 7) {
        case ERROR_COMPILE: return 9;
        case ERROR_RUNTIME: return 8;
        case ERROR_WARNING: return 7;
        case ERROR_CLEAR: return 10;
        default: return 0;
    }
}

// text must not be the variable's own stored message, because that is freed before the copy is
// made.
void SetExpressionError(Variable* variable, const char* text, uint32_t level) {
    if (!variable) return;
    // An equal level is refused too, so the first message of a level stays. A precise message from
    // inside a bracket therefore survives a general one stored later by a caller.
    if (ErrorLevelPriority(level) <= ErrorLevelPriority(variable->Flags & VARIABLE_ERROR_MASK)) return;
    HostFreeBlock(variable->ErrorText);
    variable->ErrorText = nullptr;
    // Level and text are cleared together. If the copy below fails, the variable is left with no
    // error at all, which is why some callers check the flags after storing a message.
    variable->Flags &= ~VARIABLE_ERROR_MASK;
    // A null text stops here, after the old message has gone: together with ERROR_CLEAR this is
    // how an error is erased.
    if (!text) return;
    char* copy = HostStrDup(text);
    if (!copy) {
        ReportOutOfMemory();
        return;
    }
    variable->ErrorText = copy;
    variable->Flags |= (level & VARIABLE_ERROR_MASK);
}

void SetExpressionErrorf(Variable* variable, uint32_t level, const char* format, ...) {
    if (!variable) return;
    // A longer message is cut to fit the buffer, terminator included.
    char buffer[EXPR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    SetExpressionError(variable, buffer, level);
}

// Follows the priority rule of SetExpressionError, but on the flags and text that
// ScriptFunctionErrorStore supplies for the function.
void SetScriptLineError(ScriptFunction* function, const char* text, uint32_t level, uint32_t line) {
    uint32_t* flags = nullptr;
    char** stored = nullptr;
    if (!function || !ScriptFunctionErrorStore(function, &flags, &stored)) return;
    if (ErrorLevelPriority(level) <= ErrorLevelPriority(*flags & 7)) return;
    HostFreeBlock(*stored);
    *stored = nullptr;
    *flags &= ~7u;
    if (!text) return;
    char buffer[EXPR_MESSAGE_SIZE];
    if (line >= 1) std::snprintf(buffer, sizeof buffer, kMessages.ScriptLine, static_cast<int>(line), text);
    else std::snprintf(buffer, sizeof buffer, "%s", text);
    char* copy = HostStrDup(buffer);
    if (!copy) {
        ReportOutOfMemory();
        return;
    }
    *stored = copy;
    *flags |= (level & 7);
}

// Takes a copy and leaves the variable's own message in place. The copy belongs to the caller
// until RestoreExpressionError takes it over.
SavedExpressionError SaveExpressionError(const Variable* variable) {
    SavedExpressionError saved{0, nullptr};
    if (!variable) return saved;
    saved.Level = variable->Flags & VARIABLE_ERROR_MASK;
    if (variable->ErrorText) {
        saved.Text = HostStrDup(variable->ErrorText);
        if (!saved.Text) ReportOutOfMemory();
    }
    return saved;
}

// Puts the saved state back regardless of priority, so a weaker or empty state can replace a
// stronger one. Use each saved value once: its text is handed over, and a second call would clear
// the variable's error.
void RestoreExpressionError(Variable* variable, SavedExpressionError& saved) {
    if (!variable) {
        HostFreeBlock(saved.Text);
        saved.Text = nullptr;
        return;
    }
    HostFreeBlock(variable->ErrorText);
    variable->ErrorText = saved.Text;
    // The level is restored only together with a text, so a copy that failed in
    // SaveExpressionError leaves no level without a message.
    variable->Flags = (variable->Flags & ~VARIABLE_ERROR_MASK) | (saved.Text ? saved.Level : 0);
    saved.Text = nullptr;
}

// Empties the node but does not free the node itself, because child nodes live inside their
// parent's array. DestroyExpressionTree frees the root block as well.
void FreeExpressionNode(ExprNode* node) {
    if (!node) return;
    ReleaseFastProgram(node);  // it points into the children
    FreeChildren(node);
    ReleaseNodeValue(node);
}

void MakeDoubleNode(ExprNode* node, double value) {
    FreeExpressionNode(node);
    // The cast flag is the one thing that survives. It has to be read before the node is reset on
    // the next line.
    uint8_t flags = node->Flags & NODE_CAST;
    *node = ExprNode{};
    node->Flags = flags;
    node->Kind = QY_ARG_DOUBLE;
    node->ResultType = QY_ARG_DOUBLE;
    ValueSet(node->Value, value);
}

// Takes the address of the pointer so that it can be nulled. Returns 1 when a tree was freed and 0
// when there was none.
int64_t DestroyExpressionTree(ExprNode** tree) {
    if (!tree || !*tree) return 0;
    FreeExpressionNode(*tree);
    HostFreeBlock(*tree);
    *tree = nullptr;
    return 1;
}

// A higher number binds tighter. ConvertToPostfix repeats the values of '=' (1) and power (12) as
// plain numbers, so a change to either must be made there as well.
int OperatorPrecedence(uint32_t op) {
    switch (op) {
        case OP_ADD:
        case OP_SUB: return 10;
        case OP_MUL:
        case OP_DIV:
        case OP_MOD: return 11;
        case OP_POW: return 12;
        case OP_BIT_AND: return 6;
        case OP_BIT_OR: return 4;
        case OP_SHL:
        case OP_SHR: return 9;
        case OP_NEGATE:
        case OP_NOT: return 13;
        case OP_XOR: return 5;
        case OP_GREATER:
        case OP_LESS:
        case OP_GREATER_EQUAL:
        case OP_LESS_EQUAL: return 8;
        case OP_EQUAL:
        case OP_NOT_EQUAL: return 7;
        case OP_AND: return 3;
        case OP_OR: return 2;
        case OP_ASSIGN: return 1;
        default: return 0;
    }
}

int MergeResultType(ExprNode* list, uint32_t type) {
    if (!list) return 0;
    // The first operand sets the type and later ones are checked against it. ParseExpressionNode
    // clears the flag at '=' and ';', and the next operand then starts afresh.
    if (!(list->Flags & NODE_TYPE_SET)) {
        list->ResultType = type;
        list->Flags |= NODE_TYPE_SET;
        return 1;
    }
    uint32_t s = list->ResultType;
    if (!TypesCompatible(s, type, list->Flags)) return 0;
    // A scalar type gives way to the newer compatible one. Any other type is kept, whatever
    // compatible operand follows it.
    if (ArgTypeClassOf(s) & ARG_CLASS_SCALAR) list->ResultType = type;
    return 1;
}

int SetStringNode(ExprNode* node, const char* text, uint32_t length) {
    ReleaseNodeValue(node);
    // The length is widened before 1 is added for the terminator, so the largest 32-bit length
    // does not wrap to 0.
    auto* copy = static_cast<char*>(HostAllocBlock(1, static_cast<uint64_t>(length) + 1));
    if (!copy) {
        ReportOutOfMemory();
        return 0;
    }
    if (length) std::memcpy(copy, text, length);
    copy[length] = 0;
    node->Kind = QY_ARG_STRING;
    node->ResultType = QY_ARG_STRING;
    // The length field has 16 bits. A string of 70000 characters is stored whole, but its length
    // here reads 65535.
    node->OpCode = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
    ValueSet<void*>(node->Value, copy);
    // Makes the node responsible for the copy, so that ReleaseNodeValue can tell it from a value
    // that is only borrowed.
    node->Flags |= NODE_OWNS_VALUE;
    return 1;
}

// Walks back from the '=' over the nodes already made, until a target is found complete or
// something else is in its place. position is the number of nodes before the '='.
int CheckAssignmentTarget(Variable* variable, ExprNode* /*assign*/, ExprNode* list, uint32_t position) {
    if (position == 0) {
        SetExpressionError(variable, kMessages.MissingModifiable, ERROR_COMPILE);
        return 0;
    }
    // Going backwards, ')' adds and '(' subtracts. For (a) = the count goes 1, then a sets mark,
    // then '(' brings it back to 0 and the target is accepted.
    int balance = 0;
    bool mark = false;
    for (uint32_t i = position; i-- > 0;) {
        const ExprNode& n = list->Children[i];
        if (IsOperatorNode(n)) {
            if (n.OpCode == OP_CLOSE_PAREN) {
                balance += 1;
            } else if (n.OpCode == OP_OPEN_PAREN) {
                // With a target found and nothing open, this '(' lies outside the target, as in (b
                // = 3) + 1, and the walk can stop.
                if (mark && balance == 0) return 1;
                balance -= 1;
            } else {
                if (mark && balance == 0) return 1;
                // No target lies between this operator and the '=', as in a + = 3.
                SetExpressionError(variable, kMessages.IllegalOperator, ERROR_COMPILE);
                return 0;
            }
            continue;
        }
        // A named constant is never a target: it is shared by every expression.
        // Nor is a call, whatever type it returns.
        bool modifiable = (IsVariableNode(n) && !IsNamedConstant(NodePointer<Variable>(n))) ||
                          (n.Kind == QY_ARG_ARRAY && !(n.Flags & NODE_CALL));
        if (modifiable) {
            mark = true;
            continue;
        }
        // Something that cannot be assigned stands before a complete target. That is allowed: in
        // 5; a = 2 the semicolon makes no node, so 5 is the direct neighbour of a.
        if (mark && balance == 0) return 1;
        SetExpressionError(variable, kMessages.NonModifiable, ERROR_COMPILE);
        return 0;
    }
    // The walk met nothing but parentheses, as in () = 3.
    if (!mark) {
        SetExpressionError(variable, kMessages.MissingModifiable, ERROR_COMPILE);
        return 0;
    }
    if (balance == 0) return 1;
    SetExpressionError(variable, kMessages.OpenBeforeAssign, ERROR_COMPILE);
    return 0;
}

// Reorders the list with an operator stack, so a + b * c becomes a b c * +. Returns 0 and frees
// the children when parentheses do not match or no node is left.
int ConvertToPostfix(Variable* variable, ExprNode* list) {
    uint32_t n = list->ChildCount;
    // Both vectors hold plain copies and own nothing. list->Children stays the owner until the
    // result is copied back, so an error can free the nodes there once.
    std::vector<ExprNode> stack;
    std::vector<ExprNode> output;
    stack.reserve(n + 2);
    output.reserve(n);
    int depth = 0;
    bool error = false;
    for (uint32_t i = 0; i < n && !error; ++i) {
        ExprNode& node = list->Children[i];
        if (!IsOperatorNode(node)) {
            output.push_back(node);
            continue;
        }
        if (node.OpCode == OP_OPEN_PAREN) {
            stack.push_back(node);
            depth += 1;
            continue;
        }
        if (node.OpCode == OP_CLOSE_PAREN) {
            depth -= 1;
            // Nothing is open for this ')', as in a). depth is already negative here, which
            // selects the close message below.
            if (stack.empty()) {
                error = true;
                break;
            }
            while (!stack.empty() && !IsOperator(stack.back(), OP_OPEN_PAREN)) {
                output.push_back(stack.back());
                stack.pop_back();
            }
            // Drops the matching '(' itself. Parentheses are not copied to the output, since the
            // order now expresses them.
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        // Equal precedence pops, so a - b - c becomes a b - c - and groups from the left. Power
        // and '=' pop only what binds tighter: a = b = c becomes a b c = = and groups from the
        // right.
        int own = OperatorPrecedence(node.OpCode);
        while (!stack.empty() && !IsOperator(stack.back(), OP_OPEN_PAREN)) {
            int top = OperatorPrecedence(stack.back().OpCode);
            bool pop;
            if (node.OpCode == OP_ASSIGN) pop = top > 1;
            else if (node.OpCode == OP_POW) pop = top > 12;
            else pop = own <= top;
            if (!pop) break;
            output.push_back(stack.back());
            stack.pop_back();
        }
        stack.push_back(node);
    }
    if (!error) {
        while (!stack.empty()) {
            const ExprNode& top = stack.back();
            if (!IsOperator(top, OP_OPEN_PAREN) && !IsOperator(top, OP_CLOSE_PAREN)) output.push_back(top);
            stack.pop_back();
        }
    }
    // An empty output counts as failure, so a list without operands never yields a tree that would
    // have nothing to compute.
    if (!error && depth == 0 && !output.empty()) {
        // The output holds the same nodes (owned blocks and children move
        // with them), fewer the parentheses: write it back in place.
        std::memcpy(list->Children, output.data(), sizeof(ExprNode) * output.size());
        // The slots behind the shorter result still hold old copies of nodes that have moved.
        // Zeroing them leaves a single copy of each owned pointer.
        std::memset(list->Children + output.size(), 0, sizeof(ExprNode) * (n - output.size()));
        list->ChildCount = static_cast<uint16_t>(output.size());
        return 1;
    }
    FreeChildren(list);
    // An empty expression gets past this without a message, so callers see 0 with no error stored.
    if (error || depth != 0)
        SetExpressionError(variable, depth < 0 ? kMessages.CloseUnmatched : kMessages.OpenUnmatched, ERROR_COMPILE);
    return 0;
}

// Makes at most one node per call: 1 when made, 0 when the tokens are used up, -1 on error. After
// -1 the node may still own things, and the caller must free it.
int ParseExpressionNode(TokenList* tokens, uint32_t* cursor, ExprNode* list, uint32_t position, ExprNode* node,
                        Variable* variable, const ScriptContext* context, uint32_t flags) {
    while (*cursor < tokens->Count) {
        const Token& t = tokens->Items[*cursor];
        switch (t.Kind) {
            case TOKEN_OPEN_BRACKET: {
                node->Kind = QY_ARG_BRACKET;
                node->Flags |= static_cast<uint8_t>(flags);
                // Receives the distance from '[' to ']'. For [a:xpos] that is 4, and the cursor
                // moves by 5 to stand after the ']'.
                uint32_t used = 0;
                if (!ParseBracketExpression(tokens, *cursor, &used, node, variable, context, flags)) {
                    MakeDoubleNode(node, 0.0);
                    return -1;
                }
                // A shader entry's type comes from its descriptor, so the children must have been
                // built before this is asked.
                node->ResultType = (node->SubKind == BRACKET_SHADER_IN || node->SubKind == BRACKET_SHADER_OUT)
                                       ? ShaderDataArgType(node)
                                       : QY_ARG_DOUBLE;
                *cursor += used + 1;
                if (!MergeResultType(list, node->ResultType)) {
                    SetExpressionError(variable, kMessages.BracketType, ERROR_COMPILE);
                    return -1;
                }
                return 1;
            }
            case TOKEN_NUMBER:
                node->Kind = QY_ARG_DOUBLE;
                node->ResultType = QY_ARG_DOUBLE;
                node->Flags |= static_cast<uint8_t>(flags);
                ValueSet(node->Value, t.Number);
                *cursor += 1;
                if (!MergeResultType(list, QY_ARG_DOUBLE)) {
                    SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.Number, t.Number);
                    return -1;
                }
                return 1;
            case TOKEN_CHAR:
                node->Kind = QY_ARG_CHAR;
                node->ResultType = QY_ARG_CHAR;
                node->Flags |= static_cast<uint8_t>(flags);
                node->Value[0] = t.Char;
                *cursor += 1;
                if (!MergeResultType(list, QY_ARG_CHAR)) {
                    SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.Character, t.Char);
                    return -1;
                }
                return 1;
            case TOKEN_STRING: {
                const char* text = t.Text ? t.Text : "";
                node->Flags |= static_cast<uint8_t>(flags);
                if (!SetStringNode(node, text, static_cast<uint32_t>(std::strlen(text)))) return -1;
                *cursor += 1;
                if (!MergeResultType(list, QY_ARG_STRING)) {
                    // The copy is released and its flag cleared here, so that the caller's cleanup
                    // does not release it again. The message uses the token's text, which is still
                    // valid.
                    ReleaseNodeValue(node);
                    node->Flags &= ~NODE_OWNS_VALUE;
                    std::memset(node->Value, 0, sizeof node->Value);
                    SetExpressionErrorf(variable, ERROR_COMPILE, kMessages.String, text);
                    return -1;
                }
                return 1;
            }
            case TOKEN_NAME:
                node->Flags |= static_cast<uint8_t>(flags);
                return ParseNameNode(tokens, cursor, list, position, node, variable, context, flags);
            case TOKEN_OPERATOR:
            case TOKEN_OPEN_PAREN:
            case TOKEN_CLOSE_PAREN: {
                node->Flags |= static_cast<uint8_t>(flags);
                // Parentheses have token kinds of their own. They become operator nodes here, so
                // that later steps test one kind of node.
                uint32_t op = t.Kind == TOKEN_OPEN_PAREN    ? OP_OPEN_PAREN
                              : t.Kind == TOKEN_CLOSE_PAREN ? OP_CLOSE_PAREN
                                                            : t.OpCode;
                // Codes above OP_ASSIGN are refused, so a new operator must be numbered below it
                // or this test must change.
                if (op == OP_UNUSED14 || op > OP_ASSIGN) {
                    // Left as made (a zero TIME constant); the stored message
                    // keeps the variable from being computed.
                    SetExpressionError(variable, kMessages.OperatorUnknown, ERROR_COMPILE);
                    // Only the stored message stops the list from computing:
                    // without memory for it the compile fails.
                    if (variable && (variable->Flags & VARIABLE_ERROR_MASK) != ERROR_COMPILE) return -1;
                    *cursor += 1;
                    return 1;
                }
                node->Kind = QY_ARG_OPERATOR;
                node->ResultType = QY_ARG_OPERATOR;
                node->OpCode = static_cast<uint16_t>(op);
                if (op == OP_ASSIGN) {
                    // The target's type does not bind the right side: the first operand after the
                    // '=' sets the type anew.
                    list->Flags &= ~NODE_TYPE_SET;
                    if (position == 0) {
                        SetExpressionError(variable, kMessages.MissingBeforeAssign, ERROR_COMPILE);
                        return -1;
                    }
                    if (!CheckAssignmentTarget(variable, node, list, position)) return -1;
                }
                *cursor += 1;
                return 1;
            }
            // A semicolon makes no node, so the statements on both sides end up in the same list,
            // each with its own type check.
            case TOKEN_SEMICOLON:
                list->Flags &= ~NODE_TYPE_SET;
                *cursor += 1;
                break;
            // Other tokens are skipped without a message. CompileTokenRange repeats these kinds
            // when it checks whether a full list has more to come, so the two must agree.
            default:
                *cursor += 1;
                break;
        }
    }
    return 0;
}

// Fills list with the nodes of the tokens and puts them in postfix order. On failure the children
// made so far are freed, but list itself stays with the caller.
int CompileTokenRange(Variable* variable, ExprNode* list, TokenList* tokens, uint32_t kind,
                      const ScriptContext* context, uint32_t flags) {
    if (!list || !tokens) return 0;
    list->Kind = static_cast<uint8_t>(kind);
    list->Flags |= static_cast<uint8_t>(flags);
    // Taken before the allocation below, so that a refused level costs no memory. Each level holds
    // a full-size block while deeper ones compile, and the limit bounds this too.
    NestingGuard guard;
    if (!guard.Ok) {
        SetExpressionError(variable, kMessages.TooDeep, ERROR_COMPILE);
        return 0;
    }
    auto* work = static_cast<ExprNode*>(HostAllocBlock(EXPR_MAX_LIST_NODES, sizeof(ExprNode)));
    if (!work) {
        ReportOutOfMemory();
        return 0;
    }
    // Attached at once because CheckAssignmentTarget looks back at finished nodes through
    // list->Children.
    list->Children = work;
    list->ChildCount = 0;
    uint32_t cursor = 0;
    int r;
    for (;;) {
        if (list->ChildCount >= EXPR_MAX_LIST_NODES) {
            // Is there another node to make? Look without writing one.
            uint32_t probe = cursor;
            bool more = false;
            for (; probe < tokens->Count; ++probe) {
                uint32_t k = tokens->Items[probe].Kind;
                if (k != TOKEN_SEMICOLON && k != TOKEN_OPEN_BRACE && k != TOKEN_CLOSE_BRACE &&
                    k != TOKEN_CLOSE_BRACKET && k != TOKEN_HASH && k != TOKEN_COMMA && k != TOKEN_COLON &&
                    k != TOKEN_DOT && k != TOKEN_QUESTION && k != TOKEN_AT) {
                    more = true;
                    break;
                }
            }
            // Only separators remain, so a list of exactly the maximum length that ends in ';'
            // still compiles.
            if (!more) {
                r = 0;
                break;
            }
            SetExpressionError(variable, kMessages.TooLong, ERROR_COMPILE);
            r = -1;
            break;
        }
        ExprNode* node = &work[list->ChildCount];
        r = ParseExpressionNode(tokens, &cursor, list, list->ChildCount, node, variable, context, flags);
        if (r != 1) {
            // The failed node is not yet counted in ChildCount, so FreeChildren would pass it
            // over. It has to be freed here or what it owns is lost.
            if (r < 0) {
                FreeExpressionNode(node);
                *node = ExprNode{};
            }
            break;
        }
        list->ChildCount += 1;
    }
    if (r < 0) {
        FreeChildren(list);
        return 0;
    }
    uint32_t n = list->ChildCount;
    // Without nodes there are no owned values, so the bare block is freed. ConvertToPostfix then
    // returns 0 and stores no message.
    if (n == 0) {
        HostFreeBlock(work);
        list->Children = nullptr;
        return ConvertToPostfix(variable, list);
    }
    auto* exact = static_cast<ExprNode*>(HostAllocBlock(n, sizeof(ExprNode)));
    if (!exact) {
        ReportOutOfMemory();
        FreeChildren(list);
        return 0;
    }
    // Ownership moves with the bytes. The old block must then be freed bare, because FreeChildren
    // would release values that now belong to the copy.
    std::memcpy(exact, work, sizeof(ExprNode) * n);
    HostFreeBlock(work);
    list->Children = exact;
    return ConvertToPostfix(variable, list);
}

int CompileExpressionText(Variable* variable, const ScriptContext* context, uint32_t rootKind, uint32_t flags) {
    if (!variable) return 0;
    // The old tree goes first, so a failed compile leaves the variable without a root and not with
    // one from an earlier text.
    DestroyExpressionTree(&variable->Root);
    int32_t r = Tokenize(variable->Expression, &variable->Tokens);
    // An empty text is let through. With no tokens the compile below returns 0, so the variable
    // ends with value 0 and no error message from here.
    if (r < 1 && r != TOKENIZE_EMPTY) {
        DestroyExpressionTree(&variable->Root);
        TokenizeFree(&variable->Tokens);
        variable->Value = 0.0;
        SetExpressionError(variable, TokenizeMessage(r), ERROR_COMPILE);
        return 0;
    }
    ExprNode* root = NewCompiledRoot();
    if (!root) {
        TokenizeFree(&variable->Tokens);
        ReportOutOfMemory();
        return 0;
    }
    // Attached before compiling, so the failure path can free the root and whatever hangs on it in
    // one call.
    variable->Root = root;
    // Success does not mean there was no error: an unknown operator stores a message and still
    // returns 1 here. The tree is then kept, but no fast program is built.
    if (CompileTokenRange(variable, root, &variable->Tokens, rootKind, context, flags)) {
        TokenizeFree(&variable->Tokens);
        // A text that compiled with a stored fault is never computed.
        if ((variable->Flags & VARIABLE_ERROR_MASK) != ERROR_COMPILE) BuildFastProgram(root, variable);
        return 1;
    }
    DestroyExpressionTree(&variable->Root);
    TokenizeFree(&variable->Tokens);
    variable->Value = 0.0;
    return 0;
}

uint32_t ShaderDataArgType(const ExprNode* bracket) {
    if (!bracket || bracket->ChildCount < 2 || !bracket->Children) return QY_ARG_DOUBLE;
    if (bracket->SubKind != BRACKET_SHADER_IN && bracket->SubKind != BRACKET_SHADER_OUT) return QY_ARG_DOUBLE;
    const ExprNode& item = bracket->Children[0];
    // ParseBracketExpression stores effects under this kind too. The cast below holds because a
    // shader SubKind is set only for items with an ObjectRecord.
    if (item.Kind != QY_ARG_OBJECT) return QY_ARG_DOUBLE;
    int32_t entry = ValueAs<int32_t>(bracket->Children[1].Value);
    return ShaderEntryArgType(NodePointer<ObjectRecord>(item), bracket->SubKind, entry);
}
