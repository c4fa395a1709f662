// The host's object record: every item of the scene (geometric object,
// camera, null, slider, surface object, instance) is one of these. The host
// defines the layout and reads it in place; the mode allocates it zero-filled
// and never moves it. Fields the mode does not use are host padding.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/host_interface.h"

struct ObjectGeometry;
struct FileIOServer;

// Values of ObjectRecord::Type.
enum ObjectType : uint32_t {
    OBJECT_GEOMETRIC = 1,
    OBJECT_CAMERA = 8,
    OBJECT_NULL = 16,
    OBJECT_GEOMETRIC2 = 32,   // listed together with OBJECT_GEOMETRIC
    OBJECT_INSTANCE = 128,
    OBJECT_SLIDER = 2048,
    OBJECT_SURFACE = 4096,
};

// Bits of ObjectRecord::Flags.
constexpr uint32_t OBJECT_FLAG_GEOMETRIC_CREATE = 0x2;     // made by QY_ObjectGeometricCreate
constexpr uint32_t OBJECT_FLAG_CONNECT_PICKED = 0x4;       // picked in the host-connect list
constexpr uint32_t OBJECT_FLAG_HAS_INSTANCES = 0x800000;
constexpr uint32_t OBJECT_FLAG_IS_INSTANCE = 0x1000000;
constexpr uint32_t OBJECT_FLAG_HARD_EDGES = 0x20000000;    // hard edges have been marked

// Bit of ObjectRecord::UpdateFlags: normals are to be recomputed.
constexpr uint32_t OBJECT_UPDATE_NORMALS = 0x1000;

// MasterID: list number in bits 26-30, index within that list in the low 26
// bits; 0 = not registered. The host refuses a registration with all ones.
constexpr uint32_t MASTER_ID_LIST_SHIFT = 26;
constexpr uint32_t MASTER_ID_LIST_MASK = 31;
constexpr uint32_t MASTER_ID_INDEX_MASK = 0x3FFFFFF;
constexpr uint32_t MASTER_ID_REFUSED = 0xFFFFFFFF;
constexpr uint32_t MasterIDList(uint32_t id) { return (id >> MASTER_ID_LIST_SHIFT) & MASTER_ID_LIST_MASK; }
constexpr uint32_t MasterIDIndex(uint32_t id) { return id & MASTER_ID_INDEX_MASK; }
constexpr uint32_t MakeMasterID(uint32_t list, uint32_t index) {
    return ((list & MASTER_ID_LIST_MASK) << MASTER_ID_LIST_SHIFT) | (index & MASTER_ID_INDEX_MASK);
}

// The host's motion block, embedded in the record. Its seventh word points
// to the motion value record: position in doubles 0-2, pivot in 9-11.
struct MotionBlock {
    void* HostWords[6];
    double* Values;
    uint8_t HostRest[456];
};
static_assert(sizeof(MotionBlock) == 512);
static_assert(offsetof(MotionBlock, Values) == 6 * 8);
constexpr int MOTION_POSITION = 0;   // x, y, z
constexpr int MOTION_PIVOT = 9;      // x, y, z
constexpr int MOTION_VALUE_MIN = 13; // the host's record holds at least this many

// Channel names of an item, read by bracket expressions.
constexpr int CHANNEL_NAME_COUNT = 32;
constexpr int CHANNEL_NAME_SIZE = 64;

// The 64-byte block an object owns exclusively (QY_ExclusiveAllocate). Its
// first word names an owner record, or NULL.
struct ExclusiveBlock {
    void* Owner;
    uint8_t HostRest[56];
};
static_assert(sizeof(ExclusiveBlock) == 64);
constexpr uint64_t EXCLUSIVE_BLOCK_SIZE = 64;

// The owner record an exclusive block may name: its first word is the
// callback that lets the owner release its hold on the object.
struct ExclusiveOwner {
    void (*Release)(ObjectRecord* object, ExclusiveOwner* owner);
};
static_assert(offsetof(ExclusiveOwner, Release) == 0);

// An instance's instance data: its first word names the item it stands for.
struct InstanceLink {
    ObjectRecord* Item;
};
static_assert(offsetof(InstanceLink, Item) == 0);

// An object's layer entry (an object loaded from one layer of a layered
// object file carries its own copy, with its own name).
struct LayerRecord {
    int16_t index;    // the layer's index in the file
    int16_t number;   // the layer's number, shown and sorted by
    int16_t parent;   // parent layer index, -1 for none
    int16_t Pad16;
    char* name;       // owned, or NULL
    double pivot[3];
};
static_assert(sizeof(LayerRecord) == 40);
static_assert(offsetof(LayerRecord, name) == 8);
static_assert(offsetof(LayerRecord, pivot) == 16);

// Two slider values kept across a data load, with the host value between
// them that the instance maker copies from a master.
struct SliderValuePair {
    uint32_t First;
    uint32_t Between;
    uint32_t Second;
};
static_assert(sizeof(SliderValuePair) == 12);

