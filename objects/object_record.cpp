// Object records: creation, kinds, owned texts and the sibling links of the
// item hierarchy.
#include <cstring>
#include "mode/host.h"
#include "mode/host_names.h"
#include "objects/objects.h"

namespace {

// Texts of the object records.
constexpr struct {
    const char* ToolNull = "Null";
    const char* ToolCamera = "Camera";
    const char* ToolSlider = "Slider";
    const char* CameraName = "Camera";
} kText;

// Registration arguments of a new record in the master ID list.
constexpr int32_t kMasterIDKind = 1;
constexpr int32_t kMasterIDSize = 8;

// Every host function here is an optional pointer, skipped when null. The tool is set last, on a
// record whose info and motion are already initialised.
void SetKind(ObjectRecord* object, const char* tool) {
    if (!object) return;
    if (InitObjectInfo) InitObjectInfo(object);
    if (InitQYMotion) InitQYMotion(&object->Motion);
    if (SetObjectTool) SetObjectTool(object, tool);
}

// When QY_ObjectAdd refuses, `set` never runs. A failed name copy does not fail the call: the
// record comes back with a null Name.
int32_t AddTyped(ObjectRecord** out, uint32_t type, void (*set)(ObjectRecord*), const char* name) {
    if (!QY_ObjectAdd(out, type)) return 0;
    if (name) QY_ObjectRename(*out, name);
    set(*out);
    return 1;
}

}  // namespace

ObjectRecord* ObjectRootNode() { return gHost ? RootAsObject(&gHost->ObjectRoot) : nullptr; }

// Makes an unlinked record that the caller owns; QY_ObjectSiblingSet puts it into the hierarchy.
// The code counts on a zeroed block: UpdateFlags is or-ed in and Exclusive is tested before
// anything sets it.
int32_t QY_ObjectAdd(ObjectRecord** out, uint32_t type) {
    if (!out) return 0;
    auto* object = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    *out = object;
    if (!object) {
        ReportOutOfMemory();
        return 0;
    }
    // A host without its master ID list cannot register: counted as refused.
    object->MasterID = (QY_IDMasterListItemAdd && masterIDList)
                           ? QY_IDMasterListItemAdd(*masterIDList, kMasterIDKind, object, kMasterIDSize)
                           : MASTER_ID_REFUSED;
    // The record owns no texts or other blocks yet, so freeing the bare block is enough.
    if (object->MasterID == MASTER_ID_REFUSED) {
        HostFreeBlock(object);
        *out = nullptr;
        return 0;
    }
    object->UpdateFlags |= OBJECT_UPDATE_NORMALS;
    object->Type = type;
    object->Scale[0] = object->Scale[1] = object->Scale[2] = 1.0;
    object->Tag = OBJECT_RECORD_TAG;
    // The result is not checked: without memory the error is reported, but the record is still
    // returned, with a null Exclusive.
    QY_ExclusiveAllocate(object);
    if (InitQYMotion) InitQYMotion(&object->Motion);
    object->LoaderServer = nullptr;
    return 1;
}

void QY_ObjectNullSet(ObjectRecord* object) { SetKind(object, kText.ToolNull); }
void QY_ObjectCameraSet(ObjectRecord* object) { SetKind(object, kText.ToolCamera); }
void QY_ObjectSliderSet(ObjectRecord* object) { SetKind(object, kText.ToolSlider); }
// A surface object works with the slider's tool.
void QY_ObjectSurfaceSet(ObjectRecord* object) { SetKind(object, kText.ToolSlider); }

