// One entry of the File popup: its kind, the export server it stands for and
// the function choosing it runs. The entries are host blocks the popup owns.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileIOServer;

enum PopupEntryType : uint32_t {
    POPUP_SEPARATOR = 0,
    POPUP_COMMAND = 1,  // Action: a command callback, no argument
    POPUP_EXPORT = 2,   // Server: the export server
    POPUP_RECENT = 3,   // Action: takes the recent-file index 0 to 7
    POPUP_HEADING = 4,
};

using PopupCommandAction = int64_t (*)();
using PopupRecentAction = int64_t (*)(uint32_t index);

struct PopupEntry {
    uint32_t Type;
    FileIOServer* Server;
    void* Action;
};
static_assert(offsetof(PopupEntry, Type) == 0);
static_assert(offsetof(PopupEntry, Server) == 8);
static_assert(offsetof(PopupEntry, Action) == 16);
static_assert(sizeof(PopupEntry) == 24);
