// Clear Scene with its three freeing modes, and the default scene loaded
// after the Clear command.
#include <sys/stat.h>
#include <set>
#include "fixture.h"
#include "hostsim/sim_title.h"
#include "mode/host_names.h"

namespace {

// Fills a scene with two nulls and non-zero host state, clears it, and checks what is left in the
// object tree, the counters, the host variables and the recorded calls. Answers to the host's
// question are queued before the call that asks it, and the logs are emptied after Fill so that
// they show the clear alone. DefaultSceneTest adds a base and an application folder in the scratch
// directory, to see which scene file the Clear command loads afterwards. There, a replacement
// loader records the load history setting through a global.
class ClearTest : public LoadingTest {
protected:
    void Fill() {
        for (const char* name : {"One", "Two"}) {
            ObjectRecord* o = nullptr;
            // A failed ASSERT leaves only Fill; the calling test goes on.
            ASSERT_EQ(QY_ObjectNullAdd(&o), 1);
            QY_ObjectRename(o, name);
            QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        }
        std::snprintf(H()->ScenePath, sizeof H()->ScenePath, "%s", "/s/a.qys");
        H()->SceneSlotIndex = 7;
        H()->ClearedBySceneClear[0] = H()->ClearedBySceneClear[1] = 9;
        host.Int("iOut") = 250;
        host.Int("iCurrent") = 30;
        host.Int("iEdit_Object") = 5;
        host.Double("dAnim_Clock") = 2.5;
        // These totals are set by hand to numbers the two nulls do not account for, so a later 0
        // shows a reset.
        H()->ObjectCount = 4;
        H()->PointTotal = 12;
        H()->PolygonTotal = 5;
        host.calls.clear();
    }
};

TEST_F(ClearTest, ADeclinedQuestionChangesNothing) {
    Fill();
    host.answers.push_back({sim::Answer::No});
    EXPECT_EQ(ClearScene(CLEAR_KEEP_CAMERA), 0);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"One (16)", "Two (16)"}));
    EXPECT_STREQ(H()->ScenePath, "/s/a.qys");
    EXPECT_EQ(host.Int("iOut"), 250);
    EXPECT_EQ(host.Int("iEdit_Object"), 5);
    EXPECT_EQ(Calls("NotifyModes"), 0u);
    // The Clear command then loads no default scene.
    host.answers.push_back({sim::Answer::No});
    // The command returns 1 even when the question is declined, so the missing loader line is what
    // shows that nothing was loaded.
    EXPECT_EQ(CorvaneClearScene(), 1);
    EXPECT_EQ(Printed("host SceneLoadCorvane").size(), 0u);
}

