// Every allocation failing in turn through a scene load, a layered object
// load and the layer choice: no crash, never a half-linked hierarchy,
// nothing left allocated.
#include "fixture.h"
#include "ui/layer_choice.h"

namespace {

class OutOfMemoryTest : public LoadingTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/filemode_oom_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }

    // Runs `action` with the n-th allocation failing, n = 1, 2, ... until a
    // run makes fewer than n allocations.
    void EachFailure(const std::function<void()>& prepare, const std::function<void()>& action) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            host.Reset();
            ASSERT_TRUE(host.StartMode(&InitMode));
            prepare();
            uint64_t start = host.AllocationCount();
            host.FailAllocation(n);
            action();
            bool reached = host.AllocationCount() - start >= static_cast<uint64_t>(n);
            host.FailAllocation(0);
            ExpectWhole();
            host.ShutdownMode();
            host.Close();
            ASSERT_EQ(host.LiveBlocks(), 0u);
            if (!reached) break;
        }
    }
    void AddNull(const char* name) {
        ObjectRecord* o = nullptr;
        ASSERT_EQ(QY_ObjectNullAdd(&o), 1);
        QY_ObjectRename(o, name);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        SetCurrentObject(o);
    }
    std::string Robot() {
        return Write("robot.tob", "TEXTOBJECT 1\nLayer 1 Body\nPivot 0 1 0\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\n"
                                  "Polygon 0 1 2\nLayer 2 Arm\nParent 0\nPoint 1 1 1\nLayer 3 Hand\nParent 1\n");
    }
};

TEST_F(OutOfMemoryTest, SceneLoad) {
    std::string box = Box();
    std::string robot = Robot();
    std::string scene = Write("s.tsc", "TEXTSCENE 1\nItem 8 -1 Camera\nItem 16 -1 Null\nPosition 1 2 3\n"
                                       "Item 1 1 Box\nObject 0 " + box + "\nItem 1 -1 Arm\nObject 2 " + robot +
                                       "\nItem 16 2 Null_1\nItem 16 -1 Null\n");
    EachFailure(
        [&] {
            host.Int("iLoad_History") = 1;
            AddNull("Kept");
            AddNull("Null");
            ASSERT_EQ(Run("answer choice 1"), 0);
        },
        [&] { LoadUniversal(scene.c_str(), LOAD_REPLACE, 0); });
}

TEST_F(OutOfMemoryTest, LayeredObjectLoad) {
    std::string robot = Robot();
    EachFailure(
        [&] {
            AddNull("Holder");
            ASSERT_EQ(Run("answer choice 0"), 0);
        },
        [&] { LoadUniversal(robot.c_str(), LOAD_AS_CHILD, 0); });
    // At the top level of an empty scene (the default camera first).
    EachFailure([&] { ASSERT_EQ(Run("answer choice 0"), 0); }, [&] { LoadUniversal(robot.c_str(), LOAD_REPLACE, 0); });
}

TEST_F(OutOfMemoryTest, LayerChoice) {
    std::string robot = Robot();
    EachFailure([&] { ASSERT_EQ(Run("answer choice 2"), 0); },
                [&] {
                    int32_t layer = 5;
                    int32_t r = ChooseObjectLayer(robot.c_str(), &layer, 1);
                    EXPECT_TRUE((r == 1 && layer == 1) || (r == 0 && layer == 0)) << r << " " << layer;
                });
}

}  // namespace
