// The host's message history as "[kind] text" lines. Shared by the test
// programs.
#pragma once
#include <string>
#include <vector>
#include "mode/info_history.h"

inline std::vector<std::string> HistoryLines(const InfoHistory* h) {
    std::vector<std::string> lines;
    for (uint32_t i = 0; h && h->Lines && i < h->Count; ++i)
        lines.push_back("[" + std::to_string(h->Lines[i]->Kind) + "] " + (h->Lines[i]->Text ? h->Lines[i]->Text : ""));
    return lines;
}
