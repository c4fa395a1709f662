// The Name Items block: renaming the current item, selecting by name,
// renaming by pattern, and the three switches.
#include "panel_fixture.h"

namespace {

using NameItems = PanelTest;

const char* const kDuplicate =
    "box [Action Confirmation] Duplicate names may not be used for | objects, functions, expressions or effects. "
    "| | '%s' | Already exists. | Do you want to rename this object as: | '%s' |";

std::string Duplicate(const std::string& requested, const std::string& unique) {
    char text[512];
    std::snprintf(text, sizeof text, kDuplicate, requested.c_str(), unique.c_str());
    return text;
}

TEST_F(NameItems, RenameTheCurrentItem) {
    ObjectRecord* lamp = AddNull("Lamp");
    AddNull("Box_Two", false);
    SetCurrentObject(lamp);
    EXPECT_EQ(FieldText(PANEL_RENAME), "Lamp");  // the host told the mode of the current item

    // Empty: the host's one-line message, the name shown again.
    ControlSetText(Slot(PANEL_RENAME), "", 1);
    RenameItemString(Slot(PANEL_RENAME), nullptr, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Message] List items MUST have a name!"}));
    EXPECT_EQ(FieldText(PANEL_RENAME), "Lamp");

    // Its own name is taken: the duplicate question; refused, nothing changes.
    host.boxes.clear();
    Answer("no");
    ASSERT_EQ(Run("type Name Lamp"), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Duplicate("Lamp", "Lamp_1")}));
    EXPECT_STREQ(lamp->Name, "Lamp");
    EXPECT_EQ(FieldText(PANEL_RENAME), "Lamp");

    // Legal first, then unique: the corrected name once in the duplicate
    // question.
    host.boxes.clear();
    host.calls.clear();
    Answer("yes");
    Answer("yes");
    ASSERT_EQ(Run("type Name \"Box Two\""), 0);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("| 'Box_Two' | as the name instead?"), std::string::npos);
    EXPECT_EQ(boxes[1], Duplicate("Box_Two", "Box_Two_1"));
    EXPECT_STREQ(lamp->Name, "Box_Two_1");
    EXPECT_EQ(FieldText(PANEL_RENAME), "Box_Two_1");
    EXPECT_EQ(Calls("NotifyModes 11 0x10"), 1u);
    EXPECT_EQ(Calls("UpdateQYInterface 0x8c420"), 1u);

    // Under the other filter: blanks only, with its own question.
    fglob->ItemNameFilter = 0;
    host.boxes.clear();
    Answer("no");
    ASSERT_EQ(Run("type Name \"my lamp\""), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Action Confirmation] Spaces may not be used in the new name. | "
                                                 "Would you like to use: | 'my_lamp' | as the new name instead?"}));
    EXPECT_STREQ(lamp->Name, "Box_Two_1");
    EXPECT_EQ(FieldText(PANEL_RENAME), "Box_Two_1");

    // Without a current item nothing happens.
    H()->CurrentItem = nullptr;
    host.boxes.clear();
    ASSERT_EQ(Run("type Name Other"), 0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_STREQ(lamp->Name, "Box_Two_1");
}

TEST_F(NameItems, SelectByPatternOrExactly) {
    AddNull("Null_01");
    AddNull("Null_02");
    AddNull("Box");
    EXPECT_EQ(Output("selection"), (std::vector<std::string>{"selected: (none)"}));
    ASSERT_EQ(Run("type Select Null"), 0);
    EXPECT_EQ(Output("selection"), (std::vector<std::string>{"selected: Null_01 Null_02"}));
    // Exact, additive: Box becomes current, the selection stays.
    ASSERT_EQ(Run("toggle \"Exact Match\""), 0);
    ASSERT_EQ(Run("toggle Additive"), 0);
    EXPECT_EQ(fglob->ExactMatch, 1u);
    EXPECT_EQ(fglob->Additive, 1u);
    SetCurrentObject(Find("Null_01"));
    ASSERT_EQ(Run("type Select Box"), 0);
    EXPECT_EQ(std::string(Current()->Name), "Box");
    EXPECT_EQ(Output("selection"), (std::vector<std::string>{"selected: Null_01 Null_02"}));
    // Exact, not additive: the selection is cleared even when no item has
    // the name.
    ASSERT_EQ(Run("toggle Additive"), 0);
    host.calls.clear();
    ASSERT_EQ(Run("type Select Nothing"), 0);
    EXPECT_EQ(Output("selection"), (std::vector<std::string>{"selected: (none)"}));
    EXPECT_EQ(std::string(Current()->Name), "Box");
    EXPECT_EQ(Calls("ChangeObject"), 0u);
    // Case counts in an exact match.
    ASSERT_EQ(Run("type Select null_02"), 0);
    EXPECT_EQ(std::string(Current()->Name), "Box");
    ASSERT_EQ(Run("type Select Null_02"), 0);
    EXPECT_EQ(std::string(Current()->Name), "Null_02");
    // An empty text does nothing.
    host.calls.clear();
    ControlSetText(Slot(PANEL_SELECT), "", 1);
    SelectItemsString(Slot(PANEL_SELECT), nullptr, 0);
    EXPECT_EQ(Calls("UpdateQYInterface"), 0u);
    ASSERT_EQ(Run("toggle \"Base Name\""), 0);
    EXPECT_EQ(fglob->BaseName, 0u);
}

TEST_F(NameItems, ReplaceNames) {
    AddNull("Null_01");
    AddNull("Null_02");
    AddNull("Box");
    // The Replace field's errors: each box, then the field emptied.
    ASSERT_EQ(Run("type \"Name Items/Replace\" Lamp"), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Please enter a string in the 'Select' field | then "
                                                 "enter the string you want to replace that with."}));
    EXPECT_EQ(FieldText(PANEL_REPLACE_NAMES), "");
    host.boxes.clear();
    ControlSetText(Slot(PANEL_SELECT), "Null", 5);
    ControlSetText(Slot(PANEL_REPLACE_NAMES), "", 1);
    ReplaceItemNamesString(Slot(PANEL_REPLACE_NAMES), nullptr, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Error] The 'Replace' field must not be blank. | Enter a string and try again."}));
    // By pattern: the start of each matching name is replaced.
    ASSERT_EQ(Run("type \"Name Items/Replace\" Lamp"), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lamp_01", "Lamp_02", "Box"}));
    // Exactly: the item so named becomes current, nothing is renamed.
    ASSERT_EQ(Run("toggle \"Exact Match\""), 0);
    ControlSetText(Slot(PANEL_SELECT), "Lamp", 5);
    ASSERT_EQ(Run("type \"Name Items/Replace\" Lamp_01"), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lamp_01", "Lamp_02", "Box"}));
    EXPECT_EQ(std::string(Current()->Name), "Lamp_01");

    // Without a "Select" field the host is handed no empty handle: the
    // select text counts as empty.
    FilePanelControls[PANEL_SELECT] = nullptr;
    host.boxes.clear();
    host.calls.clear();
    ASSERT_EQ(Run("type \"Name Items/Replace\" Lamp"), 0);
    EXPECT_EQ(Calls("qyControlGet 10 0x0"), 0u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Please enter a string in the 'Select' field | then "
                                                 "enter the string you want to replace that with."}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lamp_01", "Lamp_02", "Box"}));
}

}  // namespace
