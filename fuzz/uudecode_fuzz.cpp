// libFuzzer target: the uudecoder over arbitrary text, and the encoder's
// round trip of the same bytes.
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

    BuffData* text = nullptr;
    BuffData* back = nullptr;
    if (QY_AllocBuffData(&text) && QY_AllocBuffData(&back) &&
        QY_UUEncode(data, static_cast<int32_t>(size), text) == 1) {
        if (QY_UUDecode(text, back) != 1 || back->Used != size || (size && std::memcmp(back->Data, data, size) != 0))
            std::abort();
    }
    QY_FreeBuffData(&text);
    QY_FreeBuffData(&back);
    return 0;
}
