// Reading module data: lists of typed entries, names resolved through the
// scene's objects, shader objects, effects, global variables and images.
// Counts, codes and lengths come from files and are checked before use.
#include <cstring>
#include "files/custom_data.h"
#include "files/module_data.h"
#include "files/module_data_lines.h"
#include "files/module_data_numbers.h"
#include "files/module_data_values.h"
#include "expr/varlist.h"
#include "files/commands.h"
#include "files/search.h"
#include "host/arg.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

constexpr size_t kEntryNameSize = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits an entry line into name, type code and value text. A line with
// nothing after the name, or a type code outside 0..38, is the entry
// "(none)" of type INT with the value "(none)". A type code without digits
// reads as 0, like every number text of the format.
bool SplitEntryLine(const char* line, char* name, uint32_t* type, const char** value) {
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
    int64_t code = ParseLenientInt(p, &codeEnd);
    if (code < 0 || code > static_cast<int64_t>(QY_ARG_LAST)) return false;
    const char* v = codeEnd;
    while (*v && !IsBlank(*v)) ++v;
    while (IsBlank(*v)) ++v;
    *type = static_cast<uint32_t>(code);
    *value = v;
    return true;
}

// The entry of one line; false when out of memory for its name.
bool ReadEntry(FILE* file, char* line, int32_t* position, int32_t limit, Arg& a, const ModuleLookups& l) {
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
    ParseFormatEntryValue(file, line, position, limit, a, text, l);
    return true;
}

bool EndsList(const char* line) {
    return LineStarts(line, "EndModuleData") || LineStarts(line, "FormatEntries") ||
           LineStarts(line, "BeginCustomModuleData");
}

// Splits "FormatEntries <count> <name>"; false when either token is missing.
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

// The next size of an entry array: double, but never beyond the count the
// header claims nor beyond the entries the rest of the file can hold (each
// takes a character and a line end, the last one perhaps no line end).
int32_t NextCapacity(int32_t capacity, int32_t read, int64_t count, int32_t position, int32_t limit) {
    int64_t next = capacity > 0 ? int64_t{capacity} * 2 : 1;
    int64_t room = read + 1 + (int64_t{limit} - position + 1) / 2;
    if (next > room) next = room;
    if (next > count) next = count;
    return static_cast<int32_t>(next);
}

// Reads the entries of one list; the line that ends it stays in `line`
// (*pending 1) when it belongs to the body. 0 when out of memory or the file
// ends (*ended 1). The entry array grows with the entries actually read, so
// a count in a damaged file costs nothing it does not hold.
bool ReadListEntries(FILE* file, char* line, int32_t* position, int32_t limit, FormatEntryList* list,
                     int64_t count, const ModuleLookups& l, bool* pending, bool* ended) {
    *pending = false;
    int32_t capacity = NextCapacity(0, 0, count, *position, limit);
    if (!GrowEntries(list, 0, capacity)) {
        ReportOutOfMemory();
        return false;
    }
    int32_t read = 0;
    while (read < count) {
        if (!ReadDataLine(file, line, position, limit)) {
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
int32_t ReadFormatEntries(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat* record,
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
                auto* list = static_cast<FormatEntryList*>(HostAllocBlock(1, sizeof(FormatEntryList)));
                char* copy = list ? HostStrDup(name) : nullptr;
                if (!copy) {
                    HostFreeBlock(list);
                    ReportOutOfMemory();
                    return 0;
                }
                list->Tag = TAG_FORMAT_ENTRY_LIST;
                list->Flags = FORMAT_LIST_SAVE | FORMAT_LIST_OWNS_NAMES;
                list->Name = copy;
                list->Prev = last;
                if (last) last->Next = list;
                else record->Lists = list;
                last = list;
                record->ListCount += 1;
                if (count > 0) {
                    bool ended = false;
                    if (!ReadListEntries(file, line, position, limit, list, count, l, &pending, &ended)) return 0;
                }
            }
        } else if (LineStarts(line, "BeginCustomModuleData")) {
            if (!ReadCustomModuleData(file, line, position, limit, record)) return 0;
        }
        if (!pending && !ReadDataLine(file, line, position, limit)) return 0;
    }
}

}  // namespace

