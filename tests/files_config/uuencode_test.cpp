// Growable buffers and the uuencoding of custom data.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "files/custom_data.h"
#include "reference/uuencode_today.h"

namespace {

std::string Text(const BuffData* b) { return std::string(b->Data, b->Used); }

std::string Encode(const std::string& bytes) {
    BuffData* b = nullptr;
    EXPECT_EQ(QY_AllocBuffData(&b), 1);
    EXPECT_EQ(QY_UUEncode(bytes.data(), static_cast<int32_t>(bytes.size()), b), 1);
    std::string out = Text(b);
    QY_FreeBuffData(&b);
    return out;
}

// Decodes `text`; returns the result code and the bytes.
std::pair<int, std::string> Decode(const std::string& text) {
    BuffData* in = NewBuffDataFrom(text.data(), text.size());
    BuffData* out = nullptr;
    EXPECT_EQ(QY_AllocBuffData(&out), 1);
    int rc = QY_UUDecode(in, out);
    std::string bytes = Text(out);
    QY_FreeBuffData(&in);
    QY_FreeBuffData(&out);
    return {rc, bytes};
}

std::string Bytes45() {
    std::string s;
    for (int i = 0; i < 45; ++i) s += static_cast<char>(i);
    return s;
}

std::string Bytes47() {
    std::string s;
    for (int i = 0; i < 47; ++i) s += static_cast<char>((i * 7 + 200) % 256);
    return s;
}

}  // namespace

