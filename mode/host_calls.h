// Typed wrappers for the variadic host functions the mode calls.
#pragma once
#include <cstdint>
#include "mode/host_names.h"

// qyControlSet (10, control, text, length): shows a text in a control.
inline int64_t ControlSetText(void* control, const char* text, int64_t length) {
    if (!qyControlSet) return 0;
    return qyControlSet(int64_t{10}, control, text, length);
}
// qyControlSet (property, control, value).
inline int64_t ControlSetNumber(void* control, int64_t property, int64_t value) {
    if (!qyControlSet) return 0;
    return qyControlSet(property, control, value);
}
// qyControlSet (property, control, first, second): sizes and places.
inline int64_t ControlSetPair(void* control, int64_t property, int64_t first, int64_t second) {
    if (!qyControlSet) return 0;
    return qyControlSet(property, control, first, second);
}
// qyControlSet (property, control, texts): a NULL-terminated text list.
inline int64_t ControlSetTexts(void* control, int64_t property, char** texts) {
    if (!qyControlSet) return 0;
    return qyControlSet(property, control, texts);
}
// qyControlSet (property, control, text): a text property (a window's title).
inline int64_t ControlSetString(void* control, int64_t property, const char* text) {
    if (!qyControlSet) return 0;
    return qyControlSet(property, control, text);
}
// qyControlCreate ("Window", title, callback, x, y, width, height, flags,
// word): the host takes as many words as the kind needs, and a window takes
// six where the other controls take four.
inline void* WindowControlCreate(const char* title, ControlCallback callback, int64_t x, int64_t y, int64_t width,
                                 int64_t height, int64_t flags, int64_t word) {
    using WindowCreateFn = void* (*)(const char*, const char*, ControlCallback, int64_t, int64_t, int64_t, int64_t,
                                     int64_t, int64_t);
    if (!qyControlCreate) return nullptr;
    auto create = reinterpret_cast<WindowCreateFn>(reinterpret_cast<void (*)()>(qyControlCreate));
    return create("Window", title, callback, x, y, width, height, flags, word);
}
// qyControlGet (property, control): a number property's value.
inline int64_t ControlGetNumber(void* control, int64_t property) {
    if (!qyControlGet) return 0;
    return qyControlGet(property, control);
}
// qyControlGet (10, control, buffer, size): a text control's text, at most
// size - 1 characters (buffer emptied first, so a host that gives nothing
// leaves an empty text).
inline int64_t ControlGetText(void* control, char* buffer, int64_t size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!qyControlGet) return 0;
    int64_t result = qyControlGet(int64_t{10}, control, buffer, size);
    buffer[size - 1] = '\0';
    return result;
}
// wpControlSet (property, window, value).
inline int64_t WindowSetNumber(void* window, int64_t property, int64_t value) {
    if (!wpControlSet) return 0;
    return wpControlSet(property, window, value);
}
// UpdateQYInterface (flags), when the host offers it.
inline void RefreshInterface(uint64_t flags) {
    if (UpdateQYInterface) UpdateQYInterface(flags);
}
// NotifyModes (0, item, slot, code), when the host offers it.
inline void NotifyAllModes(void* item, int32_t slot, uint64_t code) {
    if (NotifyModes) NotifyModes(nullptr, item, slot, code);
}
