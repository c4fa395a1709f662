// The stand-in host's panels and lists as data, the dialogs and their
// answers. Blocks and controls are in sim_controls.cpp.
#include "hostsim/sim_panels.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include "hostsim/sim_host.h"
#include "hostsim/sim_panel_records.h"

namespace sim::panels {

// Built on first call, so code that runs at any point during startup finds it ready. PanelProvider
// resets it by assigning a fresh State to the same object, so references to it stay good while
// every record inside is dropped.
State& S() {
    static State state;
    return state;
}

std::string Hex(uint64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}
std::string Ptr(const void* p) { return Hex(reinterpret_cast<uintptr_t>(p)); }
std::string Text(const char* s) { return s ? s : ""; }

bool IsTextKind(const std::string& kind) { return kind.find("String") != std::string::npos || kind.find("Text") != std::string::npos; }
bool IsSliderKind(const std::string& kind) { return kind.find("slider") != std::string::npos || kind.find("Slider") != std::string::npos; }
// rfind from position 0 tests the prefix only. "AreaText" therefore holds no value, although
// IsTextKind accepts it.
bool HasValue(const std::string& kind) { return kind != "Button" && kind.rfind("Area", 0) != 0; }

// The handle is only a map key and is never dereferenced, so a pointer that names no panel gives
// null instead of a bad read.
Panel* PanelOf(const void* handle) {
    auto it = S().panelOf.find(handle);
    return it == S().panelOf.end() ? nullptr : it->second;
}
Control* ControlOf(const void* handle) {
    auto it = S().controlOf.find(handle);
    return it == S().controlOf.end() ? nullptr : it->second;
}
Block* BlockOf(const void* handle) {
    auto it = S().blockOf.find(handle);
    return it == S().blockOf.end() ? nullptr : it->second;
}

// Only notes the use: the count goes up and the call is recorded, but the caller carries on. A
// null panel passes unnoticed, and so does the main panel.
void CheckOpen(const Panel* panel, const char* call) {
    if (panel && !panel->open && panel != S().main) {
        ++S().closedUses;
        Host::Get().Record(std::string("closed panel used: ") + call);
    }
}

Panel* CurrentPanel() {
    Host& h = Host::Get();
    Panel* p = PanelOf(h.iface->CurrentPanel);
    return p ? p : S().main;
}

Panel* TargetPanel() {
    // A build in progress wins over every other choice, so a port selected earlier cannot pull the
    // dialog's blocks into another panel.
    if (S().building) return S().building;
    if (Panel* current = PanelOf(Host::Get().iface->CurrentPanel); current && current->windowControl) return current;
    auto* port = static_cast<const Port*>(Host::Get().iface->CurrentPort);
    // Ports are matched by address and CurrentPort is not read through, so a null or foreign port
    // matches no panel and falls to the current one.
    for (const auto& p : S().panels)
        if (&p->port == port) return p.get();
    return CurrentPanel();
}

// The maps hold raw pointers into records owned by S().panels. Growing that vector moves only the
// unique_ptrs, so handles given out keep their address. A panel stays there after it is closed,
// which lets late uses still be looked up and noted.
Panel* NewPanel(const std::string& title) {
    auto panel = std::make_unique<Panel>();
    panel->title = title;
    panel->window = std::make_unique<Window>();
    panel->window->panel = panel.get();
    panel->head.Window = panel->window.get();
    Panel* raw = panel.get();
    raw->port.panel = raw;
    S().panelOf[&raw->head] = raw;
    S().windowOf[raw->window.get()] = raw->window.get();
    S().panels.push_back(std::move(panel));
    return raw;
}

void NewModePanel() {
    // The earlier panel is marked closed but kept, so a handle the mode still holds resolves and
    // CheckOpen can note it.
    if (S().mode) S().mode->open = false;
    S().mode = NewPanel("");
    S().mode->side = true;
}

namespace {

// Block and control order decide, not the order of the kinds: with a "Choice" placed before a
// "Popup", the "Choice" is returned.
Control* FirstOfKind(Panel* panel, std::initializer_list<const char*> kinds) {
    for (Block* b : panel->blocks)
        for (Control* c : b->controls)
            for (const char* k : kinds)
                if (c->kind == k) return c;
    return nullptr;
}

Control* Button(Panel* panel, const char* caption) {
    for (Block* b : panel->blocks)
        for (Control* c : b->controls)
            if (c->kind == "Button" && c->caption == caption) return c;
    return nullptr;
}

void Press(Panel* panel, const char* caption) {
    Control* button = Button(panel, caption);
    if (button && button->callback) button->callback(&button->head, nullptr, 0);
}

// Makes the event for entry i, with a point inside a row 20 high: entry 0 is at y 16, entry 2 at 2
// * 20 + 16 = 56.
HostListEvent EventFor(Control* list, size_t i) {
    HostListEvent event{};
    event.Item = &list->listItems[i]->head;
    event.Position[0] = 4.0;
    event.Position[1] = 20.0 * static_cast<double>(i) + 16.0;
    return event;
}

// The host keeps no check state of its own. It has the mode draw the entry and sees whether
// DrawBitmap was called. The flag must be cleared first, or a bitmap drawn for an earlier entry
// would count for this one.
bool Checked(Control* list, size_t i) {
    if (!list->callback) return false;
    HostListEvent event = EventFor(list, i);
    S().bitmapDrawn = false;
    list->callback(&list->head, &event, LIST_EVENT_DRAW_ITEM);
    return S().bitmapDrawn;
}

void Click(Control* list, size_t i) {
    if (!list->callback) return;
    HostListEvent event = EventFor(list, i);
    list->callback(&list->head, &event, LIST_EVENT_CLICK_ITEM);
}

std::string Quote(const std::string& title) { return "dialog \"" + title + "\""; }

bool DialogAnswer(const Answer& a) {
    return a.kind == Answer::Choice || a.kind == Answer::Check || a.kind == Answer::Ok || a.kind == Answer::Cancel;
}

// The dialog's entry lines: "  N TEXT" (" *" after the current one) or
// "  N [x] TEXT" for list entries.
std::vector<std::string> EntryLines(Panel* panel) {
    std::vector<std::string> lines;
    Control* list = FirstOfKind(panel, {"List"});
    Control* choice = FirstOfKind(panel, {"Popup", "Choice"});
    // A list takes precedence over a popup or choice, and a panel with none of them has no
    // entries. PlanAnswer counts the same way, so the numbers printed are the numbers an answer
    // may use.
    size_t entries = list ? list->listItems.size() : (choice ? choice->items.size() : 0);
    for (size_t i = 0; i < entries; ++i) {
        std::string line = "  " + std::to_string(i);
        if (list) {
            line += Checked(list, i) ? " [x] " : " [ ] ";
            line += list->listItems[i]->text;
        } else {
            line += " " + choice->items[i];
            // The value of a popup or choice is the zero-based index of its current entry.
            if (choice->value == static_cast<int64_t>(i)) line += " *";
        }
        lines.push_back(line);
    }
    return lines;
}

struct Plan {
    std::vector<DialogClick> clicks;
    std::string result;
    std::vector<int> check;  // a check answer on a list: run at once, it needs the list's state
    bool checkList = false;
};

DialogClick PressOf(Panel* panel, const char* caption) {
    Control* button = Button(panel, caption);
    // A missing button gives a null control, which RunDialogClick passes over, so the plan can
    // still be printed and run.
    return DialogClick{button ? &button->head : nullptr, false, 0};
}

// Takes the front answer when it is a dialog answer and says what it does.
Plan PlanAnswer(Panel* panel) {
    Host& h = Host::Get();
    Plan plan;
    Control* list = FirstOfKind(panel, {"List"});
    Control* choice = FirstOfKind(panel, {"Popup", "Choice"});
    size_t entries = list ? list->listItems.size() : (choice ? choice->items.size() : 0);
    auto cancel = [&](const std::string& why) {
        plan.result = why;
        plan.clicks = {PressOf(panel, "Cancel")};
    };
    // The front answer is examined before it is taken. One meant for something other than a dialog
    // stays queued for its own reader, and the dialog is cancelled.
    if (h.answers.empty() || !DialogAnswer(h.answers.front())) {
        cancel("no answer, cancelled");
        return plan;
    }
    Answer a = *h.TakeAnswer();
    // The sign is tested before the cast, since -1 as a size_t would be a huge number. With 3
    // entries, 0 to 2 are inside, and -1 and 3 are outside.
    auto outside = [&](int n) { return n < 0 || static_cast<size_t>(n) >= entries; };
    if (a.kind == Answer::Ok) {
        plan.result = "OK";
        plan.clicks = {PressOf(panel, "OK")};
    } else if (a.kind == Answer::Cancel) {
        cancel("Cancel");
    } else if (a.kind == Answer::Choice) {
        // A choice without a number becomes -1, which is outside any range and so ends in a
        // cancel.
        int n = a.numbers.empty() ? -1 : a.numbers[0];
        // With a list in the panel, the entry count is the list's and says nothing about the
        // popup, so a choice answer is refused.
        if (!choice || list || outside(n)) {
            cancel("no entry " + std::to_string(n) + ", cancelled");
        } else {
            plan.result = "choice " + std::to_string(n) + ", OK";
            // Order matters: the choice gets its value and runs its callback before OK is pressed,
            // so the OK callback sees the new entry.
            plan.clicks = {DialogClick{&choice->head, true, n}, PressOf(panel, "OK")};
        }
    } else {
        // A single number out of range cancels the whole answer before any entry is clicked. An
        // empty check answer on a list is valid and means that nothing should stay checked.
        auto bad = std::find_if(a.numbers.begin(), a.numbers.end(), outside);
        if (!list || bad != a.numbers.end()) {
            // Without a list none of the entries asked is there: the first is named.
            int n = bad != a.numbers.end() ? *bad : (a.numbers.empty() ? 0 : a.numbers.front());
            cancel("no entry " + std::to_string(n) + ", cancelled");
        } else {
            plan.checkList = true;
            plan.check = a.numbers;
        }
    }
    return plan;
}

// Clicks list entries until exactly the wanted ones are checked, then OK.
std::string RunCheck(Panel* panel, const std::vector<int>& numbers) {
    // The list is not tested for null here: PlanAnswer sets checkList only when the panel has one.
    Control* list = FirstOfKind(panel, {"List"});
    // As a set, repeated numbers count once, so an entry is not clicked twice and switched back.
    std::set<int> wanted(numbers.begin(), numbers.end());
    std::string checked;
    for (size_t i = 0; i < list->listItems.size(); ++i) {
        bool want = wanted.count(static_cast<int>(i)) != 0;
        // Only entries that differ are clicked. With 3 entries, 1 checked, and 0 and 2 wanted, all
        // three are clicked and the result reads "checked 0 2, OK".
        if (Checked(list, i) != want) Click(list, i);
        // The entry is drawn again after the click, so the result tells what the mode shows, not
        // what was asked for.
        if (Checked(list, i)) checked += (checked.empty() ? "" : " ") + std::to_string(i);
    }
    Press(panel, "OK");
    return "checked " + checked + ", OK";
}

// Prints the dialog, takes its answer and presses its button.
void RunModal(Panel* panel) {
    Host& h = Host::Get();
    h.Print(Quote(panel->title));
    for (const std::string& line : EntryLines(panel)) h.Print(line);
    Plan plan = PlanAnswer(panel);
    if (plan.checkList)
        plan.result = RunCheck(panel, plan.check);
    else
        for (const DialogClick& click : plan.clicks) RunDialogClick(click);
    // Printed after the clicks have run, so whatever their callbacks print comes between the
    // entries and the result. PrintDialogAndPlan prints its result before any click.
    h.Print(Quote(panel->title) + ": " + plan.result);
}

// Closing only clears the flag. The record, its window and its controls stay in S(), because
// callbacks and the mode may still hold their addresses. The main panel is never closed.
void ClosePanel(Panel* panel) {
    if (!panel || panel == S().main) return;
    panel->open = false;
}

// ---- the host's panel, block, control and list functions ----

int64_t PanelCreate(HostPanel** record, const char* title, ControlCallback callback, int64_t, int64_t, int64_t width,
                    int64_t height, int64_t flags) {
    Host& h = Host::Get();
    h.Record("qyPanelCreate " + Text(title) + " " + std::to_string(width) + "x" + std::to_string(height) +
             " flags=" + Hex(static_cast<uint64_t>(flags)));
    Panel* panel = NewPanel(Text(title));
    panel->callback = callback;
    panel->width = width;
    panel->height = height;
    panel->flags = flags;
    // The handle is stored before the callback runs, so the mode can already use its own record
    // during the build and layout events.
    if (record) *record = &panel->head;
    void* before = h.iface->CurrentPanel;
    h.iface->CurrentPanel = &panel->head;
    // What the build makes goes into this panel, whatever the current port.
    Panel* outer = S().building;
    // The outer value is kept because a build callback may create another dialog. When the inner
    // build ends, the outer dialog becomes the target again.
    S().building = panel;
    if (callback) {
        callback(&panel->head, nullptr, PANEL_EVENT_BUILD);
        callback(&panel->head, nullptr, PANEL_EVENT_LAYOUT);
    }
    // Restored before the dialog runs: blocks made by its button callbacks are no longer part of
    // the build and find their panel through the other rules of TargetPanel.
    S().building = outer;
    // A modeless panel returns here still open and still the current panel. It takes no answer and
    // is closed later by WindowDestroy.
    if (flags == PANEL_FLAGS_MODELESS) {
        h.Print(Quote(panel->title) + " (open)");
        return 1;
    }
    RunModal(panel);
    // A dialog its buttons left open is closed by the host.
    ClosePanel(panel);
    // The earlier panel is put back only if this one is still current, so a panel that a callback
    // selected meanwhile is kept.
    if (h.iface->CurrentPanel == &panel->head) h.iface->CurrentPanel = before;
    return 1;
}

int64_t SectionCreate(void* panel, int64_t, int64_t, int64_t, const char* section, int64_t, const char* accept, int64_t) {
    Host::Get().Record("qySectionCreate " + Text(section) + " " + Text(accept));
    CheckOpen(PanelOf(panel), "qySectionCreate");
    return 1;
}

int64_t SectionComponentAlign(void* target, int64_t mode) {
    Host::Get().Record("qySectionComponentAlign " + std::to_string(mode));
    (void)target;
    return 1;
}

void* PortCreate(const char* kind, const char* section, const char* port, int64_t) {
    Host::Get().Record("qyPortCreate " + Text(kind) + " " + Text(section) + " " + Text(port));
    return CurrentPanel();
}

int64_t ListItemBegin(void* list) {
    Host::Get().Record("qyListItemBegin");
    if (Control* c = ControlOf(list)) {
        // Old items move to releasedItems instead of being freed, since the mode may still hold
        // the pointers ListItemCreate gave it.
        for (auto& item : c->listItems) S().releasedItems.push_back(std::move(item));
        // The moved-from unique_ptrs are null but still counted. Without the clear, the entry
        // count would be wrong and EventFor would go through a null item.
        c->listItems.clear();
    }
    return 1;
}

HostListItem* ListItemCreate(void* list, const char* text, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t) {
    Host::Get().Record("qyListItemCreate " + Text(text));
    Control* c = ControlOf(list);
    if (!c) return nullptr;
    c->listItems.push_back(std::make_unique<ListItem>());
    c->listItems.back()->text = Text(text);
    // The item is allocated on its own, so the address stays good when later items make the vector
    // grow.
    return &c->listItems.back()->head;
}

int64_t ListItemEnd(void*) {
    Host::Get().Record("qyListItemEnd");
    return 1;
}

int64_t ListItemDeleteAll(void* list) {
    Host::Get().Record("qyListItemDeleteAll");
    if (Control* c = ControlOf(list)) {
        CheckOpen(c->panel, "qyListItemDeleteAll");
        for (auto& item : c->listItems) S().releasedItems.push_back(std::move(item));
        c->listItems.clear();
    }
    return 1;
}

int64_t DrawBitmap(const uint8_t* bitmap, double x, double y, int64_t, int64_t width, int64_t height, int64_t) {
    std::string bytes;
    // Up to 24 bytes are recorded whatever the width and height, so a bitmap passed here must have
    // that many. A null bitmap records no bytes.
    for (int i = 0; bitmap && i < 24; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bitmap[i]);
        bytes += b;
    }
    char at[64];
    std::snprintf(at, sizeof at, "%g,%g %lldx%lld ", x, y, static_cast<long long>(width), static_cast<long long>(height));
    Host::Get().Record("qyDrawBitmap " + std::string(at) + bytes);
    // Tells Checked that the entry being drawn carries its check mark.
    S().bitmapDrawn = true;
    return 1;
}

int64_t WindowControlSet(int64_t property, void* window, ...) {
    va_list args;
    va_start(args, window);
    // Exactly one variable argument is read, as a 64-bit integer, whatever the property. The
    // caller must pass one of that size.
    int64_t value = va_arg(args, int64_t);
    va_end(args);
    Host::Get().Record("wpControlSet " + std::to_string(property) + " " + std::to_string(value));
    auto it = S().windowOf.find(window);
    // Closing only hides the window. The panel stays open and can be found by title until
    // WindowDestroy.
    if (it != S().windowOf.end() && property == WINDOW_CLOSE) it->second->shown = false;
    return 1;
}

int64_t WindowDestroy(void* window) {
    Host& h = Host::Get();
    h.Record("wpWindowDestroy");
    auto it = S().windowOf.find(window);
    if (it == S().windowOf.end()) return 0;
    // The panel is read before the erase, which invalidates the iterator. With the entry gone, a
    // second destroy of the same window answers 0 and prints nothing.
    Panel* panel = it->second->panel;
    S().windowOf.erase(it);
    if (panel == S().main) return 1;
    h.Print(Quote(panel->title) + " closed");
    if (Control* area = FirstOfKind(panel, {"AreaText"})) {
        size_t from = 0;
        // Splits the text at line ends. For "ab\n\ncd" the starts are 0, 3 and 4: "ab" is printed,
        // the blank line is skipped, "cd" is printed, and from becomes 7, past the size of 6,
        // which ends the loop.
        while (from <= area->text.size()) {
            size_t end = area->text.find('\n', from);
            if (end == std::string::npos) end = area->text.size();
            std::string line = area->text.substr(from, end - from);
            if (line.find_first_not_of(" \t\r") != std::string::npos) h.Print("  " + line);
            from = end + 1;
        }
    }
    ClosePanel(panel);
    return 1;
}

Panel* OpenPanel(const std::string& title) {
    // Searched from the newest panel back, so when a dialog was opened twice under one title the
    // latest open one is found.
    for (auto it = S().panels.rbegin(); it != S().panels.rend(); ++it)
        if ((*it)->open && (*it)->title == title && it->get() != S().main && !(*it)->side) return it->get();
    return nullptr;
}

}  // namespace

