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
#include "objects/scene_walk.h"
#include "util/text.h"

namespace {

// Texts of the master name list.
constexpr struct {
    const char* NoName = "(noname)";
} kText;

// The published list's pointer array: its first size; it doubles when full.
constexpr uint32_t kFirstSlots = 101;
// The numbers a naming probe keeps: their first block holds at least this
// many, else as many as the last probe found, since scenes change little
// between namings.
constexpr uint32_t kFirstNumberSlots = 256;
uint32_t gNumberSlotsHint = kFirstNumberSlots;
// The most digits a counter has.
constexpr size_t kCounterDigits = 10;

bool IsGiven(const void* record, ObjectRecord** given, uint32_t givenCount) {
    if (!record || !given) return false;
    for (uint32_t i = 0; i < givenCount; ++i)
        if (given[i] == record) return true;
    return false;
}

bool Fail() {
    ReportOutOfMemory();
    return false;
}

// Makes room for one more element in a host array of `capacity` slots: a
// first block of `first`, then twice the size.
template <class T>
bool MakeRoom(T** array, uint32_t count, uint32_t* capacity, uint32_t first) {
    if (count < *capacity) return true;
    const uint64_t slots = *capacity ? 2ull * *capacity : first;
    auto* grown = static_cast<T*>(HostAllocBlock(slots, sizeof(T)));
    if (!grown) return Fail();
    if (*array) std::memcpy(grown, *array, count * sizeof(T));
    HostFreeBlock(*array);
    *array = grown;
    *capacity = static_cast<uint32_t>(slots);
    return true;
}

// The published list: an entry and a copy of the name for each.
struct ListBuilder {
    NameListEntry*** list;
    uint32_t* count;
    bool full;  // Source and SourceKind are filled
    uint32_t capacity = 0;

