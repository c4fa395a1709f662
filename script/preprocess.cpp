/*
 * Handles '#' lines and puts defines into statement text. ScriptDirective tokenizes a '#' line and
 * hands it to the define or include routine; a define becomes a record in module->Defines, which
 * holds its own copies of the strings, plus an entry in module->DefineIndex that only points at
 * them. An include adds the other script's index entries to this one's index, so those strings
 * stay with the included script's records and must outlive their use here.
 * ScriptPreprocessStatement looks names up in the index and rewrites the text until no define is
 * left or a step fails.
 */
#include "script/preprocess.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "expr/expr_node.h"
#include "mode/host.h"
#include "script/declarations.h"
#include "script/grow.h"
#include "script/log.h"
#include "script/manager.h"
#include "script/paths.h"
#include "script/reader.h"
#include "script/tokens.h"
#include "script/types.h"
#include "util/text.h"

namespace {

constexpr size_t kPathLimit = 1023;

ScriptModule* ModuleOf(ScriptRecord* script) { return script ? script->Module : nullptr; }

// Include names read '\' as '/'.
std::string SlashPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool IsFullPath(const std::string& name) { return (!name.empty() && name[0] == '/') || (name.size() > 2 && name[1] == ':'); }

ScriptRecord* FindRecordByName(const char* name) {
    for (ScriptRecord* r = FirstScript(); r; r = r->Next)
        if (r->Name && std::strcmp(r->Name, name) == 0) return r;
    return nullptr;
}

}  // namespace

// A linear, case-sensitive search that does not rely on the sort order. The result points into the
// index array, so it must not be kept across an add or a sort.
DefineIndexEntry* ScriptDefineIndexFind(const char* name, ScriptModule* module) {
    if (!name || !module) return nullptr;
    for (int32_t i = 0; i < module->DefineIndexCount; ++i) {
        DefineIndexEntry& e = module->DefineIndex[i];
        if (e.Name && std::strcmp(e.Name, name) == 0) return &e;
    }
    return nullptr;
}

void ScriptDefineIndexSort(DefineIndexEntry* index, int32_t count) {
    if (!index || count < 2) return;
    std::stable_sort(index, index + count, [](const DefineIndexEntry& a, const DefineIndexEntry& b) {
        return std::strcmp(a.Name ? a.Name : "", b.Name ? b.Name : "") < 0;
    });
}

int ScriptDefineIndexAddEntry(ScriptRecord*, const DefineIndexEntry* entry, ScriptModule* module) {
    if (!entry || !module) return 0;
    if (!GrowRecords(&module->DefineIndex, module->DefineIndexCount)) {
        ReportOutOfMemory();
        return 0;
    }
    module->DefineIndex[module->DefineIndexCount++] = *entry;
    ScriptDefineIndexSort(module->DefineIndex, module->DefineIndexCount);
    return 1;
}

int ScriptDefineIndexAdd(ScriptRecord* script, const Variable* record, ScriptModule* module) {
    if (!record) return 0;
    DefineIndexEntry entry{record->Name, record->Expression};
    return ScriptDefineIndexAddEntry(script, &entry, module);
}

int ScriptDefineRecordAdd(const char* name, const char* text, ScriptModule* module) {
    if (!module || !name || !text) return 0;
    if (!GrowRecords(&module->Defines, module->DefineCount)) {
        ReportOutOfMemory();
        return 0;
    }
    // The slot is filled before it is counted: if either copy fails, what was made is freed,
    // DefineCount stays as it was and the next add takes the same slot.
    Variable& v = module->Defines[module->DefineCount];
    v.Name = HostStrDup(name);
    v.Expression = HostStrDup(text);
    v.Result.Type = QY_ARG_DOUBLE;
    if (!v.Name || !v.Expression) {
        ReportOutOfMemory();
        ScriptFreeVariable(&v);
        return 0;
    }
    module->DefineCount += 1;
    return 1;
}

// Other scripts that included this one hold index entries pointing at the strings freed here, so
// they must not expand defines afterwards.
void ScriptFreeDefines(ScriptRecord* script) {
    ScriptModule* module = ModuleOf(script);
    if (!module) return;
    HostFreeBlock(module->DefineIndex);
    module->DefineIndex = nullptr;
    module->DefineIndexCount = 0;
    for (int32_t i = 0; i < module->DefineCount; ++i) ScriptFreeVariable(&module->Defines[i]);
    HostFreeBlock(module->Defines);
    module->Defines = nullptr;
    module->DefineCount = 0;
}

