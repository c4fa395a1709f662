// The stand-in host for the geometry benchmarks, with a plain counting
// allocator in place of the tracking one (whose bookkeeping would dominate
// the timings): live and peak host bytes, a resize counted at its peak
// (old and new block held together).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "geometry/geometry.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_names.h"
#include "objects/objects.h"

namespace bench_host {

inline uint64_t gLive = 0, gPeak = 0;

inline void* Alloc(uint64_t count, uint64_t size) {
    uint64_t bytes = count * size;
    auto* block = static_cast<uint64_t*>(std::calloc(1, bytes + 16));
    if (!block) return nullptr;
    block[0] = bytes;
    gLive += bytes;
    if (gLive > gPeak) gPeak = gLive;
    return block + 2;
}
inline void Free(void* p) {
    if (!p) return;
    auto* block = static_cast<uint64_t*>(p) - 2;
    gLive -= block[0];
    std::free(block);
}
inline void* Realloc(void* p, uint64_t size) {
    if (!p) return Alloc(1, size);
    auto* block = static_cast<uint64_t*>(p) - 2;
    uint64_t old = block[0];
    // Counted as a host that copies would hold it: both blocks at once.
    if (gLive + size > gPeak) gPeak = gLive + size;
    auto* grown = static_cast<uint64_t*>(std::realloc(block, size + 16));
    if (!grown) return nullptr;
    if (size > old) std::memset(reinterpret_cast<char*>(grown + 2) + old, 0, size - old);
    grown[0] = size;
    gLive = gLive - old + size;
    if (gLive > gPeak) gPeak = gLive;
    return grown + 2;
}

inline void Start() {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    host.iface->HostAlloc = Alloc;
    host.iface->HostFree = Free;
    host.iface->HostRealloc = Realloc;
    gHost = host.iface;
    BindNameTable(kHostNames, false);
    NotifyModes = nullptr;  // nothing listens here
}

// A bare geometric record with an empty geometry.
inline ObjectRecord* MakeObject() {
    auto* object = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    object->Type = OBJECT_GEOMETRIC;
    object->Geometry = static_cast<ObjectGeometry*>(HostAllocBlock(1, sizeof(ObjectGeometry)));
    return object;
}

inline void Release(ObjectRecord* object) { QY_FreeObject(&object); }

}  // namespace bench_host
