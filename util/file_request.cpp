#include "util/file_request.h"
#include <cstring>
#include "mode/host.h"
#include "mode/host_names.h"
#include "platform/dialogs.h"
#include "util/text.h"

namespace {

constexpr int64_t kControlOwnerWindow = 29;

// Typed use of the host's variadic control query: the owner window and
// instance handle of a control.
void GetOwnerWindow(void* control, void** owner, void** instance) {
    if (wpControlGet) wpControlGet(kControlOwnerWindow, control, owner, instance);
}

// Copies a text that lives in `textSize` bytes into a buffer of `size`
// bytes: at most the smaller size - 1 characters, always terminated.
void CopyInto(char* out, size_t size, const char* text, size_t textSize) {
    if (!out || !size) return;
    size_t most = (size < textSize ? size : textSize) - 1;
    size_t n = text && most ? strnlen(text, most) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

int64_t QY_FileRequest(char* buffer, int32_t bufferSize, char* name, int32_t nameSize, char* directory,
                       const char* initialDirectory, const char* title, int32_t extraFlags, int32_t mode,
                       const char* filter) {
    if (nameSize <= 0 || bufferSize <= 0) return 0;
    char* fileTitle = static_cast<char*>(HostAllocBlock(static_cast<uint64_t>(nameSize), 1));
    if (!fileTitle) {
        ReportOutOfMemory();
        return 0;
    }
    char* selection = static_cast<char*>(HostAllocBlock(static_cast<uint64_t>(bufferSize), 1));
    if (!selection) {
        ReportOutOfMemory();
        HostFreeBlock(fileTitle);
        return 0;
    }
    // The caller's name lives in nameSize bytes: never read past them.
    CopyInto(selection, static_cast<size_t>(bufferSize), name, static_cast<size_t>(nameSize));
    CopyInto(fileTitle, static_cast<size_t>(nameSize), name, static_cast<size_t>(nameSize));

    FileDialogRecord record{};
    record.StructSize = kFileDialogRecordSize;
    GetOwnerWindow(gHost ? gHost->WindowControl : nullptr, &record.Owner, &record.Instance);
    record.Filter = filter;
    record.File = selection;
    record.FileSize = static_cast<uint32_t>(bufferSize);
    record.FileTitle = fileTitle;
    record.FileTitleSize = static_cast<uint32_t>(nameSize);
    record.InitialDirectory = initialDirectory;
    record.Title = title;
    // Multiple selection is allowed in the save dialog too.
    record.Flags = static_cast<uint32_t>(extraFlags) | kDialogExplorer | kDialogMultiSelect | kDialogHideReadOnly;

    bool confirmed = false;
    if (mode == FILE_REQUEST_OPEN)
        confirmed = platform::RunFileDialog(record, FileDialogKind::Open);
    else if (mode == FILE_REQUEST_SAVE)
        confirmed = platform::RunFileDialog(record, FileDialogKind::Save);

    if (confirmed) {
        selection[bufferSize - 1] = '\0';
        if (directory) {
            // The folder: the first string, cut before the first name's separator.
            CopyInto(directory, kTextBufferSize, selection, static_cast<size_t>(bufferSize));
            if (record.FileOffset > 0 && record.FileOffset <= kTextBufferSize) directory[record.FileOffset - 1] = '\0';
        }
        if (buffer) std::memcpy(buffer, selection, static_cast<size_t>(bufferSize));
        CopyInto(name, static_cast<size_t>(nameSize), fileTitle, static_cast<size_t>(nameSize));
    }
    HostFreeBlock(selection);
    HostFreeBlock(fileTitle);
    if (!confirmed) return 0;
    if (AbortRender) AbortRender(0, 1);
    return 1;
}
