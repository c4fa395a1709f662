// LoadUniversal: which server takes a file, the Append Scene question and
// the notifications around a scene, objects, motions and images, and what a
// failing server leaves.
#include <algorithm>
#include "fixture.h"
#include "mode/host_names.h"

namespace {

// What the fake scene server saw.
struct SceneCall {
    // The flags as LoadUniversal hands them to the server, which can differ from those its caller
    // gave.
    uint32_t flags = 0;
    bool history = false;
    // iLoad_History as read during the call; -1 is neither of the two settings the tests use.
    int32_t loadHistory = -1;
    // 99 is a value no test expects, so a zero found here was read from the host and is not a
    // leftover default.
    uint32_t objects = 99, nulls = 99, cameras = 99;
    // How many "NotifyModes 31" calls had been logged when the server was entered; 1 means that
    // the first notification was out and the second still to come.
    size_t notified = 0;
};
// Servers are plain function pointers and can't carry a test's state, so what they see and what
// they answer goes through globals. One entry is added per call, which makes the size the number
// of times the server ran.
std::vector<SceneCall> gSceneCalls;
// What FakeScene returns: 1 for a scene that was read, 0 for a failure.
int32_t gSceneResult = 1;

// Looks for ".fake" in the whole path and not just at its end, and doesn't open the file, so empty
// files will do.
int32_t IdentifyFake(const char* path) { return std::strstr(path, ".fake") != nullptr; }
int32_t IdentifyAll(const char*) { return 1; }

// Takes a snapshot of the host before it returns, and thus shows what LoadUniversal had done up to
// that point. It adds no items, so the scene is left as the test built it.
int32_t FakeScene(const char*, uint32_t flags, LoadHistory* history, int64_t, int64_t) {
    sim::Host& h = sim::Host::Get();
    SceneCall c;
    c.flags = flags;
    c.history = history != nullptr;
    c.loadHistory = h.Int("iLoad_History");
    c.objects = h.iface->ObjectCount;
    c.nulls = h.iface->NullCount;
    c.cameras = h.iface->CameraCount;
    c.notified = h.CountCalls("NotifyModes 31");
    gSceneCalls.push_back(c);
    return gSceneResult;
}

class LoadUniversalTest : public LoadingTest {
protected:
    // The base class starts the mode first. The globals outlive a single test, so they are put
    // back here; otherwise a failing result set by one test would reach the next.
    void SetUp() override {
        LoadingTest::SetUp();
        gSceneCalls.clear();
        gSceneResult = 1;
    }
    // Hides the fixture's AddNull: this one leaves the current item as it is, and returns void
    // because ASSERT_EQ needs a void function.
    void AddNull(const char* name) {
        ObjectRecord* o = nullptr;
        ASSERT_EQ(QY_ObjectNullAdd(&o), 1);
        QY_ObjectRename(o, name);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
    }
};

TEST_F(LoadUniversalTest, AFileNoServerTakesShowsOneBox) {
    // A server of no known kind that takes every file is passed over silently.
    AddImport(0x40, SERVER_ACTIVE, "Odd", IdentifyAll, reinterpret_cast<FileCallback>(&FakeScene));
    std::string path = Write("notes.txt", "nothing anyone reads\n");
    // LoadUniversal answers 1 although nothing was loaded. Throughout these tests the boxes and
    // the scene tell success from failure, not the return value.
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Unidentified file type. | File load aborted..."}));
    EXPECT_TRUE(gSceneCalls.empty());
    // A file that doesn't exist gets the same treatment as an unknown one. The boxes are not
    // cleared in between, hence 2.
    EXPECT_EQ(LoadUniversal(Path("missing.tob").c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(host.boxes.size(), 2u);
}

// The question, the flags the server gets and the notifications around it.
TEST_F(LoadUniversalTest, SceneFlagsAndNotificationsFollowTheChoice) {
    // The cast is needed because one LoadFile member serves servers of different kinds: FakeScene
    // takes five arguments, OverwritingMotion further down takes two. The Type given here must
    // therefore fit the function's signature.
    AddImport(SERVER_IMPORT_SCENE, SERVER_ACTIVE, "Fake Scene", IdentifyFake,
              reinterpret_cast<FileCallback>(&FakeScene));
    std::string path = Write("a.fake", "");
    // The question appears when the scene is filled and LOAD_REPLACE is set, even together with
    // LOAD_AS_CHILD. Its answer then decides the flags: entry 0 gives 0x1, entry 1 gives 0x2 and
    // entry 2 gives 0x100002. An empty scene goes straight to 0x1, and LOAD_AS_SIBLING arrives as
    // 0x4 unasked.
    const struct {
        bool filled;
        uint32_t flags;
        const char* answer;  // nullptr: no question expected
        uint32_t serverFlags;
        // The pair goes with the outcome: 0x20 and 0x40 around a replaced scene, 0x80 and 0x100
        // around one that is added to.
        const char* before;
        const char* after;
        bool countsCleared;
    } cases[] = {
        {false, LOAD_REPLACE, nullptr, 0x1, "NotifyModes 31 0x20", "NotifyModes 31 0x40", false},
        {true, LOAD_REPLACE, "choice 1", 0x2, "NotifyModes 31 0x80", "NotifyModes 31 0x100", false},
        {true, LOAD_REPLACE, "choice 2", 0x100002, "NotifyModes 31 0x80", "NotifyModes 31 0x100", false},
        {true, LOAD_REPLACE, "choice 0", 0x1, "NotifyModes 31 0x20", "NotifyModes 31 0x40", true},
        {true, LOAD_AS_SIBLING, nullptr, 0x4, "NotifyModes 31 0x80", "NotifyModes 31 0x100", false},
        {true, LOAD_REPLACE | LOAD_AS_CHILD, "choice 1", 0x2, "NotifyModes 31 0x80", "NotifyModes 31 0x100", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer ? c.answer : "no question") + " flags " + std::to_string(c.flags));
        // Removes the previous round's items, without a question that would need an answer of its
        // own.
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
        if (c.filled) {
            AddNull("A");
            AddNull("B");
            // Set by hand and not matching the two Nulls in the tree; they just have to be
            // nonzero, so that a cleared count can be told from an untouched one.
            H()->ObjectCount = 3;
            H()->CameraCount = 2;
        }
        // Comes after the set-up, so that notifications from clearing and filling the scene are
        // not counted as the load's.
        host.calls.clear();
        host.output.clear();
        gSceneCalls.clear();
        // Given only where a question is expected, as an unused answer could be taken by a dialog
        // of a later round.
        if (c.answer) {
            ASSERT_EQ(Run("answer " + std::string(c.answer)), 0);
        }
        EXPECT_EQ(LoadUniversal(path.c_str(), c.flags, 0), 1);
        ASSERT_EQ(gSceneCalls.size(), 1u);
        EXPECT_EQ(gSceneCalls[0].flags, c.serverFlags);
        // Two lines start with this text, the one that opens the dialog and the one that reports
        // the choice; the entries between them are indented and don't match.
        EXPECT_EQ(Printed("dialog \"Append Scene\"").size(), c.answer ? 2u : 0u);
        EXPECT_EQ(CallsStartingWith("NotifyModes 31"), (std::vector<std::string>{c.before, c.after}));
        EXPECT_EQ(gSceneCalls[0].notified, 1u);  // the server runs between the two
        if (c.countsCleared) {  // before the server ran
            EXPECT_EQ(gSceneCalls[0].objects, 0u);
            EXPECT_EQ(gSceneCalls[0].nulls, 0u);
            EXPECT_EQ(gSceneCalls[0].cameras, 0u);
        }
        EXPECT_TRUE(host.boxes.empty());
    }
}

// Cancelling the question loads nothing and changes nothing, also for a
// server that wants the load history off.
TEST_F(LoadUniversalTest, CancelledAppendLoadsNothing) {
    for (uint32_t serverFlags : {uint32_t{SERVER_ACTIVE}, uint32_t{SERVER_ACTIVE | SERVER_NO_LOAD_HISTORY}}) {
        FileIOServer* s = AddImport(SERVER_IMPORT_SCENE, serverFlags, "Fake Scene", IdentifyFake,
                                    reinterpret_cast<FileCallback>(&FakeScene));
        AddNull("Kept");
        AddNull("Also");  // more than one item: the question is asked
        // Switched on so that the check below also covers the server that wants it off: after a
        // cancel the setting must still read 1.
        host.Int("iLoad_History") = 1;
        host.calls.clear();
        ASSERT_EQ(Run("answer cancel"), 0);
        EXPECT_EQ(LoadUniversal(Write("a.fake", "").c_str(), LOAD_REPLACE, 0), 1);
        EXPECT_TRUE(gSceneCalls.empty());
        // Not even the notification that precedes a load may go out, because its counterpart would
        // not follow.
        EXPECT_EQ(Calls("NotifyModes"), 0u);
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(host.Int("iLoad_History"), 1);
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Kept (16)", "Also (16)"}));
        s->IdentifyFile = nullptr;  // the next round's server is asked instead
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
    }
}

// The load history: a record inside the Scene Status panel while
// iLoad_History is on; off and without a record for a flag-8 server, and
// restored after.
TEST_F(LoadUniversalTest, LoadHistoryRecordAndFlagEight) {
    const struct {
        int32_t loadHistory;
        uint32_t serverFlags;
        bool record;
        // The value while the server runs. In the last case it is 0 during the call and 1 again
        // afterwards.
        int32_t seen;
        bool panel;
    } cases[] = {
        {1, SERVER_ACTIVE, true, 1, true},
        {0, SERVER_ACTIVE, false, 0, false},
        {1, SERVER_ACTIVE | SERVER_NO_LOAD_HISTORY, false, 0, false},
    };
    FileIOServer* s = AddImport(SERVER_IMPORT_SCENE, SERVER_ACTIVE, "Fake Scene", IdentifyFake,
                                reinterpret_cast<FileCallback>(&FakeScene));
    for (const auto& c : cases) {
        // One server is reused with changed flags. As FakeScene adds nothing, the rounds don't
        // fill the scene and bring up no Append Scene question.
        s->Flags = c.serverFlags;
        host.Int("iLoad_History") = c.loadHistory;
        gSceneCalls.clear();
        host.output.clear();
        EXPECT_EQ(LoadUniversal(Write("a.fake", "").c_str(), LOAD_REPLACE, 0), 1);
        ASSERT_EQ(gSceneCalls.size(), 1u);
        EXPECT_EQ(gSceneCalls[0].history, c.record);
        EXPECT_EQ(gSceneCalls[0].loadHistory, c.seen);
        EXPECT_EQ(host.Int("iLoad_History"), c.loadHistory);
        EXPECT_EQ(Printed("dialog \"Scene Status\" (open)").size(), c.panel ? 1u : 0u);
    }
}

// A failing server's box names it; a nameless one gets the bare line.
TEST_F(LoadUniversalTest, FailingServersAreNamedInTheBox) {
    gSceneResult = 0;
    FileIOServer* s = AddImport(SERVER_IMPORT_SCENE, SERVER_ACTIVE, "Fake Scene", IdentifyFake,
                                reinterpret_cast<FileCallback>(&FakeScene));
    std::string path = Write("a.fake", "");
    host.Int("iLoad_History") = 1;
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    s->Name[0] = '\0';
    host.Int("iLoad_History") = 0;
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    // Objects: a file the object server takes but cannot read.
    std::string broken = Write("broken.tob", "TEXTOBJECT 1\nPolygon 7\n");
    EXPECT_EQ(LoadUniversal(broken.c_str(), LOAD_REPLACE, 0), 1);
    // Scenes end in "load aborted...", objects in "load failed...". With an empty name the blank
    // before "load" goes too.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                              "box [Error] Error reading file. | Fake Scene load aborted...",
                              "box [Error] Error reading file. | load aborted...",
                              "box [Error] Error reading file. | Text Object load failed...",
                          }));
}

