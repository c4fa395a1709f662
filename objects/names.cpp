// The master name list (every name an expression can use: items, effects,
// global variables, host functions, shader objects) and unique names made
// against it by numbering.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "expr/pending.h"
#include "host/fileio_server.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "objects/objects.h"
#include "util/text.h"

namespace {

// Texts of the master name list.
constexpr struct {
    const char* NoName = "(noname)";
} kText;

// The array grows by this many entries.
constexpr uint32_t kGrowStep = 100;

bool IsGiven(const void* record, ObjectRecord** given, uint32_t givenCount) {
    if (!record || !given) return false;
    for (uint32_t i = 0; i < givenCount; ++i)
        if (given[i] == record) return true;
    return false;
}

struct ListBuilder {
    NameListEntry*** list;
    uint32_t* count;
    bool full;  // Source and SourceKind are filled

    bool Add(const char* name, void* item, uint32_t existing, void* source, uint32_t kind) {
        if (*count % kGrowStep == 0) {
            auto* grown = static_cast<NameListEntry**>(HostAllocBlock(*count + kGrowStep + 1, sizeof(NameListEntry*)));
            if (!grown) return Fail();
            if (*list) std::memcpy(grown, *list, *count * sizeof(NameListEntry*));
            HostFreeBlock(*list);
            *list = grown;
        }
        auto* entry = static_cast<NameListEntry*>(HostAllocBlock(1, sizeof(NameListEntry)));
        if (!entry) return Fail();
        entry->Name = HostStrDup(name);
        if (!entry->Name) {
            HostFreeBlock(entry);
            return Fail();
        }
        entry->Item = item;
        entry->Existing = existing;
        if (full) {
            entry->Source = source;
            entry->SourceKind = kind;
        }
        (*list)[(*count)++] = entry;
        return true;
    }
    // A record without a name is named first, so the list and it agree.
    bool AddRecord(ObjectRecord* object, uint32_t existing) {
        if (!object->Name) QY_ObjectRename(object, kText.NoName);
        if (!object->Name) return false;  // the rename reported it
        return Add(object->Name, object, existing, object, NAME_SOURCE_RECORD);
    }
    bool AddEffect(HostItem* effect) {
        if (!effect->Name) ReplaceOwnedText(&effect->Name, kText.NoName);
        if (!effect->Name) return false;
        return Add(effect->Name, effect, 1, effect, NAME_SOURCE_RECORD);
    }
    static bool Fail() {
        ReportOutOfMemory();
        return false;
    }
};

// A variable or host function without a name takes none (and must not be
// taken for a failed copy).
int32_t VisitVariable(void* context, const char* name, void* source) {
    if (!name) return 1;
    return static_cast<ListBuilder*>(context)->Add(name, nullptr, 1, source, NAME_SOURCE_VARIABLE) ? 1 : 0;
}
int32_t VisitFunction(void* context, const char* name, void* source) {
    if (!name) return 1;
    return static_cast<ListBuilder*>(context)->Add(name, nullptr, 1, source, NAME_SOURCE_FUNCTION) ? 1 : 0;
}

bool AddSources(ListBuilder& b, ObjectRecord** given, uint32_t givenCount, uint32_t mask) {
    if (mask & NAME_MASK_ITEMS) {
        HierarchyListEntry* scene = nullptr;
        auto* first = gHost ? static_cast<ObjectRecord*>(gHost->ObjectRoot.Next) : nullptr;
        uint32_t n = GetHierarchyList(first, &scene);
        if (!scene && CountObjectHierarchy(first) > 0) return false;  // reported by the list
        bool ok = true;
        for (uint32_t i = 0; i < n && ok; ++i)
            if (scene[i].Object) ok = b.AddRecord(scene[i].Object, 1);
        FreeHierarchyList(&scene);
        if (!ok) return false;
        for (uint32_t i = 0; given && i < givenCount; ++i)
            if (given[i] && !b.AddRecord(given[i], 0)) return false;
    }
    if ((mask & NAME_MASK_EFFECTS) && gHost) {
        for (auto* effect = static_cast<HostItem*>(gHost->EffectList); effect; effect = effect->Next) {
            if (IsGiven(effect, given, givenCount) || IsGiven(effect->Data, given, givenCount)) continue;
            if (!b.AddEffect(effect)) return false;
        }
    }
    if ((mask & NAME_MASK_VARIABLES) && !ListGlobalVariableNames(VisitVariable, &b)) return false;
    if ((mask & NAME_MASK_FUNCTIONS) && !ListHostFunctionNames(VisitFunction, &b)) return false;
    if ((mask & NAME_MASK_SHADERS) && gHost) {
        for (HostItem* entry = gHost->ShaderObjectList; entry; entry = entry->Next) {
            if (!entry->Data || IsGiven(entry->Data, given, givenCount)) continue;
            if (!b.AddRecord(entry->Data, 1)) return false;
        }
    }
    return true;
}

int32_t BuildMasterList(ObjectRecord** given, uint32_t givenCount, NameListEntry*** list, uint32_t* count,
                        NameListEntry*** newEntries, uint32_t* newCount, uint32_t mask, bool full) {
    if (!list || !count) return 0;
    *list = nullptr;
    *count = 0;
    ListBuilder b{list, count, full};
    if (!AddSources(b, given, givenCount, mask)) return 0;
    if (newEntries) {
        if (newCount) *newCount = givenCount;
        *newEntries = static_cast<NameListEntry**>(HostAllocBlock(givenCount + 1ull, sizeof(NameListEntry*)));
        if (!*newEntries) {
            ListBuilder::Fail();
            return 0;
        }
        uint32_t n = 0;
        for (uint32_t i = 0; i < *count && n < givenCount; ++i)
            if ((*list)[i]->Existing == 0) (*newEntries)[n++] = (*list)[i];
    }
    SortNameList(*list, static_cast<int32_t>(*count));
    return 1;
}

bool Less(const NameListEntry* a, const NameListEntry* b) { return CompareNameTexts(a->Name, b->Name) < 0; }

// First position whose name is not below `name`.
int32_t LowerBound(const char* name, NameListEntry** list, int32_t count) {
    int32_t lo = 0, hi = count;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (CompareNameTexts(list[mid]->Name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Some entry other than `own` bears the name.
bool TakenByOther(const char* name, NameListEntry* own, NameListEntry** list, int32_t count) {
    if (!list || count < 1) return false;
    for (int32_t i = LowerBound(name, list, count); i < count && CompareNameTexts(list[i]->Name, name) == 0; ++i)
        if (list[i] != own) return true;
    return false;
}

void CopyName(char* destination, size_t size, const char* name) {
    std::snprintf(destination, size, "%s", name ? name : "");
}

// With flag 1: the width of the suffix after the last underscore (its digit
// count) and, when the suffix is all digits, the name cut before it.
void ApplySuffixRule(char* name, uint32_t* width) {
    char* underscore = std::strrchr(name, '_');
    if (!underscore || !underscore[1]) return;
    uint32_t digits = 0;
    bool allDigits = true;
    for (const char* c = underscore + 1; *c; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else
            allDigits = false;
    }
    *width = digits;
    if (allDigits) *underscore = '\0';
}

}  // namespace

int CompareNameTexts(const char* a, const char* b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    int c = std::strcmp(a, b);  // strcmp compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t GetMasterNameList(ObjectRecord** given, uint32_t givenCount, NameListEntry*** list, uint32_t* count,
                          NameListEntry*** newEntries, uint32_t* newCount) {
    return BuildMasterList(given, givenCount, list, count, newEntries, newCount, NAME_MASK_ALL, true);
}

int32_t GetMasterNameList2(ObjectRecord** given, uint32_t givenCount, NameListEntry*** list, uint32_t* count,
                           NameListEntry*** newEntries, uint32_t* newCount, uint32_t mask) {
    return BuildMasterList(given, givenCount, list, count, newEntries, newCount, mask, false);
}

void FreeNameList(NameListEntry*** list, uint32_t count) {
    if (!list || !*list) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (NameListEntry* entry = (*list)[i]) {
            HostFreeBlock(entry->Name);
            HostFreeBlock(entry->Extra);
            HostFreeBlock(entry);
        }
    }
    HostFreeBlock(*list);
    *list = nullptr;
}

void SortNameList(NameListEntry** list, int32_t count) {
    if (!list || count < 1) return;
    std::stable_sort(list, list + count, Less);
    for (int32_t i = 0; i < count; ++i) list[i]->Position = static_cast<uint32_t>(i);
}

int32_t NameListSearch(const char* name, NameListEntry** list, int32_t count, NameListEntry** out) {
    if (out) *out = nullptr;
    if (!name || !list || count < 1) return 0;
    int32_t at = LowerBound(name, list, count);
    if (at < count && CompareNameTexts(list[at]->Name, name) == 0) {
        if (out) *out = list[at];
        return 1;
    }
    return 0;
}

void MakeNumberedName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                      const char* base) {
    ++*counter;
    int length = std::snprintf(number, 16, "%u", *counter);
    size_t zeros = 0;
    if (*width != 0) {
        if (static_cast<uint32_t>(length) > *width) *width = static_cast<uint32_t>(length);
        zeros = *width - static_cast<uint32_t>(length);
    }
    // The candidate always fits the name buffer: the zeros, then the base,
    // give way to the number.
    const size_t limit = kNameBufferSize - 1;
    if (zeros > limit - 1 - length) zeros = limit - 1 - length;
    std::memset(pad, '0', zeros);
    pad[zeros] = '\0';
    size_t room = limit - 1 - zeros - static_cast<size_t>(length);
    size_t baseLength = std::min(std::strlen(base), room);
    std::snprintf(candidate, kNameBufferSize, "%.*s_%s%s", static_cast<int>(baseLength), base, pad, number);
}

int32_t FindFreeName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                     const char* base, NameListEntry* own, NameListEntry** list, int32_t count) {
    // The own entry alone does not make a name taken; any other entry does.
    while (TakenByOther(candidate, own, list, count)) MakeNumberedName(counter, width, number, pad, candidate, base);
    return 0;
}