// Replaces the first name that has a define and returns at once, because the token offsets belong
// to the old text; the caller steps again to tokenize the new one. Only name tokens are looked up,
// so a name inside a string stays.
int ScriptExpandDefine(char* text, ScriptModule* module) {
    if (!text || !module) return 0;
    ScopedTokens tokens(text);
    if (!tokens.Ok()) return -1;
    for (uint32_t i = 0; i < tokens.Count(); ++i) {
        if (tokens[i].Kind != TOKEN_NAME) continue;
        const DefineIndexEntry* entry = ScriptDefineIndexFind(tokens[i].Text, module);
        if (!entry) continue;
        // For "a = MAX;" with MAX as 10: "a = " is kept as written, "10" is added, then the tokens
        // after MAX are written out again.
        std::string expanded(text, static_cast<size_t>(tokens[i].Offset));
        expanded += entry->Text ? entry->Text : "";
        if (i + 1 < tokens.Count()) expanded += TokenRangeText(&tokens.List, i + 1, tokens.Count());
        if (expanded.size() > SCRIPT_STATEMENT_SIZE - 1) return -1;
        // A step that gives back the same text would repeat until the
        // substitution bound: it fails now, as it would then.
        if (expanded == text) return -1;
        std::memcpy(text, expanded.c_str(), expanded.size() + 1);
        return 1;
    }
    return 0;
}

int ScriptPreprocessStatement(ScriptRecord* script, char* text, uint32_t line) {
    bool ok;
    {
        ScopedTokens test(text ? text : "");
        ok = test.Ok();
    }
    ScriptModule* module = ModuleOf(script);
    for (int substituted = 0; ok && module && module->DefineIndexCount > 0;) {
        int r = ScriptExpandDefine(text, module);
        if (r == 0) break;
        // If two included files define A as B and B as A, the text changes at each step, so
        // ScriptExpandDefine does not refuse it and only this count ends the loop: the 4,097th
        // substitution fails.
        if (r < 0 || ++substituted > SCRIPT_MAX_SUBSTITUTIONS) ok = false;
    }
    if (!ok) ScriptReport(script, line, SE_SUBSTITUTION_TOKEN);
    return ok ? 1 : 0;
}

int ScriptDefineDirective(ScriptRecord* script, const char* /*text*/, TokenList* tokens, uint32_t line,
                          int32_t* record) {
    ScriptModule* module = ModuleOf(script);
    if (!module || !tokens || tokens->Count <= 3 || !TokenIsKind(tokens, 2, TOKEN_NAME)) {
        ScriptReport(script, line, SE_DEFINE_ILLEGAL);
        return 0;
    }
    const char* name = TokenName(tokens, 2);
    if (ScriptTypeLookup(name, nullptr)) {
        ScriptReport(script, line, SE_DEFINE_RESERVED);
        return 0;
    }
    // A full statement buffer, because expansion may grow the text in place up to that size. A
    // longer replacement is cut at 8,191 characters and the zero fill ends it.
    std::vector<char> replacement(SCRIPT_STATEMENT_SIZE, 0);
    std::string rest = TokenRangeText(tokens, 3, tokens->Count);
    std::memcpy(replacement.data(), rest.c_str(), std::min(rest.size(), SCRIPT_STATEMENT_SIZE - 1));
    // Defines in the replacement are expanded now: after "#define A 2", "#define B A" stores "2"
    // for B. The new name is not indexed yet, so its own name in the replacement stays.
    if (!ScriptPreprocessStatement(script, replacement.data(), line)) return 0;
    if (!ScriptDefineRecordAdd(name, replacement.data(), module)) return 0;
    if (record) *record = module->DefineCount - 1;
    ScriptErrorSet(script, nullptr, ERROR_CLEAR, 0, 0);
    return 1;
}

