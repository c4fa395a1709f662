// The stand-in host's "Window" control and its message loop: the front
// dialog answer becomes messages whose dispatch clicks the window's
// controls.
#include "hostsim/sim_window.h"
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include "hostsim/sim_host.h"
#include "hostsim/sim_panels.h"
#include "platform/message_loop.h"

namespace sim::window {
namespace {

// The one message the stand-in sends: a click, its control in WParam.
constexpr uint32_t kClickMessage = 0x0111;
constexpr uint32_t kQuitMessage = 0x0012;

// One window control. The address of record is the handle the caller gets, and pending holds the
// clicks planned from a dialog answer but not yet fetched by the loop.
struct Window {
    HostWindowControl record{};
    bool shown = true;
    bool printed = false;  // since it was last shown
    std::deque<panels::DialogClick> pending;
};

// The map is keyed by control handle, not by platform window. A set quit waits for the next
// GetMessage call.
struct State {
    std::map<const void*, std::unique_ptr<Window>> controls;
    std::optional<int32_t> quit;
};
State& S() {
    static State state;
    return state;
}

std::string Text(const char* s) { return s ? s : ""; }

// The loop functions know only the platform window, so this searches the controls for the one
// whose panel owns it. Gives null when none does.
Window* ByPlatformWindow(void* window) {
    for (auto& [handle, w] : S().controls)
        if (w->record.Panel && w->record.Panel->Window == window) return w.get();
    return nullptr;
}

// Returns 1 with a click, 0 with a quit, and -1 for a null message, an unknown or hidden window,
// or no clicks left.
int32_t GetMessage(WindowMessage* message, void* window, uint32_t, uint32_t) {
    Host& h = Host::Get();
    if (!message) return -1;
    // A quit goes ahead of pending clicks and is given whatever window was asked for, even an
    // unknown one.
    if (S().quit) {
        *message = WindowMessage{};
        message->Message = kQuitMessage;
        message->WParam = static_cast<uint64_t>(*S().quit);
        h.Record("GetMessageA quit " + std::to_string(*S().quit));
        // Cleared so that the quit is delivered once; the next call looks at the window again.
        S().quit.reset();
        return 0;
    }
    Window* w = ByPlatformWindow(window);
    if (!w || !w->shown) return -1;
    if (!w->printed) {
        // Marked before planning, so one showing takes its plan once. When the clicks run out, the
        // next call fails rather than planning again.
        w->printed = true;
        for (const panels::DialogClick& click : panels::PrintDialogAndPlan(w->record.Panel)) w->pending.push_back(click);
    }
    if (w->pending.empty()) return -1;
    const panels::DialogClick click = w->pending.front();
    w->pending.pop_front();
    *message = WindowMessage{};
    message->Window = window;
    message->Message = kClickMessage;
    // The click is packed into the message: the control in WParam, its value in LParam and the
    // flag for setting that value in Private. DispatchMessage unpacks the same three fields, so
    // both must change together.
    message->WParam = reinterpret_cast<uintptr_t>(click.control);
    message->LParam = click.value;
    message->Private = click.setValue ? 1 : 0;
    return 1;
}

int32_t TranslateMessage(const WindowMessage*) { return 0; }

int64_t DispatchMessage(const WindowMessage* message) {
    if (!message || message->Message != kClickMessage) return 0;
    panels::RunDialogClick(panels::DialogClick{reinterpret_cast<void*>(static_cast<uintptr_t>(message->WParam)),
                                               message->Private != 0, message->LParam});
    return 0;
}

// Returns whether the window was shown before. Hiding drops the unfetched clicks and clears
// printed, so the next showing plans afresh; showing a window that is already shown keeps its
// plan.
int32_t ShowWindow(void* window, int32_t command) {
    Host::Get().Record("ShowWindow " + std::to_string(command));
    Window* w = ByPlatformWindow(window);
    if (!w) return 0;
    const bool was = w->shown;
    w->shown = command != kShowWindowHide;
    if (!w->shown) {
        w->printed = false;
        w->pending.clear();
    }
    return was ? 1 : 0;
}

// Only records the code. It queues no quit; the one GetMessage returns comes from DeliverQuit.
void PostQuitMessage(int32_t code) { Host::Get().Record("PostQuitMessage " + std::to_string(code)); }

}  // namespace

void* CreateWindowControl(const char* title, ControlCallback, int64_t x, int64_t y, int64_t width, int64_t height,
                          int64_t flags, int64_t word) {
    Host::Get().Record("Window " + Text(title) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(flags) + " " +
                       std::to_string(word));
    auto w = std::make_unique<Window>();
    w->record.Panel = panels::NewWindowPanel(Text(title));
    // Moving the unique_ptr into the map does not move the Window, so the handle taken here stays
    // valid until the state is reset.
    void* handle = &w->record;
    S().controls[handle] = std::move(w);
    return handle;
}

bool IsWindowControl(const void* handle) { return S().controls.count(handle) != 0; }

int64_t SetWindowControl(int64_t property, void* handle, va_list args) {
    auto it = S().controls.find(handle);
    if (it == S().controls.end()) return 0;
    // The argument list is read for the title alone, as the types behind other properties are not
    // known here. Every path returns 0.
    if (property == CONTROL_TITLE) {
        const char* title = va_arg(args, const char*);
        Host::Get().Record("qyControlSet 15 Window " + Text(title));
        panels::SetPanelTitle(it->second->record.Panel, Text(title));
    } else {
        Host::Get().Record("qyControlSet " + std::to_string(property) + " Window");
    }
    return 0;
}

// A second code set before the loop fetches the first replaces it.
void DeliverQuit(int32_t code) { S().quit = code; }

}  // namespace sim::window

namespace {

using namespace sim::window;

SIM_PROVIDER(WindowProvider) {
    // Destroys every window, so handles from before the reset are no longer known to
    // IsWindowControl.
    S() = State{};
    host.AddPlatformSymbol("GetMessageA", reinterpret_cast<void*>(&GetMessage));
    host.AddPlatformSymbol("TranslateMessage", reinterpret_cast<void*>(&TranslateMessage));
    host.AddPlatformSymbol("DispatchMessageA", reinterpret_cast<void*>(&DispatchMessage));
    host.AddPlatformSymbol("ShowWindow", reinterpret_cast<void*>(&ShowWindow));
    host.AddPlatformSymbol("PostQuitMessage", reinterpret_cast<void*>(&PostQuitMessage));
}

}  // namespace
