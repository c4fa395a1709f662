// The stand-in host's panels as data: every panel, section, port, block,
// control and list item the mode makes is recorded, and every panel, control
// and list call works on those records; no callback runs from qyControlSet.
//
// A modal panel (qyPanelCreate with flags other than 3) runs its build
// (0x10000000) and layout (1) events, prints itself as
//   dialog "TITLE"
//     N TEXT            (" *" after the current entry of its popup or choice)
//     N [x] TEXT        (list entries; checked: the mode drew its check mark
//                        in the draw event)
// and takes the front answer when it is a dialog answer: choice N (sets the
// choice or popup, runs its callback, then OK), check N... (clicks entries
// until exactly those are checked, then OK), ok, cancel. Anything else stays
// queued and the dialog is cancelled. Then `dialog "TITLE": RESULT`.
// A panel of flags 3 returns at once and stays open: `dialog "TITLE" (open)`;
// when its window is destroyed, `dialog "TITLE" closed` and each non-blank
// line of its area text, indented by two blanks.
//
// HostInterface::MainPanel and CurrentPanel start at the host's main panel,
// which has a window (MainWindow()). The File mode's side panel is the
// host's port "_Control" (qyPortGet); blocks go to the panel of the current
// port unless a dialog is being built (hostsim/sim_controls.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "host/panel.h"

namespace sim::panels {

// The main panel's platform window.
void* MainWindow();
// The lines `panel "TITLE"` prints for the open panel of that title (empty
// when there is none).
std::vector<std::string> DescribeOpenPanel(const std::string& title);
// The text of the first area text of the open panel of that title.
std::string AreaText(const std::string& title);
// The lines `panel` prints for the File mode's side panel.
std::vector<std::string> DescribeModePanel();
// The side panel discarded and made again by the interface-create
// callback: true when it answered 1.
bool RecreateModePanel();
// Every block of the side panel that wide, then event 0x20000 to each
// block with a callback.
void ResizeModePanel(int64_t width);
// Event 2 to every block of the side panel with a callback, in order: the
// drawing calls they made, as `draw` prints them.
std::vector<std::string> DrawModePanel();
// How often a control or panel of a closed panel was used.
int ClosedPanelUses();
// Titles of the panels made so far, in order.
std::vector<std::string> PanelTitles();

// ---- for the "Window" control (hostsim/sim_window.cpp) ----
// One control clicked: its value set first when `setValue`, then its
// callback run.
struct DialogClick {
    void* control;
    bool setValue;
    int64_t value;
};
// A panel record with a platform window, for a window control.
HostPanel* NewWindowPanel(const std::string& title);
void SetPanelTitle(HostPanel* panel, const std::string& title);
// Prints the panel as a modal dialog does, takes its answer (a check
// answer is "no entry", as the panel holds no list) and prints the result:
// the clicks the answer makes, in order.
std::vector<DialogClick> PrintDialogAndPlan(HostPanel* panel);
void RunDialogClick(const DialogClick& click);

}  // namespace sim::panels
