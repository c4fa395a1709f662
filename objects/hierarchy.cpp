// Flat views of the item hierarchy, look-ups by name, the current item,
// selection by name pattern and renaming of the matching items.
#include <cstdio>
#include <cstring>
#include "host/arg.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"
#include "objects/scene_walk.h"
#include "ui/item_template.h"
#include "util/messages.h"
#include "util/text.h"

namespace {

// Texts of the look-ups, selection, renaming and the hierarchy dump.
constexpr struct {
    const char* DuplicateLine1 = "Duplicate names may not be used for";
    const char* DuplicateLine2 = "objects, functions, expressions or effects.";
    const char* Blank = " ";
    const char* Quoted = "'%s'";
    const char* DuplicateLine5 = "Already exists.";
    const char* DuplicateLine6 = "Do you want to rename this object as:";
    const char* DumpName = "%s\n";
    const char* DumpParent = "PARENT:   %s\n";
    const char* DumpChildCount = "CHILDREN: %d\n";
    // Also printed with "(none)" for an item without children, in place of the count line.
    const char* DumpChild = "CHILDREN: %s\n";
    const char* DumpPrev = "PREV:     %s\n";
    const char* DumpNext = "NEXT:     %s\n";
    const char* DumpGoal = "GOAL:     %s\n";
    const char* DumpEnd = "\n";
    const char* None = "(none)";
    const char* CameraName = "Camera";
    const char* DrawSmooth = "Smooth";
    const char* SkeletonInfo = "SkeletonInfo";
    const char* NumBones = "NumBones";
    const char* SkeletonFlags = "SkeletonFlags";
    const char* EditMode = "EditMode";
} kText;

// Interface refresh flags the selection and rename flows send.
constexpr uint64_t kRefreshBegin = 0x80000;
constexpr uint64_t kRefreshCurrent = 0xC000;
constexpr uint64_t kRefreshEnd = 0x20000;
constexpr uint64_t kRefreshRenamed = 0x8C420;
// The rename event: object events slot, "name changed" code.
constexpr int32_t kObjectEventSlot = 11;
constexpr uint64_t kObjectRenamed = 0x10;
// Selection state bits that keep an item out of name selection.
constexpr uint32_t kUnselectable = 0x3;

void Refresh(uint64_t flags) {
    if (UpdateQYInterface) UpdateQYInterface(flags);
}

// Gives the refresh flags that the change of item calls for; callers combine them with
// kRefreshCurrent.
uint64_t MakeCurrent(ObjectRecord* object) { return ChangeObject ? ChangeObject(object) : 0; }

const char* NameOrNone(const ObjectRecord* object) {
    return object && object->Name ? object->Name : kText.None;
}

// Folds only A to Z. Other bytes, accented letters among them, must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Both texts must have n readable characters. With n = 0 the answer is true, so an empty pattern
// matches.
bool EqualIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A missing name equals nothing, not even another missing name.
bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

uint32_t BuildList(uint32_t count, ObjectRecord* first, HierarchyListEntry** out) {
    *out = nullptr;
    if (count == 0) return 0;
    // The extra entry is room for the end of the list, where GetObjectPointerFromIndex2 expects a
    // NULL Object.
    auto* list = static_cast<HierarchyListEntry*>(HostAllocBlock(count + 1ull, sizeof(HierarchyListEntry)));
    if (!list) {
        ReportOutOfMemory();
        return 0;
    }
    *out = list;
    // The list is sized for the counted chain: a first item off that chain
    // fills no further than the room there is.
    uint32_t counter = 0;
    // Only parentless items start a tree; the others are reached through their parent's
    // FirstChild. The counter can therefore end below the room allocated, and it is the counter
    // that callers get as the length.
    for (ObjectRecord* item = first; item; item = item->Next)
        if (!item->Parent) FlattenObjectTree(item, list, count, &counter);
    return counter;
}

// The scene's hierarchy list; count 0 and NULL when the scene is empty.
uint32_t SceneList(HierarchyListEntry** out) { return GetHierarchyList(FirstObject(), out); }

// The caller frees the array with HostFreeBlock.
ObjectRecord** MatchArray() {
    auto* array = static_cast<ObjectRecord**>(HostAllocBlock(kMatchArraySize, sizeof(ObjectRecord*)));
    if (!array) ReportOutOfMemory();
    return array;
}

void FilterName(char* name) {
    if (fglob && fglob->ItemNameFilter == 1)
        QY_StringMakeLegalName(name);
    else
        SpacesToUnderScores(name);
}

bool BaseNameMatching() { return fglob && fglob->BaseName == 1; }

void CopyBounded(char* destination, size_t size, const char* text) {
    std::snprintf(destination, size, "%s", text ? text : "");
}

}  // namespace

