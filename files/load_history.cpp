// The load history a scene server fills while it loads; the Scene Status
// panel shows its last lines.
#include <cstring>
#include "files/pending.h"
#include "files/published.h"
#include "host/fileio_server.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "ui/dialogs.h"

namespace {

constexpr int32_t kShownLines = 8;
constexpr size_t kShownSize = 8192;
// The lines array holds room for kFirstRoom lines, then doubles: its size
// follows from Count alone, so a record needs no field of its own for it.
constexpr int32_t kFirstRoom = 16;

bool ArrayFull(int32_t count) { return count == 0 || (count >= kFirstRoom && (count & (count - 1)) == 0); }

void RefreshDisplay(LoadHistory* history) {
    if (iLoad_History && (*iLoad_History & 1)) LoadHistoryDisplay(0, history);
}

}  // namespace

int32_t LoadHistoryAddLine(LoadHistory* history, const char* text) {
    if (!history) return 1;
    // Both blocks are made before anything changes, so a failure leaves the
    // history exactly as it was (no empty entry for a server to trip on).
    char* line = HostStrDup(text ? text : "");
    if (!line) {
        ReportOutOfMemory();
        return 0;
    }
    int32_t count = history->Count > 0 && history->Lines ? history->Count : 0;
    if (ArrayFull(count)) {
        int32_t room = count == 0 ? kFirstRoom : count * 2;
        auto* lines = static_cast<char**>(HostAllocBlock(static_cast<uint64_t>(room), sizeof(char*)));
        if (!lines) {
            HostFreeBlock(line);
            ReportOutOfMemory();
            return 0;
        }
        if (count) std::memcpy(lines, history->Lines, sizeof(char*) * static_cast<size_t>(count));
        HostFreeBlock(history->Lines);
        history->Lines = lines;
    }
    history->Lines[count] = line;
    history->Count = count + 1;
    RefreshDisplay(history);
    return 1;
}

int32_t LoadHistoryRenameLine(LoadHistory* history, const char* text, int32_t index) {
    if (!history || !history->Lines || index < 0 || index >= history->Count) return 0;
    char* line = HostStrDup(text ? text : "");
    if (!line) {  // the old line stays
        ReportOutOfMemory();
        return 0;
    }
    HostFreeBlock(history->Lines[index]);
    history->Lines[index] = line;
    RefreshDisplay(history);
    return 1;
}

void LoadHistoryDisplay(int64_t, LoadHistory* history) {
    if (!history || !history->Lines) return;
    HostPanel* panel = SceneStatusPanel();
    void* area = SceneStatusControls()[DIALOG_AREA_TEXT];
    if (!panel || !area) return;
    char text[kShownSize];
    size_t used = 0;
    int32_t from = history->Count > kShownLines ? history->Count - kShownLines : 0;
    for (int32_t i = from; i < history->Count; ++i) {
        const char* line = history->Lines[i];
        if (!line) continue;
        // Each line and its line feed, within the 8,191 characters shown.
        size_t n = std::strlen(line);
        if (n > kShownSize - 1 - used) n = kShownSize - 1 - used;
        std::memcpy(text + used, line, n);
        used += n;
        if (used < kShownSize - 1) text[used++] = '\n';
    }
    text[used] = '\0';
    ControlSetText(area, text, static_cast<int64_t>(kShownSize));
    if (qyControlRedraw) qyControlRedraw(panel, 1);
}
