// The stand-in host's scene writer in its minimal form: SceneSaveOrvo
// writes a one-line file and prints "host SceneSaveOrvo PATH -> R".
#include <cstdio>
#include <string>
#include "hostsim/sim_host.h"

namespace {

int64_t SceneSaveOrvo(const char* path, int64_t, int64_t, int64_t) {
    int64_t result = 0;
    if (FILE* f = path ? std::fopen(path, "wb") : nullptr) {
        bool written = std::fputs("stand-in scene\n", f) >= 0;
        result = std::fclose(f) == 0 && written ? 1 : 0;
    }
    sim::Host::Get().Print("host SceneSaveOrvo " + std::string(path ? path : "(null)") + " -> " +
                           std::to_string(result));
    return result;
}

}  // namespace

SIM_PROVIDER(SceneSaveProvider) { host.AddFunction("SceneSaveOrvo", &SceneSaveOrvo); }
