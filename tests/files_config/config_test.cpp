// The configuration file: saving and loading every owner's block.
#include <signal.h>
#include <sys/resource.h>
#include <dirent.h>
#include "files/config.h"
#include "files/custom_data.h"
#include "files/module_data.h"
#include "files/settings.h"
#include "fixture.h"
#include "ui/settings_helpers.h"

namespace {

// Adds fixed surroundings to the mode fixture so that saved files can be compared byte for byte,
// plus counters for files on disk and for blocks handed back.
class Config : public ModeFixture {
protected:
    void SetUp() override {
        ModeFixture::SetUp();
        // The project directory is written into the file, so it needs a fixed value to match the
        // expected text.
        std::snprintf(host.iface->ProjectDirectory, 1024, "/proj");
        // The message history begins with a time line; a clock that stands at 0 makes that line
        // predictable.
        SettingsClock = [] { return std::time_t{0}; };
    }
    // Counts hidden files too: only names of one or two characters that start with a dot, such as
    // "." and "..", are left out. A forgotten temporary file is therefore noticed even with a dot
    // name.
    int FilesInDir() const {
        DIR* d = opendir(dir.c_str());
        int entries = 0;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || std::strlen(e->d_name) > 2) ++entries;
        closedir(d);
        return entries;
    }
    // Counts recorded calls that start with the prefix and carry code 0x800, the one under which
    // loaded blocks go back to their owners.
    size_t HandBacks(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& c : host.calls)
            if (c.rfind(prefix, 0) == 0 && c.find(" 0x800") != std::string::npos) ++n;
        return n;
    }
};

// The whole file, with tabs and order as part of the format. The number after FormatEntries is the
// count of lines that follow, 8, 2 and 18 here, so adding a setting means changing the count as
// well.
const char kDefaultConfig[] =
    "QYCONFIG 3\n"
    "\n"
    "BeginConfigSettings\n"
    "BeginModeConfigData File\n"
    "\tFormatType 0\n"
    "\tFormatEntries 8 RecentFiles\n"
    "\t\tFile 6 empty\n\t\tFile 6 empty\n\t\tFile 6 empty\n\t\tFile 6 empty\n"
    "\t\tFile 6 empty\n\t\tFile 6 empty\n\t\tFile 6 empty\n\t\tFile 6 empty\n"
    "\tFormatEntries 2 MessageHistory\n"
    "\t\tMessagePath 6 (null)\n"
    "\t\tMessageSave 9 0\n"
    "\tFormatEntries 18 MiscSettings\n"
    "\t\tAutoProjectScan 9 0\n"
    "\t\tUseLWContentDirectory 9 0\n"
    "\t\tUseAbsolutePaths 9 0\n"
    "\t\tAbsolutePathsNotify 9 1\n"
    "\t\tConvertAbsPath 9 0\n"
    "\t\tLinkedMotionMover 9 3\n"
    "\t\tLinkedMotionQuery 9 1\n"
    "\t\tItemNameFilter 9 1\n"
    "\t\tNameFilterQYS 9 0\n"
    "\t\tNameFilterLWS 9 1\n"
    "\t\tLinkedLWSceneSaveType 9 0\n"
    "\t\tInterfaceConfig 9 0\n"
    "\t\tDisplayScenePanel 9 1\n"
    "\t\tFramesPerSecond 2 30.000000\n"
    "\t\tProjectQuery 9 1\n"
    "\t\tProjectImageSave 9 1\n"
    "\t\tProjDirObjFormat 9 0\n"
    "\t\tProjectDirectory 6 /proj\n"
    "EndModuleData\n"
    "EndConfigSettings\n"
    "\n";

}  // namespace

TEST_F(Config, SavesTheDefaultSettingsExactly) {
    size_t before = host.LiveBlocks();
    ASSERT_EQ(SaveConfig(Path("a.cfg").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("a.cfg")), kDefaultConfig);
    EXPECT_EQ(host.LiveBlocks(), before);
    // Without modes the file holds the header line only.
    ModeDescriptor* modes = host.iface->ModeList;
    // Taken away only for this one save and put back before the check, so the fixture ends with
    // its mode list intact.
    host.iface->ModeList = nullptr;
    ASSERT_EQ(SaveConfig(Path("b.cfg").c_str()), 1);
    host.iface->ModeList = modes;
    EXPECT_EQ(ReadFile(Path("b.cfg")), "QYCONFIG 3\n");
}

