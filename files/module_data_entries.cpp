// Entry lists of a module-data body: the list header split, the list
// record chained to its record, the entry array grown with the entries read.
#include "files/module_data_entries.h"
#include <cstring>
#include "files/module_data_numbers.h"
#include "host/arg.h"
#include "mode/host.h"
#include "mode/host_names.h"

bool SplitListHeader(const char* line, int64_t* count, char* name, size_t nameSize) {
    size_t length = std::strlen(line);
    const char* p = line + (length < 14 ? length : 14);
    auto sep = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (*p && sep(*p)) ++p;
    if (!*p) return false;
    // The count token: its digits are read, anything after them ignored.
    *count = ParseLenientInt(p);
    while (*p && !sep(*p)) ++p;
    while (*p && sep(*p)) ++p;
    if (!*p) return false;
    const char* start = p;
    while (*p && !sep(*p)) ++p;
    size_t n = static_cast<size_t>(p - start);
    if (n >= nameSize) n = nameSize - 1;
    std::memcpy(name, start, n);
    name[n] = 0;
    return true;
}

// Moves the entries read so far into a larger array from the host's
// qyNewArg (the rest of its records stay as qyNewArg made them) and releases
// the old one, as FormatFree would. False when out of memory: the list keeps
// what it had.
bool GrowEntries(FormatEntryList* list, int32_t read, int32_t capacity) {
    Arg* grown = qyNewArg ? qyNewArg(capacity + 1) : nullptr;
    if (!grown) return false;
    if (read > 0) std::memcpy(grown, list->Entries, sizeof(Arg) * static_cast<size_t>(read));
    HostFreeBlock(list->Entries);
    list->Entries = grown;
    return true;
}

// The next size of an entry array: double, and once a few entries are read
// as many as the rest of the file holds at their density (the claimed count
// at once for a sound list); never beyond the count the header claims nor
// beyond the entries the rest of the file can hold (each takes a character
// and a line end, the last one perhaps no line end).
int32_t NextCapacity(int32_t capacity, int32_t read, int64_t count, int32_t start, int32_t position, int32_t limit) {
    constexpr int32_t kSample = 64;  // entries enough to judge the density by
    int64_t next = capacity > 0 ? int64_t{capacity} * 2 : 1;
    const int64_t rest = int64_t{limit} - position;
    if (read >= kSample && position > start) {
        const int64_t dense = read + rest * read / (int64_t{position} - start) + 1;
        if (dense > next) next = dense;
    }
    const int64_t room = read + 1 + (rest + 1) / 2;
    if (next > room) next = room;
    if (next > count) next = count;
    return static_cast<int32_t>(next);
}

FormatEntryList* AppendEntryList(DataFormat* record, FormatEntryList* last, const char* name) {
    auto* list = static_cast<FormatEntryList*>(HostAllocBlock(1, sizeof(FormatEntryList)));
    char* copy = list ? HostStrDup(name) : nullptr;
    if (!copy) {
        HostFreeBlock(list);
        ReportOutOfMemory();
        return nullptr;
    }
    list->Tag = TAG_FORMAT_ENTRY_LIST;
    list->Flags = FORMAT_LIST_SAVE | FORMAT_LIST_OWNS_NAMES;
    list->Name = copy;
    list->Prev = last;
    if (last) last->Next = list;
    else record->Lists = list;
    record->ListCount += 1;
    return list;
}
