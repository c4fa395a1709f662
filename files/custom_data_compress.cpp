// Compression of custom data through the stream library, in anonymous
// temporary files (tmpfile: no name in any folder, removed when closed).
#include "files/custom_data_compress.h"
#include <cstdio>
#include <vector>
#include "files/custom_data.h"
#include "mode/stream_published.h"

BuffData* CompressCustomBytes(const char* data, uint32_t count) {
    FILE* file = std::tmpfile();
    if (!file) return nullptr;
    BuffData* packed = nullptr;
    uint32_t size = 0;
    if (cstream::QY_EncodeData(data, count, &size, file) && std::fflush(file) == 0) {
        long length = std::ftell(file);
        // The file must hold exactly what the library says it wrote.
        if (length >= 0 && static_cast<uint64_t>(length) == size) {
            std::vector<char> bytes(size);
            std::rewind(file);
            if (size == 0 || std::fread(bytes.data(), 1, size, file) == size) packed = NewBuffDataFrom(bytes.data(), size);
        }
    }
    std::fclose(file);
    return packed;
}

BuffData* ExpandCustomBytes(const char* data, uint32_t count) {
    FILE* file = std::tmpfile();
    if (!file) return nullptr;
    BuffData* expanded = nullptr;
    QYMemoryStream* stream = nullptr;
    if ((count == 0 || std::fwrite(data, 1, count, file) == count) && std::fflush(file) == 0 &&
        cstream::bbopen(&stream) && stream) {
        std::rewind(file);
        // Data that does not decode is kept as read rather than lost.
        if (cstream::QY_DecodeData(stream, file))
            expanded = NewBuffDataFrom(stream->Data, stream->Data ? stream->Used : 0);
        cstream::bbclose(&stream);
    }
    std::fclose(file);
    return expanded;
}
