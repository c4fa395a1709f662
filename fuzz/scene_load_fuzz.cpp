// libFuzzer target: a scene or object file of arbitrary bytes loaded through
// LoadUniversal by the sample servers, with the mode started afresh in the
// stand-in host for each input. The hierarchy must come out whole and the
// shutdown must give every block back. Seeds: fuzz/corpus/scene_load/.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "files/loading.h"
#include "fuzz_scene.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"

namespace {

std::string gPath;

// Every link agrees with its neighbours and each parent counts its children.
bool Whole(ObjectRecord* first, ObjectRecord* parent, uint32_t& items, int depth) {
    if (depth > 4096) return false;
    ObjectRecord* prev = nullptr;
    int32_t children = 0;
    for (ObjectRecord* o = first; o; o = o->Next) {
        if (o->Prev != prev || o->Parent != parent || ++items > 1000000) return false;
        if (!Whole(o->FirstChild, o, items, depth + 1)) return false;
        prev = o;
        ++children;
    }
    return !parent || parent->ChildCount == children;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPath = "/tmp/filemode_scene_fuzz_" + std::to_string(getpid()) + ".txt";
    fuzz::KeepServerLibrariesMapped();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Object lines may name any file: none of the devices that never end.
    for (const char* never : {"/dev", "/proc", "/sys"})
        if (text.find(never) != std::string::npos) return 0;
    FILE* f = std::fopen(gPath.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    sim::Host& host = sim::Host::Get();
    host.Reset();
    if (!host.StartMode(&InitMode)) std::abort();
    host.Int("iLoad_History") = 1;
    host.answers.push_back({sim::Answer::Choice, {}, {0}});  // all layers of a layered object
    LoadUniversal(gPath.c_str(), LOAD_AT_END, 0);
    uint32_t items = 0;
    if (!Whole(static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next), nullptr, items, 0)) std::abort();
    if (items != host.iface->ItemCount) std::abort();
    host.ShutdownMode();
    host.Close();
    if (host.LiveBlocks() != 0) std::abort();
    std::remove(gPath.c_str());
    return 0;
}
