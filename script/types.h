// The script type keywords.
#pragma once
#include <cstdint>

struct ScriptTypeEntry {
    const char* Name;
    uint32_t Type;   // type code
};

constexpr int SCRIPT_TYPE_KEYWORD_COUNT = 21;
// Sorted by name (unsigned bytes).
extern const ScriptTypeEntry kScriptTypeKeywords[SCRIPT_TYPE_KEYWORD_COUNT];

// 1 and the entry (when asked for) when word is a type keyword; else 0.
int ScriptTypeLookup(const char* word, const ScriptTypeEntry** entry);
