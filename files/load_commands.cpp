// The Load commands (Load, Load as Sibling, Load as Child, Load Recent), the
// recent items of the File menu, and the redraw after a load.
#include <cstdio>
#include <cstring>
#include "files/loading.h"
#include "host/host_interface.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "ui/settings_helpers.h"
#include "util/file_request.h"
#include "util/messages.h"
#include "util/text.h"

namespace {

constexpr struct {
    const char* LoadTitle = "Open File";
    const char* SiblingTitle = "Open File As Sibling...";
    const char* ChildTitle = "Open File As Child...";
    const char* ErrorReading = "Error reading file.";
    const char* LoadFailed = "load failed...";
    const char* NoRecent = "No recent file at the selected entry";
    const char* RecentAborted = "File load aborted.";
    const char* LoadQuestion = "Are you sure you want to load the file:";
    const char* EmptyEntry = "empty";
    const char* RecentKey = "filemenu_recent";
} kText;

constexpr uint64_t kSelectionSize = 100000;
// Paths of the selection are built in full-path buffers, not in the 512
// bytes of a file title.
constexpr int32_t kNameSize = 1024;
constexpr uint64_t kRefreshAfterLoad1 = 32;
constexpr uint64_t kRefreshAfterLoad2 = 0x18C040;

void RefreshAfterLoad() {
    RefreshInterface(kRefreshAfterLoad1);
    RefreshInterface(kRefreshAfterLoad2);
    RedrawAfterLoad();
}

int64_t RunLoadCommand(const char* title, uint32_t flags) {
    auto* selection = static_cast<char*>(HostAllocBlock(1, kSelectionSize));
    if (!selection) {
        ReportOutOfMemory();
        return 0;
    }
    char name[kNameSize] = "";
    char directory[kTextBufferSize] = "";
    if (!QY_FileRequest(selection, static_cast<int32_t>(kSelectionSize), name, kNameSize, directory,
                        fglob ? fglob->LastLoadDir : "", title, 0, FILE_REQUEST_OPEN,
                        fglob ? fglob->ImportFilterAll : nullptr)) {
        HostFreeBlock(selection);
        return 0;
    }
    char path[kTextBufferSize];
    for (int32_t n = 0; GetMultiSelectPath(selection, path, n); ++n) {
        // GetMultiSelectPath cuts a path that does not fit; a cut path names
        // another file, so it is not loaded.
        if (MultiSelectPathLength(selection, n) >= static_cast<int64_t>(kTextBufferSize)) {
            ConfirmMessage(CONFIRM_ERROR, 2, kText.ErrorReading, kText.LoadFailed);
            continue;
        }
        LoadUniversal(path, flags, n);
    }
    if (fglob) std::snprintf(fglob->LastLoadDir, sizeof fglob->LastLoadDir, "%s", directory);
    RefreshAfterLoad();
    HostFreeBlock(selection);
    return 1;
}

}  // namespace

int64_t CorvaneLoad() { return RunLoadCommand(kText.LoadTitle, LOAD_REPLACE); }
int64_t CorvaneLoadSibling() { return RunLoadCommand(kText.SiblingTitle, LOAD_AS_SIBLING); }
int64_t CorvaneLoadChild() { return RunLoadCommand(kText.ChildTitle, LOAD_AS_CHILD); }

int64_t CorvaneLoadRecent(uint32_t index) {
    if (index >= RECENT_FILE_COUNT) return 0;
    // A copy: the load puts the file at the top of the list, moving entries.
    char path[RECENT_TEXT_SIZE];
    std::snprintf(path, sizeof path, "%s", RecentFilePath(RecentFileTable[index]));
    if (std::strcmp(path, kText.EmptyEntry) == 0) {
        ConfirmMessage(CONFIRM_ERROR, 2, kText.NoRecent, kText.RecentAborted);
        return 0;
    }
    if (!ConfirmMessage(CONFIRM_QUESTION, 2, kText.LoadQuestion, path)) return 1;
    LoadUniversal(path, LOAD_REPLACE, 0);
    RefreshAfterLoad();
    return 1;
}

int64_t RecentFileMenuItem(void* item, int64_t, int32_t event, int64_t word) {
    if (event != 0 && event != 1) return 1;
    auto* data = qyDataInstanceGet ? static_cast<int32_t*>(qyDataInstanceGet(item, kText.RecentKey, -1, word)) : nullptr;
    if (!data) return 1;
    int32_t index = *data;
    if (event == 0) return CorvaneLoadRecent(static_cast<uint32_t>(index));
    // An index outside the list names no entry: no label is set.
    if (index >= 0 && index < RECENT_FILE_COUNT && qyMenuItemName)
        qyMenuItemName(item, RecentFileTable[index].Entry, 0);
    return 1;
}

void RedrawAfterLoad() {
    if (!iInterface_Active || !*iInterface_Active || !gHost) return;
    ModeDescriptor* mode = gHost->CurrentMode;
    if (!mode || !mode->InterfaceRefresh) return;
    mode->InterfaceRefresh();
    if (qyControlRedraw && gHost->MainPanel) qyControlRedraw(gHost->MainPanel, 0);
}
