// The mode's own settings: collected into four lists for the configuration
// file and applied from them. Values are checked for their type before use,
// since the file may have been edited or damaged.
#include "files/settings.h"
#include <cstdio>
#include <cstring>
#include "host/arg.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "ui/settings_helpers.h"
#include "util/text.h"

// Turns the mode's live settings into named lists of typed entries in a host record, and such
// lists back into settings. CollectModeSettings fills the record; ApplyModeSettings walks its
// lists and hands each to the function for its name. The miscellaneous values go through one key
// table in both directions, so names, types and target fields agree. Applying also has effects
// beyond the globals: it redraws the search-path rows, sets host values and appends a start line
// to the message file, stamped by this replaceable clock.
std::time_t (*SettingsClock)() = [] { return std::time(nullptr); };

namespace {

constexpr size_t kFieldSize = 1024;

// Marks the keys that are more than a plain copy to or from a ModeGlobals field; None is the plain
// copy.
enum class Special { None, Interface, ScenePanel, Fps, Rosebud, Project };

// One setting. Field must be set for the kinds None and ScenePanel, since both directions use it
// there without a check.
struct MiscKey {
    const char* Key;
    uint32_t Type;
    uint32_t ModeGlobals::*Field;  // null for the host's values
    Special Kind;
    uint32_t Max;                  // values above are not stored (0: any)
};

// The MiscSettings list in its order.
constexpr MiscKey kMiscKeys[] = {
    {"AutoProjectScan", QY_ARG_INT, &ModeGlobals::AutoProjectScan, Special::None, 0},
    {"UseLWContentDirectory", QY_ARG_INT, &ModeGlobals::UseLWContentDirectory, Special::None, 0},
    {"UseAbsolutePaths", QY_ARG_INT, &ModeGlobals::UseAbsolutePaths, Special::None, 0},
    {"AbsolutePathsNotify", QY_ARG_INT, &ModeGlobals::AbsolutePathsNotify, Special::None, 0},
    {"ConvertAbsPath", QY_ARG_INT, &ModeGlobals::ConvertAbsPath, Special::None, 0},
    {"LinkedMotionMover", QY_ARG_INT, &ModeGlobals::LinkedMotionMover, Special::None, 3},
    {"LinkedMotionQuery", QY_ARG_INT, &ModeGlobals::LinkedMotionQuery, Special::None, 0},
    {"ItemNameFilter", QY_ARG_INT, &ModeGlobals::ItemNameFilter, Special::None, 0},
    {"NameFilterQYS", QY_ARG_INT, &ModeGlobals::NameFilterQYS, Special::None, 0},
    {"NameFilterLWS", QY_ARG_INT, &ModeGlobals::NameFilterLWS, Special::None, 0},
    {"LinkedLWSceneSaveType", QY_ARG_INT, &ModeGlobals::LinkedLWSceneSaveType, Special::None, 2},
    {"InterfaceConfig", QY_ARG_INT, nullptr, Special::Interface, 0},
    {"DisplayScenePanel", QY_ARG_INT, &ModeGlobals::DisplayScenePanel, Special::ScenePanel, 0},
    {"FramesPerSecond", QY_ARG_DOUBLE, nullptr, Special::Fps, 0},
    {"ProjectQuery", QY_ARG_INT, &ModeGlobals::ProjectQuery, Special::None, 0},
    {"ProjectImageSave", QY_ARG_INT, &ModeGlobals::ProjectImageSave, Special::None, 0},
    {"ProjDirObjFormat", QY_ARG_INT, &ModeGlobals::ProjDirObjFormat, Special::None, 0},
    {"Rosebud", QY_ARG_INT, nullptr, Special::Rosebud, 0},
    {"ProjectDirectory", QY_ARG_STRING, nullptr, Special::Project, 0},
};

// Value is raw storage, so it is read by copying bytes. The caller checks Type first; nothing here
// does.
int32_t IntOf(const Arg& a) {
    int32_t v;
    std::memcpy(&v, a.Value, sizeof v);
    return v;
}

// Returns the pointer stored in the entry, which may be null; the text itself is not copied.
const char* TextOf(const Arg& a) {
    const char* t;
    std::memcpy(&t, a.Value, sizeof t);
    return t;
}

bool IsText(const Arg& a) { return a.Type == QY_ARG_STRING && TextOf(a); }

void SetEntry(Arg& a, const char* name, uint32_t type) {
    a.Name = const_cast<char*>(name);  // the program's literals: not copied
    a.Type = type;
    a.Flags = 0;
}

// Only the pointer goes into the entry, so the text must stay in place as long as the record is in
// use.
void SetText(Arg& a, const char* name, const char* text) {
    SetEntry(a, name, QY_ARG_STRING);
    std::memcpy(a.Value, &text, sizeof text);
}

void SetInt(Arg& a, const char* name, int32_t value) {
    SetEntry(a, name, QY_ARG_INT);
    std::memcpy(a.Value, &value, sizeof value);
}

// A new list of `count` entries, or null.
Arg* NewList(DataFormat* record, const char* name, int32_t count) {
    // A missing host function counts as a failure, like a list that could not be made.
    if (!qyDataFormatNew) return nullptr;
    FormatEntryList* list = qyDataFormatNew(record, name, count);
    // A list shorter than asked for is refused, so callers may write all count entries without
    // checking.
    if (!list || !list->Entries || list->Count < count) return nullptr;
    return list->Entries;
}

// The target must hold kFieldSize bytes; longer texts are cut to 1023 characters.
void CopyField(char* to, const char* from) { std::snprintf(to, kFieldSize, "%s", from); }

void ProjectDirWithSeparator(char* to) {
    // 1022 characters, the slash and the terminator fill the 1024 bytes exactly, so the slash is
    // not cut off by a long path.
    std::snprintf(to, kFieldSize, "%.1022s/", gHost ? gHost->ProjectDirectory : "");
}

// A list of that name whose entries can be read; a list without entries
// still applies (an empty search-path list clears the paths).
bool Named(const FormatEntryList* list, const char* name) {
    return list && list->Name && std::strcmp(list->Name, name) == 0 && (list->Entries || list->Count <= 0);
}

}  // namespace

