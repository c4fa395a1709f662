// The stand-in host's window title and the `title` command.
#include "hostsim/sim_title.h"
#include <cstdio>
#include <map>
#include "hostsim/sim_host.h"
#include "hostsim/sim_panels.h"

namespace sim::title {
namespace {

constexpr size_t kTitleSize = 1024;
char gTitleBase[kTitleSize];
char gTitle[kTitleSize];
char gHostName[kTitleSize];
// Holds the last text given to each window, keyed by the window's address. An entry means the
// window was given a text at least once, so an empty title still differs from no title.
std::map<const void*, std::string> gTitles;

// The call is recorded even for a null window, which then gets 0 and no entry. A null text is
// stored as an empty one.
int64_t SetWindowText(void* window, const char* text) {
    Host::Get().Record("SetWindowTextA " + std::string(text ? text : "(null)"));
    if (!window) return 0;
    gTitles[window] = text ? text : "";
    return 1;
}

}  // namespace

std::optional<std::string> MainTitle() {
    auto it = gTitles.find(panels::MainWindow());
    if (it == gTitles.end()) return std::nullopt;
    return it->second;
}

void SetHostName(std::optional<std::string> name) {
    Host& host = Host::Get();
    if (!name) {
        host.RemoveSymbol("corvane_host_name");
        return;
    }
    // The text is copied because the symbol points at this static buffer, which outlives name.
    // Anything past 1,023 characters is cut.
    std::snprintf(gHostName, sizeof gHostName, "%s", name->c_str());
    host.AddSymbol("corvane_host_name", gHostName);
}

}  // namespace sim::title

namespace {

using namespace sim::title;

// Empties the title map and both buffers, so no text from an earlier run remains.
SIM_PROVIDER(TitleProvider) {
    gTitles.clear();
    std::snprintf(gTitleBase, sizeof gTitleBase, "%s", "hostsim");
    gTitle[0] = '\0';
    gHostName[0] = '\0';
    host.AddSymbol("cWindow_TitleBase", gTitleBase);
    host.AddSymbol("cWindow_Title", gTitle);
    host.AddPlatformSymbol("SetWindowTextA", reinterpret_cast<void*>(&SetWindowText));
}

}  // namespace

SIM_COMMAND("title", "title                the main window's title") {
    if (!args.empty()) return 1;
    std::optional<std::string> text = MainTitle();
    host.Print("title: " + (text ? *text : std::string("(none)")));
    return 0;
}
