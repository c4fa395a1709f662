// The module-data number readers against full conversions: the short
// decimals they read on their own must come out bit for bit as the
// library's correctly rounded conversion gives them, and the integers as
// strtoll saturates them, with the same end of the text used.
#include <gtest/gtest.h>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "files/module_data_numbers.h"

namespace {

// The double a full conversion gives for `text` (an optional sign, then
// digits), and how many characters it uses.
double FullConversion(const std::string& text, size_t* used) {
    const char* p = text.c_str();
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    double v = 0;
    auto [ptr, ec] = std::from_chars(p, text.c_str() + text.size(), v, std::chars_format::general);
    EXPECT_EQ(ec, std::errc()) << text;
    *used = static_cast<size_t>(ptr - text.c_str());
    return negative ? -v : v;
}

// The text in a buffer that may be read past its end, digits after its
// terminator: the readers given the room must stop where they stop without.
struct Padded {
    char bytes[96];
    explicit Padded(const std::string& text) {
        std::memset(bytes, '7', sizeof bytes);
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    const char* Room() const { return bytes + sizeof bytes; }
};

void ExpectSameDouble(const std::string& text) {
    size_t used = 0;
    const double want = FullConversion(text, &used);
    const char* end = nullptr;
    const double got = ParseLenientDouble(text.c_str(), &end);
    uint64_t a, b;
    std::memcpy(&a, &want, sizeof a);
    std::memcpy(&b, &got, sizeof b);
    ASSERT_EQ(a, b) << text;
    ASSERT_EQ(static_cast<size_t>(end - text.c_str()), used) << text;
    // The scanner reads the same value out of a list.
    double listed = 0;
    ASSERT_EQ(ScanDoubles((" \t" + text).c_str(), &listed, 1), 1) << text;
    std::memcpy(&b, &listed, sizeof b);
    ASSERT_EQ(a, b) << text;
    // The same with room to read past the text.
    const Padded padded(text);
    const double roomy = ParseLenientDouble(padded.bytes, &end, padded.Room());
    std::memcpy(&b, &roomy, sizeof b);
    ASSERT_EQ(a, b) << text;
    ASSERT_EQ(static_cast<size_t>(end - padded.bytes), used) << text;
    ASSERT_EQ(ScanDoubles(padded.bytes, &listed, 1, padded.Room()), 1) << text;
    std::memcpy(&b, &listed, sizeof b);
    ASSERT_EQ(a, b) << text;
}

TEST(ModuleNumbers, DecimalsReadAsTheFullConversion) {
    // Around the limits of the short form: 15 and 16 digits, the point at
    // either end, halfway cases, exponents, text after the number.
    const char* const edges[] = {"0",
                                 "-0.000000",
                                 "5.",
                                 ".5",
                                 "999999999999999",
                                 "9999999999999999",
                                 "0.000000000000001",
                                 "0.0000000000000001",
                                 "123456789012345.6",
                                 "9007199254740993",
                                 "0.1",
                                 "0.30000000000000004",
                                 "1e5",
                                 "1.5E-7",
                                 "2.5e",
                                 "1.2.3",
                                 "12abc",
                                 "-694.575123",
                                 "+17.25"};
    for (const char* text : edges) ExpectSameDouble(text);

    std::mt19937_64 random(120);
    const std::string tails[] = {"", " ", "x", "e3", "E-12", "e+", "."};
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 12), places = static_cast<int>(random() % 12);
        for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
        if (whole == 0 || random() % 3) {
            text += '.';
            for (int d = 0; d < places; ++d) text += static_cast<char>('0' + random() % 10);
        }
        if (whole == 0 && places == 0) text += '7';  // at least one digit
        text += tails[random() % std::size(tails)];
        ExpectSameDouble(text);
    }
}

// The text at the very end of a heap block of its own, `extra` digits past
// its terminator and nothing after them, so that a read past the room given
// is caught by the address checks of a sanitized build.
struct AtTheEnd {
    std::vector<char> bytes;
    AtTheEnd(const std::string& text, size_t extra) : bytes(text.size() + 1 + extra, '7') {
        std::memcpy(bytes.data(), text.c_str(), text.size() + 1);
    }
    const char* Text() const { return bytes.data(); }
    const char* Room() const { return bytes.data() + bytes.size(); }
};

