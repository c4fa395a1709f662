// The uuencoder as it was before it sized its buffer in one step: every line
// appended with QY_BuffWrite, the buffer growing a block at a time. Kept as
// the reference that the differential tests and the benchmarks compare
// QY_UUEncode with.
#pragma once
#include <cstring>
#include "files/custom_data.h"

namespace uuencode_today {

inline char EncodeChar(uint32_t value) {
    value &= 63;
    return value == 0 ? '`' : static_cast<char>(32 + value);
}

inline bool Put(BuffData* buffer, const char* text) {
    return QY_BuffWrite(buffer, text, static_cast<int32_t>(std::strlen(text))) == 1;
}

inline int32_t QY_UUEncode(const void* bytes, int32_t count, BuffData* buffer) {
    if (!buffer || count < 0 || (count > 0 && !bytes)) return 0;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    if (!Put(buffer, "custombegin\n")) return 0;
    int32_t done = 0;
    for (;;) {
        int32_t n = count - done < 45 ? count - done : 45;
        unsigned char group[45] = {};
        if (n > 0) std::memcpy(group, in + done, static_cast<size_t>(n));
        char line[64];
        int len = 0;
        line[len++] = EncodeChar(static_cast<uint32_t>(n));
        for (int g = 0; g < (n + 2) / 3; ++g) {
            unsigned b0 = group[3 * g], b1 = group[3 * g + 1], b2 = group[3 * g + 2];
            line[len++] = EncodeChar(b0 >> 2);
            line[len++] = EncodeChar(((b0 & 3) << 4) | (b1 >> 4));
            line[len++] = EncodeChar(((b1 & 15) << 2) | (b2 >> 6));
            line[len++] = EncodeChar(b2 & 63);
        }
        line[len++] = '\n';
        if (QY_BuffWrite(buffer, line, len) != 1) return 0;
        done += n;
        if (n == 0) break;
    }
    return Put(buffer, "customend\n") ? 1 : 0;
}

}  // namespace uuencode_today