TEST_F(LoadUniversalTest, SceneFromTheSampleServerIsPlacedWithItsCounters) {
    std::string box = Box();
    // Box has parent index 1, the second item, and so lands under Null. Position belongs to the
    // item above it, which is why Null's second motion value is checked for 2.
    std::string scene = Write("s.tsc", "TEXTSCENE 1\nItem 8 -1 Camera\nItem 16 -1 Null\nPosition 1 2 3\n"
                                       "Item 1 1 Box\nObject 0 " + box + "\nItem 16 -1 Null_1\n");
    host.Int("iLoad_History") = 1;
    EXPECT_EQ(LoadUniversal(scene.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "Null (16)", "  Box (1)", "Null_1 (16)"}));
    ExpectWhole();
    EXPECT_EQ(H()->NullCount, 2u);
    EXPECT_EQ(H()->CameraCount, 1u);
    EXPECT_EQ(H()->ObjectCount, 1u);
    EXPECT_EQ(H()->PointTotal, 3u);
    EXPECT_EQ(H()->PolygonTotal, 1u);
    EXPECT_EQ(Find("Null")->Motion.Values[1], 2.0);
    EXPECT_STREQ(Find("Box")->Path, box.c_str());
    EXPECT_STREQ(Find("Box")->File, "box.tob");
    // The history lines were shown in the Scene Status panel.
    std::vector<std::string> closed = {"dialog \"Scene Status\" closed", "  Item Camera", "  Item Null", "  Item Box",
                                       "  Item Null_1"};
    auto at = std::find(host.output.begin(), host.output.end(), closed[0]);
    ASSERT_NE(at, host.output.end());
    // The closing line and the four item lines after it, in the order of the file.
    EXPECT_EQ(std::vector<std::string>(at, at + 5), closed);

    // Appended: the names that clash are made unique in one pass.
    ASSERT_EQ(Run("answer choice 1"), 0);
    EXPECT_EQ(LoadUniversal(scene.c_str(), LOAD_REPLACE, 0), 1);
    // The second copy takes the next free numbers: Null and Null_1 exist, so its Null becomes
    // Null_2 and its Null_1 becomes Null_3, not Null_1_1. Box_1 stays under its own parent.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "Null (16)", "  Box (1)", "Null_1 (16)", "Camera_1 (8)",
                                                "Null_2 (16)", "  Box_1 (1)", "Null_3 (16)"}));
    ExpectWhole();
    EXPECT_EQ(H()->NullCount, 4u);
}

