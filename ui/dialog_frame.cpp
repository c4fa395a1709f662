// The frame, layout, buttons and run that every choice dialog shares.
#include "ui/dialog_frame.h"
#include <cstring>
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/shell.h"

namespace {

constexpr struct {
    const char* Accept = "__Accept";
    const char* PortKind = "ViewControlPanel";
    const char* Block = "Block";
    const char* BlockCaption = " ";
    const char* Button = "Button";
    const char* Ok = "OK";
    const char* Cancel = "Cancel";
    const char* AreaText = "AreaText";
    const char* Empty = "";
} kText;

constexpr int64_t kUpperBlockFlags = 32;
constexpr int64_t kLowerBlockFlags = 96;
constexpr int64_t kSectionWidth = 20;
constexpr int64_t kButtonWidth = 60;
constexpr int64_t kButtonHeight = 17;
constexpr int64_t kButtonY = 2;
constexpr int64_t kOkX = 4;
constexpr int64_t kBlockSetProperty = 4100;
constexpr int64_t kBlockSetValue = 4;
constexpr int64_t kAreaTextLength = 128;

// Buttons share size and height in the block and differ only in x. The result is null when the
// host call is not bound.
void* Button(const char* caption, ControlCallback callback, int64_t x) {
    void* button = qyControlCreate ? qyControlCreate(kText.Button, caption, callback, 0, 0, 0, 0) : nullptr;
    SizeAndPlace(button, kButtonWidth, kButtonHeight, x, kButtonY);
    return button;
}

void* Window(const DialogState& state) { return state.Panel ? state.Panel->Window : nullptr; }

// Closes through a control property; Status and Accepted are set by the callers beforehand.
void Close(DialogState& state) { ControlSetNumber(state.Panel, CONTROL_CLOSE_PANEL, 0); }

}  // namespace

void SizeAndPlace(void* control, int64_t width, int64_t height, int64_t x, int64_t y) {
    ControlSetPair(control, CONTROL_SIZE, width, height);
    ControlSetPair(control, CONTROL_PLACE, x, y);
}

void BuildDialogTop(DialogState& state, const DialogLook& look, void* panel) {
    // RunDialog clears Panel before each run. If the host has not filled it by the time of the
    // build event, the event's own panel is taken, so the section and a later Close have a target.
    if (!state.Panel) state.Panel = static_cast<HostPanel*>(panel);
    if (state.Panel) state.Panel->Flags |= 1;
    // Must come before BuildDialogSection, which stores the new upper block in this table.
    ForgetDialogControls(state);
    BuildDialogSection(state, look, state.Panel);
}

// The order matters: the port refers to the section by its name, so the section is made first. The
// target need not be a panel, which lets a dialog built on a window control use this step without
// BuildDialogTop.
void BuildDialogSection(DialogState& state, const DialogLook& look, void* target) {
    if (qySectionCreate) qySectionCreate(target, 0, 0, 1, look.Section, 0, kText.Accept, kSectionWidth);
    if (qySectionComponentAlign) qySectionComponentAlign(gHost ? gHost->CurrentPanel : nullptr, 1);
    if (qyPortCreate) qyPortCreate(kText.PortKind, look.Section, look.Port, 0);
    if (qyBlockCreate)
        state.Controls[DIALOG_UPPER_BLOCK] = qyBlockCreate(kText.Block, kText.BlockCaption, kUpperBlockFlags, EmptyCallback);
}

void BuildDialogBottom(DialogState& state, const DialogLook& look) {
    if (qyBlockCreate)
        state.Controls[DIALOG_LOWER_BLOCK] = qyBlockCreate(kText.Block, kText.BlockCaption, kLowerBlockFlags, EmptyCallback);
    state.Controls[DIALOG_OK] = Button(kText.Ok, look.Ok, kOkX);
    // OK has a fixed x, while Cancel's comes from the look because the dialogs differ in width.
    // With CancelX 245 and a width of 60 the button ends at 305, inside a panel 320 wide.
    state.Controls[DIALOG_CANCEL] = Button(kText.Cancel, look.Cancel, look.CancelX);
    if (qyBlockSet && state.Controls[DIALOG_LOWER_BLOCK])
        qyBlockSet(kBlockSetProperty, state.Controls[DIALOG_LOWER_BLOCK], kBlockSetValue);
}

