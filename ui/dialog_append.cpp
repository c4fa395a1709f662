// "Append Scene": replace, append or merge a scene loaded into a scene that
// already holds data.
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "ui/dialog_frame.h"

namespace {

// These are writable arrays because gItems holds char*, which a string literal does not convert
// to.
char kReplace[] = "Replace Current Scene";
char kAppend[] = "Append Current Scene";
char kMerge[] = "Merge With Current Scene";

constexpr struct {
    const char* Title = "Append Scene";
    const char* Section = "__AppendStatus";
    const char* Port = "_AppendStatus";
    const char* Choice = "Choice";
    const char* Empty = "";
    const char* Message = "             The current scene already contains data.\n"
                          "Would you like to replace or append the current scene?";
} kText;

constexpr int64_t kChoiceWidth = 50;

DialogState gState;
// Room for the three entries and the null that ends the list.
char* gItems[4];

DialogLook Look() {
    return DialogLook{kText.Title, 302, 200, 0x2043, kText.Section, kText.Port, 225, AppendSceneOK, AppendSceneCancel};
}

void AppendSceneBuild(void* panel) {
    DialogLook look = Look();
    BuildDialogTop(gState, look, panel);
    CreateDialogAreaText(gState, 281, 28, 4, 7, kText.Message);
    int n = 0;
    gItems[n++] = kReplace;
    gItems[n++] = kAppend;
    // Merge comes last, so leaving it out does not renumber the others: 0 is replace and 1 is
    // append in both cases. It is offered when iLimitThreads is null or points to 0.
    if (!iLimitThreads || *iLimitThreads == 0) gItems[n++] = kMerge;
    gItems[n] = nullptr;
    void* choice = qyControlCreate ? qyControlCreate(kText.Choice, kText.Empty, AppendSceneChoice, kChoiceWidth, 0, 0, 0)
                                   : nullptr;
    gState.Controls[DIALOG_CHOICE] = choice;
    if (choice) {
        SizeAndPlace(choice, 281, 75, 4, 39);
        ControlSetTexts(choice, CONTROL_ITEMS, gItems);
        // Matches the Choice of 0 set in AppendSceneDialog, so OK without touching the control
        // answers "replace".
        ControlSetNumber(choice, CONTROL_VALUE, 0);
    }
    BuildDialogBottom(gState, look);
}

void AppendSceneLayout() { LayoutDialog(gState, gState.Controls[DIALOG_CHOICE], gState.Controls[DIALOG_AREA_TEXT]); }

// Only the default camera: nothing worth keeping.
bool OnlyDefaultCamera() {
    // A null gHost gives false, so the question is then asked. One item and one camera together
    // mean that the camera is the only item.
    return gHost && gHost->ItemCount == 1 && gHost->CameraCount == 1 && gHost->EffectCount == 0 &&
           gHost->ExpressionCount == 0;
}

}  // namespace

int64_t AppendSceneOK(void*, void*, uint64_t) {
    AcceptDialog(gState);
    return 0;
}

int64_t AppendSceneCancel(void*, void*, uint64_t) {
    CancelDialog(gState);
    return 0;
}

int64_t AppendSceneChoice(void* control, void*, uint64_t) {
    // The control's value is the index into gItems: 0 replace, 1 append, 2 merge.
    gState.Choice = static_cast<int32_t>(ControlGetNumber(control, CONTROL_VALUE));
    return 0;
}

int64_t AppendScenePanelEvent(void* panel, void*, uint64_t event) {
    if (event == PANEL_EVENT_BUILD)
        AppendSceneBuild(panel);
    else if (event == PANEL_EVENT_LAYOUT)
        AppendSceneLayout();
    else
        DialogKeyEvent(gState, event, true);
    return 0;
}

// Returns 1 when the load may go on, with the answer in *choice, and 0 on cancel, which leaves
// *choice untouched. A scene with only its default camera is replaced without asking.
int32_t AppendSceneDialog(int32_t* choice) {
    if (OnlyDefaultCamera()) {
        if (choice) *choice = 0;
        return 1;
    }
    // RunDialog does not reset Choice, and gState outlives each run, so the last answer would
    // otherwise carry over.
    gState.Choice = 0;
    RunDialog(gState, Look(), AppendScenePanelEvent);
    if (!gState.Accepted) return 0;
    if (choice) *choice = gState.Choice;
    return 1;
}
