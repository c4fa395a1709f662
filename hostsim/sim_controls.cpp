// The stand-in host's blocks and controls as data, its ports, the File
// mode's side panel, and the commands that show the panel and work its
// controls as a user would.
//
// Metrics: a control is 20 high (an Area as high as it was made), as wide
// as it was made (100 when made without a width), and until placed sits at
// x 6, 4 below the control made before it in its block (the first at 6,6);
// blocks are 300 wide; property 60 of a control is its caption's length
// times 6, property 66 is 0. qyControlSet runs no callback.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "hostsim/sim_host.h"
#include "hostsim/sim_window.h"
#include "hostsim/sim_panel_records.h"
#include "hostsim/sim_panels.h"

namespace sim::panels {
namespace {

// Keeps the panels' blocks and controls as plain records that mode code reaches through opaque
// handles. A create call appends a record to the target panel and returns the address of its head;
// set and get calls look that address up again, and most calls are recorded by the host. A control
// joins the block made last, so a block must exist first. The commands at the end stand in for the
// user: they find a control by its caption, change its value and only then run its callback, which
// can read the new value through qyControlGet.
constexpr int64_t kControlHeight = 20;
constexpr int64_t kControlWidth = 100;
constexpr int64_t kFirstPlace = 6;
constexpr int64_t kSpacing = 4;
constexpr int64_t kCaptionCharWidth = 6;
constexpr const char* kModePort = "_Control";

// Matches by prefix, so any kind that starts with "Area" counts.
bool IsArea(const std::string& kind) { return kind.rfind("Area", 0) == 0; }

void* BlockCreate(const char* kind, const char* caption, int64_t flags, ControlCallback callback) {
    Host::Get().Record("qyBlockCreate " + Text(kind) + " \"" + Text(caption) + "\" " + Hex(static_cast<uint64_t>(flags)));
    auto block = std::make_unique<Block>();
    block->kind = Text(kind);
    block->caption = Text(caption);
    block->head.Flags = static_cast<uint32_t>(flags);
    block->callback = callback;
    block->panel = TargetPanel();
    // Taken before the unique_ptr moves into S().blocks, which owns the block; the panel and the
    // handle map hold plain pointers to it.
    Block* raw = block.get();
    raw->panel->blocks.push_back(raw);
    S().blockOf[&raw->head] = raw;
    S().blocks.push_back(std::move(block));
    return &raw->head;
}

// Answers 1 even for a handle that is no block; such a call is recorded and changes nothing.
int64_t BlockSet(int64_t property, void* handle, int64_t value) {
    Host::Get().Record("qyBlockSet " + std::to_string(property) + " " + std::to_string(value));
    if (Block* b = BlockOf(handle)) {
        CheckOpen(b->panel, "qyBlockSet");
        b->props[property] = value;
    }
    return 1;
}

// The host takes as many words as the kind needs: four for the controls
// of a block, six for a "Window" (x, y, width, height, flags, word); words
// a kind does not take are never read.
void* ControlCreate(const char* kind, const char* caption, ControlCallback callback, int64_t width, int64_t height,
                    int64_t a, int64_t b, int64_t c, int64_t d) {
    Host::Get().Record("qyControlCreate " + Text(kind) + " \"" + Text(caption) + "\"");
    // Leaves before a panel is looked up, so a window needs no block to go into.
    if (Text(kind) == "Window") return sim::window::CreateWindowControl(caption, callback, width, height, a, b, c, d);
    Panel* panel = TargetPanel();
    if (panel->blocks.empty()) return nullptr;  // controls go into a block
    Block* block = panel->blocks.back();
    auto control = std::make_unique<Control>();
    control->kind = Text(kind);
    control->caption = Text(caption);
    control->callback = callback;
    control->panel = panel;
    control->width = width > 0 ? width : kControlWidth;
    // Only an Area keeps the height it asks for; other kinds are 20 high whatever was passed.
    control->height = IsArea(control->kind) && height > 0 ? height : kControlHeight;
    control->x = kFirstPlace;
    control->y = kFirstPlace;
    if (!block->controls.empty()) {
        const Control* previous = block->controls.back();
        // Placed below where the previous control is now, not where it was made. With defaults,
        // the first is at y 6, the second at 6 + 20 + 4 = 30, the third at 54; if the second has
        // been moved to y 100, the third goes to 124.
        control->y = previous->y + previous->height + kSpacing;
    }
    Control* raw = control.get();
    block->controls.push_back(raw);
    S().controlOf[&raw->head] = raw;
    S().controls.push_back(std::move(control));
    return &raw->head;
}

int64_t BlockHeight(const Block* b) {
    int64_t bottom = 0;
    // Takes the lowest edge of all controls, as CONTROL_PLACE can put a later one above an earlier
    // one. Two default controls end at 30 + 20 = 50 and give 54; an empty block gives 4.
    for (const Control* c : b->controls) bottom = std::max(bottom, c->y + c->height);
    return bottom + kSpacing;
}

// The words after the handle are untyped, so the control's kind and the property decide how many
// are read and as what. A new property that takes more than one word needs its own branch here, or
// it is read as a single 64-bit number. The change is made first, and the open check on the panel
// follows.
int64_t ControlSet(int64_t property, void* handle, ...) {
    Host& h = Host::Get();
    va_list args;
    va_start(args, handle);
    // Tested before any word is read, so the window code gets the argument list from its start.
    if (sim::window::IsWindowControl(handle)) {
        int64_t result = sim::window::SetWindowControl(property, handle, args);
        va_end(args);
        return result;
    }
    Control* c = ControlOf(handle);
    Panel* panel = PanelOf(handle);
    Block* block = BlockOf(handle);
    uint64_t first = 0;
    if (c && property == CONTROL_VALUE && IsTextKind(c->kind)) {
        const char* text = va_arg(args, const char*);
        int64_t length = va_arg(args, int64_t);
        first = reinterpret_cast<uintptr_t>(text);
        // The length is an upper bound and a terminator ends the text sooner: "abcdef" with length
        // 4 keeps "abcd". A null text or a length of 0 or less empties the field.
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
        // Both the caller's array and a copy of its labels are kept. ItemsOf reads the array
        // itself later, so it must stay alive and end with a null pointer.
        c->liveItems = items;
        c->items.clear();
        for (size_t i = 0; items && items[i]; ++i) c->items.push_back(items[i]);
    } else {
        // Everything else takes one word, also when the handle is unknown, so that the record
        // below can show it.
        first = va_arg(args, uint64_t);
        if (c && property == CONTROL_VALUE)
            c->value = static_cast<int64_t>(first);
        else if (c && property == CONTROL_WIDTH)
            c->width = static_cast<int64_t>(first);
        else if (c)
            c->props[property] = static_cast<int64_t>(first);
        else if (block)
            block->props[property] = static_cast<int64_t>(first);
    }
    va_end(args);
    // Recorded after the words are read, because the line shows the first of them; for a place or
    // a size, the second is not shown.
    h.Record("qyControlSet " + std::to_string(property) + " " + Ptr(handle) + " " + Hex(first));
    if (c) CheckOpen(c->panel, "qyControlSet");
    if (block) CheckOpen(block->panel, "qyControlSet");
    if (panel) {
        CheckOpen(panel, "qyControlSet");
        // The main panel ignores the close property. Another panel is marked closed after the open
        // check above, so the closing call itself still meets an open panel.
        if (property == CONTROL_CLOSE_PANEL && panel != S().main) panel->open = false;
    }
    return 0;
}

// Answers from the control's own fields where there is one, else with what qyControlSet stored
// under that number, or 0 when nothing was. Property 60 of the caption "Scale" is 5 * 6 = 30.
int64_t ControlNumber(const Control* c, int64_t property) {
    switch (property) {
        case CONTROL_VALUE: return c->value;
        case CONTROL_LEFT: return c->x;
        case CONTROL_TOP: return c->y;
        case CONTROL_WIDTH: return c->width;
        case CONTROL_HEIGHT: return c->height;
        case CONTROL_PROPERTY_60: return static_cast<int64_t>(c->caption.size()) * kCaptionCharWidth;
        case CONTROL_PROPERTY_66: return 0;
        default: {
            auto it = c->props.find(property);
            return it == c->props.end() ? 0 : it->second;
        }
    }
}

int64_t BlockNumber(const Block* b, int64_t property) {
    switch (property) {
        case CONTROL_LEFT:
        case CONTROL_TOP: return 0;
        case CONTROL_WIDTH: return b->width;
        case CONTROL_HEIGHT:
        // Worked out at each call, so it follows controls added or moved since the last one.
        case CONTROL_PROPERTY_64: return BlockHeight(b);
        default: {
            auto it = b->props.find(property);
            return it == b->props.end() ? 0 : it->second;
        }
    }
}

// The buffer and its size are read for the value of a text kind alone; other properties come back
// as the result. A handle that is neither control nor block gives 0.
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
            // Cuts the text to size - 1 characters and always ends it; the result is 1 whether or
            // not it was cut.
            if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", c->text.c_str());
            return 1;
        }
        return ControlNumber(c, property);
    }
    if (Block* b = BlockOf(handle)) {
        CheckOpen(b->panel, "qyControlGet");
        return BlockNumber(b, property);
    }
    return 0;
}