TEST_F(Config, SettingsRoundTrip) {
    // Loading hands blocks to their owners only when the scene holds an object; without this line
    // nothing would be restored.
    AddSceneObject("Cube");
    ModeGlobals& g = *fglob;
    std::snprintf(RecentFileTable[0].Entry, 1024, "1. /scenes/a.qys");
    std::snprintf(g.SearchPaths[0], 1024, "/search/one");
    std::snprintf(g.SearchPaths[1], 1024, "/search/two");
    g.SearchPathCount = 2;
    std::snprintf(g.MessagePath, 1024, "%s", Path("messages.txt").c_str());
    g.MessageSave = 1;
    g.ConvertAbsPath = 1;
    g.AbsolutePathsNotify = 0;
    g.LinkedLWSceneSaveType = 2;
    g.ScriptDebugDump = 1;
    host.Double("dFPS") = 24.0;
    host.Int("iInterface_Configuration") = 5;
    ASSERT_EQ(SaveConfig(Path("a.cfg").c_str()), 1);
    // The default file has no such line; it appears once ScriptDebugDump is set, and loading turns
    // the setting on again.
    EXPECT_NE(ReadFile(Path("a.cfg")).find("\t\tRosebud 9 4242\n"), std::string::npos);

    // Everything changed, then loaded back.
    std::snprintf(RecentFileTable[0].Entry, 1024, "1. empty");
    for (auto& slot : g.SearchPaths) std::snprintf(slot, 1024, "(none)");
    g.SearchPathCount = 0;
    // Not a saved setting: loading a new path list must bring the scroll position back to 0.
    g.SearchPathScroll = 5;
    g.MessagePath[0] = 0;
    g.MessageSave = 0;
    g.ConvertAbsPath = 0;
    g.AbsolutePathsNotify = 1;
    g.LinkedLWSceneSaveType = 0;
    g.ScriptDebugDump = 0;
    host.Double("dFPS") = 30.0;
    host.Int("iInterface_Configuration") = 0;
    std::snprintf(host.iface->ProjectDirectory, 1024, "/elsewhere");
    size_t before = host.LiveBlocks();
    ASSERT_EQ(LoadConfig(Path("a.cfg").c_str()), 1);
    EXPECT_EQ(host.LiveBlocks(), before);
    EXPECT_STREQ(RecentFileTable[0].Entry, "1. /scenes/a.qys");
    EXPECT_STREQ(RecentFileTable[0].Label, "1. /scenes/a.qys");
    // Unused places are saved as "empty" without a number, and loading puts the number of the
    // place in front.
    EXPECT_STREQ(RecentFileTable[1].Entry, "2. empty");
    EXPECT_EQ(g.SearchPathCount, 2);
    EXPECT_EQ(g.SearchPathScroll, 0);
    EXPECT_STREQ(g.SearchPaths[1], "/search/two");
    EXPECT_STREQ(g.SearchPaths[2], "(none)");
    EXPECT_STREQ(g.MessagePath, Path("messages.txt").c_str());
    EXPECT_EQ(g.MessageSave, 1u);
    EXPECT_STREQ(g.MessageDir, "/proj/");  // the project directory, applied after the history
    char when[32];
    FormatAscTime(0, when);
    // Loading with MessageSave on starts the history file at once, so the file already holds its
    // opening line.
    EXPECT_EQ(ReadFile(Path("messages.txt")), std::string("\nRecording Begun: ") + when + "\n\n");
    EXPECT_EQ(g.ConvertAbsPath, 1u);
    EXPECT_EQ(g.AbsolutePathsNotify, 0u);
    EXPECT_EQ(g.LinkedLWSceneSaveType, 2u);
    EXPECT_EQ(g.ScriptDebugDump, 1u);
    EXPECT_EQ(host.Double("dFPS"), 24.0);
    EXPECT_EQ(host.Int("iInterface_Configuration"), 5);
    EXPECT_EQ(g.InterfaceConfigLoaded, 1u);
    EXPECT_STREQ(host.iface->ProjectDirectory, "/proj");
    EXPECT_STREQ(g.LastLoadDir, "/proj");
    // The two directories differ by design of the check: the save directory ends with a slash, the
    // load directory does not.
    EXPECT_STREQ(g.LastSaveDir, "/proj/");
}

