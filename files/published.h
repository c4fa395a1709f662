// Declarations of the functions files/published.inc names.
#pragma once
// Import and export servers.
#include "files/servers.h"
// Loading, placing and clearing.
#include "files/loading.h"
// The search for referenced files and objects.
#include "files/search.h"
// Saving and exporting.
#include "files/saving.h"

#include <cstdint>

struct LoadHistory;

// ---- byte swapping and the load history (utilities) ----
// Reverses 2, 4 or 8 bytes in place; other sizes leave the memory alone.
void SwapBytes(void* address, int32_t size);
// Reverses the first count bytes in place.
void SwapBytesAny(void* address, int32_t count);
void SwapDouble(void* address);
// 4 bytes; published as SwapFloat, SwapInt, SwapLong and SwapULong.
void SwapLong(void* address);
// 2 bytes; published as SwapShort and SwapUShort.
void SwapShort(void* address);
// Appends a copy of text as the last line: 1, or 0 out of memory.
int32_t LoadHistoryAddLine(LoadHistory* history, const char* text);
// Replaces line `index` with a copy of text: 1, or 0 when there is no such line.
int32_t LoadHistoryRenameLine(LoadHistory* history, const char* text, int32_t index);

// ---- configuration file, module data, custom data and uuencoding ----
#include "files/config.h"
#include "files/custom_data.h"
#include "files/module_data.h"

// ---- export ----
// Does nothing; published for the modules that call it.
void WriteBinaryMotion();
