// Object records, the item hierarchy, look-ups and unique names: the
// services the host, the import servers, the item tools and the object
// loader use to create, link, name, find and release scene items.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/hierarchy.h"
#include "host/object_record.h"

struct Arg;
struct LoadHistory;
struct NewItemTemplate;

// ---- records and links ----
int32_t QY_ObjectAdd(ObjectRecord** out, uint32_t type);
int32_t QY_ObjectNullAdd(ObjectRecord** out);
int32_t QY_ObjectCameraAdd(ObjectRecord** out);
int32_t QY_ObjectSliderAdd(ObjectRecord** out);
int32_t QY_ObjectSurfaceAdd(ObjectRecord** out);
void QY_ObjectNullSet(ObjectRecord* object);
void QY_ObjectCameraSet(ObjectRecord* object);
void QY_ObjectSliderSet(ObjectRecord* object);
void QY_ObjectSurfaceSet(ObjectRecord* object);
// Replace the owned text with a copy of text (NULL releases it). The copy is
// made before the old text goes, so text may point into it; without memory
// the old text stays.
void QY_ObjectRename(ObjectRecord* object, const char* text);
void QY_ObjectRenameFile(ObjectRecord* object, const char* text);
void QY_ObjectRenamePath(ObjectRecord* object, const char* text);
int32_t QY_ExclusiveAllocate(ObjectRecord* object);
// Mode 0: right after `after`; mode 1: after the last sibling of `after`.
// `after` may be the host's ObjectRoot node (viewed with RootAsObject).
void InsertHierarchySibling(ObjectRecord* after, ObjectRecord* item, int32_t mode);
int32_t QY_ObjectSiblingSet(ObjectRecord* after, ObjectRecord* item, int32_t mode);
void QY_FreeObject(ObjectRecord** object);
void QY_FreeObjectGeometryOnly(ObjectRecord** object);
void QY_FreeObjectGeometryOnlyKeepSurfaces(ObjectRecord** object);
// The same text replacement for any owned text field.
void ReplaceOwnedText(char** field, const char* text);
// The host's root node as a record, for InsertHierarchySibling.
ObjectRecord* ObjectRootNode();

// ---- hierarchy lists and look-ups ----
uint32_t CountObjectTree(ObjectRecord* item);
// Writes the item and its subtree in pre-order from *counter on, never past
// `capacity` entries.
void FlattenObjectTree(ObjectRecord* item, HierarchyListEntry* list, uint32_t capacity, uint32_t* counter);
uint32_t CountObjectHierarchy(ObjectRecord* first);
uint32_t GetHierarchyList(ObjectRecord* first, HierarchyListEntry** out);
// VisitSceneItems (objects/scene_walk.h) visits the scene's list in order
// without building it.
uint32_t GetHierarchyList2(ObjectRecord* first, HierarchyListEntry** out, ObjectRecord* head);
void FreeHierarchyList(HierarchyListEntry** list);
void FindHierarchyMatch(HierarchyListEntry* list, int32_t count, ObjectRecord* object, uint32_t* index);
int32_t FindObjectPointerFromHList(const char* name, ObjectRecord** out, HierarchyListEntry* list, int32_t count);
int32_t GetObjectPointerFromIndex(ObjectRecord** out, int32_t index);
int32_t GetObjectPointerFromIndex2(ObjectRecord** out, HierarchyListEntry* list, int32_t index);
int32_t FindObjectPointer(const char* name, ObjectRecord** out);
int32_t FindObjectPointerList(const char* pattern, ObjectRecord** out, int32_t maximum);
// Effects are host items: the name is the item's Name.
int32_t FindEffectByName(const char* name, HostItem** out);
int32_t FindShaderObjectByName(const char* name, ObjectRecord** out);
// The current item's record; NULL without a current item or a record.
ObjectRecord* CurrentObject();
void SetCurrentObject(ObjectRecord* object);
void SelectItems(const char* pattern, int32_t additive);
void DeselectAllItems();
void SelectObjectItem(ObjectRecord* object);
void RenameObjects(const char* pattern, const char* newText, int32_t unused);
// Renames the item and announces it to every mode (slot 11, code 0x10, the
// old name in the event's argument list), then refreshes the interface.
// False without memory: nothing announced.
bool RenameObjectAnnounced(ObjectRecord* object, const char* newName);
void FileDumpHierarchy();
// The base, '_' and Offset + k padded with zeros to the larger of Digits
// and the width of Offset + Number, into 1,024 bytes: the base gives way,
// the number is never cut.
void MakeNumberedItemName(char* destination, const char* base, const NewItemTemplate* itemTemplate, int32_t k);
void MakeNumberedItemNameSized(char* destination, size_t size, const char* base, int32_t number, int32_t offset,
                               int32_t digits, int32_t k);
