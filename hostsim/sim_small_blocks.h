// The stand-in host's store of small blocks: each size class (16-byte steps
// up to kLargest) carves them out of 64 KiB areas of its own, side by side,
// and takes freed ones back first. A block is known by its area (a table of
// the areas' addresses), its place in it and a bit per place, so that an
// address the store did not hand out is told apart exactly, and a block
// costs neither a call into the C library nor a table entry of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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
    // Blocks of an earlier host are forgotten; the areas stay reachable.
    void Clear() {
        for (auto& area : areas_) retired_.push_back(std::move(area));
        areas_.clear();
        index_.Clear();
        for (auto& c : classes_) c = {};
        live_ = 0;
    }
    // A zeroed block of `bytes` (1 to kLargest; 0 as 1), or NULL.
    void* Alloc(uint64_t bytes) {
        const unsigned k = ClassOf(bytes);
        Class& c = classes_[k];
        char* block;
        if (c.free) {
            block = c.free;
            std::memcpy(&c.free, block, sizeof c.free);
        } else {
            if (!c.area || c.next + Step(k) > kAreaBytes) {
                if (!NewArea(k)) return nullptr;
            }
            block = c.area->base + c.next;
            c.next += Step(k);
        }
        Area& area = *AreaOf(block);
        const size_t place = static_cast<size_t>(block - area.base) / Step(k);
        area.bits[place / 64] |= uint64_t{1} << (place % 64);
        area.sizes[place] = static_cast<uint8_t>(bytes);
        std::memset(block, 0, Step(k));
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
    static size_t Step(unsigned k) { return size_t{16} * (k + 1); }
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
