// The trace of the search: its state, its lines, the sample object server's
// load notice and the `trace` command.
#include "hostsim/sim_trace.h"
#include <dlfcn.h>
#include <string>
#include "hostsim/sim_host.h"

namespace sim::trace {
namespace {

bool gOn = false;
const void* gModeBase = nullptr;
std::string gLastLine;

// Compares with the previous line only: A, A, B, A prints A, B, A.
void Line(const std::string& line) {
    if (line == gLastLine) return;
    gLastLine = line;
    Host::Get().Print(line);
}

void LoadNotice(const char* path, int32_t index) { Load(path, index); }

}  // namespace

bool On() { return gOn; }

// dladdr gives the load base of the library holding the address. A null address or a failed lookup
// leaves the base null, and Probe then drops every call.
void SetModeLibrary(const void* address) {
    Dl_info info{};
    gModeBase = address && dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void Probe(const char* path, const void* caller) {
    if (!gOn || !path || !gModeBase) return;
    Dl_info info{};
    // Two addresses belong to the same library when their load bases match, so calls from
    // elsewhere in the process print nothing.
    if (!dladdr(caller, &info) || info.dli_fbase != gModeBase) return;
    Line("probe " + std::string(path));
}

void Load(const char* path, int32_t index) {
    if (gOn) Line("load " + std::string(path ? path : "(null)") + " index=" + std::to_string(index));
}

}  // namespace sim::trace

SIM_PROVIDER(TraceProvider) {
    // Tracing starts off, but gModeBase is left as it was.
    sim::trace::gOn = false;
    sim::trace::gLastLine.clear();
    host.AddFunction("TextObjectLoadNotice", &sim::trace::LoadNotice);
}

SIM_COMMAND("trace", "trace on|off         print each path the mode probes and each object file the sample server loads") {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return 1;
    sim::trace::gOn = args[0] == "on";
    // Forgetting the last line lets the first one after a switch print even if it repeats.
    sim::trace::gLastLine.clear();
    return 0;
}
