// Applying the mode's settings block: typed values, ranges and side effects.
#include <cstdarg>
#include "files/settings.h"
#include "ui/panel.h"
#include "fixture.h"
#include "mode/host_names.h"
#include "ui/settings_helpers.h"

namespace {

class Settings : public ModeFixture {
protected:
    // A record with one list whose entries are (name, type, int or text).
    struct Entry {
        const char* name;
        uint32_t type;
        int32_t number = 0;
        const char* text = nullptr;
        double real = 0;
    };
    DataFormat* Record(const char* list, std::initializer_list<Entry> entries) {
        DataFormat* r = NewRecord();
        FormatEntryList* l = sim::config::NewList(r, list, static_cast<int32_t>(entries.size()));
        int i = 0;
        for (const Entry& e : entries) {
            Arg& a = l->Entries[i++];
            a.Name = const_cast<char*>(e.name);
            a.Type = e.type;
            if (e.type == QY_ARG_STRING) SetValue(a, e.text);
            else if (e.type == QY_ARG_DOUBLE) SetValue(a, e.real);
            else SetValue(a, e.number);
        }
        return r;
    }
    void Apply(DataFormat* r) {
        ApplyModeSettings(r);
        if (qyDataFormatClear) qyDataFormatClear(r, 0);
        HostFreeBlock(r);
    }
};

}  // namespace

TEST_F(Settings, SearchPathLists) {
    ModeGlobals& g = *fglob;
    Apply(Record("SearchPaths", {{"Path", 6, 0, "/a"}, {"Path", 9, 5}, {"Path", 6, 0, "/b"}, {"Path", 6, 0, "/c"}}));
    EXPECT_EQ(g.SearchPathCount, 3);  // the INT entry is not a path
    EXPECT_STREQ(g.SearchPaths[2], "/c");
    EXPECT_STREQ(g.SearchPaths[3], "(none)");
    EXPECT_STREQ(g.SearchPaths[24], "(none)");
    DataFormat* many = NewRecord();
    FormatEntryList* l = sim::config::NewList(many, "SearchPaths", 30);
    std::string long_path(2000, 'x');
    for (int i = 0; i < 30; ++i) {
        l->Entries[i].Name = const_cast<char*>("Path");
        l->Entries[i].Type = QY_ARG_STRING;
        SetValue(l->Entries[i], i == 0 ? long_path.c_str() : "/p");
    }
    g.SearchPathScroll = 7;
    Apply(many);
    EXPECT_EQ(g.SearchPathCount, 25);
    EXPECT_EQ(g.SearchPathScroll, 0);
    EXPECT_EQ(std::strlen(g.SearchPaths[0]), 1023u);  // cut to its field
    // Another list name, and case, do not apply.
    Apply(Record("searchpaths", {{"Path", 6, 0, "/z"}}));
    EXPECT_EQ(g.SearchPathCount, 25);
}

TEST_F(Settings, MiscValuesAreTypedAndRanged) {
    ModeGlobals& g = *fglob;
    g.ScriptDebugDump = 1;
    Apply(Record("MiscSettings", {{"LinkedMotionMover", 9, 7},
                                  {"LinkedLWSceneSaveType", 9, 2},
                                  {"UseAbsolutePaths", 6, 0, "1"},  // wrong type: ignored
                                  {"ProjectQuery", 9, 12},          // stored as read
                                  {"FramesPerSecond", 9, 25},       // an INT is converted
                                  {"DisplayScenePanel", 9, 0},
                                  {"Rosebud", 9, 1234},
                                  {"UseLWContentDirectory", 9, 1},
                                  {"ProjectDirectory", 6, 0, "/not/applied"},
                                  {"Unknown", 9, 1}}));
    EXPECT_EQ(g.LinkedMotionMover, 3u);
    EXPECT_EQ(g.LinkedLWSceneSaveType, 2u);
    EXPECT_EQ(g.UseAbsolutePaths, 0u);
    EXPECT_EQ(g.ProjectQuery, 12u);
    EXPECT_EQ(host.Double("dFPS"), 25.0);
    EXPECT_EQ(g.DisplayScenePanel, 0u);
    EXPECT_EQ(host.Int("iLoad_History"), 0);
    EXPECT_EQ(g.ScriptDebugDump, 0u);  // any other value switches the dumps off
    EXPECT_STRNE(host.iface->ProjectDirectory, "/not/applied");
    Apply(Record("MiscSettings", {{"Rosebud", 9, kDebugDumpAccessCode}, {"FramesPerSecond", 2, 0, nullptr, 29.97}}));
    EXPECT_EQ(g.ScriptDebugDump, 1u);
    EXPECT_EQ(host.Double("dFPS"), 29.97);
}

