// The stream library's entry points: the one list of prototypes shared by
// the library (cstream.so) and the mode, which binds them by name.
//
// Every entry gives non-zero for success and 0 for failure (readers: 0 when
// the value is not there), so that a caller without the library, whose
// forwarders give 0, sees a plain failure. Values are stored little-endian
// whatever the machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// A binary chunk file (the QY_BinaryFile family); opaque to callers.
struct QYBinaryFile;

// A memory stream, created and owned by the library. Callers read the first
// three fields in place.
struct QYMemoryStream {
    uint32_t Used;      // bytes of data
    uint32_t Position;  // next byte read or written
    uint8_t* Data;      // Used bytes (more allocated)
    uint32_t Capacity;  // bytes allocated at Data
    uint32_t Reserved;
};
static_assert(offsetof(QYMemoryStream, Used) == 0);
static_assert(offsetof(QYMemoryStream, Position) == 4);
static_assert(offsetof(QYMemoryStream, Data) == 8);
static_assert(sizeof(QYMemoryStream) == 24);

// bbseek origins.
enum : int32_t { BB_SEEK_SET = 0, BB_SEEK_CUR = 1, BB_SEEK_END = 2 };

// QY_BinaryFileOpen modes.
enum : int32_t { QY_BINARY_READ = 0, QY_BINARY_WRITE = 1 };

