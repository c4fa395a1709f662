// The stand-in's trace of the search (`trace on|off`): each path the
// mode's own code asks the C library to open or examine ("probe PATH",
// reported by the hostsim program's interposed C library calls) and each
// file the sample object server is asked to load ("load PATH index=I").
// A line that repeats the one before it is printed once.
#pragma once
#include <cstdint>

namespace sim::trace {

bool On();
// Any address inside the mode's library: only its calls are kept.
void SetModeLibrary(const void* address);
// A C library call on path, made from `caller` (a return address).
void Probe(const char* path, const void* caller);
void Load(const char* path, int32_t index);

}  // namespace sim::trace
