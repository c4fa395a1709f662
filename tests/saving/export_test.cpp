// Export through a chosen server: the menu and popup callbacks, the
// requester filter, the extension fixed on the chosen name, and the scene,
// object and motion saves with what they leave on the record.
#include "fixture.h"
#include "files/servers.h"
#include "mode/host_names.h"
#include "ui/popup_entry.h"

namespace {

// What the fake save callbacks below were handed, for the tests to check after the export returns.
// The path and record strings are copies taken during the call, because a failed export puts the
// record back and its state at that moment could not be read later.
struct Saved {
    std::string path;
    ObjectRecord* record = nullptr;
    void* motion = nullptr;
    // Whether the record still had its LayerInfo while the server was saving; a successful export
    // expects false here.
    bool hadLayer = false;
    std::string recordPath, recordFile;
    int calls = 0;
};
Saved gSaved;
// What the fake callbacks return: 1 for a written file, 0 for a failed write. Tests change it
// between exports, and SetUp puts it back to 1.
int32_t gResult = 1;

int32_t SaveScene(const char* path, int64_t, int64_t, int64_t) {
    ++gSaved.calls;
    gSaved.path = path;
    return gResult;
}
// Reads Path and File inside the call, when the export has already set them for the new file. A
// null pointer is stored as "(null)", since a std::string cannot be built from one.
int32_t SaveObject(ObjectRecord* record, const char* path, int32_t four) {
    ++gSaved.calls;
    gSaved.path = path;
    gSaved.record = record;
    gSaved.hadLayer = record->LayerInfo != nullptr;
    gSaved.recordPath = record->Path ? record->Path : "(null)";
    gSaved.recordFile = record->File ? record->File : "(null)";
    EXPECT_EQ(four, 4);
    return gResult;
}
int32_t SaveMotion(const char* path, ObjectRecord* record, MotionBlock* motion) {
    ++gSaved.calls;
    gSaved.path = path;
    gSaved.record = record;
    gSaved.motion = motion;
    return gResult;
}

// Writable arrays, since the server's lists are of type char**, and static, so that the pointers
// outlive each test's server.
char kObj[] = "obj", kObjText[] = "Wavefront", kMdd[] = "mdd", kMddText[] = "Motion Data", kAbc[] = "abc";
char* kObjExt[] = {kObj, nullptr};
char* kObjDesc[] = {kObjText, nullptr};
char* kTwoExt[] = {kMdd, kAbc, nullptr};
// The first nullptr is the missing text of "abc", not the end of the list: Make counts the entries
// by kTwoExt, which gives 2.
char* kTwoDesc[] = {kMddText, nullptr, nullptr};

class Export : public SavingTest {
protected:
    // Zero-initialized, so a save callback stays null until Make sets it.
    FileIOServer server{};
    void SetUp() override {
        SavingTest::SetUp();
        // gSaved and gResult are globals that outlive a test, so each test has to start from fresh
        // ones.
        gSaved = Saved{};
        gResult = 1;
        std::snprintf(server.Name, sizeof server.Name, "%s", "Fake");
        server.Flags = SERVER_ACTIVE;
    }
    // Sets up the server for one kind of export and counts its extensions up to the null slot; a
    // null list counts as 0. Only the callback of that type is assigned, and one set by an earlier
    // Make stays.
    void Make(uint32_t type, uint32_t flags, char** extensions = kObjExt, char** descriptions = kObjDesc) {
        server.Type = type;
        server.Flags = SERVER_ACTIVE | flags;
        server.Extensions = extensions;
        server.Descriptions = descriptions;
        server.ExtensionCount = 0;
        while (extensions && extensions[server.ExtensionCount]) ++server.ExtensionCount;
        if (type == SERVER_EXPORT_SCENE) server.SaveScene = SaveScene;
        if (type == SERVER_EXPORT_OBJECT) server.SaveObject = SaveObject;
        if (type == SERVER_EXPORT_MOTION) server.SaveMotion = SaveMotion;
    }
    // The filter text of the latest save requester, cut from between "filter=" (7 characters) and
    // " dir=" in the logged call.
    std::string Filter() const {
        std::vector<std::string> dialogs = CallsStartingWith("FileDialog save");
        if (dialogs.empty()) return "(no requester)";
        const std::string& call = dialogs.back();
        size_t from = call.find("filter=") + 7;
        return call.substr(from, call.find(" dir=") - from);
    }
    // The layered robot's arm, current: layer number 3 "Arm" of robot.tob.
    ObjectRecord* Arm() {
        Write("robot.tob", "TEXTOBJECT 1\nLayer 1 Body\nPoint 0 0 0\nLayer 3 Arm\nPoint 1 0 0\n");
        // The answer has to be queued before the load, which asks its question while it runs.
        host.answers.push_back({sim::Answer::Choice, {}, {2}});
        EXPECT_EQ(LoadUniversal(Path("robot.tob").c_str(), 1, 0), 1);
        // Drops what the load logged, so that tests can compare the whole list of boxes and
        // requesters with the export's own.
        Clean();
        return MakeCurrent("Arm");
    }
};

TEST_F(Export, SceneKeepsTheChosenNameAsTyped) {
    Make(SERVER_EXPORT_SCENE, 0);
    AnswerFile(Path("out.txt"));
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_EQ(gSaved.path, Path("out.txt"));
    EXPECT_EQ(Printed("requester"), std::vector<std::string>{"requester \"Save Fake As...\" dir= name="});
    EXPECT_EQ(Filter(), "All (*.*)|*.*");  // no flag 4: the default filter
    gResult = 0;
    AnswerFile(Path("out.txt"));
    EXPECT_EQ(ExportWithServer(&server), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Scene File."});
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(ExportWithServer(&server), 0);
    // The successful and the failed save make two calls; the cancelled requester never reaches the
    // server.
    EXPECT_EQ(gSaved.calls, 2);
    EXPECT_EQ(ExportWithServer(nullptr), 0);
    // No SaveFile: the server cannot serve.
    server.SaveScene = nullptr;
    EXPECT_EQ(ExportWithServer(&server), 0);
    EXPECT_EQ(gSaved.calls, 2);
}

TEST_F(Export, FlagSixteenAsksForNoName) {
    Make(SERVER_EXPORT_SCENE, SERVER_NO_REQUESTER);
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_EQ(gSaved.path, "");
    EXPECT_TRUE(Printed("requester").empty());
}

TEST_F(Export, OwnExtensionsMakeTheFilter) {
    Make(SERVER_EXPORT_MOTION, SERVER_OWN_EXTENSIONS, kTwoExt, kTwoDesc);
    Box("box.tob");
    ASSERT_EQ(LoadUniversal(Path("box.tob").c_str(), 1, 0), 1);
    MakeCurrent("box");
    AnswerFile(Path("walk.bvh"));
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_EQ(Filter(), " (*.abc)|*.abc|Motion Data (*.mdd)|*.mdd");  // sorted by extension
    // The typed "bvh" gives way to "mdd", the first extension in the server's own list, although
    // "abc" comes first in the sorted filter.
    EXPECT_EQ(gSaved.path, Path("walk.mdd"));
    // The server gets the address of the motion block inside the record, not a copy.
    EXPECT_EQ(gSaved.motion, &Find("box")->Motion);
    EXPECT_EQ(Printed("requester").back(), "requester \"Save Fake File\" dir= name=");
    // A flag-4 server without pairs: "(none)" is no pair, the default is used.
    Make(SERVER_EXPORT_MOTION, SERVER_OWN_EXTENSIONS, nullptr, nullptr);
    AnswerFile(Path("walk"));
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_EQ(Filter(), "All (*.*)|*.*");
    EXPECT_EQ(gSaved.path, Path("walk"));
}

TEST_F(Export, MotionNeedsAnItemWithData) {
    Make(SERVER_EXPORT_MOTION, 0);
    H()->CurrentItem = nullptr;
    EXPECT_EQ(ExportWithServer(&server), 0);
    HostItem bare{};
    H()->CurrentItem = &bare;
    EXPECT_EQ(ExportWithServer(&server), 0);
    // `bare` is a local of this test, so the host must not keep pointing at it once the test ends.
    H()->CurrentItem = nullptr;
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] No Item Is Currently Selected.",
                                                 "box [Error] Current Item Has No Data."}));
    EXPECT_EQ(gSaved.calls, 0);
}

