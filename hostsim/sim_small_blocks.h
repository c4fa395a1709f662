// The stand-in host's store of small blocks: each size class (16-byte steps
// up to kLargest) carves them out of 64 KiB areas of its own, side by side,
// and takes freed ones back first. A block is known by its area (a table of
// the areas' addresses), its place in it and a bit per place, so that an
// address the store did not hand out is told apart exactly, and a block
// costs neither a call into the C library nor a table entry of its own.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include "hostsim/sim_block_table.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIM_SMALL_BLOCKS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_SMALL_BLOCKS_SANITIZED 1
#endif
#endif

namespace sim {

#ifdef SIM_SMALL_BLOCKS_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

class SmallBlocks {
public:
    // Under the address sanitizer every block is an allocation of its own,
    // whose bounds the sanitizer sees.
    static constexpr uint64_t kLargest = kSanitized ? 0 : 128;
    size_t Size() const { return live_; }
    // Blocks of an earlier host are forgotten; an area still holding one
    // stays reachable, an empty one goes back to the C heap. (Kept, the
    // empty areas of every host would pin the heap apart: each host's large
    // blocks would then land elsewhere, the last ones on pages never used.)
    void Clear() {
        for (auto& area : areas_)
            if (area->Holds()) retired_.push_back(std::move(area));
        areas_.clear();
        index_.Clear();
        for (auto& c : classes_) c = {};
        live_ = 0;
    }
    // A zeroed block of `bytes` (1 to kLargest; 0 as 1), or NULL. A freed
    // block holds the next freed one's address and its own area's, so that
    // taking it back needs no look-up of its area.
    void* Alloc(uint64_t bytes) {
        const unsigned k = ClassOf(bytes);
        Class& c = classes_[k];
        char* block;
        Area* area;
        if (c.free) {
            block = c.free;
            std::memcpy(&c.free, block, sizeof c.free);
            std::memcpy(&area, block + sizeof c.free, sizeof area);
        } else {
            if (!c.area || c.next + Step(k) > kAreaBytes) {
                if (!NewArea(k)) return nullptr;
            }
            area = c.area;
            block = area->base + c.next;
            c.next += Step(k);
        }
        const size_t place = PlaceOf(static_cast<size_t>(block - area->base), k);
        area->bits[place / 64] |= uint64_t{1} << (place % 64);
        area->sizes[place] = static_cast<uint8_t>(bytes);
        Zero(block, k);
        ++live_;
        return block;
    }
    // The block's size when the store handed it out and it is live.
    bool Find(const void* block, uint64_t* size) const {
        size_t place;
        const Area* area = Locate(block, &place);
        if (!area) return false;
        *size = area->sizes[place];
        return true;
    }
    // Takes a live block back; false (nothing changed) for any other address.
    bool Take(const void* block, uint64_t* size) {
        size_t place;
        Area* area = const_cast<Area*>(Locate(block, &place));
        if (!area) return false;
        *size = area->sizes[place];
        area->bits[place / 64] &= ~(uint64_t{1} << (place % 64));
        Class& c = classes_[area->cls];
        char* freed = area->base + place * Step(area->cls);
        std::memcpy(freed, &c.free, sizeof c.free);
        std::memcpy(freed + sizeof c.free, &area, sizeof area);
        c.free = freed;
        --live_;
        return true;
    }

private:
    static constexpr size_t kAreaBytes = size_t{64} << 10;
    static constexpr size_t kPlaces = kAreaBytes / 16;
    struct Area {
        char* base = nullptr;
        unsigned cls = 0;
        uint64_t bits[kPlaces / 64] = {};
        uint8_t sizes[kPlaces] = {};
        ~Area() { std::free(base); }
        bool Holds() const {
            for (uint64_t word : bits)
                if (word) return true;
            return false;
        }
    };
    struct Class {
        char* free = nullptr;  // freed blocks, each holding the next one's address
        Area* area = nullptr;  // the area new blocks are carved from
        size_t next = 0;
    };
    static constexpr unsigned kClasses = kLargest ? kLargest / 16 : 1;
    Class classes_[kClasses];
    std::vector<std::unique_ptr<Area>> areas_;
    std::vector<std::unique_ptr<Area>> retired_;
    BlockTable index_;  // each area's address and its place in areas_
    size_t live_ = 0;

    static unsigned ClassOf(uint64_t bytes) { return bytes ? static_cast<unsigned>((bytes - 1) / 16) : 0; }
    static constexpr size_t Step(unsigned k) { return size_t{16} * (k + 1); }
    // Clears a block of class k with stores of a size known when compiled:
    // a memset of a size known only when run starts slowly on small blocks.
    template <unsigned... K> static void ZeroOf(char* block, unsigned k, std::integer_sequence<unsigned, K...>) {
        ((k == K ? (std::memset(block, 0, Step(K)), 0) : 0), ...);
    }
    static void Zero(char* block, unsigned k) { ZeroOf(block, k, std::make_integer_sequence<unsigned, kClasses>{}); }
    // A block's place in its area without a division: offsets within an
    // area are below 2^16, so that the rounded-up reciprocal gives the exact
    // quotient.
    static size_t PlaceOf(size_t offset, unsigned k) {
        static constexpr auto kReciprocals = [] {
            std::array<uint64_t, kClasses> r{};
            for (unsigned i = 0; i < kClasses; ++i) r[i] = ((uint64_t{1} << 32) + i) / (i + 1);
            return r;
        }();
        return static_cast<size_t>(((offset >> 4) * kReciprocals[k]) >> 32);
    }
    Area* AreaOf(const void* block) const {
        const uintptr_t base = reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kAreaBytes} - 1);
        const uint64_t* at = index_.Find(reinterpret_cast<const void*>(base));
        return at ? areas_[*at].get() : nullptr;
    }
    const Area* Locate(const void* block, size_t* place) const {
        if (!block) return nullptr;
        const Area* area = AreaOf(block);
        if (!area) return nullptr;
        const size_t offset = static_cast<size_t>(static_cast<const char*>(block) - area->base);
        if (offset % Step(area->cls)) return nullptr;
        *place = offset / Step(area->cls);
        if (!(area->bits[*place / 64] >> (*place % 64) & 1)) return nullptr;
        return area;
    }
    bool NewArea(unsigned k) {
        auto area = std::unique_ptr<Area>(new (std::nothrow) Area);
        if (!area) return false;
        area->base = static_cast<char*>(std::aligned_alloc(kAreaBytes, kAreaBytes));
        if (!area->base) return false;
        area->cls = k;
        index_.Put(area->base, areas_.size());
        classes_[k].area = area.get();
        classes_[k].next = 0;
        areas_.push_back(std::move(area));
        return true;
    }
};

}  // namespace sim