// Data lines as GNU sharutils' uuencode writes them for the same bytes.
TEST(UUEncode, MatchesTheStandardLines) {
    struct Case {
        std::string bytes;
        std::string lines;
    };
    const Case cases[] = {
        {"", "`\n"},
        {"abc", "#86)C\n`\n"},
        {Bytes45(), "M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL\n`\n"},
        {Bytes47(), "MR,_6W>3K\\OD`!PX5'\",J,3@_1DU46V)I<'=^A8R3FJ&HK[:]Q,O2V>#G[O7\\\n\"`PH`\n`\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        std::string text = Encode(c.bytes);
        EXPECT_EQ(text, "custombegin\n" + c.lines + "customend\n");
        auto [rc, back] = Decode(text);
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(UUEncode, RoundTripsDataOfManyLines) {
    std::string data;
    for (int i = 0; i < 20000; ++i) data += static_cast<char>((i * 131) >> 3);
    auto [rc, back] = Decode(Encode(data));
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(back, data);
}

TEST(UUDecode, ReadsDamagedAndUnusualTexts) {
    struct Case {
        const char* name;
        std::string text;
        int rc;
        std::string bytes;
    };
    const Case cases[] = {
        {"blank for backquote", "custombegin\n#86)C\n \ncustomend\n", 1, "abc"},
        {"CR LF and empty lines", "custombegin\r\n\r\n#86)C\r\n`\r\ncustomend\r\n", 1, "abc"},
        // 'c' reads like '#' (3), not like 'C'.
        {"lower case", "custombegin\n#86)c\n`\ncustomend\n", 1, "abC"},
        // A line shorter than its length character: the missing characters read as 0.
        {"short line", "custombegin\n&86\n`\ncustomend\n", 1, std::string("a`\0\0\0\0", 6)},
        {"length only", "custombegin\nM", 1, std::string(45, '\0')},
        {"customend where a data line stands", "custombegin\n#86)C\ncustomend\n#86)C\n", 1, "abc"},
        {"line after a zero line is dropped", "custombegin\n`\nXXXX\n#86)C\n`\ncustomend\n", 1, "abc"},
        {"ends before customend", "custombegin\n#86)C\n", 1, "abc"},
        {"not custombegin", "begin 644 x\n#86)C\n`\nend\n", 0, ""},
        {"empty text", "", 0, ""},
        {"control bytes read as 0", "custombegin\n#\x01\x02\x03\x04\n`\ncustomend\n", 1, std::string("\0\0\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [rc, bytes] = Decode(c.text);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(BuffData, GrowsByBlocksAndRefusesLargeAppends) {
    BuffData* b = nullptr;
    ASSERT_EQ(QY_AllocBuffData(&b), 1);
    EXPECT_EQ(b->Used, 0u);
    EXPECT_EQ(b->Blocks, 1u);
    std::vector<char> big(8192, 'x');
    EXPECT_EQ(QY_BuffWrite(b, big.data(), 8192), 0);
    EXPECT_EQ(b->Used, 0u);
    EXPECT_EQ(QY_BuffWrite(b, big.data(), 8191), 1);
    EXPECT_EQ(b->Blocks, 1u);
    EXPECT_EQ(b->Data[8191], 0);
    // Reaching the block size grows the area first.
    EXPECT_EQ(QY_BuffWrite(b, "y", 1), 1);
    EXPECT_EQ(b->Blocks, 2u);
    EXPECT_EQ(b->Used, 8192u);
    EXPECT_EQ(b->Data[8191], 'y');
    EXPECT_EQ(b->Data[8192], 0);
    EXPECT_EQ(QY_BuffWrite(b, nullptr, 3), 0);
    EXPECT_EQ(QY_BuffWrite(nullptr, "a", 1), 0);
    QY_FreeBuffData(&b);
    EXPECT_EQ(b, nullptr);
    QY_FreeBuffData(&b);  // a null buffer is left alone
    QY_ReallocBuffData(&b);
}

TEST(CustomBuffer, InitWriteGetFree) {
    DataFormat record{};
    record.Tag = 10;
    char* bytes = reinterpret_cast<char*>(1);
    uint32_t count = 7;
    EXPECT_EQ(CustomBufferGet(&record, &bytes, &count), nullptr);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(CustomBufferWrite(&record, "abc", 3), 0);
    ASSERT_EQ(CustomBufferInit(&record), 1);
    EXPECT_EQ(record.CustomFlags, 258u);
    EXPECT_EQ(CustomBufferGet(&record, &bytes, &count), nullptr);  // no bytes yet
    EXPECT_EQ(CustomBufferWrite(&record, "abc", 3), 1);
    EXPECT_EQ(CustomBufferGet(&record, &bytes, &count), record.Custom);
    EXPECT_EQ(std::string(bytes, count), "abc");
    CustomBufferFlagsSet(&record, 1);
    EXPECT_EQ(record.CustomFlags, 1u);
    CustomBufferFree(&record);
    EXPECT_EQ(record.Custom, nullptr);
    EXPECT_EQ(record.CustomFlags, 0u);
    EXPECT_EQ(CustomBufferInit(nullptr), 0);
    CustomBufferFree(nullptr);
}

namespace {

// A buffer in a given state: `used` bytes in use, `blocks` blocks, the rest
// of its area filled with `rest` (what appends leave is zeros; a buffer
// whose Used was lowered by hand keeps its old bytes).
BuffData* MakeBuffer(const std::string& used, uint32_t blocks, char rest) {
    auto* b = static_cast<BuffData*>(std::calloc(1, sizeof(BuffData)));
    const size_t area = static_cast<size_t>(blocks) * BUFF_BLOCK_SIZE + 2;
    b->Data = static_cast<char*>(std::malloc(area));
    std::memset(b->Data, rest, area);
    std::memcpy(b->Data, used.data(), used.size());
    b->Data[used.size()] = 0;
    b->Used = static_cast<uint32_t>(used.size());
    b->Blocks = blocks;
    return b;
}

std::string Area(const BuffData* b) {
    return std::string(b->Data, static_cast<size_t>(b->Blocks) * BUFF_BLOCK_SIZE + 2);
}

}  // namespace

// The encoder that sizes its buffer in one step leaves every buffer exactly
// as appending line by line did: the same result, Used, Blocks and bytes of
// the whole area, from fresh, filled, reused and oddly kept buffers.
TEST(UUEncode, SameBufferAsAppendingLineByLine) {
    std::mt19937 random(4123);
    using Encoder = int32_t (*)(const void*, int32_t, BuffData*);
    const Encoder encoders[] = {QY_UUEncode, UUEncodeInSteps};
    int grew = 0;
    // `times` texts of the bytes into a buffer of `blocks` blocks
    // with `used` bytes in use and its other bytes `rest`.
    auto check = [&](const std::string& bytes, uint32_t blocks, size_t used, char rest, int times) {
        const size_t size = bytes.size();
        std::string prefix(used, 'p');
        BuffData* expected = MakeBuffer(prefix, blocks, rest);
        int32_t expectedResult = 0;
        for (int t = 0; t < times; ++t)
            expectedResult = uuencode_today::QY_UUEncode(bytes.data(), static_cast<int32_t>(size), expected);
        for (Encoder encode : encoders) {
            BuffData* b = MakeBuffer(prefix, blocks, rest);
            int32_t result = 0;
            for (int t = 0; t < times; ++t) result = encode(bytes.data(), static_cast<int32_t>(size), b);
            EXPECT_EQ(result, expectedResult);
            EXPECT_EQ(b->Used, expected->Used);
            ASSERT_EQ(b->Blocks, expected->Blocks);
            EXPECT_TRUE(Area(b) == Area(expected));
            QY_FreeBuffData(&b);
        }
        grew += expected->Blocks > blocks + 1;
        QY_FreeBuffData(&expected);
    };
    for (int round = 0; round < 400; ++round) {
        size_t size;
        switch (random() % 4) {
        case 0: size = random() % 200; break;
        case 1: size = 45 * (random() % 400) + random() % 3; break;
        case 2: size = random() % 70000; break;
        default: size = 100000 + random() % 200000;
        }
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        // Used from empty to the edge of a block, one block or several.
        const uint32_t blocks = random() % 5 == 0 ? 0 : 1 + random() % 4;
        const size_t room = blocks ? static_cast<size_t>(blocks) * BUFF_BLOCK_SIZE : 1;
        size_t used = random() % 3 == 0 ? room - 1 - random() % 70 : random() % room;
        if (blocks == 0) used = 0;
        const char rest = random() % 2 ? '\0' : '#';
        const int times = 1 + static_cast<int>(random() % 2);  // a second text into the same buffer
        SCOPED_TRACE("round " + std::to_string(round));
        check(bytes, blocks, used, rest, times);
    }
    // Texts of megabytes, whose new pages are prepared in advance: around
    // and across the size where that starts, after bytes in use that end
    // inside a page.
    const struct {
        size_t size;
        uint32_t blocks;
        size_t used;
        char rest;
        int times;
    } large[] = {
        {1'480'000, 1, 0, '\0', 1},
        {1'560'000, 2, 10'001, '#', 1},
        {3'300'001, 3, 24'000, '#', 2},
    };
    for (const auto& c : large) {
        SCOPED_TRACE("large " + std::to_string(c.size));
        std::string bytes(c.size, '\0');
        for (char& ch : bytes) ch = static_cast<char>(random());
        check(bytes, c.blocks, c.used, c.rest, c.times);
    }
    EXPECT_GT(grew, 100);
    // A buffer whose bytes in use already fill its blocks (which appending
    // line by line would run past) is sized to hold the text.
    BuffData* full = MakeBuffer(std::string(BUFF_BLOCK_SIZE, 'f'), 1, '\0');
    ASSERT_EQ(QY_UUEncode("abc", 3, full), 1);
    EXPECT_EQ(full->Blocks, 2u);
    EXPECT_EQ(std::string(full->Data + BUFF_BLOCK_SIZE), "custombegin\n#86)C\n`\ncustomend\n");
    QY_FreeBuffData(&full);
    // Arguments it refuses, as before.
    BuffData* b = nullptr;
    ASSERT_EQ(QY_AllocBuffData(&b), 1);
    EXPECT_EQ(QY_UUEncode(nullptr, 3, b), 0);
    EXPECT_EQ(QY_UUEncode("abc", -1, b), 0);
    EXPECT_EQ(QY_UUEncode("abc", 3, nullptr), 0);
    EXPECT_EQ(b->Used, 0u);
    QY_FreeBuffData(&b);
}
