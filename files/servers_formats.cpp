// Format lists made from the servers' extension pairs: the filter texts of
// the file dialogs and the list of object import formats.
#include <algorithm>
#include <cstring>
#include <string>
#include "files/filter_writer.h"
#include "files/servers.h"
#include "mode/host.h"
#include "mode/mode_globals.h"

namespace {

// The filters' own texts.
constexpr const char* kLabelAll = "All";
constexpr const char* kLabelImages = "Images";
constexpr const char* kLabelObjects = "Objects";
constexpr const char* kLabelScenes = "Scenes";
constexpr const char* kLabelMotions = "Motions";
constexpr const char* kNoList = "(none)";
// Closes a summary that got no extension: "Images" + " (" + "none)" reads "Images (none)".
constexpr const char* kNoneClose = "none)";
constexpr const char* kSummaryOpen = " (";
constexpr const char* kPatternStart = "*.";
constexpr const char* kPatternSeparator = ";";
constexpr const char* kSummarySeparator = ",";

const char* Text(const char* s) { return s ? s : ""; }

// strcmp promises only the sign of its result, so it is brought to -1, 0 or 1 here.
int32_t Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Bytes compared as unsigned values; a missing text compares as "".
int32_t CompareTexts(const char* a, const char* b) { return Sign(std::strcmp(Text(a), Text(b))); }

int32_t CompareEntryExtensions(const FormatListEntry* a, const FormatListEntry* b) {
    return CompareTexts(a->Extension, b->Extension);
}
int32_t CompareEntryDescriptions(const FormatListEntry* a, const FormatListEntry* b) {
    return CompareTexts(a->Description, b->Description);
}

// One shared bit is enough. Entries made without an owner, as in BuildObjectImportFormats, match
// no mask.
bool MatchesMask(const FormatListEntry* entry, uint32_t mask) {
    return entry->Server && (entry->Server->Type & mask) != 0;
}

// Calls out(run, index) for the first entry of each run of equal neighbours and turns *count from
// entries into runs. Only neighbours are compared, so the list must be sorted first. Extensions
// iff, jpg, jpg, png give out(0,0), out(1,1), out(2,3) and a count of 3.
template <class Same, class Out>
int32_t FirstOfRuns(FormatListEntry** list, int32_t* count, Same same, Out out) {
    // A null list or a count below 1 gives zero runs and still reports success; out is not called.
    if (!list || *count < 1) {
        *count = 0;
        return 1;
    }
    int32_t runs = 0;
    for (int32_t i = 0; i < *count; i++)
        if (i == 0 || !same(list[i - 1], list[i])) out(runs++, i);
    *count = runs;
    return 1;
}

bool SameExtension(const FormatListEntry* a, const FormatListEntry* b) { return CompareEntryExtensions(a, b) == 0; }
bool SameEntry(const FormatListEntry* a, const FormatListEntry* b) {
    return CompareEntryExtensions(a, b) == 0 && CompareEntryDescriptions(a, b) == 0;
}

// One filter text to write: the buffer and its full size, the server type bits it accepts and the
// word its summary starts with.
struct FilterTarget {
    char* Buffer;
    int32_t Size;
    uint32_t Mask;
    const char* Label;
};

// One direction's filters from its active servers; false when memory ran
// out (the error box was shown).
bool BuildDirectionFilters(const FileIOServer* first, const FilterTarget* targets, int targetCount) {
    FormatListEntry** list = AllocateFormatList();
    if (!list) return false;
    int32_t count = 0;
    bool ok = true;
    // Inactive servers add nothing. Each entry points back at its server because MatchesMask reads
    // the type from there. A failure ends the loop, and the texts then stay as BuildFileFilters
    // emptied them.
    for (const FileIOServer* s = first; s && ok; s = s->Next)
        if (s->Flags & SERVER_ACTIVE) ok = AddServerFormats(list, &count, s, const_cast<FileIOServer*>(s)) != 0;
    if (ok) {
        // One sorted list serves all the targets; BuildFileFilter relies on the order to find
        // equal entries side by side.
        SortFormatList(list, count);
        for (int i = 0; i < targetCount; i++)
            BuildFileFilter(list, targets[i].Buffer, targets[i].Size, count, targets[i].Mask, targets[i].Label);
    }
    // The filter texts are copies, so the list can go on success and on failure alike.
    FreeFormatList(&list);
    return ok;
}

}  // namespace