// The old name is copied into the argument list before the rename, because the event has to carry
// it and the object no longer holds it afterwards. Success is judged by comparing the object's
// name with newName, so renaming to the same name also counts and is announced.
bool RenameObjectAnnounced(ObjectRecord* object, const char* newName) {
    if (!object || !newName) return false;
    HostArgList* list = NewSingleArgList(QY_ARG_STRING);
    if (!list || !SetArgListText(list, object->Name)) {
        FreeSingleArgList(list);
        return false;
    }
    QY_ObjectRename(object, newName);
    // A rename that found no memory announces nothing.
    const bool renamed = object->Name && std::strcmp(object->Name, newName) == 0;
    if (renamed) {
        HostEvent event = ArgListEvent(list);
        if (NotifyModes) NotifyModes(&event, object, kObjectEventSlot, kObjectRenamed);
    }
    // The event points into this list, so it may be freed only after NotifyModes has returned.
    FreeSingleArgList(list);
    if (renamed) Refresh(kRefreshRenamed);
    return renamed;
}

// Writes an item before its children, depth first. If A has children B and C, and B has child D,
// the order is A 0, B 1, D 2, C 3. Index equals the position in the list, and entries beyond the
// capacity are dropped.
void FlattenObjectTree(ObjectRecord* item, HierarchyListEntry* list, uint32_t capacity, uint32_t* counter) {
    if (!item || *counter >= capacity) return;
    list[*counter].Index = *counter;
    list[*counter].Object = item;
    ++*counter;
    for (ObjectRecord* child = item->FirstChild; child; child = child->Next)
        FlattenObjectTree(child, list, capacity, counter);
}

// Counts the descendants without the item itself: 3 for an A with children B and C where B has
// child D.
uint32_t CountObjectTree(ObjectRecord* item) {
    uint32_t count = 0;
    if (!item) return 0;
    for (ObjectRecord* child = item->FirstChild; child; child = child->Next) count += 1 + CountObjectTree(child);
    return count;
}

// Must count at least what FlattenObjectTree writes for the same chain, since the list is sized by
// it. A parentless item adds 1 plus its descendants, so an A with three descendants gives 4. An
// item with a parent adds only itself.
uint32_t CountObjectHierarchy(ObjectRecord* first) {
    uint32_t count = 0;
    for (ObjectRecord* item = first; item; item = item->Next) {
        ++count;
        if (!item->Parent) count += CountObjectTree(item);
    }
    return count;
}

// The room is sized for the whole scene, whatever item first is; the returned count covers only
// what was reached from first.
uint32_t GetHierarchyList(ObjectRecord* first, HierarchyListEntry** out) {
    if (!out) return 0;
    return BuildList(CountObjectHierarchy(FirstObject()), first, out);
}

// Sizes the list from the chain behind head, leaving head itself uncounted. A NULL head gives an
// empty list.
uint32_t GetHierarchyList2(ObjectRecord* first, HierarchyListEntry** out, ObjectRecord* head) {
    if (!out) return 0;
    return BuildList(head ? CountObjectHierarchy(head->Next) : 0, first, out);
}

void FreeHierarchyList(HierarchyListEntry** list) {
    if (!list) return;
    HostFreeBlock(*list);
    *list = nullptr;
}

// Leaves 0xFFFFFFFF in index when the object is not listed, so callers must test for that before
// using it.
void FindHierarchyMatch(HierarchyListEntry* list, int32_t count, ObjectRecord* object, uint32_t* index) {
    if (!index) return;
    *index = 0xFFFFFFFF;
    if (!object || !list || count < 1) return;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].Object == object) {
            *index = list[i].Index;
            return;
        }
    }
}

