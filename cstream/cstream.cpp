// The stream library: typed values in chunk files, C files and memory
// streams; buffer and file compression. Built as its own shared library.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include "cstream/zcodec.h"
#include "host/cstream_api.h"

#define CSTREAM_EXPORT __attribute__((visibility("default")))
// Each entry is declared here with C linkage and default visibility. A later definition with the
// same signature inherits both, which is why the definitions below carry neither.
#define CSTREAM_DECLARE(ret, name, params, args) extern "C" CSTREAM_EXPORT ret name params;
CSTREAM_ENTRIES(CSTREAM_DECLARE)
#undef CSTREAM_DECLARE

namespace {

// Four characters with no terminating zero, so both magics are written and compared by length, not
// as C strings.
constexpr char kFileMagic[4] = {'Q', 'Y', 'B', 'F'};
constexpr char kEncodeMagic[4] = {'Q', 'Y', 'Z', '1'};
// 4 bytes of magic plus two u32 sizes.
constexpr uint32_t kEncodeHeaderSize = 12;

}  // namespace

// A chunk file: a 12-byte header ("QYBF", format tag, version), then chunks
// of {u32 id, u32 data size, data}, nested freely.
struct QYBinaryFile {
    // One open chunk. A writer leaves `end` at 0 and a reader has no use for `sizeField`.
    struct Chunk {
        long sizeField;  // writing: where the size goes
        long start;      // first data byte
        long end;        // reading: one past the last data byte
    };
    FILE* file = nullptr;
    int32_t mode = QY_BINARY_READ;
    long dataStart = 0;
    // Measured when a file is opened for reading; it stays 0 for a writer, which has no limit to
    // check.
    long fileEnd = 0;
    // Open chunks, innermost last; they close in the reverse order of opening.
    std::vector<Chunk> chunks;

    // The offset a read may not pass: the end of the innermost open chunk, or of the file when
    // none is open. Only meaningful in read mode.
    long Limit() const { return chunks.empty() ? fileEnd : chunks.back().end; }
};

namespace {

// ---- byte access of the three kinds of target ----

bool Put(QYMemoryStream* s, const void* bytes, size_t n) {
    if (!s) return false;
    // Summed in 64 bits so that a position near the top of the 32-bit range cannot wrap and pass
    // the capacity test.
    uint64_t end = uint64_t{s->Position} + n;
    if (end > UINT32_MAX) return false;
    if (end > s->Capacity) {
        // Capacity doubles from 256 until the write fits: 300 bytes into an empty stream give 512.
        // Doubling 2^31 would pass the 32-bit limit, so the result is clipped, which still covers
        // `end` because that was checked above.
        uint64_t room = s->Capacity ? s->Capacity : 256;
        while (room < end) room *= 2;
        if (room > UINT32_MAX) room = UINT32_MAX;
        auto* grown = static_cast<uint8_t*>(std::realloc(s->Data, room));
        if (!grown) return false;
        // realloc leaves the added bytes undefined; they are zeroed before the stream takes over
        // the new area. If realloc fails, the old area and all fields stay as they were.
        std::memset(grown + s->Capacity, 0, room - s->Capacity);
        s->Data = grown;
        s->Capacity = static_cast<uint32_t>(room);
    }
    if (n) std::memcpy(s->Data + s->Position, bytes, n);
    s->Position = static_cast<uint32_t>(end);
    // Overwriting earlier bytes leaves Used alone; only writing past it extends the content.
    if (s->Position > s->Used) s->Used = s->Position;
    return true;
}

bool Get(QYMemoryStream* s, void* bytes, size_t n) {
    // Reads stop at Used, not Capacity. A request that does not fit whole copies nothing and
    // leaves the position where it was.
    if (!s || uint64_t{s->Position} + n > s->Used) return false;
    if (n) std::memcpy(bytes, s->Data + s->Position, n);
    s->Position += static_cast<uint32_t>(n);
    return true;
}

int64_t Tell(QYMemoryStream* s) { return s ? s->Position : -1; }

bool Put(FILE* f, const void* bytes, size_t n) { return f && std::fwrite(bytes, 1, n, f) == n; }
bool Get(FILE* f, void* bytes, size_t n) { return f && std::fread(bytes, 1, n, f) == n; }
int64_t Tell(FILE* f) { return f ? std::ftell(f) : -1; }

// A file opened for reading refuses every write here, and the reading overload refuses a writer in
// the same way.
bool Put(QYBinaryFile* b, const void* bytes, size_t n) {
    return b && b->mode == QY_BINARY_WRITE && Put(b->file, bytes, n);
}
bool Get(QYBinaryFile* b, void* bytes, size_t n) {
    if (!b || b->mode != QY_BINARY_READ) return false;
    long pos = std::ftell(b->file);
    // The limit is tested before anything is read, so a refused read leaves the file position
    // unchanged.
    if (pos < 0 || pos + static_cast<long>(n) > b->Limit()) return false;  // never past the chunk
    return Get(b->file, bytes, n);
}
int64_t Tell(QYBinaryFile* b) { return b ? std::ftell(b->file) : -1; }

// ---- typed values, little-endian ----

template <class Target, class V>
int32_t PutValue(Target t, V value) {
    uint8_t bytes[sizeof(V)];
    // Going through a byte array lets one template serve integers and floating-point values alike,
    // and gives the swap something to reverse.
    std::memcpy(bytes, &value, sizeof(V));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(V));
    return Put(t, bytes, sizeof(V));
}

