// Line reading for the module-data and configuration readers.
#include "files/module_data_lines.h"
#include <cstring>
#include "util/stream_view.h"
#include "util/text.h"

// Hands the block readers one line at a time, bounded by a byte position and a limit instead of an
// end-of-file test. DataFileLength supplies that limit, and its 0 on failure makes the first read
// stop at once.
int32_t ReadDataLine(FILE* file, char* line, int32_t* position, int32_t limit) {
    line[0] = 0;
    if (!file || *position >= limit) return 0;
    StreamView stream(file);
    size_t length;
    return ReadDataLine(stream, line, position, limit, &length);
}

int32_t ReadDataLine(StreamView& stream, char* line, int32_t* position, int32_t limit, size_t* length) {
    line[0] = 0;
    *length = 0;
    if (*position >= limit) return 0;
    int32_t before = *position;
    *length = GetNextLineFrom(stream, line, MODULE_LINE_SIZE, position, limit, kLineFlags);
    // This call still returns 1; the next one finds the position at the limit and returns 0.
    if (*position <= before) *position = limit;  // no progress: the file ended early
    return 1;
}

// A prefix test only: "BeginModuleData2" also starts with "BeginModuleData".
bool LineStarts(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

int32_t DataFileLength(FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // Positions are int32_t, so a larger length could not be counted; ftell gives -1 on failure.
    if (length < 0 || length > 0x7FFFFFFF) return 0;
    return static_cast<int32_t>(length);
}
