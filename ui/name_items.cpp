// The Name Items block: renaming the current item, selecting items by name,
// renaming many at once, the three switches and the block's separator.
#include <cstdio>
#include <cstring>
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"
#include "ui/name_checks.h"
#include "ui/panel.h"
#include "util/messages.h"
#include "util/text.h"

namespace {

// Handles the fields and switches that rename and select items. A new name passes the character
// filter, then the uniqueness check, and only then reaches the item; a refusal at either step puts
// the old name back in the field. The select and replace fields read the ExactMatch and Additive
// settings in fglob, which the switch callbacks store as 0 or 1. Texts live in buffers of
// kTextSize bytes, and the uniqueness check relies on that size.
constexpr struct {
    const char* NoName = "List items MUST have a name!";
    const char* Quoted = "'%s'";
    const char* Blank = " ";
    const char* NoSpaces = "Spaces may not be used in the new name.";
    const char* AsNewName = "as the new name instead?";
    const char* Duplicate1 = "Duplicate names may not be used for";
    const char* Duplicate2 = "objects, functions, expressions or effects.";
    const char* Duplicate5 = "Already exists.";
    const char* Duplicate6 = "Do you want to rename this object as:";
    const char* EmptySelect1 = "Please enter a string in the 'Select' field";
    const char* EmptySelect2 = "then enter the string you want to replace that with.";
    const char* EmptyReplace1 = "The 'Replace' field must not be blank.";
    const char* EmptyReplace2 = "Enter a string and try again.";
} kText;

constexpr size_t kTextSize = 1024;   // at most 1,023 characters
constexpr uint64_t kRefreshBegin = 0x80000;
constexpr uint64_t kRefreshCurrent = 0xC000;
constexpr uint64_t kRefreshEnd = 0x20000;

// A slot without a control is skipped, and a null text clears the field, so callers may pass an
// item's name unchecked.
void Show(int32_t slot, const char* text) {
    if (void* field = PanelControl(slot)) ControlSetText(field, text ? text : "", kTextSize);
}

void Quote(char* out, size_t size, const char* text) { std::snprintf(out, size, kText.Quoted, text); }

// Filtered in place; when that changed it, the user is asked.
bool AcceptFiltered(char* text) {
    // The short circuit matters: a text the filter left alone is accepted without a question.
    return !FilterItemName(text) || ConfirmCorrectedName(text, kText.NoSpaces, kText.AsNewName);
}

// Unique against every name in use (the item's own included); a changed
// text is offered. False when refused or out of memory.
bool AcceptUnique(char* text) {
    char requested[kTextSize];
    // Copies the whole buffer, not just the string, so `text` must point to at least kTextSize
    // bytes.
    std::memcpy(requested, text, kTextSize);
    // CreateObjectName2 changes `text` in place; a negative result ends the check before any
    // question is put.
    if (CreateObjectName2(text, NAME_FLAGS) < 0) return false;
    if (std::strcmp(requested, text) == 0) return true;
    // Room for the two quotes: 1,023 characters, 2 quotes and the terminator make 1,026 bytes.
    char quotedRequested[kTextSize + 2], quotedUnique[kTextSize + 2];
    Quote(quotedRequested, sizeof quotedRequested, requested);
    Quote(quotedUnique, sizeof quotedUnique, text);
    return ConfirmMessage(CONFIRM_QUESTION, 8, kText.Duplicate1, kText.Duplicate2, kText.Blank, quotedRequested,
                          kText.Duplicate5, kText.Duplicate6, quotedUnique, kText.Blank) != 0;
}

// The one item named exactly `text` becomes the current item; unless
// Additive, the selection is cleared first.
void SelectExactly(const char* text) {
    if (!fglob->Additive) {
        // This comes before the lookup, so a name that matches no item still leaves the selection
        // cleared.
        DeselectAllItems();
        RefreshInterface(kRefreshEnd);
    }
    RefreshInterface(kRefreshBegin);
    ObjectRecord* item = nullptr;
    if (FindObjectPointer(text, &item) && item) {
        // The flags ChangeObject returns are joined with kRefreshCurrent in one refresh; without
        // that host function the item does not become current and only kRefreshCurrent is sent.
        RefreshInterface((ChangeObject ? ChangeObject(item) : 0) | kRefreshCurrent);
        RefreshInterface(kRefreshEnd);
    }
}

// Any nonzero control value is stored as 1.
void StoreSwitch(void* control, uint32_t& setting) { setting = ControlValue(control) ? 1 : 0; }

}  // namespace

