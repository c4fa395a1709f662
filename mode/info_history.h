// The message history the host keeps in InfoHistoryList, and the message
// file that records every line while recording is on.
#pragma once
#include <cstdint>

constexpr uint32_t INFO_HISTORY_LIMIT = 900;

struct InfoHistoryLine {
    char* Text;     // owned copy
    uint32_t Kind;  // 0 load report, 1 failed load, 2 project directory
    uint32_t Extra;
};

struct InfoHistory {
    uint32_t Count;
    uint32_t Pad32;
    InfoHistoryLine** Lines;  // Count + 1 entries or more, NULL after the last
};

static_assert(sizeof(InfoHistoryLine) == 16);
static_assert(sizeof(InfoHistory) == 16);

// Appends a line (dropping the oldest at the limit); 1 added, 0 otherwise.
// Safe with a NULL history.
int64_t InfoHistoryAddLine(InfoHistory* history, const char* text, uint32_t kind, uint32_t extra);
// Frees a history; clears the host's InfoHistoryList when it was that one.
void FreeInfoHistory(InfoHistory* history);
// Appends the text and a line end to the file at MessagePath: 1 written.
int64_t MessageFileAppend(const char* text);
