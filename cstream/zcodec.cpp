#include "cstream/zcodec.h"
#include <zlib.h>

namespace cstream_internal {

bool DeflateInto(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    if (!dest || !destLength || (!source && sourceLength)) return false;
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = sourceLength;
    z.next_out = dest;
    z.avail_out = *destLength;
    int status = deflate(&z, Z_FINISH);
    bool done = status == Z_STREAM_END;
    if (done) *destLength = static_cast<uint32_t>(z.total_out);
    deflateEnd(&z);
    return done;
}

bool InflateInto(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    if (!dest || !destLength || !source) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = sourceLength;
    z.next_out = dest;
    z.avail_out = *destLength;
    int status = inflate(&z, Z_FINISH);
    bool done = status == Z_STREAM_END;
    if (done) *destLength = static_cast<uint32_t>(z.total_out);
    inflateEnd(&z);
    return done;
}

bool DeflateAll(const uint8_t* source, uint32_t sourceLength, std::vector<uint8_t>& out) {
    if (!source && sourceLength) return false;
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    try {
        out.resize(deflateBound(&z, sourceLength));
    } catch (...) {
        deflateEnd(&z);
        return false;
    }
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = sourceLength;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&z, Z_FINISH);
    bool done = status == Z_STREAM_END;
    out.resize(done ? z.total_out : 0);
    deflateEnd(&z);
    return done;
}

}  // namespace cstream_internal
