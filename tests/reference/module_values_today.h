// The module-data value and number parsers as they were before short
// decimals and integers were read without the full conversion and without
// the per-digit saturation tests: every number through from_chars or the
// saturating digit loop. Kept so that the reference reader of module data
// parses its values as it did, for the differential tests that prove the
// faster parsers give the same results and the benchmark that measures them.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include "expr/varlist.h"
#include "files/commands.h"
#include "files/module_data_values.h"
#include "files/search.h"
#include "host/arg.h"
#include "host/data_format.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace module_values_today {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal real number at `p` (no white space, optional sign); false when
// there is none.
inline bool ReadReal(const char* p, double* value, const char** end) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!(IsDigit(*p) || (*p == '.' && IsDigit(p[1])))) return false;
    const char* stop = p + std::strlen(p);
    double v = 0;
    auto [ptr, ec] = std::from_chars(p, stop, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero as strtod gives.
        const char* q = p;
        while (IsDigit(*q) || *q == '.') ++q;
        bool tiny = (*q == 'e' || *q == 'E') && q[1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        while (*q == 'e' || *q == 'E' || *q == '+' || *q == '-' || IsDigit(*q)) ++q;
        ptr = q;
    } else if (ec != std::errc()) {
        return false;
    }
    *value = negative ? -v : v;
    if (end) *end = ptr;
    return true;
}

// An integer in `base` at `p` with its sign, saturated to 64 bits (the
// magnitude may reach 2^63, so that the most negative value reads back).
inline int64_t ReadDigits(const char*& p, int base, bool negative, bool* any) {
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t v = 0;
    *any = false;
    for (;; ++p) {
        int d;
        if (IsDigit(*p)) d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else break;
        if (d >= base) break;
        *any = true;
        v = v > (kLimit - d) / base ? kLimit : v * base + d;
    }
    if (negative) return v >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    return v >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
}

inline int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// "inf", "infinity" or "nan" (any case, optional sign), as the C scanner's
// %lf reads them: the writer's "%f" gives these for values that are not finite.
inline bool ReadNonFinite(const char* p, double* value, const char** end) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    auto word = [&p](const char* w) {
        size_t n = std::strlen(w);
        for (size_t i = 0; i < n; ++i)
            if ((p[i] | 0x20) != w[i]) return false;
        p += n;
        return true;
    };
    double v;
    if (word("inf")) {
        word("inity");
        v = std::numeric_limits<double>::infinity();
    } else if (word("nan")) {
        v = std::numeric_limits<double>::quiet_NaN();
    } else {
        return false;
    }
    *value = negative ? -v : v;
    *end = p;
    return true;
}

inline int64_t ParseLenientInt(const char* text, const char** end = nullptr) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    bool any = false;
    int64_t v = ReadDigits(p, 10, negative, &any);
    if (!any) return 0;
    if (end) *end = p;
    return v;
}

inline double ParseLenientDouble(const char* text, const char** end = nullptr) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    double v = 0;
    if (!ReadReal(p, &v, end)) return 0;
    return v;
}

inline int ScanDoubles(const char* text, double* out, int count) {
    if (!text) return 0;
    const char* p = text;
    int read = 0;
    for (; read < count; ++read) {
        while (IsSpace(*p)) ++p;
        const char* next = p;
        if (!ReadReal(p, &out[read], &next) && !ReadNonFinite(p, &out[read], &next)) break;
        p = next;
    }
    return read;
}

inline int ScanInts(const char* text, int32_t* out, int count, bool autoBase) {
    if (!text) return 0;
    const char* p = text;
    int read = 0;
    for (; read < count; ++read) {
        while (IsSpace(*p)) ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        int base = 10;
        if (autoBase && *p == '0') {
            if ((p[1] == 'x' || p[1] == 'X') &&
                (IsDigit(p[2]) || (p[2] >= 'a' && p[2] <= 'f') || (p[2] >= 'A' && p[2] <= 'F'))) {
                base = 16;
                p += 2;
            } else {
                base = 8;
            }
        }
        bool any = false;
        int64_t v = ReadDigits(p, base, negative, &any);
        if (!any) break;
        out[read] = Clamp32(v);
    }
    return read;
}

template <class T> inline void Set(Arg& a, T v, int i = 0) { std::memcpy(a.Value + i * sizeof(T), &v, sizeof(T)); }

// The name of a list's element: an object record's, or for the effect list
// the effect's own HostItem name.
template <class NameOf>
inline void* FindInList(HierarchyListEntry* list, int32_t count, const char* name, NameOf nameOf) {
    if (!list) return nullptr;
    for (int32_t i = 0; i < count && list[i].Object; ++i) {
        const char* n = nameOf(list[i].Object);
        if (n && std::strcmp(n, name) == 0) return list[i].Object;
    }
    return nullptr;
}

inline const char* RecordName(const ObjectRecord* o) { return o->Name; }
inline const char* EffectName(const ObjectRecord* o) { return reinterpret_cast<const HostItem*>(o)->Name; }

