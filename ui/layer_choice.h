// Choosing the layer of a layered object file: sorted by layer number and
// picked in the "Select Layer" dialog, or taken by name without asking.
#pragma once
#include <cstdint>
#include "host/object_record.h"

// 1 when there is nothing to choose (layer 0) or a layer was chosen (its
// index, -1 for all with offerAll 1); 0 when cancelled (layer 0).
int32_t ChooseObjectLayer(const char* path, int32_t* layer, int32_t offerAll);
// The same, but the first layer in number order whose name occurs in `text`
// is taken without asking; only when none does, the dialog asks with `text`
// in its title.
int32_t ChooseLayerByName(const char* text, const char* path, int32_t* layer, int32_t offerAll);
// Ascending by the signed 16-bit number; equal numbers compare equal.
void SortLayerRecords(LayerRecord* layers, int32_t count);
int CompareLayerNumbers(const void* first, const void* second);