TEST_F(LoadUniversalTest, AnObjectGoesAfterADefaultCamera) {
    std::string box = Box("my box.tob");
    // With the filter at 0 the blank in the file name turns into an underscore in the item name,
    // while the history line keeps the file name as it is.
    fglob->ItemNameFilter = 0;
    EXPECT_EQ(LoadUniversal(box.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "my_box (1)"}));
    ExpectWhole();
    EXPECT_EQ(Current(), Find("my_box"));
    EXPECT_EQ(H()->DefaultCamera, Find("Camera"));
    EXPECT_EQ(History(), (std::vector<std::string>{"[0] Loading Object: 'my box.tob' ...OK."}));
    EXPECT_TRUE(host.boxes.empty());
}

// A motion server that overwrites what a slider keeps.
int32_t gMotionResult = 1;
// If not 0, the server also changes the item's type during the load, to show that the type before
// and the type after both count.
uint32_t gMotionTypeAfter = 0;
// Writes on both sides of the limit of 12 names, entries 0 and 12, so a restore that covers too
// few or too many entries is noticed.
int32_t OverwritingMotion(const char*, ObjectRecord* item) {
    std::snprintf(item->ChannelNames[0], CHANNEL_NAME_SIZE, "%s", "overwritten");
    std::snprintf(item->ChannelNames[12], CHANNEL_NAME_SIZE, "%s", "thirteenth");
    item->ChannelKinds[3] = 9;
    item->SliderValues = {11, 12, 13};
    if (gMotionTypeAfter) item->Type = gMotionTypeAfter;
    return gMotionResult;
}

