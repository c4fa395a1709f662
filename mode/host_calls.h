// Typed wrappers for the variadic host functions the mode calls.
#pragma once
#include <cstdint>
#include "mode/host_names.h"

// qyControlSet (10, control, text, length): shows a text in a control.
inline int64_t ControlSetText(void* control, const char* text, int64_t length) {
    if (!qyControlSet) return 0;
    return qyControlSet(int64_t{10}, control, text, length);
}
