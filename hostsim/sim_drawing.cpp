// The stand-in host's drawing calls, recorded as data, its text fitting
// and interface colours, and the `draw` command.
//   text S X,Y TEXT   wpDrawText2D (style, text, 1, x, y)
//   line h Y X1-X2    wpDrawLineH;  line v X Y1-Y2  wpDrawLineV
//   color N           wpDrawColor;  color ui N      wpDrawColorUI
//   color ui N*F      wpDrawColorUIFactor;  border S V  qyDrawBorder
// qyStringFit counts 6 pixels a character: a text too wide is cut to
// width/6 - 3 characters and "...". iaGui_Color holds entry i = i.
#include <cstdio>
#include <cstring>
#include "hostsim/sim_host.h"
#include "hostsim/sim_panel_records.h"
#include "hostsim/sim_panels.h"

namespace sim::panels {
namespace {

constexpr int64_t kCharWidth = 6;
constexpr int kColourEntries = 256;
int32_t gColours[kColourEntries];

void Drawn(const std::string& line, const std::string& call) {
    S().drawn.push_back(line);
    Host::Get().Record(call);
}

std::string N(int64_t v) { return std::to_string(v); }

int64_t DrawText2D(int64_t style, const char* text, int64_t, int64_t x, int64_t y) {
    std::string t = Text(text);
    Drawn("text " + N(style) + " " + N(x) + "," + N(y) + " " + t, "wpDrawText2D " + N(style) + " " + t);
    return 1;
}

int64_t DrawLineH(int64_t y, int64_t x1, int64_t x2) {
    Drawn("line h " + N(y) + " " + N(x1) + "-" + N(x2), "wpDrawLineH");
    return 1;
}

int64_t DrawLineV(int64_t x, int64_t y1, int64_t y2) {
    Drawn("line v " + N(x) + " " + N(y1) + "-" + N(y2), "wpDrawLineV");
    return 1;
}

int64_t DrawShapeBegin() {
    Host::Get().Record("wpDrawShapeBegin");
    return 1;
}

int64_t DrawShapeEnd() {
    Host::Get().Record("wpDrawShapeEnd");
    return 1;
}

int64_t DrawColor(int64_t colour) {
    Drawn("color " + N(colour), "wpDrawColor " + N(colour));
    return 1;
}

int64_t DrawColorUI(int64_t colour) {
    Drawn("color ui " + N(colour), "wpDrawColorUI " + N(colour));
    return 1;
}

int64_t DrawColorUIFactor(int64_t colour, double factor) {
    char f[32];
    std::snprintf(f, sizeof f, "%g", factor);
    Drawn("color ui " + N(colour) + "*" + f, "wpDrawColorUIFactor " + N(colour) + " " + f);
    return 1;
}

int64_t DrawBorder(int64_t style, int64_t value, int32_t*, int32_t*, int32_t*, int32_t*, int64_t) {
    Drawn("border " + N(style) + " " + N(value), "qyDrawBorder " + N(style) + " " + N(value));
    return 1;
}

// Cut in place; never made longer than it was.
int64_t StringFit(int64_t font, char* text, int64_t width, int64_t) {
    Host::Get().Record("qyStringFit " + N(font) + " " + N(width));
    if (!text) return 0;
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    if (length * kCharWidth <= width) return 1;
    int64_t keep = width / kCharWidth - 3;
    if (keep < 0) keep = 0;
    if (keep + 3 >= length) return 1;
    std::memcpy(text + keep, "...", 4);
    return 1;
}

}  // namespace

std::vector<std::string> DrawModePanel() {
    S().drawn.clear();
    if (S().mode)
        for (Block* b : S().mode->blocks)
            if (b->callback) b->callback(&b->head, nullptr, BLOCK_EVENT_DRAW);
    return S().drawn;
}

}  // namespace sim::panels

namespace {

using namespace sim::panels;

SIM_PROVIDER(DrawingProvider) {
    for (int i = 0; i < kColourEntries; ++i) gColours[i] = i;
    host.AddSymbol("iaGui_Color", gColours);
    host.AddFunction("qyDrawBorder", &DrawBorder);
    host.AddFunction("qyStringFit", &StringFit);
    host.AddPlatformSymbol("wpDrawText2D", reinterpret_cast<void*>(&DrawText2D));
    host.AddPlatformSymbol("wpDrawLineH", reinterpret_cast<void*>(&DrawLineH));
    host.AddPlatformSymbol("wpDrawLineV", reinterpret_cast<void*>(&DrawLineV));
    host.AddPlatformSymbol("wpDrawShapeBegin", reinterpret_cast<void*>(&DrawShapeBegin));
    host.AddPlatformSymbol("wpDrawShapeEnd", reinterpret_cast<void*>(&DrawShapeEnd));
    host.AddPlatformSymbol("wpDrawColor", reinterpret_cast<void*>(&DrawColor));
    host.AddPlatformSymbol("wpDrawColorUI", reinterpret_cast<void*>(&DrawColorUI));
    host.AddPlatformSymbol("wpDrawColorUIFactor", reinterpret_cast<void*>(&DrawColorUIFactor));
}

}  // namespace

SIM_COMMAND("draw", "draw                 event 2 to every block of the mode panel: what they draw") {
    if (!args.empty()) return 1;
    for (const auto& line : DrawModePanel()) host.Print(line);
    return 0;
}
