// The Paths block (the 25 search paths three rows at a time) and the
// Options block (the switches and their questions).
#include <cstdio>
#include "panel_fixture.h"

namespace {

// The tests write settings straight into fglob, work the panel through host command lines, then
// compare the settings with what the controls show. SetPaths changes only the settings; the row
// fields follow once a handler or a draw has refreshed them, so Rows is read after a command. The
// scroll is the index of the path in the first of the three rows, which makes 22 its highest value
// for 25 slots.
class PathsOptions : public PanelTest {
protected:
    void SetPaths(const std::vector<std::string>& paths) {
        // Every slot is written, so no path from an earlier step survives. The count is taken from
        // the list, which therefore must not hold more than SEARCH_PATH_SLOTS entries. The scroll
        // keeps its value.
        for (int i = 0; i < SEARCH_PATH_SLOTS; ++i)
            std::snprintf(fglob->SearchPaths[i], MODE_PATH_SIZE, "%s", i < static_cast<int>(paths.size()) ? paths[i].c_str() : "(none)");
        fglob->SearchPathCount = static_cast<int32_t>(paths.size());
    }
    std::vector<std::string> Rows() const {
        // Relies on the three row controls having consecutive slot numbers.
        return {FieldText(PANEL_SEARCH_ROW_1), FieldText(PANEL_SEARCH_ROW_1 + 1), FieldText(PANEL_SEARCH_ROW_1 + 2)};
    }
    std::string Path(int i) const { return fglob->SearchPaths[i]; }
};

TEST_F(PathsOptions, DeleteRows) {
    SetPaths({"/a", "/b", "/c"});
    // A row's button acts on the path at scroll plus row minus one: with the scroll at 0, row 2
    // removes index 1, "/b", and "/c" moves down to index 1.
    EXPECT_EQ(Run("press \"Paths/Delete#2\""), 0);
    EXPECT_EQ(fglob->SearchPathCount, 2);
    EXPECT_EQ(Path(0), "/a");
    EXPECT_EQ(Path(1), "/c");
    for (int i = 2; i < SEARCH_PATH_SLOTS; ++i) EXPECT_EQ(Path(i), "(none)");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/a", "/c", "(none)"}));
    // A row beyond the last path changes nothing.
    EXPECT_EQ(Run("press \"Paths/Delete#3\""), 0);
    EXPECT_EQ(fglob->SearchPathCount, 2);
    // A path in use that reads "(none)" stays, and so does a slot past the
    // count that holds a path.
    SetPaths({"(none)", "/b"});
    // Slot 2 lies past the count of 2. Whether a row can be deleted is thus shown to depend on the
    // count, not on the text in the slot.
    std::snprintf(fglob->SearchPaths[2], MODE_PATH_SIZE, "%s", "/stale");
    EXPECT_EQ(Run("press \"Paths/Delete\""), 0);
    EXPECT_EQ(Run("press \"Paths/Delete#3\""), 0);
    EXPECT_EQ(fglob->SearchPathCount, 2);
    EXPECT_EQ(Path(2), "/stale");
    // The last slot: the rest moves up, slot 24 reads "(none)".
    std::vector<std::string> full;
    for (int i = 0; i < SEARCH_PATH_SLOTS; ++i) full.push_back("/p" + std::to_string(i));
    SetPaths(full);
    // With the scroll at 22, row 1 is slot 22. "/p22" goes, "/p23" and "/p24" move to slots 22 and
    // 23, and the scroll stays because 22 is still within its range.
    fglob->SearchPathScroll = 22;
    EXPECT_EQ(Run("press \"Paths/Delete#1\""), 0);
    EXPECT_EQ(fglob->SearchPathCount, 24);
    EXPECT_EQ(Path(22), "/p23");
    EXPECT_EQ(Path(24), "(none)");
    EXPECT_EQ(fglob->SearchPathScroll, 22);
}

TEST_F(PathsOptions, ScrollStaysWithin0And22) {
    SetPaths({"/a"});
    // More presses than there are positions, so the scroll has to stop at the limit instead of
    // running on; the same holds for the way back to 0.
    for (int i = 0; i < 30; ++i) Run("press D");
    EXPECT_EQ(fglob->SearchPathScroll, 22);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"(none)", "(none)", "(none)"}));
    for (int i = 0; i < 30; ++i) Run("press U");
    EXPECT_EQ(fglob->SearchPathScroll, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/a", "(none)", "(none)"}));
    // Another module wrote a scroll outside the rows: it is brought back
    // before any use.
    fglob->SearchPathScroll = 40;
    // 40 is brought back to 22 first, so the first row means slot 22. That is beyond the single
    // path, and "/a" is still there in the rows checked below.
    EXPECT_EQ(Run("press \"Paths/Delete\""), 0);
    EXPECT_EQ(fglob->SearchPathScroll, 22);
    fglob->SearchPathScroll = -7;
    EXPECT_EQ(Run("press U"), 0);
    EXPECT_EQ(fglob->SearchPathScroll, 0);
    // Typing into a row is not taken over.
    EXPECT_EQ(Run("type \"Paths/#2\" /typed"), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/a", "(none)", "(none)"}));
}

TEST_F(PathsOptions, AddSearchPath) {
    std::snprintf(fglob->LastSearchPathDir, MODE_PATH_SIZE, "%s", "/start/");
    std::snprintf(H()->ProjectDirectory, MODE_PATH_SIZE, "%s", "/project");
    std::vector<std::string> paths;
    // 24 paths leave just slot 24 free, so the next one added fills the list.
    for (int i = 0; i < 24; ++i) paths.push_back("/p" + std::to_string(i));
    SetPaths(paths);
    // The requester returns a directory with the placeholder name "(none)" behind it. The stored
    // path must lose both that name and the slash before it, leaving "/new/place".
    Answer("file /new/place/(none)");
    EXPECT_EQ(Output("press \"Add Search Path\""),
              (std::vector<std::string>{"requester \"Select Directory\" dir=/start/ name=(none)"}));
    EXPECT_EQ(fglob->SearchPathCount, 25);
    EXPECT_EQ(fglob->SearchPathScroll, 22);
    EXPECT_EQ(Path(24), "/new/place");
    EXPECT_STREQ(fglob->LastSearchPathDir, "/start/");
    // ProjectDirectory was written directly above, so the field can show it only because adding a
    // path refreshes this field too.
    EXPECT_EQ(FieldText(PANEL_PROJECT_FIELD), "/project");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/p22", "/p23", "/new/place"}));
    // The 26th is refused.
    host.boxes.clear();
    // Emptied so that the requester line of the first press cannot be taken for one of this press.
    // The limit has to be checked before a requester opens.
    host.output.clear();
    EXPECT_EQ(Run("press \"Add Search Path\""), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Error] You are limited to 25 search paths | Delete a path then try again."}));
    EXPECT_TRUE(Printed("requester").empty());
    // Cancelled: nothing.
    SetPaths({"/a"});
    Answer("cancel");
    Run("press \"Add Search Path\"");
    EXPECT_EQ(fglob->SearchPathCount, 1);
}

TEST_F(PathsOptions, LinkedMotionQueryNotice) {
    const struct {
        uint32_t mover;
        const char* first;
        const char* second;
    } cases[] = {
        {0, "no items", "them."},
        {1, "only the Camera", "it."},
        {2, "only Nulls", "them."},
        {3, "the Camera and Nulls", "them."},
        {7, "an undefined subset of items", "them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mover);
        fglob->LinkedMotionMover = c.mover;
        // The switch is set on first, so the first toggle turns the query off and brings the
        // notice; the second turns it on again without one.
        ControlSetNumber(Slot(PANEL_LINKED_MOTION_QUERY), CONTROL_VALUE, 1);
        host.boxes.clear();
        EXPECT_EQ(Run("toggle \"Linked Scenes Motion Query\""), 0);
        EXPECT_EQ(fglob->LinkedMotionQuery, 0u);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{
                               std::string("box [Info] When linked scenes are saved, ") + c.first +
                               " | will have the 'corvane_mover' motion plugin applied to " + c.second +
                               " | You may change this setting by re-activating this switch and | selecting a new "
                               "option when the Motion Plugin option panel | appears any time you save linked scenes."}));
        host.boxes.clear();
        EXPECT_EQ(Run("toggle \"Linked Scenes Motion Query\""), 0);
        EXPECT_EQ(fglob->LinkedMotionQuery, 1u);
        EXPECT_TRUE(host.boxes.empty());
    }
}