template <class Target, class V>
int32_t GetValue(Target t, V* value) {
    uint8_t bytes[sizeof(V)];
    // On a null pointer nothing is consumed; on a short read `*value` keeps its old content.
    if (!value || !Get(t, bytes, sizeof(V))) return 0;
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(V));
    std::memcpy(value, bytes, sizeof(V));
    return 1;
}

template <class Target>
int32_t PutPad(Target t, int32_t count) {
    if (count < 0) return 0;
    // Written in pieces of up to 64 bytes: a count of 150 becomes 64, 64 and 22. A count of 0
    // succeeds without writing.
    static const uint8_t zeros[64] = {};
    while (count > 0) {
        int32_t n = count < 64 ? count : 64;
        if (!Put(t, zeros, static_cast<size_t>(n))) return 0;
        count -= n;
    }
    return 1;
}

template <class Target>
int32_t SkipPad(Target t, int32_t count) {
    if (count < 0) return 0;
    // Padding is read and dropped, not seeked over, so the end-of-chunk and end-of-data checks in
    // Get apply to it too. The bytes need not be zero.
    uint8_t scratch[64];
    while (count > 0) {
        int32_t n = count < 64 ? count : 64;
        if (!Get(t, scratch, static_cast<size_t>(n))) return 0;
        count -= n;
    }
    return 1;
}

template <class Target>
int32_t PutPad2(Target t) {
    // Evenness is that of the absolute position in the file or memory stream, not of the offset
    // within a chunk. SkipPad2 uses the same measure, so a reader must stand at the offset the
    // writer had.
    int64_t pos = Tell(t);
    if (pos < 0) return 0;
    return pos % 2 ? PutPad(t, 1) : 1;
}

template <class Target>
int32_t SkipPad2(Target t) {
    int64_t pos = Tell(t);
    if (pos < 0) return 0;
    return pos % 2 ? SkipPad(t, 1) : 1;
}

template <class Target>
int32_t PutString(Target t, const char* text) {
    if (!text) return 0;
    // The terminating zero is stored, then the position is made even. From an even offset, "ab"
    // takes 3 bytes plus 1 of padding, and "abc" takes exactly 4.
    return Put(t, text, std::strlen(text) + 1) && PutPad2(t);
}

template <class Target>
int32_t GetString(Target t, char* buffer, int32_t size) {
    // The stream holds no length, so the text is read a byte at a time up to its zero. Text too
    // long for the buffer is still consumed whole, which keeps the following values aligned: with
    // size 4, "abcdef" yields "abc". A null buffer skips the string.
    int32_t kept = 0;
    for (;;) {
        char c;
        if (!Get(t, &c, 1)) {
            // Even a string cut off by the end of the data leaves the buffer terminated, holding
            // what was read so far.
            if (buffer && size > 0) buffer[kept] = '\0';
            return 0;
        }
        if (c == '\0') break;
        if (buffer && kept + 1 < size) buffer[kept++] = c;
    }
    if (buffer && size > 0) buffer[kept] = '\0';
    return SkipPad2(t);
}