int64_t ControlRedraw(void* handle, int64_t flag) {
    // The main panel is written by name, so its line stays the same when its address changes.
    Host::Get().Record("qyControlRedraw " + std::string(S().main && handle == &S().main->head ? "main" : Ptr(handle)) +
                       " " + std::to_string(flag));
    return 1;
}

// The File mode's side panel is the host's port "_Control".
int64_t PortGet(int64_t kind, int64_t, const char* name, void** port) {
    Host::Get().Record("qyPortGet " + std::to_string(kind) + " " + Text(name));
    // Without a place for the answer the call gives 0. Otherwise the port is written in either
    // case: null for another name or while there is no mode panel.
    if (!port) return 0;
    *port = name && std::strcmp(name, kModePort) == 0 && S().mode ? &S().mode->port : nullptr;
    return *port ? 1 : 0;
}

// The map keeps its numbers sorted, so the order in which properties were set does not show. The
// text brings its own leading space, as in " {3=1 7=0}", and is empty when nothing is left to
// show.
std::string Props(const std::map<int64_t, int64_t>& props) {
    std::string out;
    for (const auto& [p, v] : props) {
        if (p == 10 || p == 53 || p == 57 || p == 58) continue;
        out += (out.empty() ? "" : " ") + std::to_string(p) + "=" + std::to_string(v);
    }
    return out.empty() ? "" : " {" + out + "}";
}

