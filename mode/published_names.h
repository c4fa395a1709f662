// The mode's table of published names: filled and sorted at start-up,
// searched by the descriptor's GetModeGlobal, freed at shutdown.
#pragma once
#include <cstdint>

struct PublishedGlobal {
    char* Name;     // owned copy
    void* Pointer;
};

// Appends one entry (nothing for a NULL name or a full table); allocates the
// array of PUBLISHED_CAPACITY entries when the table pointer is NULL. 1 when
// added, 0 otherwise (out of memory shows the error box).
int64_t PublishGlobal(PublishedGlobal*** table, int32_t* count, const char* name, void* pointer);
// Publishes "fglob", "TarnexFileLists" and every folder's names, then sorts.
void PublishModeGlobals();
// Compares the texts that two records hold in their first field (arguments:
// addresses of record pointers), as unsigned bytes: -1, 0 or 1.
int CompareRecordNames(const void* first, const void* second);
void SortRecordsByName(void** records, int32_t count);
// Binary search; NULL for an empty table or a key of more than 511 characters.
PublishedGlobal* FindPublishedGlobal(const char* name, PublishedGlobal** table, int32_t count);
// The descriptor's name look-up: the mode's table, then the import servers'
// and the export servers' GetServerGlobal.
void* GetModeGlobal(const char* name);
// Frees every entry and the array, and clears the table pointer.
void FreePublishedTable(PublishedGlobal*** table, int32_t count);