TEST_F(PathsOptions, SaveAbsolutePaths) {
    struct Case {
        uint32_t objects;
        std::vector<std::string> answers;
        // stored and notify are the settings afterwards, shown is the value left in the switch.
        // boxes counts questions and notices together: three accepted questions plus the closing
        // notice make 4, and loaded objects add one more question. A null last leaves the text of
        // the final box unchecked.
        uint32_t stored, shown, notify;
        size_t boxes;
        const char* last;
    };
    const Case cases[] = {
        {0, {"yes", "yes", "yes"}, 1, 1, 1, 4, "box [Info] Absolute path saving activated."},
        {0, {"yes", "no"}, 0, 0, 0, 2, "box [Action Confirmation] Are you ABSOLUTELY sure you want to use absolute "
                                      "file paths | when saving files from corvane?"},
        {0, {"no"}, 0, 0, 0, 1, nullptr},
        {2, {"no"}, 0, 0, 0, 1, nullptr},                       // objects loaded: asked first, refused
        {2, {"yes", "yes", "yes", "yes"}, 1, 1, 1, 5, "box [Info] Absolute path saving activated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.objects) + " " + std::to_string(c.answers.size()));
        fglob->UseAbsolutePaths = 0;
        fglob->AbsolutePathsNotify = 0;
        // Only the count is changed; no object is loaded for it.
        H()->ObjectCount = c.objects;
        ControlSetNumber(Slot(PANEL_ABSOLUTE_PATHS), CONTROL_VALUE, 0);
        host.boxes.clear();
        // A refused case may leave answers in the queue, and these would otherwise reply to the
        // next case's questions.
        host.answers.clear();
        for (const auto& a : c.answers) Answer(a);
        EXPECT_EQ(Run("toggle \"Save Absolute Paths\""), 0);
        EXPECT_EQ(fglob->UseAbsolutePaths, c.stored);
        // The toggle itself has already turned the switch on, so after a refusal the handler must
        // set it back to 0.
        EXPECT_EQ(Value(PANEL_ABSOLUTE_PATHS), c.shown);
        EXPECT_EQ(fglob->AbsolutePathsNotify, c.notify);
        std::vector<std::string> boxes = Boxes();
        EXPECT_EQ(boxes.size(), c.boxes);
        if (c.last && !boxes.empty()) {
            EXPECT_EQ(boxes.back(), c.last);
        }
        if (c.objects && !boxes.empty()) {
            EXPECT_EQ(boxes[0].rfind("box [Action Confirmation] Objects have already been loaded into the scene.", 0), 0u);
        }
    }
    // Off again: the notice only.
    H()->ObjectCount = 0;
    host.boxes.clear();
    EXPECT_EQ(Run("toggle \"Save Absolute Paths\""), 0);
    EXPECT_EQ(fglob->UseAbsolutePaths, 0u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Info] Absolute path saving deactivated."}));
}

TEST_F(PathsOptions, ItemNameFilteringAndThePlainSwitches) {
    sim::panels::DrawModePanel();  // the switches show the settings
    EXPECT_EQ(Value(PANEL_NAME_FILTER), 1);
    Answer("no");
    EXPECT_EQ(Run("toggle \"Item Name Filtering\""), 0);
    EXPECT_EQ(fglob->ItemNameFilter, 1u);
    EXPECT_EQ(Value(PANEL_NAME_FILTER), 1);
    EXPECT_EQ(Boxes().at(0).rfind("box [Action Confirmation] Deactivating this option will allow the use of any "
                                  "character | within item names",
                                  0),
              0u);
    EXPECT_EQ(ControlGetNumber(Slot(PANEL_FILTER_LWS), 41), 0);
    // The same question again, now accepted: the setting and its switch both go to 0, where the
    // refusal above left both at 1.
    Answer("yes");
    EXPECT_EQ(Run("toggle \"Item Name Filtering\""), 0);
    EXPECT_EQ(fglob->ItemNameFilter, 0u);
    EXPECT_EQ(Value(PANEL_NAME_FILTER), 0);
    EXPECT_EQ(Calls("qyControlSet 40 "), 2u);
    EXPECT_EQ(Calls("qyControlSet 41 "), 2u);
    EXPECT_EQ(Run("toggle \"Item Name Filtering\""), 0);
    EXPECT_EQ(fglob->ItemNameFilter, 1u);

    const struct {
        const char* control;
        // A pointer to member lets one loop check each switch against its own field of fglob.
        uint32_t ModeGlobals::*setting;
    } plain[] = {{"Auto Project Directory Scan", &ModeGlobals::AutoProjectScan},
                 {"Filter LightWave Scene Names", &ModeGlobals::NameFilterLWS},
                 {"Filter corvane Scene Names", &ModeGlobals::NameFilterQYS},
                 {"Project File Query", &ModeGlobals::ProjectQuery},
                 {"Save Images To Project File", &ModeGlobals::ProjectImageSave},
                 {"Display Scene Status Panel", &ModeGlobals::DisplayScenePanel}};
    for (const auto& p : plain) {
        SCOPED_TRACE(p.control);
        // The starting value is not assumed, only that the toggle inverts it and stores exactly 0
        // or 1.
        const uint32_t before = fglob->*p.setting;
        EXPECT_EQ(Run(std::string("toggle \"") + p.control + "\""), 0);
        EXPECT_EQ(fglob->*p.setting, before ? 0u : 1u);
    }
    // The loop has just toggled DisplayScenePanel, so this shows that the host's stored value
    // followed the change.
    EXPECT_EQ(host.Int("iLoad_History"), static_cast<int32_t>(fglob->DisplayScenePanel));

    // The popup: 0 to 2 only.
    EXPECT_EQ(Run("pick \"Save Linked Scenes As\" 2"), 0);
    EXPECT_EQ(fglob->LinkedLWSceneSaveType, 2u);
    ControlSetNumber(Slot(PANEL_LINKED_SAVE_TYPE), CONTROL_VALUE, 5);
    // The handler is called directly with 5 already in the control, to test its own range check
    // rather than the host's handling of a pick. The earlier choice of 2 must remain.
    LinkedLWSceneSaveTypePopup(Slot(PANEL_LINKED_SAVE_TYPE), nullptr, 0);
    EXPECT_EQ(fglob->LinkedLWSceneSaveType, 2u);

    // Drawing the block sets the switches from the settings, in order.
    fglob->ProjectImageSave = 0;
    fglob->AutoProjectScan = 1;
    // Cleared so that the calls compared below come from this draw alone.
    host.calls.clear();
    sim::panels::DrawModePanel();
    EXPECT_EQ(Value(PANEL_IMAGE_SAVE), 0);
    EXPECT_EQ(Value(PANEL_AUTO_PROJECT_SCAN), 1);
    const int32_t order[] = {PANEL_SCENE_STATUS, PANEL_FILTER_LWS,        PANEL_FILTER_QYS,
                             PANEL_NAME_FILTER,  PANEL_LINKED_MOTION_QUERY, PANEL_ABSOLUTE_PATHS,
                             PANEL_AUTO_PROJECT_SCAN, PANEL_PROJECT_QUERY, PANEL_IMAGE_SAVE};
    std::vector<std::string> expected, seen;
    for (int32_t slot : order) {
        char prefix[64];
        // The space after the handle ends the prefix, so one handle cannot match another that
        // merely begins with the same digits.
        std::snprintf(prefix, sizeof prefix, "qyControlSet 10 0x%llx ",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Slot(slot))));
        expected.push_back(prefix);
    }
    // The matches are collected in the order of the calls, so a switch that is skipped, set twice
    // or set out of turn makes the lists differ.
    for (const std::string& call : host.calls)
        for (const std::string& prefix : expected)
            if (call.rfind(prefix, 0) == 0) seen.push_back(prefix);
    EXPECT_EQ(seen, expected);
    // The published setter shows the setting in its switch.
    fglob->ProjectImageSave = 1;
    // The setter is looked up by name and cast to a function without arguments, so it must read
    // the new value from the settings. The check for null has to stop the test before the call.
    auto set = reinterpret_cast<void (*)()>(host.ModeGlobal("SetProjectImageSave"));
    ASSERT_NE(set, nullptr);
    set();
    EXPECT_EQ(Value(PANEL_IMAGE_SAVE), 1);
}

}  // namespace