// The list's entry at the found variable's Index, checked against the list.
inline Variable* FindGlobal(VariableList* list, const char* name) {
    if (!list || !list->Items || list->Count <= 0) return nullptr;
    uint32_t index = 0;
    if (!FindVariableIndex(name, list->Items, &index, list->Count)) return nullptr;
    if (index >= static_cast<uint32_t>(list->Count)) return nullptr;  // an index the list does not hold
    return list->Items[index];
}

inline HostImage* FindImage(HostImage* chain, const char* name) {
    for (HostImage* image = chain; image; image = image->Next)
        if (image->Name && std::strcmp(image->Name, name) == 0) return image;
    return nullptr;
}

inline void* LookUpImage(const ModuleLookups& l, const char* name) {
    if (HostImage* image = FindImage(l.Images, name)) return image;
    if (gHost)
        if (HostImage* image = FindImage(static_cast<HostImage*>(gHost->ImageList), name)) return image;
    char path[1024] = {};
    if (SearchTempPaths(path, name) && qyImageLoadUniversal) return qyImageLoadUniversal(0, path, 0, 0, 0x400000);
    return nullptr;
}

// The value text of an entry, parsed by its type code.
inline void ParseFormatEntryValue(FILE* file, char* line, int32_t* position, int32_t limit, Arg& a, const char* text,
                                  const ModuleLookups& l) {
    switch (a.Type) {
    case QY_ARG_TIME:
    case QY_ARG_FRAME:
    case QY_ARG_DOUBLE: Set(a, ParseLenientDouble(text)); break;
    case QY_ARG_VECTORD3:
    case QY_ARG_VECTORD4: {
        double v[4] = {};
        int n = a.Type == QY_ARG_VECTORD3 ? 3 : 4;
        std::memcpy(v, a.Value, sizeof(double) * n);
        ScanDoubles(text, v, n);
        std::memcpy(a.Value, v, sizeof(double) * n);
        break;
    }
    case QY_ARG_CHAR: a.Value[0] = static_cast<uint8_t>(ParseLenientInt(text)); break;
    case QY_ARG_STRING: {
        size_t n = std::strlen(text);
        char* copy = static_cast<char*>(HostAllocBlock(1, n + 1));
        if (!copy) {
            ReportOutOfMemory();
            break;
        }
        std::memcpy(copy, text, n + 1);
        Set(a, copy);
        a.Flags |= ARG_FLAG_OWNS_TEXT;
        break;
    }
    case QY_ARG_RGB:
    case QY_ARG_RGBA: {
        int32_t v[4] = {};
        int n = a.Type == QY_ARG_RGB ? 3 : 4;
        for (int i = 0; i < n; ++i) v[i] = a.Value[i];
        ScanInts(text, v, n, false);
        for (int i = 0; i < n; ++i) a.Value[i] = static_cast<uint8_t>(v[i]);
        break;
    }
    case QY_ARG_INT:
    case QY_ARG_CHANNEL_INT: {
        int64_t v = ParseLenientInt(text);
        Set(a, static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v));
        break;
    }
    case QY_ARG_OBJECT: {
        void* o = FindInList(l.Objects, l.ObjectCount, text, RecordName);
        if (!o) o = FindInList(l.Shaders, l.ShaderCount, text, RecordName);
        if (!o) o = FindInList(l.Effects, l.EffectCount, text, EffectName);
        Set(a, o);
        break;
    }
    case QY_ARG_MOTION: {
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
        Set(a, block);
        break;
    }
    case QY_ARG_GLOBAL: {
        Variable* v = FindGlobal(l.GlobalsB, text);
        if (!v) v = FindGlobal(l.GlobalsA, text);
        Set(a, v);
        break;
    }
    case QY_ARG_FLOAT: Set(a, static_cast<float>(ParseLenientDouble(text))); break;
    case QY_ARG_VECTORF3:
    case QY_ARG_VECTORF4: {
        int n = a.Type == QY_ARG_VECTORF3 ? 3 : 4;
        double v[4] = {};
        for (int i = 0; i < n; ++i) {
            float f;
            std::memcpy(&f, a.Value + 4 * i, 4);
            v[i] = f;
        }
        ScanDoubles(text, v, n);
        for (int i = 0; i < n; ++i) Set(a, static_cast<float>(v[i]), i);
        break;
    }
    case QY_ARG_VECTORI3:
    case QY_ARG_VECTORI4: {
        int n = a.Type == QY_ARG_VECTORI3 ? 3 : 4;
        int32_t v[4] = {};
        std::memcpy(v, a.Value, 4 * n);
        ScanInts(text, v, n, a.Type == QY_ARG_VECTORI4);
        std::memcpy(a.Value, v, 4 * n);
        break;
    }
    case QY_ARG_INT64: Set(a, ParseLenientInt(text)); break;
    case QY_ARG_IMAGE: Set(a, LookUpImage(l, text)); break;
    default: break;
    }
}

}  // namespace module_values_today