// The layer object's proposed name, and the record after the save.
TEST_F(Export, ObjectOfALayerGetsItsLayerName) {
    Make(SERVER_EXPORT_OBJECT, 0);
    ObjectRecord* arm = Arm();
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(arm->LayerInfo, nullptr);
    AnswerFile(Path("arm_out"));
    EXPECT_EQ(ExportWithServer(&server), 1);
    // The proposed name is built from the file's stem, the layer number and the layer name: robot,
    // _Layer3, _Arm, then the server's extension.
    EXPECT_EQ(Printed("requester"),
              std::vector<std::string>{"requester \"Save Fake As...\" dir=" + dir + " name=robot_Layer3_Arm.obj"});
    EXPECT_EQ(gSaved.path, Path("arm_out.obj"));
    EXPECT_FALSE(gSaved.hadLayer);
    EXPECT_EQ(gSaved.recordPath, Path("arm_out.obj"));
    EXPECT_EQ(gSaved.recordFile, "arm_out.obj");
    EXPECT_EQ(arm->LayerInfo, nullptr);
    EXPECT_STREQ(arm->Path, Path("arm_out.obj").c_str());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Info] Object File Saved."});
}

// With UseAbsolutePaths the record keeps the path taken from the project
// directory; the name handed to the server is the one chosen.
TEST_F(Export, AbsolutePathsForTheRecord) {
    Make(SERVER_EXPORT_OBJECT, 0);
    ObjectRecord* arm = Arm();
    fglob->UseAbsolutePaths = 1;
    std::snprintf(H()->ProjectDirectory, sizeof H()->ProjectDirectory, "%s", dir.c_str());
    AnswerFile("out");
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_EQ(gSaved.path, "out.obj");
    EXPECT_STREQ(arm->Path, Path("out.obj").c_str());
    EXPECT_STREQ(arm->File, "out.obj");
    // A path that has no absolute form within 1,023 characters is kept as
    // chosen, never emptied.
    std::snprintf(H()->ProjectDirectory, sizeof H()->ProjectDirectory, "/%s", std::string(1016, 'q').c_str());
    AnswerFile("out");
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_STREQ(arm->Path, "out.obj");
    EXPECT_STREQ(arm->File, "out.obj");
}

