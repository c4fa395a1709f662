// The main window's title: the host's title base, the scene's name and the
// name of a connected host.
#include <cstdio>
#include "files/loading.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

// Composes the window caption in the buffer at cWindow_Title, choosing one of four layouts by
// which of the scene name and connected host name are non-null, then passes it to the window.
constexpr struct {
    const char* NamedConnected = "%s - %s    (Connected To Host '%s')";
    const char* Named = "%s - %s";
    const char* Connected = "%s    (Connected To Host '%s')";
} kText;

// Longer titles are cut off but still terminated; cWindow_Title must have room for this many
// bytes.
constexpr size_t kTitleSize = 1024;

}  // namespace

void ChangeWindowTitle(const char* name) {
    if (!iInterface_Active || !*iInterface_Active || !gHost || !gHost->MainPanel || !cWindow_Title) return;
    const char* base = cWindow_TitleBase ? cWindow_TitleBase : "";
    const char* connected = corvane_host_name;
    if (name && connected)
        std::snprintf(cWindow_Title, kTitleSize, kText.NamedConnected, base, name, connected);
    else if (name)
        std::snprintf(cWindow_Title, kTitleSize, kText.Named, base, name);
    else if (connected)
        std::snprintf(cWindow_Title, kTitleSize, kText.Connected, base, connected);
    else
        std::snprintf(cWindow_Title, kTitleSize, "%s", base);
    // The buffer keeps the new title even when there is no window to show it.
    void* window = static_cast<HostPanel*>(gHost->MainPanel)->Window;
    if (SetWindowTextA && window) SetWindowTextA(window, cWindow_Title);
}
