// The extension and description lists of a server record.
#pragma once
#include <cstdint>

struct FileIOServer;

// Appends copies of both texts as the next pair: 1 added; 0 for a NULL
// record or out of memory (the pairs before, and the NULL after them, stay).
int32_t AddFileExtension(FileIOServer* record, const char* extension, const char* description);
// Frees every pair and both arrays; the count becomes 0.
void RemoveFileExtensions(FileIOServer* record);
