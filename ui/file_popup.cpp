// The File popup of the mode panel: its entries (commands, export servers,
// recent files) and what picking one runs.
#include <cstdio>
#include <cstring>
#include "files/commands.h"
#include "files/loading.h"
#include "files/pending.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "ui/export_list.h"
#include "ui/panel.h"
#include "ui/panel_text.h"
#include "ui/settings_helpers.h"

namespace {

const auto& T = kPanelText;

// Erases the function's type so that actions of different signatures fit one field.
// FilePopupSelect casts back according to the entry's type, so type and action must agree.
void* Command(int64_t (*action)()) { return reinterpret_cast<void*>(action); }

// For entries without a server: separators, headings and commands. The count is advanced by
// AddPopupEntry, and only when the entry was really stored.
void Add(PopupEntry** entries, int32_t& count, uint32_t type, const char* label, int64_t (*action)() = nullptr) {
    AddPopupEntry(entries, &count, type, Command(action), nullptr, label);
}

// A separator, a heading and one entry per export server of that type.
void AddExportModules(PopupEntry** entries, int32_t& count, uint32_t type, const char* heading,
                      const char* const* excluded, int32_t excludedCount) {
    FileIOServer* servers[EXPORT_SERVER_LIST_SLOTS];
    int32_t found = 0;
    CollectExportServers(excluded, excludedCount, type, servers, &found);
    // Without a matching server neither the separator nor the heading appears.
    if (found == 0) return;
    Add(entries, count, POPUP_SEPARATOR, T.Separator);
    Add(entries, count, POPUP_HEADING, heading);
    for (int32_t i = 0; i < found; ++i) AddPopupEntry(entries, &count, POPUP_EXPORT, nullptr, servers[i], servers[i]->Name);
}

// The entries carry no stored count, so the first empty slot marks the end. The caller must have
// checked fglob before.
int32_t EntryCount() {
    int32_t n = 0;
    while (fglob->PopupEntries && n < POPUP_SLOTS && fglob->PopupEntries[n]) ++n;
    return n;
}

}  // namespace

// Entries and labels are parallel arrays: the host shows a label and FilePopupSelect finds the
// entry at the same index, so both are always stored together.
void AddPopupEntry(PopupEntry** entries, int32_t* count, uint32_t type, void* action, FileIOServer* server,
                   const char* label) {
    if (!entries || !count || *count < 0 || *count >= POPUP_MAX_ENTRIES || !fglob || !fglob->PopupLabels) return;
    auto* entry = static_cast<PopupEntry*>(HostAllocBlock(1, sizeof(PopupEntry)));
    if (!entry) {
        ReportOutOfMemory();
        return;
    }
    entry->Type = type;
    entry->Server = server;
    entry->Action = action;
    // Other labels are stored as the caller's pointer, without a copy, and must stay valid as long
    // as the popup uses them.
    char* text = const_cast<char*>(label);
    if (type == POPUP_EXPORT) {
        // An export entry owns its label: "        Save NAME As...".
        int length = std::snprintf(nullptr, 0, T.ExportEntry, label ? label : "");
        // The first snprintf call only measures; the extra byte is for the terminator, which its
        // result does not count.
        text = static_cast<char*>(HostAllocBlock(1, static_cast<uint64_t>(length) + 1));
        if (!text) {
            ReportOutOfMemory();
            // The entry is not in the array yet, so it has to be released here or nothing would
            // ever free it.
            HostFreeBlock(entry);
            return;
        }
        std::snprintf(text, static_cast<size_t>(length) + 1, T.ExportEntry, label ? label : "");
    }
    // Stored only after both allocations have succeeded, so a failure leaves no entry without its
    // label.
    entries[*count] = entry;
    fglob->PopupLabels[*count] = text;
    ++*count;
}

