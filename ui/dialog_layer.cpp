// "Select Layer" and "Select Replacement for %s": one panel, one state, the
// layers of a layered object file as popup entries.
#include <cstdio>
#include <cstring>
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "ui/dialog_frame.h"

namespace {

constexpr struct {
    const char* Title = "Select Layer";
    const char* ReplacementTitle = "Select Replacement for %s";
    const char* Section = "__LayerStatus";
    const char* Port = "_LayerStatus";
    const char* Popup = "Popup";
    const char* Empty = "";
    const char* Message = "                 The selected object has multiple layers.\n"
                          "            Please select the layer you would like to load.";
    const char* LoadAll = "Load All Layers";
    const char* Named = "(%d)  '%s'";
    const char* Unnamed = "(%d)  (unnamed)";
} kText;

constexpr int64_t kPopupWidth = 100;
constexpr size_t kTitleSize = 128;            // a title holds 127 characters
// "(%d)  '%s'" adds 6 fixed characters, up to 11 for a 32-bit number with its sign, and the final
// zero: 18 bytes, within the 19. A longer format needs a larger value here.
constexpr size_t kNamedLabelExtra = 19;       // bytes beyond the name's length
// An exact fit: 13 fixed characters, up to 11 for the number and the final zero make 25.
constexpr size_t kUnnamedLabelSize = 25;

DialogState gState;
char** gLabels = nullptr;                     // the popup's entries while the dialog runs
int32_t gLabelCount = 0;
bool gOfferAll = false;
// Look hands out a pointer to this buffer, so it must be filled before Run and left alone while
// the panel shows.
char gTitle[kTitleSize];

DialogLook Look() {
    return DialogLook{gTitle, 320, 200, 67, kText.Section, kText.Port, 245, SelectLayerOK, SelectLayerCancel};
}

// The labels own their texts, except the static "Load All Layers".
void ReleaseLabels() {
    // Entry 0 is the static text when gOfferAll is set, so freeing starts at 1. gOfferAll must
    // therefore not change between BuildLabels and this call.
    for (int32_t i = gOfferAll ? 1 : 0; gLabels && i < gLabelCount; ++i) HostFreeBlock(gLabels[i]);
    HostFreeBlock(gLabels);
    gLabels = nullptr;
    gLabelCount = 0;
}

// On failure the labels made so far stay in gLabels, and the caller has to call ReleaseLabels.
bool BuildLabels(int32_t count, const LayerRecord* layers) {
    gLabelCount = 0;
    // Two slots more than layers: one for the optional "Load All Layers" and one beyond the last
    // entry. Three layers with that entry use 4 of 5 slots.
    gLabels = static_cast<char**>(HostAllocBlock(static_cast<uint64_t>(count) + 2, sizeof(char*)));
    if (!gLabels) return false;
    if (gOfferAll) gLabels[gLabelCount++] = const_cast<char*>(kText.LoadAll);
    for (int32_t i = 0; i < count; ++i) {
        const LayerRecord& layer = layers[i];
        size_t size = layer.name ? std::strlen(layer.name) + kNamedLabelExtra : kUnnamedLabelSize;
        char* label = static_cast<char*>(HostAllocBlock(1, size));
        if (!label) return false;
        if (layer.name)
            std::snprintf(label, size, kText.Named, layer.number, layer.name);
        else
            std::snprintf(label, size, kText.Unnamed, layer.number);
        // Counted only once the label exists, so after a failure ReleaseLabels frees just the
        // labels that were made.
        gLabels[gLabelCount++] = label;
    }
    return true;
}

void ShowEntries(void* popup) {
    ControlSetNumber(popup, CONTROL_VALUE, gState.Choice);
    ControlSetTexts(popup, CONTROL_ITEMS, gLabels);
}

void SelectLayerBuild(void* panel) {
    DialogLook look = Look();
    BuildDialogTop(gState, look, panel);
    CreateDialogAreaText(gState, 301, 28, 4, 7, kText.Message);
    void* popup = qyControlCreate ? qyControlCreate(kText.Popup, kText.Empty, SelectLayerPopup, kPopupWidth, 0, 0, 0)
                                  : nullptr;
    gState.Controls[DIALOG_CHOICE] = popup;
    if (popup) {
        SizeAndPlace(popup, 301, 18, 4, 39);
        ShowEntries(popup);
    }
    BuildDialogBottom(gState, look);
}

// Hands the entries to the popup a second time, from the same labels as at build, so these must
// live until the panel has closed.
void SelectLayerLayout() {
    void* popup = gState.Controls[DIALOG_CHOICE];
    if (popup) ShowEntries(popup);
    LayoutDialog(gState, popup, gState.Controls[DIALOG_AREA_TEXT]);
}

// The common run behind both titles. Returns 1 with the layer's index in *layer, or 0 on cancel,
// bad arguments or lack of memory, with *layer untouched.
int32_t Run(int32_t count, const LayerRecord* layers, int32_t* layer, int32_t offerAll) {
    gState.Choice = 0;
    gState.Status = 0;
    gState.Accepted = 0;
    // Only the value 1 offers the extra entry. It is set before BuildLabels because the flag
    // shifts all layer entries by one.
    gOfferAll = offerAll == 1;
    // Null layers are accepted when count is 0.
    if (count < 0 || (count > 0 && !layers)) return 0;
    if (!BuildLabels(count, layers)) {
        ReleaseLabels();
        ReportOutOfMemory();
        return 0;
    }
    // An earlier popup belongs to a closed panel: the table was emptied then.
    if (void* popup = gState.Controls[DIALOG_CHOICE]) ControlSetTexts(popup, CONTROL_ITEMS, nullptr);
    RunDialog(gState, Look(), SelectLayerPanelEvent);
    // ReleaseLabels sets gLabelCount to 0, so the count is saved for the range check below.
    int32_t entries = gLabelCount;
    ReleaseLabels();
    // A choice outside the listed entries counts as a cancel.
    if (!gState.Accepted || gState.Choice < 0 || gState.Choice >= entries) return 0;
    if (layer) {
        // The caller gets the layer's index field, not its place in the popup or the number in the
        // label. With "Load All Layers" on top, choice 0 gives -1 and choice 2 gives
        // layers[1].index; without it choice 2 gives layers[2].index.
        if (!gOfferAll)
            *layer = layers[gState.Choice].index;
        else
            *layer = gState.Choice == 0 ? -1 : layers[gState.Choice - 1].index;
    }
    return 1;
}

}  // namespace

