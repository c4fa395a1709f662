/*
 * Keeps a bounded, NULL-terminated array of message lines and copies each text to a file while
 * recording is on. An added line goes to the file first, then room is made in the array, and the
 * record is stored last, so a failed allocation leaves a consistent list. The lines, their texts,
 * the array and the history itself are host blocks and are released together.
 */
#include "mode/info_history.h"
#include <cstdio>
#include <cstring>
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"

int64_t MessageFileAppend(const char* text) {
    if (!fglob || !text || !fglob->MessagePath[0]) return 0;
    char path[MODE_PATH_SIZE];
    // The whole field is copied and its last byte forced to zero, so the path ends even if
    // MessagePath is full.
    std::memcpy(path, fglob->MessagePath, sizeof path);
    path[sizeof path - 1] = 0;
    FILE* file = std::fopen(path, "a+");
    if (!file) return 0;
    int written = std::fprintf(file, "%s\n", text);
    int closed = std::fclose(file);
    // Closing is checked too, because buffered text may fail to reach the file only then.
    return written >= 0 && closed == 0 ? 1 : 0;
}

int64_t InfoHistoryAddLine(InfoHistory* history, const char* text, uint32_t kind, uint32_t extra) {
    if (!history || !text) return 0;
    // An empty MessagePath also counts as a failure here. The line still goes into the history.
    if (iInterface_Active && *iInterface_Active && fglob && fglob->MessageSave == 1 && !MessageFileAppend(text))
        fglob->MessageSave = 0;  // recording switches itself off

    if (history->Count == 0) {
        if (!history->Lines) {
            history->Lines = static_cast<InfoHistoryLine**>(HostAllocBlock(2, sizeof(InfoHistoryLine*)));
            if (!history->Lines) {
                ReportOutOfMemory();
                return 0;
            }
        }
        history->Lines[1] = nullptr;
    } else if (history->Count >= INFO_HISTORY_LIMIT) {
        // Drop the oldest; the array keeps its size.
        InfoHistoryLine* oldest = history->Lines[0];
        if (oldest) {
            HostFreeBlock(oldest->Text);
            HostFreeBlock(oldest);
        }
        // At 900 lines, 899 pointers move down, Count becomes 899 and the new line lands in slot
        // 899.
        std::memmove(history->Lines, history->Lines + 1, (history->Count - 1) * sizeof(InfoHistoryLine*));
        --history->Count;
        history->Lines[history->Count] = nullptr;
    } else {
        // Room for the old lines, the new one and the NULL: with Count 5, seven entries, the new
        // line at 5 and NULL at 6.
        auto** grown = static_cast<InfoHistoryLine**>(
            HostReallocBlock(history->Lines, (uint64_t{history->Count} + 2) * sizeof(InfoHistoryLine*)));
        if (!grown) {
            ReportOutOfMemory();
            return 0;
        }
        history->Lines = grown;
        history->Lines[history->Count + 1] = nullptr;
    }

    auto* line = static_cast<InfoHistoryLine*>(HostAllocBlock(1, sizeof(InfoHistoryLine)));
    char* copy = HostStrDup(text);
    if (!line || !copy) {
        HostFreeBlock(line);
        HostFreeBlock(copy);
        ReportOutOfMemory();
        return 0;
    }
    line->Text = copy;
    line->Kind = kind;
    line->Extra = extra;
    // Count rises only once the record is complete.
    history->Lines[history->Count] = line;
    ++history->Count;
    return 1;
}

void FreeInfoHistory(InfoHistory* history) {
    if (!history) return;
    if (history->Lines) {
        for (uint32_t i = 0; i < history->Count && history->Lines[i]; ++i) {
            HostFreeBlock(history->Lines[i]->Text);
            HostFreeBlock(history->Lines[i]);
        }
        HostFreeBlock(history->Lines);
    }
    HostFreeBlock(history);
    if (gHost && gHost->InfoHistoryList == history) gHost->InfoHistoryList = nullptr;
}
