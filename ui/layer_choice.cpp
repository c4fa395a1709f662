// The two layer choosers of the object loader and the replace tool.
#include "ui/layer_choice.h"
#include <algorithm>
#include <cstring>
#include "mode/host.h"
#include "mode/host_names.h"
#include "ui/dialogs.h"

namespace {

// The host's layer entries of a layered file (NULL and count 0 when there is
// nothing to choose); 0 only when out of memory.
int32_t ReadLayers(const char* path, LayerRecord** layers, int32_t* count) {
    *layers = nullptr;
    *count = 0;
    // Without the host's layer functions a file has no layers to choose.
    if (!path || !QYIsLWO2Object || !GetLWO2LayerTotal || !GetLWO2LayerIndexAll) return 1;
    // A file that is not layered counts as success with no layers, which Choose turns into layer
    // 0.
    if (!QYIsLWO2Object(path)) return 1;
    int64_t total = GetLWO2LayerTotal(path);
    // A single layer leaves nothing to choose, and a total beyond the signed 16-bit range is
    // treated the same way.
    if (total < 2 || total > INT16_MAX) return 1;
    auto* array = static_cast<LayerRecord*>(HostAllocBlock(static_cast<uint64_t>(total) + 1, sizeof(LayerRecord)));
    if (!array) {
        ReportOutOfMemory();
        return 0;
    }
    // The host gets the address of the pointer, so array must be read again after the call and not
    // kept in a copy from before.
    GetLWO2LayerIndexAll(path, &array);
    SortLayerRecords(array, static_cast<int32_t>(total));
    *layers = array;
    *count = static_cast<int32_t>(total);
    return 1;
}

// Each name is a block of its own and must go before the array that holds its pointer.
void ReleaseLayers(LayerRecord* layers, int32_t count) {
    for (int32_t i = 0; layers && i < count; ++i) HostFreeBlock(layers[i].name);
    HostFreeBlock(layers);
}

int32_t Choose(const char* text, bool byName, const char* path, int32_t* layer, int32_t offerAll) {
    int32_t chosen = 0;
    if (layer) *layer = 0;
    LayerRecord* layers = nullptr;
    int32_t count = 0;
    if (!ReadLayers(path, &layers, &count)) return 0;
    // Reading succeeded but found no choice: success, with the layer already set to 0 above.
    if (!layers) return 1;
    int32_t result = 0;
    const LayerRecord* named = nullptr;
    if (byName && text) {
        // The layers are sorted by now, so the lowest number wins: with "Door" as layer 1 and
        // "Hinge" as layer 2, the text "Door_Hinge" takes "Door". Empty names are skipped because
        // strstr finds an empty string in any text.
        for (int32_t i = 0; i < count && !named; ++i)
            if (layers[i].name && layers[i].name[0] && std::strstr(text, layers[i].name)) named = &layers[i];
    }
    if (named) {
        // Callers get the record's index field, not its layer number or its place in the sorted
        // array.
        chosen = named->index;
        result = 1;
    } else if (byName) {
        result = SelectReplacementLayerDialog(text, count, layers, &chosen, offerAll);
    } else {
        result = SelectLayerDialog(count, layers, &chosen, offerAll);
    }
    // A cancelled dialog must not leave a layer behind, so the caller reads 0.
    if (!result) chosen = 0;
    if (layer) *layer = chosen;
    ReleaseLayers(layers, count);
    return result;
}

}  // namespace

int CompareLayerNumbers(const void* first, const void* second) {
    int16_t a = static_cast<const LayerRecord*>(first)->number;
    int16_t b = static_cast<const LayerRecord*>(second)->number;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void SortLayerRecords(LayerRecord* layers, int32_t count) {
    if (!layers || count < 2) return;
    // A stable sort keeps layers with equal numbers in the order the host delivered them.
    std::stable_sort(layers, layers + count,
                     [](const LayerRecord& a, const LayerRecord& b) { return CompareLayerNumbers(&a, &b) < 0; });
}

int32_t ChooseObjectLayer(const char* path, int32_t* layer, int32_t offerAll) {
    return Choose(nullptr, false, path, layer, offerAll);
}

int32_t ChooseLayerByName(const char* text, const char* path, int32_t* layer, int32_t offerAll) {
    return Choose(text, true, path, layer, offerAll);
}
