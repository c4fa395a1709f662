// Values of module-data entries by type code, and the look-ups by name of
// objects, shader objects, effects, global variables and images.
#include "files/module_data_values.h"
#include <cstring>
#include "expr/varlist.h"
#include "files/module_data_numbers.h"
#include "files/commands.h"
#include "files/search.h"
#include "host/data_format.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

// Value is a raw byte array, so the number or pointer is copied in bytewise. The index counts in
// units of T: with a float and i = 2, bytes 8 to 11 are written.
template <class T> void Set(Arg& a, T v, int i = 0) { std::memcpy(a.Value + i * sizeof(T), &v, sizeof(T)); }

// The name of a list's element: an object record's, or for the effect list
// the effect's own HostItem name.
template <class NameOf>
void* FindInList(HierarchyListEntry* list, int32_t count, const char* name, NameOf nameOf) {
    if (!list) return nullptr;
    // The first empty slot ends the search even below count, and of two elements with the same
    // name the earlier one wins.
    for (int32_t i = 0; i < count && list[i].Object; ++i) {
        const char* n = nameOf(list[i].Object);
        if (n && std::strcmp(n, name) == 0) return list[i].Object;
    }
    return nullptr;
}

const char* RecordName(const ObjectRecord* o) { return o->Name; }
// Elements of the effect list are HostItem records behind an ObjectRecord pointer, so this reader
// fits that list alone.
const char* EffectName(const ObjectRecord* o) { return reinterpret_cast<const HostItem*>(o)->Name; }

// The list's entry at the found variable's Index, checked against the list.
Variable* FindGlobal(VariableList* list, const char* name) {
    // Ruling out a count of zero or less here also keeps the unsigned cast of Count below from
    // turning a negative count into a huge bound.
    if (!list || !list->Items || list->Count <= 0) return nullptr;
    uint32_t index = 0;
    if (!FindVariableIndex(name, list->Items, &index, list->Count)) return nullptr;
    if (index >= static_cast<uint32_t>(list->Count)) return nullptr;  // an index the list does not hold
    return list->Items[index];
}

HostImage* FindImage(HostImage* chain, const char* name) {
    for (HostImage* image = chain; image; image = image->Next)
        if (image->Name && std::strcmp(image->Name, name) == 0) return image;
    return nullptr;
}

// Images already loaded come first, the module's own before the host's; only a name found in
// neither is searched for on disk and loaded.
void* LookUpImage(const ModuleLookups& l, const char* name) {
    if (HostImage* image = FindImage(l.Images, name)) return image;
    if (gHost)
        if (HostImage* image = FindImage(static_cast<HostImage*>(gHost->ImageList), name)) return image;
    char path[1024] = {};
    if (SearchTempPaths(path, name) && qyImageLoadUniversal) return qyImageLoadUniversal(0, path, 0, 0, 0x400000);
    return nullptr;
}

}  // namespace

