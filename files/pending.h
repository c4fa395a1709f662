// File services other work still has to build: they do nothing until then.
#pragma once
#include <cstdint>
#include <cstdio>
#include "files/commands.h"

// The mode's settings block of the configuration file.
#include "files/settings.h"

// Export callbacks of the File menu's server items and the File popup's
// export entries.
struct PopupEntry;
int64_t FileMenuExportItem(void* item, int64_t unused, int32_t event, int64_t word);
int64_t PopupExportEntry(PopupEntry* entry, uint32_t index);
// Writes an item's motion as text lines through the export servers' writer.
void WriteMotion(FILE* file, void* item, void* motion, int32_t a, int32_t b);
