// The scene the readers' fuzz targets read into, so that every name look-up
// has something to find: items (one with a child), effects, a shader object,
// an image, global variables, another mode and an extension whose owners
// walk what they are handed. Also the temporary file inputs go through.
#pragma once
#include <dlfcn.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "host/arg.h"
#include "host/data_format.h"
#include "host/shader_data.h"
#include "hostsim/sim_config.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scene.h"
#include "mode/shell.h"
#include "platform/platform.h"

namespace fuzz {

// Reads every entry of a record the way an owner would; answers 0.
inline int64_t WalkRecord(DataFormat* record, uint64_t) {
    size_t sum = 0;
    for (FormatEntryList* l = record ? record->Lists : nullptr; l; l = l->Next) {
        if (l->Name) sum += std::strlen(l->Name);
        for (int32_t i = 0; l->Entries && i < l->Count; ++i)
            if (l->Entries[i].Name) sum += std::strlen(l->Entries[i].Name) + l->Entries[i].Type;
    }
    if (record && record->Custom) sum += record->Custom->Used;
    return sum == SIZE_MAX ? 1 : 0;
}

// Every server library of the IO folder stays mapped from the first call
// on: the mode loads them, and releases those that offer it no server of a
// direction, while the fuzzer's coverage counters live in them.
inline void KeepServerLibrariesMapped() {
    static bool kept = false;
    if (kept) return;
    kept = true;
    const std::string io = sim::Host::Get().ApplicationDirectory() + "modules/Modes/File/IO/";
    const std::vector<std::string> libraries = platform::ListFiles(io, ".so");
    if (libraries.empty()) std::abort();
    for (const std::string& name : libraries)
        if (!dlopen((io + name).c_str(), RTLD_NOW | RTLD_NODELETE)) std::abort();
}

// A fresh stand-in host with the mode started.
inline void StartMode() {
    KeepServerLibrariesMapped();
    sim::Host& host = sim::Host::Get();
    host.Reset();
    if (!host.StartMode(&InitMode)) std::abort();
}

inline void StartModeWithScene() {
    StartMode();
    sim::Host& host = sim::Host::Get();
    ObjectRecord* box = sim::AddSceneItem(host, "Box", {"Flicker"});
    sim::AddSceneItem(host, "Cam");
    if (ObjectRecord* child = sim::AddSceneItem(host, "Wheel")) {
        // Unlinked from the top level and made Box's child.
        child->Prev->Next = nullptr;
        child->Prev = nullptr;
        child->Parent = box;
        box->FirstChild = child;
    }
    sim::scene::AddEffect("Fog");
    sim::scene::AddEffect(std::string(300, 'G').c_str());
    sim::AddShaderObject(host, "Glass", {{"Opacity", SHADER_KIND_DOUBLE}}, {{"Color", SHADER_KIND_VECTORD3}});
    sim::config::AddImage("wood.png");
    sim::AddExpressionVariable(host, "x", "1");
    sim::AddExpressionVariable(host, "speed", "x + 1");
    sim::config::AddMode("Other", WalkRecord);
    sim::config::AddExtension(1, "Ext", WalkRecord);
}

// Drops what the stand-in host recorded during one input (its calls, boxes
// and lines), so that nothing grows from input to input.
inline void ForgetRecords() {
    sim::Host& host = sim::Host::Get();
    host.calls.clear();
    host.boxes.clear();
    host.output.clear();
}

// A file of this process holding the bytes; the same path every time.
inline const char* WriteInput(const uint8_t* data, size_t size) {
    static std::string path;
    if (path.empty()) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/filemode_fuzz_" + std::to_string(getpid());
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path.c_str();
}

}  // namespace fuzz
