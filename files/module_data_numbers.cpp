// Number texts without the locale: the host may run under any locale, and a
// file must read back the same everywhere.
#include "files/module_data_numbers.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Steps over an optional sign; true when it is '-'. Without a branch: the
// signs of a file's numbers follow no pattern the processor could learn.
unsigned SignLength(const char* p) { return static_cast<unsigned>(*p == '-') | static_cast<unsigned>(*p == '+'); }

bool TakeSign(const char*& p) {
    const bool minus = *p == '-';
    p += SignLength(p);
    return minus;
}

// Eight bytes at p, the first in the lowest.
uint64_t Load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Of eight bytes, with '0' taken from each: how many of the first are
// decimal digits. A byte is a digit when it is 9 or less; masking its top
// bit before the addition keeps the carry within the byte.
unsigned LeadingDigits(uint64_t x) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kTop = 0x8080808080808080ull, k118 = 0x7676767676767676ull;
    const uint64_t other = (((x & kLow7) + k118) | x) & kTop;
    return other ? static_cast<unsigned>(__builtin_ctzll(other)) / 8 : 8;
}

// The value of the first k (0 to 8) digits of eight bytes with '0' taken
// from each: the digits moved up, zeros before them, and combined in pairs.
uint64_t DigitsValue(uint64_t x, unsigned k) {
    if (k == 0) return 0;
    x <<= 8 * (8 - k);
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
    return (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
}

// Up to seven digits at p read 8 bytes at a time (p + 8 readable); false
// (nothing set) at eight or more.
[[gnu::always_inline]] inline bool ReadDigitRun(const char* p, uint64_t* value, unsigned* count) {
    const uint64_t x = Load8(p) ^ 0x3030303030303030ull;
    const unsigned k = LeadingDigits(x);
    if (k == 8) return false;
    *value = DigitsValue(x, k);
    *count = k;
    return true;
}

#if defined(__SSE2__)
// A bit for each of 16 bytes that is no decimal digit, and bit 16 for the
// bytes past them.
unsigned NonDigits(__m128i bytes) {
    const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    return (~static_cast<unsigned>(_mm_movemask_epi8(digit)) & 0xFFFF) | 0x10000;
}

// The integer of a sign `sign` bytes long at p and the `digits` (0 to 8)
// after it, negated without a branch.
int64_t ShortIntValue(const char* p, unsigned sign, unsigned digits) {
    const int64_t mask = -static_cast<int64_t>(*p == '-');
    return (static_cast<int64_t>(DigitsValue(Load8(p + sign) ^ 0x3030303030303030ull, digits)) ^ mask) - mask;
}
#endif

// A decimal integer with its sign, one to eight digits, at p (24 bytes
// readable), read at once; false (nothing set) for any other text.
[[gnu::always_inline]] inline bool ReadShortIntWide(const char* p, int64_t* value, const char** end) {
#if defined(__SSE2__)
    const unsigned sign = SignLength(p);
    const unsigned digits =
        static_cast<unsigned>(__builtin_ctz(NonDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) >> sign));
    if (digits - 1 > 7) return false;
    *value = ShortIntValue(p, sign, digits);
    *end = p + sign + digits;
    return true;
#else
    (void)p, (void)value, (void)end;
    return false;
#endif
}

// Of the numbers at p that ScanInts reads in base 10, those of one to eight
// digits whose end lies within the 16 bytes at p (24 readable), read from
// that one look: where each starts and ends comes from its masks, so that
// one number's end waits on no load of the next. Stops before the first
// other number, with p moved to where the scanner goes on.
int ScanShortInts(const char*& p, int32_t* out, int count) {
    int read = 0;
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned other = NonDigits(bytes);
    const __m128i controls = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));  // TAB to CR: 0 to 4
    const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                     _mm_cmpeq_epi8(_mm_min_epu8(controls, _mm_set1_epi8(4)), controls))));
    const unsigned signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')))));
    unsigned at = 0;
    for (; read < count; ++read) {
        const unsigned start = at + static_cast<unsigned>(__builtin_ctz(~spaces >> at));  // past the look: 16
        const unsigned sign = signs >> start & 1;
        const unsigned digits = static_cast<unsigned>(__builtin_ctz(other >> (start + sign)));
        if ((digits - 1 > 7) | (start + sign + digits > 15)) break;
        out[read] = static_cast<int32_t>(ShortIntValue(p + start, sign, digits));  // eight digits: no clamp
        at = start + sign + digits;
    }
    p += at;
#else
    (void)p, (void)out, (void)count;
#endif
    return read;
}

// Powers of ten, exact as doubles and as integers.
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr uint64_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The sign bit set as negation sets it, without a branch: the signs of a
// file's numbers follow no pattern the processor could learn.
double WithSign(double v, bool negative) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= static_cast<uint64_t>(negative) << 63;
    std::memcpy(&v, &bits, sizeof bits);
    return v;
}