// Elements are little-endian in the stream; on a big-endian machine each
// is reversed on its way.
[[maybe_unused]] void ReverseElements(uint8_t* bytes, int32_t count, int32_t elementSize) {
    // An incomplete element at the end stays as it is: 10 bytes of 4-byte elements reverse bytes
    // 0-3 and 4-7 only. The size test also keeps a step of zero from looping forever.
    for (int32_t i = 0; elementSize > 1 && i + elementSize <= count; i += elementSize)
        std::reverse(bytes + i, bytes + i + elementSize);
}

template <class Target>
int32_t PutBlock(Target t, const void* data, int32_t count, int32_t elementSize) {
    // `count` is in bytes, not elements. Null data is accepted only together with a count of 0.
    if (count < 0 || (!data && count)) return 0;
    if constexpr (std::endian::native == std::endian::big) {
        // Reversal happens in a copy because the caller's data is const.
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count);
        ReverseElements(copy.data(), count, elementSize);
        return Put(t, copy.data(), copy.size());
    } else {
        (void)elementSize;
        return Put(t, data, static_cast<size_t>(count));
    }
}

template <class Target>
int32_t GetBlock(Target t, void* data, int32_t count, int32_t elementSize) {
    if (count < 0 || (!data && count)) return 0;
    if (!Get(t, data, static_cast<size_t>(count))) return 0;
    if constexpr (std::endian::native == std::endian::big)
        ReverseElements(static_cast<uint8_t*>(data), count, elementSize);
    else
        (void)elementSize;
    return 1;
}

}  // namespace

// Stamps out the ten writers for one target type T, with P pasted before each name. The type of
// `t` selects the Put and Tell overloads, so the three targets share one encoding.
#define CSTREAM_DEFINE_WRITERS(P, T)                                                                      \
    int32_t P##Double(T t, double v) { return PutValue(t, v); }                                          \
    int32_t P##Float(T t, float v) { return PutValue(t, v); }                                            \
    int32_t P##Int(T t, int32_t v) { return PutValue(t, v); }                                            \
    int32_t P##Int64(T t, int64_t v) { return PutValue(t, v); }                                          \
    int32_t P##Short(T t, int16_t v) { return PutValue(t, v); }                                          \
    int32_t P##Char(T t, char v) { return PutValue(t, v); }                                              \
    int32_t P##Pad(T t, int32_t count) { return PutPad(t, count); }                                      \
    int32_t P##Pad2(T t) { return PutPad2(t); }                                                          \
    int32_t P##String(T t, const char* text) { return PutString(t, text); }                              \
    int32_t P##Block(T t, const void* d, int32_t n, int32_t e) { return PutBlock(t, d, n, e); }

// The matching readers. Pad and Pad2 consume what the writers padded, and String takes the
// buffer's size because the stored text may be longer.
#define CSTREAM_DEFINE_READERS(P, T)                                                                      \
    int32_t P##Double(T t, double* v) { return GetValue(t, v); }                                         \
    int32_t P##Float(T t, float* v) { return GetValue(t, v); }                                           \
    int32_t P##Int(T t, int32_t* v) { return GetValue(t, v); }                                           \
    int32_t P##Int64(T t, int64_t* v) { return GetValue(t, v); }                                         \
    int32_t P##Short(T t, int16_t* v) { return GetValue(t, v); }                                         \
    int32_t P##Char(T t, char* v) { return GetValue(t, v); }                                             \
    int32_t P##Pad(T t, int32_t count) { return SkipPad(t, count); }                                     \
    int32_t P##Pad2(T t) { return SkipPad2(t); }                                                         \
    int32_t P##String(T t, char* buffer, int32_t size) { return GetString(t, buffer, size); }            \
    int32_t P##Block(T t, void* d, int32_t n, int32_t e) { return GetBlock(t, d, n, e); }

