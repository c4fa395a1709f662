// Growable text buffers, uuencoding and a record's custom data.
#pragma once
#include <cstdint>
#include <cstdio>
#include "host/data_format.h"

// Buffers (C heap). Alloc and Realloc return 0 when memory runs out (the
// pointer then stays as it was, or is NULL after a failed Alloc).
int32_t QY_AllocBuffData(BuffData** buffer);
int32_t QY_ReallocBuffData(BuffData** buffer);
void QY_FreeBuffData(BuffData** buffer);
// Appends fewer than 8,192 bytes and a 0 after them; 0 when refused.
int32_t QY_BuffWrite(BuffData* buffer, const void* bytes, int32_t count);

// Appends "custombegin", the encoded lines and "customend" to the buffer,
// which grows in one step to the blocks that appending line by line would
// have grown it to.
int32_t QY_UUEncode(const void* bytes, int32_t count, BuffData* buffer);
// The same text appended line by line with QY_BuffWrite, the buffer growing
// a block at a time: what QY_UUEncode falls back on when that one step fails.
int32_t UUEncodeInSteps(const void* bytes, int32_t count, BuffData* buffer);
// Appends the bytes of an encoded text to `out`; 0 when the text is empty or
// does not begin with "custombegin". The encoded text is not changed.
int32_t QY_UUDecode(BuffData* encoded, BuffData* out);

// Custom data of a record.
int32_t CustomBufferInit(DataFormat* record);
BuffData* CustomBufferGet(DataFormat* record, char** bytes, uint32_t* count);
int32_t CustomBufferWrite(DataFormat* record, const void* bytes, int32_t count);
void CustomBufferFree(DataFormat* record);
void CustomBufferFlagsSet(DataFormat* record, uint32_t flags);

// A new buffer holding `count` bytes (any length); NULL when out of memory.
BuffData* NewBuffDataFrom(const void* bytes, uint64_t count);

// The custom block of a module-data body: written after the lists, read
// from its "BeginCustomModuleData" line. The record is not changed by
// writing, which gives 0 when the bytes could not be written (out of memory:
// the box shown, the block left empty); the reader returns 0 when the file
// ends inside the block.
int32_t WriteCustomModuleData(DataFormat* record, FILE* file);
int32_t ReadCustomModuleData(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat* record);
