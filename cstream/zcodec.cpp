/*
 * Runs zlib in single calls from one memory buffer to another, for compression and expansion
 * alike. The two fixed-size functions share one helper and fail when the output does not fit,
 * while the vector version sizes its output beforehand. Each call sets up and ends its own zlib
 * state, so nothing is kept between calls.
 */
#include "cstream/zcodec.h"
#include <zlib.h>

namespace cstream_internal {

namespace {

// One pass of zlib over a buffer that must fit *destLength bytes.
bool RunOnce(bool pack, uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    if (!dest || !destLength || (!source && sourceLength)) return false;
    z_stream z{};
    if ((pack ? deflateInit(&z, Z_DEFAULT_COMPRESSION) : inflateInit(&z)) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = sourceLength;
    z.next_out = dest;
    z.avail_out = *destLength;
    // With Z_FINISH, only Z_STREAM_END means the whole stream was processed; a full output buffer
    // or truncated input gives another status, and `*destLength` then stays untouched.
    bool done = (pack ? deflate(&z, Z_FINISH) : inflate(&z, Z_FINISH)) == Z_STREAM_END;
    if (done) *destLength = static_cast<uint32_t>(z.total_out);
    pack ? deflateEnd(&z) : inflateEnd(&z);
    return done;
}

}  // namespace

bool DeflateInto(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    return RunOnce(true, dest, destLength, source, sourceLength);
}

bool InflateInto(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    return RunOnce(false, dest, destLength, source, sourceLength);
}

bool DeflateAll(const uint8_t* source, uint32_t sourceLength, std::vector<uint8_t>& out) {
    if (!source && sourceLength) return false;
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    try {
        // deflateBound gives the worst-case size, so one deflate call is enough; the vector is cut
        // to the real length afterwards, or emptied on failure.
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