// A state has one slot for an area text, so a second call would replace the first handle. The slot
// is also written on failure, which leaves null there rather than an old handle.
void* CreateDialogAreaText(DialogState& state, int64_t width, int64_t height, int64_t x, int64_t y, const char* text) {
    void* area = qyControlCreate ? qyControlCreate(kText.AreaText, kText.Empty, EmptyCallback, 10, 10, 1, 0) : nullptr;
    state.Controls[DIALOG_AREA_TEXT] = area;
    if (!area) return nullptr;
    SizeAndPlace(area, width, height, x, y);
    ControlSetText(area, text, kAreaTextLength);
    return area;
}

void LayoutDialog(DialogState& state, void* first, void* second) {
    if (first) ControlSetNumber(first, CONTROL_PROPERTY_37, 0);
    if (second) ControlSetNumber(second, CONTROL_PROPERTY_37, 0);
    void* window = Window(state);
    if (qySectionComponentAlign) qySectionComponentAlign(window, 2);
    if (void* lower = state.Controls[DIALOG_LOWER_BLOCK])
        WindowSetNumber(window, WINDOW_PROPERTY_6, ControlGetNumber(lower, CONTROL_PROPERTY_64));
}

// The answer is stored before the panel is closed, so it is in place when RunDialog returns to its
// caller.
void AcceptDialog(DialogState& state) {
    state.Status = 1;
    state.Accepted = 1;
    Close(state);
}

void CancelDialog(DialogState& state) {
    state.Status = 2;
    state.Accepted = 0;
    Close(state);
}

// Panel callbacks can pass on whatever they do not handle themselves: events other than Enter and
// Escape change nothing. With closes false only the answer is recorded, and the panel's owner has
// to close it.
bool DialogKeyEvent(DialogState& state, uint64_t event, bool closes) {
    if (event != PANEL_EVENT_ENTER && event != PANEL_EVENT_ESCAPE) return false;
    bool enter = event == PANEL_EVENT_ENTER;
    if (closes) {
        if (enter)
            AcceptDialog(state);
        else
            CancelDialog(state);
    } else {
        state.Status = enter ? 1 : 2;
        state.Accepted = enter ? 1 : 0;
    }
    return true;
}

// Choice is not reset here; a dialog sets it before the run or while building.
bool RunDialog(DialogState& state, const DialogLook& look, ControlCallback panelEvent) {
    state.Status = 0;
    state.Accepted = 0;
    // A pointer left from the last run would make BuildDialogTop keep the closed panel instead of
    // taking the new one.
    state.Panel = nullptr;
    ForgetDialogControls(state);
    BindLazyName("qyPanelCreate");
    if (!qyPanelCreate) {
        state.Status = 2;
        return false;
    }
    // The host gets the address of state.Panel, so the state must outlive the panel; the dialogs
    // keep theirs at file level.
    qyPanelCreate(&state.Panel, look.Title, panelEvent, -1, -1, look.Width, look.Height, look.Flags);
    // A modal panel has closed by now, so its handles are dropped. A modeless one is still open
    // and its owner goes on using them.
    if (look.Flags != PANEL_FLAGS_MODELESS) ForgetDialogControls(state);
    return true;
}

void ForgetDialogControls(DialogState& state) {
    // The loop variable is a reference to the slot; a plain copy would leave the table unchanged.
    for (void*& control : state.Controls) control = nullptr;
}

void RedrawMainPanel() {
    if (qyControlRedraw && gHost && gHost->MainPanel) qyControlRedraw(gHost->MainPanel, 0);
}