// Other modes and extensions: only owners that answer 0 and add lists get a
// block; each block goes back to its owner by name with its custom data.
TEST_F(Config, OwnersInChainOrder) {
    AddSceneObject("Cube");
    std::vector<std::string> handed;
    // Adds a list with a single integer, 7. The value is copied as bytes because Value is a raw
    // buffer.
    auto lists = [](DataFormat* r, const char* list) {
        FormatEntryList* l = sim::config::NewList(r, list, 1);
        l->Entries[0].Name = const_cast<char*>("Value");
        l->Entries[0].Type = QY_ARG_INT;
        int32_t v = 7;
        std::memcpy(l->Entries[0].Value, &v, 4);
    };
    // Makes a handler that writes down what its owner got back: its name, the names of the lists,
    // the custom bytes, or "null" when no record came. handed is captured by reference, so all
    // handlers share one log in order of arrival.
    auto receive = [&handed](const char* who) {
        return [&handed, who](DataFormat* r, uint64_t code) -> int64_t {
            if (code != 0x800) return 0;
            std::string s = who;
            for (FormatEntryList* l = r ? r->Lists : nullptr; l; l = l->Next) s += std::string(" ") + l->Name;
            char* bytes;
            uint32_t n;
            if (r && CustomBufferGet(r, &bytes, &n)) s += " custom=" + std::string(bytes, n);
            if (!r) s += " null";
            handed.push_back(s);
            return 0;
        };
    };
    sim::config::AddMode("Other", [&](DataFormat* r, uint64_t code) -> int64_t {
        if (code == 0x1000) {
            lists(r, "OtherList");
            return 0;
        }
        return receive("Other")(r, code);
    });
    // Shows that the answer decides: 1 means nothing to save, so the list it made must not reach
    // the file and must still be freed.
    sim::config::AddMode("Silent", [](DataFormat* r, uint64_t code) -> int64_t {
        if (code == 0x1000) sim::config::NewList(r, "Refused", 0);
        return 1;  // nothing to save, although it made a list
    });
    // Added before "First" but with the higher number, so the file order below proves that
    // extensions go by number and not by the order of adding.
    sim::config::AddExtension(2, "Second", [&](DataFormat* r, uint64_t code) -> int64_t {
        if (code == 0x1000) {
            lists(r, "B");
            return 0;
        }
        return receive("Second")(r, code);
    });
    sim::config::AddExtension(0, "First", [&](DataFormat* r, uint64_t code) -> int64_t {
        if (code == 0x1000) {
            lists(r, "A");
            CustomBufferInit(r);
            // The data starts with the bytes 1 and 2, which do not suit a text file, so it is
            // stored encoded. The flag shows up as "CMFlags 2" in the file, and the bytes must
            // come back unchanged.
            CustomBufferFlagsSet(r, CUSTOM_UUENCODED);
            CustomBufferWrite(r, "\x01\x02 bytes", 8);
            return 0;
        }
        return receive("First")(r, code);
    });
    // The opposite of "Silent": it answers 0 but adds no list, and gets no block either.
    sim::config::AddExtension(1, "Empty", [](DataFormat*, uint64_t) -> int64_t { return 0; });
    size_t before = host.LiveBlocks();
    ASSERT_EQ(SaveConfig(Path("a.cfg").c_str()), 1);
    EXPECT_EQ(host.LiveBlocks(), before);
    std::string text = ReadFile(Path("a.cfg"));
    size_t file = text.find("BeginModeConfigData File\n");
    size_t other = text.find("BeginModeConfigData Other\n");
    size_t first = text.find("BeginExtensionConfigData First\n");
    size_t second = text.find("BeginExtensionConfigData Second\n");
    EXPECT_LT(file, other);
    EXPECT_LT(other, first);
    EXPECT_LT(first, second);
    // A missing block would give npos, the largest value, and pass the comparison above, so its
    // presence is checked separately.
    EXPECT_NE(second, std::string::npos);
    EXPECT_EQ(text.find("Silent"), std::string::npos);
    EXPECT_EQ(text.find("Empty"), std::string::npos);
    EXPECT_NE(text.find("CMFlags 2\n"), std::string::npos);

    // A block whose owner is unknown is still handed to the host by name.
    text.insert(text.find("EndConfigSettings"), "BeginModeConfigData Nobody\nFormatType 0\nEndModuleData\n"
                                                 "BeginModeConfigData Untyped\nEndModuleData\n");
    // Placed right after the header line: blank lines, a stray carriage return and unknown words
    // must not stop the reading.
    text.insert(text.find('\n') + 1, "\n\r\nunknown line\n  \t\n");  // passed over
    WriteFile(Path("b.cfg"), text);
    ASSERT_EQ(LoadConfig(Path("b.cfg").c_str()), 1);
    EXPECT_EQ(host.LiveBlocks(), before);
    std::vector<std::string> expected = {"Other OtherList", "First A custom=\x01\x02 bytes", "Second B"};
    // Only owners that saved something are called, in file order, each with its own lists and
    // nothing from another.
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(HandBacks("NotifyMode Nobody"), 1u);
    // Without a FormatType line no record is built, so the owner is told with null.
    EXPECT_EQ(HandBacks("NotifyMode Untyped 31 0x800 null"), 1u);
}