// Cancel, a refused forced name and a failed save leave the record as it was.
TEST_F(Export, ObjectRecordUnchangedUnlessSaved) {
    Make(SERVER_EXPORT_OBJECT, 0);
    ObjectRecord* arm = Arm();
    // Kept as a pointer, so the check below asks for the very same layer record. Path and File are
    // copied as text, because the export may replace the strings they point to.
    LayerRecord* layer = arm->LayerInfo;
    const std::string path = arm->Path, file = arm->File;
    auto unchanged = [&] {
        EXPECT_EQ(arm->LayerInfo, layer);
        EXPECT_EQ(arm->Path, path);
        EXPECT_EQ(arm->File, file);
    };
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(ExportWithServer(&server), 0);
    unchanged();
    Write("taken.obj", "x");
    // Chosen without an extension: only the forced "taken.obj" meets the existing file, so the
    // overwrite question has to come after the extension is fixed.
    AnswerFile(Path("taken"));
    Answer(sim::Answer::No);
    EXPECT_EQ(ExportWithServer(&server), 0);
    unchanged();
    gResult = 0;
    AnswerFile(Path("fails"));
    EXPECT_EQ(ExportWithServer(&server), 0);
    unchanged();
    EXPECT_EQ(gSaved.recordPath, Path("fails.obj"));  // set while the server saved
    // Flag 16: an empty path, Path and File not changed.
    gResult = 1;
    server.Flags |= SERVER_NO_REQUESTER;
    // A save without a requester still detaches the object from its layer, though it has no new
    // path to record.
    EXPECT_EQ(ExportWithServer(&server), 1);
    EXPECT_EQ(gSaved.path, "");
    EXPECT_EQ(arm->Path, path);
    EXPECT_EQ(arm->LayerInfo, nullptr);
    // Three boxes for four exports, as the cancelled one shows none.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Action Confirmation] \"" + Path("taken.obj") + "\" Already exists. Overwrite this file?",
                           "box [Error] Could Not Write Object File.", "box [Info] Object File Saved."}));
}

