// The stand-in host's script services: the message print and progress
// lines the script compiler sends, starting the scripts as the host does
// after start-up, and the script commands (scripts, script-log, script,
// status).
#pragma once
#include <string>
#include <vector>
#include "hostsim/sim_host.h"

namespace sim {

// Runs the mode's published InitializeScripts (false when the mode does
// not publish it or is not running).
bool StartScripts(Host& host);
// The lines `hostsim scripts` prints.
std::vector<std::string> ScriptsReport(Host& host);
// The lines of a text file as written (TABs kept); found says whether it
// could be read.
std::vector<std::string> FileLines(const std::string& path, bool* found = nullptr);

}  // namespace sim