// Unused slots stay null, and FreeFormatList counts entries up to the first null slot.
FormatListEntry** AllocateFormatList() {
    auto* list = static_cast<FormatListEntry**>(HostAllocBlock(FORMAT_LIST_SLOTS, sizeof(FormatListEntry*)));
    if (!list) ReportOutOfMemory();
    return list;
}

// Walks the server's parallel Extensions and Descriptions arrays. A server without extensions is a
// success that adds nothing, and a missing description is allowed. Entries already in the list
// stay there on failure, for the caller to release.
int32_t AddServerFormats(FormatListEntry** list, int32_t* count, const FileIOServer* server, FileIOServer* owner) {
    if (!list || !server->Extensions) return 1;
    // A full list also ends the loop with success; the remaining extensions are dropped without a
    // message.
    for (int32_t i = 0; i < server->ExtensionCount && *count < FORMAT_LIST_MAX_ENTRIES; i++) {
        const char* extension = server->Extensions[i];
        // A null extension ends the array early: a count of 3 with a null at index 2 adds two
        // entries.
        if (!extension) break;
        const char* description = server->Descriptions ? server->Descriptions[i] : nullptr;
        auto* entry = static_cast<FormatListEntry*>(HostAllocBlock(1, sizeof(FormatListEntry)));
        if (entry) {
            entry->Server = owner;
            entry->Extension = HostStrDup(extension);
            if (description) entry->Description = HostStrDup(description);
        }
        // An entry goes into the list complete or not at all. A null Description counts as a
        // failure only when the server had a text to copy.
        if (!entry || !entry->Extension || (description && !entry->Description)) {
            if (entry) {
                HostFreeBlock(entry->Extension);
                HostFreeBlock(entry->Description);
                HostFreeBlock(entry);
            }
            ReportOutOfMemory();
            return 0;
        }
        list[(*count)++] = entry;
    }
    return 1;
}

// Emptied slots become null, so after a release in the middle FreeFormatList would stop at the gap
// and miss the entries behind it.
void FreeFormatEntries(FormatListEntry** list, int32_t first, int32_t count) {
    for (int32_t i = first; i < first + count; i++) {
        FormatListEntry* entry = list[i];
        if (!entry) continue;
        HostFreeBlock(entry->Extension);
        HostFreeBlock(entry->Description);
        HostFreeBlock(entry);
        list[i] = nullptr;
    }
}

void FreeFormatList(FormatListEntry*** list) {
    if (!list || !*list) return;
    FormatListEntry** entries = *list;
    int32_t count = 0;
    while (entries[count]) count++;
    FreeFormatEntries(entries, 0, count);
    HostFreeBlock(entries);
    // Servers still read the global block during their shutdown.
    *list = nullptr;
}

// The arguments are addresses of list slots, not entries, in the manner of qsort; that is why
// SortFormatList passes &a and &b.
int32_t CompareFormatExtensions(const void* a, const void* b) {
    return CompareEntryExtensions(*static_cast<FormatListEntry* const*>(a), *static_cast<FormatListEntry* const*>(b));
}

int32_t CompareFormatDescriptions(const void* a, const void* b) {
    return CompareEntryDescriptions(*static_cast<FormatListEntry* const*>(a),
                                    *static_cast<FormatListEntry* const*>(b));
}

void SortFormatList(FormatListEntry** list, int32_t count) {
    if (!list || count < 2) return;
    // Stable, so that entries equal in both texts keep their chain order and
    // the filters are the same from run to run.
    std::stable_sort(list, list + count, [](const FormatListEntry* a, const FormatListEntry* b) {
        // Extension first, description on a tie: (jpg, B), (iff, Z), (jpg, A) becomes (iff, Z),
        // (jpg, A), (jpg, B). FirstOfRuns depends on this order.
        int32_t byExtension = CompareFormatExtensions(&a, &b);
        return byExtension < 0 || (byExtension == 0 && CompareFormatDescriptions(&a, &b) < 0);
    });
}

