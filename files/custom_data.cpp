// Growable text buffers, uuencoding and the custom block of module data.
#include "files/custom_data.h"
#include <cstdlib>
#include <cstring>


namespace {

uint64_t AreaSize(uint32_t blocks) { return static_cast<uint64_t>(blocks) * BUFF_BLOCK_SIZE + 2; }

// Alphabet: 0 as the backquote, 1..63 as '!'..'_'.
char EncodeChar(uint32_t value) {
    value &= 63;
    return value == 0 ? '`' : static_cast<char>(32 + value);
}

// Any printable character from blank to '~' reads as (code - 32) mod 64.
uint32_t DecodeChar(unsigned char c) { return (c >= 32 && c <= 126) ? ((c - 32u) & 63u) : 0u; }


bool Put(BuffData* buffer, const char* text) {
    return QY_BuffWrite(buffer, text, static_cast<int32_t>(std::strlen(text))) == 1;
}

}  // namespace

int32_t QY_AllocBuffData(BuffData** buffer) {
    if (!buffer) return 0;
    *buffer = nullptr;
    BuffData* b = static_cast<BuffData*>(std::calloc(1, sizeof(BuffData)));
    if (!b) return 0;
    b->Data = static_cast<char*>(std::calloc(1, AreaSize(1)));
    if (!b->Data) {
        std::free(b);
        return 0;
    }
    b->Blocks = 1;
    *buffer = b;
    return 1;
}

int32_t QY_ReallocBuffData(BuffData** buffer) {
    if (!buffer || !*buffer) return 0;
    BuffData* b = *buffer;
    uint64_t oldSize = AreaSize(b->Blocks);
    char* grown = static_cast<char*>(std::realloc(b->Data, AreaSize(b->Blocks + 1)));
    if (!grown) return 0;  // the buffer stays as it was
    std::memset(grown + oldSize, 0, AreaSize(b->Blocks + 1) - oldSize);
    b->Data = grown;
    b->Blocks += 1;
    return 1;
}

void QY_FreeBuffData(BuffData** buffer) {
    if (!buffer || !*buffer) return;
    std::free((*buffer)->Data);
    std::free(*buffer);
    *buffer = nullptr;
}

int32_t QY_BuffWrite(BuffData* buffer, const void* bytes, int32_t count) {
    if (!buffer || !buffer->Data || count < 0 || count >= static_cast<int32_t>(BUFF_BLOCK_SIZE)) return 0;
    if (count > 0 && !bytes) return 0;
    if (static_cast<uint64_t>(buffer->Used) + count >= static_cast<uint64_t>(buffer->Blocks) * BUFF_BLOCK_SIZE) {
        BuffData* b = buffer;
        if (!QY_ReallocBuffData(&b)) return 0;
    }
    if (count > 0) std::memcpy(buffer->Data + buffer->Used, bytes, static_cast<size_t>(count));
    buffer->Used += static_cast<uint32_t>(count);
    buffer->Data[buffer->Used] = 0;
    return 1;
}

BuffData* NewBuffDataFrom(const void* bytes, uint64_t count) {
    if (count >= 0xFFFFFFFFull - BUFF_BLOCK_SIZE) return nullptr;
    BuffData* b = static_cast<BuffData*>(std::calloc(1, sizeof(BuffData)));
    if (!b) return nullptr;
    b->Blocks = static_cast<uint32_t>(count / BUFF_BLOCK_SIZE + 1);
    b->Data = static_cast<char*>(std::calloc(1, AreaSize(b->Blocks)));
    if (!b->Data) {
        std::free(b);
        return nullptr;
    }
    if (count) std::memcpy(b->Data, bytes, count);
    b->Used = static_cast<uint32_t>(count);
    return b;
}

int32_t QY_UUEncode(const void* bytes, int32_t count, BuffData* buffer) {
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

int32_t QY_UUDecode(BuffData* encoded, BuffData* out) {
    if (!encoded || !encoded->Data || encoded->Used == 0 || !out) return 0;
    const char* text = encoded->Data;
    const char* end = text + encoded->Used;
    // Next non-empty line (CR at its end dropped); false at the end of the text.
    auto nextLine = [&](const char*& p, const char*& s, size_t& n) {
        while (p < end) {
            const char* e = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!e) e = end;
            s = p;
            n = static_cast<size_t>(e - p);
            p = e < end ? e + 1 : end;
            if (n && s[n - 1] == '\r') --n;
            if (n) return true;
        }
        return false;
    };
    auto isEnd = [](const char* s, size_t n) { return n == 9 && std::memcmp(s, "customend", 9) == 0; };
    const char* p = text;
    const char* s;
    size_t n;
    if (!nextLine(p, s, n) || n < 11 || std::memcmp(s, "custombegin", 11) != 0) return 0;
    while (nextLine(p, s, n)) {
        if (isEnd(s, n)) return 1;
        uint32_t count = DecodeChar(static_cast<unsigned char>(s[0]));
        if (count == 0) {
            if (!nextLine(p, s, n)) return 1;
            if (isEnd(s, n)) return 1;
            continue;  // the line after a zero-length line is dropped
        }
        unsigned char bytes[66];
        uint32_t groups = (count + 2) / 3;
        for (uint32_t g = 0; g < groups; ++g) {
            uint32_t v[4];
            for (uint32_t k = 0; k < 4; ++k) {
                size_t at = 1 + 4 * g + k;
                v[k] = at < n ? DecodeChar(static_cast<unsigned char>(s[at])) : 0;  // missing: 0
            }
            bytes[3 * g] = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
            bytes[3 * g + 1] = static_cast<unsigned char>(((v[1] & 15) << 4) | (v[2] >> 2));
            bytes[3 * g + 2] = static_cast<unsigned char>(((v[2] & 3) << 6) | v[3]);
        }
        if (QY_BuffWrite(out, bytes, static_cast<int32_t>(count)) != 1) return 0;
    }
    return 1;
}

int32_t CustomBufferInit(DataFormat* record) {
    if (!record) return 0;
    QY_FreeBuffData(&record->Custom);
    record->CustomFlags = CUSTOM_UUENCODED | CUSTOM_COMPRESSED;
    return QY_AllocBuffData(&record->Custom);
}

BuffData* CustomBufferGet(DataFormat* record, char** bytes, uint32_t* count) {
    if (bytes) *bytes = nullptr;
    if (count) *count = 0;
    if (!record || !record->Custom || record->Custom->Used == 0) return nullptr;
    if (bytes) *bytes = record->Custom->Data;
    if (count) *count = record->Custom->Used;
    return record->Custom;
}

int32_t CustomBufferWrite(DataFormat* record, const void* bytes, int32_t count) {
    if (!record || !record->Custom) return 0;
    return QY_BuffWrite(record->Custom, bytes, count);
}

void CustomBufferFree(DataFormat* record) {
    if (!record) return;
    QY_FreeBuffData(&record->Custom);
    record->CustomFlags = 0;
}

void CustomBufferFlagsSet(DataFormat* record, uint32_t flags) {
    if (record) record->CustomFlags = flags;
}