CSTREAM_DEFINE_WRITERS(WBF_, QYBinaryFile*)
CSTREAM_DEFINE_WRITERS(WFile_, FILE*)
CSTREAM_DEFINE_WRITERS(WBBuffer_, QYMemoryStream*)
CSTREAM_DEFINE_READERS(RBF_, QYBinaryFile*)
CSTREAM_DEFINE_READERS(RFile_, FILE*)
CSTREAM_DEFINE_READERS(RBBuffer_, QYMemoryStream*)

// ---- chunk files ----

QYBinaryFile* QY_BinaryFileOpen(const char* path, int32_t mode, uint32_t formatTag, uint32_t* version,
                                int32_t writeVersion) {
    if (!path || (mode != QY_BINARY_READ && mode != QY_BINARY_WRITE)) return nullptr;
    FILE* f = std::fopen(path, mode == QY_BINARY_WRITE ? "wb" : "rb");
    if (!f) return nullptr;
    // The non-throwing form allows the open file to be closed and null returned when memory runs
    // out.
    auto* b = new (std::nothrow) QYBinaryFile;
    if (!b) {
        std::fclose(f);
        return nullptr;
    }
    b->file = f;
    b->mode = mode;
    b->dataStart = 12;
    bool ok;
    if (mode == QY_BINARY_WRITE) {
        // Three 4-byte fields, which is where the data start of 12 comes from.
        ok = Put(f, kFileMagic, 4) && PutValue(f, formatTag) && PutValue(f, static_cast<uint32_t>(writeVersion));
    } else {
        char magic[4];
        uint32_t tag = 0, fileVersion = 0;
        // A requested tag of 0 accepts any format. The caller's version is set only after both
        // magic and tag have matched.
        ok = Get(f, magic, 4) && std::memcmp(magic, kFileMagic, 4) == 0 && GetValue(f, &tag) &&
             GetValue(f, &fileVersion) && (formatTag == 0 || tag == formatTag);
        if (ok && version) *version = fileVersion;
        // The file's length becomes the limit for top-level reads, then the position returns to
        // the first chunk.
        ok = ok && std::fseek(f, 0, SEEK_END) == 0;
        b->fileEnd = ok ? std::ftell(f) : 0;
        ok = ok && std::fseek(f, b->dataStart, SEEK_SET) == 0;
    }
    // In write mode the file has already been created or emptied by this point, and it stays on
    // disk.
    if (!ok) {
        std::fclose(f);
        delete b;
        return nullptr;
    }
    return b;
}

// In write mode this starts a chunk at the current position; in read mode it searches forward
// among the chunks at the current level. Earlier siblings are found only after
// QY_BinaryChunkRewind.
int32_t QY_BinaryChunkOpen(QYBinaryFile* b, uint32_t id) {
    if (!b) return 0;
    long pos = std::ftell(b->file);
    if (b->mode == QY_BINARY_WRITE) {
        // The size is not known yet, so a zero holds its place until QY_BinaryChunkClose. For a
        // chunk at offset 12 the size goes at 16 and the data starts at 20.
        if (!PutValue(b->file, id) || !PutValue(b->file, uint32_t{0})) return 0;
        b->chunks.push_back({pos + 4, pos + 8, 0});
        return 1;
    }
    // Look for the chunk from here to the end of the enclosing one.
    long limit = b->Limit();
    // Each step hops over a whole chunk, nested ones included: from 12 with a size of 20 the next
    // header is at 40. A header must fit completely before the limit to be read.
    for (long at = pos; at + 8 <= limit;) {
        uint32_t found = 0, size = 0;
        if (std::fseek(b->file, at, SEEK_SET) != 0 || !GetValue(b->file, &found) || !GetValue(b->file, &size)) break;
        long end = at + 8 + static_cast<long>(size);
        if (end > limit) break;  // damaged: a chunk larger than its parent
        if (found == id) {
            // Reading the header has left the file at the chunk's first data byte, so no seek is
            // needed.
            b->chunks.push_back({at + 4, at + 8, end});
            return 1;
        }
        at = end;
    }
    // A failed search restores the position, so the caller can go on to try another id.
    std::fseek(b->file, pos, SEEK_SET);
    return 0;
}

