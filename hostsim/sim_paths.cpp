// The folder hostsim started in, and file arguments made absolute against it.
#include <unistd.h>
#include <climits>
#include <string>
#include "hostsim/sim_host.h"

namespace sim {
namespace {

std::string ReadStartFolder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/");
}

// Read when the program is loaded, before the mode starts.
const std::string gStartFolder = ReadStartFolder();

}  // namespace

const std::string& StartFolder() { return gStartFolder; }

std::string StartPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return gStartFolder + (gStartFolder.back() == '/' ? "" : "/") + path;
}

}  // namespace sim
