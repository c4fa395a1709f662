/*
 * Looks up the platform's window functions by name through the host and does nothing where one is
 * missing.
 */
#include "platform/message_loop.h"
#include "mode/host.h"

namespace platform {
namespace {

template <class F> F Symbol(const char* name) {
    if (!gHost || !gHost->HostGetPlatformSymbol) return nullptr;
    return reinterpret_cast<F>(gHost->HostGetPlatformSymbol(name));
}

}  // namespace

// The three are looked up separately, so the result may be only partly filled; Usable must hold
// before the loop runs.
MessageLoop FindMessageLoop() {
    MessageLoop loop;
    loop.Get = Symbol<GetMessageFn>("GetMessageA");
    loop.Translate = Symbol<TranslateMessageFn>("TranslateMessage");
    loop.Dispatch = Symbol<DispatchMessageFn>("DispatchMessageA");
    return loop;
}

void ShowPlatformWindow(void* window, int32_t command) {
    if (auto show = Symbol<ShowWindowFn>("ShowWindow")) show(window, command);
}

void PostQuit(int32_t code) {
    if (auto post = Symbol<PostQuitMessageFn>("PostQuitMessage")) post(code);
}

}  // namespace platform