// Copies pointers, not entries, so each entry kept in out must be freed through one of the two
// arrays only. The out array needs room for *count pointers, as every extension may differ.
int32_t UniqueFormatsByExtension(FormatListEntry** list, FormatListEntry** out, int32_t* count) {
    return FirstOfRuns(list, count, SameExtension, [&](int32_t run, int32_t i) { out[run] = list[i]; });
}

// Gives list indexes where UniqueFormatsByExtension gives the entries themselves.
int32_t FirstFormatPerExtension(FormatListEntry** list, int32_t* out, int32_t* count) {
    return FirstOfRuns(list, count, SameExtension, [&](int32_t run, int32_t i) { out[run] = i; });
}

// Entries with the same extension but different descriptions start separate runs here.
int32_t FirstFormatPerEntry(FormatListEntry** list, int32_t* out, int32_t* count) {
    return FirstOfRuns(list, count, SameEntry, [&](int32_t run, int32_t i) { out[run] = i; });
}

// Writes the summary pair for the mask, then one pair per distinct format. The list has to be
// sorted by SortFormatList. With a count of 0 the buffer is not touched.
void BuildFileFilter(FormatListEntry** list, char* buffer, int32_t size, int32_t count, uint32_t mask,
                     const char* label) {
    if (count <= 0) return;
    // Sized for the worst case, where every entry starts a run; both passes below use it in turn.
    auto* runs = static_cast<int32_t*>(HostAllocBlock(count, sizeof(int32_t)));
    if (!runs) {
        ReportOutOfMemory();
        return;
    }
    if (!buffer || size <= 0) {
        HostFreeBlock(runs);
        return;
    }
    if (!list) {
        // Cut to leave room for the terminator: a size of 4 copies three characters, "(no".
        size_t n = std::min<size_t>(std::strlen(kNoList), size - 1);
        std::memcpy(buffer, kNoList, n);
        buffer[n] = '\0';
        HostFreeBlock(runs);
        return;
    }
    std::memset(buffer, 0, size);
    FilterWriter writer(buffer, size);

    // The summary and its pattern: one extension per run, the run's first
    // entry deciding its kind. Extensions that no longer fit are left out.
    int32_t runCount = count;
    FirstFormatPerExtension(list, runs, &runCount);
    std::string summary = std::string(label ? label : kLabelAll) + kSummaryOpen;
    std::string pattern;
    bool any = false;
    for (int32_t r = 0; r < runCount; r++) {
        const FormatListEntry* entry = list[runs[r]];
        if (!entry->Extension || !MatchesMask(entry, mask)) continue;
        std::string nextSummary = summary + (any ? kSummarySeparator : "") + kPatternStart + entry->Extension;
        std::string nextPattern = pattern + kPatternStart + entry->Extension + (r + 1 < runCount ? kPatternSeparator : "");
        // The longer texts are built aside and tested with their closing bracket, so a failed test
        // leaves the last versions that fit. The loop then ends, even if a shorter extension
        // follows. With iff and jpg as the only runs, both images, the result is "Images
        // (*.iff,*.jpg)" and "*.iff;*.jpg".
        if (!writer.Fits(nextSummary + ")", nextPattern)) break;
        summary = std::move(nextSummary);
        pattern = std::move(nextPattern);
        any = true;
    }
    summary += any ? ")" : kNoneClose;
    writer.AddPair(summary, pattern);

    // One pair per distinct (extension, description); pairs that do not fit
    // are left out.
    int32_t entryCount = count;
    // Starts again from the full count, since the first pass reduced its own copy to the number of
    // runs. It overwrites the indexes in runs, so the summary must be finished by now.
    FirstFormatPerEntry(list, runs, &entryCount);
    for (int32_t r = 0; r < entryCount; r++) {
        const FormatListEntry* entry = list[runs[r]];
        if (!entry->Extension || !MatchesMask(entry, mask)) continue;
        // A description JPEG with extension jpg becomes "JPEG (*.jpg)" and "*.jpg".
        writer.AddPair(std::string(Text(entry->Description)) + " (" + kPatternStart + entry->Extension + ")",
                       std::string(kPatternStart) + entry->Extension);
    }
    HostFreeBlock(runs);
}