void* MainWindow() { return S().main ? S().main->window.get() : nullptr; }

HostPanel* NewWindowPanel(const std::string& title) {
    Panel* panel = NewPanel(title);
    // The mark lets TargetPanel pick this panel when it is current, ahead of the current port.
    panel->windowControl = true;
    return &panel->head;
}

void SetPanelTitle(HostPanel* panel, const std::string& title) {
    if (Panel* p = PanelOf(panel)) p->title = title;
}

std::vector<DialogClick> PrintDialogAndPlan(HostPanel* record) {
    Host& h = Host::Get();
    Panel* panel = PanelOf(record);
    // An unknown record prints nothing and leaves the answer queue untouched.
    if (!panel) return {};
    h.Print(Quote(panel->title));
    for (const std::string& line : EntryLines(panel)) h.Print(line);
    Plan plan = PlanAnswer(panel);
    h.Print(Quote(panel->title) + ": " + plan.result);
    // The clicks are returned, not run: the caller passes each to RunDialogClick in order.
    return plan.clicks;
}

void RunDialogClick(const DialogClick& click) {
    // The control is looked up at each click, so a null or unknown handle is passed over.
    Control* c = ControlOf(click.control);
    if (!c) return;
    // Set before the callback, which may read the control's value to learn what was chosen.
    if (click.setValue) c->value = click.value;
    if (c->callback) c->callback(&c->head, nullptr, 0);
}