// Writers of one family, target type T, name prefix P:
//   Pad writes `count` zero bytes; Pad2 one zero byte when the position is
//   odd; String the text, its terminator and Pad2; Block `count` bytes made
//   of elements of `elementSize` bytes (each element stored little-endian).
#define CSTREAM_WRITERS(E, P, T)                                                                          \
    E(int32_t, P##Double, (T target, double value), (target, value))                                     \
    E(int32_t, P##Float, (T target, float value), (target, value))                                       \
    E(int32_t, P##Int, (T target, int32_t value), (target, value))                                       \
    E(int32_t, P##Int64, (T target, int64_t value), (target, value))                                     \
    E(int32_t, P##Short, (T target, int16_t value), (target, value))                                     \
    E(int32_t, P##Char, (T target, char value), (target, value))                                         \
    E(int32_t, P##Pad, (T target, int32_t count), (target, count))                                       \
    E(int32_t, P##Pad2, (T target), (target))                                                             \
    E(int32_t, P##String, (T target, const char* text), (target, text))                                  \
    E(int32_t, P##Block, (T target, const void* data, int32_t count, int32_t elementSize),               \
      (target, data, count, elementSize))

// Readers: the same layouts. String keeps at most size - 1 characters (the
// rest of the text is skipped) and terminates.
#define CSTREAM_READERS(E, P, T)                                                                          \
    E(int32_t, P##Double, (T target, double* value), (target, value))                                    \
    E(int32_t, P##Float, (T target, float* value), (target, value))                                      \
    E(int32_t, P##Int, (T target, int32_t* value), (target, value))                                      \
    E(int32_t, P##Int64, (T target, int64_t* value), (target, value))                                    \
    E(int32_t, P##Short, (T target, int16_t* value), (target, value))                                    \
    E(int32_t, P##Char, (T target, char* value), (target, value))                                        \
    E(int32_t, P##Pad, (T target, int32_t count), (target, count))                                       \
    E(int32_t, P##Pad2, (T target), (target))                                                             \
    E(int32_t, P##String, (T target, char* buffer, int32_t size), (target, buffer, size))                \
    E(int32_t, P##Block, (T target, void* data, int32_t count, int32_t elementSize),                     \
      (target, data, count, elementSize))

// All 78 entries, in binding order: E(result, name, (parameters), (arguments)).
#define CSTREAM_ENTRIES(E)                                                                                \
    CSTREAM_WRITERS(E, WBF_, QYBinaryFile*)                                                               \
    CSTREAM_WRITERS(E, WFile_, FILE*)                                                                     \
    CSTREAM_WRITERS(E, WBBuffer_, QYMemoryStream*)                                                        \
    CSTREAM_READERS(E, RBF_, QYBinaryFile*)                                                               \
    CSTREAM_READERS(E, RFile_, FILE*)                                                                     \
    CSTREAM_READERS(E, RBBuffer_, QYMemoryStream*)                                                        \
    /* Opens a chunk file for reading or writing. Writing stores formatTag  */                            \
    /* and writeVersion in the header; reading checks formatTag (0: any)    */                            \
    /* and gives the file's version in *version (when not NULL).            */                            \
    E(QYBinaryFile*, QY_BinaryFileOpen,                                                                   \
      (const char* path, int32_t mode, uint32_t formatTag, uint32_t* version, int32_t writeVersion),      \
      (path, mode, formatTag, version, writeVersion))                                                     \
    E(int32_t, QY_BinaryFileClose, (QYBinaryFile * file), (file))                                         \
    /* Reading: back to the first byte of the current chunk's data.         */                            \
    E(int32_t, QY_BinaryChunkRewind, (QYBinaryFile * file), (file))                                       \
    /* Writing: begins a chunk (nested in the open one). Reading: finds the */                            \
    /* next chunk with that id inside the open one and enters it.           */                            \
    E(int32_t, QY_BinaryChunkOpen, (QYBinaryFile * file, uint32_t id), (file, id))                       \
    /* Writing: ends the chunk and records its size. Reading: leaves it     */                            \
    /* (the next read starts after it).                                     */                            \
    E(int32_t, QY_BinaryChunkClose, (QYBinaryFile * file), (file))                                        \
    /* Buffer compression; *destLength: in the room, out the bytes made.    */                            \
    E(int32_t, uncompress, (uint8_t * dest, uint32_t * destLength, const uint8_t* source, uint32_t sourceLength), \
      (dest, destLength, source, sourceLength))                                                           \
    E(int32_t, compress, (uint8_t * dest, uint32_t * destLength, const uint8_t* source, uint32_t sourceLength),   \
      (dest, destLength, source, sourceLength))                                                           \
    E(int32_t, CompressToFile, (const char* path, const void* data, uint32_t count), (path, data, count)) \
    E(int32_t, UncompressFromFile, (const char* path, QYMemoryStream* stream), (path, stream))            \
    /* Compresses count bytes into the file (open for binary writing);      */                            \
    /* *size: the bytes written.                                            */                            \
    E(int32_t, QY_EncodeData, (const void* data, uint32_t count, uint32_t* size, FILE* file),            \
      (data, count, size, file))                                                                          \
    /* Expands encoded data from the file (open for binary reading) into    */                            \
    /* the stream: Used is the expanded length, Position 0. 0, with nothing */                            \
    /* allocated, when the header claims more packed bytes than the file    */                            \
    /* holds or an expanded size above kStreamMaxExpansion times the packed */                            \
    /* size or above kStreamMaxExpanded.                                    */                            \
    E(int32_t, QY_DecodeData, (QYMemoryStream * stream, FILE* file), (stream, file))                     \
    E(int32_t, bbrewind, (QYMemoryStream * stream), (stream))                                             \
    /* Releases the stream and clears *stream.                              */                            \
    E(int32_t, bbclose, (QYMemoryStream * *stream), (stream))                                             \
    /* Makes a new, empty stream in *stream.                                */                            \
    E(int32_t, bbopen, (QYMemoryStream * *stream), (stream))                                              \
    E(int32_t, bbsetpos, (QYMemoryStream * stream, const uint32_t* position), (stream, position))         \
    E(int32_t, bbgetpos, (QYMemoryStream * stream, uint32_t* position), (stream, position))               \
    /* The position (0 for no stream).                                      */                            \
    E(int32_t, bbtell, (QYMemoryStream * stream), (stream))                                               \
    /* Moves the position (origin BB_SEEK_*); 0 and no move when the new    */                            \
    /* position would lie outside 0 to Used.                                */                            \
    E(int32_t, bbseek, (QYMemoryStream * stream, int32_t offset, int32_t origin), (stream, offset, origin))

constexpr int kStreamEntryCount = 78;

// Bounds of encoded data (QY_DecodeData, UncompressFromFile). zlib expands
// one packed byte into at most 1,032; the library expands nothing beyond its
// own ceiling of 256 MiB, which stays below what a 32-bit signed length can
// state.
constexpr uint32_t kStreamMaxExpansion = 1032;
constexpr uint32_t kStreamMaxExpanded = 256u << 20;
static_assert(kStreamMaxExpanded <= 0x7fffffffu);

// The library's file, under the application folder.
constexpr const char kStreamLibraryPath[] = "modules/Modes/File/cstream.so";
