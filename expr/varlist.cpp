/*
 * Turns the host's tree of variables into name-sorted arrays and looks names up in them by binary
 * search. CreateVariableList drives the build: GetHierarchyListVar counts the hierarchy, allocates
 * and flattens it depth first, then the pointers are copied out, sorted, and numbered through each
 * variable's Index. The count and flatten functions recurse in matching pairs and must follow the
 * same links, because the count sets both the allocation and the thread-local write limit. The
 * searches rely on the order that CompareNames defines, so an array has to be sorted with it
 * first. The arrays only point at the variables, and freeing a list leaves those alone.
 */
#include "expr/varlist.h"
#include <algorithm>
#include <cstring>
#include "mode/host.h"
#include "script/pending.h"

namespace {

int CompareNames(const char* a, const char* b) {
    int c = std::strcmp(a ? a : "", b ? b : "");  // strcmp compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Index of the record named `name` in a sorted array read through get(i); -1 when absent.
template <class Get>
int32_t BinarySearch(const char* name, int32_t count, Get get) {
    // With five entries the first probe is index 2; a greater name moves lo to 3, and the next
    // probe is 3 + (4 - 3) / 2 = 3. Among duplicate names the first one probed wins, which need
    // not be the first in the array.
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const Variable* v = get(mid);
        // A null entry counts as smaller than the name sought, so the search moves right, matching
        // the sort, which puts null entries at the front.
        int c = v ? CompareNames(name, v->Name) : 1;
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

void CountChain(Variable* child, uint32_t* count) {
    for (; child; child = child->Next) {
        *count += 1;
        CountVariableTree(child, count);
    }
}

void FlattenChain(Variable* child, VariableHierarchyEntry* entries, uint32_t* position) {
    for (; child; child = child->Next) FlattenVariableTree(child, entries, position);
}

// Capacity of the array being flattened (writes beyond it are dropped).
// Static TLS: the block is there from load on, and sanitizers scan it with
// the thread (dynamic TLS of a loaded library trips their leak scan).
[[gnu::tls_model("initial-exec")]] thread_local uint32_t gFlattenCapacity = 0;

}  // namespace

int CompareVariableListNames(const Variable* a, const Variable* b) {
    return CompareNames(a ? a->Name : nullptr, b ? b->Name : nullptr);
}

int CompareVariableArrayNames(const Variable* a, const Variable* b) { return CompareVariableListNames(a, b); }

void SortVariableList(Variable** items, int32_t count) {
    if (!items || count < 2) return;
    std::sort(items, items + count,
              [](const Variable* a, const Variable* b) { return CompareVariableListNames(a, b) < 0; });
}

Variable* SearchVariableList(const VariableList* list, const char* name) {
    if (!list || !list->Items || list->Count <= 0 || !name) return nullptr;
    int32_t i = BinarySearch(name, list->Count, [&](int32_t k) { return list->Items[k]; });
    return i < 0 ? nullptr : list->Items[i];
}

int FindVariableIndex(const char* name, Variable* const* items, uint32_t* index, int32_t count) {
    if (!items || count <= 0 || !name) return 0;
    int32_t i = BinarySearch(name, count, [&](int32_t k) { return items[k]; });
    if (i < 0) return 0;
    if (index) *index = items[i]->Index;
    return 1;
}

int FindScriptGlobal(const char* name, const Variable* records, uint32_t* index, int32_t count) {
    if (!records || count <= 0 || !name) return 0;
    int32_t i = BinarySearch(name, count, [&](int32_t k) { return &records[k]; });
    if (i < 0) return 0;
    // The result is the Index stored in the record, not the position i where the search found it.
    if (index) *index = records[i].Index;
    return 1;
}

void FreeVariableList(VariableList** list) {
    if (!list || !*list) return;
    HostFreeBlock((*list)->Items);
    (*list)->Items = nullptr;
    HostFreeBlock(*list);
    *list = nullptr;
}

// Counts descendants only; the caller adds the variable itself. A variable with two children and
// one else child, all childless, adds 3.
void CountVariableTree(Variable* variable, uint32_t* count) {
    if (!variable || !count) return;
    CountChain(variable->FirstChild, count);
    if (variable->Control) CountChain(CodeLineElseFirst(variable->Control), count);
}

void CountVariableHierarchy(Variable* first, uint32_t* count) {
    if (!count) return;
    *count = 0;
    for (Variable* v = first; v; v = v->Next) {
        *count += 1;
        // A chain member that has a parent is still counted but its descendants are not.
        // GetHierarchyListVar skips such a member altogether, so this count is an upper bound on
        // the entries written.
        if (!v->Parent) CountVariableTree(v, count);
    }
}

void FlattenVariableTree(Variable* variable, VariableHierarchyEntry* entries, uint32_t* position) {
    if (!variable || !entries || !position) return;
    // The limit is nonzero only while GetHierarchyListVar runs, so a call from elsewhere writes
    // nothing and leaves the position unchanged.
    if (*position < gFlattenCapacity) {
        entries[*position].Index = *position;
        entries[*position].Var = variable;
        *position += 1;
    }
    // The variable has taken its slot before its descendants are visited, so a parent precedes
    // them: root A with children B and C and else child D gives A, B, C, D at 0 to 3.
    FlattenChain(variable->FirstChild, entries, position);
    if (variable->Control) FlattenChain(CodeLineElseFirst(variable->Control), entries, position);
}

int64_t GetHierarchyListVar(Variable* first, VariableHierarchyEntry** out) {
    if (!out) return 0;
    *out = nullptr;
    uint32_t count = 0;
    CountVariableHierarchy(first, &count);
    if (count == 0) return 0;
    auto* entries = static_cast<VariableHierarchyEntry*>(HostAllocBlock(count + 1ull, sizeof(VariableHierarchyEntry)));
    if (!entries) {
        ReportOutOfMemory();
        return 0;
    }
    uint32_t position = 0;
    gFlattenCapacity = count;
    for (Variable* v = first; v; v = v->Next)
        if (!v->Parent) FlattenVariableTree(v, entries, &position);
    gFlattenCapacity = 0;
    *out = entries;
    // Returns the entries written rather than the count, which may be larger; readers must stop
    // here.
    return position;
}

void FreeHierarchyListVar(VariableHierarchyEntry** entries) {
    if (!entries) return;
    HostFreeBlock(*entries);
    *entries = nullptr;
}

int CompareVariableEntry(const VariableHierarchyEntry* a, const VariableHierarchyEntry* b) {
    return CompareVariableListNames(a ? a->Var : nullptr, b ? b->Var : nullptr);
}

void SortVariableEntries(VariableHierarchyEntry* entries, uint32_t count) {
    if (!entries || count < 2) return;
    std::sort(entries, entries + count, [](const VariableHierarchyEntry& a, const VariableHierarchyEntry& b) {
        return CompareVariableEntry(&a, &b) < 0;
    });
}

int64_t CreateVariableList(VariableList** list, Variable* first) {
    if (!list) return 0;
    if (*list) FreeVariableList(list);
    VariableHierarchyEntry* entries = nullptr;
    int64_t n = GetHierarchyListVar(first, &entries);
    // A chain whose members all have parents still yields an allocated array with nothing written,
    // so the array is freed here as well.
    if (n <= 0 || !entries) {
        FreeHierarchyListVar(&entries);
        return 0;
    }
    auto* made = static_cast<VariableList*>(HostAllocBlock(1, sizeof(VariableList)));
    if (!made) {
        ReportOutOfMemory();
        FreeHierarchyListVar(&entries);
        return 0;
    }
    *list = made;
    // If this allocation fails, *list keeps a record without Items, which SearchVariableList
    // treats as having no match.
    made->Items = static_cast<Variable**>(HostAllocBlock(static_cast<uint64_t>(n), sizeof(Variable*)));
    if (!made->Items) {
        ReportOutOfMemory();
        FreeHierarchyListVar(&entries);
        return 0;
    }
    for (int64_t i = 0; i < n; ++i) made->Items[i] = entries[i].Var;
    made->Count = static_cast<int32_t>(n);
    SortVariableList(made->Items, made->Count);
    // Must follow the sort: Index becomes the variable's position in this list, replacing any
    // earlier value, and it is what FindVariableIndex hands back.
    for (int32_t i = 0; i < made->Count; ++i) made->Items[i]->Index = static_cast<uint32_t>(i);
    FreeHierarchyListVar(&entries);
    return 1;
}

int32_t ListGlobalVariableNames(NameVisitor add, void* context) {
    const VariableList* list = gHost ? gHost->SortedVariables : nullptr;
    if (!add || !list || !list->Items) return 1;
    for (int32_t i = 0; i < list->Count; ++i) {
        Variable* v = list->Items[i];
        // A visitor that gives 0 ends the walk at once, whereas a missing host or list counts as a
        // completed walk and gives 1.
        if (v && !add(context, v->Name, v)) return 0;
    }
    return 1;
}