void BuildFileFilters(FileIOServerTable* table) {
    if (!fglob) return;
    ModeGlobals& g = *fglob;
    const FilterTarget importTargets[] = {
        {g.ImportFilterAll, sizeof g.ImportFilterAll, 0xF, kLabelAll},
        {g.ImportFilterImages, sizeof g.ImportFilterImages, SERVER_IMPORT_IMAGE, kLabelImages},
        {g.ImportFilterObjects, sizeof g.ImportFilterObjects, SERVER_IMPORT_OBJECT, kLabelObjects},
        {g.ImportFilterScenes, sizeof g.ImportFilterScenes, SERVER_IMPORT_SCENE, kLabelScenes},
        {g.ImportFilterMotions, sizeof g.ImportFilterMotions, SERVER_IMPORT_MOTION, kLabelMotions},
    };
    const FilterTarget exportTargets[] = {
        {g.ExportFilterImages, sizeof g.ExportFilterImages, SERVER_EXPORT_IMAGE, kLabelImages},
        {g.ExportFilterObjects, sizeof g.ExportFilterObjects, SERVER_EXPORT_OBJECT, kLabelObjects},
        {g.ExportFilterScenes, sizeof g.ExportFilterScenes, SERVER_EXPORT_SCENE, kLabelScenes},
        {g.ExportFilterMotions, sizeof g.ExportFilterMotions, SERVER_EXPORT_MOTION, kLabelMotions},
    };
    // Emptied before anything can fail, so an empty chain or lack of memory leaves empty texts and
    // not those of an earlier call.
    for (const FilterTarget& t : importTargets) t.Buffer[0] = '\0';
    for (const FilterTarget& t : exportTargets) t.Buffer[0] = '\0';
    if (!table) return;
    // The 5 and the 4 below are the lengths of the target arrays and must change with them. If the
    // import side runs out of memory, the export side is not tried.
    if (table->ImportHead.Next && !BuildDirectionFilters(table->ImportHead.Next, importTargets, 5)) return;
    if (table->ExportHead.Next) BuildDirectionFilters(table->ExportHead.Next, exportTargets, 4);
}

void BuildObjectImportFormats(FileIOServerTable* table, FormatListEntry*** listOut, int32_t* countOut) {
    *countOut = 0;
    // With no import server the count is 0 and *listOut keeps its value.
    if (!table || !table->ImportHead.Next) return;
    FormatListEntry** list = AllocateFormatList();
    // The list is handed out before it is filled, so that after a later failure FreeFormatList can
    // still release it; the count stays 0 in that case.
    if (!list) return;
    *listOut = list;
    int32_t count = 0;
    // The type must equal SERVER_IMPORT_OBJECT exactly; a server with further type bits is left
    // out. The entries get no owner and so hold no pointer to a server record.
    for (const FileIOServer* s = table->ImportHead.Next; s; s = s->Next)
        if ((s->Flags & SERVER_ACTIVE) && s->Type == SERVER_IMPORT_OBJECT)
            if (!AddServerFormats(list, &count, s, nullptr)) return;  // the list out keeps what was made
    SortFormatList(list, count);
    // One slot more than the entries, so that a null always ends the array for FreeFormatList.
    auto* kept = static_cast<FormatListEntry**>(HostAllocBlock(count + 1, sizeof(FormatListEntry*)));
    if (!kept) {
        ReportOutOfMemory();
        return;
    }
    // A separate copy, because the call reduces it while the loop below still needs the full
    // count.
    int32_t keptCount = count;
    UniqueFormatsByExtension(list, kept, &keptCount);
    // Release what was not kept: the list holds every entry once, the kept
    // array a subset in the same order.
    for (int32_t i = 0, k = 0; i < count; i++) {
        // Walks both arrays in step. For entries A (jpg), B (jpg), C (png), A and C are kept: A
        // matches, B differs from C and is freed, C matches.
        if (k < keptCount && list[i] == kept[k]) {
            k++;
            continue;
        }
        FreeFormatEntries(list, i, 1);
    }
    // Only the array goes; the entries left in it now belong to kept.
    HostFreeBlock(list);
    *listOut = kept;
    *countOut = keptCount;
}
