// hostsim's `module show`: the lines it prints for a module file (each list,
// its entries as name, type and value, the custom data's size), with numbers
// as "%g" prints them. The text is built in place and handed to the host a
// chunk of whole lines at a time, each written while it is still in the
// cache; the text of a whole large file is never held.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include "host/arg.h"
#include "host/data_format.h"
#include "hostsim/sim_config.h"
#include "hostsim/sim_host.h"

namespace {

// The room a number is written in: its text ("-1.79769e+308" and the like)
// and what PutSixDigits writes past it before cutting to length.
constexpr size_t kNumberRoom = 32;

// "%g" of a value whose shortest exact digits number six or fewer: those
// digits are what rounding to six gives, set out as %g sets them out
// (fixed from 1e-4 up to below 1e6, else d.ddde+XX; no trailing zeros).
// Null for other values, for subnormal ones (too few bits for the shortest
// digits to be the rounded ones), infinities and NaNs.
char* PutShortNumber(char* at, double v) {
    if (v != 0 && !(std::fabs(v) >= std::numeric_limits<double>::min())) return nullptr;
    char b[kNumberRoom];
    auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific);
    if (ec != std::errc()) return nullptr;
    const char* p = b;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[8];
    int count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (*p < '0' || *p > '9' || count == 6) return nullptr;
        digits[count++] = *p;
    }
    if (p == end) return nullptr;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    if (exponent < -4 || exponent >= 6) {  // to_chars sets it out as %g does
        std::memcpy(at, b, static_cast<size_t>(end - b));
        return at + (end - b);
    }
    if (negative) *at++ = '-';
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        return std::copy_n(digits, count, at);
    }
    const int whole = exponent + 1;
    if (count <= whole) return std::fill_n(std::copy_n(digits, count, at), whole - count, '0');
    at = std::copy_n(digits, whole, at);
    *at++ = '.';
    return std::copy_n(digits + whole, count - whole, at);
}

// Two digits for each value below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%g" of a value from one scaling by an exact power of ten: the scaled
// value, from 1e5 to 1e6, is off the exact product by at most half a unit
// in its last place (under 2e-10), so unless it stands within 1e-9 of a
// rounding tie, rounding it to a whole number gives the six digits %g
// rounds to. Null for ties, for zero and magnitudes outside 1e-16..1e27
// (no exact power to scale by), infinities and NaNs. Random values take
// few branches here: pieces are written whole and cut to length, so
// the caller leaves kNumberRoom characters.
char* PutSixDigits(char* at, double v) {
    static_assert(std::endian::native == std::endian::little);
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = std::fabs(v);
    if (!(magnitude >= 1e-16 && magnitude < 1e27)) return nullptr;
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // floor(log10) of the magnitude or one less, from floor(log2): log10(2)
    // is 78913 / 2^18 here.
    int exponent = ((static_cast<int>(bits >> 52) - 1023) * 78913) >> 18;
    double s;
    if (exponent <= 4) {  // both scalings by exact factors, taken without a branch
        const double once = magnitude * kPowers[5 - exponent], less = magnitude * kPowers[4 - exponent];
        const bool over = once >= 1e6;
        s = over ? less : once;
        exponent += over;
    } else {
        s = magnitude / kPowers[exponent - 5];
        if (s >= 1e6) s = magnitude / kPowers[++exponent - 5];
    }
    int32_t n = static_cast<int32_t>(s);
    const double fraction = s - n;
    if (std::fabs(fraction - 0.5) < 1e-9) return nullptr;
    n += fraction > 0.5;
    if (n >= 1000000) {  // rounded up to the next power of ten
        n = 100000;
        ++exponent;
    }
    // The six digits in one word, first digit lowest, written whole and cut
    // to length; and how many are left once trailing zeros are dropped.
    auto pair = [](int32_t i) {
        uint16_t two;
        std::memcpy(&two, kPairs + 2 * i, sizeof two);
        return uint64_t{two};
    };
    const int32_t low = n % 10000;
    const uint64_t word = pair(n / 10000) | pair(low / 100) << 16 | pair(low % 100) << 32;
    auto put = [](char* to, uint64_t w) { std::memcpy(to, &w, sizeof w); };
    const int count = (63 - std::countl_zero(word ^ 0x303030303030u)) / 8 + 1;
    *at = '-';
    at += v < 0;
    if (exponent >= 0 && exponent < 6) {
        const int before = exponent + 1;
        put(at, word);
        at[before] = '.';
        put(at + before + 1, word >> (8 * before));
        return at + (count > before ? count + 1 : before);
    }
    if (exponent < 0 && exponent >= -4) {
        std::memcpy(at, "0.000", 5);
        at += 1 - exponent;
        put(at, word);
        return at + count;
    }
    put(at, word);
    at[1] = '.';
    put(at + 2, word >> 8);
    at += count > 1 ? count + 1 : 1;
    at[0] = 'e';
    at[1] = exponent < 0 ? '-' : '+';
    std::memcpy(at + 2, kPairs + 2 * (exponent < 0 ? -exponent : exponent), 2);
    return at + 4;
}

// Writes a number as "%g" prints it, at most kNumberRoom characters.
char* PutNumber(char* at, double v) {
    if (char* end = PutSixDigits(at, v)) return end;  // scaling is cheap; the full conversion is not
    if (char* end = PutShortNumber(at, v)) return end;  // the shortest digits are cheap; rounding to six is not
    auto [end, ec] = std::to_chars(at, at + kNumberRoom, v, std::chars_format::general, 6);
    return ec == std::errc() ? end : at;
}

