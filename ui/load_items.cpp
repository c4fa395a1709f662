// The Load Items block: the project-directory button and field, and the
// info area with the scene's statistics and the current item.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "files/loading.h"
#include "host/geometry.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"
#include "ui/panel.h"
#include "ui/panel_text.h"

namespace {

const auto& T = kPanelText;

constexpr int64_t kBrowserResultSize = 100000;
constexpr int64_t kBrowserNameSize = 1024;
constexpr int64_t kMinimumWidth = 250;
constexpr int64_t kHeadingStyle = 5;
constexpr int64_t kTextStyle = 4;
constexpr int64_t kFitFont = 4;
constexpr int64_t kBorderStyle = 29;
constexpr int kBorderColours = 203;   // entries 203 to 206
constexpr int kInterfaceColour = 215;
constexpr double kRuleFactor = 1.75;
constexpr int64_t kMarkColour = 18;
// The x positions at which the three columns of counters start.
constexpr int64_t kLeftColumn = 15, kMiddleColumn = 137, kRightColumn = 274;

// The host's project directory was replaced (`previous` was the one
// before): announced and remembered as the load directory.
void TakeProjectDirectory(const char* previous) {
    // Runs after the host's field has been overwritten, so callers must save the old directory
    // first and pass it in.
    ProjectDirectoryChanged(previous);
    std::snprintf(fglob->LastLoadDir, MODE_PATH_SIZE, "%s", gHost->ProjectDirectory);
}

// What the info area draws with: its place, the width texts fit in and the
// interface colour.
struct Area {
    // Fit is the width texts are shortened to, and Rule is the right-hand argument of the
    // separator lines; both follow from the width of the project button.
    int64_t Top, Left, Fit, Rule;
    int64_t Colour;
};

// The drawing functions come from the host and may be missing; each is tested before use, so a
// missing one only leaves its part undrawn.
void Text(int64_t style, const char* text, int64_t x, int64_t y) {
    if (wpDrawText2D) wpDrawText2D(style, text, 1, x, y);
}

// Texts are fitted on a copy: the scene path and the item's name and path
// stay whole.
void FittedText(const Area& a, const char* format, const char* value, int64_t y) {
    // The 64 extra bytes make room for the format's own words around a path of full length.
    char line[MODE_PATH_SIZE + 64];
    std::snprintf(line, sizeof line, format, value);
    if (qyStringFit) qyStringFit(kFitFont, line, a.Fit, 1);
    Text(kTextStyle, line, kLeftColumn, y);
}

// A counter line; a set mark bit draws it again, one pixel up and left, in
// the marking colour.
void Counter(const Area& a, const char* name, long long value, int64_t x, int64_t y, bool marked = false) {
    char line[128];
    std::snprintf(line, sizeof line, T.Counter, name, value);
    Text(kTextStyle, line, x, y);
    if (!marked) return;
    if (wpDrawColor) wpDrawColor(kMarkColour);
    Text(kTextStyle, line, x - 1, y - 1);
    // Puts the interface colour back, or the texts after this one would be drawn in the marking
    // colour.
    if (wpDrawColorUI) wpDrawColorUI(a.Colour);
}

void Rule(const Area& a, int64_t y) {
    // The line gets a shade derived from the interface colour; the plain colour is restored after
    // it for the texts that follow.
    if (wpDrawColorUIFactor) wpDrawColorUIFactor(a.Colour, kRuleFactor);
    if (wpDrawLineH) wpDrawLineH(y, kLeftColumn, a.Rule);
    if (wpDrawColorUI) wpDrawColorUI(a.Colour);
}

}  // namespace

int64_t ProjectDirectoryButton(void*, void*, uint64_t) {
    if (!gHost || !fglob || !wpFileBrowser) return 0;
    // At 100000 bytes the result buffer is taken from the heap and not from the stack. Every path
    // after this one reaches the release at the end.
    auto* result = static_cast<char*>(HostAllocBlock(1, kBrowserResultSize));
    if (!result) {
        ReportOutOfMemory();
        return 0;
    }
    char name[kBrowserNameSize] = "";
    // A directory too long for the host's field would be cut into another.
    if (wpFileBrowser(result, kBrowserResultSize, name, kBrowserNameSize, gHost->ProjectDirectory, T.BrowserTitle) &&
        result[0] && strnlen(result, kBrowserResultSize) < MODE_PATH_SIZE) {
        char previous[MODE_PATH_SIZE];
        // The old directory is copied before the next line overwrites it, because
        // TakeProjectDirectory needs it for the announcement.
        std::snprintf(previous, sizeof previous, "%s", gHost->ProjectDirectory);
        std::snprintf(gHost->ProjectDirectory, sizeof gHost->ProjectDirectory, "%s", result);
        ShowProjectDirectoryField();
        TakeProjectDirectory(previous);
    }
    HostFreeBlock(result);
    return 0;
}

int64_t ProjectDirectoryString(void* control, void*, uint64_t) {
    if (!gHost || !fglob) return 0;
    char previous[MODE_PATH_SIZE];
    // ControlGetText writes straight into the host's field, so the old directory has to be saved
    // before that call.
    std::snprintf(previous, sizeof previous, "%s", gHost->ProjectDirectory);
    ControlGetText(control, gHost->ProjectDirectory, sizeof gHost->ProjectDirectory);
    TakeProjectDirectory(previous);
    return 0;
}

