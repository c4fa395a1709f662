// The mode panel's blocks and controls in place, the resize of the Load
// Items block, the info area's lines and the project directory.
#include <algorithm>
#include "panel_fixture.h"

namespace {

using PanelLayout = PanelTest;

// What the blocks draw up to the Name Items separator: the info area.
std::vector<std::string> InfoArea() {
    // Draws the whole panel and cuts the record at the first "color 14". Should that line be
    // absent, find returns the end and the full drawing comes back, which makes the comparisons
    // fail visibly.
    std::vector<std::string> lines = sim::panels::DrawModePanel();
    auto end = std::find(lines.begin(), lines.end(), "color 14");
    return std::vector<std::string>(lines.begin(), end);
}

// Positions count from the corner of the control's own block, which is why the first controls of
// several blocks share 6, 6.
TEST_F(PanelLayout, EverySlotInPlace) {
    const struct {
        int32_t slot;
        int64_t x, y, width, height;
    } cases[] = {
        {PANEL_FILE_POPUP, 6, 6, 70, 20},          {PANEL_PROJECT_BUTTON, 6, 30, 240, 20},
        {PANEL_PROJECT_FIELD, 6, 50, 240, 20},     {PANEL_INFO_AREA, 6, 74, 240, 157},
        {PANEL_ADD_TYPE, 6, 6, 70, 20},            {PANEL_ADD_NAME, 78, 6, 131, 20},
        {PANEL_ADD_BUTTON, 210, 6, 40, 20},        {PANEL_ADD_NUMBER, 78, 30, 100, 20},
        {PANEL_ADD_DIGITS, 78, 54, 100, 20},       {PANEL_ADD_OFFSET, 150, 30, 100, 20},
        {PANEL_ADD_SUFFIX, 170, 54, 80, 20},       {PANEL_CLONE, 6, 6, 120, 20},
        {PANEL_MIRROR, 128, 6, 120, 20},           {PANEL_REPLACE, 6, 28, 242, 20},
        {PANEL_REPLACE_KEEP_SURFACES, 260, 28, 242, 20}, {PANEL_RENAME, 56, 6, 194, 20},
        {PANEL_SELECT, 56, 35, 194, 20},           {PANEL_REPLACE_NAMES, 56, 59, 194, 20},
        {PANEL_ADDITIVE, 170, 83, 80, 20},         {PANEL_EXACT_MATCH, 88, 83, 80, 20},
        {PANEL_BASE_NAME, 6, 83, 80, 20},          {PANEL_SCROLL_UP, 6, 6, 19, 20},
        {PANEL_SEARCH_ROW_1, 27, 6, 170, 20},      {PANEL_SEARCH_ROW_1 + 1, 27, 30, 170, 20},
        {PANEL_SEARCH_ROW_1 + 2, 27, 54, 170, 20}, {PANEL_DELETE_ROW_1, 199, 6, 50, 20},
        {PANEL_DELETE_ROW_1 + 1, 199, 30, 50, 20}, {PANEL_DELETE_ROW_1 + 2, 199, 54, 50, 20},
        {PANEL_SCROLL_DOWN, 6, 54, 19, 20},        {PANEL_ADD_SEARCH_PATH, 27, 78, 170, 20},
        {PANEL_AUTO_PROJECT_SCAN, 6, 6, 100, 20},  {PANEL_LINKED_MOTION_QUERY, 6, 28, 100, 20},
        {PANEL_ABSOLUTE_PATHS, 6, 28, 100, 20},    {PANEL_NAME_FILTER, 6, 50, 100, 20},
        {PANEL_FILTER_LWS, 6, 72, 100, 20},        {PANEL_FILTER_QYS, 6, 94, 100, 20},
        {PANEL_SCENE_STATUS, 6, 116, 100, 20},     {PANEL_LINKED_SAVE_TYPE, 132, 138, 60, 20},
        {PANEL_PROJECT_QUERY, 6, 138, 100, 20},    {PANEL_IMAGE_SAVE, 6, 160, 100, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        void* control = Slot(c.slot);
        // Stops here for an empty slot, since the four reads below need a real control.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ControlLeft(control), c.x);
        EXPECT_EQ(ControlTop(control), c.y);
        EXPECT_EQ(ControlWidth(control), c.width);
        EXPECT_EQ(ControlHeight(control), c.height);
    }
    // Relies on the block slots being numbered without a gap from the Load block to the Options
    // block.
    for (int32_t slot = PANEL_LOAD_BLOCK; slot <= PANEL_OPTIONS_BLOCK; ++slot) EXPECT_NE(Slot(slot), nullptr);
    // Slot numbers inside the range that hold no control; the two checks after them ask just past
    // the end and below zero, where null is expected instead of a read outside the table.
    for (int32_t empty : {10, 16, 22, 24, 50}) EXPECT_EQ(Slot(empty), nullptr);
    EXPECT_EQ(Slot(FILE_PANEL_SLOTS), nullptr);
    EXPECT_EQ(Slot(-1), nullptr);

    // The description also lists other things, so it is cut down to the block lines. Comparing the
    // whole list fixes the order of the blocks as well as their flags and properties.
    std::vector<std::string> blocks;
    for (const std::string& line : sim::panels::DescribeModePanel())
        if (line.rfind("block ", 0) == 0) blocks.push_back(line);
    EXPECT_EQ(blocks, (std::vector<std::string>{
                          "block \"Load Items\" \"Info Area\" flags=0x20002",
                          "block \"Add Items\" \"Add Non-File Based Items\"",
                          "block \"Multiply Items\" \"Clone or Replace Items\" {4119=0}",
                          "block \"Name Items\" \"Rename Items\" flags=0x20002 {36=0 4119=0}",
                          "block \"Paths\" \"Set Additional Search Paths\" flags=0x20002 {4119=0}",
                          "block \"Options\" \"Change File Config Settings\" flags=0x20002 {4119=0}",
                      }));
    // The switches and popups show their settings; the two guarded controls
    // carry property 36.
    EXPECT_EQ(Value(PANEL_SCENE_STATUS), 1);
    EXPECT_EQ(Value(PANEL_BASE_NAME), 1);
    EXPECT_EQ(Value(PANEL_EXACT_MATCH), 0);
    EXPECT_EQ(ControlGetNumber(Slot(PANEL_LINKED_SAVE_TYPE), 36), 0);
    EXPECT_EQ(FieldText(PANEL_ADD_NAME), "Null");
    // The number before each entry is the one that "pick" takes, so the order of the entries
    // matters as much as their text.
    EXPECT_EQ(Output("items \"Add Items/ \""),
              (std::vector<std::string>{"0: Null", "1: Slider", "2: Camera", "3: Instance"}));
    EXPECT_EQ(Output("items \"Save Linked Scenes As\""), (std::vector<std::string>{"0: Auto", "1: LW5.5", "2: LW6.5"}));
}

// The info area, the button and the field follow the block's width, never
// narrower than 244.
TEST_F(PanelLayout, ResizeAround250) {
    // Controls are 16 narrower than the block until the lower limit is met: 300 gives 284, 261
    // gives 245 and 260 gives exactly 244. At 259 the result would be 243, so 244 is used, and 100
    // ends there too.
    const struct {
        int64_t width, controls;
    } cases[] = {{300, 284}, {261, 245}, {260, 244}, {259, 244}, {100, 244}, {600, 584}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Run("resize " + std::to_string(c.width)), 0);
        for (int32_t slot : {PANEL_INFO_AREA, PANEL_PROJECT_BUTTON, PANEL_PROJECT_FIELD})
            EXPECT_EQ(ControlWidth(Slot(slot)), c.controls);
        // The popup stays outside the resize and keeps its width.
        EXPECT_EQ(ControlWidth(Slot(PANEL_FILE_POPUP)), 70);
    }
    // A width of zero is refused by the command, so no layout is tried with it.
    EXPECT_EQ(Run("resize 0"), 1);
}

TEST_F(PanelLayout, InfoAreaOfAnEmptySceneAndOfANull) {
    // The totals are written straight into the host without any items behind them, so the lines
    // must come from these fields and not from walking the scene. Nulls has no such value here and
    // reads 0.
    H()->ObjectCount = 3;
    H()->CameraCount = 1;
    H()->EffectCount = 2;
    H()->ExpressionCount = 4;
    H()->PointTotal = 300;
    H()->PolygonTotal = 100;
    H()->CurrentItem = nullptr;
    std::vector<std::string> empty = {
        "border 29 0",
        "color ui 215",
        "text 5 11,86 Scene:",
        "text 4 15,98 (Untitled)",
        "text 5 11,112 Statistics:",
        "text 4 15,124 Objects: 3",
        "text 4 137,124 Cameras: 1",
        "text 4 274,124 Effects: 2",
        "text 4 15,136 Nulls: 0",
        "text 4 137,136 Expressions: 4",
        "text 4 15,148 Points: 300",
        "text 4 137,148 Polygons: 100",
        "color ui 215*1.75",
        "line h 154 15-241",
        "color ui 215",
        "text 4 15,166 Current: (none)",
        "color ui 215*1.75",
        "line h 172 15-241",
        "color ui 215",
        "text 4 15,184 Children: 0",
        "text 4 137,184 Layer: (none)",
        "text 4 15,196 Points: 0",
        "text 4 137,196 Polygons: 0",
    };
    EXPECT_EQ(InfoArea(), empty);

    // Lamp becomes current and Other does not, yet both count in the Nulls line.
    ObjectRecord* null = AddNull("Lamp");
    AddNull("Other", false);
    // Set by hand with no children attached: the Children line has to show the field as it is.
    null->ChildCount = 2;
    std::vector<std::string> lines = InfoArea();
    std::vector<std::string> expected = empty;
    // The Nulls line again in colour 18, right after itself.
    expected[8] = "text 4 15,136 Nulls: 2";
    // The repeat is drawn one pixel up and to the left of the first, at 14,135 against 15,136.
    // Three lines go in at index 9, so the later ones move by three: Current from 15 to 18 and
    // Children from 19 to 22. Index 8 is changed first, as it does not move.
    expected.insert(expected.begin() + 9, {"color 18", "text 4 14,135 Nulls: 2", "color ui 215"});
    expected[18] = "text 4 15,166 Current: Lamp";
    expected[22] = "text 4 15,184 Children: 2";
    EXPECT_EQ(lines, expected);
}

TEST_F(PanelLayout, InfoAreaOfALayeredObjectWithAPathAndALongScene) {
    // Two layers with different numbers and contents, so that a mix-up shows: Body is layer 1 with
    // one point, Arm is layer 5 with four points and a polygon.
    std::string robot = Write("robot.tob", "TEXTOBJECT 1\nLayer 1 Body\nPoint 0 0 0\nLayer 5 Arm\nParent 0\n"
                                           "Point 1 1 0\nPoint 2 1 0\nPoint 2 2 0\nPoint 3 3 0\nPolygon 0 1 2\n");
    Answer("choice 2");  // "Arm", after "Load All Layers" and "Body"
    ASSERT_EQ(LoadUniversal(robot.c_str(), LOAD_REPLACE, 0), 1);
    ObjectRecord* arm = Find("Arm");
    ASSERT_NE(arm, nullptr);
    // The info area describes the current item, so Arm is made current whatever the load left
    // there.
    SetCurrentObject(arm);
    // 8 + 60 + 4 = 72 characters, well over what fits on the line.
    const std::string scene = "/scenes/" + std::string(60, 's') + ".qys";
    std::snprintf(H()->ScenePath, sizeof H()->ScenePath, "%s", scene.c_str());
    std::vector<std::string> lines = InfoArea();
    // Fitted to 234 pixels: 36 characters and "...".
    EXPECT_EQ(lines[3], "text 4 15,98 " + scene.substr(0, 36) + "...");
    EXPECT_EQ(std::string(H()->ScenePath), scene);  // fitted on a copy
    // The Objects line is at index 5, so its repeat in colour 18 follows at 6 and 7. For a null
    // the same pair comes after the Nulls line.
    EXPECT_EQ(lines[6], "color 18");                 // a geometric object marks the Objects line
    EXPECT_EQ(lines[7], "text 4 14,123 Objects: " + std::to_string(H()->ObjectCount));
    // Counted from the end, because the lines above vary with the scene while the block for the
    // current item closes the area. A file path adds a separator and the File line to it.
    std::vector<std::string> tail(lines.end() - 8, lines.end());
    std::string file = "File: " + robot;
    // The path depends on the scratch directory. A text of 39 characters or fewer would not be
    // cut, and the expectation below would be wrong, so the length is checked first. The 36
    // characters kept include the "File: " in front.
    ASSERT_GT(file.size(), 39u);
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "text 4 15,184 Children: 0",
                        "text 4 137,184 Layer: 5",
                        "text 4 15,196 Points: 4",
                        "text 4 137,196 Polygons: 1",
                        "color ui 215*1.75",
                        "line h 202 15-241",
                        "color ui 215",
                        "text 4 15,216 " + file.substr(0, 36) + "...",
                    }));
    // The shortening is for display; the object keeps its full path. Its layer shows as 5, the
    // number from the file, not its place in the choice list.
    EXPECT_EQ(std::string(arm->Path), robot);
}

