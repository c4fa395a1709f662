// Compression of custom data through the stream library, in anonymous
// temporary files (never a predictable name in a shared folder).
#pragma once
#include <cstdint>
#include "host/data_format.h"

// A new buffer with the compressed bytes; NULL when compression failed.
BuffData* CompressCustomBytes(const char* data, uint32_t count);
// A new buffer with the expanded bytes; NULL when no stream or temporary
// file could be had (the caller keeps the bytes as they are).
BuffData* ExpandCustomBytes(const char* data, uint32_t count);