int32_t QY_ObjectNullAdd(ObjectRecord** out) { return AddTyped(out, OBJECT_NULL, QY_ObjectNullSet, nullptr); }
// The camera is the one kind here that starts with a name. The others keep a null Name until they
// are renamed, or until the name list's AddRecord gives them "(noname)".
int32_t QY_ObjectCameraAdd(ObjectRecord** out) {
    return AddTyped(out, OBJECT_CAMERA, QY_ObjectCameraSet, kText.CameraName);
}
int32_t QY_ObjectSliderAdd(ObjectRecord** out) { return AddTyped(out, OBJECT_SLIDER, QY_ObjectSliderSet, nullptr); }
int32_t QY_ObjectSurfaceAdd(ObjectRecord** out) {
    return AddTyped(out, OBJECT_SURFACE, QY_ObjectSurfaceSet, nullptr);
}

// The field must hold null or a host block, since the old value goes to HostFreeBlock. A null text
// clears the field; without memory the old text stays.
void ReplaceOwnedText(char** field, const char* text) {
    if (!field) return;
    if (!text) {
        HostFreeBlock(*field);
        *field = nullptr;
        return;
    }
    // The copy comes first: text may be the old string or point into it.
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(HostAllocBlock(1, n));
    if (!copy) {
        ReportOutOfMemory();
        return;
    }
    std::memcpy(copy, text, n);
    HostFreeBlock(*field);
    *field = copy;
}

void QY_ObjectRename(ObjectRecord* object, const char* text) {
    if (object) ReplaceOwnedText(&object->Name, text);
}
void QY_ObjectRenameFile(ObjectRecord* object, const char* text) {
    if (object) ReplaceOwnedText(&object->File, text);
}
void QY_ObjectRenamePath(ObjectRecord* object, const char* text) {
    if (object) ReplaceOwnedText(&object->Path, text);
}

// Returns 1 just when it makes a new block. A 0 can also mean that the record already has one, so
// it is not proof of a memory failure.
int32_t QY_ExclusiveAllocate(ObjectRecord* object) {
    if (!object || object->Exclusive) return 0;
    object->Exclusive = static_cast<ExclusiveBlock*>(HostAllocBlock(1, EXCLUSIVE_BLOCK_SIZE));
    if (!object->Exclusive) {
        ReportOutOfMemory();
        return 0;
    }
    return 1;
}

// Mode 0 inserts directly behind `after`; mode 1 walks to the end of the chain first. The append
// path does not write item->Next, so the item must arrive unlinked.
void InsertHierarchySibling(ObjectRecord* after, ObjectRecord* item, int32_t mode) {
    if (!after || !item || !gHost || (mode != 0 && mode != 1)) return;
    ObjectRecord* root = ObjectRootNode();
    // With A -> C and B inserted after A: B gets Next C and Prev A, then C's Prev and A's Next
    // become B. With the root in A's place, B gets a null Prev and Parent.
    if (mode == 0 && after->Next) {
        ObjectRecord* next = after->Next;
        item->Next = next;
        // The root node is not an item: it never becomes a Prev or a Parent.
        item->Prev = after == root ? nullptr : after;
        item->Parent = after == root ? nullptr : after->Parent;
        if (item->Parent) ++item->Parent->ChildCount;
        next->Prev = item;
        after->Next = item;
        ++gHost->ItemCount;
        return;
    }
    // Mode 0 gets here when `after` has no successor, so in both modes `last` is the end of the
    // chain. It is the root itself when no item follows the root.
    ObjectRecord* last = after;
    if (mode == 1)
        while (last->Next) last = last->Next;
    last->Next = item;
    if (last == root) {
        item->Prev = nullptr;
        item->Parent = nullptr;
    } else {
        item->Prev = last;
        item->Parent = last->Parent;
    }
    if (item->Parent) ++item->Parent->ChildCount;
    ++gHost->ItemCount;
}

// Type must be set before this call, because the camera and null counts are taken from it.
// ItemCount is raised by the insertion itself.
int32_t QY_ObjectSiblingSet(ObjectRecord* after, ObjectRecord* item, int32_t mode) {
    if (item && gHost) {
        if (item->Type == OBJECT_CAMERA) ++gHost->CameraCount;
        if (item->Type == OBJECT_NULL) ++gHost->NullCount;
    }
    InsertHierarchySibling(after, item, mode);
    return 1;
}