int32_t AppendDefaultCameraSibling(ObjectRecord* item, ObjectRecord** camera);

// The file FileDumpHierarchy writes, in the current folder.
constexpr const char* kHierarchyDumpFile = "HierarchyDump.txt";
// Work array of the selection and rename flows.
constexpr int32_t kMatchArraySize = 10000;

// A bone tool's access record: one 64-byte entry per tool.
struct BoneToolAccessEntry {
    void* HostWord;
    char* Name;          // owned
    uint32_t ArgCount;
    uint32_t Pad32;
    Arg* Args;           // from qyNewArg
    uint32_t EntryFlags;
    uint8_t HostRest[28];
};
static_assert(sizeof(BoneToolAccessEntry) == 64);
static_assert(offsetof(BoneToolAccessEntry, Args) == 24);
struct BoneToolAccessInfo {
    void* HostWord;
    int32_t EntryCount;
    uint32_t Pad32;
    BoneToolAccessEntry* Entries;
};
int32_t CreateBoneToolAccessInfo(BoneToolAccessEntry** table, int32_t* count);
int32_t FreeBoneToolAccessInfo(BoneToolAccessInfo* record);

// ---- one-Arg argument lists of object events ----
// A list holding one Arg of `type` (qyNewArg); NULL without memory (the
// error box shown).
HostArgList* NewSingleArgList(uint32_t type);
// The Arg holds a copy of `text` (NULL: none), the previous copy released;
// false without memory (error box), the previous copy kept.
bool SetArgListText(HostArgList* list, const char* text);
void SetArgListObject(HostArgList* list, ObjectRecord* object);
// Releases a text copy, the Arg and the list.
void FreeSingleArgList(HostArgList* list);
// An event record whose detail word names the list.
HostEvent ArgListEvent(HostArgList* list);

// ---- master name list and unique names ----
// Name-building flags: strip a numeric suffix and pad to its width; write the
// result back. Every caller in the mode passes both.
constexpr uint32_t NAME_FLAG_SUFFIX = 1;
constexpr uint32_t NAME_FLAG_WRITE = 2;
constexpr uint32_t NAME_FLAGS = NAME_FLAG_SUFFIX | NAME_FLAG_WRITE;
// Unique names are built in buffers of this size.
constexpr size_t kNameBufferSize = 256;

int32_t GetMasterNameList(ObjectRecord** given, uint32_t givenCount, NameListEntry*** list, uint32_t* count,
                          NameListEntry*** newEntries, uint32_t* newCount);
int32_t GetMasterNameList2(ObjectRecord** given, uint32_t givenCount, NameListEntry*** list, uint32_t* count,
                           NameListEntry*** newEntries, uint32_t* newCount, uint32_t mask);
// Releases each entry (Name, Extra, entry) and the array; the pointer is cleared.
void FreeNameList(NameListEntry*** list, uint32_t count);
int32_t NameListSearch(const char* name, NameListEntry** list, int32_t count, NameListEntry** out);
void SortNameList(NameListEntry** list, int32_t count);
int32_t DetermineObjectName(char* name, uint32_t flags, NameListEntry** list, int32_t count, NameListEntry* own);
// Number of candidates tried (0: the name was free); -1 without memory, the
// name then left as made legal.
int32_t CreateObjectName2(char* name, uint32_t flags);
int32_t CreateObjectNameExclude(char* name, uint32_t flags);
int32_t CheckDuplicateObjectNames(NameListEntry** list, uint32_t count, NameListEntry** newEntries,
                                  int32_t newCount, LoadHistory* history);
// The sources of the master list (NameSourceMask bits) in list order, each
// name handed to `add`; a record or effect without a name is named
// "(noname)" first. False when a naming or `add` fails.
using MasterNameSink = bool (*)(void* context, const char* name, void* item, uint32_t existing, void* source,
                                uint32_t kind);
bool VisitMasterNames(ObjectRecord** given, uint32_t givenCount, uint32_t mask, MasterNameSink add, void* context);
// A list entry with its own copy of the name; NULL without memory (reported).
NameListEntry* NewNameListEntry(const char* name, void* item, uint32_t existing, void* source, uint32_t kind);
// With flag 1: the width of the suffix after the last underscore (its digit
// count) and, when the suffix is all digits, the name cut before it.
void ApplyNameSuffixRule(char* name, uint32_t* width);
// Candidate builders of the unique-name probe.
void MakeNumberedName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                      const char* base);
int32_t FindFreeName(uint32_t* counter, uint32_t* width, char* number, char* pad, char* candidate,
                     const char* base, NameListEntry* own, NameListEntry** list, int32_t count);
// Unsigned byte order of names; NULL sorts first and equals nothing.
int CompareNameTexts(const char* a, const char* b);
