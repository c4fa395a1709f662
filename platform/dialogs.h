// The platform's open and save file dialogs. The host's platform layer
// offers one dialog function under kFileDialogSymbol (HostGetPlatformSymbol);
// without it every dialog acts as cancelled.
#pragma once
#include <cstddef>
#include <cstdint>

// The dialog record (ANSI form), filled by the caller and completed by the
// dialog. StructSize is the size up to the three trailing reserved fields.
struct FileDialogRecord {
    uint32_t StructSize;
    uint32_t Pad0;
    void* Owner;
    void* Instance;
    const char* Filter;         // pairs of description and pattern, ended by an empty string
    char* CustomFilter;
    uint32_t CustomFilterSize;
    uint32_t FilterIndex;
    char* File;                 // in: initial name; out: the selection
    uint32_t FileSize;
    uint32_t Pad1;
    char* FileTitle;            // out: the chosen name without its folder
    uint32_t FileTitleSize;
    uint32_t Pad2;
    const char* InitialDirectory;
    const char* Title;
    uint32_t Flags;
    uint16_t FileOffset;        // out: offset of the (first) name in File
    uint16_t ExtensionOffset;   // out: offset of the extension in File
    const char* DefaultExtension;
    int64_t CustomData;
    void* Hook;
    const char* Template;
    void* Reserved0;
    uint32_t Reserved1;
    uint32_t Reserved2;
};
constexpr uint32_t kFileDialogRecordSize = 136;
static_assert(offsetof(FileDialogRecord, Reserved0) == kFileDialogRecordSize);
static_assert(offsetof(FileDialogRecord, Filter) == 24);
static_assert(offsetof(FileDialogRecord, File) == 48);
static_assert(offsetof(FileDialogRecord, FileTitle) == 64);
static_assert(offsetof(FileDialogRecord, InitialDirectory) == 80);
static_assert(offsetof(FileDialogRecord, Flags) == 96);
static_assert(offsetof(FileDialogRecord, FileOffset) == 100);
static_assert(sizeof(FileDialogRecord) == 152);

// Dialog flags the mode uses.
constexpr uint32_t kDialogHideReadOnly = 0x4;
constexpr uint32_t kDialogMultiSelect = 0x200;
constexpr uint32_t kDialogExplorer = 0x80000;

enum class FileDialogKind : int32_t { Open = 0, Save = 1 };

// The platform symbol: (record, kind) -> non-zero when the user confirmed.
constexpr const char kFileDialogSymbol[] = "FileModeFileDialog";
using FileDialogFn = int32_t (*)(FileDialogRecord* record, int32_t kind);

namespace platform {
// Runs the dialog modally; true when the user confirmed it.
bool RunFileDialog(FileDialogRecord& record, FileDialogKind kind);
}  // namespace platform