    static bool Add(void* context, const char* name, void* item, uint32_t existing, void* source, uint32_t kind) {
        auto* b = static_cast<ListBuilder*>(context);
        if (!MakeRoom(b->list, *b->count, &b->capacity, kFirstSlots)) return false;
        NameListEntry* entry = NewNameListEntry(name, item, existing, b->full ? source : nullptr, b->full ? kind : 0);
        if (!entry) return false;
        (*b->list)[(*b->count)++] = entry;
        return true;
    }
};

// A record without a name is named first, so the list and it agree.
template <class Sink>
[[gnu::always_inline]] inline bool AddRecord(Sink& add, ObjectRecord* object, uint32_t existing) {
    if (!object->Name) QY_ObjectRename(object, kText.NoName);
    if (!object->Name) return false;  // the rename reported it
    return add(object->Name, object, existing, object, NAME_SOURCE_RECORD);
}

// A variable or host function without a name takes none (and must not be
// taken for a failed copy).
template <class Sink, uint32_t kind>
int32_t AddNamed(void* context, const char* name, void* source) {
    if (!name) return 1;
    return (*static_cast<Sink*>(context))(name, nullptr, 1, source, kind) ? 1 : 0;
}

// VisitMasterNames with `add(name, item, existing, source, kind)` inlined:
// a walk over every name in the scene pays no call per item.
template <class Sink>
bool VisitSources(ObjectRecord** given, uint32_t givenCount, uint32_t mask, Sink& add) {
    if (mask & NAME_MASK_ITEMS) {
        // Inlined into the walk, with `add`: the loop makes no call per item.
        auto visit = [&add](ObjectRecord* item) __attribute__((always_inline)) { return AddRecord(add, item, 1); };
        if (!VisitSceneItems(visit)) return false;
        for (uint32_t i = 0; given && i < givenCount; ++i)
            if (given[i] && !AddRecord(add, given[i], 0)) return false;
    }
    if ((mask & NAME_MASK_EFFECTS) && gHost) {
        for (auto* effect = static_cast<HostItem*>(gHost->EffectList); effect; effect = effect->Next) {
            if (IsGiven(effect, given, givenCount) || IsGiven(effect->Data, given, givenCount)) continue;
            if (!effect->Name) ReplaceOwnedText(&effect->Name, kText.NoName);
            if (!effect->Name) return false;
            if (!add(effect->Name, effect, 1, effect, NAME_SOURCE_RECORD)) return false;
        }
    }
    if ((mask & NAME_MASK_VARIABLES) && !ListGlobalVariableNames(AddNamed<Sink, NAME_SOURCE_VARIABLE>, &add))
        return false;
    if ((mask & NAME_MASK_FUNCTIONS) && !ListHostFunctionNames(AddNamed<Sink, NAME_SOURCE_FUNCTION>, &add))
        return false;
    if ((mask & NAME_MASK_SHADERS) && gHost) {
        for (HostItem* entry = gHost->ShaderObjectList; entry; entry = entry->Next) {
            if (!entry->Data || IsGiven(entry->Data, given, givenCount)) continue;
            if (!AddRecord(add, entry->Data, 1)) return false;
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
    if (!VisitMasterNames(given, givenCount, mask, ListBuilder::Add, &b)) return 0;
    if (newEntries) {
        if (newCount) *newCount = givenCount;
        *newEntries = static_cast<NameListEntry**>(HostAllocBlock(givenCount + 1ull, sizeof(NameListEntry*)));
        if (!*newEntries) {
            Fail();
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

// Where a numbered candidate's parts go: `zeros` pad characters before the
// number, and the first `baseLength` characters of the base before "_".
// The candidate always fits the name buffer: the zeros, then the base, give
// way to the number. `width` is the width the number is padded to (0: none).
struct NumberedLayout {
    size_t zeros;
    size_t baseLength;
};
NumberedLayout LayoutNumbered(size_t digits, uint32_t width, size_t baseLength) {
    const size_t limit = kNameBufferSize - 1;
    size_t zeros = width > digits ? width - digits : 0;
    if (zeros > limit - 1 - digits) zeros = limit - 1 - digits;
    return {zeros, std::min(baseLength, limit - 1 - zeros - digits)};
}

// The unique-name probe without a sorted list: the candidates are the name
// itself, then base_1, base_2, ... (MakeNumberedName from counter 0). One
// walk over the sources counts the bearers of the name itself and keeps,
// in one host block, the number n of every name that is the n-th numbered
// candidate; the first free candidate is then the first number missing.
// It answers "taken" exactly as the sorted list's look-ups do.
class CandidateProbe {
public:
    // `base` is `first` or a start of it.
    CandidateProbe(const char* first, const char* base, uint32_t width)
        : first_(first),
          baseLength_(std::strlen(base)),
          width_(width),
          rest_(first + baseLength_),
          uncut_(baseLength_ + 1 + std::max<size_t>(width, kCounterDigits) <= kNameBufferSize - 1) {}
    CandidateProbe(const CandidateProbe&) = delete;
    CandidateProbe& operator=(const CandidateProbe&) = delete;
    ~CandidateProbe() { HostFreeBlock(numbers_); }

    // Walks every source; false without memory (reported) or when a
    // record could not be named.
    bool Walk() {
        if (!VisitSources(nullptr, 0, NAME_MASK_ALL, *this)) return false;
        gNumberSlotsHint = std::max(kFirstNumberSlots, found_ + found_ / 8);
        return true;
    }
    // The counter of the first candidate no other name bears; `own`: one
    // bearer of the name itself does not count. (Should a numbered candidate
    // be the name itself, it is reached only when a second name bears it.)
    uint32_t FirstFree(bool own) {
        if (firstCount_ <= (own ? 1 : 0)) return 0;
        return FirstMissingNumber();
    }
    uint32_t Names() const { return names_; }
    // The sink of the walk: inlined into it, as it runs once per name.
    [[gnu::always_inline]] bool operator()(const char* name, void*, uint32_t, void*, uint32_t) { return Add(name); }

private:
    [[gnu::always_inline]] bool Add(const char* name) {
        ++names_;
        const uint32_t number = uncut_ ? Examine(name) : ExamineCut(name);
        if (!number) return true;
        if (found_ == capacity_ && !MakeRoom(&numbers_, found_, &capacity_, gNumberSlotsHint)) return false;
        numbers_[found_++] = number;
        return true;
    }
    // Counts the name when it is the name itself; n when it is the n-th
    // numbered candidate, else 0; for a base that no number cuts short, so
    // that every numbered candidate is the whole base, "_", the zeros that
    // pad the number to the width, then the number.
    [[gnu::always_inline]] uint32_t Examine(const char* name) {
        // Both the name itself and the candidates begin with the base.
        for (size_t i = 0; i < baseLength_; ++i)
            if (name[i] != first_[i]) return 0;
        const char* tail = name + baseLength_;
        if (tail[0] == rest_[0] && firstCount_ < 2 && std::strcmp(tail, rest_) == 0) ++firstCount_;
        if (tail[0] != '_') return 0;
        const char* zeros = tail + 1;
        const char* digits = zeros;
        while (*digits == '0') ++digits;
        // (A run too long for a counter may wrap the number: it is refused.)
        uint64_t number = 0;
        const char* end = digits;
        for (uint32_t d; (d = static_cast<uint8_t>(*end) - uint32_t{'0'}) <= 9; ++end) number = number * 10 + d;
        const size_t count = static_cast<size_t>(end - digits);
        if (*end != '\0' || count - 1 >= kCounterDigits || number > UINT32_MAX) return 0;
        const size_t padding = width_ > count ? width_ - count : 0;
        return static_cast<size_t>(digits - zeros) == padding ? static_cast<uint32_t>(number) : 0;
    }
    // Examine for any base: a long one gives way to the number. One pass
    // over the name's characters: the base is a start of the name itself, so
    // one common start answers both.
    uint32_t ExamineCut(const char* name) {
        // Every candidate begins with the base's first character, if any.
        if (baseLength_ > 0 && name[0] != first_[0]) return 0;
        size_t common = SIZE_MAX, underscore = SIZE_MAX, length = 0;
        for (char c; (c = name[length]) != '\0'; ++length) {
            if (common == SIZE_MAX && c != first_[length]) common = length;
            if (c == '_') underscore = length;
        }
        if (common == SIZE_MAX) {
            common = length;
            if (first_[length] == '\0' && firstCount_ < 2) ++firstCount_;
        }
        // base_ + "_" + zeros + the number: all digits after the last "_".
        if (underscore == SIZE_MAX || underscore + 1 == length) return 0;
        size_t numberAt = underscore + 1;
        while (numberAt < length && name[numberAt] == '0') ++numberAt;
        const size_t digits = length - numberAt;
        if (digits == 0 || digits > kCounterDigits) return 0;
        uint64_t number = 0;
        for (size_t i = numberAt; i < length; ++i) {
            if (name[i] < '0' || name[i] > '9') return 0;
            number = number * 10 + static_cast<uint64_t>(name[i] - '0');
        }
        if (number > UINT32_MAX) return 0;
        const uint32_t width = width_ != 0 && digits > width_ ? static_cast<uint32_t>(digits) : width_;
        const NumberedLayout at = LayoutNumbered(digits, width, baseLength_);
        if (numberAt - underscore - 1 != at.zeros || underscore != at.baseLength || common < at.baseLength) return 0;
        return static_cast<uint32_t>(number);
    }
    // The smallest number >= 1 not kept: each number n <= found goes to
    // slot n - 1 by swaps in place, so the first slot not holding its own
    // number names the gap. (The names cannot bear more numbers than there
    // are, so the answer is at most found + 1.)
    uint32_t FirstMissingNumber() {
        const uint32_t n = found_;
        for (uint32_t i = 0; i < n; ++i) {
            while (numbers_[i] >= 1 && numbers_[i] <= n && numbers_[numbers_[i] - 1] != numbers_[i])
                std::swap(numbers_[i], numbers_[numbers_[i] - 1]);
        }
        for (uint32_t i = 0; i < n; ++i)
            if (numbers_[i] != i + 1) return i + 1;
        return n + 1;
    }

    const char* first_;
    size_t baseLength_;
    uint32_t width_;
    const char* rest_;  // what follows the base in the name itself
    bool uncut_;        // no candidate cuts the base short
    uint32_t names_ = 0;
    uint32_t firstCount_ = 0;      // bearers of the name itself, at most 2
    uint32_t* numbers_ = nullptr;  // the numbers of the numbered candidates borne
    uint32_t found_ = 0;
    uint32_t capacity_ = 0;
};

// A naming request: the legal name as the first candidate, and the base and
// width of the numbered ones.
struct NameRequest {
    char candidate[kNameBufferSize];
    char base[kNameBufferSize];
    char number[16];
    char pad[kNameBufferSize];
    uint32_t counter = 0;
    uint32_t width = 0;

    NameRequest(const char* name, uint32_t flags) {
        CopyName(candidate, sizeof candidate, name);
        CopyName(base, sizeof base, candidate);
        if (flags & NAME_FLAG_SUFFIX) ApplyNameSuffixRule(base, &width);
    }
    // Probes the names in use; false without memory. With `own`, one bearer
    // of the name itself is the caller's own entry.
    bool Probe(bool own) {
        CandidateProbe probe(candidate, base, width);
        if (!probe.Walk()) return false;
        if (probe.Names() == 0) return true;
        if (uint32_t free = probe.FirstFree(own)) {
            counter = free - 1;
            MakeNumberedName(&counter, &width, number, pad, candidate, base);
        }
        return true;
    }
    void WriteBack(char* name, uint32_t flags) const {
        if ((flags & NAME_FLAG_WRITE) && counter) std::memcpy(name, candidate, std::strlen(candidate) + 1);
    }
};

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

NameListEntry* NewNameListEntry(const char* name, void* item, uint32_t existing, void* source, uint32_t kind) {
    auto* entry = static_cast<NameListEntry*>(HostAllocBlock(1, sizeof(NameListEntry)));
    if (!entry) {
        Fail();
        return nullptr;
    }
    entry->Name = HostStrDup(name);
    if (!entry->Name) {
        HostFreeBlock(entry);
        Fail();
        return nullptr;
    }
    entry->Item = item;
    entry->Existing = existing;
    entry->Source = source;
    entry->SourceKind = kind;
    return entry;
}

bool VisitMasterNames(ObjectRecord** given, uint32_t givenCount, uint32_t mask, MasterNameSink add, void* context) {
    if (!add) return false;
    auto sink = [add, context](const char* name, void* item, uint32_t existing, void* source, uint32_t kind) {
        return add(context, name, item, existing, source, kind);
    };
    return VisitSources(given, givenCount, mask, sink);
}

void ApplyNameSuffixRule(char* name, uint32_t* width) {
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

void MakeNumberedName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                      const char* base) {
    ++*counter;
    const int length = std::snprintf(number, 16, "%u", *counter);
    if (*width != 0 && static_cast<uint32_t>(length) > *width) *width = static_cast<uint32_t>(length);
    const NumberedLayout at = LayoutNumbered(static_cast<size_t>(length), *width, std::strlen(base));
    std::memset(pad, '0', at.zeros);
    pad[at.zeros] = '\0';
    std::snprintf(candidate, kNameBufferSize, "%.*s_%s%s", static_cast<int>(at.baseLength), base, pad, number);
}

int32_t FindFreeName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                     const char* base, NameListEntry* own, NameListEntry** list, int32_t count) {
    // The own entry alone does not make a name taken; any other entry does.
    while (TakenByOther(candidate, own, list, count)) MakeNumberedName(counter, width, number, pad, candidate, base);
    return 0;
}

int32_t DetermineObjectName(char* name, uint32_t flags, NameListEntry** list, int32_t count, NameListEntry* own) {
    if (!name) return 0;
    NameRequest r(name, flags);
    FindFreeName(&r.counter, &r.width, r.number, r.pad, r.candidate, r.base, own, list, count);
    // An unchanged name is left as it is (also when longer than a candidate).
    r.WriteBack(name, flags);
    return static_cast<int32_t>(r.counter);
}

int32_t CreateObjectName2(char* name, uint32_t flags) {
    if (!name) return 0;
    QY_StringMakeLegalName(name);
    NameRequest r(name, flags);
    // Every name in use is taken, the item's present name included. Without
    // memory the name is not "free": the caller abandons the naming.
    if (!r.Probe(false)) return -1;
    r.WriteBack(name, flags);
    return static_cast<int32_t>(r.counter);
}

int32_t CreateObjectNameExclude(char* name, uint32_t flags) {
    if (!name) return 0;
    QY_StringMakeLegalName(name);
    char candidate[kNameBufferSize];
    CopyName(candidate, sizeof candidate, name);
    uint32_t ignored = 0;
    if (flags & NAME_FLAG_SUFFIX) ApplyNameSuffixRule(name, &ignored);
    // One bearer of the name counts as the item's own: the name changes only
    // when a second entry bears it. Without memory it stays.
    NameRequest r(candidate, NAME_FLAGS);
    if (r.Probe(true)) r.WriteBack(candidate, NAME_FLAGS);
    // The legal name goes back whole, not cut before its suffix.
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
