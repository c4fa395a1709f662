/*
 * Walks the host's chain of export servers and answers lookups by exact name and by type, passing
 * over servers that are not active. The image export list is put together from the same chain,
 * sorted, and kept in the global block until shutdown releases it. Its entries point at the
 * chain's own servers and names, so those must outlive the list.
 */
#include "ui/export_list.h"
#include <algorithm>
#include <cstring>
#include "files/servers.h"
#include "mode/host.h"
#include "mode/mode_globals.h"
#include "mode/published_names.h"

namespace {

// The walk starts after the head node; without a server table the callers simply see an empty
// chain.
const FileIOServer* FirstExportServer() { return gFileServerTable ? gFileServerTable->ExportHead.Next : nullptr; }

bool IsExcluded(const char* name, const char* const* excluded, int32_t excludedCount) {
    for (int32_t i = 0; excluded && i < excludedCount; i++) {
        // A null or empty name ends the list whatever excludedCount says, so names after it
        // exclude nothing.
        if (!excluded[i] || !excluded[i][0]) break;
        if (std::strcmp(name, excluded[i]) == 0) return true;
    }
    return false;
}

}  // namespace

int32_t FindExportServer(const char* name, FileIOServer** server) {
    *server = nullptr;
    if (!name) return 0;
    for (const FileIOServer* s = FirstExportServer(); s; s = s->Next)
        if ((s->Flags & SERVER_ACTIVE) && std::strcmp(s->Name, name) == 0) {
            *server = const_cast<FileIOServer*>(s);
            return 1;
        }
    return 0;
}

bool ExportServerExists(const char* name) {
    FileIOServer* server = nullptr;
    return FindExportServer(name, &server) != 0;
}

int32_t CollectExportServers(const char* const* excluded, int32_t excludedCount, uint32_t type, FileIOServer** list,
                             int32_t* count) {
    *count = 0;
    for (const FileIOServer* s = FirstExportServer(); s && *count < EXPORT_SERVER_LIST_SLOTS; s = s->Next)
        if ((s->Flags & SERVER_ACTIVE) && s->Type == type && !IsExcluded(s->Name, excluded, excludedCount))
            list[(*count)++] = const_cast<FileIOServer*>(s);
    return 1;
}

void AddExportListEntry(ExportListEntry** list, int32_t* count, FileIOServer* server, const char* name) {
    // With 127 entries stored the list is full and a further server is dropped silently, which
    // leaves the 128th slot for the end mark.
    if (*count >= IMAGE_EXPORT_MAX_ENTRIES) return;
    auto* entry = static_cast<ExportListEntry*>(HostAllocBlock(1, sizeof(ExportListEntry)));
    if (!entry) {
        ReportOutOfMemory();
        return;
    }
    entry->Name = name;
    entry->Server = server;
    list[(*count)++] = entry;
}

void BuildImageExportList() {
    if (!gFileServerTable || !fglob) return;
    auto* list = static_cast<ExportListEntry**>(HostAllocBlock(IMAGE_EXPORT_SLOTS, sizeof(ExportListEntry*)));
    if (!list) {
        ReportOutOfMemory();
        return;
    }
    int32_t count = 0;
    for (FileIOServer* s = gFileServerTable->ExportHead.Next; s; s = s->Next)
        if ((s->Flags & SERVER_ACTIVE) && s->Type == SERVER_EXPORT_IMAGE) AddExportListEntry(list, &count, s, s->Name);
    // By name; equal names keep their chain order.
    std::stable_sort(list, list + count, [](const ExportListEntry* a, const ExportListEntry* b) {
        // The comparison is handed the addresses of the two pointers, as qsort would do for an
        // array of pointers.
        return CompareRecordNames(&a, &b) < 0;
    });
    fglob->ImageExportList = list;
}

void FreeImageExportList() {
    if (!fglob || !fglob->ImageExportList) return;
    // Stops at the first empty slot, so entries must be stored without gaps.
    for (int i = 0; i < IMAGE_EXPORT_SLOTS && fglob->ImageExportList[i]; i++) HostFreeBlock(fglob->ImageExportList[i]);
    HostFreeBlock(fglob->ImageExportList);
    fglob->ImageExportList = nullptr;
}
