// Every allocation failing in turn through a scene load, a layered object
// load and the layer choice: no crash, never a half-linked hierarchy,
// nothing left allocated.
#include "fixture.h"
#include "ui/layer_choice.h"

namespace {

class OutOfMemoryTest : public LoadingTest {
protected:
    bool StartsMode() const override { return false; }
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
