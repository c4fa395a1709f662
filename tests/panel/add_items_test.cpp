// The Add Items block: numbered names, instances, cameras, the name and
// suffix checks, the sliders, and the published instance maker.
#include "panel_fixture.h"
#include "hostsim/sim_scene.h"

namespace {

// Drives the block through panel commands, so the templates, the button and the scene are
// exercised together.
class AddItems : public PanelTest {
protected:
    // The template of the chosen type set through the panel, then "Add".
    std::vector<std::string> Add(const std::vector<std::string>& typed) {
        // A line that is refused is reported with its text, since the names that follow would then
        // be wrong for another reason. The result lists the whole scene in order, not just the new
        // items.
        for (const std::string& line : typed) EXPECT_EQ(Run(line), 0) << line;
        EXPECT_EQ(Run("press Add"), 0);
        return Names();
    }
    // Builds the expected names with both ends included: Seq("Null", 1, 3, 2) gives Null_01,
    // Null_02 and Null_03. The width is a minimum, so a longer number is left whole.
    static std::vector<std::string> Seq(const std::string& base, int from, int to, int width) {
        std::vector<std::string> out;
        for (int k = from; k <= to; ++k) {
            std::string n = std::to_string(k);
            // The comparison comes before the subtraction because size() is unsigned: with width 1
            // and "12" the difference would wrap to a huge count instead of giving no zeros.
            out.push_back(base + "_" + std::string(width > static_cast<int>(n.size()) ? width - n.size() : 0, '0') + n);
        }
        return out;
    }
};

TEST_F(AddItems, NumberedNames) {
    struct Case {
        std::vector<std::string> typed;
        std::vector<std::string> added;
    };
    // One item gets the bare name and several get numbers. Numbers start one above the offset, so
    // 99 gives 100 and 101. Digits is a lower bound: with 12 items and Digits 1 the names still
    // have two places, Null_01 to Null_12. The suffix goes between name and number.
    const Case cases[] = {
        {{}, {"Null"}},
        {{"type Number 3"}, Seq("Null", 1, 3, 2)},
        {{"type Number 12", "type Digits 1"}, Seq("Null", 1, 12, 2)},
        {{"type Number 2", "type Offset 99"}, {"Null_100", "Null_101"}},
        {{"type \"Add Items/\" Light", "type Suffix Key", "type Number 2"}, {"LightKey_01", "LightKey_02"}},
        {{"pick \"Add Items/ \" 1", "type Number 2"}, {"Slider_01", "Slider_02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.empty() ? "defaults" : c.typed[0]);
        // A fresh scene and fresh templates for each case.
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
        // Creating the panel again puts the templates back to their defaults, so a Number or
        // Suffix typed in one case does not carry over.
        ASSERT_EQ(Run("panel create"), 0);
        // Box is current and After is not, so the new items must land between the two rather than
        // at the end of the scene.
        ObjectRecord* box = AddNull("Box");
        AddNull("After", false);
        std::vector<std::string> names = Add(c.typed);
        std::vector<std::string> expected = {"Box"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        expected.push_back("After");
        EXPECT_EQ(names, expected);
        // The first new item is current; the chosen type's Number is 1 again.
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(std::string(Current()->Name), c.added[0]);
        EXPECT_EQ(Value(PANEL_ADD_NUMBER), 1);
        EXPECT_EQ(box->ListState & 1u, 0u);
    }
    EXPECT_GE(Calls("UpdateQYInterface 0x2c400"), 1u);
}

// Name and suffix at their longest: the base gives way, the number stays.
TEST_F(AddItems, LongNamesKeepTheirNumbers) {
    AddNull("Box");
    ASSERT_EQ(Run("type \"Add Items/\" " + std::string(600, 'a')), 0);
    EXPECT_EQ(FieldText(PANEL_ADD_NAME), std::string(511, 'a'));  // cut to the template
    ASSERT_EQ(Run("type Suffix " + std::string(511, 'b')), 0);
    // Name and suffix give 511 + 511 = 1022 characters, and "_01" makes 1025. The limit is 1023,
    // so the base loses two characters and the number starts at index 1020.
    std::vector<std::string> names = Add({"type Number 2"});
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].size(), 1023u);
    EXPECT_EQ(names[1].substr(1020), "_01");
    EXPECT_EQ(names[2].substr(1020), "_02");
}

TEST_F(AddItems, WithoutACurrentItem) {
    // An empty scene: the one item opens the chain and becomes current.
    ASSERT_EQ(First(), nullptr);
    // Instance is chosen with a Number of 3, but with nothing to take as master the result is a
    // single null without the instance flag.
    Add({"pick \"Add Items/ \" 3", "type Number 3"});
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Null (16)"}));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->Flags & OBJECT_FLAG_IS_INSTANCE, 0u);
    ExpectWhole();
    // Items but none current: right after the first top-level item, plainly
    // named, the template left out.
    H()->CurrentItem = nullptr;
    AddNull("Second", false);
    // Number 2 is passed over here as well. The plain name Null is already taken, so it is made
    // unique as Null_1, not numbered as Null_01.
    Add({"pick \"Add Items/ \" 0", "type Number 2"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Null", "Null_1", "Second"}));
    EXPECT_EQ(std::string(Current()->Name), "Null_1");
}

TEST_F(AddItems, InstancesOfAnItemAndOfAnInstance) {
    ObjectRecord* box = AddNull("Box");
    // An arbitrary value that a fresh item would not hold, so finding it in the instance shows
    // that the slider values were copied from the master.
    box->SliderValues.Between = 77;
    Add({"pick \"Add Items/ \" 3"});
    ObjectRecord* instance = Find("Box_INST");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->Master, box);
    EXPECT_EQ(instance->Flags & OBJECT_FLAG_IS_INSTANCE, OBJECT_FLAG_IS_INSTANCE);
    EXPECT_EQ(box->Flags & OBJECT_FLAG_HAS_INSTANCES, OBJECT_FLAG_HAS_INSTANCES);
    EXPECT_EQ(instance->SliderValues.Between, 77u);
    EXPECT_EQ(sim::scene::DrawModeOf(instance), "SmoothWire");
    // One instance means one proxy link, one dependency and one recorded key; a repeated call
    // would show up as a count of 2.
    EXPECT_EQ(Calls("qyProxySet Box_INST Box 0"), 1u);
    EXPECT_EQ(Calls("AddDependent Box_INST Box 13 13"), 1u);
    EXPECT_EQ(Calls("RecordKey"), 1u);

    // The last Add made the instance current, so Box is chosen again. The two new instances go
    // directly after it, ahead of the older Box_INST.
    SetCurrentObject(box);
    Add({"pick \"Add Items/ \" 3", "type Number 2"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Box", "Box_INST_01", "Box_INST_02", "Box_INST"}));
    // With an instance of Box current, the master is still Box.
    SetCurrentObject(Find("Box_INST_02"));
    Add({"pick \"Add Items/ \" 3"});
    ObjectRecord* again = Current();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Master, box);
    // The name must be built from the master's name alone, not from the master's name with the
    // instance's behind it. Box_INST is already taken, so only the beginning of the new name is
    // checked.
    EXPECT_EQ(std::string(again->Name).rfind("BoxBox_INST", 0), std::string::npos);
    EXPECT_EQ(std::string(again->Name).rfind("Box_INST", 0), 0u);
    // The published maker: one instance after the master, named after it;
    // an instance passed as master is used as it is.
    ObjectRecord* made = CreateInstanceObject(box);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->Name), "Box_INSTANCE");
    EXPECT_EQ(box->Next, made);
    // Unlike the panel's button, this call does not go back to Box: the instance itself becomes
    // the master, and its name is the base of the new one.
    ObjectRecord* ofInstance = CreateInstanceObject(instance);
    ASSERT_NE(ofInstance, nullptr);
    EXPECT_EQ(ofInstance->Master, instance);
    EXPECT_EQ(std::string(ofInstance->Name), "Box_INST_INSTANCE");
    EXPECT_EQ(CreateInstanceObject(nullptr), nullptr);
    // A composed instance name holds 255 characters.
    ObjectRecord* longName = AddNull(std::string(300, 'm').c_str());
    // The 300 letters already fill the 255 places, so nothing of "_INSTANCE" is left in the name.
    ObjectRecord* longInstance = CreateInstanceObject(longName);
    ASSERT_NE(longInstance, nullptr);
    EXPECT_EQ(std::string(longInstance->Name), std::string(255, 'm'));
    ExpectWhole();
}

TEST_F(AddItems, CameraSitsAboveAndBehind) {
    AddNull("Box");
    Add({"pick \"Add Items/ \" 2"});
    ObjectRecord* camera = Current();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Type, OBJECT_CAMERA);
    ASSERT_NE(camera->Motion.Values, nullptr);
    // Box stands at the origin, so the camera's place is the bare offset of 0.5 up and 4 back. The
    // same numbers have to be in both the motion values and the pivot.
    EXPECT_EQ(camera->Motion.Values[1], 0.5);
    EXPECT_EQ(camera->Motion.Values[2], -4.0);
    EXPECT_EQ(camera->Pivot[1], 0.5);
    EXPECT_EQ(camera->Pivot[2], -4.0);
    EXPECT_EQ(sim::scene::DrawModeOf(camera), "Smooth");
    EXPECT_EQ(Output("item " + std::string(camera->Name)),
              (std::vector<std::string>{std::string(camera->Name) +
                                        " (camera) pos=0,0.5,-4 draw=Smooth master=- flags=0x0 path=-"}));
}

TEST_F(AddItems, NameAndSuffixChecksUnderBothFilters) {
    const std::string legal =
        "box [Action Confirmation] Only characters from A-Z (upper or lower case), underscores, numbers | and "
        "periods may be used for names.  The first character may not be a | number or a period.  Spaces and other "
        "characters are not allowed. | | Would you like to use: | 'my_null' | as the name instead?";
    struct Case {
        int filter;
        const char* field;
        const char* typed;
        const char* answer;
        // An empty text has two readings below: with the answer "no" it means that no question may
        // appear, with "yes" the wording is simply not compared.
        std::string box;
        const char* name;
        const char* suffix;
    };
    // Filter 0 objects to spaces alone, so "a-b" passes, and the wording depends on the field.
    // Filter 1 asks for legal characters throughout. Answering "no" leaves the field at its
    // default, "yes" takes the proposed name.
    const Case cases[] = {
        {0, "\"Add Items/\"", "my null", "no",
         "box [Action Confirmation] Spaces may not be used when naming items. | Would you like to use: | 'my_null' | "
         "as the item name instead?",
         "Null", ""},
        {0, "\"Add Items/\"", "my null", "yes", "", "my_null", ""},
        {0, "Suffix", "my null", "no",
         "box [Action Confirmation] Spaces may not be used when naming Null objects. | Would you like to use: | "
         "'my_null' | as the Null object name instead?",
         "Null", ""},
        {0, "Suffix", "my null", "yes", "", "Null", "my_null"},
        {0, "\"Add Items/\"", "a-b", "no", "", "a-b", ""},
        {1, "\"Add Items/\"", "my null", "no", legal, "Null", ""},
        {1, "\"Add Items/\"", "Lamp", "no", "", "Lamp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed + " " + c.answer);
        ASSERT_EQ(Run("panel create"), 0);
        fglob->ItemNameFilter = static_cast<uint32_t>(c.filter);
        // An answer that met no question, as in the "a-b" case, would otherwise stay queued and be
        // used up by the next case.
        host.boxes.clear();
        host.answers.clear();
        Answer(c.answer);
        ASSERT_EQ(Run(std::string("type ") + c.field + " \"" + c.typed + "\""), 0);
        std::vector<std::string> boxes = Boxes();
        if (!c.box.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        } else if (std::string(c.answer) == "no") {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(FieldText(PANEL_ADD_NAME), c.name);
        EXPECT_EQ(FieldText(PANEL_ADD_SUFFIX), c.suffix);
    }
}

// The sliders keep the template in range whatever the control holds.
TEST_F(AddItems, SlidersAreClamped) {
    // Values beyond either end, and one inside: Number keeps to 1 through 10000, Offset to -10000
    // through 10000 and Digits to 1 through 6.
    const struct {
        const char* slider;
        const char* typed;
        int32_t slot;
        int64_t stored;
    } cases[] = {
        {"Number", "0", PANEL_ADD_NUMBER, 1},      {"Number", "20000", PANEL_ADD_NUMBER, 10000},
        {"Offset", "-20000", PANEL_ADD_OFFSET, -10000}, {"Offset", "20000", PANEL_ADD_OFFSET, 10000},
        {"Digits", "0", PANEL_ADD_DIGITS, 1},      {"Digits", "9", PANEL_ADD_DIGITS, 6},
        {"Digits", "4", PANEL_ADD_DIGITS, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + c.typed);
        ASSERT_EQ(Run(std::string("type ") + c.slider + " " + c.typed), 0);
        // Without this the value read could be the one just typed into the control instead of the
        // one that was stored.
        ASSERT_EQ(Run("pick \"Add Items/ \" 0"), 0);  // shows the template again
        EXPECT_EQ(Value(c.slot), c.stored);
    }
    EXPECT_EQ(Run("type Number many"), 1);
    // A type outside the popup's four: nothing is made.
    AddNull("Box");
    // Written straight into the control, and the button's callback called directly, because the
    // popup itself offers only entries 0 to 3.
    ControlSetNumber(Slot(PANEL_ADD_TYPE), CONTROL_VALUE, 7);
    EXPECT_EQ(AddItemsButton(Slot(PANEL_ADD_BUTTON), nullptr, 0), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Box"}));
}

}  // namespace
