#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <random>
#include <vector>
#include "hostsim/sim_host.h"

TEST(StandInHost, TracksAndFailsAllocations) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    void* a = host.iface->HostAlloc(2, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(host.LiveBlocks(), 1u);
    host.FailAllocation(1);
    EXPECT_EQ(host.iface->HostRealloc(a, 64), nullptr);
    EXPECT_EQ(host.LiveBlocks(), 1u);
    a = host.iface->HostRealloc(a, 64);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(a)[63], 0);
    host.iface->HostFree(a);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

// The table of live blocks against a reference map, through growth and
// removals that shift runs back (keys crowded into few home slots, keys
// side by side as a burst of allocations leaves them, keys a page apart).
TEST(StandInHost, BlockTableAgreesWithAMap) {
    for (uintptr_t (*keyAt)(uintptr_t) : {+[](uintptr_t i) { return i * 16 * ((i % 7) + 1); },
                                          +[](uintptr_t i) { return 0x10000 + i * 32; },
                                          +[](uintptr_t i) { return i * 4096 + (i % 3) * 16; }}) {
        sim::BlockTable table;
        std::map<const void*, uint64_t> reference;
        uint64_t seed = 12345;
        auto next = [&] {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return seed >> 33;
        };
        std::vector<const void*> keys;
        for (uintptr_t i = 1; i <= 5000; ++i) keys.push_back(reinterpret_cast<const void*>(keyAt(i)));
        for (int step = 0; step < 60000; ++step) {
            const void* key = keys[next() % keys.size()];
            if (next() % 3 == 0) {
                EXPECT_EQ(table.Erase(key), reference.erase(key) == 1);
            } else {
                uint64_t size = next();
                table.Put(key, size);
                reference[key] = size;
            }
            if (step % 997 == 0) {
                ASSERT_EQ(table.Size(), reference.size());
                for (const void* k : keys) {
                    auto it = reference.find(k);
                    const uint64_t* found = table.Find(k);
                    ASSERT_EQ(found != nullptr, it != reference.end());
                    if (found) {
                        ASSERT_EQ(*found, it->second);
                    }
                }
            }
        }
        EXPECT_EQ(table.Find(nullptr), nullptr);
        table.Clear();
        EXPECT_EQ(table.Size(), 0u);
        EXPECT_EQ(table.Find(keys[0]), nullptr);
    }
}

// The counts, the fail-the-n-th switch and the abort on an address the host
// did not hand out hold with many blocks live.
TEST(StandInHost, CountsAndChecksWithManyBlocks) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    std::vector<void*> blocks;
    for (int i = 0; i < 50000; ++i) blocks.push_back(host.iface->HostAlloc(1, 24));
    EXPECT_EQ(host.LiveBlocks(), 50000u);
    EXPECT_EQ(host.AllocationCount(), 50000u);
    EXPECT_TRUE(host.Owns(blocks[123]));
    int local = 0;
    EXPECT_FALSE(host.Owns(&local));
    EXPECT_FALSE(host.Owns(static_cast<char*>(blocks[7]) + 8));
    host.FailAllocation(3);
    blocks.push_back(host.iface->HostAlloc(1, 8));
    EXPECT_NE(blocks.back(), nullptr);
    blocks[0] = host.iface->HostRealloc(blocks[0], 4096);
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_EQ(host.iface->HostAlloc(1, 8), nullptr);
    EXPECT_EQ(host.AllocationCount(), 50003u);
    for (size_t i = 0; i < blocks.size(); i += 2) host.iface->HostFree(blocks[i]);
    EXPECT_EQ(host.LiveBlocks(), 25000u);
    EXPECT_DEATH(host.iface->HostFree(blocks[0]), "HostFree of a block the host did not allocate");
    EXPECT_DEATH(host.iface->HostRealloc(&local, 8), "HostRealloc of a block the host did not allocate");
    for (size_t i = 1; i < blocks.size(); i += 2) host.iface->HostFree(blocks[i]);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

