/*
 * Checks how a view parameter record gets its defaults and how its fields are reached by number.
 * VerifyViewParameters is run on a zeroed record and on one with chosen odd values, to show which
 * values count as unset for each field. GetViewParameters and SetViewParameters are then tried
 * with codes from -1 to 20 on a record between guard bytes, where the bytes that changed reveal
 * the field's place and width.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "host/view_parameters.h"
#include "util/view_parameters.h"

namespace {

TEST(ViewParameters, DefaultsOnAZeroFilledRecord) {
    ViewParameters v{};
    VerifyViewParameters(&v);
    EXPECT_EQ(v.Tag, 28);
    EXPECT_EQ(v.Pair3[0], 1.0);
    EXPECT_EQ(v.Pair3[1], 1.0);
    EXPECT_EQ(v.Pair4[0], 5);
    EXPECT_EQ(v.Pair4[1], 6);
    EXPECT_EQ(v.Pair9[0], 400.0);
    EXPECT_EQ(v.Pair9[1], 1.0);
    EXPECT_EQ(v.Scalar12, 4.0);
    EXPECT_EQ(v.Scalar15, 4.0);
    EXPECT_EQ(v.OffsetValue, -10.0);
    EXPECT_EQ(v.Scalar16, 100.0f);
    EXPECT_EQ(v.RatioA, 1.0);
    EXPECT_EQ(v.RatioB, 0.75);
    // Everything else stays 0.
    ViewParameters expected{};
    // The known defaults are set back to 0 in a copy, which must then equal a zeroed record byte
    // for byte. A write to any other field would show here.
    std::memcpy(&expected, &v, sizeof v);
    expected.Tag = 0;
    expected.Pair3[0] = expected.Pair3[1] = expected.Pair9[0] = expected.Pair9[1] = 0;
    expected.Pair4[0] = expected.Pair4[1] = 0;
    expected.Scalar12 = expected.Scalar15 = expected.OffsetValue = expected.RatioA = expected.RatioB = 0;
    expected.Scalar16 = 0;
    ViewParameters zero{};
    EXPECT_EQ(std::memcmp(&expected, &zero, sizeof zero), 0);
    VerifyViewParameters(nullptr);
}

TEST(ViewParameters, OnlyUnsetValuesAreReplaced) {
    ViewParameters v{};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // What counts as unset differs by field. A negative RatioB is replaced, but a negative
    // OffsetValue is kept, and so is a NaN in RatioA. The members of Pair4 are judged one by one:
    // 3 stays while -7 becomes 6.
    v.RatioB = -0.5;
    v.OffsetValue = -0.5;
    v.RatioA = nan;
    v.Pair4[0] = 3;
    v.Pair4[1] = -7;
    v.Pair9[0] = 2.0;
    v.Scalar16 = -1.0f;
    VerifyViewParameters(&v);
    EXPECT_EQ(v.RatioB, 0.75);
    EXPECT_EQ(v.OffsetValue, -0.5);
    EXPECT_TRUE(std::isnan(v.RatioA));
    EXPECT_EQ(v.Pair4[0], 3);
    EXPECT_EQ(v.Pair4[1], 6);
    EXPECT_EQ(v.Pair9[0], 2.0);
    EXPECT_EQ(v.Scalar16, 100.0f);
    v.OffsetValue = 3.0;
    VerifyViewParameters(&v);
    EXPECT_EQ(v.OffsetValue, 3.0);
}

TEST(ViewParameters, EachCodeReachesExactlyItsFieldsWidth) {
    // Width by code; 0 for codes that name no field.
    const size_t widths[] = {4, 4, 0, 16, 8, 24, 24, 24, 24, 16, 24, 24, 8, 24, 24, 8, 4, 1, 4, 0, 0};
    // The 32 extra bytes form a guard of 16 on each side, which also keeps the record aligned.
    alignas(16) uint8_t raw[sizeof(ViewParameters) + 32];
    auto* record = reinterpret_cast<ViewParameters*>(raw + 16);
    uint8_t source[24];
    std::memset(source, 0x5A, sizeof source);
    for (int32_t code = -1; code <= 20; ++code) {
        SCOPED_TRACE(code);
        size_t width = code >= 0 ? widths[code] : 0;
        std::memset(raw, 0xAB, sizeof raw);
        // This start value lies in the front guard, where no field can be, so an unwritten address
        // is recognizable.
        void* address = &raw[0];
        GetViewParameters(record, code, &address);
        SetViewParameters(record, code, source);
        size_t changed = 0, first = sizeof raw;
        // The source byte 0x5A differs from the fill 0xAB, so each byte written is counted. The
        // comparison below proves that they are contiguous.
        for (size_t i = 0; i < sizeof raw; ++i) {
            if (raw[i] != 0xAB) {
                ++changed;
                if (first == sizeof raw) first = i;
            }
        }
        EXPECT_EQ(changed, width);
        if (width) {
            EXPECT_EQ(address, raw + first);  // Get and Set agree on the field
            EXPECT_EQ(std::memcmp(raw + first, source, width), 0);
        } else {
            EXPECT_EQ(address, &raw[0]);  // left unwritten
        }
    }
    // NULL record or value address: nothing.
    std::memset(raw, 0xAB, sizeof raw);
    // Code 0 names a real field, so only the null argument can stop these calls.
    SetViewParameters(nullptr, 0, source);
    SetViewParameters(record, 0, nullptr);
    GetViewParameters(record, 0, nullptr);
    void* address = nullptr;
    GetViewParameters(nullptr, 0, &address);
    EXPECT_EQ(address, nullptr);
    for (uint8_t b : raw) ASSERT_EQ(b, 0xAB);
}

}  // namespace