struct ObjectRecord {
    // The common head of the host's linked records (HostNode).
    uint16_t Tag;                  // 13
    uint16_t Pad16[3];
    ObjectRecord* Next;
    ObjectRecord* Prev;            // NULL for the first top-level item
    ObjectRecord* Parent;          // NULL at top level
    ObjectRecord* FirstChild;

    ObjectRecord* Master;          // an instance's master
    uint32_t MasterID;
    uint32_t Type;                 // ObjectType
    char* Name;                    // owned
    char* File;                    // owned
    char* Path;                    // owned
    uint32_t ArrangeLock;
    uint32_t Pad32a;
    MotionBlock Motion;
    uint16_t ChannelKinds[12];
    double Pivot[3];
    double PivotRest[3];
    SliderValuePair SliderValues;
    uint32_t UpdateFlags;
    char ChannelNames[CHANNEL_NAME_COUNT][CHANNEL_NAME_SIZE];
    ObjectRecord* Goal;
    int32_t ChildCount;
    uint32_t Pad32b;
    void* InstanceData;
    HostItem* Item;
    uint32_t ListState;
    uint32_t SelectState;          // bit 0 or 1 set: not selectable by name
    uint8_t Appearance;
    uint8_t Pad8[7];
    double Scale[3];
    void* ShaderData;
    ObjectGeometry* Geometry;
    ExclusiveBlock* Exclusive;
    LayerRecord* LayerInfo;
    FileIOServer* LoaderServer;
    uint32_t Flags;
    uint32_t Pad32c;
    uint8_t HostTail[12040];
};

constexpr uint16_t OBJECT_RECORD_TAG = TAG_OBJECT_RECORD;
static_assert(TAG_OBJECT_RECORD == 13);
static_assert(sizeof(ObjectRecord) == 14896);
// The insertion code writes Next through the host's ObjectRoot node.
static_assert(offsetof(ObjectRecord, Tag) == offsetof(HostNode, Tag));
static_assert(offsetof(ObjectRecord, Next) == offsetof(HostNode, Next));
static_assert(offsetof(ObjectRecord, Prev) == offsetof(HostNode, Prev));
static_assert(offsetof(ObjectRecord, Parent) == offsetof(HostNode, Parent));
static_assert(offsetof(ObjectRecord, FirstChild) == offsetof(HostNode, FirstChild));
static_assert(offsetof(ObjectRecord, Master) == 40);
static_assert(offsetof(ObjectRecord, MasterID) == 48);
static_assert(offsetof(ObjectRecord, Type) == 52);
static_assert(offsetof(ObjectRecord, Name) == 56);
static_assert(offsetof(ObjectRecord, File) == 64);
static_assert(offsetof(ObjectRecord, Path) == 72);
static_assert(offsetof(ObjectRecord, ArrangeLock) == 80);
static_assert(offsetof(ObjectRecord, Motion) == 88);
static_assert(offsetof(ObjectRecord, ChannelKinds) == 600);
static_assert(offsetof(ObjectRecord, Pivot) == 624);
static_assert(offsetof(ObjectRecord, PivotRest) == 648);
static_assert(offsetof(ObjectRecord, SliderValues) == 672);
static_assert(offsetof(ObjectRecord, UpdateFlags) == 684);
static_assert(offsetof(ObjectRecord, ChannelNames) == 688);
static_assert(offsetof(ObjectRecord, Goal) == 2736);
static_assert(offsetof(ObjectRecord, ChildCount) == 2744);
static_assert(offsetof(ObjectRecord, InstanceData) == 2752);
static_assert(offsetof(ObjectRecord, Item) == 2760);
static_assert(offsetof(ObjectRecord, ListState) == 2768);
static_assert(offsetof(ObjectRecord, SelectState) == 2772);
static_assert(offsetof(ObjectRecord, Appearance) == 2776);
static_assert(offsetof(ObjectRecord, Scale) == 2784);
static_assert(offsetof(ObjectRecord, ShaderData) == 2808);
static_assert(offsetof(ObjectRecord, Geometry) == 2816);
static_assert(offsetof(ObjectRecord, Exclusive) == 2824);
static_assert(offsetof(ObjectRecord, LayerInfo) == 2832);
static_assert(offsetof(ObjectRecord, LoaderServer) == 2840);
static_assert(offsetof(ObjectRecord, Flags) == 2848);

// The record viewed as a host node, and the host's root node viewed as a
// record (only the head fields of the latter may be touched).
inline HostNode* AsHostNode(ObjectRecord* object) { return reinterpret_cast<HostNode*>(object); }
inline ObjectRecord* RootAsObject(HostNode* root) { return reinterpret_cast<ObjectRecord*>(root); }

struct Arg;

// The host's argument list carried by object events (the rename event's
// detail record): a 64-byte block whose seventh word points to the Args.
struct HostArgList {
    void* HostWords[5];
    uint32_t Count;
    uint32_t Pad32;
    Arg* Args;
    uint8_t HostRest[8];
};
static_assert(sizeof(HostArgList) == 64);
static_assert(offsetof(HostArgList, Args) == 6 * 8);
// Event word holding the detail record.
constexpr int HOST_EVENT_DETAIL_WORD = 3;