// Digits with at most one point among them and no exponent, as "%f" writes
// them: 15 digits or fewer make an exact integer below 2^53 over an exact
// power of ten, so that one division rounds the text exactly as a full
// conversion does. False (nothing set) for any other text.
bool ReadShortDecimal(const char* p, double* value, const char** end) {
    uint64_t m = 0;
    int digits = 0, places = 0;
    const char* q = p;
    for (; IsDigit(*q) && digits <= 15; ++q, ++digits) m = m * 10 + static_cast<uint64_t>(*q - '0');
    if (*q == '.')
        for (++q; IsDigit(*q) && digits <= 15; ++q, ++digits, ++places) m = m * 10 + static_cast<uint64_t>(*q - '0');
    if (digits > 15 || IsDigit(*q) || *q == 'e' || *q == 'E' || *q == '.') return false;
    *value = static_cast<double>(m) / kPowers[places];
    *end = q;
    return true;
}

// The same with its sign (a sign, digits, a point, digits, and the
// character after them all among the 16 bytes at p; 24 bytes at p
// readable): each run of digits read 8 bytes at a time.
// Where the number ends comes from one 16-byte look at its characters, so
// that the next number's start waits on no chain of loads, and no test
// branches on the sign: the signs of a file's numbers follow no pattern
// the processor could learn.
[[gnu::always_inline]] inline bool ReadShortDecimalWide(const char* p, double* value, const char** end) {
    unsigned digits, places = 0;
    const unsigned sign = SignLength(p);
    const bool negative = *p == '-';
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned other = NonDigits(bytes);
    const unsigned points = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
    const unsigned exponents = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'))));
    digits = static_cast<unsigned>(__builtin_ctz(other >> sign));
    const unsigned point = sign + digits;  // where a point would stand
    const unsigned pointed = points >> point & 1;
    places = static_cast<unsigned>(__builtin_ctz(other >> (point + pointed)));  // 0 without a point
    const unsigned at = point + pointed + places;  // the character after the number
    // One to eight digits before the point (none: the full reading), seven
    // at most after it: an integer below 2^53. Bit 16: the character after
    // the number lies past the look.
    if ((digits - 1 > 7) | (places > 7) | ((points | exponents | 0x10000) >> at & 1)) return false;
    // Both runs moved up to the top of their lanes (the bytes past them
    // shifted out, zeros before them; two half shifts, so that none is
    // by 64) and combined in pairs in one register.
    const uint64_t wholeBytes = (Load8(p + sign) ^ 0x3030303030303030ull) << 8 * (8 - digits);
    const unsigned partShift = 4 * (8 - places);
    const uint64_t partBytes = (Load8(p + point + 1) ^ 0x3030303030303030ull) << partShift << partShift;
    __m128i x = _mm_set_epi64x(static_cast<int64_t>(partBytes), static_cast<int64_t>(wholeBytes));
    x = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(x, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                      _mm_srli_epi16(x, 8));
    x = _mm_madd_epi16(x, _mm_set1_epi32(0x00010064));  // pairs of pairs: 100 and 1
    x = _mm_add_epi64(_mm_mul_epu32(x, _mm_set1_epi64x(10000)), _mm_srli_epi64(x, 32));
    // whole * 10^places + part, below 2^52: a double's mantissa with 2^52
    // for exponent, from which 2^52 is taken.
    const __m128i scale = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kScales[places]));
    const __m128i m = _mm_add_epi64(_mm_mul_epu32(x, scale), _mm_srli_si128(x, 8));
    const __m128d two52 = _mm_set_sd(4503599627370496.0);
    const __m128d exact = _mm_sub_sd(_mm_castsi128_pd(_mm_or_si128(m, _mm_castpd_si128(two52))), two52);
    const auto signBit = static_cast<int64_t>(static_cast<uint64_t>(negative) << 63);
    const __m128d quotient = _mm_div_sd(exact, _mm_set_sd(kPowers[places]));
    _mm_store_sd(value, _mm_xor_pd(quotient, _mm_castsi128_pd(_mm_cvtsi64_si128(signBit))));
    *end = p + at;
    return true;
#else
    uint64_t whole, part = 0;
    if (!ReadDigitRun(p + sign, &whole, &digits) || digits == 0) return false;
    const char* q = p + sign + digits;
    if (*q == '.') {
        if (!ReadDigitRun(q + 1, &part, &places)) return false;
        q += 1 + places;
        if (*q == '.') return false;
    }
    if (*q == 'e' || *q == 'E') return false;
    const auto m = static_cast<int64_t>(whole * kScales[places] + part);  // converted without a test of the top bit
    *value = WithSign(static_cast<double>(m) / kPowers[places], negative);
    *end = q;
    return true;
