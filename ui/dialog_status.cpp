// "Scene Status": a panel that stays open while a scene loads and shows the
// last lines of the load history.
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/shell.h"
#include "ui/dialog_frame.h"

namespace {

constexpr struct {
    const char* Title = "Scene Status";
    const char* Section = "__SceneStatus";
    const char* Port = "_SceneStatus";
    const char* First = " ";
} kText;

DialogState gState;

DialogLook Look() {
    // With the modeless flag RunDialog returns while the panel is still open and keeps its control
    // handles. The buttons get EmptyCallback instead of an accept or cancel handler.
    return DialogLook{kText.Title, 602, 127, PANEL_FLAGS_MODELESS, kText.Section, kText.Port, 525, EmptyCallback,
                      EmptyCallback};
}

void SceneStatusBuild(void* panel) {
    DialogLook look = Look();
    BuildDialogTop(gState, look, panel);
    CreateDialogAreaText(gState, 578, 93, 6, 8, kText.First);
    BuildDialogBottom(gState, look);
}

void SceneStatusLayout() { LayoutDialog(gState, gState.Controls[DIALOG_AREA_TEXT], nullptr); }

}  // namespace

// Passes false to DialogKeyEvent, so Enter and Escape record an answer but leave the panel open
// until SceneStatusClose.
int64_t SceneStatusPanelEvent(void* panel, void*, uint64_t event) {
    if (event == PANEL_EVENT_BUILD)
        SceneStatusBuild(panel);
    else if (event == PANEL_EVENT_LAYOUT)
        SceneStatusLayout();
    else
        DialogKeyEvent(gState, event, false);
    return 0;
}

// Shows the panel, loads within the same call and closes the panel again. The caller gets the
// loader's result, or 0 without a loader; the flag given to SceneStatusClose does not depend on
// it.
int32_t SceneStatusRun(const char* path, uint32_t flags, LoadHistory* history, LoadSceneFn load) {
    RunDialog(gState, Look(), SceneStatusPanelEvent);
    int32_t result = load ? load(path, flags, history, 0, 0) : 0;
    SceneStatusClose(1);
    return result;
}

// Bit 0 of the flag selects status 1 or 2. Does nothing if no panel was made.
void SceneStatusClose(int32_t flag) {
    HostPanel* panel = gState.Panel;
    if (!panel) return;
    bool success = (flag & 1) != 0;
    gState.Status = success ? 1 : 2;
    gState.Accepted = success ? 1 : 0;
    if (void* window = panel->Window) {
        WindowSetNumber(window, WINDOW_CLOSE, 0);
        RedrawMainPanel();
        if (wpWindowDestroy) wpWindowDestroy(window);
        // Clearing the handle keeps a second call from destroying the same window again, since
        // gState.Panel itself stays set.
        panel->Window = nullptr;
    }
    ForgetDialogControls(gState);
    if (gHost) gHost->CurrentPanel = gHost->MainPanel;
}

void** SceneStatusControls() { return gState.Controls; }

// Non-null only while the area text exists, so callers get null before the build and after
// SceneStatusClose has emptied the table.
HostPanel* SceneStatusPanel() { return gState.Controls[DIALOG_AREA_TEXT] ? gState.Panel : nullptr; }
