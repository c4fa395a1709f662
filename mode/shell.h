// The mode's entry, message dispatch and lifecycle: the handler table, the
// four handlers, start-up and shutdown, and the binders.
#pragma once
#include <cstdint>
#include "host/host_interface.h"
#include "mode/exports.h"

struct FileIOServerTable;

// Handler slots the mode answers.
constexpr int32_t SLOT_OBJECT_EVENTS = 11;
constexpr int32_t SLOT_EXPRESSION_EVENTS = 14;
constexpr int32_t SLOT_STARTUP = 30;
constexpr int32_t SLOT_MODE_MESSAGES = 31;

// ModeMessageCode (slots 30 and 31).
enum ModeMessageCode : uint64_t {
    MODE_STARTUP = 0x1,                 // slot 30
    MODE_BIND_SCENE_OPERATIONS = 0x2,   // slot 31 from here on
    MODE_BIND_MENUS = 0x4,
    MODE_CLEAR_SCENE_BEGIN = 0x8,
    MODE_CLEAR_SCENE_END = 0x10,
    MODE_SCENE_LOAD_BEGIN = 0x20,
    MODE_SCENE_LOAD_END = 0x40,
    MODE_SCENE_APPEND_BEGIN = 0x80,
    MODE_SCENE_APPEND_END = 0x100,
    MODE_APPLY_SETTINGS = 0x800,
    MODE_COLLECT_SETTINGS = 0x1000,
    MODE_CURRENT_ITEM_CHANGED = 0x200000,
    MODE_RECOMPILE_ALL = 0x20000000,
};

// ObjectMessageCode (slots 11 and 14).
enum ObjectMessageCode : uint64_t {
    OBJECT_ITEM_ADDED = 0x1,            // slot 11
    OBJECT_NAME_CHANGED = 0x10,
    OBJECT_RECHECK_FAILED = 0x200,
    OBJECT_LOADED = 0x800,
    OBJECT_REPLACED = 0x10000,
    OBJECT_CURRENT_ITEM_CHANGED = 0x100000,
    EXPRESSION_RECOMPILE_ALL = 0x1,     // slot 14
    EXPRESSION_DROP_TREE = 0x4,
    EXPRESSION_NAME_CHANGED = 0x10,
    EXPRESSION_TEXT_CHANGED = 0x80,
    EXPRESSION_RECOMPILE_ALL2 = 0x100,
};

constexpr uint64_t OBJECT_EVENTS_MASK = 0x100b11;
constexpr uint64_t EXPRESSION_EVENTS_MASK = 0x595;
constexpr uint64_t STARTUP_MASK = 0x1;
constexpr uint64_t MODE_MESSAGES_MASK = 0x20201846;

// CompileVariableTree modes.
constexpr int32_t COMPILE_ALL = 5;
constexpr int32_t COMPILE_FAILED = 6;

extern ModeHandler ModeHandlerTable[MODE_SLOT_COUNT];

// The eleven File command handles, in the order of the command table.
constexpr int FILE_COMMAND_COUNT = 11;
extern void* FileCommandHandles[FILE_COMMAND_COUNT];

// The export servers' "WriteMotion" global, kept at start-up.
extern void* WriteMotionExport;

FILEMODE_EXPORT int64_t InitMode(HostInterface* host, ModeDescriptor* descriptor);

int64_t DispatchModeMessage(void* context, void* item, int32_t slot, uint64_t code);
int64_t EmptyCallback(void* context, void* item, uint64_t code);
int64_t ModeStartup(void* context, void* item, uint64_t code);
int64_t ModeMessageHandler(void* context, void* item, uint64_t code);
int64_t ExpressionMessageHandler(void* context, void* item, uint64_t code);
int64_t ObjectMessageHandler(void* context, void* item, uint64_t code);
void ModeShutdown();

// Binders (a straight sequence of look-ups; a later binding overwrites).
void BindHostFunctions();
void BindPlatformFunctions();
void BindGuiFunctions();
void BindGuiFunctionsAtInit();

// Releases the expression variables (shutdown and Clear Scene).
void ReleaseVariables();
// Frees the File popup's entries and labels.
void FreeFilePopupEntries();
// Clears ScenePath, then LoadContentDirectory.
void ReadContentDirectory();
// Re-binds "dr", reads the content directory into ProjectDirectory (empty
// without one) and makes it current.
void LoadContentDirectory();