// The comparison is case-sensitive, and with duplicate names the first in list order wins.
int32_t FindObjectPointerFromHList(const char* name, ObjectRecord** out, HierarchyListEntry* list, int32_t count) {
    if (!out) return 0;
    *out = nullptr;
    if (!list || count < 1) return 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].Object && SameName(list[i].Object->Name, name)) {
            *out = list[i].Object;
            return 1;
        }
    }
    return 0;
}

// The result comes only through out: the return value is 0 whether or not an item was found, so
// test the pointer.
int32_t GetObjectPointerFromIndex(ObjectRecord** out, int32_t index) {
    if (!out) return 0;
    *out = nullptr;
    // Without this test a negative index would turn into a huge unsigned one in the comparison
    // below.
    if (index < 0) return 0;
    HierarchyListEntry* list = nullptr;
    uint32_t count = SceneList(&list);
    if (list && static_cast<uint32_t>(index) < count) *out = list[index].Object;
    FreeHierarchyList(&list);
    return 0;
}

// Takes no count, so it walks to the first NULL Object to learn the length; the list must end with
// such an entry. As in GetObjectPointerFromIndex, the return value is 0 in every case.
int32_t GetObjectPointerFromIndex2(ObjectRecord** out, HierarchyListEntry* list, int32_t index) {
    if (!out) return 0;
    *out = nullptr;
    if (!list || index < 0) return 0;
    int32_t count = 0;
    while (list[count].Object) ++count;
    if (index < count) *out = list[index].Object;
    return 0;
}

// Builds and frees a whole list for each call, so for many names it is cheaper to build one and
// use FindObjectPointerFromHList. The result points at the scene's object, not into the freed
// list.
int32_t FindObjectPointer(const char* name, ObjectRecord** out) {
    if (!out) return 0;
    *out = nullptr;
    HierarchyListEntry* list = nullptr;
    uint32_t count = SceneList(&list);
    int32_t found = FindObjectPointerFromHList(name, out, list, static_cast<int32_t>(count));
    FreeHierarchyList(&list);
    return found;
}

// Matches without regard to case. With base name matching "arm" finds "ArmLeft" but not "LeftArm";
// otherwise it finds both, and "ArmArm" is stored twice, once per position. Callers must cope with
// such repeats.
int32_t FindObjectPointerList(const char* pattern, ObjectRecord** out, int32_t maximum) {
    if (!pattern || !out || maximum < 1) return 0;
    HierarchyListEntry* list = nullptr;
    uint32_t count = SceneList(&list);
    const size_t patternLength = std::strlen(pattern);
    const bool atStart = BaseNameMatching();
    int32_t stored = 0;
    for (uint32_t i = 0; i < count && stored < maximum; ++i) {
        ObjectRecord* object = list[i].Object;
        if (!object || !object->Name) continue;
        const size_t nameLength = std::strlen(object->Name);
        // Keeps the comparison at the start from reading beyond the end of a shorter name.
        if (nameLength < patternLength) continue;
        if (atStart) {
            if (EqualIgnoringCase(object->Name, pattern, patternLength)) out[stored++] = object;
            continue;
        }
        // The maximum is tested again here because one name can fill several slots: an empty
        // pattern matches "ab" at positions 0, 1 and 2.
        for (size_t at = 0; at + patternLength <= nameLength && stored < maximum; ++at)
            if (EqualIgnoringCase(object->Name + at, pattern, patternLength)) out[stored++] = object;
    }
    FreeHierarchyList(&list);
    return stored;
}

int32_t FindEffectByName(const char* name, HostItem** out) {
    if (!out) return 0;
    *out = nullptr;
    // A zero item or effect count ends the search before the list is touched.
    if (!gHost || !gHost->ItemCount || !gHost->EffectCount) return 0;
    for (auto* effect = static_cast<HostItem*>(gHost->EffectList); effect; effect = effect->Next) {
        if (SameName(effect->Name, name)) {
            *out = effect;
            return 1;
        }
    }
    return 0;
}

int32_t FindShaderObjectByName(const char* name, ObjectRecord** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!gHost) return 0;
    for (HostItem* entry = gHost->ShaderObjectList; entry; entry = entry->Next) {
        // The name compared belongs to the object behind the entry, so entries without Data are
        // passed over.
        if (entry->Data && SameName(entry->Data->Name, name)) {
            *out = entry->Data;
            return 1;
        }
    }
    return 0;
}

