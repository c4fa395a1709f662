// The stand-in host's scene and object files: its own scene reader
// SceneLoadCorvane and the layer table of layered object files, both from
// the sample text formats (servers/text_formats.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "servers/text_formats.h"

namespace {

std::string Hex(uint64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

bool Layers(const char* path, std::vector<textformats::ObjectLayer>& layers) {
    bool layered = false;
    return textformats::ReadObject(path, layers, &layered) && layered;
}

// The host reads its scene format as the sample scene server does: the
// items appended with the counters.
int64_t SceneLoadCorvane(const char* path, uint64_t flags, int64_t) {
    sim::Host& h = sim::Host::Get();
    auto* table = static_cast<FileIOServerTable*>(h.ModeGlobal("TarnexFileLists"));
    int64_t result = 0;
    for (FileIOServer* s = table ? table->ImportHead.Next : nullptr; s && path; s = s->Next) {
        if (s->Type != SERVER_IMPORT_SCENE || !s->IdentifyFile || !s->LoadScene || !s->IdentifyFile(path)) continue;
        result = s->LoadScene(path, static_cast<uint32_t>(flags), nullptr, 0, 0);
        break;
    }
    h.Print("host SceneLoadCorvane " + std::string(path ? path : "(null)") + " " + Hex(flags) + " -> " +
            std::to_string(result));
    return result;
}

int64_t IsLWO2Object(const char* path) {
    std::vector<textformats::ObjectLayer> layers;
    return Layers(path, layers) ? 1 : 0;
}

int64_t LayerTotal(const char* path) {
    std::vector<textformats::ObjectLayer> layers;
    return Layers(path, layers) ? static_cast<int64_t>(layers.size()) : 0;
}

// Fills one entry per layer of the caller's array: the layer's place in the
// file, its number, parent, pivot and a host copy of its name.
int64_t LayerIndexAll(const char* path, LayerRecord** array) {
    std::vector<textformats::ObjectLayer> layers;
    if (!array || !*array || !Layers(path, layers)) return 0;
    sim::Host& h = sim::Host::Get();
    for (size_t i = 0; i < layers.size(); ++i) {
        LayerRecord& out = (*array)[i];
        out.index = static_cast<int16_t>(i);
        out.number = static_cast<int16_t>(layers[i].number);
        out.parent = static_cast<int16_t>(layers[i].parent);
        for (int k = 0; k < 3; ++k) out.pivot[k] = layers[i].pivot[k];
        out.name = nullptr;
        if (!layers[i].name.empty()) {
            out.name = static_cast<char*>(h.Alloc(1, layers[i].name.size() + 1));
            if (out.name) std::memcpy(out.name, layers[i].name.c_str(), layers[i].name.size() + 1);
        }
    }
    return static_cast<int64_t>(layers.size());
}

// The place, from 0, of the Layer line numbered `number`; 0 when none is.
int64_t FileIndexFromLayerIndex(const char* path, int64_t number) {
    std::vector<textformats::ObjectLayer> layers;
    if (!Layers(path, layers)) return 0;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].number == number) return static_cast<int64_t>(i);
    return 0;
}

}  // namespace

SIM_PROVIDER(SceneFileProvider) {
    host.AddFunction("SceneLoadCorvane", &SceneLoadCorvane);
    host.AddFunction("QYIsLWO2Object", &IsLWO2Object);
    host.AddFunction("GetLWO2LayerTotal", &LayerTotal);
    host.AddFunction("GetLWO2LayerIndexAll", &LayerIndexAll);
    host.AddFunction("GetLWO2FileIndexFromLayerIndex", &FileIndexFromLayerIndex);
}
