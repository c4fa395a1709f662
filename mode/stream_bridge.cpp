/*
 * Reaches the stream library through pointers looked up at run time. BindStreamLibrary fills
 * gStream, and the forwarders in cstream read it on each call, so they give 0 until it has run.
 */
#include "mode/stream_bridge.h"
#include <cstring>
#include "mode/host.h"
#include "mode/stream_published.h"
#include "platform/platform.h"

StreamEntries gStream;

std::string StreamLibraryPath() {
    std::string dir = AbsoluteApplicationFolder(gHost);
    return dir.empty() ? dir : dir + kStreamLibraryPath;
}

void BindStreamLibrary() {
    // Clearing first means a failed load leaves NULL pointers, not those of an earlier binding.
    gStream = StreamEntries{};
    std::string path = StreamLibraryPath();
    if (path.empty()) return;
    void* library = platform::LibraryLoad(path);
    if (!library) return;
// The entry's own name, turned into text, is the symbol looked up, so the list must spell it as
// the library does.
#define CSTREAM_BIND(ret, name, params, args) \
    gStream.name = reinterpret_cast<ret(*) params>(platform::LibrarySymbol(library, #name));
    CSTREAM_ENTRIES(CSTREAM_BIND)
#undef CSTREAM_BIND
}

namespace cstream {

// Each forwarder passes its arguments on unchanged; without its entry it
// calls nothing and gives 0.
#define CSTREAM_FORWARD(ret, name, params, args) \
    ret name params { return gStream.name ? gStream.name args : static_cast<ret>(0); }
CSTREAM_ENTRIES(CSTREAM_FORWARD)
#undef CSTREAM_FORWARD

int32_t QY_compress(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    return compress(dest, destLength, source, sourceLength);
}

int32_t QY_uncompress(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
    return uncompress(dest, destLength, source, sourceLength);
}

}  // namespace cstream