ObjectRecord* CurrentObject() { return gHost && gHost->CurrentItem ? gHost->CurrentItem->Data : nullptr; }

// The three refreshes form a bracket: begin, the change itself, end. ChangeObject runs while the
// second argument is worked out, hence after the begin flag was sent.
void SetCurrentObject(ObjectRecord* object) {
    Refresh(kRefreshBegin);
    Refresh(MakeCurrent(object) | kRefreshCurrent);
    Refresh(kRefreshEnd);
}

void DeselectAllItems() {
    if (!gHost) return;
    // The walk starts at the root embedded in the host structure, so the root's own mark is
    // cleared too.
    for (HostItem* item = &gHost->ItemRoot; item; item = item->Next) item->Selected = 0;
}

void SelectObjectItem(ObjectRecord* object) {
    // A SelectState of 1, 2 or 3 blocks the selection, as either low bit is enough; 4 does not.
    if (!object || !object->Item || (object->SelectState & kUnselectable)) return;
    object->Item->Selected = 1;
    // Only bit 0 of each ancestor's ListState is cleared, so 5 becomes 4 and the other bits
    // survive.
    for (ObjectRecord* up = object->Parent; up; up = up->Parent) up->ListState &= ~1u;
}

// The first match becomes the current item. Objects listed twice do no harm, since marking them
// again changes nothing.
void SelectItems(const char* pattern, int32_t additive) {
    ObjectRecord** matches = MatchArray();
    if (!matches) return;
    int32_t count = FindObjectPointerList(pattern, matches, kMatchArraySize);
    if (count > 0) {
        if (!additive) DeselectAllItems();
        for (int32_t i = 0; i < count; ++i) SelectObjectItem(matches[i]);
        Refresh(kRefreshBegin);
        Refresh(MakeCurrent(matches[0]) | kRefreshCurrent);
    } else {
        // Without a match the selection is emptied even when additive is set, and the current item
        // stays as it is.
        DeselectAllItems();
        Refresh(kRefreshBegin);
        Refresh(kRefreshCurrent);
    }
    Refresh(kRefreshEnd);
    HostFreeBlock(matches);
}

// With base name matching only the leading pattern is exchanged: "arm" to "Leg" turns "ArmLeft"
// into "LegLeft". Otherwise the whole name becomes the new text, so a second match normally
// collides with the first and needs a numbered or otherwise different name. The last parameter is
// ignored.
void RenameObjects(const char* pattern, const char* newText, int32_t) {
    ObjectRecord** matches = MatchArray();
    if (!matches) return;
    const int32_t count = FindObjectPointerList(pattern, matches, kMatchArraySize);
    const bool atStart = BaseNameMatching();
    const size_t patternLength = pattern ? std::strlen(pattern) : 0;
    for (int32_t i = 0; i < count && matches[i]; ++i) {
        ObjectRecord* object = matches[i];
        // A name that holds the pattern twice is listed twice: rename it once.
        bool seen = false;
        for (int32_t j = 0; j < i && !seen && !atStart; ++j) seen = matches[j] == object;
        if (seen) continue;

        char name[1024];
        if (atStart) {
            // A match at the start means the name is at least as long as the pattern, so this
            // points at the remainder or at the terminator.
            const char* rest = object->Name ? object->Name + patternLength : "";
            std::snprintf(name, sizeof name, "%s%s", newText ? newText : "", rest);
        } else {
            CopyBounded(name, sizeof name, newText);
        }
        FilterName(name);
        char filtered[1024];
        // CreateObjectName2 works on name itself, so the wanted text is kept aside for the
        // question, which quotes both.
        CopyBounded(filtered, sizeof filtered, name);
        const int32_t tried = CreateObjectName2(name, NAME_FLAGS);
        if (tried < 0) break;  // no memory: the naming is abandoned
        if (tried > 0) {
            // The largest text has 1023 characters; two quotes and the terminator bring it to
            // 1026, which fits.
            char quotedOld[1040], quotedNew[1040];
            std::snprintf(quotedOld, sizeof quotedOld, kText.Quoted, filtered);
            std::snprintf(quotedNew, sizeof quotedNew, kText.Quoted, name);
            // The 8 must equal the number of texts that follow. A refusal ends the whole run, not
            // just this item, and renames already made stay.
            if (!ConfirmMessage(CONFIRM_QUESTION, 8, kText.DuplicateLine1, kText.DuplicateLine2, kText.Blank,
                                quotedOld, kText.DuplicateLine5, kText.DuplicateLine6, quotedNew, kText.Blank))
                break;
        }
        if (!RenameObjectAnnounced(object, name)) break;
    }
    HostFreeBlock(matches);
}

