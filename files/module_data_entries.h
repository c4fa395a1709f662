// Entry lists of a module-data body, shared by its readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/data_format.h"

// Splits "FormatEntries <count> <name>"; false when either token is missing.
bool SplitListHeader(const char* line, int64_t* count, char* name, size_t nameSize);

// A new list named `name` (flags 5: written, owns its names), chained after
// `last` or first in the record; NULL when out of memory (the message
// shown).
FormatEntryList* AppendEntryList(DataFormat* record, FormatEntryList* last, const char* name);

// Moves the entries read so far into an array of capacity + 1 records from
// the host's qyNewArg and releases the old one. False when out of memory:
// the list keeps what it had.
bool GrowEntries(FormatEntryList* list, int32_t read, int32_t capacity);

// The next capacity of an entry array (0 for the first) whose entries
// began at `start`: the claimed count once the entries read show the file
// can hold it, at least double, never beyond the count the header claims
// nor beyond the entries the rest of the file can hold.
int32_t NextCapacity(int32_t capacity, int32_t read, int64_t count, int32_t start, int32_t position, int32_t limit);
