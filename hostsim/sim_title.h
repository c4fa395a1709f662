// The stand-in host's window title: the platform's SetWindowTextA records the
// text each window was given; the host texts cWindow_TitleBase ("hostsim")
// and cWindow_Title (1,024 bytes), and corvane_host_name while a connected
// host's name is set (SetHostName; emptied by Host::Reset()).
#pragma once
#include <optional>
#include <string>

namespace sim::title {

// The main window's title, or nullopt when it was never set.
std::optional<std::string> MainTitle();
// Offers corvane_host_name with the text (nullopt: the host has none).
void SetHostName(std::optional<std::string> name);

}  // namespace sim::title