// Opening with "wb" replaces an earlier dump. When the file cannot be opened, nothing is built or
// written.
void FileDumpHierarchy() {
    FILE* file = std::fopen(kHierarchyDumpFile, "wb");
    if (!file) return;
    HierarchyListEntry* list = nullptr;
    uint32_t count = SceneList(&list);
    for (uint32_t i = 0; i < count; ++i) {
        ObjectRecord* object = list[i].Object;
        std::fprintf(file, kText.DumpName, NameOrNone(object));
        std::fprintf(file, kText.DumpParent, NameOrNone(object ? object->Parent : nullptr));
        if (object && object->FirstChild) {
            std::fprintf(file, kText.DumpChildCount, object->ChildCount);
            for (ObjectRecord* child = object->FirstChild; child; child = child->Next)
                std::fprintf(file, kText.DumpChild, NameOrNone(child));
        } else {
            std::fprintf(file, kText.DumpChild, kText.None);
        }
        // These are the object's own sibling links, which can differ from its neighbours in the
        // dump's depth-first order.
        std::fprintf(file, kText.DumpPrev, NameOrNone(object ? object->Prev : nullptr));
        std::fprintf(file, kText.DumpNext, NameOrNone(object ? object->Next : nullptr));
        std::fprintf(file, kText.DumpGoal, NameOrNone(object ? object->Goal : nullptr));
        std::fputs(kText.DumpEnd, file);
    }
    std::fclose(file);
    FreeHierarchyList(&list);
}

// The width comes from number + offset, the digits from k + offset. With number 12, offset 0,
// digits 3 and k 5, the width is 3, so "5" gets two zeros and base "Bone" gives "Bone_005".
void MakeNumberedItemNameSized(char* destination, size_t size, const char* base, int32_t number, int32_t offset,
                               int32_t digits, int32_t k) {
    if (!destination || size == 0) return;
    char text[16];
    int length = std::snprintf(text, sizeof text, "%d", number + offset);
    int width = digits > length ? digits : length;
    // The zero text below holds six characters, so no more than six can be asked for. A number
    // longer than the width is still written in full.
    if (width > 6) width = 6;
    length = std::snprintf(text, sizeof text, "%d", k + offset);
    // Zeros go after the sign: -5 at width 3 is -05.
    const bool negative = text[0] == '-';
    int zeros = width > length ? width - length : 0;
    char padded[32];
    std::snprintf(padded, sizeof padded, "%s%.*s%s", negative ? "-" : "", zeros, "000000", text + (negative ? 1 : 0));
    // A cut number would name another item: the base gives way to it.
    const size_t numberLength = std::strlen(padded);
    // The number needs room for the underscore and the terminator too: "005" fits a size of 5 as
    // "_005", while a size of 4 gives an empty name.
    if (numberLength + 1 >= size) {
        destination[0] = '\0';
        return;
    }
    // The 2 stands for the underscore and the terminator. At size 10 with "005" five characters
    // remain, so "Skeleton" becomes "Skele_005".
    const size_t baseRoom = size - 2 - numberLength;
    const size_t baseLength = base ? strnlen(base, baseRoom) : 0;
    std::snprintf(destination, size, "%.*s_%s", static_cast<int>(baseLength), base ? base : "", padded);
}

// The destination must hold kTextBufferSize bytes. Without a template it is left untouched, so its
// old content remains.
void MakeNumberedItemName(char* destination, const char* base, const NewItemTemplate* itemTemplate, int32_t k) {
    if (!itemTemplate) return;
    MakeNumberedItemNameSized(destination, kTextBufferSize, base, itemTemplate->Number, itemTemplate->Offset,
                              itemTemplate->Digits, k);
}