// ---- the commands that work the side panel's controls ----

bool IsPopup(const std::string& kind) { return kind == "Popup" || kind == "PopupMenu" || kind == "Choice"; }
// Looks for the word anywhere in the kind, not just at its start.
bool IsSwitch(const std::string& kind) { return kind.find("Boolean") != std::string::npos; }

// The items a popup shows now: read where the mode keeps them when it
// handed them over, else the copy.
std::vector<std::string> ItemsOf(const Control* c) {
    // The live array wins, so labels the mode has changed in place since handing them over are
    // seen.
    if (!c->liveItems) return c->items;
    std::vector<std::string> items;
    for (size_t i = 0; c->liveItems[i]; ++i) items.push_back(c->liveItems[i]);
    return items;
}

// "[BLOCK/]CAPTION[#N]": the N-th control (from 1, in creation order) of
// that caption, in that block when one is named.
Control* FindControl(const std::string& address) {
    // "Tools/Scale#2" means the second control with the caption "Scale" within the blocks of kind
    // "Tools". The part before the slash is compared with a block's kind, not its caption.
    if (!S().mode) return nullptr;
    std::string block, caption = address;
    size_t slash = caption.find('/');
    if (slash != std::string::npos) {
        block = caption.substr(0, slash);
        caption = caption.substr(slash + 1);
    }
    long wanted = 1;
    size_t hash = caption.rfind('#');
    // A '#' counts as a number mark only when digits alone follow to the end; otherwise it stays
    // part of the caption, as in "Item #" or "#1 Color".
    if (hash != std::string::npos && hash + 1 < caption.size() &&
        caption.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
        wanted = std::strtol(caption.c_str() + hash + 1, nullptr, 10);
        caption.erase(hash);
    }
    // Runs on across blocks, so without a block name "#2" may lie in a later block than the first
    // match. Counting starts at 1, so "#0" finds nothing.
    long seen = 0;
    for (Block* b : S().mode->blocks) {
        if (slash != std::string::npos && b->kind != block) continue;
        for (Control* c : b->controls)
            if (c->caption == caption && ++seen == wanted) return c;
    }
    return nullptr;
}

