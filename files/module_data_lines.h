// Line reading for the module-data and configuration readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Line buffers of the readers: at most 1,023 characters and the terminator.
constexpr int32_t MODULE_LINE_SIZE = 1024;

// Reads the next line into `line` (MODULE_LINE_SIZE bytes): leading blanks,
// TABs and NULs skipped, the line end cut, a longer line cut and its rest
// consumed. Returns 0 without reading when the position has reached the
// limit; a file that ends early moves the position to the limit, so that
// every loop over lines ends.
int32_t ReadDataLine(FILE* file, char* line, int32_t* position, int32_t limit);
// The same through a view of the stream the caller holds, for a run of
// lines under one lock; *length is the line's length.
class StreamView;
int32_t ReadDataLine(StreamView& stream, char* line, int32_t* position, int32_t limit, size_t* length);

// The line begins with `word`.
bool LineStarts(const char* line, const char* word);

// Length of an open file (0 when it cannot be measured or is 2 GiB or more);
// the file is left at its start.
int32_t DataFileLength(FILE* file);
