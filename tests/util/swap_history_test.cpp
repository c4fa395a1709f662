#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <cstring>
#include "files/published.h"
#include "host/fileio_server.h"
#include "util_fixture.h"

namespace {

struct SwapCase {
    const char* name;
    void (*swap)(void*);
    int width;
};

TEST(ByteSwapping, FixedWidthsUnderAllNames) {
    const SwapCase cases[] = {
        {"SwapDouble", SwapDouble, 8}, {"SwapLong", SwapLong, 4}, {"SwapShort", SwapShort, 2},
    };
    for (const auto& c : cases) {
        uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        c.swap(bytes);
        // Inside the width the bytes run backwards, and past it they keep their value i + 1. For
        // width 4 the buffer becomes 4, 3, 2, 1, 5, 6 and so on to 10.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], i < c.width ? c.width - i : i + 1) << c.name << " " << i;
    }
    int32_t v = 0x11223344;
    SwapLong(&v);
    EXPECT_EQ(v, 0x44332211);
    SwapLong(&v);
    EXPECT_EQ(v, 0x11223344);
}

TEST(ByteSwapping, SwapBytesAndSwapBytesAny) {
    const uint8_t original[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // SwapBytes acts on widths 2, 4 and 8; these other sizes, negative ones included, must leave
    // the buffer as it was.
    for (int32_t size : {-1, 0, 1, 3, 5, 16}) {
        uint8_t bytes[16];
        std::memcpy(bytes, original, 16);
        SwapBytes(bytes, size);
        EXPECT_EQ(std::memcmp(bytes, original, 16), 0) << size;
    }
    for (int32_t size : {2, 4, 8}) {
        uint8_t a[16], b[16];
        std::memcpy(a, original, 16);
        std::memcpy(b, original, 16);
        SwapBytes(a, size);
        SwapBytesAny(b, size);
        EXPECT_EQ(std::memcmp(a, b, 16), 0) << size;
    }
    double d = 1.5, e = 1.5;
    SwapBytes(&d, 8);
    SwapDouble(&e);
    // Compared as bytes, since a swapped double is only a bit pattern and no longer a meaningful
    // number.
    EXPECT_EQ(std::memcmp(&d, &e, 8), 0);

    // SwapBytesAny also reverses odd lengths. The sixth byte, z, is a guard that must stay in
    // place.
    uint8_t five[6] = {'a', 'b', 'c', 'd', 'e', 'z'};
    SwapBytesAny(five, 5);
    EXPECT_EQ(std::memcmp(five, "edcbaz", 6), 0);
    for (int32_t count : {1, 0, -3}) {
        uint8_t one[2] = {7, 8};
        SwapBytesAny(one, count);
        EXPECT_EQ(one[0], 7);
        EXPECT_EQ(one[1], 8);
    }
}

using LoadHistoryTest = UtilHost;

void ExpectLines(const LoadHistory& h, std::initializer_list<const char*> lines) {
    // The assertion leaves this helper on a wrong count, so the loop below cannot index past the
    // lines the history holds.
    ASSERT_EQ(h.Count, static_cast<int32_t>(lines.size()));
    int i = 0;
    for (const char* line : lines) EXPECT_STREQ(h.Lines[i++], line);
}

// The lines go first, because their addresses are read from the array that is freed after them.
// Clearing the record leaves no stale pointer or count behind.
void Release(LoadHistory& h) {
    for (int32_t i = 0; i < h.Count; ++i) HostFreeBlock(h.Lines[i]);
    HostFreeBlock(h.Lines);
    h = LoadHistory{};
}

TEST_F(LoadHistoryTest, AddsAndReplacesLines) {
    // The list must come out the same with iLoad_History on or off.
    for (int32_t display : {1, 0}) {
        host.Int("iLoad_History") = display;
        LoadHistory h{};
        // Without a history to add to, the call still reports success, while renaming without one
        // reports 0.
        EXPECT_EQ(LoadHistoryAddLine(nullptr, "x"), 1);
        ASSERT_EQ(LoadHistoryAddLine(&h, "Loading scene"), 1);
        ASSERT_EQ(LoadHistoryAddLine(&h, "Object box.lwo"), 1);
        ASSERT_EQ(LoadHistoryAddLine(&h, "Object ball.lwo"), 1);
        ExpectLines(h, {"Loading scene", "Object box.lwo", "Object ball.lwo"});
        EXPECT_TRUE(host.Owns(h.Lines));
        // Three lines have indexes 0 to 2, so 3 is the first index out of range.
        EXPECT_EQ(LoadHistoryRenameLine(&h, "nope", 3), 0);
        EXPECT_EQ(LoadHistoryRenameLine(&h, "nope", -1), 0);
        EXPECT_EQ(LoadHistoryRenameLine(nullptr, "nope", 0), 0);
        ASSERT_EQ(LoadHistoryRenameLine(&h, "Object box.lwo (done)", 1), 1);
        ExpectLines(h, {"Loading scene", "Object box.lwo (done)", "Object ball.lwo"});
        Release(h);
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
}

TEST_F(LoadHistoryTest, OutOfMemoryKeepsTheHistory) {
    // The line copy, and the grown array where the array is full (the first
    // line and the 17th): either failing changes nothing.
    LoadHistory h{};
    std::vector<std::string> kept;
    auto expectKept = [&] {
        ASSERT_EQ(h.Count, static_cast<int32_t>(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(h.Lines[i], kept[i]);
    };
    // Counts the cv2 calls expected so far, one for each failed allocation. Two failures in each
    // of two passes make 4.
    size_t boxes = 0;
    for (size_t lines : {size_t{0}, size_t{16}}) {
        while (kept.size() < lines) {
            kept.push_back("line " + std::to_string(kept.size()));
            ASSERT_EQ(LoadHistoryAddLine(&h, kept.back().c_str()), 1);
        }
        for (int failing : {1, 2}) {
            host.FailAllocation(failing);
            EXPECT_EQ(LoadHistoryAddLine(&h, "new"), 0);
            expectKept();
            EXPECT_EQ(host.CountCalls("cv2"), ++boxes);
        }
        // The next pass asserts that its adds succeed, so the forced failure is lifted first.
        host.FailAllocation(0);
    }
    host.FailAllocation(1);
    EXPECT_EQ(LoadHistoryRenameLine(&h, "uno", 0), 0);
    expectKept();
    EXPECT_EQ(host.CountCalls("cv2"), boxes + 1);
    Release(h);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

// The lines array grows geometrically; what a server sees is what the
// one-entry-at-a-time growth gave: the same lines in order, Count lines.
TEST_F(LoadHistoryTest, GrowingTheArrayKeepsEveryLine) {
    LoadHistory h{};
    std::vector<std::string> reference;
    uint64_t before = host.AllocationCount();
    for (int i = 0; i < 3000; ++i) {
        reference.push_back("Item Null_" + std::to_string(i));
        ASSERT_EQ(LoadHistoryAddLine(&h, reference.back().c_str()), 1);
        if (i % 7 == 0) {
            reference[static_cast<size_t>(i / 2)] = "renamed " + std::to_string(i);
            ASSERT_EQ(LoadHistoryRenameLine(&h, reference[static_cast<size_t>(i / 2)].c_str(), i / 2), 1);
        }
        ASSERT_EQ(h.Count, i + 1);
    }
    for (size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(h.Lines[i], reference[i]);
    // One copy per line and renamed line, and a handful of arrays (not one
    // per line).
    uint64_t made = host.AllocationCount() - before;
    // The 3000 lines and 429 renames (i = 0, 7, up to 2996) take 3429 copies. The bound is 3450,
    // which leaves room for at most 20 arrays.
    EXPECT_LT(made, 3000u + 3000u / 7 + 2 + 20);
    Release(h);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

}  // namespace
