// The stand-in host's function registration: the group a module is handed
// at InitFunction (appended to FunctionGroupList), the description and
// publish services (host/function_registration.h), and the `functions`
// command that lists a group's records with their texts.
#pragma once
#include <string>
#include <vector>
#include "hostsim/sim_host.h"

struct FunctionGroup;

namespace sim {

// A new, empty group owned by the stand-in, chained last in the host's
// FunctionGroupList.
FunctionGroup* NewFunctionGroup(Host& host);
// `functions NAME`: the group's name, value and callback, then one line per
// record; false (and nothing) when no group has that name.
bool FunctionGroupReport(Host& host, const std::string& name, std::vector<std::string>& lines);

}  // namespace sim
