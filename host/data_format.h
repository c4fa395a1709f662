// Module data in memory: a record of named lists of typed entries, and the
// growable byte buffer that holds a record's custom data. The list and
// record layouts are the host's; its qyDataFormatNew and qyDataFormatClear
// build and release them.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/host_interface.h"

struct Arg;

// Growable byte buffer: the data area holds Blocks x 8,192 + 2 bytes and
// always a 0 at Used. Allocated from the C heap, never through the host.
struct BuffData {
    uint32_t Used;
    uint32_t Blocks;
    char* Data;
};
static_assert(sizeof(BuffData) == 16);
static_assert(offsetof(BuffData, Used) == 0);
static_assert(offsetof(BuffData, Blocks) == 4);
static_assert(offsetof(BuffData, Data) == 8);

constexpr uint32_t BUFF_BLOCK_SIZE = 8192;

// List flags.
enum FormatListFlags : uint32_t {
    FORMAT_LIST_SAVE = 1,        // written by FormatSave2
    FORMAT_LIST_OWNS_NAMES = 4,  // owns its Name and every entry's Name
};

// Custom-data flags of a record.
enum CustomDataFlags : uint32_t {
    CUSTOM_RAW = 1,              // bytes written as text lines
    CUSTOM_UUENCODED = 2,        // bytes written uuencoded (CUSTOM_RAW wins)
    CUSTOM_COMPRESSED = 0x100,   // with CUSTOM_UUENCODED: compressed first
};

// One named list (tag 11); Next and Prev are the link words of HostNode.
struct FormatEntryList {
    uint16_t Tag;
    uint16_t Pad16[3];
    FormatEntryList* Next;
    FormatEntryList* Prev;
    void* HostParent;
    void* HostChild;
    char* Name;
    int32_t Count;
    uint32_t Pad32;
    Arg* Entries;
    uint32_t Flags;
    uint32_t Pad32b;
};
static_assert(offsetof(FormatEntryList, Tag) == offsetof(HostNode, Tag));
static_assert(offsetof(FormatEntryList, Next) == offsetof(HostNode, Next));
static_assert(offsetof(FormatEntryList, Prev) == offsetof(HostNode, Prev));
static_assert(offsetof(FormatEntryList, Name) == 40);
static_assert(offsetof(FormatEntryList, Count) == 48);
static_assert(offsetof(FormatEntryList, Entries) == 56);
static_assert(offsetof(FormatEntryList, Flags) == 64);
static_assert(sizeof(FormatEntryList) == 72);

// The module-data record (tag 10).
struct DataFormat {
    uint16_t Tag;
    uint16_t Pad16[3];
    void* HostLinks[4];
    uint32_t ListCount;
    uint32_t Pad32;
    FormatEntryList* Lists;
    void* HostWords[2];
    uint32_t CustomFlags;
    uint32_t Pad32b;
    BuffData* Custom;
};
static_assert(offsetof(DataFormat, Tag) == 0);
static_assert(offsetof(DataFormat, ListCount) == 40);
static_assert(offsetof(DataFormat, Lists) == 48);
static_assert(offsetof(DataFormat, CustomFlags) == 72);
static_assert(offsetof(DataFormat, Custom) == 80);
static_assert(sizeof(DataFormat) == 88);

// The host's image record, as far as the module-data reader and the image
// export read it: the image chain starts at HostInterface::ImageList.
struct HostImage {
    uint16_t Tag;
    uint16_t Pad16[3];
    HostImage* Next;
    HostImage* Prev;
    void* HostParent;
    void* HostChild;
    char* Name;
    uint8_t* RGB;       // 3 bytes (red, green, blue) per pixel, first row first
    uint8_t* Alpha;     // 1 byte per pixel, or NULL
    uint32_t Width;
    uint32_t Height;
};
static_assert(offsetof(HostImage, Next) == offsetof(HostNode, Next));
static_assert(offsetof(HostImage, Name) == 40);
static_assert(offsetof(HostImage, RGB) == 48);
static_assert(offsetof(HostImage, Alpha) == 56);
static_assert(offsetof(HostImage, Width) == 64);
static_assert(offsetof(HostImage, Height) == 68);

// Size of the host's motion block that ParseMotion fills.
constexpr uint32_t MOTION_BLOCK_SIZE = 13096;

// An extension of the host, as far as the configuration file reads it: the
// host's four extension chains (HostInterface::ExtensionLists) link these
// through their HostNode head.
constexpr int EXTENSION_NAME_SIZE = 64;
struct HostExtension {
    uint16_t Tag;
    uint16_t Pad16[3];
    HostExtension* Next;
    HostExtension* Prev;
    void* HostParent;
    void* HostChild;
    char Name[EXTENSION_NAME_SIZE];
};
static_assert(offsetof(HostExtension, Next) == offsetof(HostNode, Next));
static_assert(offsetof(HostExtension, Name) == 40);