void BuildFilePopupEntries() {
    if (!fglob) return;
    // The popup is made afresh: the entries of an earlier build go first.
    FreeFilePopupEntries();
    fglob->PopupLabels = static_cast<char**>(HostAllocBlock(POPUP_SLOTS, sizeof(char*)));
    fglob->PopupEntries = fglob->PopupLabels ? static_cast<PopupEntry**>(HostAllocBlock(POPUP_SLOTS, sizeof(PopupEntry*)))
                                             : nullptr;
    // Catches a failure of either array, since the entries are only allocated once the labels
    // exist.
    if (!fglob->PopupEntries) {
        ReportOutOfMemory();
        // Releases the label array when only the second allocation failed.
        FreeFilePopupEntries();
        return;
    }
    PopupEntry** entries = fglob->PopupEntries;
    int32_t count = 0;
    Add(entries, count, POPUP_HEADING, T.Heading);
    Add(entries, count, POPUP_COMMAND, T.Load, CorvaneLoad);
    Add(entries, count, POPUP_COMMAND, T.LoadSibling, CorvaneLoadSibling);
    Add(entries, count, POPUP_COMMAND, T.LoadChild, CorvaneLoadChild);
    Add(entries, count, POPUP_SEPARATOR, T.Separator);
    Add(entries, count, POPUP_COMMAND, T.ClearScene, CorvaneClearScene);
    if (ExportServerExists(T.OwnScene)) {
        Add(entries, count, POPUP_SEPARATOR, T.Separator);
        Add(entries, count, POPUP_COMMAND, T.SaveScene, CorvaneSaveScene);
        Add(entries, count, POPUP_COMMAND, T.SaveSceneAs, CorvaneSaveSceneAs);
        Add(entries, count, POPUP_COMMAND, T.SaveSceneIncremental, SaveSceneIncrementally);
    }
    if (ExportServerExists(T.OwnProject)) {
        Add(entries, count, POPUP_SEPARATOR, T.Separator);
        Add(entries, count, POPUP_COMMAND, T.SaveProject, CorvaneSaveProject);
        Add(entries, count, POPUP_COMMAND, T.SaveProjectAs, CorvaneSaveProjectAs);
        Add(entries, count, POPUP_COMMAND, T.SaveProjectIncremental, SaveProjectFileIncrementally);
    }
    if (ExportServerExists(T.OwnMotion)) {
        Add(entries, count, POPUP_SEPARATOR, T.Separator);
        Add(entries, count, POPUP_COMMAND, T.SaveMotionAs, CorvaneSaveMotion);
    }
    // The project saver is excluded for scenes only. No object saver is named in either list, as
    // no fixed command above saves objects.
    const char* const sceneExcluded[] = {T.OwnScene, T.OwnLinked, T.OwnMotion, T.OwnProject};
    const char* const otherExcluded[] = {T.OwnScene, T.OwnLinked, T.OwnMotion};
    AddExportModules(entries, count, SERVER_EXPORT_SCENE, T.SceneModules, sceneExcluded, 4);
    AddExportModules(entries, count, SERVER_EXPORT_OBJECT, T.ObjectModules, otherExcluded, 3);
    AddExportModules(entries, count, SERVER_EXPORT_MOTION, T.MotionModules, otherExcluded, 3);
    Add(entries, count, POPUP_SEPARATOR, T.Separator);
    // Remembers where the recent files begin, since that depends on the servers found. With the
    // scene, project and motion savers and no further modules, 17 entries come before, so index 19
    // is recent file 2.
    fglob->PopupRecentIndex = count;
    // Taken by reference, so the stored label belongs to the table and not to a loop copy that
    // would be gone afterwards.
    for (RecentFileEntry& recent : RecentFileTable)
        AddPopupEntry(entries, &count, POPUP_RECENT, reinterpret_cast<void*>(&CorvaneLoadRecent), nullptr, recent.Label);
    // Ends the label list; the limit in AddPopupEntry keeps count within the array.
    fglob->PopupLabels[count] = nullptr;
}

int64_t FilePopupSelect(void* control, void*, uint64_t) {
    int64_t index = ControlValue(control);
    // The control's value is checked against the entries really present, so a negative or outdated
    // index runs nothing.
    if (fglob && index >= 0 && index < EntryCount()) {
        PopupEntry* entry = fglob->PopupEntries[index];
        switch (entry->Type) {
            case POPUP_COMMAND:
                if (entry->Action) reinterpret_cast<PopupCommandAction>(entry->Action)();
                break;
            case POPUP_EXPORT: PopupExportEntry(entry, static_cast<uint32_t>(index)); break;
            case POPUP_RECENT: {
                // Turns the popup index into an index of the recent file table.
                int64_t recent = index - fglob->PopupRecentIndex;
                if (entry->Action && recent >= 0 && recent < RECENT_FILE_COUNT)
                    reinterpret_cast<PopupRecentAction>(entry->Action)(static_cast<uint32_t>(recent));
                break;
            }
            // Separators and headings have nothing to run.
            default: break;
        }
    }
    // Done after every pick, also when the index matched no entry.
    if (gHost && gHost->MainPanel) ControlSetNumber(gHost->MainPanel, CONTROL_PROPERTY_7, 0);
    return 0;
}
