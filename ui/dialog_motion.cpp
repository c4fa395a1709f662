// "Motion Plugin Addition": which items get the 'corvane_mover' motion
// plugin in a linked scene. A host "Window" control made on first use and
// kept, hidden between uses, with a message loop of its own while it shows.
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "platform/message_loop.h"
#include "ui/dialog_frame.h"

namespace {

char kNone[] = "None";
char kCamera[] = "Camera Only";
char kNulls[] = "Nulls Only";
char kCameraAndNulls[] = "Camera and Nulls";
char* gItems[] = {kNone, kCamera, kNulls, kCameraAndNulls, nullptr};

constexpr struct {
    const char* Title = "Motion Plugin Addition";
    const char* Section = "__MotionStatus";
    const char* Port = "_MotionStatus";
    const char* Choice = "Choice";
    const char* Empty = "";
    const char* Message = "Which items would you like to apply the\n  'corvane_mover' motion plugin to?";
} kText;

constexpr int32_t kCameraAndNullsChoice = 3;

DialogState gState;
void* gWindow = nullptr;  // the "Window" control, kept from its first use

DialogLook Look() {
    return DialogLook{kText.Title, 220, 200, 67, kText.Section, kText.Port, 145, MotionPluginAdditionOK,
                      MotionPluginAdditionCancel};
}

// 0, 1 and 2 as they are, any other value as 3.
int32_t ChoiceOf(uint32_t mover) { return mover <= 2 ? static_cast<int32_t>(mover) : kCameraAndNullsChoice; }

void* PanelWindow() { return gState.Panel ? gState.Panel->Window : nullptr; }

void Build() {
    const DialogLook look = Look();
    gHost->CurrentPanel = gState.Panel;
    BuildDialogSection(gState, look, gWindow);
    void* choice = qyControlCreate ? qyControlCreate(kText.Choice, kText.Empty, MotionPluginAdditionChoice, 50, -1, 0, 1)
                                   : nullptr;
    gState.Controls[DIALOG_CHOICE] = choice;
    if (choice) {
        ControlSetTexts(choice, CONTROL_ITEMS, gItems);
        SizeAndPlace(choice, 201, 70, 4, 39);
    }
    CreateDialogAreaText(gState, 201, 28, 4, 7, kText.Message);
    if (choice) ControlSetNumber(choice, CONTROL_VALUE, gState.Choice);
    BuildDialogBottom(gState, look);
    gHost->CurrentPanel = gHost->MainPanel;
    WindowSetNumber(PanelWindow(), WINDOW_PROPERTY_12, 0);
}

// Made on first use; false when the host made no window.
bool Prepare() {
    if (!gWindow) {
        const DialogLook look = Look();
        gWindow = WindowControlCreate(look.Title, nullptr, -1, -1, look.Width, look.Height, look.Flags, 0);
        if (!gWindow) return false;
        gState.Panel = static_cast<HostWindowControl*>(gWindow)->Panel;
        Build();
        return true;
    }
    ControlSetString(gWindow, CONTROL_TITLE, kText.Title);
    if (void* choice = gState.Controls[DIALOG_CHOICE]) ControlSetNumber(choice, CONTROL_VALUE, gState.Choice);
    platform::ShowPlatformWindow(PanelWindow(), kShowWindowShow);
    return true;
}

void Layout() {
    LayoutDialog(gState, gState.Controls[DIALOG_CHOICE], gState.Controls[DIALOG_AREA_TEXT]);
    if (qyControlRedraw) {
        if (gHost->MainPanel) qyControlRedraw(gHost->MainPanel, 1);
        qyControlRedraw(gWindow, 1);
    }
}

// Only the window's own messages, until it is answered. A quit that ends
// the loop belongs to the host's loop and is posted again for it.
void RunLoop() {
    const platform::MessageLoop loop = platform::FindMessageLoop();
    if (!loop.Usable()) return;
    WindowMessage message{};
    for (;;) {
        int32_t taken = loop.Get(&message, PanelWindow(), 0, 0);
        if (taken == 0) {
            platform::PostQuit(static_cast<int32_t>(message.WParam));
            return;
        }
        if (taken < 0) return;
        loop.Translate(&message);
        loop.Dispatch(&message);
        if (gState.Status != 0) return;
    }
}

}  // namespace

int64_t MotionPluginAdditionOK(void*, void*, uint64_t) {
    gState.Status = 1;
    gState.Accepted = 1;
    return 0;
}

int64_t MotionPluginAdditionCancel(void*, void*, uint64_t) {
    gState.Status = 2;
    gState.Accepted = 0;
    return 0;
}

int64_t MotionPluginAdditionChoice(void* control, void*, uint64_t) {
    gState.Choice = static_cast<int32_t>(ControlGetNumber(control, CONTROL_VALUE));
    return 0;
}

int32_t MotionPluginAdditionDialog() {
    if (!fglob || !gHost) return 0;
    gState.Choice = ChoiceOf(fglob->LinkedMotionMover);
    gState.Status = 0;
    gState.Accepted = 0;
    if (!Prepare()) return 0;
    Layout();
    RunLoop();
    platform::ShowPlatformWindow(PanelWindow(), kShowWindowHide);
    if (!gState.Accepted) return 0;
    fglob->LinkedMotionMover = static_cast<uint32_t>(ChoiceOf(static_cast<uint32_t>(gState.Choice)));
    return 1;
}

void DestroyMotionPluginWindow() {
    if (!gWindow) return;
    if (wpWindowDestroy && PanelWindow()) wpWindowDestroy(PanelWindow());
    gWindow = nullptr;
    gState = DialogState{};
}