// Building the panel again keeps the scene: the project directory comes
// from the content directory when there is none, the scene path stays.
TEST_F(PanelLayout, BuildingThePanelKeepsTheScene) {
    host.SetContentDirectory(dir);
    // An empty project directory is what lets the content directory step in when the panel is
    // built.
    H()->ProjectDirectory[0] = '\0';
    std::snprintf(H()->ScenePath, MODE_PATH_SIZE, "%s", "/scenes/kept.qys");
    // Nonzero beforehand, so the zeros after the call show that these three belong to the panel
    // and are reset with it, unlike the scene path.
    fglob->ExactMatch = 1;
    fglob->Additive = 1;
    fglob->SearchPathScroll = 5;
    EXPECT_EQ(Output("panel create"), (std::vector<std::string>{"panel: created"}));
    EXPECT_STREQ(H()->ProjectDirectory, dir.c_str());
    EXPECT_STREQ(H()->ScenePath, "/scenes/kept.qys");
    EXPECT_EQ(fglob->ExactMatch, 0u);
    EXPECT_EQ(fglob->Additive, 0u);
    EXPECT_EQ(fglob->SearchPathScroll, 0);
    // The earlier panel's handles are not used again.
    EXPECT_EQ(sim::panels::ClosedPanelUses(), 0);
}

