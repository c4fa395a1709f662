// Reading module data: lists of typed entries, names resolved through the
// scene's objects, shader objects, effects, global variables and images.
// Counts, codes and lengths come from files and are checked before use.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "files/custom_data.h"
#include "files/module_data.h"
#include "files/module_data_entries.h"
#include "files/module_data_lines.h"
#include "files/module_data_numbers.h"
#include "files/module_data_values.h"
#include "files/commands.h"
#include "host/arg.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "util/stream_view.h"

namespace {

constexpr size_t kEntryNameSize = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An entry line's parts: the name (not terminated in the line, at most
// 255 characters of it), the type code and the value text.
struct EntryParts {
    const char* Name;
    size_t NameLength;
    uint32_t Type;
    const char* Value;
};

// Where the token at p ends: its first blank or NUL, or `end`, the line's
// terminator. Names are about ten characters long: one 16-byte step finds
// the end of most, where a loop over the characters costs a misjudged
// branch at the end of each.
const char* TokenEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, tab));
        const int hits = _mm_movemask_epi8(_mm_or_si128(blanks, _mm_cmpeq_epi8(bytes, nul)));
        if (hits) return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (p < end && *p && !IsBlank(*p)) ++p;
    return p;
}

// The type code at p: one or two digits before a blank or the line's end
// read on the spot, any other text as every number text of the format.
int64_t ReadTypeCode(const char* p, const char** end) {
    if (IsDigit(p[0])) {
        int64_t code = p[0] - '0';
        const char* q = p + 1;
        if (IsDigit(*q)) code = code * 10 + (*q++ - '0');
        if (!IsDigit(*q)) {
            *end = q;
            return code;
        }
    }
    return ParseLenientInt(p, end);
}

#if defined(__SSE2__)
// SplitEntryLine's split in one look at the line's first 32 bytes (the
// line buffer holds them): masks of its blanks and NULs give the name's
// start and end, the type code's and the value's start without a walk
// over the characters.
// 0 or 1 as the walk would give; -1 when the parts do not all lie within
// those bytes or the type code is not one or two digits: the walk decides.
int SplitEntryLineWide(const char* line, EntryParts* parts) {
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), nul = _mm_setzero_si128();
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16));
    auto mask = [](__m128i a, __m128i b) {
        return static_cast<uint32_t>(_mm_movemask_epi8(a)) | static_cast<uint32_t>(_mm_movemask_epi8(b)) << 16;
    };
    const uint32_t blanks = mask(_mm_or_si128(_mm_cmpeq_epi8(lo, blank), _mm_cmpeq_epi8(lo, tab)),
                                 _mm_or_si128(_mm_cmpeq_epi8(hi, blank), _mm_cmpeq_epi8(hi, tab)));
    const uint32_t nuls = mask(_mm_cmpeq_epi8(lo, nul), _mm_cmpeq_epi8(hi, nul));
    // Every search below stops at the line's NUL at the latest, so that the
    // stale bytes after it decide nothing.
    const uint32_t stops = blanks | nuls, solid = ~blanks;
    auto first = [](uint32_t set, unsigned from) { return set & (~0u << from); };
    if (!solid) return -1;
    const unsigned start = static_cast<unsigned>(__builtin_ctz(solid));
    const uint32_t nameEnds = first(stops, start);
    if (!nameEnds) return -1;
    const unsigned nameEnd = static_cast<unsigned>(__builtin_ctz(nameEnds));
    const uint32_t codes = first(solid, nameEnd);
    if (!codes) return -1;
    const unsigned code = static_cast<unsigned>(__builtin_ctz(codes));
    if (nameEnd == start || (nuls >> code & 1)) return 0;
    const uint32_t codeEnds = first(stops, code);
    if (!codeEnds) return -1;
    const unsigned codeEnd = static_cast<unsigned>(__builtin_ctz(codeEnds));
    if (codeEnd - code > 2 || !IsDigit(line[code]) || (codeEnd - code == 2 && !IsDigit(line[code + 1]))) return -1;
    const uint32_t value = codeEnd - code == 2 ? (line[code] - '0') * 10u + (line[code + 1] - '0') : line[code] - '0';
    if (value > static_cast<uint32_t>(QY_ARG_LAST)) return 0;
    const uint32_t values = first(solid, codeEnd);
    if (!values) return -1;
    *parts = {line + start, nameEnd - start, value, line + __builtin_ctz(values)};
    return 1;
}
#endif

// Splits an entry line of `length` characters into name, type code and
// value text. A line with nothing after the name, or a type code outside
// 0..38, is the entry "(none)" of type INT with the value "(none)". A type
// code without digits reads as 0, like every number text of the format.
bool SplitEntryLine(const char* line, size_t length, EntryParts* parts) {
#if defined(__SSE2__)
    if (const int wide = SplitEntryLineWide(line, parts); wide >= 0) return wide != 0;
#endif
    const char* const end = line + length;
    const char* p = line;
    while (IsBlank(*p)) ++p;
    const char* start = p;
    p = TokenEnd(p, end);
    const size_t n = static_cast<size_t>(p - start);
    while (IsBlank(*p)) ++p;
    if (n == 0 || !*p) return false;
    const char* codeEnd = p;
    int64_t code = ReadTypeCode(p, &codeEnd);
    if (code < 0 || code > static_cast<int64_t>(QY_ARG_LAST)) return false;
    const char* v = codeEnd;
    while (*v && !IsBlank(*v)) ++v;
    while (IsBlank(*v)) ++v;
    *parts = {start, n < kEntryNameSize ? n : kEntryNameSize - 1, static_cast<uint32_t>(code), v};
    return true;
}