TEST_F(ClearTest, TheThreeWaysOfClearing) {
    // The first number in the freed text is 1 exactly where CLEAR_ALL is given. The first mode
    // ends with a camera although Fill adds none.
    const struct {
        uint32_t flags;
        bool asks;
        std::vector<std::string> tree;
        uint32_t cameras;
        const char* freed;
    } cases[] = {
        {CLEAR_KEEP_CAMERA, true, {"Camera (8)"}, 1, "host FreeLWObjects 0 -> 1"},
        {CLEAR_NO_QUESTION | CLEAR_ALL, false, {}, 0, "host FreeLWObjects 1 -> 1"},
        {CLEAR_NO_QUESTION | CLEAR_ALL | CLEAR_ADD_CAMERA, false, {"Camera (8)"}, 1, "host FreeLWObjects 1 -> 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The second case starts with the camera left by the first, so its empty tree shows that
        // CLEAR_ALL takes cameras too.
        Fill();
        host.output.clear();
        host.boxes.clear();
        if (c.asks) host.answers.push_back({sim::Answer::Yes});
        EXPECT_EQ(ClearScene(c.flags), 1);
        EXPECT_EQ(host.boxes.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(Tree(), c.tree);
        ExpectWhole();
        EXPECT_EQ(H()->CameraCount, c.cameras);
        EXPECT_EQ(H()->DefaultCamera, c.tree.empty() ? nullptr : First());
        EXPECT_EQ(Printed("host FreeLWObjects"), (std::vector<std::string>{c.freed}));
        EXPECT_STREQ(H()->ScenePath, "");
        EXPECT_EQ(H()->SceneSlotIndex, 0);
        EXPECT_EQ(H()->ClearedBySceneClear[0], 0u);
        EXPECT_EQ(H()->ClearedBySceneClear[1], 0u);
        EXPECT_EQ(H()->ObjectCount, 0u);
        EXPECT_EQ(H()->NullCount, 0u);
        EXPECT_EQ(H()->PointTotal, 0u);
        EXPECT_EQ(H()->PolygonTotal, 0u);
        EXPECT_EQ(H()->ExpressionCount, 0u);
        EXPECT_EQ(host.Int("iIn"), 0);
        EXPECT_EQ(host.Int("iCurrent"), 0);
        // The last frame goes back to 60, not to 0 like its neighbours.
        EXPECT_EQ(host.Int("iOut"), 60);
        EXPECT_EQ(host.Int("iEdit_Object"), 0);
        EXPECT_EQ(host.Double("dAnim_Clock"), 0.0);
        EXPECT_EQ(fglob->ClearSceneActive, 0u);
        // The order of these notifications and of the refreshes below is part of the check.
        EXPECT_EQ(CallsStartingWith("NotifyModes 31"),
                  (std::vector<std::string>{"NotifyModes 31 0x8", "NotifyModes 31 0x10"}));
        EXPECT_EQ(CallsStartingWith("UpdateQYInterface"),
                  (std::vector<std::string>{"UpdateQYInterface 0x180020", "UpdateQYInterface 0xc001",
                                            "UpdateQYInterface 0x20000"}));
        EXPECT_EQ(Calls("AbortRender 0 1"), 1u);
        EXPECT_EQ(sim::title::MainTitle(), std::optional<std::string>("hostsim"));
    }
}

// A camera that cannot be made changes no counter.
// Scenes filled and cleared in turn, in every freeing mode: the host's item
// chain lists exactly the scene's records, each pointing back at its item,
// and the host uses no more items than one scene holds.
TEST_F(ClearTest, ItemsOfClearedScenesAreUsedAgain) {
    // Item addresses from all rounds. A new address appears only when the host takes an item it
    // had not used before.
    std::set<const HostItem*> seen;
    const uint32_t modes[] = {CLEAR_KEEP_CAMERA, CLEAR_NO_QUESTION | CLEAR_ALL,
                              CLEAR_NO_QUESTION | CLEAR_ALL | CLEAR_ADD_CAMERA};
    for (int round = 0; round < 30; ++round) {
        Fill();
        std::vector<const ObjectRecord*> records;
        for (auto* o = static_cast<const ObjectRecord*>(ObjectRootNode()->Next); o; o = o->Next) records.push_back(o);
        std::vector<const ObjectRecord*> chained;
        for (HostItem* item = H()->ItemRoot.Next; item; item = item->Next) {
            chained.push_back(static_cast<const ObjectRecord*>(item->Data));
            // The link must hold both ways: the item's data is the record, and the record's Item
            // is this item.
            EXPECT_EQ(static_cast<const ObjectRecord*>(item->Data)->Item, item);
            seen.insert(item);
        }
        ASSERT_EQ(chained, records) << "round " << round;
        // Queued in every round, although only the first mode asks. The ones left over are all
        // Yes, so a later question gets the same answer.
        host.answers.push_back({sim::Answer::Yes});
        ASSERT_EQ(ClearScene(modes[round % 3]), 1);
    }
    // Three is the fullest a scene gets here: One, Two and a camera kept from the round before.
    // Without reuse the set would grow with the rounds.
    EXPECT_LE(seen.size(), 3u);
}

TEST_F(ClearTest, ACameraThatCannotBeMade) {
    Fill();
    // FreeLWObjects allocates nothing; the camera's record is the next block.
    host.FailAllocation(1);
    // The clear still reports 1 when the camera fails. The scene is then empty, and the default
    // camera must be null rather than point at a freed record.
    EXPECT_EQ(ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL | CLEAR_ADD_CAMERA), 1);
    EXPECT_EQ(First(), nullptr);
    EXPECT_EQ(H()->CameraCount, 0u);
    EXPECT_EQ(H()->ItemCount, 0u);
    EXPECT_EQ(H()->DefaultCamera, nullptr);
}

class DefaultSceneTest : public ClearTest {
protected:
    std::string base, app;
    void SetUp() override {
        ClearTest::SetUp();
        base = Path("base/");
        app = Path("app/");
        // Parents come before children, since mkdir makes one level at a time. No scenes folder is
        // made here, so the test can begin without one.
        for (const std::string& d : {base, base + "defaults", app, app + "modules", app + "modules/defaults"})
            mkdir(d.c_str(), 0700);
        std::snprintf(H()->BaseDirectory, sizeof H()->BaseDirectory, "%s", base.c_str());
        std::snprintf(H()->ApplicationDirectory, sizeof H()->ApplicationDirectory, "%s", app.c_str());
    }
    std::string Scene(const std::string& folder, const std::string& name, const char* item) {
        mkdir((folder + "defaults/scenes").c_str(), 0700);
        // Write takes a path relative to the scratch directory, so the directory and its slash are
        // cut off: the base folder gives "base/defaults/scenes/a.qys".
        return Write(folder.substr(dir.size() + 1) + "defaults/scenes/" + name,
                     std::string("TEXTSCENE 1\nItem 16 -1 ") + item + "\n");
    }
};

// Starts at -1, so a loader that was not called cannot be mistaken for one that saw 0.
int32_t gLoadHistorySeen = -1;
int64_t RecordingSceneLoad(const char* path, uint64_t flags, int64_t) {
    sim::Host& h = sim::Host::Get();
    gLoadHistorySeen = h.Int("iLoad_History");
    // The flags are printed in decimal, so 0x20002 appears as 131074.
    h.Print("loaded " + std::string(path) + " " + std::to_string(flags));
    return 1;
}

TEST_F(DefaultSceneTest, TheFirstSceneOfTheBaseFolderThenOfTheModulesFolder) {
    // Nothing in either folder: the scene stays as the clear left it.
    host.answers.push_back({sim::Answer::Yes});
    EXPECT_EQ(CorvaneClearScene(), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)"}));
    // Under the modules folder.
    std::string modules = Scene(app + "modules/", "m.qys", "FromModules");
    host.answers.push_back({sim::Answer::Yes});
    host.output.clear();
    EXPECT_EQ(CorvaneClearScene(), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"FromModules (16)"}));
    EXPECT_EQ(Printed("host SceneLoadCorvane"),
              (std::vector<std::string>{"host SceneLoadCorvane " + modules + " 0x20002 -> 1"}));
    // Two in the base folder: the first by name, with the load history off
    // during the load.
    Scene(base, "b.qys", "Second");
    // Written after b.qys, so picking it shows that the name decides and not the order of
    // creation.
    std::string first = Scene(base, "a.qys", "First");
    // This file and the folder below sort before a.qys and would be picked if the suffix or the
    // file type were ignored.
    Write("base/defaults/scenes/0.txt", "not a scene");
    mkdir((base + "defaults/scenes/00.qys").c_str(), 0700);  // a folder is no scene
    // Set to 1 so that both the 0 during the load and the value put back afterwards can be seen.
    host.Int("iLoad_History") = 1;
    host.AddFunction("SceneLoadCorvane", &RecordingSceneLoad);
    host.output.clear();
    host.calls.clear();
    LoadDefaultScene();
    EXPECT_EQ(Printed("loaded"), (std::vector<std::string>{"loaded " + first + " 131074"}));
    EXPECT_EQ(gLoadHistorySeen, 0);
    EXPECT_EQ(host.Int("iLoad_History"), 1);
    EXPECT_EQ(CallsStartingWith("UpdateQYInterface").back(), "UpdateQYInterface 0x200020");
    // The host's scene loader is looked up at each call: gone, nothing loads.
    host.RemoveSymbol("SceneLoadCorvane");
    host.output.clear();
    LoadDefaultScene();
    EXPECT_TRUE(Printed("loaded").empty());
    EXPECT_EQ(host.Int("iLoad_History"), 1);
}

}  // namespace
