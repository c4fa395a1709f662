#include "util/text.h"
#include <algorithm>
#include <cstring>
#include "util/stream_view.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Collects a line into a caller's buffer of fixed size; bytes beyond it are
// dropped, the count of kept ones is exact.
struct LineBuffer {
    char* text;
    size_t size;
    size_t length = 0;

    LineBuffer(char* t, size_t s) : text(t), size(s) {
        if (text && size) text[0] = '\0';
    }
    void Put(int c) {
        if (text && length + 1 < size) text[length++] = static_cast<char>(c);
    }
    void Append(const char* bytes, size_t n) {
        if (!text || length + 1 >= size) return;
        if (n > size - 1 - length) n = size - 1 - length;
        std::memcpy(text + length, bytes, n);
        length += n;
    }
    void Finish(int32_t flags) {
        if (!text || !size) return;
        if ((flags & kLineCutEnd) && length && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
        text[length] = '\0';
    }
};

bool IsLineBlank(char c) { return c == 0 || c == '\t' || c == ' '; }

// How many of the n bytes at p are blanks, from the first.
size_t CountBlanks(const char* p, size_t n) {
    size_t k = 0;
    while (k < n && IsLineBlank(p[k])) ++k;
    return k;
}

// Where the first LF or CR of the n bytes at p stands; n when none does.
// Lines are short: one pass of 16-byte steps looks for both at once, where
// a call of memchr per character costs more than the line.
size_t FindLineEnd(const char* p, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (hits) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\n' || p[i] == '\r') return i;
    return n;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies a line of `length` bytes and its terminator as memcpy and a NUL
// store would leave the buffer, the bytes after the terminator unchanged.
// Where the source's and the buffer's room allow, in whole 16-byte stores
// at the buffer's 16-byte steps, the terminator merged into the last: the
// readers' wide loads of the line then take their bytes straight from
// those stores, where a load spanning memcpy's overlapping stores and the
// NUL's byte waits for all of them to reach the cache.
void CopyLine(char* to, size_t room, const char* from, size_t available, size_t length) {
#if defined(__SSE2__)
    const size_t last = length & ~size_t{15};
    if (last + 16 <= room && last + 16 <= available) {
        for (size_t i = 0; i < last; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        const __m128i order = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i end = _mm_set1_epi8(static_cast<char>(length - last));
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last));
        const __m128i stale = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + last));
        const __m128i merged = _mm_or_si128(_mm_and_si128(_mm_cmplt_epi8(order, end), text),
                                            _mm_and_si128(_mm_cmpgt_epi8(order, end), stale));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + last), merged);
        return;
    }
#else
    (void)available;
