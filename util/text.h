// Text, path and name utilities shared by the whole mode: the line reader
// under every text format, path splitting, the multiple-selection walk,
// extensions and legal names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Every path or line the published forms write into a caller's buffer holds
// at most 1,023 characters and the terminator.
constexpr size_t kTextBufferSize = 1024;

// Line-reader flags; every caller in the mode passes both.
constexpr int32_t kLineCutEnd = 1;     // cut one final CR or LF
constexpr int32_t kLineSkipBlanks = 2; // skip leading NUL, TAB and blanks
constexpr int32_t kLineFlags = kLineCutEnd | kLineSkipBlanks;

// Reads one line of a file opened in binary mode, counting every byte
// consumed in *position; limit is the file's length. At the end of the data
// the position equals the limit and nothing more is read, so a caller's
// `while (pos < limit)` loop always ends (also when the file turns out
// shorter than the limit). A line longer than the buffer keeps its first
// bufferSize - 1 characters; the rest is consumed and dropped. Always 1.
int32_t GetNextLineSized(FILE* file, char* buffer, size_t bufferSize, int32_t* position, int32_t limit,
                         int32_t flags);
// The same from a stream view the caller holds (one lock for many lines);
// the length of the line left in the buffer.
class StreamView;
size_t GetNextLineFrom(StreamView& stream, char* buffer, size_t bufferSize, int32_t* position, int32_t limit,
                       int32_t flags);
// Reads one line until the end of the file: 1 a line was read, 0 at the end
// (buffer empty). Long lines as above.
int32_t GetNextLine2Sized(FILE* file, char* buffer, size_t bufferSize, int32_t flags);

// The published forms: the buffer takes at most 1,023 characters and the
// terminator.
int32_t GetNextLine(FILE* file, char* buffer, int32_t* position, int32_t limit, int32_t flags);
int32_t GetNextLine2(FILE* file, char* buffer, int32_t flags);

// Copies source without leading blanks and TABs, up to its first line end,
// into destination (at most 1,023 characters). The source is not changed.
int32_t GrabPath(const char* source, char* destination);
// Cuts the file name at its last '.', never inside a folder name and never
// at the first character of the name.
void StripExtension(char* name);
// Splits a path at its last '\', '/' or ':' into name and directory (each
// at most 1,023 characters).
void FindFileName(const char* path, char* name, char* directory);
// The n-th full path of a requester's selection buffer (folder '/' name),
// at most 1,023 characters: 1 made, 0 no such entry.
int32_t GetMultiSelectPath(const char* selection, char* path, int32_t index);
// The length the n-th full path of a selection has before any cut (-1: no
// such entry).
int64_t MultiSelectPathLength(const char* selection, int32_t index);

int32_t SpacesToUnderScores(char* name);
int32_t QY_StringMakeLegalName(char* name);
// ASCII only: bytes from 0x80 are never letters.
int32_t IsIdentStartChar(int32_t c);
int32_t IsIdentChar(int32_t c, int32_t allowPeriod);
