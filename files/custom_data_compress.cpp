// Compression of custom data through the stream library.
#include "files/custom_data_compress.h"

// TEMPORARY until the stream bridge lands: no compression.
BuffData* CompressCustomBytes(const char*, uint32_t) { return nullptr; }
BuffData* ExpandCustomBytes(const char*, uint32_t) { return nullptr; }