#endif
    (void)room;
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Copies at most kTextBufferSize - 1 bytes of text (n of them at most) and
// terminates.
void CopyBounded(char* out, const char* text, size_t n) {
    if (n > kTextBufferSize - 1) n = kTextBufferSize - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

int32_t GetNextLineSized(FILE* file, char* buffer, size_t bufferSize, int32_t* position, int32_t limit,
                         int32_t flags) {
    if (!file || !position) {
        LineBuffer(buffer, bufferSize).Finish(flags);
        return 1;
    }
    StreamView stream(file);
    GetNextLineFrom(stream, buffer, bufferSize, position, limit, flags);
    return 1;
}

size_t GetNextLineFrom(StreamView& stream, char* buffer, size_t bufferSize, int32_t* position, int32_t limit,
                       int32_t flags) {
    LineBuffer line(buffer, bufferSize);
    int32_t& pos = *position;
    size_t n = 0;
    // Of the bytes at hand, those before the limit.
    auto before = [&pos, limit, &n] { return std::min(n, static_cast<size_t>(limit - pos)); };
    if ((flags & kLineFlags) == kLineFlags && buffer && bufferSize && pos < limit) {
        // The common line: its blanks, its text and its LF all at hand, taken
        // in one step; any other goes the long way from the same place.
        const char* p = stream.Next(&n);
        const size_t m = p ? before() : 0;
        const size_t k = CountBlanks(p, m);
        const size_t e = k < m ? k + FindLineEnd(p + k, m - k) : m;
        if (e < m && p[e] == '\n') {
            const size_t length = std::min(e - k, bufferSize - 1);
            CopyLine(buffer, bufferSize, p + k, n - k, length);
            stream.Consume(e + 1);
            pos += static_cast<int32_t>(e + 1);
            return length;
        }
    }
    if (flags & kLineSkipBlanks) {
        while (pos < limit) {
            const char* p = stream.Next(&n);
            if (!p) {  // shorter than the caller measured: this is the end
                pos = limit;
                break;
            }
            const size_t m = before();
            const size_t k = CountBlanks(p, m);
            stream.Consume(k);
            pos += static_cast<int32_t>(k);
            if (k < m) break;  // the line starts with the byte after them
        }
    }
    while (pos < limit) {
        const char* p = stream.Next(&n);
        if (!p) {
            pos = limit;
            break;
        }
        const size_t m = before();
        const size_t k = FindLineEnd(p, m);
        line.Append(p, k);
        if (k == m) {
            stream.Consume(m);
            pos += static_cast<int32_t>(m);
            continue;
        }
        const char end = p[k];
        stream.Consume(k + 1);
        pos += static_cast<int32_t>(k + 1);
        if (end == '\r' && pos < limit) {
            // CR LF and a lone CR both end the line as one LF.
            line.Put('\n');
            const char* next = stream.Next(&n);
            if (!next) {
                pos = limit;
            } else if (*next == '\n') {
                stream.Consume(1);
                ++pos;
            }
        } else {
            line.Put(end);  // a CR at the limit stays as it is
        }
        break;
    }
    line.Finish(flags);
    return line.length;
}

int32_t GetNextLine2Sized(FILE* file, char* buffer, size_t bufferSize, int32_t flags) {
    LineBuffer line(buffer, bufferSize);
    if (!file) {
        line.Finish(flags);
        return 0;
    }
    StreamView stream(file);
    size_t n = 0;
    const char* p = stream.Next(&n);
    if (flags & kLineSkipBlanks) {
        while (p) {
            const size_t k = CountBlanks(p, n);
            stream.Consume(k);
            if (k < n) {
                p += k;
                n -= k;
                break;
            }
            p = stream.Next(&n);
        }
    }
    if (!p) {
        line.Finish(flags);
        return 0;
    }
    for (; p; p = stream.Next(&n)) {
        const size_t k = FindLineEnd(p, n);
        line.Append(p, k);
        if (k == n) {
            stream.Consume(n);
            continue;
        }
        const char end = p[k];
        stream.Consume(k + 1);
        line.Put('\n');
        if (end == '\r') {
            const char* next = stream.Next(&n);
            if (next && *next == '\n') stream.Consume(1);
        }
        break;
    }
    line.Finish(flags);
    return 1;
}

int32_t GetNextLine(FILE* file, char* buffer, int32_t* position, int32_t limit, int32_t flags) {
    return GetNextLineSized(file, buffer, kTextBufferSize, position, limit, flags);
}

int32_t GetNextLine2(FILE* file, char* buffer, int32_t flags) {
    return GetNextLine2Sized(file, buffer, kTextBufferSize, flags);
}

int32_t GrabPath(const char* source, char* destination) {
    if (!destination) return 1;
    if (!source) {
        destination[0] = '\0';
        return 1;
    }
    while (*source == ' ' || *source == '\t') ++source;
    CopyBounded(destination, source, std::strcspn(source, "\r\n"));
    return 1;
}

void StripExtension(char* name) {
    if (!name || !name[0]) return;
    size_t start = 0;  // first character of the file name
    size_t length = std::strlen(name);
    for (size_t i = length; i-- > 0;) {
        if (IsSeparator(name[i])) {
            start = i + 1;
            break;
        }
    }
    for (size_t i = length; i-- > start + 1;) {
        if (name[i] == '.') {
            name[i] = '\0';
            return;
        }
    }
}

void FindFileName(const char* path, char* name, char* directory) {
    if (name) name[0] = '\0';
    if (directory) directory[0] = '\0';
    if (!path || !path[0]) return;
    size_t length = std::strlen(path);
    size_t sep = 0;  // 0: none (a separator in the first position does not count)
    for (size_t i = length - 1; i >= 1; --i) {
        if (IsSeparator(path[i]) || path[i] == ':') {
            sep = i;
            break;
        }
    }
    if (!sep) {
        if (name) CopyBounded(name, path, length);
        return;
    }
    if (name) CopyBounded(name, path + sep + 1, length - sep - 1);
    // A drive's colon stays with its letter; a folder loses its separator.
    if (directory) CopyBounded(directory, path, path[sep] == ':' ? sep + 1 : sep);
}

namespace {

// The folder and the n-th name of a selection (name NULL for a single full
// path); false when there is no such entry.
bool SelectionEntry(const char* selection, int32_t index, const char** entry) {
    if (!selection || index < 0 || !selection[0]) return false;
    const char* at = selection + std::strlen(selection) + 1;
    if (!*at) {  // a single selection: the full path alone
        *entry = nullptr;
        return index == 0;
    }
    for (int32_t n = 0; n < index && *at; ++n) at += std::strlen(at) + 1;
    *entry = at;
    return *at != 0;
}

bool NeedsSeparator(const char* folder, size_t length) { return length && !IsSeparator(folder[length - 1]); }

}  // namespace

int32_t GetMultiSelectPath(const char* selection, char* path, int32_t index) {
    const char* entry = nullptr;
    if (!path || !SelectionEntry(selection, index, &entry)) return 0;
    const char* folder = selection;
    size_t folderLength = std::strlen(folder);
    if (!entry) {
        CopyBounded(path, folder, folderLength);
        return 1;
    }
    // folder '/' name, without doubling a separator the folder ends with
    char joined[kTextBufferSize];
    size_t used = 0;
    auto append = [&](const char* text, size_t n) {
        if (n > sizeof joined - 1 - used) n = sizeof joined - 1 - used;
        std::memcpy(joined + used, text, n);
        used += n;
    };
    append(folder, folderLength);
    if (NeedsSeparator(folder, folderLength)) append("/", 1);
    append(entry, std::strlen(entry));
    CopyBounded(path, joined, used);
    return 1;
}

int64_t MultiSelectPathLength(const char* selection, int32_t index) {
    const char* entry = nullptr;
    if (!SelectionEntry(selection, index, &entry)) return -1;
    size_t folderLength = std::strlen(selection);
    if (!entry) return static_cast<int64_t>(folderLength);
    return static_cast<int64_t>(folderLength + (NeedsSeparator(selection, folderLength) ? 1 : 0) + std::strlen(entry));
}

int32_t SpacesToUnderScores(char* name) {
    if (!name) return 0;
    int32_t changed = 0;
    for (char* p = name; *p; ++p) {
        if (*p == ' ') {
            *p = '_';
            changed = 1;
        }
    }
    return changed;
}

int32_t QY_StringMakeLegalName(char* name) {
    if (!name || !name[0]) return 0;
    int32_t changed = 0;
    if (!IsIdentStartChar(static_cast<signed char>(name[0]))) {
        name[0] = '_';
        changed = 1;
    }
    for (char* p = name + 1; *p; ++p) {
        if (!IsIdentChar(static_cast<signed char>(*p), 1)) {
            *p = '_';
            changed = 1;
        }
    }
    return changed;
}

int32_t IsIdentStartChar(int32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int32_t IsIdentChar(int32_t c, int32_t allowPeriod) {
    return IsIdentStartChar(c) || (c >= '0' && c <= '9') || (c == '.' && allowPeriod == 1);
}