int64_t SelectLayerOK(void*, void*, uint64_t) {
    AcceptDialog(gState);
    return 0;
}

int64_t SelectLayerCancel(void*, void*, uint64_t) {
    CancelDialog(gState);
    return 0;
}

int64_t SelectLayerPopup(void* control, void*, uint64_t) {
    // Only the popup's index is kept; Run turns it into a layer after the panel has closed.
    gState.Choice = static_cast<int32_t>(ControlGetNumber(control, CONTROL_VALUE));
    RedrawMainPanel();
    return 0;
}

int64_t SelectLayerPanelEvent(void* panel, void*, uint64_t event) {
    if (event == PANEL_EVENT_BUILD)
        SelectLayerBuild(panel);
    else if (event == PANEL_EVENT_LAYOUT)
        SelectLayerLayout();
    else
        DialogKeyEvent(gState, event, true);
    return 0;
}

int32_t SelectLayerDialog(int32_t count, const LayerRecord* layers, int32_t* layer, int32_t offerAll) {
    std::snprintf(gTitle, sizeof gTitle, "%s", kText.Title);
    return Run(count, layers, layer, offerAll);
}

int32_t SelectReplacementLayerDialog(const char* name, int32_t count, const LayerRecord* layers, int32_t* layer,
                                     int32_t offerAll) {
    if (!name) name = "";
    // A name of 128 characters or more is the title itself, cut to 127.
    if (std::strlen(name) >= kTitleSize) {
        std::memcpy(gTitle, name, kTitleSize - 1);
        gTitle[kTitleSize - 1] = '\0';
    } else {
        // The fixed part takes 23 characters, so names of up to 104 fit whole in the 127; snprintf
        // cuts the end of longer ones.
        std::snprintf(gTitle, sizeof gTitle, kText.ReplacementTitle, name);
    }
    return Run(count, layers, layer, offerAll);
}
