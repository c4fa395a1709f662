// libFuzzer target: the uudecoder over arbitrary text, and the encoder's
// round trip of the same bytes (its one-step and line-by-line buffers alike).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "files/custom_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    BuffData* encoded = NewBuffDataFrom(data, size);
    BuffData* out = nullptr;
    if (encoded && QY_AllocBuffData(&out)) QY_UUDecode(encoded, out);
    QY_FreeBuffData(&out);
    QY_FreeBuffData(&encoded);

    // The buffer sized in one step and the one grown line by line agree.
    BuffData* text = nullptr;
    BuffData* steps = nullptr;
    BuffData* back = nullptr;
    if (QY_AllocBuffData(&text) && QY_AllocBuffData(&steps) && QY_AllocBuffData(&back) &&
        QY_UUEncode(data, static_cast<int32_t>(size), text) == 1) {
        if (UUEncodeInSteps(data, static_cast<int32_t>(size), steps) != 1 || steps->Used != text->Used ||
            steps->Blocks != text->Blocks || std::memcmp(steps->Data, text->Data, text->Used + 1) != 0)
            std::abort();
        if (QY_UUDecode(text, back) != 1 || back->Used != size || (size && std::memcmp(back->Data, data, size) != 0))
            std::abort();
    }
    QY_FreeBuffData(&text);
    QY_FreeBuffData(&steps);
    QY_FreeBuffData(&back);
    return 0;
}
