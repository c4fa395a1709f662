// The platform's message loop for one window, reached through the host's
// platform symbols GetMessageA, TranslateMessage, DispatchMessageA,
// ShowWindow and PostQuitMessage (looked up at each use), with a message
// record of our own laid out as the platform's.
#pragma once
#include <cstddef>
#include <cstdint>

struct WindowMessage {
    void* Window;
    uint32_t Message;
    uint32_t Pad12;
    uint64_t WParam;
    int64_t LParam;
    uint32_t Time;
    int32_t X;
    int32_t Y;
    uint32_t Private;
};
static_assert(sizeof(WindowMessage) == 48);
static_assert(offsetof(WindowMessage, Message) == 8);
static_assert(offsetof(WindowMessage, WParam) == 16);
static_assert(offsetof(WindowMessage, LParam) == 24);
static_assert(offsetof(WindowMessage, Time) == 32);

// The platform symbols, as the host's platform layer offers them.
using GetMessageFn = int32_t (*)(WindowMessage* message, void* window, uint32_t first, uint32_t last);
using TranslateMessageFn = int32_t (*)(const WindowMessage* message);
using DispatchMessageFn = int64_t (*)(const WindowMessage* message);
using ShowWindowFn = int32_t (*)(void* window, int32_t command);
using PostQuitMessageFn = void (*)(int32_t code);

constexpr int32_t kShowWindowHide = 0;
constexpr int32_t kShowWindowShow = 5;

namespace platform {

// The three loop functions: all present, or the loop cannot run.
struct MessageLoop {
    GetMessageFn Get = nullptr;
    TranslateMessageFn Translate = nullptr;
    DispatchMessageFn Dispatch = nullptr;
    bool Usable() const { return Get && Translate && Dispatch; }
};
MessageLoop FindMessageLoop();
// ShowWindow (window, command) when the platform offers it.
void ShowPlatformWindow(void* window, int32_t command);
// PostQuitMessage (code) when the platform offers it.
void PostQuit(int32_t code);

}  // namespace platform
