// libFuzzer target: the stream library's readers, bound from cstream.so in
// the application folder as the mode binds them. The first byte chooses the
// reader: a chunk file walked with ids and typed reads from the input, the
// decoder of encoded data (QY_DecodeData, and "uncompress" into a fixed
// buffer), or a memory stream filled with the input and read, sought and
// positioned as the rest of it says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "fuzz/fuzz_scene.h"
#include "mode/stream_bridge.h"
#include "mode/stream_published.h"

using namespace cstream;

namespace {

// The next byte of the input (0 past its end).
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
    int32_t Int() { return static_cast<int32_t>(Next() | Next() << 8) - 0x4000; }
};

// Where the typed reads go.
struct Scratch {
    char text[64];
    double d;
    float f;
    int32_t i;
    int64_t l;
    int16_t s;
    char ch;
    uint8_t block[256];
};

void ChunkFile(Cursor& c, const uint8_t* body, size_t size) {
    const char* path = fuzz::WriteInput(body, size);
    uint32_t version = 0;
    QYBinaryFile* file = QY_BinaryFileOpen(path, QY_BINARY_READ, c.Next() & 1 ? 0 : 0x54534554, &version, 0);
    if (!file) return;
    Scratch v;
    for (int step = 0; step < 64 && c.at < c.size; ++step) {
        uint8_t op = c.Next();
        switch (op % 14) {
        case 0: QY_BinaryChunkOpen(file, static_cast<uint32_t>(c.Next()) | 0x20202000u); break;
        case 1: QY_BinaryChunkClose(file); break;
        case 2: QY_BinaryChunkRewind(file); break;
        case 3: RBF_Double(file, &v.d); break;
        case 4: RBF_Float(file, &v.f); break;
        case 5: RBF_Int(file, &v.i); break;
        case 6: RBF_Int64(file, &v.l); break;
        case 7: RBF_Short(file, &v.s); break;
        case 8: RBF_Char(file, &v.ch); break;
        case 9: RBF_Pad(file, c.Int()); break;
        case 10: RBF_Pad2(file); break;
        case 11: RBF_String(file, v.text, static_cast<int32_t>(c.Next() % (sizeof v.text + 1))); break;
        default: RBF_Block(file, v.block, static_cast<int32_t>(c.Next()), 1 + c.Next() % 8); break;
        }
    }
    QY_BinaryFileClose(file);
}

void Decode(const uint8_t* body, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(body), size ? size : 1, "rb");
    if (!file) return;
    QYMemoryStream* stream = nullptr;
    if (bbopen(&stream)) {
        QY_DecodeData(stream, file);
        bbclose(&stream);
    }
    std::fclose(file);
    std::vector<uint8_t> out(1 << 16);
    uint32_t length = static_cast<uint32_t>(out.size());
    QY_uncompress(out.data(), &length, body, static_cast<uint32_t>(size));
}

void MemoryStream(Cursor& c, const uint8_t* body, size_t size) {
    QYMemoryStream* stream = nullptr;
    if (!bbopen(&stream)) return;
    WBBuffer_Block(stream, body, static_cast<int32_t>(size), 4);
    bbrewind(stream);
    Scratch v;
    uint32_t saved = 0;
    for (int step = 0; step < 64 && c.at < c.size; ++step) {
        uint8_t op = c.Next();
        switch (op % 16) {
        case 0: RBBuffer_Double(stream, &v.d); break;
        case 1: RBBuffer_Float(stream, &v.f); break;
        case 2: RBBuffer_Int(stream, &v.i); break;
        case 3: RBBuffer_Int64(stream, &v.l); break;
        case 4: RBBuffer_Short(stream, &v.s); break;
        case 5: RBBuffer_Char(stream, &v.ch); break;
        case 6: RBBuffer_Pad(stream, c.Int()); break;
        case 7: RBBuffer_Pad2(stream); break;
        case 8: RBBuffer_String(stream, v.text, static_cast<int32_t>(c.Next() % (sizeof v.text + 1))); break;
        case 9: RBBuffer_Block(stream, v.block, static_cast<int32_t>(c.Next()), 1 + c.Next() % 8); break;
        case 10: bbseek(stream, c.Int(), c.Next() % 4); break;
        case 11: bbgetpos(stream, &saved); break;
        case 12: bbsetpos(stream, &saved); break;
        case 13: saved = static_cast<uint32_t>(c.Int()); break;
        case 14: WBBuffer_String(stream, "tail"); break;
        default: bbtell(stream); break;
        }
        if (stream->Position > stream->Used) std::abort();
    }
    bbclose(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartMode();
    if (!gStream.bbopen) std::abort();  // cstream.so must be in the application folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    // The first byte chooses the reader, the second how many bytes drive it;
    // the rest is the file or stream.
    size_t ops = data[1] < size - 2 ? data[1] : size - 2;
    Cursor c{data + 2, ops};
    const uint8_t* body = data + 2 + ops;
    size_t bodySize = size - 2 - ops;
    switch (data[0] % 3) {
    case 0: ChunkFile(c, body, bodySize); break;
    case 1: Decode(body, bodySize); break;
    default: MemoryStream(c, body, bodySize); break;
    }
    return 0;
}
