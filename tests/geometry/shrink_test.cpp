// Image reduction by area averaging.
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>
#include "geometry/geometry.h"

TEST(ShrinkWeights, ThreeToTwoAndSameSize) {
    double* w = ShrinkWeights(3, 2, 1);
    ASSERT_NE(w, nullptr);
    const double expected[6] = {2.0 / 3, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, -1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(w[i], expected[i], 1e-12) << i;
    std::free(w);
    w = ShrinkWeights(5, 5, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w[2 * i], 1.0);
        EXPECT_EQ(w[2 * i + 1], -1.0);
    }
    std::free(w);
}

TEST(ShrinkImage, BlocksAverageAndTruncate) {
    // 4 x 4 -> 2 x 2, one channel: each 2 x 2 block averaged, truncated.
    const uint8_t source[16] = {10, 20, 1, 1,  //
                                30, 42, 1, 1,  //
                                255, 255, 0, 3,  //
                                255, 255, 0, 0};
    uint8_t out[8] = {};
    QY_cShrinkImage(source, 4, 4, out, 2, 2, 1);
    // Rows start every 4 bytes (2 values rounded up to a multiple of 4).
    EXPECT_EQ(out[0], 25);   // 25.5 truncates
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[4], 255);  // a uniform block stays uniform
    EXPECT_EQ(out[5], 0);    // 0.75
}

TEST(ShrinkImage, ThreeToTwoSharesTheMiddlePixel) {
    const float source[3] = {3, 6, 9};
    float out[2] = {};
    QY_fShrinkImage(source, 3, 1, out, 2, 1, 1);
    EXPECT_FLOAT_EQ(out[0], (2 * 3 + 6) / 3.0f);
    EXPECT_FLOAT_EQ(out[1], (6 + 2 * 9) / 3.0f);
}

TEST(ShrinkImage, SameSizeCopiesIntoPaddedRows) {
    // 8-bit, 3 channels, width 5: rows of 15 bytes start every 16.
    std::vector<uint8_t> source(5 * 2 * 3);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(7 * i + 1);
    std::vector<uint8_t> out(32, 0xEE);
    QY_cShrinkImage(source.data(), 5, 2, out.data(), 5, 2, 3);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 15; ++i) EXPECT_EQ(out[16 * row + i], source[15 * row + i]) << row << "," << i;
        EXPECT_EQ(out[16 * row + 15], 0xEE);  // padding is not written
    }
    // 16-bit rows are rounded up to a multiple of 4 values.
    std::vector<uint16_t> source16(5 * 2 * 3);
    for (size_t i = 0; i < source16.size(); ++i) source16[i] = static_cast<uint16_t>(1000 * i + 65);
    std::vector<uint16_t> out16(32, 0xEEEE);
    QY_sShrinkImage(source16.data(), 5, 2, out16.data(), 5, 2, 3);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(out16[16 + i], source16[15 + i]) << i;
    EXPECT_EQ(out16[15], 0xEEEE);
}

TEST(ShrinkImage, WritesNothingForSizesItCannotReduce) {
    const uint8_t source[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    struct Case {
        const char* name;
        uint32_t sw, sh, dw;
        int32_t dh, channels;
    };
    for (const Case& c : std::vector<Case>{{"height 0", 4, 4, 2, 0, 1},
                                           {"negative height", 4, 4, 2, -2, 1},
                                           {"wider than source", 2, 2, 3, 2, 1},
                                           {"taller than source", 2, 2, 2, 3, 1},
                                           {"no channels", 4, 4, 2, 2, 0},
                                           {"empty source", 0, 4, 0, 2, 1}}) {
        uint8_t out[64] = {};
        QY_cShrinkImage(source, c.sw, c.sh, out, c.dw, c.dh, c.channels);
        for (uint8_t v : out) ASSERT_EQ(v, 0) << c.name;
    }
}

TEST(ShrinkImage, LongAxesAndUniformImagesStayExact) {
    // Axes of 10,000 pixels and more, with sizes that do not divide evenly.
    for (uint32_t width : {10000u, 10007u, 65537u}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> source(size_t(width) * 2, 255);
        std::vector<uint8_t> out(1924 * 1, 0);
        QY_cShrinkImage(source.data(), width, 2, out.data(), 1921, 1, 1);
        for (uint32_t x = 0; x < 1921; ++x) ASSERT_EQ(out[x], 255) << x;
        // 16-bit uniform at the top of the range.
        std::vector<uint16_t> source16(size_t(width), 65535);
        std::vector<uint16_t> out16(8, 0);
        QY_sShrinkImage(source16.data(), width, 1, out16.data(), 7, 1, 1);
        for (int x = 0; x < 7; ++x) ASSERT_EQ(out16[x], 65535) << x;
    }
    // A tall image: rows are reduced the same way.
    std::vector<float> column(20011, 0.5f);
    std::vector<float> out(3, 0);
    QY_fShrinkImage(column.data(), 1, 20011, out.data(), 1, 3, 1);
    for (float v : out) EXPECT_NEAR(v, 0.5f, 1e-6);
}