TEST_F(LoadUniversalTest, MotionKeepsASlidersNamesAndValues) {
    AddImport(SERVER_IMPORT_MOTION, SERVER_ACTIVE, "Fake Motion", IdentifyFake,
              reinterpret_cast<FileCallback>(&OverwritingMotion));
    std::string path = Write("m.fake", "");
    // Values come back only if the item is a slider before and after the load; a change of type in
    // either direction leaves what the server wrote.
    const struct {
        uint32_t type;
        uint32_t typeAfter;
        bool restored;
    } cases[] = {
        {OBJECT_SLIDER, 0, true},
        {OBJECT_NULL, 0, false},
        {OBJECT_NULL, OBJECT_SLIDER, false},  // only a slider's own values are put back
        {OBJECT_SLIDER, OBJECT_NULL, false},
    };
    for (const auto& c : cases) {
        ObjectRecord* o = nullptr;
        ASSERT_EQ(QY_ObjectAdd(&o, c.type), 1);
        QY_ObjectNullSet(o);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        std::snprintf(o->ChannelNames[0], CHANNEL_NAME_SIZE, "%s", "kept");
        o->SliderValues = {1, 2, 3};
        // A motion is loaded onto the current item, so the new one must be current before the
        // call.
        SetCurrentObject(o);
        gMotionTypeAfter = c.typeAfter;
        EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
        EXPECT_STREQ(o->ChannelNames[0], c.restored ? "kept" : "overwritten");
        EXPECT_STREQ(o->ChannelNames[12], "thirteenth");  // only the first 12
        EXPECT_EQ(o->ChannelKinds[3], c.restored ? 4 : 9);
        // The server doesn't touch entry 11, yet it reads 4 after a restore and 0 otherwise, so
        // the restore covers the kinds up to the twelfth.
        EXPECT_EQ(o->ChannelKinds[11], c.restored ? 4 : 0);
        EXPECT_EQ(o->SliderValues.First, c.restored ? 1u : 11u);
        // The middle value is not put back: {1, 2, 3} overwritten with {11, 12, 13} ends as {1,
        // 12, 3} for a restored slider.
        EXPECT_EQ(o->SliderValues.Between, 12u);
        EXPECT_EQ(o->SliderValues.Second, c.restored ? 3u : 13u);
    }
    EXPECT_TRUE(host.boxes.empty());
    gMotionResult = 0;
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Boxes().back(), "box [Error] Error reading file. | Fake Motion load failed...");
    // No current item, and a current item without a record.
    ChangeObject(nullptr);
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Boxes().back(), "box [Error] No item is currently selected.");
    // Value-initialised, so its Data is null: an item is selected but has no record behind it.
    HostItem bare{};
    H()->CurrentItem = &bare;
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Boxes().back(), "box [Error] Currently selected item has no data.");
    // bare lives on this test's stack, so the host must let go of it before TearDown shuts the
    // mode down.
    H()->CurrentItem = nullptr;
}

