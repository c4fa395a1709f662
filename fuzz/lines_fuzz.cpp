// libFuzzer target: the line readers (GetNextLine with every flag
// combination, GetNextLine2), the path splitter (FindFileName) over each
// line, and the requester's selection splitter (GetMultiSelectPath) over the
// whole input as a selection buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "util/text.h"

namespace {

FILE* Open(const uint8_t* data, size_t size) {
    static const char empty = 0;
    return fmemopen(size ? const_cast<uint8_t*>(data) : (uint8_t*)&empty, size ? size : 1, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    char line[1024];
    char name[1024], directory[1024];
    for (int32_t flags = 0; flags < 4; ++flags) {
        FILE* file = Open(data, size);
        if (!file) return 0;
        int32_t position = 0;
        // The limit may also claim more than the file holds.
        int32_t limit = static_cast<int32_t>(size) + (flags & 1) * 7;
        for (int guard = 0; position < limit; ++guard) {
            if (guard > static_cast<int>(size) + 8) std::abort();  // every call must advance
            GetNextLine(file, line, &position, limit, flags);
            if (std::strlen(line) > 1023) std::abort();
            FindFileName(line, name, directory);
        }
        std::fclose(file);
        file = Open(data, size);
        for (int guard = 0; GetNextLine2(file, line, flags); ++guard)
            if (guard > static_cast<int>(size) + 8) std::abort();
        std::fclose(file);
    }
    // A selection buffer: NUL-separated texts ending with an empty one.
    std::string selection(reinterpret_cast<const char*>(data), size);
    selection.append(2, '\0');
    for (int32_t index = 0; index <= static_cast<int32_t>(size) + 1; ++index)
        if (!GetMultiSelectPath(selection.data(), line, index)) break;
    return 0;
}