int32_t DetermineObjectName(char* name, uint32_t flags, NameListEntry** list, int32_t count, NameListEntry* own) {
    if (!name) return 0;
    char candidate[kNameBufferSize], base[kNameBufferSize], number[16], pad[kNameBufferSize];
    CopyName(candidate, sizeof candidate, name);
    CopyName(base, sizeof base, candidate);
    uint32_t counter = 0, width = 0;
    if (flags & NAME_FLAG_SUFFIX) ApplySuffixRule(base, &width);
    FindFreeName(&counter, &width, number, pad, candidate, base, own, list, count);
    // An unchanged name is left as it is (also when longer than a candidate).
    if ((flags & NAME_FLAG_WRITE) && counter) std::memcpy(name, candidate, std::strlen(candidate) + 1);
    return static_cast<int32_t>(counter);
}

int32_t CreateObjectName2(char* name, uint32_t flags) {
    if (!name) return 0;
    QY_StringMakeLegalName(name);
    char candidate[kNameBufferSize], base[kNameBufferSize], number[16], pad[kNameBufferSize];
    CopyName(candidate, sizeof candidate, name);
    CopyName(base, sizeof base, candidate);
    uint32_t counter = 0, width = 0;
    if (flags & NAME_FLAG_SUFFIX) ApplySuffixRule(base, &width);
    NameListEntry** list = nullptr;
    uint32_t count = 0;
    if (!GetMasterNameList(nullptr, 0, &list, &count, nullptr, nullptr)) {
        FreeNameList(&list, count);
        return -1;  // not "free": the caller abandons the naming
    }
    if (count > 0) {
        // An entry of its own outside the list: every name in use is taken,
        // the item's present name included.
        NameListEntry own{};
        own.Name = base;
        FindFreeName(&counter, &width, number, pad, candidate, base, &own, list, static_cast<int32_t>(count));
    }
    FreeNameList(&list, count);
    if ((flags & NAME_FLAG_WRITE) && counter) std::memcpy(name, candidate, std::strlen(candidate) + 1);
    return static_cast<int32_t>(counter);
}