TEST_F(Settings, RecordingStartsOnlyWithAPathAndTheSwitch) {
    ModeGlobals& g = *fglob;
    std::snprintf(host.iface->ProjectDirectory, 1024, "/proj");
    for (const char* none : {"(none)", "(null)"}) {
        SCOPED_TRACE(none);
        Apply(Record("MessageHistory", {{"MessagePath", 6, 0, none}, {"MessageSave", 9, 1}}));
        EXPECT_EQ(g.MessageSave, 0u);
        EXPECT_STREQ(g.MessagePath, "");
        EXPECT_STREQ(g.MessageDir, "/proj/");
    }
    // A message file that cannot be opened switches recording off.
    Apply(Record("MessageHistory", {{"MessagePath", 6, 0, "/no/such/folder/m.txt"}, {"MessageSave", 9, 1}}));
    EXPECT_EQ(g.MessageSave, 0u);
    EXPECT_STREQ(g.MessagePath, "");
    std::string path = Path("m.txt");
    SettingsClock = [] { return std::time_t{86400 * 5 + 3600}; };
    Apply(Record("MessageHistory", {{"MessagePath", 6, 0, path.c_str()}, {"MessageSave", 9, 1}}));
    EXPECT_EQ(g.MessageSave, 1u);
    EXPECT_EQ((std::string(g.MessageDir)), dir + "/");
    char when[32];
    FormatAscTime(86400 * 5 + 3600, when);
    EXPECT_EQ(std::strlen(when), 24u);
    EXPECT_EQ(ReadFile(path), std::string("\nRecording Begun: ") + when + "\n\n");
}

TEST_F(Settings, AscTimeFormat) {
    setenv("TZ", "UTC", 1);
    tzset();
    char when[32];
    FormatAscTime(0, when);
    EXPECT_STREQ(when, "Thu Jan  1 00:00:00 1970");
    FormatAscTime(1700000000, when);
    EXPECT_STREQ(when, "Tue Nov 14 22:13:20 2023");
}

TEST_F(Settings, RecentFileLabels) {
    std::string longPath = "C:\\" + std::string(30, 'd') + "\\" + std::string(30, 'e') + "\\scene.qys";
    Apply(Record("RecentFiles", {{"File", 6, 0, "/a.qys"}, {"File", 6, 0, "empty"}, {"File", 6, 0, longPath.c_str()}}));
    EXPECT_STREQ(RecentFileTable[0].Entry, "1. /a.qys");
    EXPECT_STREQ(RecentFileTable[1].Entry, "2. empty");
    EXPECT_EQ(RecentFileTable[2].Entry, "3. " + longPath);
    EXPECT_EQ(std::string(RecentFileTable[2].Label), "3. C:\\...\\" + std::string(30, 'e') + "\\scene.qys");
    EXPECT_STREQ(RecentFileTable[3].Entry, "4. empty");  // beyond the list: unchanged
}

