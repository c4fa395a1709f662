// Growable text buffers, uuencoding and the custom block of module data.
#include "files/custom_data.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "platform/memory.h"
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Full lines are encoded sixteen characters at a time where the processor
// has SSSE3 (checked when encoding).
#define FILEMODE_WIDE_UUENCODE 1
#endif

namespace {

// Texts of the encoded text.
constexpr struct {
    const char* Begin = "custombegin\n";
    const char* End = "customend\n";
} kText;

// Input bytes of a full data line, and that line's length (the length
// character, 60 characters, LF).
constexpr uint32_t kLineBytes = 45;
constexpr uint32_t kFullLine = 62;

uint64_t AreaSize(uint32_t blocks) { return static_cast<uint64_t>(blocks) * BUFF_BLOCK_SIZE + 2; }

// Alphabet: 0 as the backquote, 1..63 as '!'..'_'.
constexpr char EncodeChar(uint32_t value) {
    value &= 63;
    return value == 0 ? '`' : static_cast<char>(32 + value);
}

// Any printable character from blank to '~' reads as (code - 32) mod 64.
uint32_t DecodeChar(unsigned char c) { return (c >= 32 && c <= 126) ? ((c - 32u) & 63u) : 0u; }


bool Put(BuffData* buffer, const char* text) {
    return QY_BuffWrite(buffer, text, static_cast<int32_t>(std::strlen(text))) == 1;
}

// The characters of two 6-bit values at once, indexed by 12 bits.
struct CharPairs {
    char pair[4096][2];
    constexpr CharPairs() : pair() {
        for (uint32_t v = 0; v < 4096; ++v) {
            pair[v][0] = EncodeChar(v >> 6);
            pair[v][1] = EncodeChar(v & 63);
        }
    }
};
constexpr CharPairs kPairs;

// The four characters of three bytes.
char* EncodeGroup(uint32_t b0, uint32_t b1, uint32_t b2, char* out) {
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    std::memcpy(out, kPairs.pair[v >> 12], 2);
    std::memcpy(out + 2, kPairs.pair[v & 4095], 2);
    return out + 4;
}

// One data line of at most 45 bytes: the length character, four characters
// per three bytes (the last group padded with zero bytes), LF. Its end.
char* EncodeLine(const unsigned char* in, uint32_t n, char* out) {
    *out++ = EncodeChar(n);
    const uint32_t whole = n / 3;
    for (uint32_t g = 0; g < whole; ++g, in += 3) out = EncodeGroup(in[0], in[1], in[2], out);
    if (n % 3) out = EncodeGroup(in[0], n % 3 == 2 ? in[1] : 0, 0, out);
    *out++ = '\n';
    return out;
}
using LineEncoder = char* (*)(const unsigned char* in, uint32_t n, char* out);

#ifdef FILEMODE_WIDE_UUENCODE
// Twelve bytes to sixteen characters at once: each group's bytes spread
// over a 32-bit lane (b1 b0 b2 b1), its four 6-bit values shifted into the
// lane's bytes by two multiplies, then mapped to the alphabet (32 added,
// and 64 more where the value is 0).
__attribute__((target("ssse3"))) char* EncodeTwelve(const unsigned char* in, char* out) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    x = _mm_shuffle_epi8(x, _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(x, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(x, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    const __m128i zeros = _mm_and_si128(_mm_cmpeq_epi8(values, _mm_setzero_si128()), _mm_set1_epi8(64));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_add_epi8(values, _mm_set1_epi8(32)), zeros));
    return out + 16;
}

// A full line as three times twelve bytes (each read stays inside the
// line's 45), the last nine one group at a time; shorter lines as above.
__attribute__((target("ssse3"))) char* EncodeLineWide(const unsigned char* in, uint32_t n, char* out) {
    if (n != kLineBytes) return EncodeLine(in, n, out);
    *out++ = EncodeChar(n);
    for (int i = 0; i < 3; ++i, in += 12) out = EncodeTwelve(in, out);
    for (int g = 0; g < 3; ++g, in += 3) out = EncodeGroup(in[0], in[1], in[2], out);
    *out++ = '\n';
    return out;
}
#endif

// The fastest line encoder this processor runs.
LineEncoder FastLineEncoder() {
#ifdef FILEMODE_WIDE_UUENCODE
    if (__builtin_cpu_supports("ssse3")) return EncodeLineWide;
#endif
    return EncodeLine;
}

// Writes each data line of the bytes in turn where `room` says, the line of
// length 0 last, and hands its end to `written`; false as soon as that is.
template <class Room, class Written>
bool EncodeLines(LineEncoder encode, const unsigned char* in, uint32_t count, Room room, Written written) {
    for (uint32_t done = 0;;) {
        const uint32_t n = std::min(count - done, kLineBytes);
        if (!written(encode(in + done, n, room()))) return false;
        done += n;
        if (n == 0) return true;
    }
}

// Bytes of the encoded text of `count` bytes: the full lines, a shorter
// last one, the line of length 0 (a backquote and LF).
uint64_t EncodedSize(uint64_t count) {
    const uint64_t rest = count % kLineBytes;
    uint64_t size = std::strlen(kText.Begin) + (count / kLineBytes) * kFullLine + 2 + std::strlen(kText.End);
    if (rest) size += 2 + 4 * ((rest + 2) / 3);
    return size;
}

// Sizes the data area in one step for `more` bytes to come through appends
// of fewer than a block each, to the blocks those appends would have grown
// it to one at a time (each one that reaches the end adds a block, so they
// end with the blocks that hold the last byte and the 0 after it), the new
// part zero-filled. False when the area cannot grow so; it stays as it was.
bool GrowFor(BuffData* b, uint64_t more) {
    const uint64_t used = static_cast<uint64_t>(b->Used) + more;
    if (used >= UINT32_MAX - BUFF_BLOCK_SIZE) return false;
    const uint64_t blocks = std::max<uint64_t>(b->Blocks, used / BUFF_BLOCK_SIZE + 1);
    if (blocks == b->Blocks) return true;
    const uint64_t oldSize = AreaSize(b->Blocks), newSize = AreaSize(static_cast<uint32_t>(blocks));
    char* grown = static_cast<char*>(std::realloc(b->Data, newSize));
    if (!grown) return false;
    // All from Used on is written next, the text and then the zeros: fresh
    // pages would otherwise cost a fault each.
    platform::PrepareForWriting(grown + b->Used, newSize - b->Used);
    // What the text will cover needs no zeros first.
    const uint64_t zeroFrom = std::max(oldSize, used + 1);
    if (zeroFrom < newSize) std::memset(grown + zeroFrom, 0, newSize - zeroFrom);
    b->Data = grown;
    b->Blocks = static_cast<uint32_t>(blocks);
    return true;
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

int32_t UUEncodeInSteps(const void* bytes, int32_t count, BuffData* buffer) {
    if (!buffer || count < 0 || (count > 0 && !bytes)) return 0;
    if (!Put(buffer, kText.Begin)) return 0;
    char line[kFullLine];
    auto append = [buffer, &line](const char* end) {
        return QY_BuffWrite(buffer, line, static_cast<int32_t>(end - line)) == 1;
    };
    // The plain encoder: this runs where memory is short, not time.
    if (!EncodeLines(EncodeLine, static_cast<const unsigned char*>(bytes), static_cast<uint32_t>(count),
                     [&line] { return line; }, append))
        return 0;
    return Put(buffer, kText.End) ? 1 : 0;
}

int32_t QY_UUEncode(const void* bytes, int32_t count, BuffData* buffer) {
    if (!buffer || !buffer->Data || count < 0 || (count > 0 && !bytes)) return 0;
    if (!GrowFor(buffer, EncodedSize(static_cast<uint64_t>(count)))) return UUEncodeInSteps(bytes, count, buffer);
    // The area holds the whole text: it is written in place, as the appends
    // would have written it.
    char* at = buffer->Data + buffer->Used;
    at = std::copy_n(kText.Begin, std::strlen(kText.Begin), at);
    EncodeLines(FastLineEncoder(), static_cast<const unsigned char*>(bytes), static_cast<uint32_t>(count),
                [&at] { return at; },
                [&at](char* end) {
                    at = end;
                    return true;
                });
    at = std::copy_n(kText.End, std::strlen(kText.End), at);
    *at = '\0';
    buffer->Used = static_cast<uint32_t>(at - buffer->Data);
    return 1;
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
