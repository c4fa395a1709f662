// The load history a scene server fills while it loads; the Scene Status
// panel shows its last lines.
#include <cstring>
#include "files/pending.h"
#include "files/published.h"
#include "host/fileio_server.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

void RefreshDisplay(LoadHistory* history) {
    if (iLoad_History && (*iLoad_History & 1)) LoadHistoryDisplay(0, history);
}

}  // namespace

int32_t LoadHistoryAddLine(LoadHistory* history, const char* text) {
    if (!history) return 1;
    // Both blocks are made before anything changes, so a failure leaves the
    // history exactly as it was (no empty entry for a server to trip on).
    char* line = HostStrDup(text ? text : "");
    int32_t count = history->Count > 0 ? history->Count : 0;
    char** lines = line ? static_cast<char**>(HostAllocBlock(static_cast<uint64_t>(count) + 1, sizeof(char*))) : nullptr;
    if (!lines) {
        HostFreeBlock(line);
        ReportOutOfMemory();
        return 0;
    }
    if (count && history->Lines) std::memcpy(lines, history->Lines, sizeof(char*) * static_cast<size_t>(count));
    HostFreeBlock(history->Lines);
    lines[count] = line;
    history->Lines = lines;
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