char* PutInteger(char* at, int64_t v) {
    if (v >= 0 && v < 10) {  // type codes and colour parts are mostly short
        *at = static_cast<char>('0' + v);
        return at + 1;
    }
    return std::to_chars(at, at + kNumberRoom, v).ptr;
}

// The text of `module show`, built in place at the end of a buffer that is
// handed to the host, a chunk of whole lines at a time.
class ShowText {
public:
    explicit ShowText(sim::Host& host) : host_(host), text_(kChunk + 4096, '\0') {}
    // Room for `n` more characters: write them at the pointer, then Commit.
    char* Room(size_t n) {
        if (used_ + n >= text_.size()) text_.resize(std::max(text_.size() * 2, used_ + n));
        return text_.data() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - text_.data()); }
    void Put(std::string_view s) {
        char* at = Room(s.size());
        std::memcpy(at, s.data(), s.size());
        used_ += s.size();
    }
    // A line has ended: a full chunk goes to the host.
    void LineEnd() {
        text_[used_++] = '\n';  // Room keeps a character spare for it
        if (used_ >= kChunk) Flush();
    }
    void Flush() {
        if (used_) host_.PrintLines(std::string_view(text_.data(), used_));
        used_ = 0;
    }

private:
    static constexpr size_t kChunk = size_t{64} << 10;
    sim::Host& host_;
    std::string text_;
    size_t used_ = 0;
};

// Writes an entry's value as `module show` prints it.
void PutEntryValue(ShowText& out, const Arg& a) {
    // `count` values of type T, each written by `put`, separated by blanks.
    auto values = [&out, &a]<class T>(T, int count, auto put) {
        char* at = out.Room(static_cast<size_t>(count) * (kNumberRoom + 1) + 1);
        for (int i = 0; i < count; ++i) {
            T v;
            std::memcpy(&v, a.Value + sizeof(T) * i, sizeof v);
            if (i) *at++ = ' ';
            at = put(at, v);
        }
        out.Commit(at);
    };
    auto number = [](char* at, double v) { return PutNumber(at, v); };
    auto integer = [](char* at, int64_t v) { return PutInteger(at, v); };
    const char* text;
    std::memcpy(&text, a.Value, sizeof text);
    switch (a.Type) {
    case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: return values(0.0, 1, number);
    case QY_ARG_VECTORD3: return values(0.0, 3, number);
    case QY_ARG_VECTORD4: return values(0.0, 4, number);
    case QY_ARG_CHAR: return values(uint8_t{}, 1, integer);
    case QY_ARG_STRING: return out.Put(text ? text : "(null)");
    case QY_ARG_RGB: return values(uint8_t{}, 3, integer);
    case QY_ARG_RGBA: return values(uint8_t{}, 4, integer);
    case QY_ARG_INT: case QY_ARG_CHANNEL_INT: return values(int32_t{}, 1, integer);
    case QY_ARG_FLOAT: return values(0.0f, 1, number);
    case QY_ARG_VECTORF3: return values(0.0f, 3, number);
    case QY_ARG_VECTORF4: return values(0.0f, 4, number);
    case QY_ARG_VECTORI3: return values(int32_t{}, 3, integer);
    case QY_ARG_VECTORI4: return values(int32_t{}, 4, integer);
    case QY_ARG_INT64: return values(int64_t{}, 1, integer);
    case QY_ARG_OBJECT: case QY_ARG_GLOBAL: case QY_ARG_IMAGE: case QY_ARG_MOTION:
        return out.Put(text ? "(set)" : "(none)");
    default: return;
    }
}

}  // namespace

void sim::config::AppendNumber(std::string& out, double v) {
    char b[kNumberRoom];
    out.append(b, PutNumber(b, v));
}

SIM_COMMAND("module", "module show PATH [HEADER]   read a module file: each list, its entries (name type value), the custom data") {
    if (args.size() < 2 || args.size() > 3 || args[0] != "show" || !host.ModeRunning()) return 1;
    auto* read = host.ModeFunction<int32_t (*)(const char*, DataFormat**, const char*)>("ReadModuleFile");
    auto* release = host.ModeFunction<int32_t (*)(DataFormat**, int32_t)>("FormatFree");
    if (!read || !release) return 1;
    DataFormat* record = nullptr;
    int32_t rc = read(sim::StartPath(args[1]).c_str(), &record, args.size() == 3 ? args[2].c_str() : nullptr);
    ShowText out(host);
    out.Put("module " + args[1] + ": " + std::to_string(rc) + (record ? "" : " (no record)"));
    out.LineEnd();
    for (FormatEntryList* l = record ? record->Lists : nullptr; l; l = l->Next) {
        out.Put("list ");
        out.Put(l->Name ? l->Name : "(null)");
        out.Put(" " + std::to_string(l->Count));
        out.LineEnd();
        for (int32_t i = 0; l->Entries && i < l->Count; ++i) {
            const Arg& a = l->Entries[i];
            const char* name = a.Name ? a.Name : "(null)";
            const size_t length = std::strlen(name);
            char* at = out.Room(length + kNumberRoom + 4);
            *at++ = ' ';
            *at++ = ' ';
            at = std::copy_n(name, length, at);
            *at++ = ' ';
            at = PutInteger(at, a.Type);
            *at++ = ' ';
            out.Commit(at);
            PutEntryValue(out, a);
            out.LineEnd();
        }
    }
    if (record) {
        out.Put("custom " + std::to_string(record->Custom ? record->Custom->Used : 0) + " bytes");
        out.LineEnd();
    }
    release(&record, 0);
    out.Flush();
    return 0;
}
