// The stand-in host's panels, blocks, controls and lists as data, the dialog
// answers, and the `panel` command.
#include "hostsim/sim_panels.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include "hostsim/sim_host.h"

namespace sim::panels {
namespace {

struct Panel;
struct Block;

struct ListItem {
    HostListItem head{};
    std::string text;
};

struct Control {
    HostListRecord head{};  // every control's record starts with a flag word
    std::string kind, caption;
    ControlCallback callback = nullptr;
    Panel* panel = nullptr;
    int64_t width = 0, height = 0, x = 0, y = 0;
    int64_t value = 0;
    std::string text;
    std::vector<std::string> items;
    std::map<int64_t, int64_t> props;
    std::vector<std::unique_ptr<ListItem>> listItems;
};

struct Block {
    std::string kind, caption;
    int64_t flags = 0;
    ControlCallback callback = nullptr;
    Panel* panel = nullptr;
    std::map<int64_t, int64_t> props;
    std::vector<Control*> controls;
};

struct Window {
    Panel* panel = nullptr;
    bool shown = true;
};

struct Panel {
    HostPanel head{};
    std::string title;
    ControlCallback callback = nullptr;
    int64_t width = 0, height = 0, flags = 0;
    bool open = true;
    std::unique_ptr<Window> window;
    std::vector<Block*> blocks;
};

struct State {
    std::vector<std::unique_ptr<Panel>> panels;
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<ListItem>> releasedItems;  // kept: the mode may still hold them
    std::unordered_map<const void*, Panel*> panelOf;
    std::unordered_map<const void*, Block*> blockOf;
    std::unordered_map<const void*, Control*> controlOf;
    std::unordered_map<const void*, Window*> windowOf;
    Panel* main = nullptr;
    bool bitmapDrawn = false;
    int closedUses = 0;
};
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
bool HasValue(const std::string& kind) { return kind != "Button" && kind.rfind("Area", 0) != 0; }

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

// A control or panel of a closed panel: noted, the call still answered.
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

Panel* NewPanel(const std::string& title) {
    auto panel = std::make_unique<Panel>();
    panel->title = title;
    panel->window = std::make_unique<Window>();
    panel->window->panel = panel.get();
    panel->head.Window = panel->window.get();
    Panel* raw = panel.get();
    S().panelOf[&raw->head] = raw;
    S().windowOf[raw->window.get()] = raw->window.get();
    S().panels.push_back(std::move(panel));
    return raw;
}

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

HostListEvent EventFor(Control* list, size_t i) {
    HostListEvent event{};
    event.Item = &list->listItems[i]->head;
    event.Position[0] = 4.0;
    event.Position[1] = 20.0 * static_cast<double>(i) + 16.0;
    return event;
}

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

// Prints the dialog, takes its answer and presses its button.
void RunModal(Panel* panel) {
    Host& h = Host::Get();
    h.Print(Quote(panel->title));
    Control* list = FirstOfKind(panel, {"List"});
    Control* choice = FirstOfKind(panel, {"Popup", "Choice"});
    size_t entries = list ? list->listItems.size() : (choice ? choice->items.size() : 0);
    for (size_t i = 0; i < entries; ++i) {
        std::string line = "  " + std::to_string(i);
        if (list) {
            line += Checked(list, i) ? " [x] " : " [ ] ";
            line += list->listItems[i]->text;
        } else {
            line += " " + choice->items[i];
            if (choice->value == static_cast<int64_t>(i)) line += " *";
        }
        h.Print(line);
    }
    std::string result;
    if (h.answers.empty() || !DialogAnswer(h.answers.front())) {
        result = "no answer, cancelled";
        Press(panel, "Cancel");
    } else {
        Answer a = *h.TakeAnswer();
        auto outside = [&](int n) { return n < 0 || static_cast<size_t>(n) >= entries; };
        if (a.kind == Answer::Ok) {
            result = "OK";
            Press(panel, "OK");
        } else if (a.kind == Answer::Cancel) {
            result = "Cancel";
            Press(panel, "Cancel");
        } else if (a.kind == Answer::Choice) {
            int n = a.numbers.empty() ? -1 : a.numbers[0];
            if (!choice || list || outside(n)) {
                result = "no entry " + std::to_string(n) + ", cancelled";
                Press(panel, "Cancel");
            } else {
                choice->value = n;
                if (choice->callback) choice->callback(&choice->head, nullptr, 0);
                result = "choice " + std::to_string(n) + ", OK";
                Press(panel, "OK");
            }
        } else {
            auto bad = std::find_if(a.numbers.begin(), a.numbers.end(), outside);
            if (!list || bad != a.numbers.end()) {
                result = "no entry " + (bad != a.numbers.end() ? std::to_string(*bad) : std::string("0")) + ", cancelled";
                Press(panel, "Cancel");
            } else {
                std::set<int> wanted(a.numbers.begin(), a.numbers.end());
                std::string checked;
                for (size_t i = 0; i < list->listItems.size(); ++i) {
                    bool want = wanted.count(static_cast<int>(i)) != 0;
                    if (Checked(list, i) != want) Click(list, i);
                    if (Checked(list, i)) checked += (checked.empty() ? "" : " ") + std::to_string(i);
                }
                result = "checked " + checked + ", OK";
                Press(panel, "OK");
            }
        }
    }
    h.Print(Quote(panel->title) + ": " + result);
}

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
    if (record) *record = &panel->head;
    void* before = h.iface->CurrentPanel;
    h.iface->CurrentPanel = &panel->head;
    if (callback) {
        callback(&panel->head, nullptr, PANEL_EVENT_BUILD);
        callback(&panel->head, nullptr, PANEL_EVENT_LAYOUT);
    }
    if (flags == PANEL_FLAGS_MODELESS) {
        h.Print(Quote(panel->title) + " (open)");
        return 1;
    }
    RunModal(panel);
    // A dialog its buttons left open is closed by the host.
    ClosePanel(panel);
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

void* BlockCreate(const char* kind, const char* caption, int64_t flags, ControlCallback callback) {
    Host::Get().Record("qyBlockCreate " + Text(kind) + " \"" + Text(caption) + "\" " + Hex(static_cast<uint64_t>(flags)));
    auto block = std::make_unique<Block>();
    block->kind = Text(kind);
    block->caption = Text(caption);
    block->flags = flags;
    block->callback = callback;
    block->panel = CurrentPanel();
    Block* raw = block.get();
    raw->panel->blocks.push_back(raw);
    S().blockOf[raw] = raw;
    S().blocks.push_back(std::move(block));
    return raw;
}

int64_t BlockSet(int64_t property, void* handle, int64_t value) {
    Host::Get().Record("qyBlockSet " + std::to_string(property) + " " + std::to_string(value));
    if (Block* b = BlockOf(handle)) b->props[property] = value;
    return 1;
}

void* ControlCreate(const char* kind, const char* caption, ControlCallback callback, int64_t width, int64_t height,
                    int64_t, int64_t) {
    Host::Get().Record("qyControlCreate " + Text(kind) + " \"" + Text(caption) + "\"");
    Panel* panel = CurrentPanel();
    if (panel->blocks.empty()) return nullptr;  // controls go into a block
    Block* block = panel->blocks.back();
    auto control = std::make_unique<Control>();
    control->kind = Text(kind);
    control->caption = Text(caption);
    control->callback = callback;
    control->panel = panel;
    const bool area = control->kind.rfind("Area", 0) == 0;
    control->width = width > 0 ? width : 100;
    control->height = area && height > 0 ? height : 20;
    control->x = 6;
    control->y = 6;
    if (!block->controls.empty()) {
        const Control* previous = block->controls.back();
        control->y = previous->y + previous->height + 4;
    }
    Control* raw = control.get();
    block->controls.push_back(raw);
    S().controlOf[&raw->head] = raw;
    S().controls.push_back(std::move(control));
    return &raw->head;
}

int64_t ControlSet(int64_t property, void* handle, ...) {
    Host& h = Host::Get();
    va_list args;
    va_start(args, handle);
    Control* c = ControlOf(handle);
    Panel* panel = PanelOf(handle);
    Block* block = BlockOf(handle);
    uint64_t first = 0;
    if (c && property == CONTROL_VALUE && IsTextKind(c->kind)) {
        const char* text = va_arg(args, const char*);
        int64_t length = va_arg(args, int64_t);
        first = reinterpret_cast<uintptr_t>(text);
        c->text = text && length > 0 ? std::string(text, strnlen(text, static_cast<size_t>(length))) : std::string();
    } else if (c && (property == CONTROL_PLACE || property == CONTROL_SIZE)) {
        int64_t a = va_arg(args, int64_t);
        int64_t b = va_arg(args, int64_t);
        first = static_cast<uint64_t>(a);
        if (property == CONTROL_PLACE) {
            c->x = a;
            c->y = b;
        } else {
            c->width = a;
            c->height = b;
        }
    } else if (c && property == CONTROL_ITEMS) {
        char** items = va_arg(args, char**);
        first = reinterpret_cast<uintptr_t>(items);
        c->items.clear();
        for (size_t i = 0; items && items[i]; ++i) c->items.push_back(items[i]);
    } else {
        first = va_arg(args, uint64_t);
        if (c && property == CONTROL_VALUE)
            c->value = static_cast<int64_t>(first);
        else if (c)
            c->props[property] = static_cast<int64_t>(first);
        else if (block)
            block->props[property] = static_cast<int64_t>(first);
    }
    va_end(args);
    h.Record("qyControlSet " + std::to_string(property) + " " + Ptr(handle) + " " + Hex(first));
    if (c) CheckOpen(c->panel, "qyControlSet");
    if (panel) {
        CheckOpen(panel, "qyControlSet");
        if (property == CONTROL_CLOSE_PANEL) ClosePanel(panel);
    }
    return 0;
}

int64_t ControlGet(int64_t property, void* handle, ...) {
    Host& h = Host::Get();
    h.Record("qyControlGet " + std::to_string(property) + " " + Ptr(handle));
    if (Control* c = ControlOf(handle)) {
        CheckOpen(c->panel, "qyControlGet");
        if (property == CONTROL_VALUE && IsTextKind(c->kind)) {
            va_list args;
            va_start(args, handle);
            char* buffer = va_arg(args, char*);
            int64_t size = va_arg(args, int64_t);
            va_end(args);
            if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", c->text.c_str());
            return 1;
        }
        if (property == CONTROL_VALUE) return c->value;
        auto it = c->props.find(property);
        return it == c->props.end() ? 0 : it->second;
    }
    if (Block* b = BlockOf(handle)) {
        if (property == CONTROL_PROPERTY_64) {
            int64_t bottom = 0;
            for (const Control* c : b->controls) bottom = std::max(bottom, c->y + c->height);
            return bottom + 4;
        }
        auto it = b->props.find(property);
        return it == b->props.end() ? 0 : it->second;
    }
    return 0;
}

int64_t ControlRedraw(void* handle, int64_t flag) {
    Host::Get().Record("qyControlRedraw " + std::string(S().main && handle == &S().main->head ? "main" : Ptr(handle)) + " " +
                       std::to_string(flag));
    return 1;
}

int64_t ListItemBegin(void* list) {
    Host::Get().Record("qyListItemBegin");
    if (Control* c = ControlOf(list)) {
        for (auto& item : c->listItems) S().releasedItems.push_back(std::move(item));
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
    for (int i = 0; bitmap && i < 24; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bitmap[i]);
        bytes += b;
    }
    char at[64];
    std::snprintf(at, sizeof at, "%g,%g %lldx%lld ", x, y, static_cast<long long>(width), static_cast<long long>(height));
    Host::Get().Record("qyDrawBitmap " + std::string(at) + bytes);
    S().bitmapDrawn = true;
    return 1;
}

int64_t DrawColor(int64_t colour) {
    Host::Get().Record("wpDrawColor " + std::to_string(colour));
    return 1;
}

int64_t WindowControlSet(int64_t property, void* window, ...) {
    va_list args;
    va_start(args, window);
    int64_t value = va_arg(args, int64_t);
    va_end(args);
    Host::Get().Record("wpControlSet " + std::to_string(property) + " " + std::to_string(value));
    auto it = S().windowOf.find(window);
    if (it != S().windowOf.end() && property == WINDOW_CLOSE) it->second->shown = false;
    return 1;
}

int64_t WindowDestroy(void* window) {
    Host& h = Host::Get();
    h.Record("wpWindowDestroy");
    auto it = S().windowOf.find(window);
    if (it == S().windowOf.end()) return 0;
    Panel* panel = it->second->panel;
    S().windowOf.erase(it);
    if (panel == S().main) return 1;
    h.Print(Quote(panel->title) + " closed");
    if (Control* area = FirstOfKind(panel, {"AreaText"})) {
        size_t from = 0;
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
    for (auto it = S().panels.rbegin(); it != S().panels.rend(); ++it)
        if ((*it)->open && (*it)->title == title && it->get() != S().main) return it->get();
    return nullptr;
}

std::string Props(const std::map<int64_t, int64_t>& props) {
    std::string out;
    for (const auto& [p, v] : props) {
        if (p == 10 || p == 53 || p == 57 || p == 58) continue;
        out += (out.empty() ? "" : " ") + std::to_string(p) + "=" + std::to_string(v);
    }
    return out.empty() ? "" : " {" + out + "}";
}

}  // namespace

void* MainWindow() { return S().main ? S().main->window.get() : nullptr; }

std::vector<std::string> DescribeOpenPanel(const std::string& title) {
    std::vector<std::string> lines;
    Panel* panel = OpenPanel(title);
    if (!panel) return lines;
    for (const Block* b : panel->blocks) {
        std::string line = "block \"" + b->kind + "\" \"" + b->caption + "\"";
        if (b->flags) line += " flags=" + Hex(static_cast<uint64_t>(b->flags));
        lines.push_back(line + Props(b->props));
        for (const Control* c : b->controls) {
            std::string l = "  " + c->kind + " \"" + c->caption + "\"";
            if (IsTextKind(c->kind) && c->kind.rfind("Area", 0) != 0)
                l += " = \"" + c->text + "\"";
            else if (HasValue(c->kind))
                l += " = " + std::to_string(c->value);
            l += " at " + std::to_string(c->x) + "," + std::to_string(c->y) + " size " + std::to_string(c->width) +
                 "x" + std::to_string(c->height) + Props(c->props);
            lines.push_back(l);
        }
    }
    return lines;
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
        if (p.get() != S().main) titles.push_back(p->title);
    return titles;
}

}  // namespace sim::panels

namespace {

using namespace sim::panels;

SIM_PROVIDER(PanelProvider) {
    S() = State{};
    S().main = NewPanel("");
    host.iface->MainPanel = &S().main->head;
    host.iface->CurrentPanel = &S().main->head;
    host.AddFunction("qyPanelCreate", &PanelCreate);
    host.AddFunction("qySectionCreate", &SectionCreate);
    host.AddFunction("qySectionComponentAlign", &SectionComponentAlign);
    host.AddFunction("qyPortCreate", &PortCreate);
    host.AddFunction("qyBlockCreate", &BlockCreate);
    host.AddFunction("qyBlockSet", &BlockSet);
    host.AddFunction("qyControlCreate", &ControlCreate);
    host.AddFunction("qyControlSet", &ControlSet);
    host.AddFunction("qyControlGet", &ControlGet);
    host.AddFunction("qyControlRedraw", &ControlRedraw);
    host.AddFunction("qyListItemBegin", &ListItemBegin);
    host.AddFunction("qyListItemCreate", &ListItemCreate);
    host.AddFunction("qyListItemEnd", &ListItemEnd);
    host.AddFunction("qyListItemDeleteAll", &ListItemDeleteAll);
    host.AddFunction("qyDrawBitmap", &DrawBitmap);
    host.AddPlatformSymbol("wpDrawColor", reinterpret_cast<void*>(&DrawColor));
    host.AddPlatformSymbol("wpControlSet", reinterpret_cast<void*>(&WindowControlSet));
    host.AddPlatformSymbol("wpWindowDestroy", reinterpret_cast<void*>(&WindowDestroy));
}

}  // namespace

SIM_COMMAND("panel", "panel \"TITLE\"         a dialog panel still open: its blocks and controls") {
    if (args.size() != 1) return 1;
    std::vector<std::string> lines = DescribeOpenPanel(args[0]);
    if (lines.empty()) {
        host.Print("panel: no open panel " + args[0]);
        return 1;
    }
    for (const auto& line : lines) host.Print(line);
    return 0;
}
