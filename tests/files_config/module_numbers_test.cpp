// The module-data number readers against full conversions: the short
// decimals they read on their own must come out bit for bit as the
// library's correctly rounded conversion gives them, and the integers as
// strtoll saturates them, with the same end of the text used.
#include <gtest/gtest.h>
#include <charconv>
#include <cerrno>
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
