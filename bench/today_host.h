// The stand-in host's services as they were before their bookkeeping became
// constant time, kept for the benchmarks: an allocator that tracks its
// blocks in an ordered map, and an InitObjectInfo that walks the whole item
// chain to its end. Installed into a fresh host before the mode starts.
#pragma once
#include <cstdlib>
#include <cstring>
#include <map>
#include <benchmark/benchmark.h>
#include "hostsim/sim_host.h"

namespace today_host {

inline std::map<void*, uint64_t>& Blocks() {
    static std::map<void*, uint64_t> blocks;
    return blocks;
}

inline void* Alloc(uint64_t count, uint64_t size) {
    uint64_t bytes = count * size;
    if (size && bytes / size != count) return nullptr;
    void* block = std::calloc(1, bytes ? bytes : 1);
    if (block) Blocks()[block] = bytes;
    return block;
}

// Blocks the stand-in's own services made go back to the stand-in.
inline void Free(void* block) {
    if (!block) return;
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return sim::Host::Get().Free(block);
    Blocks().erase(it);
    std::free(block);
}

inline void* Realloc(void* block, uint64_t size) {
    if (!block) return Alloc(1, size);
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return sim::Host::Get().Realloc(block, size);
    uint64_t old = it->second;
    Blocks().erase(it);
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown) {
        Blocks()[block] = old;
        return nullptr;
    }
    if (size > old) std::memset(static_cast<char*>(grown) + old, 0, size - old);
    Blocks()[grown] = size;
    return grown;
}

// Releases what is left (the host forgets its blocks on Reset).
inline void ReleaseAll() {
    for (auto& [block, bytes] : Blocks()) std::free(block);
    Blocks().clear();
}

using InitObjectInfoFn = void (*)(ObjectRecord*);
inline InitObjectInfoFn gInitObjectInfo = nullptr;

// Walks to the chain's end first, as the service did, then lets the
// stand-in append there.
inline void InitObjectInfo(ObjectRecord* object) {
    HostItem* last = &sim::Host::Get().iface->ItemRoot;
    while (last->Next) last = last->Next;
    benchmark::DoNotOptimize(last);
    gInitObjectInfo(object);
}

// A fresh host with these services in place of today's stand-in ones.
inline void Install(sim::Host& host) {
    host.iface->HostAlloc = Alloc;
    host.iface->HostFree = Free;
    host.iface->HostRealloc = Realloc;
    gInitObjectInfo = reinterpret_cast<InitObjectInfoFn>(host.Lookup("InitObjectInfo"));
    host.AddFunction("InitObjectInfo", &InitObjectInfo);
}

}  // namespace today_host
