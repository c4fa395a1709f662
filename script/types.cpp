/*
 * Maps a script type word to its type code by binary search over a fixed, sorted keyword table.
 */
#include "script/types.h"
#include <cstring>
#include "host/arg.h"

// Keep strcmp order when adding a word: digits sort before letters, so vec4 precedes vecd3.
// Several words may share a code, as vec, vec4 and vecd4 do.
const ScriptTypeEntry kScriptTypeKeywords[SCRIPT_TYPE_KEYWORD_COUNT] = {
    {"char", QY_ARG_CHAR},       {"double", QY_ARG_DOUBLE},   {"dyna", QY_ARG_GLOBAL},
    {"float", QY_ARG_FLOAT},     {"frame", QY_ARG_FRAME},     {"int", QY_ARG_INT},
    {"int64", QY_ARG_INT64},     {"motion", QY_ARG_MOTION},   {"object", QY_ARG_OBJECT},
    {"string", QY_ARG_STRING},   {"time", QY_ARG_TIME},       {"vec", QY_ARG_VECTORD4},
    {"vec3", QY_ARG_VECTORD3},   {"vec4", QY_ARG_VECTORD4},   {"vecd3", QY_ARG_VECTORD3},
    {"vecd4", QY_ARG_VECTORD4},  {"vecf3", QY_ARG_VECTORF3},  {"vecf4", QY_ARG_VECTORF4},
    {"veci3", QY_ARG_VECTORI3},  {"veci4", QY_ARG_VECTORI4},  {"void", QY_ARG_VOID},
};

int ScriptTypeLookup(const char* word, const ScriptTypeEntry** entry) {
    if (entry) *entry = nullptr;
    if (!word) return 0;
    // For "int" the probes are time (10), frame (4), motion (7) and int (5).
    int lo = 0, hi = SCRIPT_TYPE_KEYWORD_COUNT - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(word, kScriptTypeKeywords[mid].Name);  // strcmp compares as unsigned char
        if (c == 0) {
            if (entry) *entry = &kScriptTypeKeywords[mid];
            return 1;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return 0;
}