// Closes the innermost open chunk, which is popped even when the file operations then fail.
int32_t QY_BinaryChunkClose(QYBinaryFile* b) {
    if (!b || b->chunks.empty()) return 0;
    QYBinaryFile::Chunk chunk = b->chunks.back();
    b->chunks.pop_back();
    if (b->mode == QY_BINARY_WRITE) {
        // The size runs from the first data byte to the current position, so closed inner chunks
        // count with their headers. With a start of 20 and an end of 50, 30 is written at 16 and
        // the file returns to 50.
        long end = std::ftell(b->file);
        uint32_t size = static_cast<uint32_t>(end - chunk.start);
        return std::fseek(b->file, chunk.sizeField, SEEK_SET) == 0 && PutValue(b->file, size) &&
               std::fseek(b->file, end, SEEK_SET) == 0;
    }
    // Moves to the chunk's end however much of it was read, which is how a reader passes over
    // trailing fields it does not know.
    return std::fseek(b->file, chunk.end, SEEK_SET) == 0;
}

int32_t QY_BinaryChunkRewind(QYBinaryFile* b) {
    if (!b || b->mode != QY_BINARY_READ) return 0;
    // Goes back to the start of the innermost open chunk's data, or to the first top-level chunk
    // when none is open.
    return std::fseek(b->file, b->chunks.empty() ? b->dataStart : b->chunks.back().start, SEEK_SET) == 0;
}

int32_t QY_BinaryFileClose(QYBinaryFile* b) {
    if (!b) return 0;
    bool ok = true;
    // Chunks left open get their sizes filled in, inner before outer. The close call stands before
    // `ok` so that it still runs after an earlier failure.
    if (b->mode == QY_BINARY_WRITE)
        while (!b->chunks.empty()) ok = QY_BinaryChunkClose(b) && ok;
    // fclose writes out buffered data and can fail on its own, so its result counts too. The
    // object is gone afterwards whatever is returned.
    ok = std::fclose(b->file) == 0 && ok;
    delete b;
    return ok;
}

// ---- compression ----

int32_t compress(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    // `*destLength` is the room in `dest` on entry and the compressed length on success; on
    // failure it is unchanged.
    return cstream_internal::DeflateInto(dest, destLength, source, sourceLength);
}

int32_t uncompress(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    return cstream_internal::InflateInto(dest, destLength, source, sourceLength);
}

// Encoded data: "QYZ1", u32 expanded length, u32 compressed length, then
// the compressed bytes.
int32_t QY_EncodeData(const void* data, uint32_t count, uint32_t* size, FILE* file) {
    // Cleared first, so every failure reports a size of 0.
    if (size) *size = 0;
    if (!file || (!data && count)) return 0;
    std::vector<uint8_t> packed;
    if (!cstream_internal::DeflateAll(static_cast<const uint8_t*>(data), count, packed)) return 0;
    // Keeps header plus data within the 32-bit size reported below; 100 packed bytes give 112.
    if (packed.size() > UINT32_MAX - kEncodeHeaderSize) return 0;
    uint32_t packedSize = static_cast<uint32_t>(packed.size());
    if (!Put(file, kEncodeMagic, 4) || !PutValue(file, count) || !PutValue(file, packedSize) ||
        !Put(file, packed.data(), packed.size()))
        return 0;
    if (size) *size = kEncodeHeaderSize + packedSize;
    return 1;
}

namespace {

// The bytes of the file from the current position to its end; -1 when the
// file cannot tell.
int64_t BytesLeft(FILE* file) {
    // Measures by seeking to the end and back, so the caller can go on reading where it was. A
    // stream that cannot seek gives -1, which PlausibleSizes rejects.
    long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    if (std::fseek(file, at, SEEK_SET) != 0 || end < at) return -1;
    return end - at;
}

// Sizes from a header are believed only as far as the file and zlib allow.
bool PlausibleSizes(uint32_t count, uint32_t packedSize, int64_t bytesLeft) {
    // Runs before any buffer is allocated, so a damaged header cannot ask for more memory than the
    // file could account for. The product is taken in 64 bits because it can exceed 32.
    if (bytesLeft < 0 || packedSize > static_cast<uint64_t>(bytesLeft)) return false;
    if (count > kStreamMaxExpanded) return false;
    return count <= uint64_t{packedSize} * kStreamMaxExpansion;
}

}  // namespace

