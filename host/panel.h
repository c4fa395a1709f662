// The host's panel records as the mode reads them in place: the panel, the
// block, the head of a list control and its items, the list event, and the
// one callback shape of controls, blocks and panels. Fixed-width types only.
#pragma once
#include <cstddef>
#include <cstdint>

// A panel made by qyPanelCreate (the host fills it). HostInterface::MainPanel
// and CurrentPanel point to records of this kind.
struct HostPanel {
    uint32_t Flags;       // bit 0 set by the mode's build step
    uint32_t Pad32;
    void* Window;         // the panel's platform window; NULL once destroyed
};
static_assert(offsetof(HostPanel, Flags) == 0);
static_assert(offsetof(HostPanel, Window) == 8);

// A block made by qyBlockCreate: the mode ORs BLOCK_FLAGS_EVENTS into the
// flag word of every block it gives a callback.
struct HostBlock {
    uint32_t Flags;
};
static_assert(offsetof(HostBlock, Flags) == 0);
constexpr uint32_t BLOCK_FLAGS_EVENTS = 0x20002;

// A "Window" control (qyControlCreate "Window"): the host's record starts
// with its panel, whose platform window the message loop, ShowWindow and
// wpControlSet take.
struct HostWindowControl {
    HostPanel* Panel;
};
static_assert(offsetof(HostWindowControl, Panel) == 0);

// Controls, blocks and panels call back with their own handle first, then a
// record that depends on the event (a list event, or NULL), then the event.
using ControlCallback = int64_t (*)(void* handle, void* data, uint64_t event);

// Block events.
constexpr uint64_t BLOCK_EVENT_DRAW = 0x2;
constexpr uint64_t BLOCK_EVENT_RESIZE = 0x20000;

// Panel events.
constexpr uint64_t PANEL_EVENT_LAYOUT = 0x1;
constexpr uint64_t PANEL_EVENT_BUILD = 0x10000000;
constexpr uint64_t PANEL_EVENT_ENTER = 0x8000000000000;
constexpr uint64_t PANEL_EVENT_ESCAPE = 0x10000000000000;

// qyPanelCreate flags: a panel of these flags returns at once and stays open.
constexpr int64_t PANEL_FLAGS_MODELESS = 3;

// Every list control's record starts with its flag word.
struct HostListRecord {
    uint64_t Flags;
};
static_assert(offsetof(HostListRecord, Flags) == 0);

// A list item made by qyListItemCreate: the word the owner keeps with it.
struct HostListItem {
    void* Data;
};
static_assert(offsetof(HostListItem, Data) == 0);

// What a list control hands its callback with an item event: the item and
// the two drawing positions of its row.
struct HostListEvent {
    HostListItem* Item;
    double Position[2];
};
static_assert(offsetof(HostListEvent, Item) == 0);
static_assert(offsetof(HostListEvent, Position) == 8);
static_assert(sizeof(HostListEvent) == 24);

// List item events.
constexpr uint64_t LIST_EVENT_DRAW_ITEM = 0x4c0000000000000;
constexpr uint64_t LIST_EVENT_CLICK_ITEM = 0x540000000000000;

// Control properties the mode sets and reads.
constexpr int64_t CONTROL_PROPERTY_7 = 7;   // set to 0 on the main panel after a File popup pick
constexpr int64_t CONTROL_VALUE = 10;       // a value, or (text, length)
constexpr int64_t CONTROL_TITLE = 15;       // a window's title text
constexpr int64_t CONTROL_CLOSE_PANEL = 34;
constexpr int64_t CONTROL_PROPERTY_36 = 36;
constexpr int64_t CONTROL_PROPERTY_37 = 37;
constexpr int64_t CONTROL_PROPERTY_40 = 40;
constexpr int64_t CONTROL_PROPERTY_41 = 41;
constexpr int64_t CONTROL_PLACE = 53;       // x, y
constexpr int64_t CONTROL_LEFT = 55;
constexpr int64_t CONTROL_TOP = 56;
constexpr int64_t CONTROL_SIZE = 57;        // width, height
constexpr int64_t CONTROL_WIDTH = 58;       // read, or set alone
constexpr int64_t CONTROL_HEIGHT = 59;
constexpr int64_t CONTROL_PROPERTY_60 = 60; // read from a popup to shift it
constexpr int64_t CONTROL_PROPERTY_64 = 64;
constexpr int64_t CONTROL_PROPERTY_66 = 66; // read from an area for its border
constexpr int64_t CONTROL_ITEMS = 142;      // NULL-terminated texts, or NULL
constexpr int64_t CONTROL_PROPERTY_144 = 144;
constexpr int64_t BLOCK_PROPERTY_4119 = 4119;

// Platform window properties (wpControlSet).
constexpr int64_t WINDOW_PROPERTY_6 = 6;
constexpr int64_t WINDOW_CLOSE = 11;
constexpr int64_t WINDOW_PROPERTY_12 = 12;