// Blocks of every size, small and large side by side, allocated, resized
// and freed in a random order against a reference: each block reads back
// what was written and zeroes what it gained, the counts agree, and only
// live blocks' own addresses are owned (not a place inside one, not a
// freed one, whose free or resize aborts).
TEST(StandInHost, BlocksOfAllSizesAgreeWithAReference) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    struct Live {
        uint64_t size;
        unsigned char fill;
    };
    std::map<unsigned char*, Live> live;
    std::vector<unsigned char*> freed;
    std::mt19937 random(104);
    auto check = [](unsigned char* p, const Live& l) {
        for (uint64_t i = 0; i < l.size; ++i) ASSERT_EQ(p[i], l.fill) << i;
    };
    auto pick = [&] {
        auto it = live.begin();
        std::advance(it, static_cast<long>(random() % live.size()));
        return it;
    };
    auto size = [&] { return static_cast<uint64_t>(random() % 4 ? random() % 200 : random() % 5000); };
    uint64_t bytes = 0;
    for (int step = 0; step < 40000; ++step) {
        const unsigned what = random() % 10;
        if (what < 5 || live.empty()) {
            const uint64_t n = size();
            auto* p = static_cast<unsigned char*>(host.iface->HostAlloc(1, n));
            ASSERT_NE(p, nullptr);
            for (uint64_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0);
            const auto fill = static_cast<unsigned char>(random());
            std::memset(p, fill, n);
            live[p] = {n, fill};
            bytes += n;
        } else if (what < 7) {
            auto it = pick();
            check(it->first, it->second);
            const uint64_t n = size();
            auto* p = static_cast<unsigned char*>(host.iface->HostRealloc(it->first, n));
            ASSERT_NE(p, nullptr);
            Live l = it->second;
            for (uint64_t i = 0; i < n; ++i) ASSERT_EQ(p[i], i < l.size ? l.fill : 0) << i;
            std::memset(p, l.fill, n);
            bytes = bytes - l.size + n;
            if (p != it->first) freed.push_back(it->first);
            live.erase(it);
            live[p] = {n, l.fill};
        } else {
            auto it = pick();
            check(it->first, it->second);
            host.iface->HostFree(it->first);
            bytes -= it->second.size;
            freed.push_back(it->first);
            live.erase(it);
        }
        if (step % 4999 == 0) {
            ASSERT_EQ(host.LiveBlocks(), live.size());
            ASSERT_EQ(host.LiveBytes(), bytes);
            for (const auto& [p, l] : live) {
                ASSERT_TRUE(host.Owns(p));
                if (l.size > 16) {
                    ASSERT_FALSE(host.Owns(p + 16));
                }
            }
            for (unsigned char* p : freed) {
                if (!live.count(p)) {
                    ASSERT_FALSE(host.Owns(p));
                }
            }
        }
    }
    unsigned char* gone = nullptr;
    for (unsigned char* p : freed)
        if (!live.count(p)) gone = p;
    ASSERT_NE(gone, nullptr);
    EXPECT_DEATH(host.iface->HostFree(gone), "HostFree of a block the host did not allocate");
    EXPECT_DEATH(host.iface->HostRealloc(gone, 8), "HostRealloc of a block the host did not allocate");
    EXPECT_DEATH(host.iface->HostFree(live.begin()->first + 1), "HostFree of a block the host did not allocate");
    for (const auto& [p, l] : live) host.iface->HostFree(p);
    EXPECT_EQ(host.LiveBlocks(), 0u);
    EXPECT_EQ(host.LiveBytes(), 0u);
}

