// The Add Items block: the four item templates and their controls, making
// numbered Nulls, Sliders, Cameras and instances, the published instance
// maker, the finishing step of every new item, and the reset of the panel's
// templates and rename options.
#include <cstdio>
#include <cstring>
#include "files/search.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "objects/objects.h"
#include "ui/item_links.h"
#include "ui/item_template.h"
#include "ui/name_checks.h"
#include "ui/panel.h"
#include "util/messages.h"
#include "util/text.h"

namespace {

constexpr struct {
    // Indexed by item type, in the same order as kMakers in AddItemsButton. The last entry is
    // appended to the master's name, so an instance of Box starts out as Box_INST.
    const char* DefaultNames[NEW_ITEM_TYPES] = {"Null", "Slider", "Camera", "_INST"};
    const char* NullName = "Null";
    const char* SliderName = "Slider";
    const char* CameraName = "Camera";
    const char* InstanceSuffix = "_INSTANCE";
    const char* Joined = "%s%s";
    const char* InstanceDrawMode = "SmoothWire";
    const char* CameraDrawMode = "Smooth";
    const char* NoSpacesName = "Spaces may not be used when naming items.";
    const char* AsItemName = "as the item name instead?";
    const char* NoSpacesSuffix = "Spaces may not be used when naming Null objects.";
    const char* AsNullName = "as the Null object name instead?";
} kText;

constexpr int32_t kNumberMin = 1, kNumberMax = 10000;
constexpr int32_t kOffsetMin = -10000, kOffsetMax = 10000;
constexpr int32_t kDigitsMin = 1, kDigitsMax = 6;
constexpr int32_t kDefaultDigits = 2;
constexpr size_t kNameSize = 1024;
constexpr size_t kInstanceNameSize = 256;   // a composed instance name holds 255 characters
constexpr uint64_t kAfterAdd1 = 32;
constexpr uint64_t kAfterAdd2 = 0x2C400;
constexpr int32_t kObjectEventSlot = 11;
constexpr uint64_t kItemAdded = 1;
constexpr int64_t kDependencyKind = 13;
constexpr double kCameraY = 0.5, kCameraZ = -4.0;

// One template for each item type, shared by the panel's controls, which write it, and
// AddNamedItems, which reads it. ResetPanelDefaults fills in the starting values.
NewItemTemplate gTemplates[NEW_ITEM_TYPES];

using Maker = int32_t (*)(ObjectRecord**);

// The type chosen in the type popup; -1 when it shows none of the four.
int32_t ChosenType() {
    void* popup = PanelControl(PANEL_ADD_TYPE);
    if (!popup) return -1;
    // The range is tested on the 64-bit value, before narrowing, so a huge value cannot wrap round
    // into a valid type.
    int64_t type = ControlValue(popup);
    return type >= 0 && type < NEW_ITEM_TYPES ? static_cast<int32_t>(type) : -1;
}

void ShowText(int32_t slot, const char* text) {
    if (void* control = PanelControl(slot)) ControlSetText(control, text, ITEM_TEMPLATE_TEXT);
}

// A longer text is cut to the template's 511 characters.
void StoreText(char* field, const char* text) {
    size_t n = strnlen(text, ITEM_TEMPLATE_TEXT - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// The name or suffix field: its text filtered, asked about when that
// changed it, then stored in the chosen type's template.
void CheckTemplateText(void* control, bool suffix) {
    int32_t type = ChosenType();
    if (type < 0) return;
    NewItemTemplate& t = gTemplates[type];
    char text[kNameSize];
    ControlGetText(control, text, sizeof text);
    char* field = suffix ? t.Suffix : t.Name;
    // Text the filter left alone is stored without a question. If the filter changed it, the user
    // is asked, and a refusal puts back the type's default name or an empty suffix.
    if (!FilterItemName(text) || (suffix ? ConfirmCorrectedName(text, kText.NoSpacesSuffix, kText.AsNullName)
                                         : ConfirmCorrectedName(text, kText.NoSpacesName, kText.AsItemName)))
        StoreText(field, text);
    else
        StoreText(field, suffix ? "" : kText.DefaultNames[type]);
    // The stored text can differ from what was typed, so the fields are shown again from the
    // template.
    RefreshAddItemControls();
}

// The member pointer picks which template field to set. Clamping comes before narrowing to 32
// bits: a Number of 20000 is stored as 10000, and 0 as 1.
void StoreSlider(void* control, int32_t NewItemTemplate::*field, int32_t low, int32_t high) {
    int32_t type = ChosenType();
    if (type < 0) return;
    int64_t value = ControlValue(control);
    gTemplates[type].*field = static_cast<int32_t>(value < low ? low : (value > high ? high : value));
}

// "%s%s" of the instance names, cut to the 255 characters such a name holds.
void JoinInstanceName(char* out, const char* first, const char* second) {
    // The first part has priority and the second gets what room is left: 250 characters leave 5
    // for the second, and 255 leave none. The terminator then lands at index 255 at the latest.
    size_t a = strnlen(first, kInstanceNameSize - 1);
    size_t b = strnlen(second, kInstanceNameSize - 1 - a);
    std::memcpy(out, first, a);
    std::memcpy(out + a, second, b);
    out[a + b] = '\0';
}

// The name of the k-th item of a template (buffer of kNameSize bytes).
void TemplateName(char* name, const NewItemTemplate& t, const char* defaultName, int32_t k) {
    char base[kNameSize];
    // With a suffix the default name is not used, even if the name is empty. Two texts of at most
    // 511 characters and the terminator need 1,023 bytes, so both fit in base.
    if (t.Suffix[0])
        std::snprintf(base, sizeof base, kText.Joined, t.Name, t.Suffix);
    else
        std::snprintf(base, sizeof base, "%s", t.Name[0] ? t.Name : defaultName);
    // A single item keeps the plain name; numbering starts with two. The copy takes all kNameSize
    // bytes, which is why the caller's buffer must be that large.
    if (t.Number >= 2)
        MakeNumberedItemName(name, base, &t, k);
    else
        std::memcpy(name, base, sizeof base);
}

// Made legal and unique, then given to the item: false without memory (the
// item is then released).
bool NameNewItem(ObjectRecord*& item, char* name) {
    if (CreateObjectName2(name, NAME_FLAGS) < 0) {
        QY_FreeObject(&item);
        return false;
    }
    QY_ObjectRename(item, name);
    return true;
}

// The instance's link to its master; keys are recorded from `keysFrom`.
void LinkInstance(ObjectRecord* item, ObjectRecord* master, ObjectRecord* keysFrom) {
    item->Flags |= OBJECT_FLAG_IS_INSTANCE;
    item->Master = master;
    // The host functions from here on are optional, and each is skipped when it is not bound.
    if (qyProxySet) qyProxySet(item, master, 0);
    if (qyDrawModeSet) qyDrawModeSet(item, kText.InstanceDrawMode, 0);
    if (AddDependent) AddDependent(item, master, kDependencyKind, kDependencyKind);
    // The key source need not be the master. AddNamedItems passes the current item, which can
    // itself be an instance of the same master.
    if (keysFrom && RecordKey) RecordKey(item->Motion.Values, keysFrom->Motion.Values);
    item->SliderValues.Between = master->SliderValues.Between;
}

// Without a current item: one item named `defaultName` at the top level.
void AddFirstItem(const char* defaultName, Maker maker) {
    ObjectRecord* item = nullptr;
    if (!maker(&item) || !item) return;
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s", defaultName);
    if (!NameNewItem(item, name)) return;
    // An empty scene has no first item to follow: the item opens the chain.
    ObjectRecord* first = static_cast<ObjectRecord*>(gHost->ObjectRoot.Next);
    QY_ObjectSiblingSet(first ? first : ObjectRootNode(), item, 0);
    InitAddedItem(item);
    SetCurrentObject(item);
}

}  // namespace

void ResetPanelDefaults() {
    // Both the host and the globals are needed; without either, nothing is reset, the templates
    // included.
    if (!gHost || !fglob) return;
    // The project's directory is preferred, and the content directory is the fallback when none is
    // set.
    if (gHost->ProjectDirectory[0])
        SetCurDir(gHost->ProjectDirectory);
    else
        LoadContentDirectory();
    fglob->ExactMatch = 0;
    fglob->Additive = 0;
    fglob->SearchPathScroll = 0;
    for (int32_t type = 0; type < NEW_ITEM_TYPES; ++type) {
        NewItemTemplate& t = gTemplates[type];
        t.Number = 1;
        t.Offset = 0;
        t.Digits = kDefaultDigits;
        t.Suffix[0] = '\0';
        StoreText(t.Name, kText.DefaultNames[type]);
    }
}

// Shows the chosen type's template in all five controls. If the popup shows none of the four
// types, the controls keep what they display.
void RefreshAddItemControls() {
    int32_t type = ChosenType();
    if (type < 0) return;
    const NewItemTemplate& t = gTemplates[type];
    ShowControlValue(PANEL_ADD_NUMBER, t.Number);
    ShowControlValue(PANEL_ADD_DIGITS, t.Digits);
    ShowControlValue(PANEL_ADD_OFFSET, t.Offset);
    ShowText(PANEL_ADD_NAME, t.Name);
    ShowText(PANEL_ADD_SUFFIX, t.Suffix);
}

// The new choice is read back from the popup through ChosenType, so the arguments are not needed.
int64_t AddItemTypePopup(void*, void*, uint64_t) {
    RefreshAddItemControls();
    return 0;
}

int64_t AddItemNameString(void* control, void*, uint64_t) {
    CheckTemplateText(control, false);
    return 0;
}

int64_t AddItemSuffixString(void* control, void*, uint64_t) {
    CheckTemplateText(control, true);
    return 0;
}

int64_t AddItemNumberSlider(void* control, void*, uint64_t) {
    StoreSlider(control, &NewItemTemplate::Number, kNumberMin, kNumberMax);
    return 0;
}

int64_t AddItemOffsetSlider(void* control, void*, uint64_t) {
    StoreSlider(control, &NewItemTemplate::Offset, kOffsetMin, kOffsetMax);
    return 0;
}

int64_t AddItemDigitsSlider(void* control, void*, uint64_t) {
    StoreSlider(control, &NewItemTemplate::Digits, kDigitsMin, kDigitsMax);
    return 0;
}

int64_t AddItemsButton(void*, void*, uint64_t) {
    int32_t type = ChosenType();
    if (type < 0) return 0;
    // Indexed by item type. An instance is made as a Null and becomes an instance later, in
    // LinkInstance.
    static const struct {
        const char* Name;
        Maker Make;
    } kMakers[NEW_ITEM_TYPES] = {{kText.NullName, QY_ObjectNullAdd},
                                 {kText.SliderName, QY_ObjectSliderAdd},
                                 {kText.CameraName, QY_ObjectCameraAdd},
                                 {kText.NullName, QY_ObjectNullAdd}};
    AddNamedItems(kMakers[type].Name, type, kMakers[type].Make);
    // The count goes back to 1 after each use, so that another click does not repeat a large
    // batch. Name, suffix, offset and digits are kept for the next one.
    gTemplates[type].Number = 1;
    ShowControlValue(PANEL_ADD_NUMBER, 1);
    RefreshInterface(kAfterAdd1);
    RefreshInterface(kAfterAdd2);
    return 0;
}

// Makes the number of items the template asks for, beside the current item. Each one is made,
// named, put in the chain and initialized, in that order, and an instance is linked to its master
// last.
void AddNamedItems(const char* defaultName, int32_t type, Maker maker) {
    if (!gHost || !maker || type < 0 || type >= NEW_ITEM_TYPES) return;
    // Working on a copy keeps the count and names steady if the panel's template changes while
    // items are being added.
    const NewItemTemplate t = gTemplates[type];
    ObjectRecord* current = CurrentObject();
    if (!current) {
        AddFirstItem(defaultName, maker);
        return;
    }
    ObjectRecord* master = nullptr;
    if (type == NEW_ITEM_INSTANCE) {
        // An instance of an instance is tied to the original: if B is an instance of A, adding one
        // with B current links it to A. An instance that has no master adds nothing.
        master = current->Flags & OBJECT_FLAG_IS_INSTANCE ? current->Master : current;
        if (!master) return;
        master->Flags |= OBJECT_FLAG_HAS_INSTANCES;
    }
    ObjectRecord* first = nullptr;
    ObjectRecord* previous = nullptr;
    for (int32_t k = 1; k <= t.Number; ++k) {
        ObjectRecord* place = nullptr;
        ResolveLinkedItem(current, &place);
        place->ListState &= ~1u;
        ObjectRecord* item = nullptr;
        // If the maker fails, only this number is skipped and the loop goes on. A naming failure
        // further down ends the batch, but the items made before it stay.
        if (!maker(&item) || !item) continue;
        char name[kNameSize];
        TemplateName(name, t, defaultName, k);
        if (master) {
            char composed[kInstanceNameSize];
            // The composed name is at most 256 bytes with its terminator, so it fits back into the
            // larger name buffer.
            JoinInstanceName(composed, master->Name ? master->Name : "", name);
            std::memcpy(name, composed, sizeof composed);
        }
        if (!NameNewItem(item, name)) break;
        // The first item is set next to the resolved place and each later one next to the item
        // before it, so a batch of three stays in the order 1, 2, 3.
        QY_ObjectSiblingSet(previous ? previous : place, item, 0);
        previous = item;
        if (!first) first = item;
        InitAddedItem(item);
        if (master) LinkInstance(item, master, current);
    }
    // The first new item becomes current, not the last. If none was made, the selection does not
    // change.
    if (first) SetCurrentObject(first);
}

// Makes one instance named after its master, so Box gives Box_INSTANCE before the name is made
// unique. The current item is left alone, and null is returned when the item cannot be made or
// named.
ObjectRecord* CreateInstanceObject(ObjectRecord* master) {
    if (!master || !gHost) return nullptr;
    ObjectRecord* place = nullptr;
    ResolveLinkedItem(master, &place);
    place->ListState &= ~1u;
    ObjectRecord* item = nullptr;
    if (!QY_ObjectNullAdd(&item) || !item) return nullptr;
    master->Flags |= OBJECT_FLAG_HAS_INSTANCES;
    char name[kInstanceNameSize];
    JoinInstanceName(name, master->Name ? master->Name : "", kText.InstanceSuffix);
    if (!NameNewItem(item, name)) return nullptr;
    QY_ObjectSiblingSet(place, item, 0);
    InitAddedItem(item);
    // The master is also the source of the recorded keys here, as no current item is involved.
    LinkInstance(item, master, master);
    return item;
}

// Finishing step shared by all the ways of adding an item. It runs after the item has its name and
// its place in the chain, since its last act is to tell the modes about it.
void InitAddedItem(ObjectRecord* item) {
    if (!item) return;
    if (iAppearance_Flag) item->Appearance = static_cast<uint8_t>(*iAppearance_Flag);
    if (item->Type == OBJECT_CAMERA) {
        // The motion values may be absent, while the pivot is set either way. The first position
        // component is not touched.
        if (double* values = item->Motion.Values) {
            values[MOTION_POSITION + 1] = kCameraY;
            values[MOTION_POSITION + 2] = kCameraZ;
        }
        item->Pivot[1] = kCameraY;
        item->Pivot[2] = kCameraZ;
        if (qyDrawModeSet) qyDrawModeSet(item, kText.CameraDrawMode, 0);
    }
    // These run after the camera's position is written, so they work on the final values and not
    // on those the maker left.
    if (InitMotionHotspots) InitMotionHotspots(&item->Motion);
    if (UpdateKeys) UpdateKeys(&item->Motion);
    // Sent last, so a mode that looks at the item finds its appearance, position and pivot already
    // set.
    NotifyAllModes(item, kObjectEventSlot, kItemAdded);
}
