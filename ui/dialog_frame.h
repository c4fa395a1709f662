// What the choice dialogs share: their state, the frame every one of them
// is built in (section, port, upper block, lower block with "OK" and
// "Cancel"), the common layout, the buttons and the run of the panel.
#pragma once
#include <cstdint>
#include "host/panel.h"
#include "ui/dialogs.h"

struct DialogState {
    HostPanel* Panel = nullptr;          // the host fills it
    void* Controls[DIALOG_SLOT_COUNT] = {};
    int32_t Status = 0;                  // 0 open, 1 OK, 2 Cancel
    int32_t Accepted = 0;                // 1 after OK or Enter
    int32_t Choice = 0;
};

// The look of one dialog.
struct DialogLook {
    const char* Title;
    int64_t Width;
    int64_t Height;
    int64_t Flags;
    const char* Section;
    const char* Port;
    int64_t CancelX;
    ControlCallback Ok;
    ControlCallback Cancel;
};

// Build steps before the dialog's own controls: the flag bit, an empty
// control table, section, port and the upper block.
void BuildDialogTop(DialogState& state, const DialogLook& look, void* panel);
// Section (made on `target`), port and upper block.
void BuildDialogSection(DialogState& state, const DialogLook& look, void* target);
// Build steps after them: the lower block and the two buttons.
void BuildDialogBottom(DialogState& state, const DialogLook& look);
// An area text of the given size and place showing `text`.
void* CreateDialogAreaText(DialogState& state, int64_t width, int64_t height, int64_t x, int64_t y, const char* text);
// A control sized and placed.
void SizeAndPlace(void* control, int64_t width, int64_t height, int64_t x, int64_t y);
// The common layout: property 37 = 0 on `first` and `second` (either may be
// NULL), the section aligned on the panel's window, property 64 of the lower
// block handed to the window.
void LayoutDialog(DialogState& state, void* first, void* second);
// OK and Cancel: status, accepted flag and the panel closed.
void AcceptDialog(DialogState& state);
void CancelDialog(DialogState& state);
// Enter and Escape: as OK and Cancel when `closes`, else the status only.
// True when the event was one of them.
bool DialogKeyEvent(DialogState& state, uint64_t event, bool closes);
// Resets status and accepted flag, runs the panel through the host's
// qyPanelCreate (looked up now) and, for a modal panel, empties the control
// table once it has closed. Without qyPanelCreate the dialog counts as
// cancelled. False when no panel could be made.
bool RunDialog(DialogState& state, const DialogLook& look, ControlCallback panelEvent);
// Empties the control table (the handles of a closed panel are not used).
void ForgetDialogControls(DialogState& state);
// Redraws the host's main panel (flag 0).
void RedrawMainPanel();