// A chosen path that cannot take its extension within 1,023 characters
// names no file to write: the failure box, the record as it was.
TEST_F(Export, AChosenPathWithoutRoomForItsExtension) {
    Make(SERVER_EXPORT_OBJECT, 0);
    ObjectRecord* arm = Arm();
    LayerRecord* layer = arm->LayerInfo;
    // The path has 1,021 characters, which fits by itself, but ".obj" would bring it to 1,025.
    AnswerFile(dir + "/" + std::string(1020 - dir.size(), 'p'));
    EXPECT_EQ(ExportWithServer(&server), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Object File."});
    EXPECT_EQ(arm->LayerInfo, layer);
    EXPECT_EQ(gSaved.calls, 0);
}

// The layer suffix and the extension are cut to the 512-byte name.
TEST_F(Export, TheProposedNameIsCutToItsBuffer) {
    Make(SERVER_EXPORT_OBJECT, 0);
    ObjectRecord* arm = Arm();
    const std::string stem(505, 'r');
    QY_ObjectRenamePath(arm, (dir + "/" + stem + ".tob").c_str());
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(ExportWithServer(&server), 0);
    const std::string line = Printed("requester").at(0);
    const std::string name = line.substr(line.find(" name=") + 6);
    // 505 characters of stem and 6 of "_Layer" make 511, which with the terminator fills the 512
    // bytes; the number, layer name and extension are lost.
    EXPECT_EQ(name, stem + "_Layer");
    EXPECT_NE(arm->LayerInfo, nullptr);
}

TEST_F(Export, ObjectMustBeGeometric) {
    Make(SERVER_EXPORT_OBJECT, 0);
    H()->CurrentItem = nullptr;
    EXPECT_EQ(ExportWithServer(&server), 0);
    Run("add null Probe");
    ASSERT_NE(MakeCurrent("Probe"), nullptr);
    EXPECT_EQ(ExportWithServer(&server), 0);
    // Two refused exports but a single box, so one of the refusals is silent.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Only geometric objects can be saved out."});
    EXPECT_EQ(gSaved.calls, 0);
}

TEST_F(Export, MenuAndPopupCallbacks) {
    Make(SERVER_EXPORT_SCENE, SERVER_NO_REQUESTER);
    sim::MenuNode item;
    EXPECT_EQ(FileMenuExportItem(&item, 0, 0, 0), 1);  // no "filemenu" data
    FileIOServer* pointer = &server;
    auto& data = item.instanceData["filemenu"];
    // The menu data holds the bytes of a pointer to the server, not the server itself, hence the
    // size of a pointer.
    data.resize(sizeof pointer);
    std::memcpy(data.data(), &pointer, sizeof pointer);
    EXPECT_EQ(FileMenuExportItem(&item, 0, 1, 0), 1);  // another event
    EXPECT_EQ(gSaved.calls, 0);
    // The ignored calls above return 1 as well, so a failing save is used here: the 0 shows that
    // the export's own result comes back.
    gResult = 0;
    EXPECT_EQ(FileMenuExportItem(&item, 0, 0, 0), 0);
    EXPECT_EQ(gSaved.calls, 1);
    PopupEntry entry{POPUP_EXPORT, nullptr, nullptr};
    EXPECT_EQ(PopupExportEntry(nullptr, 0), 0);
    EXPECT_EQ(PopupExportEntry(&entry, 0), 0);
    entry.Server = &server;
    gResult = 1;
    EXPECT_EQ(PopupExportEntry(&entry, 3), 1);
    EXPECT_EQ(gSaved.calls, 2);
}

TEST_F(Export, AppendFormatFilters) {
    using namespace std::string_literals;
    char buffer[kExportFilterSize];
    // The strings written, up to and with the empty one that ends them.
    auto written = [&](const std::string& want) { return std::string(buffer, want.size()) == want; };
    AppendFormatFilters(nullptr, nullptr, 2);  // a NULL buffer: nothing
    // Filled with 'x' so that the second NUL, at index 7 after "(none)" and its terminator, must
    // have been written by the call.
    std::memset(buffer, 'x', sizeof buffer);
    AppendFormatFilters(nullptr, buffer, 0);
    EXPECT_EQ(std::string(buffer), "(none)");
    EXPECT_EQ(buffer[7], '\0');
    std::memset(buffer, 0, sizeof buffer);
    FormatListEntry a{nullptr, kObj, kObjText}, b{nullptr, kMdd, nullptr}, noExtension{nullptr, nullptr, kMddText};
    FormatListEntry* list[] = {&a, &noExtension, &b, nullptr};
    AppendFormatFilters(list, buffer, -1);
    EXPECT_EQ(buffer[0], '\0');
    AppendFormatFilters(list, buffer, 9);  // up to the first NULL slot
    // The entry without an extension is skipped, while one without a description keeps its pair,
    // with text that starts at the space.
    EXPECT_TRUE(written("Wavefront (*.obj)\0*.obj\0 (*.mdd)\0*.mdd\0\0"s));
    std::memset(buffer, 0, sizeof buffer);
    AppendFormatFilters(list, buffer, 1);
    EXPECT_TRUE(written("Wavefront (*.obj)\0*.obj\0\0"s));
    // Pairs that do not fit are left out whole.
    std::string longText(600, 'd');
    FormatListEntry big{nullptr, kObj, longText.data()}, small{nullptr, kAbc, kMddText};
    // One big pair takes 615 bytes: 609 for its text and 6 for "*.obj", each with its NUL. A
    // second would make 1,230 and is dropped, yet the small pair of 26 bytes after it still goes
    // in, so a pair that does not fit does not end the list.
    FormatListEntry* crowded[] = {&big, &big, &small, nullptr};
    std::memset(buffer, 0, sizeof buffer);
    AppendFormatFilters(crowded, buffer, 3);
    EXPECT_TRUE(written(longText + " (*.obj)\0*.obj\0Motion Data (*.abc)\0*.abc\0\0"s));
}

TEST_F(Export, FilterBuildingOutOfMemory) {
    Make(SERVER_EXPORT_SCENE, SERVER_OWN_EXTENSIONS, kTwoExt, kTwoDesc);
    char buffer[kExportFilterSize] = {};
    // Fails the first allocation, then the second, so that running out of memory part of the way
    // through is covered too. Each round must show one box and leave the filter empty.
    for (int n : {1, 2}) {
        Clean();
        host.FailAllocation(n);
        EXPECT_EQ(BuildServerFileFilter(&server, buffer), 0);
        host.FailAllocation(0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{
                               "box [Error] There isn't enough memory available | to perform this operation!"});
        EXPECT_EQ(buffer[0], '\0');
    }
    // Without flag 4 the buffer is not touched.
    server.Flags = SERVER_ACTIVE;
    // A marker that would be lost if the call wrote even an empty string.
    buffer[0] = 'k';
    EXPECT_EQ(BuildServerFileFilter(&server, buffer), 0);
    EXPECT_EQ(buffer[0], 'k');
    // The export goes on with the default filter.
    server.Flags = SERVER_ACTIVE | SERVER_OWN_EXTENSIONS | SERVER_NO_REQUESTER;
    host.FailAllocation(1);
    EXPECT_EQ(ExportWithServer(&server), 1);
    // Turns the failure off, so that it cannot reach allocations made after the test body.
    host.FailAllocation(0);
}

}  // namespace
