// Confirmation messages: the usual way the mode informs or asks the user.
#pragma once
#include <cstdint>

// Kind of box (first argument of ConfirmMessage).
enum ConfirmKind : int32_t {
    CONFIRM_QUESTION = 0,        // "Action Confirmation", every question of the mode
    CONFIRM_ERROR = 1,           // failures
    CONFIRM_WARNING = 2,
    CONFIRM_INFO = 3,            // notices
    CONFIRM_TITLED = 4,          // first text is the title
    CONFIRM_TITLED_QUESTION = 5, // first text is the title
    CONFIRM_QUESTION_ALT = 6,
};

// Shows a box of `count` text lines (the title included for kinds 4 and 5)
// and gives 1 when the user assented. While the host's interface is inactive
// nothing is shown and the answer is 0.
int64_t ConfirmMessage(int32_t kind, int32_t count, ...);