// Large blocks freed and handed out again come cleared to the last byte,
// whatever was written into them, with the counts as for fresh blocks; more
// sizes than the host keeps apart, and sizes that are no multiple of 16.
TEST(StandInHost, ReusedLargeBlocksComeCleared) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    const std::vector<uint64_t> sizes = {4096, 4100, 14896, 5000, 8191, 6000, 7000, 9000, 10000, 11000, 20000, 4097};
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks;
        for (uint64_t size : sizes)
            for (int k = 0; k < 3; ++k) {
                auto* b = static_cast<unsigned char*>(host.iface->HostAlloc(1, size));
                ASSERT_NE(b, nullptr);
                for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(b[i], 0) << "size " << size << " byte " << i;
                std::fill(b, b + size, static_cast<unsigned char>(0xA5 + k));
                blocks.push_back(b);
            }
        EXPECT_EQ(host.LiveBlocks(), sizes.size() * 3);
        EXPECT_TRUE(host.Owns(blocks.back()));
        for (void* b : blocks) host.iface->HostFree(b);
        EXPECT_EQ(host.LiveBlocks(), 0u);
        EXPECT_FALSE(host.Owns(blocks.back()));
    }
    EXPECT_EQ(host.AllocationCount(), sizes.size() * 9);
}

// The pool holds back only sizes freed again: a buffer that grows a little
// at each use is never held (a held block of a size not asked for again
// would leave a hole in the heap when it gives way, and the blocks made
// meanwhile would land there out of their order); a size freed again is
// held and handed out cleared.
TEST(StandInHost, BlockPoolHoldsOnlySizesFreedAgain) {
    if (!sim::BlockPool::kEnabled) GTEST_SKIP() << "sanitizer builds keep the plain allocator";
    sim::BlockPool pool;
    for (uint64_t size = 8192; size < 8192 + 64 * 36; size += 36) {
        void* b = std::malloc(size);
        ASSERT_NE(b, nullptr);
        const bool held = pool.Keep(b, size);
        EXPECT_FALSE(held) << "size " << size;
        if (!held) std::free(b);
    }
    constexpr uint64_t kSize = 20000;
    void* first = std::malloc(kSize);
    ASSERT_NE(first, nullptr);
    const bool held = pool.Keep(first, kSize);
    EXPECT_FALSE(held);
    if (!held) std::free(first);
    auto* again = static_cast<unsigned char*>(std::malloc(kSize));
    ASSERT_NE(again, nullptr);
    std::memset(again, 0x5A, kSize);
    EXPECT_TRUE(pool.Keep(again, kSize));
    auto* taken = static_cast<unsigned char*>(pool.Take(kSize));
    ASSERT_EQ(taken, again);
    EXPECT_TRUE(std::all_of(taken, taken + kSize, [](unsigned char c) { return c == 0; }));
    std::free(taken);
}

// A host's small blocks come from areas of their own: a new host returns the
// empty ones to the C heap, so that many hosts in turn do not grow it, and
// keeps an area where a block is still live, whose bytes stay as they were.
TEST(StandInHost, NewHostReturnsEmptySmallBlockAreas) {
    if (sim::kSanitized) GTEST_SKIP() << "sanitizer builds give every block an allocation of its own";
    sim::Host& host = sim::Host::Get();
    auto cycle = [&host] {
        host.Reset();
        std::vector<void*> blocks;
        for (int i = 0; i < 20000; ++i) blocks.push_back(host.iface->HostAlloc(1, 16 + i % 7 * 16));
        for (void* b : blocks) host.iface->HostFree(b);
    };
    for (int round = 0; round < 5; ++round) cycle();  // the host's own tables reach their size
    const size_t inUse = mallinfo2().uordblks;
    for (int round = 0; round < 40; ++round) cycle();
    EXPECT_LT(mallinfo2().uordblks, inUse + (size_t{1} << 20));

    host.Reset();
    static auto* const held = static_cast<unsigned char*>(host.iface->HostAlloc(1, 40));  // stays reachable
    ASSERT_NE(held, nullptr);
    std::memset(held, 0x3C, 40);
    cycle();
    EXPECT_FALSE(host.Owns(held));
    EXPECT_TRUE(std::all_of(held, held + 40, [](unsigned char c) { return c == 0x3C; }));
    host.Reset();
}
