// The host's interface record, the common record heads and the mode
// descriptor: the layouts the host, the mode and the plug-ins share.
// Fixed-width types only; the host is a 64-bit program.
#pragma once
#include <cstddef>
#include <cstdint>

struct ObjectRecord;
struct Variable;
struct VariableList;
struct InfoHistory;
struct ScriptList;
struct HostFunction;
struct ModeDescriptor;

// Common head of the host's linked records.
struct HostNode {
    uint16_t Tag;
    uint16_t Pad16[3];
    void* Next;
    void* Prev;
    void* Parent;
    void* FirstChild;
};
static_assert(sizeof(HostNode) == 40);
static_assert(offsetof(HostNode, Next) == 8);

// Record tags the mode knows.
enum HostTag : uint16_t {
    TAG_DATA_FORMAT = 10,
    TAG_FORMAT_ENTRY_LIST = 11,
    TAG_OBJECT_RECORD = 13,
    TAG_SCRIPT_RECORD = 19,
    TAG_SURFACE_RECORD = 29,
    TAG_SCRIPT_FUNCTION = 51,
};

// The host's item: chained from HostInterface::ItemRoot.
struct HostItem {
    HostItem* Next;
    char* Name;
    uint32_t Selected;
    uint32_t Pad32;
    ObjectRecord* Data;
};
static_assert(sizeof(HostItem) == 32);

// Every mode handler takes (context, item, code) and returns a 64-bit value.
using ModeHandler = int64_t (*)(void* context, void* item, uint64_t code);
using ModeDispatcher = int64_t (*)(void* context, void* item, int32_t slot, uint64_t code);

constexpr int MODE_SLOT_COUNT = 64;

// The host's record of a mode.
struct ModeDescriptor {
    ModeDescriptor* Next;
    char Name[64];
    float HostFloat;          // meaning is the host's; the mode writes 0.0001
    int32_t HostInteger;      // meaning is the host's; the mode writes 100
    void (*Shutdown)();
    int64_t (*InterfaceCreate)();  // 1 the panel was built, 0 not
    void (*InterfaceRefresh)();
    void* (*GetModeGlobal)(const char* name);
    ModeDispatcher Dispatcher;
    uint64_t ModeMessageMask[MODE_SLOT_COUNT];
    uint32_t HostValue0;      // the mode writes 0
    uint32_t HostUntouched;   // the mode never writes this one
    uint32_t HostValue1;      // the mode writes 1
    uint32_t HostValue2;      // the mode writes 1
    uint32_t HostValue3;      // the mode writes 1
    uint32_t Pad32;
};
static_assert(offsetof(ModeDescriptor, Next) == 0);
static_assert(offsetof(ModeDescriptor, ModeMessageMask) % 8 == 0);

// The event record that arrives as the context of object and expression
// events: read by 64-bit word index (word 3 -> detail, detail word 6 ->
// subject, subject word 4 -> old name or Variable, word 14 -> new name).
struct HostEvent {
    void* Word[16];
};

// One per-scene save slot (incremental saves).
struct SceneSlot {
    uint32_t Counter;
    char Path[256];
};
static_assert(sizeof(SceneSlot) == 260);

// The host interface handed to InitMode. The leading table of ten call
// slots; places 0-2, 6 and 7 are not used by the mode.
struct HostInterface {
    void* Reserved0;
    void* Reserved1;
    void* Reserved2;
    void* (*HostAlloc)(uint64_t count, uint64_t size);
    void (*HostFree)(void* block);
    void* (*HostRealloc)(void* block, uint64_t size);
    void* Reserved6;
    void* Reserved7;
    void* (*HostGetSymbol)(const char* name);
    void* (*HostGetPlatformSymbol)(const char* name);

    void* MainPanel;
    void* CurrentPanel;
    void* CurrentPort;
    void* WindowControl;
    uint32_t ItemCount;
    uint32_t PointTotal;
    uint32_t PolygonTotal;
    uint32_t EffectCount;
    uint32_t CameraCount;
    uint32_t NullCount;
    uint32_t ObjectCount;
    uint32_t ExpressionCount;
    uint32_t ScriptFunctionCount;
    uint32_t ScriptCount;
    uint32_t HostFunctionCount;
    uint32_t ImageCount;
    HostNode ObjectRoot;            // Next is the first top-level ObjectRecord
    void* EffectList;
    ModeDescriptor* ModeList;
    Variable* VariableRoot;
    HostItem ItemRoot;
    HostItem* CurrentItem;
    void* FunctionGroupList;
    HostNode ScriptRoot;            // Next is the first ScriptRecord
    HostNode ExtensionLists[4];     // the host's four extension chains
    void* ImageList;
    HostItem* ShaderObjectList;
    ModeDescriptor* CurrentMode;
    ObjectRecord* DefaultCamera;
    void* GlobalDataList;
    void* (*GlobalDataAdd)(void* list, const char* name, void* data, int64_t a, int64_t b);
    int64_t (*GlobalListSort)(void* list, int64_t flags);
    VariableList* SortedVariables;
    InfoHistory* InfoHistoryList;
    HostFunction* HostFunctionTable;
    ScriptList* SortedScripts;
    char BaseDirectory[1024];
    char ApplicationDirectory[1024];
    char ProjectDirectory[1024];
    char ScenePath[1024];
    SceneSlot SceneSlots[256];
    uint32_t ClearedBySceneClear[2];
    int32_t SceneSlotIndex;
};
static_assert(offsetof(HostInterface, HostAlloc) == 3 * 8);
static_assert(offsetof(HostInterface, HostFree) == 4 * 8);
static_assert(offsetof(HostInterface, HostRealloc) == 5 * 8);
static_assert(offsetof(HostInterface, HostGetSymbol) == 8 * 8);
static_assert(offsetof(HostInterface, HostGetPlatformSymbol) == 9 * 8);
