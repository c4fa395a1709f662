// "Select Object Export Format": the active object savers in a popup; the
// pick is remembered as ProjDirObjFormat.
#include "files/servers.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "ui/dialog_frame.h"

namespace {

constexpr struct {
    const char* Title = "Select Object Export Format";
    const char* Section = "__SCOStatus";
    const char* Port = "_SCOStatus";
    const char* Popup = "Popup";
    const char* Empty = "";
    const char* Message = "                 Select the format to save the objects as.";
} kText;

// At most 255 savers are listed; the last slot stays null to end gNames.
constexpr int kSaverSlots = 256;
constexpr int64_t kPopupWidth = 100;

DialogState gState;
// gSavers and gNames run in parallel: the popup's index picks the name shown and the server
// returned, so both must be filled in the same step.
FileIOServer* gSavers[kSaverSlots];
char* gNames[kSaverSlots];
int32_t gSaverCount = 0;

DialogLook Look() {
    return DialogLook{kText.Title, 320, 200, 67, kText.Section, kText.Port, 245, SCOMessageOK, SCOMessageCancel};
}

// Rebuilds both tables from the host's export list. Clearing all slots first removes entries of an
// earlier run and leaves a null after the last name, wherever the loop stops.
void SCOMessageCollectFormats() {
    for (int i = 0; i < kSaverSlots; ++i) {
        gSavers[i] = nullptr;
        gNames[i] = nullptr;
    }
    gSaverCount = 0;
    if (!gFileServerTable) return;
    for (FileIOServer* s = gFileServerTable->ExportHead.Next; s && gSaverCount < kSaverSlots - 1; s = s->Next) {
        // Only active object exporters with a SaveFile function get an index, and skipped servers
        // leave no gap: if the first of three is inactive, the second becomes entry 0 and the
        // third entry 1.
        if (!(s->Flags & SERVER_ACTIVE) || !s->SaveFile || s->Type != SERVER_EXPORT_OBJECT) continue;
        gSavers[gSaverCount] = s;
        gNames[gSaverCount] = s->Name;
        ++gSaverCount;
    }
}

void SCOMessageBuild(void* panel) {
    DialogLook look = Look();
    BuildDialogTop(gState, look, panel);
    SCOMessageCollectFormats();
    uint32_t stored = fglob ? fglob->ProjDirObjFormat : 0;
    // Needs the count from SCOMessageCollectFormats, so it must follow that call. A remembered
    // index beyond the present list falls back to the first entry: with three savers a stored 2
    // stays 2, while a stored 5 becomes 0.
    gState.Choice = stored < static_cast<uint32_t>(gSaverCount) ? static_cast<int32_t>(stored) : 0;
    CreateDialogAreaText(gState, 301, 28, 4, 7, kText.Message);
    void* popup = qyControlCreate ? qyControlCreate(kText.Popup, kText.Empty, SCOMessagePopup, kPopupWidth, 0, 0, 0)
                                  : nullptr;
    gState.Controls[DIALOG_CHOICE] = popup;
    if (popup) {
        SizeAndPlace(popup, 301, 18, 4, 39);
        ControlSetTexts(popup, CONTROL_ITEMS, gNames);
        ControlSetNumber(popup, CONTROL_VALUE, gState.Choice);
    }
    BuildDialogBottom(gState, look);
}

void SCOMessageLayout() {
    LayoutDialog(gState, gState.Controls[DIALOG_CHOICE], gState.Controls[DIALOG_AREA_TEXT]);
}

}  // namespace

int64_t SCOMessageOK(void*, void*, uint64_t) {
    AcceptDialog(gState);
    return 0;
}

int64_t SCOMessageCancel(void*, void*, uint64_t) {
    CancelDialog(gState);
    return 0;
}

// The pick is remembered as soon as it changes, not on OK, so it also stays after a Cancel.
int64_t SCOMessagePopup(void* control, void*, uint64_t) {
    gState.Choice = static_cast<int32_t>(ControlGetNumber(control, CONTROL_VALUE));
    RedrawMainPanel();
    // Only a listed saver is remembered.
    if (fglob && gState.Choice >= 0 && gState.Choice < gSaverCount)
        fglob->ProjDirObjFormat = static_cast<uint32_t>(gState.Choice);
    return 0;
}

int64_t SCOMessagePanelEvent(void* panel, void*, uint64_t event) {
    if (event == PANEL_EVENT_BUILD)
        SCOMessageBuild(panel);
    else if (event == PANEL_EVENT_LAYOUT)
        SCOMessageLayout();
    else
        DialogKeyEvent(gState, event, true);
    return 0;
}

int32_t SCOMessage(FileIOServer** server) {
    // The count is otherwise set only while the panel is built; zero here keeps an earlier run's
    // count from being used if no panel comes up.
    gSaverCount = 0;
    RunDialog(gState, Look(), SCOMessagePanelEvent);
    if (!gState.Accepted) return 0;
    // OK with no saver listed still returns 1, but with a null server, so the caller must check
    // the pointer as well as the result.
    if (gSaverCount == 0) {
        if (server) *server = nullptr;
        return 1;
    }
    // A choice outside the listed savers counts as a cancel.
    if (gState.Choice < 0 || gState.Choice >= gSaverCount) return 0;
    // This is the host's own server record, not a copy, so the caller must not free it.
    if (server) *server = gSavers[gState.Choice];
    return 1;
}