TEST_F(Settings, ShortenRecentPathCases) {
    struct Case {
        std::string entry;
        std::string label;
    };
    std::string tail50 = std::string(49, 'a') + "b";
    const Case cases[] = {
        {"1. " + std::string(52, 'x'), "1. " + std::string(52, 'x')},  // 55 characters stay whole
        {"1. C:\\" + std::string(30, 'x') + "\\" + std::string(19, 'y'),
         "1. C:\\...\\" + std::string(19, 'y')},
        // A network path without a drive letter loses its number.
        {"2. \\\\server\\" + std::string(60, 's') + "\\file.qys", "...\\file.qys"},
        // No separator in the last 50 characters: the last 50 characters.
        {"3. " + std::string(20, 'z') + tail50, "..." + tail50},
        // A separator in the last position does not count.
        {"4. " + std::string(60, 'q') + "/", "..." + std::string(49, 'q') + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        char label[1024];
        ShortenRecentPath(c.entry.c_str(), label);
        EXPECT_EQ(std::string(label), c.label);
        EXPECT_LE(std::strlen(label), 59u);
    }
}

// The three path rows show the slots from the scroll position, only while
// the interface is active and the panel's rows exist.
namespace {
std::vector<std::string> gShown;
int64_t RecordText(int64_t property, void* control, ...) {
    va_list args;
    va_start(args, control);
    const char* text = va_arg(args, const char*);
    int64_t length = va_arg(args, int64_t);
    va_end(args);
    gShown.push_back(std::to_string(property) + " " + text + " " + std::to_string(length));
    return 0;
}
}  // namespace

TEST_F(Settings, SearchPathRowsRefresh) {
    void* controls[51] = {};
    int rows[3];
    for (int r = 0; r < 3; ++r) controls[29 + r] = &rows[r];
    void** modeTable = FilePanelControls;  // the mode's own panel, back for shutdown
    FilePanelControls = nullptr;
    qyControlSet = &RecordText;
    Apply(Record("SearchPaths", {{"Path", 6, 0, "/a"}, {"Path", 6, 0, "/b"}}));
    EXPECT_TRUE(gShown.empty());  // no panel yet
    FilePanelControls = controls;
    host.Int("iInterface_Active") = 0;
    Apply(Record("SearchPaths", {{"Path", 6, 0, "/a"}}));
    EXPECT_TRUE(gShown.empty());  // batch work
    host.Int("iInterface_Active") = 1;
    Apply(Record("SearchPaths", {{"Path", 6, 0, "/a"}, {"Path", 6, 0, "/b"}}));
    FilePanelControls = modeTable;
    std::vector<std::string> expected = {"10 /a 1023", "10 /b 1023", "10 (none) 1023"};
    EXPECT_EQ(gShown, expected);
}

// A list without entries still applies: no search paths clear the slots, and
// a history without a path stops recording.
TEST_F(Settings, ListsWithoutEntries) {
    ModeGlobals& g = *fglob;
    Apply(Record("SearchPaths", {{"Path", 6, 0, "/a"}, {"Path", 6, 0, "/b"}}));
    g.SearchPathScroll = 1;
    Apply(Record("SearchPaths", {}));
    EXPECT_EQ(g.SearchPathCount, 0);
    EXPECT_EQ(g.SearchPathScroll, 0);
    for (const auto& slot : g.SearchPaths) EXPECT_STREQ(slot, "(none)");
    std::snprintf(g.MessagePath, sizeof g.MessagePath, "%s", Path("m.txt").c_str());
    g.MessageSave = 1;
    Apply(Record("MessageHistory", {}));
    EXPECT_STREQ(g.MessagePath, "");
    EXPECT_EQ(g.MessageSave, 0u);
}

// A recent file longer than its field is cut to the field's 1,023 characters.
TEST_F(Settings, LongRecentFileFillsItsField) {
    std::string longPath = "/" + std::string(1100, 'p');
    Apply(Record("RecentFiles", {{"File", 6, 0, longPath.c_str()}}));
    EXPECT_EQ(std::strlen(RecentFileTable[0].Entry), 1023u);
    EXPECT_EQ(std::string(RecentFileTable[0].Entry, 4), "1. /");
    EXPECT_LE(std::strlen(RecentFileTable[0].Label), 59u);
}
