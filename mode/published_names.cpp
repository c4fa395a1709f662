/*
 * Keeps a table of name and pointer records and answers look-ups by name. PublishModeGlobals fills
 * the table held in fglob and sorts it last, because FindPublishedGlobal halves a sorted range.
 * GetModeGlobal searches that table first and turns to the file servers only when the name is not
 * there. The table owns its entries and their name copies, which FreePublishedTable releases.
 */
#include "mode/published_names.h"
#include <cstdlib>
#include <cstring>
#include "host/fileio_server.h"
#include "mode/host.h"
#include "mode/mode_globals.h"
#include "mode/published_decls.h"
#include "files/servers.h"
#include "mode/shell.h"

// Appends at the end without keeping order, so the caller must sort before the next search. The
// count is reset only when this call allocates the array.
int64_t PublishGlobal(PublishedGlobal*** table, int32_t* count, const char* name, void* pointer) {
    if (!table || !count || !name) return 0;
    if (!*table) {
        *table = static_cast<PublishedGlobal**>(HostAllocBlock(PUBLISHED_CAPACITY, sizeof(PublishedGlobal*)));
        if (!*table) {
            ReportOutOfMemory();
            return 0;
        }
        *count = 0;
    }
    // Valid slots are 0 to PUBLISHED_CAPACITY - 1; a count outside that range would write beyond
    // the array.
    if (*count < 0 || *count >= PUBLISHED_CAPACITY) return 0;
    PublishedGlobal* entry = static_cast<PublishedGlobal*>(HostAllocBlock(1, sizeof(PublishedGlobal)));
    char* copy = HostStrDup(name);
    // Both blocks are given back together, so a half-built entry never enters the table and the
    // count stays as it was.
    if (!entry || !copy) {
        HostFreeBlock(entry);
        HostFreeBlock(copy);
        ReportOutOfMemory();
        return 0;
    }
    entry->Name = copy;
    entry->Pointer = pointer;
    (*table)[(*count)++] = entry;
    return 1;
}

void PublishModeGlobals() {
    if (!fglob) return;
    PublishedGlobal*** table = &fglob->PublishedTable;
    int32_t* count = &fglob->PublishedCount;
    // Publication runs once per start-up; an earlier table is released
    // rather than lost.
    FreePublishedTable(table, *count);
    *count = 0;
    PublishGlobal(table, count, "fglob", fglob);
    PublishGlobal(table, count, "TarnexFileLists", gFileServerTable);
#define PUBLISH(name, function) PublishGlobal(table, count, name, reinterpret_cast<void*>(&function));
#include "mode/published_list.inc"
#undef PUBLISH
    // The table is still NULL when its allocation failed. The cast fits because Name is the first
    // field of PublishedGlobal.
    if (*table) SortRecordsByName(reinterpret_cast<void**>(*table), *count);
}

namespace {

// Reads the record's first field as a text pointer, so a record type sorted here must begin with
// its name.
const char* RecordName(const void* record) {
    return record ? *static_cast<char* const*>(record) : nullptr;
}

int CompareNames(const char* a, const char* b) {
    // A missing name sorts before any text, and two missing names are equal.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    int c = std::strcmp(a, b);  // strcmp compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// qsort hands over addresses of array slots, and each slot holds a record pointer, hence the extra
// dereference.
int CompareRecordNames(const void* first, const void* second) {
    return CompareNames(RecordName(*static_cast<void* const*>(first)), RecordName(*static_cast<void* const*>(second)));
}

void SortRecordsByName(void** records, int32_t count) {
    if (!records || count < 2) return;
    std::qsort(records, static_cast<size_t>(count), sizeof(void*), CompareRecordNames);
}

PublishedGlobal* FindPublishedGlobal(const char* name, PublishedGlobal** table, int32_t count) {
    if (!name || !table || count <= 0) return nullptr;
    char key[512];
    size_t length = strnlen(name, sizeof key);
    // A length of 512 means no terminator was found within the buffer; 511 characters plus the
    // terminator just fit.
    if (length >= sizeof key) return nullptr;
    std::memcpy(key, name, length + 1);
    int32_t low = 0, high = count - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        PublishedGlobal* entry = table[mid];
        int c = CompareNames(key, entry ? entry->Name : nullptr);
        if (c == 0) return entry;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

// An entry found in the mode's own table ends the search even when its pointer is NULL; the
// servers are not asked then.
void* GetModeGlobal(const char* name) {
    if (!fglob) return nullptr;
    if (PublishedGlobal* entry = FindPublishedGlobal(name, fglob->PublishedTable, fglob->PublishedCount))
        return entry->Pointer;
    if (!gFileServerTable || !name) return nullptr;
    // Import servers first: their answer wins over an export server's.
    if (void* found = AskServerChain(gFileServerTable->ImportHead.Next, gFileServerTable->ImportCount, name))
        return found;
    return AskServerChain(gFileServerTable->ExportHead.Next, gFileServerTable->ExportCount, name);
}

// The count comes by value and is not cleared, so the caller has to zero its own, as
// PublishModeGlobals does.
void FreePublishedTable(PublishedGlobal*** table, int32_t count) {
    if (!table || !*table) return;
    for (int32_t i = 0; i < count && i < PUBLISHED_CAPACITY; ++i) {
        if (PublishedGlobal* entry = (*table)[i]) {
            HostFreeBlock(entry->Name);
            HostFreeBlock(entry);
        }
    }
    HostFreeBlock(*table);
    *table = nullptr;
}