TEST_F(PanelLayout, ProjectDirectoryButtonAndField) {
    // The requester has to open in the present directory, which is seen as dir=/old in its output.
    std::snprintf(H()->ProjectDirectory, MODE_PATH_SIZE, "%s", "/old");
    Answer("file /projects/new/");
    EXPECT_EQ(Output("press \"Project Directory\""),
              (std::vector<std::string>{"requester \"Select Project Directory\" dir=/old name="}));
    // The closing slash of the answer is dropped. The one choice reaches three places: the host's
    // directory, the field, and the directory used for the next load.
    EXPECT_STREQ(H()->ProjectDirectory, "/projects/new");
    EXPECT_EQ(FieldText(PANEL_PROJECT_FIELD), "/projects/new");
    EXPECT_STREQ(fglob->LastLoadDir, "/projects/new");
    // Cancelling must leave the directory as it was, not empty it.
    Answer("cancel");
    Run("press \"Project Directory\"");
    EXPECT_STREQ(H()->ProjectDirectory, "/projects/new");
    // A directory too long for the host's field is not taken.
    Answer("file /" + std::string(1100, 'd'));
    // The overlong answer is turned down as a whole rather than cut to fit, so the earlier
    // directory is still there.
    Run("press \"Project Directory\"");
    EXPECT_STREQ(H()->ProjectDirectory, "/projects/new");
    // Typed: taken without a check that it exists.
    EXPECT_EQ(Run("type \"Load Items/\" /nowhere/at/all"), 0);
    EXPECT_STREQ(H()->ProjectDirectory, "/nowhere/at/all");
    EXPECT_STREQ(fglob->LastLoadDir, "/nowhere/at/all");
    // Drawing the block shows the project directory in the field.
    std::snprintf(H()->ProjectDirectory, MODE_PATH_SIZE, "%s", "/elsewhere");
    sim::panels::DrawModePanel();
    EXPECT_EQ(FieldText(PANEL_PROJECT_FIELD), "/elsewhere");
}

}  // namespace