int ScriptIncludeDirective(ScriptRecord* script, const char* /*text*/, TokenList* tokens, uint32_t line) {
    ScriptModule* module = ModuleOf(script);
    uint32_t n = tokens ? tokens->Count : 0;
    if (!module || n < 3) {
        ScriptReport(script, line, SE_INCLUDE_NO_FILE);
        return 0;
    }
    std::string name;
    bool full = false;
    if (n == 3) {
        if (!TokenIsKind(tokens, 2, TOKEN_STRING)) {
            ScriptReport(script, line, SE_INCLUDE_QUOTED);
            return 0;
        }
        name = SlashPath(tokens->Items[2].Text ? tokens->Items[2].Text : "");
        full = IsFullPath(name);
    } else {
        if (!TokenIsOperator(tokens, 2, OP_LESS)) {
            ScriptReport(script, line, SE_INCLUDE_ANGLE);
            return 0;
        }
        if (!TokenIsOperator(tokens, n - 1, OP_GREATER)) {
            ScriptReport(script, line, SE_INCLUDE_NO_CLOSE);
            return 0;
        }
        // For "#include <a/b.h>" the name is the tokens between the brackets. It always goes under
        // the include folder, since only a quoted name can be a full path.
        name = SlashPath(TokenRangeText(tokens, 3, n - 1));
    }
    std::string path = full ? name : ScriptIncludeFolder() + name;
    char fileName[kTextBufferSize] = {0}, folder[kTextBufferSize] = {0};
    if (name.size() <= kPathLimit && path.size() <= kPathLimit) FindFileName(path.c_str(), fileName, folder);
    if (name.size() > kPathLimit || path.size() > kPathLimit || !IsScriptFile(path.c_str())) {
        ScriptReport(script, line, SE_INCLUDE_NOT_FOUND, fileName[0] ? fileName : name.substr(0, kPathLimit).c_str(),
                     path.substr(0, kPathLimit).c_str());
        return 0;
    }
    char lookup[kTextBufferSize];
    ScriptNameFromFile(fileName, kIncludeKind, lookup);
    // A script already in the chain is used again, and parsed first if it has no module yet;
    // otherwise the file is loaded at the chain's tail and the new record is taken from there.
    ScriptRecord* include = FindRecordByName(lookup);
    if (!include) {
        ScriptRecord* tail = ScriptChainTail();
        if (!ScriptLoadFile(&tail, path.c_str(), kIncludeKind)) return 0;
        include = tail;
    } else if (!include->Module && !ScriptParse(include)) {
        return 0;
    }
    ScriptModule* from = include->Module;
    if (!from) return 0;
    // The include's index may be this script's own (an include of itself):
    // copy what it holds before adding to it.
    std::vector<DefineIndexEntry> entries(from->DefineIndex, from->DefineIndex + from->DefineIndexCount);
    for (const DefineIndexEntry& e : entries) {
        // A name already indexed refuses the include, so a file that has defines cannot be
        // included twice by one script. Entries added before the clash stay.
        if (ScriptDefineIndexFind(e.Name, module)) {
            ScriptReport(script, line, SE_INCLUDE_DEFINED, e.Name ? e.Name : "");
            return 0;
        }
        if (!ScriptDefineIndexAddEntry(script, &e, module)) return 0;
    }
    return 1;
}

int ScriptDirective(ScriptRecord* script, const char* text, uint32_t line) {
    ScopedTokens tokens(text);
    if (!tokens.Ok()) {
        ScriptReport(script, line, SE_PASS1_DIRECTIVE_TOKEN);
        return 0;
    }
    if (tokens.Count() < 3 || tokens[1].Kind != TOKEN_NAME) {
        ScriptReport(script, line, SE_PASS1_SHORT);
        return 0;
    }
    const char* word = TokenName(&tokens.List, 1);
    if (std::strcmp(word, "define") == 0) {
        int32_t record = -1;
        if (!ScriptDefineDirective(script, text, &tokens.List, line, &record)) {
            ScriptReport(script, line, SE_PASS1_DEFINE);
            return 0;
        }
        ScriptModule* module = script->Module;
        const Variable& added = module->Defines[record];
        // The record is already stored when the duplicate is found: it stays in module->Defines
        // until ScriptFreeDefines, but does not enter the index, so the first define keeps its
        // meaning.
        if (ScriptDefineIndexFind(added.Name, module)) {
            ScriptReport(script, line, SE_PASS1_DEFINED, added.Name);
            return 0;
        }
        return ScriptDefineIndexAdd(script, &added, module);
    }
    if (std::strcmp(word, "include") == 0) {
        if (!ScriptIncludeDirective(script, text, &tokens.List, line)) {
            ScriptReport(script, line, SE_PASS1_INCLUDE);
            return 0;
        }
        return 1;
    }
    ScriptReport(script, line, SE_PASS1_UNKNOWN);
    return 0;
}
