// The stand-in host's reuse of large freed blocks: a block of a size it has
// seen freed before is handed out again, cleared, before the C allocator is
// asked.
// A scene's item records are large and all of one size; taking them from
// the allocator's bins touches its lists all over the heap, which costs a
// cache miss each once a scene outgrows the cache. Sanitizer builds keep the
// plain allocator, so that a freed block's reuse is still caught.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>
#include "hostsim/sim_small_blocks.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sim {

class BlockPool {
public:
    static constexpr bool kEnabled = !kSanitized;
    static constexpr uint64_t kSmallest = 4096;  // smaller blocks the allocator's own caches serve well
    static constexpr size_t kSizes = 8;          // distinct sizes kept

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { Release(); }

    // A block of `bytes` held back earlier (cleared unless the caller fills
    // it), or NULL.
    void* Take(uint64_t bytes, bool clear = true) {
        if (!kEnabled || bytes < kSmallest) return nullptr;
        for (Shelf& s : shelves_)
            if (s.size == bytes && s.next < s.blocks.size()) {
                void* block = s.blocks[s.next++];
                if (s.next == s.blocks.size()) {
                    s.blocks.clear();
                    s.next = 0;
                } else if (s.next >= 64 && s.next * 2 >= s.blocks.size()) {
                    // The entries taken go once they are half of the shelf.
                    s.blocks.erase(s.blocks.begin(), s.blocks.begin() + static_cast<std::ptrdiff_t>(s.next));
                    s.next = 0;
                }
                if (clear) Clear(static_cast<unsigned char*>(block), bytes);
                return block;
            }
        return nullptr;
    }
    // Keeps the freed block for reuse; false when the caller frees it.
    bool Keep(void* block, uint64_t bytes) {
        if (!kEnabled || bytes < kSmallest) return false;
        for (Shelf& s : shelves_)
            if (s.size == bytes) {
                s.blocks.push_back(block);
                return true;
            }
        if (!FreedBefore(bytes)) return false;
        if (shelves_.size() < kSizes) {
            shelves_.push_back({bytes, {block}, 0});
            return true;
        }
        // Full: the size with the fewest blocks held gives way.
        Shelf* fewest = &shelves_[0];
        for (Shelf& s : shelves_)
            if (s.blocks.size() - s.next < fewest->blocks.size() - fewest->next) fewest = &s;
        Empty(*fewest);
        fewest->size = bytes;
        fewest->blocks.push_back(block);
        return true;
    }
    void Release() {
        for (Shelf& s : shelves_) Empty(s);
        shelves_.clear();
        std::fill(std::begin(freedOnce_), std::end(freedOnce_), 0);
    }

    // Fills a block with `count` copies of a record of `size` bytes. A large
    // one's records of whole 16-byte steps are written with streaming
    // stores, as Clear does.
    static void Fill(unsigned char* block, uint64_t count, uint64_t size, const unsigned char* record) {
        uint64_t i = 0;
#if defined(__SSE2__)
        if (count * size >= kSmallest && size % 16 == 0 && size <= 256 &&
            reinterpret_cast<uintptr_t>(block) % 16 == 0) {
            __m128i steps[16];
            const uint64_t n = size / 16;
            for (uint64_t k = 0; k < n; ++k) steps[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record) + k);
            for (auto* at = reinterpret_cast<__m128i*>(block); i < count; ++i)
                for (uint64_t k = 0; k < n; ++k) _mm_stream_si128(at++, steps[k]);
            _mm_sfence();
        }
#endif
        for (; i < count; ++i) std::memcpy(block + i * size, record, size);
    }

private:
    // Clears the block. Its head, which the caller fills at once, is written
    // through the cache; the rest with streaming stores, which need not read
    // the lines first and leave the cache to what is in use: once a scene's
    // records outgrow the cache, clearing them that way costs half the
    // memory traffic.
    static void Clear(unsigned char* block, uint64_t bytes) {
        constexpr uint64_t kHead = 4096;
        uint64_t at = bytes < kHead ? bytes : kHead;
        std::memset(block, 0, at);
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; at + 16 <= bytes; at += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(block + at), zero);  // malloc aligns to 16
        _mm_sfence();
#endif
        std::memset(block + at, 0, bytes - at);
    }
    struct Shelf {
        uint64_t size;
        std::vector<void*> blocks;  // in the order freed: taken from `next` on
        size_t next;
    };
    static void Empty(Shelf& s) {
        for (size_t i = s.next; i < s.blocks.size(); ++i) std::free(s.blocks[i]);
        s.blocks.clear();
        s.next = 0;
    }
    // Only a size freed again gets a shelf. A block held back stays put in
    // the allocator's heap, so a block of a size never asked for again
    // (a buffer that grows by a little each time) would leave a hole there
    // when it gives way, and the blocks made meanwhile land in such holes,
    // out of the order they are made in: walking them then misses the
    // cache at every step. The first block of a size goes back at once.
    bool FreedBefore(uint64_t bytes) {
        for (uint64_t& size : freedOnce_)
            if (size == bytes) {
                size = 0;
                return true;
            }
        freedOnce_[nextOnce_++ % kSizes] = bytes;
        return false;
    }
    std::vector<Shelf> shelves_;
    uint64_t freedOnce_[kSizes] = {};  // sizes freed once, not yet shelved
    size_t nextOnce_ = 0;
};

}  // namespace sim