int64_t RenameItemString(void* control, void*, uint64_t) {
    char text[kTextSize];
    ControlGetText(control, text, sizeof text);
    ObjectRecord* current = CurrentObject();
    if (!current || !fglob) return 0;
    if (!text[0]) {
        ShowHostMessage(kText.NoName);
        Show(PANEL_RENAME, current->Name);
        return 0;
    }
    // The filter must run first, because its correction can create a duplicate: "my box" turned
    // into "my_box" may meet an existing "my_box". The second check sees the final characters.
    if (!AcceptFiltered(text) || !AcceptUnique(text)) {
        Show(PANEL_RENAME, current->Name);
        return 0;
    }
    // The field still holds the text as typed, which the filter or the uniqueness check may have
    // changed.
    Show(PANEL_RENAME, text);
    // Without memory nothing is renamed: the field shows the name kept.
    if (!RenameObjectAnnounced(current, text)) Show(PANEL_RENAME, current->Name);
    return 0;
}

int64_t SelectItemsString(void* control, void*, uint64_t) {
    char text[kTextSize];
    ControlGetText(control, text, sizeof text);
    if (!text[0] || !fglob) return 0;
    // An exact match makes one item current; otherwise SelectItems gets the text together with the
    // Additive setting.
    if (fglob->ExactMatch)
        SelectExactly(text);
    else
        SelectItems(text, static_cast<int32_t>(fglob->Additive));
    return 0;
}

int64_t ReplaceItemNamesString(void* control, void*, uint64_t) {
    if (!fglob) return 0;
    // Starts empty, so a missing Select control ends in the same message as an empty field.
    char select[kTextSize] = "", replace[kTextSize];
    if (void* field = PanelControl(PANEL_SELECT)) ControlGetText(field, select, sizeof select);
    if (!select[0]) {
        ConfirmMessage(CONFIRM_ERROR, 2, kText.EmptySelect1, kText.EmptySelect2);
        Show(PANEL_REPLACE_NAMES, "");
        return 0;
    }
    ControlGetText(control, replace, sizeof replace);
    if (!replace[0]) {
        ConfirmMessage(CONFIRM_ERROR, 2, kText.EmptyReplace1, kText.EmptyReplace2);
        Show(PANEL_REPLACE_NAMES, "");
        return 0;
    }
    if (fglob->ExactMatch)
        SelectExactly(replace);
    else
        RenameObjects(select, replace, static_cast<int32_t>(fglob->Additive));
    return 0;
}

int64_t ExactMatchBoolean(void* control, void*, uint64_t) {
    if (fglob) StoreSwitch(control, fglob->ExactMatch);
    return 0;
}

int64_t AdditiveBoolean(void* control, void*, uint64_t) {
    if (fglob) StoreSwitch(control, fglob->Additive);
    return 0;
}

int64_t BaseNameBoolean(void* control, void*, uint64_t) {
    if (fglob) StoreSwitch(control, fglob->BaseName);
    return 0;
}

int64_t NameItemsBlockEvent(void*, void*, uint64_t event) {
    void* field = PanelControl(PANEL_RENAME);
    if (event != BLOCK_EVENT_DRAW || !field) return 0;
    // Placed from the rename field, so it follows when that field moves. With the field at left
    // 56, top 6 and height 20 the separator starts at (41, 30), inside the gap of 9 that the panel
    // leaves above the Select field.
    DrawBlockSeparator(ControlLeft(field) - 15, ControlTop(field) + ControlHeight(field) + 4, 190, 2);
    return 0;
}
