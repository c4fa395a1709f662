// The mode panel's table of handles, the host geometry of its controls and
// the sunken outline its blocks draw.
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "ui/panel.h"

// Looks up panel controls by slot and reads, sets and outlines them through host calls. The
// geometry readers give 0 for a null control, so a PanelControl result can be passed to them
// unchecked. The table starts null, and until it is set lookups return null and ShowControlValue
// does nothing.
void** FilePanelControls = nullptr;

namespace {

constexpr int64_t kSunkenTop = 14;
constexpr int64_t kSunkenBottom = 17;

}  // namespace

void* PanelControl(int32_t slot) {
    if (!FilePanelControls || slot < 0 || slot >= FILE_PANEL_SLOTS) return nullptr;
    return FilePanelControls[slot];
}

int64_t ControlLeft(void* control) { return control ? ControlGetNumber(control, CONTROL_LEFT) : 0; }
int64_t ControlTop(void* control) { return control ? ControlGetNumber(control, CONTROL_TOP) : 0; }
int64_t ControlWidth(void* control) { return control ? ControlGetNumber(control, CONTROL_WIDTH) : 0; }
int64_t ControlHeight(void* control) { return control ? ControlGetNumber(control, CONTROL_HEIGHT) : 0; }
int64_t ControlValue(void* control) { return control ? ControlGetNumber(control, CONTROL_VALUE) : 0; }

void ShowControlValue(int32_t slot, int64_t value) {
    if (void* control = PanelControl(slot)) ControlSetNumber(control, CONTROL_VALUE, value);
}

void DrawBlockSeparator(int64_t x, int64_t y, int64_t width, int64_t height) {
    // All five host entries are tested before the first call, so a shape that is begun is also
    // ended.
    if (!wpDrawShapeBegin || !wpDrawShapeEnd || !wpDrawLineH || !wpDrawLineV || !wpDrawColor) return;
    wpDrawShapeBegin();
    wpDrawColor(kSunkenTop);
    // The horizontal call takes y first, then the x span; the vertical one takes x, then the y
    // span. With x 10, y 20, width 100, this line runs at y 20 from 10 to 110.
    wpDrawLineH(y, x, x + width);
    wpDrawLineV(x, y, y + height);
    wpDrawColor(kSunkenBottom);
    wpDrawLineH(y + height, x, x + width);
    wpDrawLineV(x + width, y, y + height);
    wpDrawShapeEnd();
}