// Adds the camera at the end of the sibling chain that item belongs to, by handing
// QY_ObjectCameraAdd the address of the last Next pointer.
int32_t AppendDefaultCameraSibling(ObjectRecord* item, ObjectRecord** camera) {
    if (!item || !camera || !gHost) return 0;
    ObjectRecord* last = item;
    while (last->Next) last = last->Next;
    // Without memory there is no camera to place.
    if (!QY_ObjectCameraAdd(&last->Next)) {
        // Ends the chain again, so that later walks do not follow whatever the failed call left
        // there.
        last->Next = nullptr;
        *camera = nullptr;
        return 0;
    }
    ObjectRecord* added = last->Next;
    ++gHost->CameraCount;
    QY_ObjectRename(added, kText.CameraName);
    *camera = added;
    // The root node is not recorded as a predecessor, so a camera that directly follows it has a
    // NULL Prev.
    added->Prev = last == ObjectRootNode() ? nullptr : last;
    if (qyDrawModeSet) qyDrawModeSet(added, kText.DrawSmooth, 0);
    gHost->DefaultCamera = added;
    // The starting values go in before the two calls below, which are handed this motion.
    if (double* values = added->Motion.Values) {
        values[1] = 0.5;
        values[2] = -4.0;
        values[12] = 4.0;
    }
    if (InitMotionHotspots) InitMotionHotspots(&added->Motion);
    if (UpdateKeys) UpdateKeys(&added->Motion);
    return 1;
}

// The table must be NULL or a block from the host's allocator. A failure after the table was
// obtained leaves it set with a count of 0, so the caller still has a block to release.
int32_t CreateBoneToolAccessInfo(BoneToolAccessEntry** table, int32_t* count) {
    if (!table || !count) return 0;
    *count = 0;
    BoneToolAccessEntry* entry = nullptr;
    if (*table) {
        entry = static_cast<BoneToolAccessEntry*>(HostReallocBlock(*table, sizeof(BoneToolAccessEntry)));
        // The old table is not kept when it cannot be resized: made afresh.
        if (!entry) HostFreeBlock(*table);
        *table = entry;
    }
    if (!entry) entry = static_cast<BoneToolAccessEntry*>(HostAllocBlock(1, sizeof(BoneToolAccessEntry)));
    *table = entry;
    if (!entry) {
        ReportOutOfMemory();
        return 0;
    }
    // A resized block keeps its old bytes, so it is wiped before the fields are filled.
    std::memset(entry, 0, sizeof *entry);
    entry->EntryFlags = 0;
    entry->Name = HostStrDup(kText.SkeletonInfo);
    // Four arguments are requested but three are filled, and ArgCount says 3, so readers must go
    // by the count.
    Arg* args = entry->Name && qyNewArg ? qyNewArg(4) : nullptr;
    if (!args) {
        ReportOutOfMemory();
        HostFreeBlock(entry->Name);
        entry->Name = nullptr;
        return 0;
    }
    entry->ArgCount = 3;
    entry->Args = args;
    const struct {
        const char* name;
        uint32_t type;
        int32_t value;
    } kArgs[3] = {{kText.NumBones, QY_ARG_INT, 3}, {kText.SkeletonFlags, QY_ARG_CHAR, 2}, {kText.EditMode, QY_ARG_INT, 0}};
    for (int i = 0; i < 3; ++i) {
        // These names are constant texts that the entry does not own; they must be neither freed
        // nor written to.
        args[i].Name = const_cast<char*>(kArgs[i].name);
        args[i].Type = kArgs[i].type;
        // A character argument sets only the first byte of the value, an integer its first four.
        if (kArgs[i].type == QY_ARG_CHAR)
            args[i].Value[0] = static_cast<uint8_t>(kArgs[i].value);
        else
            std::memcpy(args[i].Value, &kArgs[i].value, sizeof(int32_t));
    }
    *count = 1;
    return 1;
}

// Frees each entry's name and argument array, then the table. The cleared Entries pointer makes a
// second call return at once, though EntryCount keeps its old value.
int32_t FreeBoneToolAccessInfo(BoneToolAccessInfo* record) {
    if (!record || !record->Entries) return 1;
    for (int32_t i = 0; i < record->EntryCount; ++i) {
        HostFreeBlock(record->Entries[i].Name);
        HostFreeBlock(record->Entries[i].Args);
    }
    HostFreeBlock(record->Entries);
    record->Entries = nullptr;
    return 1;
}
