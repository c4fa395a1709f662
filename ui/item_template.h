// The Add Items tool's template of one item type: how many items "Add"
// makes, how they are numbered and named.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t ITEM_TEMPLATE_TEXT = 512;  // Suffix and Name hold 511 characters

struct NewItemTemplate {
    int32_t Number;   // items made by "Add", at least 1
    int32_t Offset;   // added to the running number
    int32_t Digits;   // minimum width of the number, at least 1
    char Suffix[ITEM_TEMPLATE_TEXT];
    char Name[ITEM_TEMPLATE_TEXT];
};
static_assert(offsetof(NewItemTemplate, Number) == 0);
static_assert(offsetof(NewItemTemplate, Offset) == 4);
static_assert(offsetof(NewItemTemplate, Digits) == 8);
static_assert(offsetof(NewItemTemplate, Suffix) == 12);
static_assert(offsetof(NewItemTemplate, Name) == 524);
static_assert(sizeof(NewItemTemplate) == 1036);

// The item types of the type popup, in its order.
enum NewItemType : int32_t {
    NEW_ITEM_NULL = 0,
    NEW_ITEM_SLIDER = 1,
    NEW_ITEM_CAMERA = 2,
    NEW_ITEM_INSTANCE = 3,
    NEW_ITEM_TYPES = 4,
};