#endif
}

// ReadReal past the sign, for what the 16-byte look does not take.
[[gnu::noinline]] bool ReadRealFull(const char* p, bool negative, double* value, const char** end) {
    if (!(IsDigit(*p) || (*p == '.' && IsDigit(p[1])))) return false;
    double quick = 0;
    const char* quickEnd = p;
    if (ReadShortDecimal(p, &quick, &quickEnd)) {
        *value = WithSign(quick, negative);
        if (end) *end = quickEnd;
        return true;
    }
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

// A decimal real number at `p` (no white space, optional sign); false when
// there is none. Bytes up to `room` (NULL: none past the text) may be read.
// The short form is read in line, in the caller's registers.
[[gnu::always_inline]] inline bool ReadReal(const char* p, double* value, const char** end, const char* room) {
    const char* quickEnd = p;
    if (room && room - p >= 24 && ReadShortDecimalWide(p, value, &quickEnd)) {
        if (end) *end = quickEnd;
        return true;
    }
    const bool negative = TakeSign(p);
    return ReadRealFull(p, negative, value, end);
}

// An integer in `base` at `p` with its sign, saturated to 64 bits (the
// magnitude may reach 2^63, so that the most negative value reads back).
// Bytes up to `room` (NULL: none past the text) may be read.
[[gnu::noinline]] int64_t ReadDigitsFull(const char*& p, int base, bool negative, bool* any) {
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t v = 0;
    *any = false;
    if (base == 10) {  // the common case, without the letters' tests
        // 18 digits stay below 2^63: no saturation test for them.
        const char* start = p;
        for (; IsDigit(*p) && p - start < 18; ++p) v = v * 10 + static_cast<uint64_t>(*p - '0');
        *any = p != start;
        for (; IsDigit(*p); ++p) {
            const uint64_t d = static_cast<uint64_t>(*p - '0');
            v = v > (kLimit - d) / 10 ? kLimit : v * 10 + d;
        }
    } else {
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
    }
    if (negative) return v >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    return v >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
}

// Seven digits or fewer read at once, in the caller's registers.
[[gnu::always_inline]] inline int64_t ReadDigits(const char*& p, int base, bool negative, bool* any,
                                                 const char* room) {
    uint64_t v = 0;
    unsigned run = 0;
    if (base == 10 && room && room - p >= 8 && ReadDigitRun(p, &v, &run)) {
        p += run;
        *any = run != 0;
        const int64_t mask = -static_cast<int64_t>(negative);  // negated without a branch
        return (static_cast<int64_t>(v) ^ mask) - mask;
    }
    return ReadDigitsFull(p, base, negative, any);
}

int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// "inf", "infinity" or "nan" (any case, optional sign), as the C scanner's
// %lf reads them: the writer's "%f" gives these for values that are not finite.
bool ReadNonFinite(const char* p, double* value, const char** end) {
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

}  // namespace

int64_t ParseLenientInt(const char* text, const char** end, const char* room) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    int64_t v = 0;
    const char* quickEnd = p;
    if (room && room - p >= 24 && ReadShortIntWide(p, &v, &quickEnd)) {
        if (end) *end = quickEnd;
        return v;
    }
    const bool negative = TakeSign(p);
    bool any = false;
    v = ReadDigits(p, 10, negative, &any, room);
    if (!any) return 0;
    if (end) *end = p;
    return v;
}

double ParseLenientDouble(const char* text, const char** end, const char* room) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    double v = 0;
    if (!ReadReal(p, &v, end, room)) return 0;
    return v;
}

int ScanDoubles(const char* text, double* out, int count, const char* room) {
    if (!text) return 0;
    const char* p = text;
    int read = 0;
    for (; read < count; ++read) {
        while (IsSpace(*p)) ++p;
        const char* next = p;
        if (!ReadReal(p, &out[read], &next, room) && !ReadNonFinite(p, &out[read], &next)) break;
        p = next;
    }
    return read;
}

int ScanInts(const char* text, int32_t* out, int count, bool autoBase, const char* room) {
    if (!text) return 0;
    const char* p = text;
    int read = 0;
    while (read < count) {
        if (!autoBase && room && room - p >= 24) {  // the short numbers of one look, then of the next
            const int taken = ScanShortInts(p, out + read, count - read);
            read += taken;
            if (taken) continue;
        }
        while (IsSpace(*p)) ++p;
        const bool negative = TakeSign(p);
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
        const int64_t v = ReadDigits(p, base, negative, &any, room);
        if (!any) break;
        out[read++] = Clamp32(v);
    }
    return read;
}

int FormatFixed(double value, char* out) {
    auto [ptr, ec] = std::to_chars(out, out + 339, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) {
        std::strcpy(out, "0.000000");
        return 8;
    }
    *ptr = 0;
    return static_cast<int>(ptr - out);
}