// Every reader of `text` with each room from none to 40 bytes past it, as
// the entry values call them (no end asked for) and as a list is read.
void ExpectSameAtEveryRoom(const std::string& text) {
    size_t used = 0;
    const double want = FullConversion(text, &used);
    char* intEnd = nullptr;
    const long long wantInt = std::strtoll(text.c_str(), &intEnd, 10);
    const size_t intUsed = static_cast<size_t>(intEnd - text.c_str());
    const long long wantInt32 = wantInt > INT32_MAX ? INT32_MAX : wantInt < INT32_MIN ? INT32_MIN : wantInt;
    for (size_t extra = 0; extra <= 40; ++extra) {
        const AtTheEnd at(text, extra);
        const char* end = nullptr;
        const double got = ParseLenientDouble(at.Text(), &end, at.Room());
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << " room " << extra;
        ASSERT_EQ(static_cast<size_t>(end - at.Text()), used) << text << " room " << extra;
        const double alone = ParseLenientDouble(at.Text(), nullptr, at.Room());
        ASSERT_EQ(std::memcmp(&alone, &want, sizeof alone), 0) << text << " room " << extra;
        double listed[2] = {-1, -1};
        ASSERT_EQ(ScanDoubles(at.Text(), listed, 1, at.Room()), 1) << text << " room " << extra;
        ASSERT_EQ(std::memcmp(&listed[0], &want, sizeof want), 0) << text << " room " << extra;
        ASSERT_EQ(listed[1], -1) << text;
        if (intUsed == 0) continue;  // no integer: the lenient reader gives 0, the scanner stops
        ASSERT_EQ(ParseLenientInt(at.Text(), &end, at.Room()), wantInt) << text << " room " << extra;
        ASSERT_EQ(static_cast<size_t>(end - at.Text()), intUsed) << text << " room " << extra;
        ASSERT_EQ(ParseLenientInt(at.Text(), nullptr, at.Room()), wantInt) << text << " room " << extra;
        int32_t ints[2] = {-1, -1};
        ASSERT_EQ(ScanInts(at.Text(), ints, 1, false, at.Room()), 1) << text << " room " << extra;
        ASSERT_EQ(ints[0], wantInt32) << text << " room " << extra;
        ASSERT_EQ(ints[1], -1) << text;
    }
}

TEST(ModuleNumbers, RunsOfEveryLengthAtEveryRoom) {
    // Digit runs of 0 to 40 a side, signs, points, exponents and what may
    // follow a number, each with every room at the end of its buffer.
    std::mt19937_64 random(123);
    const std::string signs[] = {"", "-", "+"};
    const std::string tails[] = {"", " ", " 5", "x", "e3", "E-12", "e+", ".", ".5", "-"};
    for (int i = 0; i < 6000; ++i) {
        std::string text = signs[random() % 3];
        const int whole = static_cast<int>(random() % 41), places = static_cast<int>(random() % 41);
        for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
        if (whole == 0 || random() % 3) {
            text += '.';
            for (int d = 0; d < places; ++d) text += static_cast<char>('0' + random() % 10);
        }
        if (whole == 0 && places == 0) text += '7';
        text += tails[random() % std::size(tails)];
        ExpectSameAtEveryRoom(text);
    }
}

TEST(ModuleNumbers, NeighboursOfHalfwayPointsRound) {
    // The points halfway between neighbouring doubles, written with 0 to 7
    // places and with 15 to 17 and 40 significant digits: texts on either
    // side of where the rounding turns, each read as the full conversion.
    std::mt19937_64 random(124);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, static_cast<double>(random() % 12) - 4);
        const double d = std::ldexp(static_cast<double>(random() >> 11), -53) * scale;
        const long double half = (static_cast<long double>(d) + std::nextafter(d, 1e300)) / 2;
        char text[96];
        std::snprintf(text, sizeof text, "%.*Lf", static_cast<int>(random() % 8), half);
        texts.push_back(text);
        const int digits[] = {15, 16, 17, 40};
        std::snprintf(text, sizeof text, "%.*Lg", digits[random() % 4], half);
        texts.push_back(text);
    }
    for (const std::string& text : texts) ExpectSameDouble(random() % 2 ? text : "-" + text);
    for (size_t i = 0; i < texts.size(); i += 50) ExpectSameAtEveryRoom(texts[i]);
}

