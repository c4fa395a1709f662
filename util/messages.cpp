/*
 * Joins a variable number of texts into one fixed-size message, sends it through the host's
 * message function and reduces the answer to 1 or 0. The kind selects a title and a style by table
 * row, and rows without a title take it from the first text. An inactive interface, an unknown
 * kind or a missing message function gives 0.
 */
#include "util/messages.h"
#include <cstdarg>
#include <cstring>
#include "mode/host_names.h"

namespace {

struct BoxKind {
    const char* Title;  // NULL: the first text argument is the title
    int64_t Style;
};

constexpr BoxKind kBoxKinds[] = {
    {"Action Confirmation", 0x488},
    {"Error", 0x484},
    {"Warning", 0x484},
    {"Info", 0x484},
    {nullptr, 0x484},
    {nullptr, 0x488},
    {"Action Confirmation", 0x490},
};
constexpr int32_t kBoxKindCount = static_cast<int32_t>(sizeof kBoxKinds / sizeof kBoxKinds[0]);

constexpr size_t kMessageSize = 1024;
constexpr char kLineJoin[] = "  \n";

// Appends text, keeping the message at most kMessageSize - 1 characters.
void Append(char* message, size_t& used, const char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    // used never exceeds 1,023, so the subtraction cannot wrap; with 1,020 used, a text of 10
    // characters is cut to 3.
    if (n > kMessageSize - 1 - used) n = kMessageSize - 1 - used;
    std::memcpy(message + used, text, n);
    used += n;
    message[used] = '\0';
}

}  // namespace

int64_t ConfirmMessage(int32_t kind, int32_t count, ...) {
    char message[kMessageSize];
    message[0] = '\0';
    if (!iInterface_Active || *iInterface_Active == 0) return 0;
    if (kind < 0 || kind >= kBoxKindCount) return 0;
    const BoxKind& box = kBoxKinds[kind];

    va_list args;
    va_start(args, count);
    const char* title = box.Title;
    int32_t lines = count;
    if (!title) {
        // Only as many texts are read as the caller counted.
        title = count >= 1 ? va_arg(args, const char*) : "";
        if (!title) title = "";
        // A count of 3 leaves two message lines; a count of 0 gives -1, and the loop below does
        // not run.
        --lines;
    }
    size_t used = 0;
    for (int32_t i = 0; i < lines; ++i) {
        if (i > 0) Append(message, used, kLineJoin);
        Append(message, used, va_arg(args, const char*));
    }
    va_end(args);

    if (!qyMessageSend) return 0;
    int64_t answer = qyMessageSend(0, title, box.Style, message, 0);
    return answer == 1 || answer == 4;
}