// The entry of one line; false when out of memory for its name. The value
// is parsed where it stands in the line.
bool ReadEntry(FILE* file, char* line, size_t length, int32_t* position, int32_t limit, Arg& a,
               const ModuleLookups& l) {
    static constexpr char kNone[] = "(none)";
    EntryParts parts;
    const char* room = line + MODULE_LINE_SIZE;  // the whole line buffer may be read
    if (!SplitEntryLine(line, length, &parts)) {
        parts = {kNone, sizeof kNone - 1, QY_ARG_INT, kNone};
        room = nullptr;
    }
    a.Type = parts.Type;
    a.Name = static_cast<char*>(HostAllocBlock(1, parts.NameLength + 1));  // zero-filled: terminated
    if (!a.Name) {
        ReportOutOfMemory();
        return false;
    }
    std::memcpy(a.Name, parts.Name, parts.NameLength);
    ParseFormatEntryValue(file, line, position, limit, a, parts.Value, l, room);
    return true;
}

// The lines of a body that mean more than an entry, told apart by a look at
// the first character and at most one comparison.
enum class BodyLine { Other, End, Entries, Custom };

// Compared in line: a call of the C library costs more than the few bytes
// it looks at, most lines differing at the second.
template <size_t N> bool Starts(const char* line, const char (&word)[N]) {
    for (size_t i = 0; i + 1 < N; ++i)
        if (line[i] != word[i]) return false;  // the line's terminator differs too
    return true;
}

BodyLine KindOf(const char* line) {
    switch (line[0]) {
    case 'E': return Starts(line, "EndModuleData") ? BodyLine::End : BodyLine::Other;
    case 'F': return Starts(line, "FormatEntries") ? BodyLine::Entries : BodyLine::Other;
    case 'B': return Starts(line, "BeginCustomModuleData") ? BodyLine::Custom : BodyLine::Other;
    default: return BodyLine::Other;
    }
}

// Reads the entries of one list; a body line that ends it early stays in
// `line`, its kind in *pending (Other when none does). 0 when out of memory
// or the file ends. The entry array grows with the entries actually read,
// so a count in a damaged file costs nothing it does not hold.
bool ReadListEntries(FILE* file, char* line, int32_t* position, int32_t limit, FormatEntryList* list,
                     int64_t count, const ModuleLookups& l, BodyLine* pending) {
    *pending = BodyLine::Other;
    const int32_t start = *position;
    int32_t capacity = NextCapacity(0, 0, count, start, start, limit);
    if (!GrowEntries(list, 0, capacity)) {
        ReportOutOfMemory();
        return false;
    }
    int32_t read = 0;
    // One lock for the list's lines; the host's motion reader, which reads
    // the same stream, takes it again (the stream's lock is recursive).
    StreamView stream(file);
    size_t length;
    while (read < count) {
        if (!ReadDataLine(stream, line, position, limit, &length)) return false;
        if (!line[0]) continue;  // blank lines do not count
        *pending = KindOf(line);
        if (*pending != BodyLine::Other) break;  // a short list: the line is read as the body's
        if (read == capacity) {
            capacity = NextCapacity(capacity, read, count, start, *position, limit);
            if (!GrowEntries(list, read, capacity)) {
                ReportOutOfMemory();
                return false;
            }
        }
        // The array is larger than the caches: its records are asked for a
        // few lines ahead of their writes.
        constexpr int32_t kAhead = 8;
        if (read + kAhead < capacity) __builtin_prefetch(&list->Entries[read + kAhead], 1);
        bool ok = ReadEntry(file, line, length, position, limit, list->Entries[read], l);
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
    for (BodyLine kind = KindOf(line);;) {
        BodyLine pending = BodyLine::Other;
        if (kind == BodyLine::End) return 1;
        if (kind == BodyLine::Entries) {
            int64_t count = 0;
            char name[MODULE_LINE_SIZE];
            if (SplitListHeader(line, &count, name, sizeof name)) {
                // A count beyond what the rest of the file can hold is damage.
                if (count < 0 || count > static_cast<int64_t>(limit) - *position) count = 0;
                FormatEntryList* list = AppendEntryList(record, last, name);
                if (!list) return 0;
                last = list;
                if (count > 0 && !ReadListEntries(file, line, position, limit, list, count, l, &pending)) return 0;
            }
        } else if (kind == BodyLine::Custom) {
            if (!ReadCustomModuleData(file, line, position, limit, record)) return 0;
        }
        if (pending != BodyLine::Other) {
            kind = pending;
            continue;
        }
        if (!ReadDataLine(file, line, position, limit)) return 0;
        kind = KindOf(line);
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