TEST(ModuleNumbers, ListsReadNumberByNumber) {
    // Lists as colours and vectors hold them: numbers of every form between
    // runs of white space of every kind, read at every room, as the number
    // readers read them one by one: the same values, the scan stopping at
    // the same place, values past it left alone.
    std::mt19937_64 random(125);
    const char* const forms[] = {"7", "-42", "+9", "255", "12345678", "-12345678", "123456789", "99999999999",
                                 "0", "-0", "x", "-", "3.25", "-0.500000", "1e3", ".5", "17abc", "0012"};
    const char blanks[] = {' ', '\t', '\n', '\v', '\f', '\r'};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int k = 0, n = 1 + static_cast<int>(random() % 5); k < n; ++k) {
            for (int b = static_cast<int>(random() % 3); b > 0; --b) text += blanks[random() % std::size(blanks)];
            if (random() % 2) {
                text += forms[random() % std::size(forms)];
            } else {
                text += random() % 3 == 0 ? "-" : "";
                for (int d = static_cast<int>(1 + random() % 9); d > 0; --d)
                    text += static_cast<char>('0' + random() % 10);
            }
        }
        // Today's reading: one number at a time, each from where the last ended.
        int32_t wantInts[5] = {-1, -1, -1, -1, -1};
        int wantIntCount = 0;
        double wantDoubles[5] = {-1, -1, -1, -1, -1};
        int wantDoubleCount = 0;
        for (const char* q = text.c_str(); wantIntCount < 5;) {
            while (*q && std::strchr(" \t\n\v\f\r", *q)) ++q;
            char* next = nullptr;
            const long long v = std::strtoll(q, &next, 10);
            if (next == q) break;
            wantInts[wantIntCount++] = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
            q = next;
        }
        for (const char* q = text.c_str(); wantDoubleCount < 5;) {
            while (*q && std::strchr(" \t\n\v\f\r", *q)) ++q;
            const char* next = q;
            const double v = ParseLenientDouble(q, &next);
            if (next == q) break;
            wantDoubles[wantDoubleCount++] = v;
            q = next;
        }
        for (size_t extra = 0; extra <= 24; extra += 3) {
            const AtTheEnd at(text, extra);
            int32_t ints[5] = {-1, -1, -1, -1, -1};
            ASSERT_EQ(ScanInts(at.Text(), ints, 5, false, at.Room()), wantIntCount) << text;
            ASSERT_EQ(std::memcmp(ints, wantInts, sizeof ints), 0) << text << " room " << extra;
            double doubles[5] = {-1, -1, -1, -1, -1};
            ASSERT_EQ(ScanDoubles(at.Text(), doubles, 5, at.Room()), wantDoubleCount) << text;
            ASSERT_EQ(std::memcmp(doubles, wantDoubles, sizeof doubles), 0) << text << " room " << extra;
        }
    }
}

TEST(ModuleNumbers, IntegersSaturateAsStrtoll) {
    std::mt19937_64 random(121);
    std::vector<std::string> texts = {"9223372036854775807", "9223372036854775808", "-9223372036854775808",
                                      "-9223372036854775809", "999999999999999999", "1000000000000000000",
                                      "000000000000000000000042", "18446744073709551616", "7x", "-0"};
    for (int i = 0; i < 100000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 24);
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 2) text += " 5";
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        char* want = nullptr;
        errno = 0;
        const long long expected = std::strtoll(text.c_str(), &want, 10);
        const char* end = nullptr;
        ASSERT_EQ(ParseLenientInt(text.c_str(), &end), expected) << text;
        ASSERT_EQ(end, want) << text;
        int32_t listed = 0;
        ASSERT_EQ(ScanInts(text.c_str(), &listed, 1, false), 1) << text;
        const long long clamped = expected > INT32_MAX ? INT32_MAX : expected < INT32_MIN ? INT32_MIN : expected;
        ASSERT_EQ(listed, clamped) << text;
        const Padded padded(text);
        ASSERT_EQ(ParseLenientInt(padded.bytes, &end, padded.Room()), expected) << text;
        ASSERT_EQ(end, padded.bytes + (want - text.c_str())) << text;
        ASSERT_EQ(ScanInts(padded.bytes, &listed, 1, false, padded.Room()), 1) << text;
        ASSERT_EQ(listed, clamped) << text;
    }
}

}  // namespace