TEST_F(LoadUniversalTest, TheSampleMotionServerMovesTheItem) {
    ObjectRecord* o = nullptr;
    ASSERT_EQ(QY_ObjectNullAdd(&o), 1);
    QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
    SetCurrentObject(o);
    EXPECT_EQ(LoadUniversal(Write("walk.tmo", "TEXTMOTION 1\nKey 0 1.5 -2 3\n").c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(o->Motion.Values[0], 1.5);
    EXPECT_EQ(o->Motion.Values[1], -2.0);
}

void* gImageAnswer = nullptr;
// Logs the sum of three arguments, expected to be 0, and the flags separately, so one string shows
// the whole call.
void* FakeImageLoad(int64_t zero, const char* path, int64_t a, int64_t b, int64_t flags) {
    sim::Host::Get().Record("image " + std::string(path) + " " + std::to_string(zero + a + b) + " " +
                            std::to_string(flags));
    return gImageAnswer;
}

TEST_F(LoadUniversalTest, ImagesGoToTheHostsImageLoader) {
    std::string path = Write("photo.tim", "TEXTIMAGE 1\n");
    qyImageLoadUniversal = &FakeImageLoad;
    // Its address merely serves as a non-null answer, which counts as a loaded image; the null
    // answer below counts as a failure and brings up the box.
    static char image;
    gImageAnswer = &image;
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(CallsStartingWith("image "), (std::vector<std::string>{"image " + path + " 0 4194304"}));
    EXPECT_TRUE(host.boxes.empty());
    gImageAnswer = nullptr;
    EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Error reading file. | Text Image load failed..."}));
}

}  // namespace
