// The line readers as they were before they took the stream's buffered
// bytes a run at a time: one fgetc per byte, the line collected byte by
// byte. Kept as the reference that the differential tests and the
// benchmarks compare GetNextLine, GetNextLine2 and the module-data line
// reading with.
#pragma once
#include <cstdint>
#include <cstdio>
#include "files/module_data_lines.h"
#include "util/text.h"

namespace lines_today {

// Collects a line into a caller's buffer of fixed size; bytes beyond it are
// dropped, the count of kept ones is exact.
struct LineBuffer {
    char* text;
    size_t size;
    size_t length = 0;

    LineBuffer(char* t, size_t s) : text(t), size(s) {
        if (text && size) text[0] = '\0';
    }
    void Put(int c) {
        if (text && length + 1 < size) text[length++] = static_cast<char>(c);
    }
    void Finish(int32_t flags) {
        if (!text || !size) return;
        if ((flags & kLineCutEnd) && length && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
        text[length] = '\0';
    }
};

inline bool IsLineBlank(int c) { return c == 0 || c == '\t' || c == ' '; }

inline int32_t GetNextLineSized(FILE* file, char* buffer, size_t bufferSize, int32_t* position, int32_t limit,
                                int32_t flags) {
    LineBuffer line(buffer, bufferSize);
    if (!file || !position) {
        line.Finish(flags);
        return 1;
    }
    int32_t& pos = *position;
    if (flags & kLineSkipBlanks) {
        while (pos < limit) {
            int c = std::fgetc(file);
            if (c == EOF) {  // shorter than the caller measured: this is the end
                pos = limit;
                break;
            }
            ++pos;
            if (!IsLineBlank(c)) {  // the line starts with it
                std::ungetc(c, file);
                --pos;
                break;
            }
        }
    }
    while (pos < limit) {
        int c = std::fgetc(file);
        if (c == EOF) {
            pos = limit;
            break;
        }
        ++pos;
        if (c == '\r' && pos < limit) {
            // CR LF and a lone CR both end the line as one LF.
            line.Put('\n');
            int next = std::fgetc(file);
            if (next == EOF) {
                pos = limit;
            } else {
                ++pos;
                if (next != '\n') {
                    std::ungetc(next, file);
                    --pos;
                }
            }
            break;
        }
        line.Put(c);  // a CR at the limit stays as it is
        if (c == '\n' || c == '\r') break;
    }
    line.Finish(flags);
    return 1;
}

inline int32_t GetNextLine2Sized(FILE* file, char* buffer, size_t bufferSize, int32_t flags) {
    LineBuffer line(buffer, bufferSize);
    if (!file) {
        line.Finish(flags);
        return 0;
    }
    int c = std::fgetc(file);
    if (flags & kLineSkipBlanks)
        while (c != EOF && IsLineBlank(c)) c = std::fgetc(file);
    if (c == EOF) {
        line.Finish(flags);
        return 0;
    }
    for (; c != EOF; c = std::fgetc(file)) {
        if (c == '\r') {
            line.Put('\n');
            int next = std::fgetc(file);
            if (next != EOF && next != '\n') std::ungetc(next, file);
            break;
        }
        line.Put(c);
        if (c == '\n') break;
    }
    line.Finish(flags);
    return 1;
}

inline int32_t ReadDataLine(FILE* file, char* line, int32_t* position, int32_t limit) {
    line[0] = 0;
    if (!file || *position >= limit) return 0;
    int32_t before = *position;
    lines_today::GetNextLineSized(file, line, MODULE_LINE_SIZE, position, limit, kLineFlags);
    if (*position <= before) *position = limit;  // no progress: the file ended early
    return 1;
}

}  // namespace lines_today
