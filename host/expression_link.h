// Expression links of items: what the host keeps, per item, of the channel
// slots that expressions drive, as a loaded scene leaves them before the
// mode re-points them (AdjustExpressions). Host layouts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "host/object_record.h"

// Link::Kind: the low three bits choose the table that resolves Target.
constexpr uint8_t EXPRESSION_LINK_TABLE_MASK = 7;
// Set on a link once it has been resolved, so that a second pass leaves it.
constexpr uint8_t EXPRESSION_LINK_RESOLVED = 0x80;
constexpr uint64_t EXPRESSION_LINK_NO_TARGET = ~uint64_t(0);

struct ExpressionLink {
    ExpressionLink* Next;
    uint8_t Kind;
    uint8_t Pad8[7];
    void* Slot;          // loaded: a LoadedSlotDescription; then the slot in the target
    void* Target;        // loaded: a 64-bit table index (all bits: none); then the target record
    ObjectRecord* Owner;
};
static_assert(sizeof(ExpressionLink) == 40);
static_assert(offsetof(ExpressionLink, Kind) == 8);
static_assert(offsetof(ExpressionLink, Slot) == 16);
static_assert(offsetof(ExpressionLink, Target) == 24);
static_assert(offsetof(ExpressionLink, Owner) == 32);

// A loaded slot description (released by the mode once resolved).
struct LoadedSlotDescription {
    uint32_t Words[12];  // [4] the slot number, [10] and [11] the two values
};
static_assert(sizeof(LoadedSlotDescription) == 48);

// One of a target's 88-byte slots.
struct ExpressionSlot {
    uint32_t Number;
    uint32_t Pad32;
    MotionBlock* Motion;
    uint32_t Values[2];
    uint8_t HostTail[64];
};
static_assert(sizeof(ExpressionSlot) == 88);
static_assert(offsetof(ExpressionSlot, Motion) == 8);
static_assert(offsetof(ExpressionSlot, Values) == 16);

// Where an item keeps its links and its slots: the last 24 bytes of the
// ObjectRecord's host tail.
struct ItemExpressionData {
    ExpressionLink* Links;
    ExpressionSlot* Slots;
    uint32_t SlotCount;
    uint32_t Pad32;
};
static_assert(sizeof(ItemExpressionData) == 24);
constexpr size_t ITEM_EXPRESSION_DATA_OFFSET = sizeof(ObjectRecord) - sizeof(ItemExpressionData);
static_assert(ITEM_EXPRESSION_DATA_OFFSET == 14872);
static_assert(ITEM_EXPRESSION_DATA_OFFSET >= offsetof(ObjectRecord, HostTail));

inline ItemExpressionData GetItemExpressionData(const ObjectRecord* item) {
    ItemExpressionData d;
    std::memcpy(&d, reinterpret_cast<const uint8_t*>(item) + ITEM_EXPRESSION_DATA_OFFSET, sizeof d);
    return d;
}
inline void SetItemExpressionData(ObjectRecord* item, const ItemExpressionData& d) {
    std::memcpy(reinterpret_cast<uint8_t*>(item) + ITEM_EXPRESSION_DATA_OFFSET, &d, sizeof d);
}