int32_t FormatPreLoad(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat* record,
                      HierarchyListEntry* objects, int32_t objectCount, VariableList* globalsA,
                      HierarchyListEntry* shaders, int32_t shaderCount, VariableList* globalsB,
                      HierarchyListEntry* effects, int32_t effectCount, HostImage* images, int32_t imageCount) {
    (void)imageCount;
    if (!file || !line || !position || !record) return 1;
    ModuleLookups l{objects, objectCount, globalsA, shaders, shaderCount, globalsB, effects, effectCount, images};
    ReadFormatEntries(file, line, position, limit, record, l);
    return 1;
}

int32_t SkipToModuleBody(FILE* file, char* line, int32_t* position, int32_t limit, int32_t* ended) {
    *ended = 0;
    bool typed = false;
    if (!ReadDataLine(file, line, position, limit)) {
        *ended = 1;
        return 0;
    }
    for (;;) {
        if (LineStarts(line, "FormatType")) {
            size_t n = std::strlen(line);
            const char* text = line + (n < 11 ? n : 11);
            const char* end = text;
            int64_t v = ParseLenientInt(text, &end);
            if (end != text && v >= 0) typed = true;
        } else if (typed) {
            return 1;
        } else if (LineStarts(line, "EndModuleData")) {
            return 0;
        }
        if (!ReadDataLine(file, line, position, limit)) {
            *ended = 1;
            return 0;
        }
    }
}

int32_t ParseModuleData(FILE* file, char* line, int32_t* position, int32_t limit, HierarchyListEntry* objects,
                        int32_t objectCount, VariableList* globals, DataFormat** record, HierarchyListEntry* shaders,
                        int32_t shaderCount, HierarchyListEntry* effects, int32_t effectCount, HostImage* images,
                        int32_t imageCount) {
    if (!file || !line || !position || !record) return 0;
    int32_t ended = 0;
    if (!SkipToModuleBody(file, line, position, limit, &ended)) return ended ? 0 : 1;
    auto* made = static_cast<DataFormat*>(HostAllocBlock(1, sizeof(DataFormat)));
    if (!made) {
        ReportOutOfMemory();
        return 0;
    }
    made->Tag = TAG_DATA_FORMAT;
    FormatPreLoad(file, line, position, limit, made, objects, objectCount, globals, shaders, shaderCount, nullptr,
                  effects, effectCount, images, imageCount);
    *record = made;
    return 1;
}

int32_t FormatFree(DataFormat** record, int32_t keep) {
    if (!record || !*record) return 1;
    DataFormat* r = *record;
    FormatEntryList* list = r->Lists;
    while (list) {
        FormatEntryList* next = list->Next;
        bool owns = (list->Flags & FORMAT_LIST_OWNS_NAMES) != 0;
        if (owns) HostFreeBlock(list->Name);
        if (list->Entries) {
            for (int32_t i = 0; i < list->Count; ++i) {
                Arg& a = list->Entries[i];
                if (owns) HostFreeBlock(a.Name);
                void* value;
                std::memcpy(&value, a.Value, sizeof value);
                // Only what the entry or the list owns: records built by
                // others point at texts and motions they keep.
                if (a.Type == QY_ARG_STRING && (a.Flags & ARG_FLAG_OWNS_TEXT)) {
                    HostFreeBlock(value);
                } else if (a.Type == QY_ARG_MOTION && owns && value) {
                    FreeKeyData(value);
                    HostFreeBlock(value);
                }
            }
            HostFreeBlock(list->Entries);
        }
        HostFreeBlock(list);
        list = next;
    }
    r->Lists = nullptr;
    r->ListCount = 0;
    QY_FreeBuffData(&r->Custom);
    if (!keep) {
        HostFreeBlock(r);
        *record = nullptr;
    }
    return 1;
}