// The caller sets a.Type beforehand, and it alone picks the parser. The text usually points into
// the line buffer, so whatever must outlive the line is copied.
void ParseFormatEntryValue(FILE* file, char* line, int32_t* position, int32_t limit, Arg& a, const char* text,
                           const ModuleLookups& l, const char* room) {
    switch (a.Type) {
    case QY_ARG_TIME:
    case QY_ARG_FRAME:
    case QY_ARG_DOUBLE: Set(a, ParseLenientDouble(text, nullptr, room)); break;
    case QY_ARG_VECTORD3:
    case QY_ARG_VECTORD4: {
        double v[4] = {};
        int n = a.Type == QY_ARG_VECTORD3 ? 3 : 4;
        // Loading the present components first lets a short text such as "1 2" change x and y and
        // leave the rest as they were.
        std::memcpy(v, a.Value, sizeof(double) * n);
        ScanDoubles(text, v, n, room);
        std::memcpy(a.Value, v, sizeof(double) * n);
        break;
    }
    // The cast keeps the low eight bits instead of clamping: 300 is stored as 44.
    case QY_ARG_CHAR: a.Value[0] = static_cast<uint8_t>(ParseLenientInt(text, nullptr, room)); break;
    case QY_ARG_STRING: {
        size_t n = std::strlen(text);
        char* copy = static_cast<char*>(HostAllocBlock(1, n + 1));
        if (!copy) {
            ReportOutOfMemory();
            break;
        }
        std::memcpy(copy, text, n + 1);
        Set(a, copy);
        // FormatFree releases the text only when this flag is set; after a failed allocation it
        // stays unset.
        a.Flags |= ARG_FLAG_OWNS_TEXT;
        break;
    }
    case QY_ARG_RGB:
    case QY_ARG_RGBA: {
        int32_t v[4] = {};
        int n = a.Type == QY_ARG_RGB ? 3 : 4;
        for (int i = 0; i < n; ++i) v[i] = a.Value[i];
        ScanInts(text, v, n, false, room);
        for (int i = 0; i < n; ++i) a.Value[i] = static_cast<uint8_t>(v[i]);
        break;
    }
    case QY_ARG_INT:
    case QY_ARG_CHANNEL_INT: {
        int64_t v = ParseLenientInt(text, nullptr, room);
        // Clamped rather than wrapped: 3000000000 is stored as 2147483647.
        Set(a, static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v));
        break;
    }
    case QY_ARG_OBJECT: {
        // A name used in several lists resolves to the object first, then the shader object, then
        // the effect; no match stores null.
        void* o = FindInList(l.Objects, l.ObjectCount, text, RecordName);
        if (!o) o = FindInList(l.Shaders, l.ShaderCount, text, RecordName);
        if (!o) o = FindInList(l.Effects, l.EffectCount, text, EffectName);
        Set(a, o);
        break;
    }
    case QY_ARG_MOTION: {
        // This must come before ParseMotion, which reads on in the file: an entry without a motion
        // has no lines of its own to consume.
        if (std::strcmp(text, "(none)") == 0) break;
        void* block = HostAllocBlock(1, MOTION_BLOCK_SIZE);
        if (!block) {
            ReportOutOfMemory();
            break;
        }
        if (!ParseMotion) {
            HostFreeBlock(block);  // no host reader: the motion lines stay as unknown lines
            break;
        }
        if (!ParseMotion(file, line, position, limit, 0, block)) {
            FreeKeyData(block);  // the host accepted no motion: nothing is kept
            HostFreeBlock(block);
            break;
        }
        // From here the block belongs to the entry; FormatFree releases it if the list has
        // FORMAT_LIST_OWNS_NAMES.
        Set(a, block);
        break;
    }
    case QY_ARG_GLOBAL: {
        // GlobalsB takes precedence. ParseModuleData passes null for it, and the search then falls
        // through to GlobalsA.
        Variable* v = FindGlobal(l.GlobalsB, text);
        if (!v) v = FindGlobal(l.GlobalsA, text);
        Set(a, v);
        break;
    }
    case QY_ARG_FLOAT: Set(a, static_cast<float>(ParseLenientDouble(text, nullptr, room))); break;
    case QY_ARG_VECTORF3:
    case QY_ARG_VECTORF4: {
        int n = a.Type == QY_ARG_VECTORF3 ? 3 : 4;
        double v[4] = {};
        for (int i = 0; i < n; ++i) {
            float f;
            std::memcpy(&f, a.Value + 4 * i, 4);
            // Widening a float to double and narrowing it back is exact, so components the text
            // does not give keep their value.
            v[i] = f;
        }
        ScanDoubles(text, v, n, room);
        for (int i = 0; i < n; ++i) Set(a, static_cast<float>(v[i]), i);
        break;
    }
    case QY_ARG_VECTORI3:
    case QY_ARG_VECTORI4: {
        int n = a.Type == QY_ARG_VECTORI3 ? 3 : 4;
        int32_t v[4] = {};
        std::memcpy(v, a.Value, 4 * n);
        // Only the four-component type detects the base: "010" reads as 8 there, but as 10 for
        // VECTORI3.
        ScanInts(text, v, n, a.Type == QY_ARG_VECTORI4, room);
        std::memcpy(a.Value, v, 4 * n);
        break;
    }
    case QY_ARG_INT64: Set(a, ParseLenientInt(text, nullptr, room)); break;
    case QY_ARG_IMAGE: Set(a, LookUpImage(l, text)); break;
    default: break;
    }
}
