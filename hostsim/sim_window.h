// The stand-in host's "Window" control and the platform message loop of its
// window (GetMessageA, TranslateMessage, DispatchMessageA, ShowWindow,
// PostQuitMessage).
//
// qyControlCreate ("Window", title, ...) makes a panel with a platform
// window; the record handed back starts with that panel (HostWindowControl).
// The window is shown until ShowWindow (window, 0). When the loop first
// takes a message of a shown window, the window prints itself as a modal
// dialog does and turns the front dialog answer into messages (choice N:
// the choice, then OK; ok or cancel: the button; no dialog answer: Cancel)
// whose dispatch runs the window's control callbacks. Once they are taken
// GetMessageA fails (-1), so a loop never waits. ShowWindow (window, 5)
// shows it anew: it prints itself again at its next message.
// host.calls records "ShowWindow N", "PostQuitMessage N" and
// "GetMessageA quit N".
#pragma once
#include <cstdarg>
#include <cstdint>
#include "host/panel.h"

namespace sim::window {

// qyControlCreate of kind "Window" (the words after the callback).
void* CreateWindowControl(const char* title, ControlCallback callback, int64_t x, int64_t y, int64_t width,
                          int64_t height, int64_t flags, int64_t word);
bool IsWindowControl(const void* handle);
// qyControlSet on a window control: property 15 (va_list: the title text)
// renames it; other properties are recorded.
int64_t SetWindowControl(int64_t property, void* handle, va_list args);
// The next GetMessageA of any loop gives a quit with this code (0).
void DeliverQuit(int32_t code);

}  // namespace sim::window
