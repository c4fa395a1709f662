// The module-data reader as it was before it read its lines a run at a
// time: every line through the byte-at-a-time line reader, each entry's
// name copied into a buffer of its own and its value text copied with
// snprintf, each line that may end a list compared with three keywords and
// again with three by the body loop, each entry array doubled from one
// record, every value and number parsed by the parsers of that time (kept in
// module_values_today.h). The list records, the custom block and the
// look-up lists are the mode's own (unchanged). Kept as the reference that
// the differential tests and the benchmarks compare ReadModuleFile with.
#pragma once
#include <cstdio>
#include <cstring>
#include "files/custom_data.h"
#include "files/module_data.h"
#include "files/module_data_entries.h"
#include "files/module_data_lines.h"
#include "host/arg.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "tests/reference/lines_today.h"
#include "tests/reference/module_values_today.h"

namespace module_read_today {

constexpr size_t kEntryNameSize = 256;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next size of an entry array: double, but never beyond the count the
// header claims nor beyond the entries the rest of the file can hold.
inline int32_t NextCapacity(int32_t capacity, int32_t read, int64_t count, int32_t position, int32_t limit) {
    int64_t next = capacity > 0 ? int64_t{capacity} * 2 : 1;
    int64_t room = read + 1 + (int64_t{limit} - position + 1) / 2;
    if (next > room) next = room;
    if (next > count) next = count;
    return static_cast<int32_t>(next);
}

// Splits an entry line into name, type code and value text. A line with
// nothing after the name, or a type code outside 0..38, is the entry
// "(none)" of type INT with the value "(none)". A type code without digits
// reads as 0, like every number text of the format.
inline bool SplitEntryLine(const char* line, char* name, uint32_t* type, const char** value) {
    const char* p = line;
    while (IsBlank(*p)) ++p;
    const char* start = p;
    while (*p && !IsBlank(*p)) ++p;
    size_t n = static_cast<size_t>(p - start);
    if (n >= kEntryNameSize) n = kEntryNameSize - 1;
    std::memcpy(name, start, n);
    name[n] = 0;
    while (IsBlank(*p)) ++p;
    if (n == 0 || !*p) return false;
    const char* codeEnd = p;
    int64_t code = module_values_today::ParseLenientInt(p, &codeEnd);
    if (code < 0 || code > static_cast<int64_t>(QY_ARG_LAST)) return false;
    const char* v = codeEnd;
    while (*v && !IsBlank(*v)) ++v;
    while (IsBlank(*v)) ++v;
    *type = static_cast<uint32_t>(code);
    *value = v;
    return true;
}

// The entry of one line; false when out of memory for its name.
inline bool ReadEntry(FILE* file, char* line, int32_t* position, int32_t limit, Arg& a, const ModuleLookups& l) {
    char name[kEntryNameSize];
    uint32_t type = QY_ARG_INT;
    const char* value = "(none)";
    // The value is parsed from a copy: a motion entry reads further lines
    // into the line buffer.
    char text[MODULE_LINE_SIZE];
    if (!SplitEntryLine(line, name, &type, &value)) {
        std::strcpy(name, "(none)");
        type = QY_ARG_INT;
        value = "(none)";
    }
    std::snprintf(text, sizeof text, "%s", value);
    a.Type = type;
    a.Name = HostStrDup(name);
    if (!a.Name) {
        ReportOutOfMemory();
        return false;
    }
    module_values_today::ParseFormatEntryValue(file, line, position, limit, a, text, l);
    return true;
}

inline bool EndsList(const char* line) {
    return LineStarts(line, "EndModuleData") || LineStarts(line, "FormatEntries") ||
           LineStarts(line, "BeginCustomModuleData");
}

// Reads the entries of one list; the line that ends it stays in `line`
// (*pending 1) when it belongs to the body. 0 when out of memory or the file
// ends (*ended 1). The entry array grows with the entries actually read, so
// a count in a damaged file costs nothing it does not hold.
inline bool ReadListEntries(FILE* file, char* line, int32_t* position, int32_t limit, FormatEntryList* list,
                            int64_t count, const ModuleLookups& l, bool* pending, bool* ended) {
    *pending = false;
    int32_t capacity = NextCapacity(0, 0, count, *position, limit);
    if (!GrowEntries(list, 0, capacity)) {
        ReportOutOfMemory();
        return false;
    }
    int32_t read = 0;
    while (read < count) {
        if (!lines_today::ReadDataLine(file, line, position, limit)) {
            *ended = true;
            return false;
        }
        if (!line[0]) continue;  // blank lines do not count
        if (EndsList(line)) {
            *pending = true;  // a short list: the next block line is read as such
            break;
        }
        if (read == capacity) {
            capacity = NextCapacity(capacity, read, count, *position, limit);
            if (!GrowEntries(list, read, capacity)) {
                ReportOutOfMemory();
                return false;
            }
        }
        bool ok = ReadEntry(file, line, position, limit, list->Entries[read], l);
        list->Count = ++read;
        if (!ok) return false;
    }
    return true;
}

// Reads the body from the current line up to "EndModuleData".
inline int32_t ReadFormatEntries(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat* record,
                                 const ModuleLookups& l) {
    FormatEntryList* last = record->Lists;
    while (last && last->Next) last = last->Next;
    for (;;) {
        bool pending = false;
        if (LineStarts(line, "EndModuleData")) return 1;
        if (LineStarts(line, "FormatEntries")) {
            int64_t count = 0;
            char name[MODULE_LINE_SIZE];
            if (SplitListHeader(line, &count, name, sizeof name)) {
                // A count beyond what the rest of the file can hold is damage.
                if (count < 0 || count > static_cast<int64_t>(limit) - *position) count = 0;
                FormatEntryList* list = AppendEntryList(record, last, name);
                if (!list) return 0;
                last = list;
                if (count > 0) {
                    bool ended = false;
                    if (!ReadListEntries(file, line, position, limit, list, count, l, &pending, &ended)) return 0;
                }
            }
        } else if (LineStarts(line, "BeginCustomModuleData")) {
            if (!ReadCustomModuleData(file, line, position, limit, record)) return 0;
        }
        if (!pending && !lines_today::ReadDataLine(file, line, position, limit)) return 0;
    }
}

inline int32_t SkipToModuleBody(FILE* file, char* line, int32_t* position, int32_t limit, int32_t* ended) {
    *ended = 0;
    bool typed = false;
    if (!lines_today::ReadDataLine(file, line, position, limit)) {
        *ended = 1;
        return 0;
    }
    for (;;) {
        if (LineStarts(line, "FormatType")) {
            size_t n = std::strlen(line);
            const char* text = line + (n < 11 ? n : 11);
            const char* end = text;
            int64_t v = module_values_today::ParseLenientInt(text, &end);
            if (end != text && v >= 0) typed = true;
        } else if (typed) {
            return 1;
        } else if (LineStarts(line, "EndModuleData")) {
            return 0;
        }
        if (!lines_today::ReadDataLine(file, line, position, limit)) {
            *ended = 1;
            return 0;
        }
    }
}

inline int32_t ParseModuleData(FILE* file, char* line, int32_t* position, int32_t limit, HierarchyListEntry* objects,
                               int32_t objectCount, VariableList* globals, DataFormat** record,
                               HierarchyListEntry* shaders, int32_t shaderCount, HierarchyListEntry* effects,
                               int32_t effectCount, HostImage* images, int32_t imageCount) {
    if (!file || !line || !position || !record) return 0;
    int32_t ended = 0;
    if (!module_read_today::SkipToModuleBody(file, line, position, limit, &ended)) return ended ? 0 : 1;
    auto* made = static_cast<DataFormat*>(HostAllocBlock(1, sizeof(DataFormat)));
    if (!made) {
        ReportOutOfMemory();
        return 0;
    }
    made->Tag = TAG_DATA_FORMAT;
    ModuleLookups l{objects, objectCount, globals, shaders, shaderCount, nullptr, effects, effectCount, images};
    (void)imageCount;
    ReadFormatEntries(file, line, position, limit, made, l);
    *record = made;
    return 1;
}

inline int32_t ReadModuleData(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat** record,
                              HierarchyListEntry* objects, int32_t objectCount, VariableList* globals,
                              const char* header) {
    if (!file || !line || !position || !record) return 0;
    // With a caller's header only that header starts a block.
    bool found = false;
    while (lines_today::ReadDataLine(file, line, position, limit)) {
        if (header ? LineStarts(line, header)
                   : (LineStarts(line, "BeginModuleData") || LineStarts(line, "BeginExtensionData") ||
                      LineStarts(line, "BeginModeData"))) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    SceneIndexLists lists;
    BuildShaderAndEffectLists(lists);
    int32_t result = module_read_today::ParseModuleData(
        file, line, position, limit, objects, objectCount, globals, record, lists.Shaders, lists.ShaderCount,
        lists.Effects, lists.EffectCount, gHost ? static_cast<HostImage*>(gHost->ImageList) : nullptr,
        gHost ? static_cast<int32_t>(gHost->ImageCount) : 0);
    FreeSceneIndexLists(lists);
    return result;
}

inline int32_t ReadModuleFile(const char* path, DataFormat** record, const char* header) {
    if (!path || !record) return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    SceneIndexLists lists;
    BuildObjectList(lists);
    int32_t limit = DataFileLength(file);
    int32_t position = 0;
    char line[MODULE_LINE_SIZE];
    int32_t result =
        module_read_today::ReadModuleData(file, line, &position, limit, record, lists.Objects, lists.ObjectCount,
                                          gHost ? gHost->SortedVariables : nullptr, header);
    FreeSceneIndexLists(lists);
    std::fclose(file);
    return result;
}

}  // namespace module_read_today