int64_t InfoAreaEvent(void*, void*, uint64_t event) {
    if (event == BLOCK_EVENT_DRAW) {
        ShowProjectDirectoryField();
        DrawInfoArea();
    } else if (event == BLOCK_EVENT_RESIZE) {
        // The controls are sized to the enclosing block, each according to its own left edge.
        int64_t blockWidth = ControlWidth(PanelControl(PANEL_LOAD_BLOCK));
        for (int32_t slot : {PANEL_INFO_AREA, PANEL_PROJECT_BUTTON, PANEL_PROJECT_FIELD}) {
            void* control = PanelControl(slot);
            if (!control) continue;
            // The minimum applies before the last 6 are taken off. A block of 400 with a control
            // at 10 gives 386 and then 380; a block of 200 gives 186, raised to 250, and then 244.
            int64_t width = std::max(blockWidth - 4 - ControlLeft(control), kMinimumWidth) - 6;
            ControlSetNumber(control, CONTROL_WIDTH, width);
        }
    }
    return 0;
}

int64_t DrawInfoArea() {
    void* areaControl = PanelControl(PANEL_INFO_AREA);
    if (!gHost || !areaControl) return 1;
    // The colour table may be missing; then the border is left out and colour 0 is used.
    int32_t* colours = iaGui_Color;
    Area a{};
    a.Top = ControlTop(areaControl);
    a.Left = ControlLeft(areaControl);
    // The area takes its text width from the project button, which InfoAreaEvent resizes along
    // with it.
    int64_t button = ControlWidth(PanelControl(PANEL_PROJECT_BUTTON));
    a.Fit = button - 6;
    a.Rule = button + 1;
    a.Colour = colours ? colours[kInterfaceColour] : 0;
    const int64_t t = a.Top;
    if (qyDrawBorder && colours)
        qyDrawBorder(kBorderStyle, ControlGetNumber(areaControl, CONTROL_PROPERTY_66), &colours[kBorderColours],
                     &colours[kBorderColours + 1], &colours[kBorderColours + 2], &colours[kBorderColours + 3], 0);
    if (wpDrawColorUI) wpDrawColorUI(a.Colour);

    const HostInterface& h = *gHost;
    const ObjectRecord* current = CurrentObject();
    // Without a current item the type is 0, so no counter is marked.
    const uint32_t type = current ? current->Type : 0;
    Text(kHeadingStyle, T.SceneHeading, a.Left + 5, t + 12);
    // A scene without a path is shown under the untitled text.
    FittedText(a, "%s", h.ScenePath[0] ? h.ScenePath : T.Untitled, t + 24);
    Text(kHeadingStyle, T.StatisticsHeading, a.Left + 5, t + 38);
    // The type bits of the current item decide which counter is marked, showing which kind the
    // selection belongs to. The expression, point and polygon counters have no such bit and stay
    // plain.
    Counter(a, T.Objects, h.ObjectCount, kLeftColumn, t + 50, type & OBJECT_GEOMETRIC);
    Counter(a, T.Cameras, h.CameraCount, kMiddleColumn, t + 50, type & OBJECT_CAMERA);
    Counter(a, T.Effects, h.EffectCount, kRightColumn, t + 50, type & OBJECT_INSTANCE);
    Counter(a, T.Nulls, h.NullCount, kLeftColumn, t + 62, type & OBJECT_NULL);
    Counter(a, T.Expressions, h.ExpressionCount, kMiddleColumn, t + 62);
    Counter(a, T.Points, h.PointTotal, kLeftColumn, t + 74);
    Counter(a, T.Polygons, h.PolygonTotal, kMiddleColumn, t + 74);
    Rule(a, t + 80);
    FittedText(a, T.Current, current && current->Name ? current->Name : T.None, t + 92);
    Rule(a, t + 98);
    // An item without geometry, or no item at all, shows 0 points and 0 polygons below.
    const ObjectGeometry* geometry = current ? current->Geometry : nullptr;
    Counter(a, T.Children, current ? current->ChildCount : 0, kLeftColumn, t + 110);
    // Only an item with layer data has a number to show; otherwise the same place gets the text
    // for no layer.
    if (current && current->LayerInfo) {
        Counter(a, T.Layer, current->LayerInfo->number, kMiddleColumn, t + 110);
    } else {
        char line[64];
        std::snprintf(line, sizeof line, T.NoLayer, T.Layer);
        Text(kTextStyle, line, kMiddleColumn, t + 110);
    }
    // These are the current item's own counts, while the pair further up holds the totals of the
    // scene.
    Counter(a, T.Points, geometry ? geometry->PointCount : 0, kLeftColumn, t + 122);
    Counter(a, T.Polygons, geometry ? geometry->PolygonCount : 0, kMiddleColumn, t + 122);
    // The file line and the rule above it appear only for an item with a path, so the area ends
    // earlier for the others.
    if (current && current->Path && current->Path[0]) {
        Rule(a, t + 128);
        FittedText(a, T.FileLine, current->Path, t + 142);
    }
    return 1;
}