// Local time in the layout of asctime without its line end, with fixed English names whatever the
// locale. The width of 3 also supplies the blank before the day: 5 gets two blanks, 12 gets one. A
// four-digit year makes 24 characters.
void FormatAscTime(std::time_t when, char out[32]) {
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    localtime_r(&when, &t);
    std::snprintf(out, 32, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
}

bool gSettingsCollectFailed = false;

bool CollectModeSettings(DataFormat* record) {
    // Without a record, the globals or the host there is nothing to collect, and that counts as
    // complete.
    if (!record || !fglob || !gHost) return true;
    ModeGlobals& g = *fglob;
    // A list the host could not make would be missing from the file: the
    // caller must not save it as if it were complete.
    bool complete = true;
    // After the first failure no further list is made, so the error is reported once and the later
    // blocks are skipped.
    auto list = [&](const char* name, int32_t count) {
        Arg* e = complete ? NewList(record, name, count) : nullptr;
        if (!e && complete) {
            complete = false;
            ReportOutOfMemory();
        }
        return e;
    };
    if (Arg* e = list("RecentFiles", RECENT_FILE_COUNT))
        for (int i = 0; i < RECENT_FILE_COUNT; ++i) SetText(e[i], "File", RecentFilePath(RecentFileTable[i]));
    // Limited to the slots that exist, so a count that is too high cannot read past them. With no
    // paths the list is not made.
    int32_t paths = g.SearchPathCount > SEARCH_PATH_SLOTS ? SEARCH_PATH_SLOTS : g.SearchPathCount;
    if (paths >= 1)
        if (Arg* e = list("SearchPaths", paths))
            for (int i = 0; i < paths; ++i) SetText(e[i], "Path", g.SearchPaths[i]);
    if (Arg* e = list("MessageHistory", 2)) {
        // An empty path is stored as a null text, which ApplyMessageHistory reads back as no path.
        SetText(e[0], "MessagePath", g.MessagePath[0] ? g.MessagePath : nullptr);
        SetInt(e[1], "MessageSave", static_cast<int32_t>(g.MessageSave));
    }
    // kMiscKeys has 19 rows, and the Rosebud row is written only with ScriptDebugDump on. A new
    // row must raise both numbers, or the loop writes past the last entry.
    int32_t count = g.ScriptDebugDump ? 19 : 18;
    if (Arg* e = list("MiscSettings", count)) {
        int i = 0;
        for (const MiscKey& k : kMiscKeys) {
            Arg& a = e[i];
            switch (k.Kind) {
            case Special::None:
            case Special::ScenePanel: SetInt(a, k.Key, static_cast<int32_t>(g.*k.Field)); break;
            case Special::Interface: SetInt(a, k.Key, iInterface_Configuration ? *iInterface_Configuration : 0); break;
            case Special::Fps: {
                SetEntry(a, k.Key, QY_ARG_DOUBLE);
                double fps = dFPS ? *dFPS : 0.0;
                std::memcpy(a.Value, &fps, sizeof fps);
                break;
            }
            case Special::Rosebud:
                // Skips the ++i as well, so no gap is left: Rosebud would be entry 17, and
                // ProjectDirectory then takes that place.
                if (!g.ScriptDebugDump) continue;
                // The entry holds the code and not a 1; ApplyMiscSettings switches the dump on for
                // that value alone.
                SetInt(a, k.Key, kDebugDumpAccessCode);
                break;
            case Special::Project: SetText(a, k.Key, gHost->ProjectDirectory); break;
            }
            ++i;
        }
    }
    return complete;
}

int32_t ApplyRecentFiles(FormatEntryList* list) {
    if (!Named(list, "RecentFiles")) return 1;
    // The position in the list is the slot. An entry that is not a text leaves its slot as it was
    // and does not shift the others.
    for (int32_t i = 0; i < list->Count && i < RECENT_FILE_COUNT; ++i) {
        const Arg& a = list->Entries[i];
        if (!IsText(a)) continue;
        RecentFileEntry& r = RecentFileTable[i];
        // The number counts from 1, so the entry at index 0 becomes "1. " followed by its path.
        std::snprintf(r.Entry, sizeof r.Entry, "%d. %.1020s", i + 1, TextOf(a));
        ShortenRecentPath(r.Entry, r.Label);
    }
    return 1;
}

int32_t ApplySearchPaths(FormatEntryList* list) {
    if (!Named(list, "SearchPaths") || !fglob) return 1;
    ModeGlobals& g = *fglob;
    int32_t n = 0;
    // Unlike the recent files, bad entries leave no gap: text, number, text fills slots 0 and 1
    // and gives a count of 2.
    for (int32_t i = 0; i < list->Count && n < SEARCH_PATH_SLOTS; ++i)
        if (IsText(list->Entries[i])) CopyField(g.SearchPaths[n++], TextOf(list->Entries[i]));
    for (int32_t s = n; s < SEARCH_PATH_SLOTS; ++s) CopyField(g.SearchPaths[s], "(none)");
    g.SearchPathCount = n;
    // The old scroll position could lie beyond a shorter list. The rows are refreshed last, when
    // paths, count and position agree.
    g.SearchPathScroll = 0;
    RefreshSearchPathRows();
    return 1;
}

int32_t ApplyMessageHistory(FormatEntryList* list) {
    if (!Named(list, "MessageHistory") || !fglob) return 1;
    ModeGlobals& g = *fglob;
    // Cleared first, so a list without a MessagePath entry ends with recording off.
    g.MessagePath[0] = 0;
    // The two entries may come in either order; whether to record is decided after the loop, when
    // both are known.
    for (int32_t i = 0; i < list->Count; ++i) {
        const Arg& a = list->Entries[i];
        if (!a.Name) continue;
        if (std::strcmp(a.Name, "MessagePath") == 0 && a.Type == QY_ARG_STRING) {
            const char* text = TextOf(a) ? TextOf(a) : "(null)";
            CopyField(g.MessagePath, text);
            // Both words stand for no path; the message folder then falls back to the project
            // directory.
            if (std::strcmp(text, "(none)") == 0 || std::strcmp(text, "(null)") == 0) {
                g.MessagePath[0] = 0;
                ProjectDirWithSeparator(g.MessageDir);
            } else {
                char name[kFieldSize], dir[kFieldSize];
                FindFileName(g.MessagePath, name, dir);
                std::snprintf(g.MessageDir, kFieldSize, "%.1022s/", dir);
            }
        } else if (std::strcmp(a.Name, "MessageSave") == 0 && a.Type == QY_ARG_INT) {
            g.MessageSave = static_cast<uint32_t>(IntOf(a));
        }
    }
    // Recording needs a path and the switch. With the switch off, the path just read is kept.
    if (!g.MessagePath[0] || g.MessageSave == 0) {
        g.MessageSave = 0;
        return 1;
    }
    char when[32];
    FormatAscTime(SettingsClock(), when);
    char text[64];
    std::snprintf(text, sizeof text, "\nRecording Begun: %s\n", when);
    // Writing the start line also tests the file: if it fails, recording is switched off and path
    // and folder go back to their defaults.
    if (!MessageFileAppend(text)) {
        g.MessageSave = 0;
        g.MessagePath[0] = 0;
        ProjectDirWithSeparator(g.MessageDir);
    }
    return 1;
}

// Entries are applied in the order of the record, each matched by name against kMiscKeys; unknown
// names change nothing.
int32_t ApplyMiscSettings(FormatEntryList* list) {
    if (!Named(list, "MiscSettings") || !fglob) return 1;
    ModeGlobals& g = *fglob;
    for (int32_t i = 0; i < list->Count; ++i) {
        const Arg& a = list->Entries[i];
        if (!a.Name) continue;
        for (const MiscKey& k : kMiscKeys) {
            if (std::strcmp(a.Name, k.Key) != 0) continue;
            // Handled ahead of the type check below because a whole number is accepted too: an
            // integer 30 becomes 30.0. Other types leave the rate alone.
            if (k.Kind == Special::Fps) {
                double fps;
                if (a.Type == QY_ARG_DOUBLE) std::memcpy(&fps, a.Value, sizeof fps);
                else if (a.Type == QY_ARG_INT) fps = IntOf(a);
                else break;
                if (dFPS) *dFPS = fps;
                break;
            }
            if (k.Kind == Special::Project) {
                // Looks at UseLWContentDirectory as it is at this moment, so that entry has to
                // come earlier in the list. CollectModeSettings writes it second and
                // ProjectDirectory last; keep that order in kMiscKeys.
                if (IsText(a) && g.UseLWContentDirectory == 0 && TextOf(a)[0] && gHost) {
                    CopyField(gHost->ProjectDirectory, TextOf(a));
                    SetDefaultDirectories();
                }
                break;
            }
            if (a.Type != k.Type) break;  // a value of another type is not used
            int32_t v = IntOf(a);
            switch (k.Kind) {
            case Special::Interface:
                if (iInterface_Configuration) *iInterface_Configuration = v;
                // Set even when the host value is not available to write to.
                g.InterfaceConfigLoaded = 1;
                break;
            case Special::ScenePanel:
                // The host's value and the mode's own field are set together so that they agree.
                if (iLoad_History) *iLoad_History = v;
                g.DisplayScenePanel = static_cast<uint32_t>(v);
                break;
            case Special::Rosebud: g.ScriptDebugDump = v == kDebugDumpAccessCode ? 1 : 0; break;
            default:
                // With a Max of 3, the values 0 to 3 are stored, while -1 and 4 leave the field as
                // it was. A Max of 0 lets every value through.
                if (k.Max && (v < 0 || static_cast<uint32_t>(v) > k.Max)) break;
                g.*k.Field = static_cast<uint32_t>(v);
                break;
            }
            break;
        }
    }
    return 1;
}

void ApplyModeSettings(DataFormat* record) {
    if (!record) return;
    // Lists are applied in record order; those without a name or with an unknown one are passed
    // over.
    for (FormatEntryList* list = record->Lists; list; list = list->Next) {
        if (!list->Name) continue;
        if (std::strcmp(list->Name, "RecentFiles") == 0) ApplyRecentFiles(list);
        else if (std::strcmp(list->Name, "SearchPaths") == 0) ApplySearchPaths(list);
        else if (std::strcmp(list->Name, "MessageHistory") == 0) ApplyMessageHistory(list);
        else if (std::strcmp(list->Name, "MiscSettings") == 0) ApplyMiscSettings(list);
    }
}
