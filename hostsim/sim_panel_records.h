// The stand-in host's panel records, shared by its panel files: panels
// (dialogs, the main panel and the File mode's side panel), blocks,
// controls, list items, and the state that holds them. Internal to hostsim.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "host/panel.h"

namespace sim::panels {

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
    std::vector<std::string> items;   // a copy of the items set last
    char** liveItems = nullptr;       // the items as the mode keeps them
    std::map<int64_t, int64_t> props;
    std::vector<std::unique_ptr<ListItem>> listItems;
};

constexpr int64_t kBlockWidth = 300;

struct Block {
    HostBlock head{};        // the flag word the mode ORs into
    std::string kind, caption;
    ControlCallback callback = nullptr;
    Panel* panel = nullptr;
    int64_t width = kBlockWidth;
    std::map<int64_t, int64_t> props;
    std::vector<Control*> controls;
};

struct Window {
    Panel* panel = nullptr;
    bool shown = true;
};

// What qyPortGet hands out: a panel's port.
struct Port {
    Panel* panel = nullptr;
};

struct Panel {
    HostPanel head{};
    std::string title;
    ControlCallback callback = nullptr;
    int64_t width = 0, height = 0, flags = 0;
    bool open = true;
    bool side = false;  // a side panel of the File mode, not a dialog
    bool windowControl = false;  // the panel of a "Window" control
    std::unique_ptr<Window> window;
    Port port;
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
    Panel* main = nullptr;      // the host's main panel
    Panel* mode = nullptr;      // the File mode's side panel
    Panel* building = nullptr;  // the dialog qyPanelCreate is building
    bool bitmapDrawn = false;
    int closedUses = 0;
    std::vector<std::string> drawn;  // drawing calls, as `draw` prints them
};
State& S();

Panel* PanelOf(const void* handle);
Block* BlockOf(const void* handle);
Control* ControlOf(const void* handle);
// A control or panel of a closed panel: noted, the call still answered.
void CheckOpen(const Panel* panel, const char* call);
// The panel the host's CurrentPanel names (the main panel when none).
Panel* CurrentPanel();
// The panel blocks and controls are made in: the dialog being built, else
// a window control's panel made the host's CurrentPanel, else the panel of
// the host's current port, else the current panel.
Panel* TargetPanel();
Panel* NewPanel(const std::string& title);
// The mode's side panel made afresh (the earlier one closed).
void NewModePanel();

std::string Hex(uint64_t v);
std::string Ptr(const void* p);
std::string Text(const char* s);
bool IsTextKind(const std::string& kind);
bool IsSliderKind(const std::string& kind);
bool HasValue(const std::string& kind);
// The lines `panel` prints for a panel's blocks and controls.
std::vector<std::string> DescribePanel(const Panel* panel);

}  // namespace sim::panels