int32_t CreateObjectNameExclude(char* name, uint32_t flags) {
    if (!name) return 0;
    QY_StringMakeLegalName(name);
    char candidate[kNameBufferSize];
    CopyName(candidate, sizeof candidate, name);
    uint32_t ignored = 0;
    if (flags & NAME_FLAG_SUFFIX) ApplySuffixRule(name, &ignored);
    NameListEntry** list = nullptr;
    uint32_t count = 0;
    if (!GetMasterNameList(nullptr, 0, &list, &count, nullptr, nullptr)) {
        FreeNameList(&list, count);
        // The legal name goes back whole, not cut before its suffix.
        if (flags & NAME_FLAG_WRITE) std::memcpy(name, candidate, std::strlen(candidate) + 1);
        return 0;
    }
    NameListEntry* found = nullptr;
    if (NameListSearch(candidate, list, static_cast<int32_t>(count), &found))
        DetermineObjectName(candidate, NAME_FLAGS, list, static_cast<int32_t>(count), found);
    FreeNameList(&list, count);
    if (flags & NAME_FLAG_WRITE) std::memcpy(name, candidate, std::strlen(candidate) + 1);
    return 0;
}

int32_t CheckDuplicateObjectNames(NameListEntry** list, uint32_t count, NameListEntry** newEntries, int32_t newCount,
                                  LoadHistory* history) {
    // The last history line is kept and written back unchanged.
    std::string lastLine;
    bool kept = false;
    if (iLoad_History && (*iLoad_History & 1) && history && history->Count > 0 && history->Lines &&
        history->Lines[history->Count - 1]) {
        lastLine = history->Lines[history->Count - 1];
        kept = true;
    }
    int32_t renamed = 0;
    bool failed = false;
    for (int32_t i = 0; newEntries && i < newCount && !failed; ++i) {
        NameListEntry* entry = newEntries[i];
        if (!entry || entry->Existing != 0) continue;
        char work[1024];
        CopyName(work, sizeof work, entry->Name);
        while (DetermineObjectName(work, NAME_FLAGS, list, static_cast<int32_t>(count), entry) != 0) {
            char* copy = HostStrDup(work);
            if (!copy) {
                ReportOutOfMemory();
                failed = true;
                break;
            }
            HostFreeBlock(entry->Name);
            entry->Name = copy;
            SortNameList(list, static_cast<int32_t>(count));
            ++renamed;
        }
    }
    if (kept && history->Count > 0 && history->Lines) {
        char*& line = history->Lines[history->Count - 1];
        if (!line || lastLine != line) {
            if (char* copy = HostStrDup(lastLine.c_str())) {
                HostFreeBlock(line);
                line = copy;
            }
        }
    }
    return failed ? 0 : renamed;
}