TEST_F(Config, HeaderVersionsAndEmptyScene) {
    struct Case {
        const char* header;
        int32_t rc;
    };
    // Versions 1 to 3 load. The number is read leniently: leading spaces and a plus sign are
    // skipped and reading stops at the first other character, so " +2x" counts as 2. A missing
    // number is refused like 0.
    const Case cases[] = {{"QYCONFIG 3", 1}, {"QYCONFIG 2", 1}, {"QYCONFIG 1", 1}, {"QYCONFIG 4", 0},
                          {"QYCONFIG 0", 0}, {"QYCONFIG", 0},   {"QYCONFIG  -3", 0}, {"QYCONFIG  +2x", 1},
                          {"CONFIG 3", 0},   {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        WriteFile(Path("v.cfg"), std::string(c.header) + "\n");
        EXPECT_EQ(LoadConfig(Path("v.cfg").c_str()), c.rc);
    }
    EXPECT_EQ(LoadConfig(Path("missing.cfg").c_str()), 0);
    // With no objects in the scene nothing is handed to anyone.
    ASSERT_EQ(SaveConfig(Path("a.cfg").c_str()), 1);
    // Dropped so that only calls made by the load are counted.
    host.calls.clear();
    EXPECT_EQ(LoadConfig(Path("a.cfg").c_str()), 1);
    EXPECT_EQ(HandBacks("Notify"), 0u);
}

// Every cut of a saved file loads without a crash or a leak.
TEST_F(Config, TruncatedFilesLoad) {
    AddSceneObject("Cube");
    // Adds a text entry and custom data, so that some cuts fall inside a string and some inside a
    // data block.
    sim::config::AddExtension(0, "Ext", [](DataFormat* r, uint64_t code) -> int64_t {
        if (code == 0x1000) {
            FormatEntryList* l = sim::config::NewList(r, "L", 1);
            l->Entries[0].Name = const_cast<char*>("T");
            l->Entries[0].Type = QY_ARG_STRING;
            const char* t = "text";
            std::memcpy(l->Entries[0].Value, &t, sizeof t);
            CustomBufferInit(r);
            CustomBufferWrite(r, "0123456789", 10);
        }
        return 0;
    });
    ASSERT_EQ(SaveConfig(Path("a.cfg").c_str()), 1);
    std::string full = ReadFile(Path("a.cfg"));
    size_t before = host.LiveBlocks();
    // Cuts at 0, 3, 6 and so on up to the full size; steps of three keep the run short.
    for (size_t n = 0; n <= full.size(); n += 3) {
        SCOPED_TRACE(n);
        WriteFile(Path("cut.cfg"), full.substr(0, n));
        // "QYCONFIG 3" is ten characters long. A cut at 9 loses the version and is refused; from
        // 10 on the header is whole and the load succeeds with whatever blocks remain.
        EXPECT_EQ(LoadConfig(Path("cut.cfg").c_str()), n >= 10 ? 1 : 0);
        EXPECT_EQ(host.LiveBlocks(), before);
    }
}

TEST_F(Config, SaveReplacesALinkedFileWhereItPoints) {
    WriteFile(Path("real.cfg"), "old");
    ASSERT_EQ(symlink(Path("real.cfg").c_str(), Path("link.cfg").c_str()), 0);
    ASSERT_EQ(SaveConfig(Path("link.cfg").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("real.cfg")), kDefaultConfig);
    char target[1024] = {};
    // readlink succeeds only on a link, so this proves that the save wrote through to the real
    // file and did not put a plain file in the link's place.
    EXPECT_GT(readlink(Path("link.cfg").c_str(), target, sizeof target - 1), 0);
}

TEST_F(Config, FailedSaveKeepsTheOldFile) {
    ASSERT_EQ(SaveConfig(Path("a.cfg").c_str()), 1);
    // Replaced with a short text that no save would produce, so any later write to the file would
    // show.
    WriteFile(Path("a.cfg"), "QYCONFIG 3\nold\n");
    EXPECT_EQ(SaveConfig(Path("nofolder/a.cfg").c_str()), 0);
    EXPECT_EQ(SaveConfig(dir.c_str()), 0);  // a folder cannot be replaced
    // Writes that fail part way (a file size limit) leave the old file.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // 200 bytes is less than the default file, so writing breaks off in the middle. Only the soft
    // limit is lowered; the hard one stays, so the old limit can be set again. With the signal
    // ignored, the write returns an error instead of ending the process.
    rlimit limit{200, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(SaveConfig(Path("a.cfg").c_str()), 0);
    // Restored before anything else is written, since the limit holds for the whole process and
    // would break later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(ReadFile(Path("a.cfg")), "QYCONFIG 3\nold\n");
    EXPECT_EQ(FilesInDir(), 1);  // no temporary file is left behind
}

// Every allocation of a save failed in turn, with the mode the only owner:
// either the whole file is written, or the save fails with the box shown
// and the old file stays byte for byte.
TEST_F(Config, SaveThatLosesSettingsFails) {
    // A search path adds a list that the default file lacks, which makes four lists in all.
    std::snprintf(fglob->SearchPaths[0], 1024, "/search/one");
    fglob->SearchPathCount = 1;
    ASSERT_EQ(host.modes.size(), 1u);
    uint64_t start = host.AllocationCount();
    ASSERT_EQ(SaveConfig(Path("ref.cfg").c_str()), 1);
    // A reference save tells how many allocations there are to fail, and its text is the only
    // accepted successful result.
    uint64_t total = host.AllocationCount() - start;
    const std::string complete = ReadFile(Path("ref.cfg"));
    // Removed so that a.cfg is the only file in the folder and the count of 1 below holds.
    std::remove(Path("ref.cfg").c_str());
    const std::string old = "QYCONFIG 3\nold\n";
    int failed = 0;
    for (uint64_t n = 1; n <= total; ++n) {
        WriteFile(Path("a.cfg"), old);
        host.boxes.clear();
        // Makes the n-th allocation from here on fail; 0 turns this off again before the test's
        // own checks run.
        host.FailAllocation(static_cast<int>(n));
        int32_t result = SaveConfig(Path("a.cfg").c_str());
        host.FailAllocation(0);
        // A save may succeed despite a failed allocation, but then no setting may be missing from
        // the file.
        if (result == 1) {
            EXPECT_EQ(ReadFile(Path("a.cfg")), complete) << "allocation " << n;
        } else {
            ++failed;
            EXPECT_EQ(ReadFile(Path("a.cfg")), old) << "allocation " << n;
            ASSERT_EQ(host.boxes.size(), 1u) << "allocation " << n;
            EXPECT_NE(host.boxes[0].find("There isn't enough memory available"), std::string::npos) << host.boxes[0];
        }
        EXPECT_EQ(FilesInDir(), 1) << "allocation " << n;
    }
    EXPECT_GE(failed, 5);  // the record and each of the four lists
}
