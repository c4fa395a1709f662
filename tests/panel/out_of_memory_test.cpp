// Every allocation failing in turn through the panel's build (twice), Add,
// Replace, the rename and the layer choice: no crash, no half-linked
// hierarchy, no handle of a discarded panel used, nothing left allocated.
#include "panel_fixture.h"
#include "ui/layer_choice.h"

namespace {

// These tests hand EachFailure two lambdas: the first prepares the state, the second is the work
// in which an allocation fails. Host and panel are used only inside those lambdas, so nothing here
// relies on a mode started beforehand.
class PanelOutOfMemory : public PanelTest {
protected:
    bool StartsMode() const override { return false; }
};

TEST_F(PanelOutOfMemory, InterfaceCreateTwice) {
    for (bool freshTable : {true, false}) {
        SCOPED_TRACE(freshTable ? "table made now" : "table kept");
        EachFailure(
            [&] {
                if (!freshTable) return;
                // Freeing the table and clearing its pointer makes the build allocate a new one; a
                // pointer left set would lead it to a freed block.
                HostFreeBlock(FilePanelControls);
                FilePanelControls = nullptr;
            },
            [&] {
                sim::panels::RecreateModePanel();
                // The second build has to cope with whatever the first one left, including a panel
                // that was only partly made.
                sim::panels::RecreateModePanel();
                Run("items File");
            });
    }
}

TEST_F(PanelOutOfMemory, AddNamedItems) {
    for (const char* type : {"0", "3"}) {
        SCOPED_TRACE(type);
        EachFailure(
            [&] {
                AddNull("Box");
                Run(std::string("pick \"Add Items/ \" ") + type);
                Run("type Number 3");
            },
            [&] { Run("press Add"); });
    }
}

TEST_F(PanelOutOfMemory, ReplaceButtonFunction) {
    EachFailure(
        [&] {
            std::string box = Box();
            std::string cube = Write("cube.tob", "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 1 1 0\nPolygon 0 1 2\n");
            for (int i = 0; i < 2; ++i) LoadUniversal(box.c_str(), LOAD_AT_END, 0);
            AddNull("Spot");
            ObjectRecord* first = First()->Next;  // after the camera
            SetCurrentObject(first);
            Answer("ok");
            Answer("file " + cube);
        },
        [&] { ReplaceButtonFunction(0); });
}

TEST_F(PanelOutOfMemory, RenameItemString) {
    EachFailure(
        [&] {
            AddNull("Lamp_Two");
            AddNull("Lamp");
            Answer("yes");
            Answer("yes");
            // The length 9 counts the closing NUL. "Lamp Two" is corrected to "Lamp_Two", which is
            // taken, so the two queued answers accept first that name and then "Lamp_Two_1".
            ControlSetText(Slot(PANEL_RENAME), "Lamp Two", 9);
        },
        [&] {
            RenameItemString(Slot(PANEL_RENAME), nullptr, 0);
            ASSERT_NE(Current(), nullptr);
            // Renamed whole, or not at all.
            const std::string name = Current()->Name;
            EXPECT_TRUE(name == "Lamp" || name == "Lamp_Two_1") << name;
            EXPECT_EQ(FieldText(PANEL_RENAME), name);
        });
}

TEST_F(PanelOutOfMemory, ChooseObjectLayer) {
    std::string robot;
    EachFailure(
        [&] {
            robot = Write("robot.tob", "TEXTOBJECT 1\nLayer 1 Body\nPoint 0 0 0\nLayer 2 Arm\nPoint 1 1 1\n");
            Answer("choice 2");  // Arm, after "Load All Layers" and Body
        },
        [&] {
            // -5 belongs to neither accepted outcome, so a return that leaves the layer unwritten
            // fails the check. The choices count from "Load All Layers" as 0, so choice 2 is Arm
            // and comes back as layer 1.
            int32_t layer = -5;
            int32_t result = ChooseObjectLayer(robot.c_str(), &layer, 1);
            EXPECT_TRUE((result == 1 && layer == 1) || (result == 0 && layer == 0)) << result << " " << layer;
        });
}

}  // namespace