std::vector<std::string> DescribeOpenPanel(const std::string& title) {
    Panel* panel = OpenPanel(title);
    return panel ? DescribePanel(panel) : std::vector<std::string>{};
}

std::string AreaText(const std::string& title) {
    Panel* panel = OpenPanel(title);
    Control* area = panel ? FirstOfKind(panel, {"AreaText"}) : nullptr;
    return area ? area->text : "";
}

int ClosedPanelUses() { return S().closedUses; }

std::vector<std::string> PanelTitles() {
    std::vector<std::string> titles;
    for (const auto& p : S().panels)
        if (p.get() != S().main && !p->side) titles.push_back(p->title);
    return titles;
}

}  // namespace sim::panels

namespace {

using namespace sim::panels;

SIM_PROVIDER(PanelProvider) {
    // The reset comes first: it frees all earlier records, so the interface pointers below must be
    // set again from the new main panel.
    S() = State{};
    S().main = NewPanel("");
    NewModePanel();
    host.iface->MainPanel = &S().main->head;
    host.iface->CurrentPanel = &S().main->head;
    host.AddFunction("qyPanelCreate", &PanelCreate);
    host.AddFunction("qySectionCreate", &SectionCreate);
    host.AddFunction("qySectionComponentAlign", &SectionComponentAlign);
    host.AddFunction("qyPortCreate", &PortCreate);
    host.AddFunction("qyListItemBegin", &ListItemBegin);
    host.AddFunction("qyListItemCreate", &ListItemCreate);
    host.AddFunction("qyListItemEnd", &ListItemEnd);
    host.AddFunction("qyListItemDeleteAll", &ListItemDeleteAll);
    host.AddFunction("qyDrawBitmap", &DrawBitmap);
    host.AddPlatformSymbol("wpControlSet", reinterpret_cast<void*>(&WindowControlSet));
    host.AddPlatformSymbol("wpWindowDestroy", reinterpret_cast<void*>(&WindowDestroy));
}

}  // namespace
