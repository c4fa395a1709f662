// Export servers by name and by kind, and the sorted list of image export
// servers that other modules read through the global block.
#pragma once
#include <cstdint>
#include "host/fileio_server.h"

struct ExportListEntry {
    const char* Name;       // the server's display name, not copied
    FileIOServer* Server;
};
static_assert(sizeof(ExportListEntry) == 16);

// Room of the lists CollectExportServers fills.
constexpr int EXPORT_SERVER_LIST_SLOTS = 128;
// Entries of ImageExportList (its 128 slots keep a NULL after the last).
constexpr int IMAGE_EXPORT_MAX_ENTRIES = 127;

// The first active export server named exactly `name`: 1 and *server, or 0
// and NULL.
int32_t FindExportServer(const char* name, FileIOServer** server);
// True when an active export server is named exactly `name`.
bool ExportServerExists(const char* name);
// Every active export server of exactly `type` whose name is none of the
// excluded ones (the excluded list ends early at an empty name), in chain
// order, at most EXPORT_SERVER_LIST_SLOTS into `list`. Always 1.
int32_t CollectExportServers(const char* const* excluded, int32_t excludedCount, uint32_t type, FileIOServer** list,
                             int32_t* count);

// Start-up: fills fglob->ImageExportList, sorted by name.
void BuildImageExportList();
// Appends one entry (out of memory: the error box, not added).
void AddExportListEntry(ExportListEntry** list, int32_t* count, FileIOServer* server, const char* name);
// Shutdown: releases the entries and the list and clears it.
void FreeImageExportList();
