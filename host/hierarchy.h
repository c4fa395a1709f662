// Flat views of the item hierarchy and of the names in use, as the mode
// hands them to the host and its modules.
#pragma once
#include <cstddef>
#include <cstdint>

struct ObjectRecord;

// One entry of a hierarchy list: items in depth-first pre-order, Index =
// position. The list holds one more entry than items, {0, NULL}, so readers
// may walk to a NULL Object.
struct HierarchyListEntry {
    uint32_t Index;
    uint32_t Pad32;
    ObjectRecord* Object;
};
static_assert(sizeof(HierarchyListEntry) == 16);
static_assert(offsetof(HierarchyListEntry, Object) == 8);

// One entry of the master name list (items, effects, global variables, host
// functions, shader objects share one name space). Lists are arrays of
// pointers to these, sorted by Name with unsigned byte compare.
struct NameListEntry {
    char* Name;          // owned copy
    void* Extra;         // owned block the mode never fills; released with the entry
    void* Item;          // item, effect or shader data record bearing the name
    uint32_t Position;   // index in the sorted array
    uint32_t Existing;   // 1: already in the scene; 0: one of the given new objects
    void* Source;        // the named record (GetMasterNameList only)
    uint32_t SourceKind; // NameSourceKind (GetMasterNameList only)
    uint32_t Pad32;
};
static_assert(sizeof(NameListEntry) == 48);
static_assert(offsetof(NameListEntry, Position) == 24);
static_assert(offsetof(NameListEntry, Source) == 32);

enum NameSourceKind : uint32_t {
    NAME_SOURCE_RECORD = 0,     // item, object, effect or shader object
    NAME_SOURCE_VARIABLE = 1,   // global expression variable
    NAME_SOURCE_FUNCTION = 2,   // host function
};

// The source mask of GetMasterNameList2.
enum NameSourceMask : uint32_t {
    NAME_MASK_ITEMS = 0x10,     // scene items and the given objects
    NAME_MASK_EFFECTS = 0x20,
    NAME_MASK_VARIABLES = 0x40,
    NAME_MASK_FUNCTIONS = 0x80,
    NAME_MASK_SHADERS = 0x100,
    NAME_MASK_ALL = 0x1F0,
};