bool WholeNumber(const std::string& text, int64_t& value) {
    // 18 characters always fit in 64 bits, so the conversion cannot overflow. `value` is written
    // only when the whole text is a number.
    if (text.empty() || text.size() > 18) return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end) return false;
    value = v;
    return true;
}

void Run(Control* c) {
    if (c->callback) c->callback(&c->head, nullptr, 0);
}

// The control the command names, or the refusal printed.
Control* Named(Host& host, const std::string& command, const std::string& address) {
    Control* c = FindControl(address);
    if (!c) host.Print(command + ": no such control " + address);
    return c;
}

}  // namespace

// One line for each block and an indented one for each of its controls, in creation order, such as
// `block "Tools" "Setup"`. An Area's text is left out.
std::vector<std::string> DescribePanel(const Panel* panel) {
    std::vector<std::string> lines;
    for (const Block* b : panel->blocks) {
        std::string line = "block \"" + b->kind + "\" \"" + b->caption + "\"";
        if (b->head.Flags) line += " flags=" + Hex(b->head.Flags);
        lines.push_back(line + Props(b->props));
        for (const Control* c : b->controls) {
            std::string l = "  " + c->kind + " \"" + c->caption + "\"";
            if (IsTextKind(c->kind) && !IsArea(c->kind))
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

std::vector<std::string> DescribeModePanel() { return S().mode ? DescribePanel(S().mode) : std::vector<std::string>{}; }

bool RecreateModePanel() {
    Host& host = Host::Get();
    // Called before the running check, so a false answer does not mean that the old panel was
    // kept.
    NewModePanel();
    if (!host.ModeRunning() || !host.mode->InterfaceCreate) return false;
    return host.mode->InterfaceCreate() != 0;
}

void ResizeModePanel(int64_t width) {
    if (!S().mode) return;
    // All widths are set before the first callback runs, so a block that asks for another one's
    // width gets the new value.
    for (Block* b : S().mode->blocks) b->width = width;
    for (Block* b : S().mode->blocks)
        if (b->callback) b->callback(&b->head, nullptr, BLOCK_EVENT_RESIZE);
}

}  // namespace sim::panels

namespace {

using namespace sim::panels;

SIM_PROVIDER(ControlProvider) {
    host.AddFunction("qyBlockCreate", &BlockCreate);
    host.AddFunction("qyBlockSet", &BlockSet);
    host.AddFunction("qyControlCreate", &ControlCreate);
    host.AddFunction("qyControlSet", &ControlSet);
    host.AddFunction("qyControlGet", &ControlGet);
    host.AddFunction("qyControlRedraw", &ControlRedraw);
    host.AddFunction("qyPortGet", &PortGet);
}

}  // namespace

SIM_COMMAND("panel", "panel [\"TITLE\"|create]  the mode panel, or a dialog panel still open; create: the mode panel made again") {
    if (args.size() > 1) return 1;
    // Without a mode panel this prints nothing and still returns 0.
    if (args.empty()) {
        for (const auto& line : DescribeModePanel()) host.Print(line);
        return 0;
    }
    // "create" is taken as the order to make the panel again, so a dialog with that title cannot
    // be shown by this command.
    if (args[0] == "create") {
        host.Print(std::string("panel: ") + (RecreateModePanel() ? "created" : "not created"));
        return 0;
    }
    std::vector<std::string> lines = DescribeOpenPanel(args[0]);
    if (lines.empty()) {
        host.Print("panel: no open panel " + args[0]);
        return 1;
    }
    for (const auto& line : lines) host.Print(line);
    return 0;
}

SIM_COMMAND("press", "press CONTROL        press a button of the mode panel ([BLOCK/]CAPTION[#N])") {
    if (args.size() != 1) return 1;
    Control* c = Named(host, "press", args[0]);
    if (!c) return 1;
    // A control of another kind is refused with 1 and without a message; Named prints one when the
    // control is not found.
    if (c->kind != "Button") return 1;
    Run(c);
    return 0;
}

SIM_COMMAND("type", "type CONTROL TEXT    type into a text field or a slider of the mode panel") {
    if (args.size() != 2) return 1;
    Control* c = Named(host, "type", args[0]);
    if (!c) return 1;
    int64_t number = 0;
    // The value is stored before Run, so the callback finds it already changed. A slider takes any
    // whole number, without a range check; text that is not one is refused and leaves the slider
    // as it was.
    if (IsTextKind(c->kind) && !IsArea(c->kind))
        c->text = args[1];
    else if (IsSliderKind(c->kind) && WholeNumber(args[1], number))
        c->value = number;
    else
        return 1;
    Run(c);
    return 0;
}

SIM_COMMAND("pick", "pick CONTROL N       pick item N (from 0) of a popup of the mode panel") {
    if (args.size() != 2) return 1;
    Control* c = Named(host, "pick", args[0]);
    if (!c) return 1;
    int64_t n = 0;
    // Checked against the items the popup has now: with three of them N may be 0, 1 or 2.
    if (!IsPopup(c->kind) || !WholeNumber(args[1], n) || n < 0 || n >= static_cast<int64_t>(ItemsOf(c).size()))
        return 1;
    c->value = n;
    Run(c);
    return 0;
}

SIM_COMMAND("toggle", "toggle CONTROL       turn a switch of the mode panel over") {
    if (args.size() != 1) return 1;
    Control* c = Named(host, "toggle", args[0]);
    if (!c) return 1;
    if (!IsSwitch(c->kind)) return 1;
    // Any value other than 0 counts as on and becomes 0.
    c->value = c->value ? 0 : 1;
    Run(c);
    return 0;
}

SIM_COMMAND("items", "items CONTROL        the items of a popup of the mode panel: N: LABEL") {
    if (args.size() != 1) return 1;
    Control* c = Named(host, "items", args[0]);
    if (!c) return 1;
    if (!IsPopup(c->kind)) return 1;
    std::vector<std::string> items = ItemsOf(c);
    // Numbered from 0, the same numbers that "pick" takes.
    for (size_t i = 0; i < items.size(); ++i) host.Print(std::to_string(i) + ": " + items[i]);
    return 0;
}

SIM_COMMAND("resize", "resize W             every block of the mode panel W wide; the blocks hear of it") {
    int64_t width = 0;
    // Widths from 1 to 100000 are taken; anything else returns 1 before a block is touched.
    if (args.size() != 1 || !WholeNumber(args[0], width) || width <= 0 || width > 100000) return 1;
    ResizeModePanel(width);
    return 0;
}
