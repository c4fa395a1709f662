// The stand-in host's table of the blocks it handed out: open addressing
// with linear probing, so that tracking a block costs no allocation of its
// own and stays in constant time however many blocks are live.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class BlockTable {
public:
    size_t Size() const { return used_; }
    void Clear() {
        slots_.clear();
        used_ = 0;
        bits_ = 0;
    }
    // The block's size, or NULL when the table does not hold it.
    const uint64_t* Find(const void* block) const {
        if (slots_.empty() || !block) return nullptr;
        for (size_t i = Home(block);; i = Next(i)) {
            if (slots_[i].key == block) return &slots_[i].size;
            if (!slots_[i].key) return nullptr;
        }
    }
    void Put(const void* block, uint64_t size) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        size_t i = Home(block);
        while (slots_[i].key && slots_[i].key != block) i = Next(i);
        if (!slots_[i].key) ++used_;
        slots_[i] = {block, size};
    }
    bool Erase(const void* block) {
        uint64_t size;
        return Take(block, &size);
    }
    // Erases the block and gives its size: one probe where Find and Erase
    // would take two.
    bool Take(const void* block, uint64_t* size) {
        if (slots_.empty() || !block) return false;
        size_t i = Home(block);
        while (slots_[i].key != block) {
            if (!slots_[i].key) return false;
            i = Next(i);
        }
        *size = slots_[i].size;
        // Backward shift: later entries of the run move into the gap when
        // their home lies at or before it.
        for (size_t j = Next(i); slots_[j].key; j = Next(j)) {
            size_t home = Home(slots_[j].key);
            bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --used_;
        return true;
    }

private:
    struct Slot {
        const void* key = nullptr;
        uint64_t size = 0;
    };
    std::vector<Slot> slots_;
    size_t used_ = 0;
    unsigned bits_ = 0;

    // Blocks handed out one after another lie close together: the 64
    // 16-byte steps of each 1 KiB of addresses keep to one run of 64 slots,
    // so that a burst of allocations touches few cache lines of the table;
    // the runs are spread by a multiplicative hash.
    size_t Home(const void* block) const {
        const uint64_t step = reinterpret_cast<uintptr_t>(block) >> 4;
        const uint64_t run = (step >> 6) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>((run >> (64 - bits_)) ^ (step & 63));
    }
    size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        // Four times larger at each step: half the rehashing of doubling
        // while a read makes its hundred thousand blocks.
        bits_ = bits_ ? bits_ + 2 : 10;
        slots_.assign(size_t{1} << bits_, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.key) Put(s.key, s.size);
    }
};

}  // namespace sim