int32_t QY_DecodeData(QYMemoryStream* stream, FILE* file) {
    if (!stream || !file) return 0;
    char magic[4];
    uint32_t count = 0, packedSize = 0;
    if (!Get(file, magic, 4) || std::memcmp(magic, kEncodeMagic, 4) != 0 || !GetValue(file, &count) ||
        !GetValue(file, &packedSize))
        return 0;
    if (!PlausibleSizes(count, packedSize, BytesLeft(file))) return 0;
    std::vector<uint8_t> packed;
    // A failed allocation becomes a return of 0 here, so no exception leaves through the C
    // interface.
    try {
        packed.resize(packedSize);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!Get(file, packed.data(), packed.size())) return 0;
    // Expand into a fresh area, then hand it to the stream.
    auto* bytes = static_cast<uint8_t*>(std::malloc(count ? count : 1));
    if (!bytes) return 0;
    uint32_t made = count;
    if (count && !cstream_internal::InflateInto(bytes, &made, packed.data(), packedSize)) {
        std::free(bytes);
        return 0;
    }
    // Data that expands to less than the header promised is rejected as well.
    if (made != count) {
        std::free(bytes);
        return 0;
    }
    // The stream changes only from here on, so every failure above leaves its content intact. The
    // new area must come from malloc, since Put reallocates it and bbclose frees it.
    std::free(stream->Data);
    stream->Data = bytes;
    stream->Capacity = count ? count : 1;
    stream->Used = count;
    stream->Position = 0;
    return 1;
}

int32_t CompressToFile(const char* path, const void* data, uint32_t count) {
    if (!path) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    uint32_t size = 0;
    int32_t ok = QY_EncodeData(data, count, &size, f);
    // fclose comes first in the expression so that the file is closed even when encoding failed.
    return (std::fclose(f) == 0) && ok;
}

int32_t UncompressFromFile(const char* path, QYMemoryStream* stream) {
    if (!path) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    int32_t ok = QY_DecodeData(stream, f);
    std::fclose(f);
    return ok;
}

// ---- memory streams ----

int32_t bbopen(QYMemoryStream** stream) {
    if (!stream) return 0;
    // Zeroed fields make a valid empty stream: realloc on the null Data acts as malloc at the
    // first write.
    auto* s = static_cast<QYMemoryStream*>(std::calloc(1, sizeof(QYMemoryStream)));
    if (!s) return 0;
    *stream = s;
    return 1;
}

// Frees both the data and the stream, then clears the caller's pointer, so closing again through
// it returns 0.
int32_t bbclose(QYMemoryStream** stream) {
    if (!stream || !*stream) return 0;
    std::free((*stream)->Data);
    std::free(*stream);
    *stream = nullptr;
    return 1;
}

int32_t bbrewind(QYMemoryStream* stream) {
    if (!stream) return 0;
    // Used keeps its value, so the content can be read again or overwritten in place.
    stream->Position = 0;
    return 1;
}

int32_t bbseek(QYMemoryStream* stream, int32_t offset, int32_t origin) {
    if (!stream) return 0;
    int64_t base;
    switch (origin) {
        case BB_SEEK_SET: base = 0; break;
        case BB_SEEK_CUR: base = stream->Position; break;
        case BB_SEEK_END: base = stream->Used; break;
        default: return 0;
    }
    // Computed in 64 bits, so no offset overflows. The target may equal Used but not pass it: with
    // 100 bytes used, -10 from the end gives 90 and +1 is refused.
    int64_t target = base + offset;
    if (target < 0 || target > stream->Used) return 0;
    stream->Position = static_cast<uint32_t>(target);
    return 1;
}

int32_t bbtell(QYMemoryStream* stream) { return stream ? static_cast<int32_t>(stream->Position) : 0; }

int32_t bbgetpos(QYMemoryStream* stream, uint32_t* position) {
    if (!stream || !position) return 0;
    *position = stream->Position;
    return 1;
}

int32_t bbsetpos(QYMemoryStream* stream, const uint32_t* position) {
    // A position saved with bbgetpos is refused if the stream has since been given shorter content
    // by QY_DecodeData.
    if (!stream || !position || *position > stream->Used) return 0;
    stream->Position = *position;
    return 1;
}
