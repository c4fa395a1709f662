// "Select Objects To Connect to Host": a list of the geometric objects, each
// with a check mark while it is picked.
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "ui/dialog_frame.h"

const uint8_t kConnectCheckMark[24] = {0x18, 0x00, 0x3C, 0x00, 0x7C, 0x00, 0xFC, 0x00, 0x66, 0x00, 0x06, 0x00,
                                       0x03, 0x00, 0x03, 0x00, 0x01, 0x80, 0x01, 0xC0, 0x00, 0xE0, 0x00, 0x70};

namespace {

constexpr struct {
    const char* Title = "Select Objects To Connect to Host";
    const char* Section = "__OCSStatus";
    const char* Port = "_OCSStatus";
    const char* List = "List";
    const char* ListCaption = "Object List";
} kText;

constexpr uint64_t kListFlags = 0x7c8000040020021;
constexpr int64_t kCheckColour = 15;

DialogState gState;
// Borrowed from the caller of HostConnectWindow and set only while its panel runs.
HierarchyListEntry* gEntries = nullptr;
int32_t gCount = 0;

DialogLook Look() {
    return DialogLook{kText.Title, 340, 400, 67, kText.Section, kText.Port, 245, HostConnectOK, HostConnectCancel};
}

// Takes null as "not listed", so the fill loop can pass an entry's object unchecked.
bool Listed(const ObjectRecord* object) {
    return object && (object->Type == OBJECT_GEOMETRIC || object->Type == OBJECT_GEOMETRIC2);
}

// Fills the list from gEntries and marks each listed object as picked, so the user starts with all
// of them and clicks off the unwanted ones. With five entries of which three are geometric, three
// rows appear and three flags are set; the other two objects keep their flags as they were.
void HostConnectFillList() {
    void* list = gState.Controls[DIALOG_LIST];
    if (!list) return;
    ControlSetNumber(list, CONTROL_PROPERTY_144, 0);
    // OR keeps the flags the control already has.
    static_cast<HostListRecord*>(list)->Flags |= kListFlags;
    if (qyListItemBegin) qyListItemBegin(list);
    for (int32_t i = 0; gEntries && i < gCount; ++i) {
        ObjectRecord* object = gEntries[i].Object;
        if (!Listed(object)) continue;
        HostListItem* item = qyListItemCreate ? qyListItemCreate(list, object->Name, 0, 0, 0, 0, 0, 0) : nullptr;
        // Ties the row to its object; HostConnectListEvent reads this pointer back on drawing and
        // clicking.
        if (item) item->Data = object;
        object->Flags |= OBJECT_FLAG_CONNECT_PICKED;
    }
    if (qyListItemEnd) qyListItemEnd(list);
}

// Makes the list control but leaves it empty: the rows are added by HostConnectLayout.
void HostConnectBuild(void* panel) {
    DialogLook look = Look();
    BuildDialogTop(gState, look, panel);
    void* list = qyControlCreate ? qyControlCreate(kText.List, kText.ListCaption, HostConnectListEvent, 320, 480, 0, 0)
                                 : nullptr;
    gState.Controls[DIALOG_LIST] = list;
    SizeAndPlace(list, 320, 480, 4, 7);
    BuildDialogBottom(gState, look);
}

void HostConnectLayout() {
    LayoutDialog(gState, gState.Controls[DIALOG_LIST], nullptr);
    HostConnectFillList();
}

// The list's items go before the panel closes: its handle is not used after.
void EmptyList() {
    if (void* list = gState.Controls[DIALOG_LIST])
        if (qyListItemDeleteAll) qyListItemDeleteAll(list);
}

}  // namespace

int64_t HostConnectOK(void*, void*, uint64_t) {
    // The picks live in the objects' flags, not in the rows, so emptying the list loses none of
    // them.
    EmptyList();
    AcceptDialog(gState);
    return 0;
}

int64_t HostConnectCancel(void*, void*, uint64_t) {
    EmptyList();
    CancelDialog(gState);
    return 0;
}

// Serves drawing and clicking for the list. An event without a record, an item or an object behind
// it is ignored.
int64_t HostConnectListEvent(void*, void* data, uint64_t event) {
    auto* record = static_cast<HostListEvent*>(data);
    auto* object = record && record->Item ? static_cast<ObjectRecord*>(record->Item->Data) : nullptr;
    if (!object) return 0;
    if (event == LIST_EVENT_DRAW_ITEM && (object->Flags & OBJECT_FLAG_CONNECT_PICKED)) {
        if (wpDrawColor) wpDrawColor(kCheckColour);
        // The mark is drawn 3 units off the row's own vertical position.
        if (qyDrawBitmap) qyDrawBitmap(kConnectCheckMark, record->Position[0], record->Position[1] - 3.0, 0, 12, 12, 1);
    } else if (event == LIST_EVENT_CLICK_ITEM) {
        // XOR turns the pick on and off by turns: a picked object is unpicked by the first click
        // and picked again by the second.
        object->Flags ^= OBJECT_FLAG_CONNECT_PICKED;
    }
    return 0;
}

int64_t HostConnectPanelEvent(void* panel, void*, uint64_t event) {
    if (event == PANEL_EVENT_BUILD) {
        HostConnectBuild(panel);
    } else if (event == PANEL_EVENT_LAYOUT) {
        HostConnectLayout();
    } else if (event == PANEL_EVENT_ENTER || event == PANEL_EVENT_ESCAPE) {
        // The keys do not pass through the button callbacks, so the list has to be emptied here
        // too before DialogKeyEvent closes the panel.
        EmptyList();
        DialogKeyEvent(gState, event, true);
    }
    return 0;
}

// Returns 1 on OK or when there is nothing to list, and 0 on cancel. The picks are not returned:
// the caller finds them as OBJECT_FLAG_CONNECT_PICKED on the objects, which clicks change at once.
int32_t HostConnectWindow(HierarchyListEntry* entries, int32_t count) {
    if (count < 1) return 1;
    gEntries = entries;
    gCount = count;
    RunDialog(gState, Look(), HostConnectPanelEvent);
    // The array belongs to the caller, so no pointer to it is kept after the run.
    gEntries = nullptr;
    gCount = 0;
    return gState.Accepted ? 1 : 0;
}
