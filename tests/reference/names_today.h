// The unique-name functions as they were before the names became cheap to
// probe: every call copies every name in use into a list grown 100 slots at
// a time (the scene's items through a hierarchy list), sorts it and probes
// it with binary searches, one candidate after another. Kept as the reference that the differential tests
// and the benchmarks compare the mode's functions with.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "mode/host.h"
#include "objects/objects.h"
#include "util/text.h"

namespace names_today {

struct Builder {
    NameListEntry** list = nullptr;
    uint32_t count = 0;
};

inline bool Add(void* context, const char* name, void* item, uint32_t existing, void* source, uint32_t kind) {
    auto* b = static_cast<Builder*>(context);
    if (b->count % 100 == 0) {
        auto* grown = static_cast<NameListEntry**>(HostAllocBlock(b->count + 101ull, sizeof(NameListEntry*)));
        if (!grown) {
            ReportOutOfMemory();
            return false;
        }
        if (b->list) std::memcpy(grown, b->list, b->count * sizeof(NameListEntry*));
        HostFreeBlock(b->list);
        b->list = grown;
    }
    NameListEntry* entry = NewNameListEntry(name, item, existing, source, kind);
    if (!entry) return false;
    b->list[b->count++] = entry;
    return true;
}

// Not inlined: the compiler would then see the buffers and warn of cuts that
// the limits below rule out.
[[gnu::noinline]] inline void MakeNumberedName(uint32_t* counter, uint32_t* width, char* number, char* pad,
                                               char* candidate, const char* base) {
    ++*counter;
    int length = std::snprintf(number, 16, "%u", *counter);
    size_t zeros = 0;
    if (*width != 0) {
        if (static_cast<uint32_t>(length) > *width) *width = static_cast<uint32_t>(length);
        zeros = *width - static_cast<uint32_t>(length);
    }
    const size_t limit = kNameBufferSize - 1;
    if (zeros > limit - 1 - length) zeros = limit - 1 - length;
    std::memset(pad, '0', zeros);
    pad[zeros] = '\0';
    size_t room = limit - 1 - zeros - static_cast<size_t>(length);
    size_t baseLength = std::min(std::strlen(base), room);
    std::snprintf(candidate, kNameBufferSize, "%.*s_%s%s", static_cast<int>(baseLength), base, pad, number);
}

// Some entry other than `own` bears the name (the first bearer is found by
// the binary search, the others follow it).
inline bool TakenByOther(const char* name, NameListEntry* own, NameListEntry** list, uint32_t count) {
    NameListEntry* found = nullptr;
    if (!NameListSearch(name, list, static_cast<int32_t>(count), &found)) return false;
    for (uint32_t i = found->Position; i < count && std::strcmp(list[i]->Name, name) == 0; ++i)
        if (list[i] != own) return true;
    return false;
}

inline void FindFreeName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                         const char* base, NameListEntry* own, NameListEntry** list, uint32_t count) {
    while (TakenByOther(candidate, own, list, count)) MakeNumberedName(counter, width, number, pad, candidate, base);
}

// The full master list, sorted; false without memory (what was built stays
// in the builder).
inline bool MasterList(Builder& b) {
    HierarchyListEntry* scene = nullptr;
    auto* first = static_cast<ObjectRecord*>(gHost->ObjectRoot.Next);
    const uint32_t n = GetHierarchyList(first, &scene);
    if (!scene && CountObjectHierarchy(first) > 0) return false;
    bool ok = true;
    for (uint32_t i = 0; i < n && ok; ++i) {
        ObjectRecord* object = scene[i].Object;
        if (!object) continue;
        if (!object->Name) QY_ObjectRename(object, "(noname)");
        ok = object->Name && Add(&b, object->Name, object, 1, object, NAME_SOURCE_RECORD);
    }
    FreeHierarchyList(&scene);
    if (!ok || !VisitMasterNames(nullptr, 0, NAME_MASK_ALL & ~NAME_MASK_ITEMS, Add, &b)) return false;
    SortNameList(b.list, static_cast<int32_t>(b.count));
    return true;
}

inline int32_t CreateObjectName2(char* name, uint32_t flags) {
    if (!name) return 0;
    QY_StringMakeLegalName(name);
    char candidate[kNameBufferSize], base[kNameBufferSize], number[16], pad[kNameBufferSize];
    std::snprintf(candidate, sizeof candidate, "%s", name);
    std::snprintf(base, sizeof base, "%s", candidate);
    uint32_t counter = 0, width = 0;
    if (flags & NAME_FLAG_SUFFIX) ApplyNameSuffixRule(base, &width);
    Builder b;
    if (!MasterList(b)) {
        FreeNameList(&b.list, b.count);
        return -1;
    }
    if (b.count > 0) {
        NameListEntry own{};
        own.Name = base;
        FindFreeName(&counter, &width, number, pad, candidate, base, &own, b.list, b.count);
    }
    FreeNameList(&b.list, b.count);
    if ((flags & NAME_FLAG_WRITE) && counter) std::memcpy(name, candidate, std::strlen(candidate) + 1);
    return static_cast<int32_t>(counter);
}

inline int32_t CreateObjectNameExclude(char* name, uint32_t flags) {
    if (!name) return 0;
    QY_StringMakeLegalName(name);
    char candidate[kNameBufferSize];
    std::snprintf(candidate, sizeof candidate, "%s", name);
    uint32_t ignored = 0;
    if (flags & NAME_FLAG_SUFFIX) ApplyNameSuffixRule(name, &ignored);
    Builder b;
    if (MasterList(b)) {
        NameListEntry* found = nullptr;
        if (NameListSearch(candidate, b.list, static_cast<int32_t>(b.count), &found)) {
            char base[kNameBufferSize], number[16], pad[kNameBufferSize];
            std::snprintf(base, sizeof base, "%s", candidate);
            uint32_t counter = 0, width = 0;
            ApplyNameSuffixRule(base, &width);
            FindFreeName(&counter, &width, number, pad, candidate, base, found, b.list, b.count);
        }
    }
    FreeNameList(&b.list, b.count);
    if (flags & NAME_FLAG_WRITE) std::memcpy(name, candidate, std::strlen(candidate) + 1);
    return 0;
}

}  // namespace names_today
