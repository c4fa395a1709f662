// The choice dialogs: their panels as the host records them, the answers,
// and what each gives back.
#include "fixture.h"
#include "hostsim/sim_panels.h"
#include "mode/host_names.h"
#include "ui/dialogs.h"
#include "ui/layer_choice.h"

namespace {

// Runs each choice dialog against the simulated host and checks its recorded panel, its return
// value and what it writes to its output arguments. Run("answer ...") queues a reply before the
// dialog opens; the host then prints the entries and the outcome to host.output, from which Dialog
// picks out one panel. Output arguments start at values such as 99 or 9, so a cancelled dialog can
// be seen to leave them alone. Later tests replace host functions to send odd values or keys, and
// NoPanels takes panel creation away.
class DialogsTest : public LoadingTest {
protected:
    // Collects from the opening line through the closing line, which begins with the same title
    // and a colon. Only the first panel of that title is returned, so tests empty host.output
    // before opening it again. An unknown title gives an empty list.
    std::vector<std::string> Dialog(const std::string& title) const {
        std::vector<std::string> lines;
        bool in = false;
        for (const auto& l : host.output) {
            if (l == "dialog \"" + title + "\"") in = true;
            if (in) lines.push_back(l);
            if (in && l.rfind("dialog \"" + title + "\": ", 0) == 0) break;
        }
        return lines;
    }
    ObjectRecord* Item(const char* name, uint32_t type) {
        ObjectRecord* o = nullptr;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(QY_ObjectAdd(&o, type), 1);
        QY_ObjectNullSet(o);
        QY_ObjectRename(o, name);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        return o;
    }
};

LayerRecord Layer(int16_t index, int16_t number, const char* name) {
    LayerRecord l{};
    l.index = index;
    l.number = number;
    // The record keeps the pointer itself, so the text must outlive it; string literals do.
    l.name = const_cast<char*>(name);
    l.parent = -1;
    return l;
}

TEST_F(DialogsTest, SelectLayerListsTheLayersAndGivesTheChosenIndex) {
    // Index, number and position differ on purpose, so the test shows that the index field is what
    // comes back.
    LayerRecord layers[] = {Layer(4, 1, "Body"), Layer(2, 2, nullptr), Layer(7, 5, "Arm")};
    int32_t layer = 99;
    ASSERT_EQ(Run("answer ok"), 0);
    EXPECT_EQ(SelectLayerDialog(3, layers, &layer, 1), 1);
    // The preset entry is Load All Layers, which is reported as -1.
    EXPECT_EQ(layer, -1);
    EXPECT_EQ(Dialog("Select Layer"),
              (std::vector<std::string>{"dialog \"Select Layer\"", "  0 Load All Layers *", "  1 (1)  'Body'",
                                        "  2 (2)  (unnamed)", "  3 (5)  'Arm'", "dialog \"Select Layer\": OK"}));
    // Offering all layers moves the others down by one: choice 2 then means the second layer,
    // index 2, and otherwise the third, index 7. Choice 3 without that entry is past the end and
    // cancels, as does a reply that is not meant for a panel.
    const struct {
        const char* answer;
        int32_t offerAll;
        int32_t result;
        int32_t layer;
    } cases[] = {
        {"choice 2", 1, 1, 2}, {"choice 3", 1, 1, 7}, {"choice 0", 0, 1, 4},   {"choice 2", 0, 1, 7},
        {"cancel", 1, 0, 99},  {"choice 3", 0, 0, 99}, {"yes", 1, 0, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Keeps a reply left by one case from being taken by the next.
        host.answers.clear();
        layer = 99;
        ASSERT_EQ(Run(std::string("answer ") + c.answer), 0);
        EXPECT_EQ(SelectLayerDialog(3, layers, &layer, c.offerAll), c.result);
        EXPECT_EQ(layer, c.layer);
    }
    EXPECT_EQ(host.output.back(), "dialog \"Select Layer\": no answer, cancelled");
    host.answers.clear();
    // The labels and their array are released when the dialog returns.
    size_t before = host.LiveBlocks();
    ASSERT_EQ(Run("answer ok"), 0);
    SelectLayerDialog(3, layers, &layer, 0);
    EXPECT_EQ(host.LiveBlocks(), before);
}

TEST_F(DialogsTest, TheLayerPanelAsBuilt) {
    LayerRecord layers[] = {Layer(0, 1, "A"), Layer(1, 2, "B")};
    host.calls.clear();
    int32_t layer = 0;
    // The result is ignored; this test looks only at the calls that build the panel.
    SelectLayerDialog(2, layers, &layer, 0);
    EXPECT_EQ(CallsStartingWith("qyPanelCreate"),
              (std::vector<std::string>{"qyPanelCreate Select Layer 320x200 flags=0x43"}));
    EXPECT_EQ(CallsStartingWith("qySectionCreate"), (std::vector<std::string>{"qySectionCreate __LayerStatus __Accept"}));
    EXPECT_EQ(CallsStartingWith("qyPortCreate"),
              (std::vector<std::string>{"qyPortCreate ViewControlPanel __LayerStatus _LayerStatus"}));
    EXPECT_EQ(CallsStartingWith("qyBlockCreate"),
              (std::vector<std::string>{"qyBlockCreate Block \" \" 0x20", "qyBlockCreate Block \" \" 0x60"}));
    EXPECT_EQ(CallsStartingWith("qyControlCreate"),
              (std::vector<std::string>{"qyControlCreate AreaText \"\"", "qyControlCreate Popup \"\"",
                                        "qyControlCreate Button \"OK\"", "qyControlCreate Button \"Cancel\""}));
    EXPECT_EQ(CallsStartingWith("qyBlockSet"), (std::vector<std::string>{"qyBlockSet 4100 4"}));
    EXPECT_EQ(Calls("qySectionComponentAlign 1"), 1u);
    EXPECT_EQ(Calls("qySectionComponentAlign 2"), 1u);
    EXPECT_EQ(Calls("wpControlSet 6"), 1u);
}

TEST_F(DialogsTest, TheReplacementTitleHoldsTheName) {
    LayerRecord layers[] = {Layer(0, 1, "A"), Layer(1, 2, "B")};
    int32_t layer = 0;
    SelectReplacementLayerDialog("Robot", 2, layers, &layer, 0);
    // Four lines: the opening, two layers and the closing.
    EXPECT_EQ(Dialog("Select Replacement for Robot").size(), 4u);
    std::string name(200, 'n');
    // The capital marks the start of the name, so the check below can tell the first 127
    // characters from any other stretch. With a name this long the title is the cut name alone,
    // without the words before it.
    name[0] = 'N';
    SelectReplacementLayerDialog(name.c_str(), 2, layers, &layer, 0);
    EXPECT_EQ(Dialog(name.substr(0, 127)).size(), 4u);
    // By name: a layer whose name occurs in the text is taken without a dialog.
    std::string file = Write("ab.tob", "TEXTOBJECT 1\nLayer 2 Wheel\nLayer 1 Axle\n");
    host.output.clear();
    EXPECT_EQ(ChooseLayerByName("Front_Wheel_2", file.c_str(), &layer, 0), 1);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(ChooseLayerByName("Axle and Wheel", file.c_str(), &layer, 0), 1);
    EXPECT_EQ(layer, 1);  // the first in number order
    EXPECT_TRUE(host.output.empty());
    ASSERT_EQ(Run("answer choice 1"), 0);
    EXPECT_EQ(ChooseLayerByName("Chassis", file.c_str(), &layer, 0), 1);
    // Choice 1 is Wheel, second by number but first in the file, hence index 0.
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(Dialog("Select Replacement for Chassis").size(), 4u);
}

TEST_F(DialogsTest, AppendSceneAsksUnlessOnlyTheDefaultCameraIsThere) {
    int32_t choice = 9;
    ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL | CLEAR_ADD_CAMERA);
    host.output.clear();
    // With only the default camera present it gives replace at once and opens no panel.
    EXPECT_EQ(AppendSceneDialog(&choice), 1);
    EXPECT_EQ(choice, 0);
    EXPECT_TRUE(host.output.empty());
    Item("More", OBJECT_NULL);
    ASSERT_EQ(Run("answer choice 1"), 0);
    EXPECT_EQ(AppendSceneDialog(&choice), 1);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(Dialog("Append Scene"),
              (std::vector<std::string>{"dialog \"Append Scene\"", "  0 Replace Current Scene *",
                                        "  1 Append Current Scene", "  2 Merge With Current Scene",
                                        "dialog \"Append Scene\": choice 1, OK"}));
    // The choice starts at replace each time.
    host.output.clear();
    ASSERT_EQ(Run("answer ok"), 0);
    EXPECT_EQ(AppendSceneDialog(&choice), 1);
    EXPECT_EQ(choice, 0);
    // Limiting the threads takes the merge entry away, which leaves two entries between the
    // opening and closing lines.
    host.Int("iLimitThreads") = 1;
    host.output.clear();
    ASSERT_EQ(Run("answer cancel"), 0);
    choice = 9;
    EXPECT_EQ(AppendSceneDialog(&choice), 0);
    EXPECT_EQ(choice, 9);
    EXPECT_EQ(Dialog("Append Scene").size(), 4u);  // no merge entry
}

TEST_F(DialogsTest, HostConnectListsObjectsWithCheckMarks) {
    EXPECT_EQ(HostConnectWindow(nullptr, 0), 1);
    ObjectRecord* a = Item("A", OBJECT_GEOMETRIC);
    Item("N", OBJECT_NULL);
    // The null between A and B is not listed, so B is entry 1 and not 2.
    ObjectRecord* b = Item("B", OBJECT_GEOMETRIC2);
    HierarchyListEntry* list = nullptr;
    uint32_t count = GetHierarchyList(First(), &list);
    host.calls.clear();
    host.output.clear();
    ASSERT_EQ(Run("answer check 1"), 0);
    // Both entries start checked, and the reply leaves just entry 1 checked. The result is stored
    // as a flag on the objects, so A must lose the flag and B keep it.
    EXPECT_EQ(HostConnectWindow(list, static_cast<int32_t>(count)), 1);
    EXPECT_EQ(Dialog("Select Objects To Connect to Host"),
              (std::vector<std::string>{"dialog \"Select Objects To Connect to Host\"", "  0 [x] A", "  1 [x] B",
                                        "dialog \"Select Objects To Connect to Host\": checked 1, OK"}));
    EXPECT_EQ(a->Flags & OBJECT_FLAG_CONNECT_PICKED, 0u);
    EXPECT_EQ(b->Flags & OBJECT_FLAG_CONNECT_PICKED, OBJECT_FLAG_CONNECT_PICKED);
    EXPECT_EQ(CallsStartingWith("qyDrawBitmap")[0], "qyDrawBitmap 4,13 12x12 18003C007C00FC006600060003000300018001C000E00070");
    // The colour is set once for each bitmap drawn.
    EXPECT_EQ(Calls("wpDrawColor 15"), Calls("qyDrawBitmap"));
    EXPECT_EQ(Calls("qyListItemDeleteAll"), 1u);
    ASSERT_EQ(Run("answer cancel"), 0);
    EXPECT_EQ(HostConnectWindow(list, static_cast<int32_t>(count)), 0);
    ASSERT_EQ(Run("answer check 5"), 0);
    // A reply naming an entry that does not exist cancels the dialog.
    EXPECT_EQ(HostConnectWindow(list, static_cast<int32_t>(count)), 0);
    EXPECT_EQ(host.output.back(), "dialog \"Select Objects To Connect to Host\": no entry 5, cancelled");
    // The list is freed before the same pointer is filled again below.
    FreeHierarchyList(&list);
    // Only nulls: an empty list.
    ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
    Item("N", OBJECT_NULL);
    count = GetHierarchyList(First(), &list);
    host.output.clear();
    ASSERT_EQ(Run("answer ok"), 0);
    EXPECT_EQ(HostConnectWindow(list, static_cast<int32_t>(count)), 1);
    // The panel still opens, with nothing between its opening and closing lines, and OK is
    // accepted.
    EXPECT_EQ(Dialog("Select Objects To Connect to Host").size(), 2u);
    FreeHierarchyList(&list);
}

TEST_F(DialogsTest, SCOMessageOffersTheObjectSavers) {
    FileIOServer* server = nullptr;
    host.output.clear();
    fglob->ProjDirObjFormat = 2;  // as many as there are savers: the first
    ASSERT_EQ(Run("answer ok"), 0);
    EXPECT_EQ(SCOMessage(&server), 1);
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server->Name, "corvane Object");
    EXPECT_EQ(Dialog("Select Object Export Format"),
              (std::vector<std::string>{"dialog \"Select Object Export Format\"", "  0 corvane Object *",
                                        "  1 Text Object", "dialog \"Select Object Export Format\": OK"}));
    ASSERT_EQ(Run("answer choice 1"), 0);
    EXPECT_EQ(SCOMessage(&server), 1);
    EXPECT_STREQ(server->Name, "Text Object");
    // The accepted entry is remembered as the preferred format.
    EXPECT_EQ(fglob->ProjDirObjFormat, 1u);
    ASSERT_EQ(Run("answer cancel"), 0);
    // Set back to null so that a cancelled dialog can be seen not to choose a saver.
    server = nullptr;
    EXPECT_EQ(SCOMessage(&server), 0);
    EXPECT_EQ(server, nullptr);
}

// Replaces the host's control query and reports 7 as the chosen entry. The dialogs below have
// three and two entries, so 7 lies outside both.
int64_t SevenValue(int64_t property, void* control, ...) { return property == 10 && control ? 7 : 0; }

// A choice the host reports outside the entries counts as a cancel.
TEST_F(DialogsTest, AChoiceOutsideTheEntriesCountsAsCancelled) {
    LayerRecord layers[] = {Layer(0, 1, "A"), Layer(1, 2, "B")};
    qyControlGet = &SevenValue;
    int32_t layer = 99;
    ASSERT_EQ(Run("answer choice 1"), 0);
    EXPECT_EQ(SelectLayerDialog(2, layers, &layer, 1), 0);
    EXPECT_EQ(layer, 99);
    FileIOServer* server = nullptr;
    ASSERT_EQ(Run("answer choice 1"), 0);
    EXPECT_EQ(SCOMessage(&server), 0);
    EXPECT_EQ(fglob->ProjDirObjFormat, 0u);  // not remembered either
}

// A panel the host hands Enter or Escape.
uint64_t gKey = 0;
// Global, so the panel outlives the dialog and its flags can still be read at the end of the test.
HostPanel gKeyPanel{};
int64_t KeyPanel(HostPanel** record, const char*, ControlCallback callback, int64_t, int64_t, int64_t, int64_t,
                 int64_t) {
    *record = &gKeyPanel;
    // The events come in the order the dialog code relies on: build, layout, then the key, all
    // before the create call returns.
    callback(&gKeyPanel, nullptr, PANEL_EVENT_BUILD);
    callback(&gKeyPanel, nullptr, PANEL_EVENT_LAYOUT);
    callback(&gKeyPanel, nullptr, gKey);
    return 1;
}

TEST_F(DialogsTest, EnterAndEscape) {
    host.AddFunction("qyPanelCreate", &KeyPanel);
    LayerRecord layers[] = {Layer(3, 1, "A"), Layer(1, 2, "B")};
    int32_t layer = 99;
    gKey = PANEL_EVENT_ENTER;
    EXPECT_EQ(SelectLayerDialog(2, layers, &layer, 0), 1);
    // Enter takes the preset entry, here the first layer, whose index is 3.
    EXPECT_EQ(layer, 3);
    gKey = PANEL_EVENT_ESCAPE;
    EXPECT_EQ(SelectLayerDialog(2, layers, &layer, 0), 0);
    int32_t choice = 5;
    // With objects in the scene the append dialog has to ask. The key is still Escape for the
    // first call and Enter for the second.
    Item("X", OBJECT_NULL);
    Item("Y", OBJECT_NULL);
    EXPECT_EQ(AppendSceneDialog(&choice), 0);
    gKey = PANEL_EVENT_ENTER;
    EXPECT_EQ(AppendSceneDialog(&choice), 1);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(gKeyPanel.Flags & 1, 1u);
}

int32_t gLoadResult = 0;
// Takes the place of the scene loader: it adds its lines to the history and returns whatever the
// test has put in gLoadResult.
int32_t StatusLoad(const char*, uint32_t, LoadHistory* history, int64_t, int64_t) {
    // Ten lines: the panel shows the last eight.
    auto add = reinterpret_cast<int32_t (*)(LoadHistory*, const char*)>(sim::Host::Get().ModeGlobal("LoadHistoryAddLine"));
    for (int i = 1; i <= 10; ++i) add(history, ("line " + std::to_string(i)).c_str());
    return gLoadResult;
}

TEST_F(DialogsTest, SceneStatusShowsTheLastLinesWhileTheSceneLoads) {
    LoadHistory history{};
    host.Int("iLoad_History") = 1;
    host.output.clear();
    gLoadResult = 0;
    // The loader's own result is passed through: 0 here and 1 in the second run.
    EXPECT_EQ(SceneStatusRun("x", 0, &history, StatusLoad), 0);
    std::vector<std::string> expected = {"dialog \"Scene Status\" (open)", "dialog \"Scene Status\" closed"};
    for (int i = 3; i <= 10; ++i) expected.push_back("  line " + std::to_string(i));
    EXPECT_EQ(host.output, expected);
    EXPECT_EQ(H()->CurrentPanel, H()->MainPanel);
    EXPECT_EQ(SceneStatusPanel(), nullptr);
    // The text: the eight lines, each followed by a line feed.
    for (int32_t i = 0; i < history.Count; ++i) HostFreeBlock(history.Lines[i]);
    // The array goes last, because the loop above still reads the line pointers from it.
    HostFreeBlock(history.Lines);
    // Clears the freed pointers and the count, so the next run starts a new list.
    history = LoadHistory{};
    host.calls.clear();
    gLoadResult = 1;
    EXPECT_EQ(SceneStatusRun("x", 0, &history, StatusLoad), 1);
    // Closed: the display does nothing.
    host.calls.clear();
    LoadHistoryDisplay(0, &history);
    EXPECT_EQ(Calls("qyControlSet"), 0u);
    for (int32_t i = 0; i < history.Count; ++i) HostFreeBlock(history.Lines[i]);
    HostFreeBlock(history.Lines);
}

class NoPanels : public DialogsTest {
    // Leaves qyPanelCreate out of the host's functions, so no dialog can open in this test.
    void Prepare() override { host.without.insert("qyPanelCreate"); }
};

TEST_F(NoPanels, DialogsActAsCancelledAndScenesStillLoad) {
    LayerRecord layers[] = {Layer(0, 1, "A"), Layer(1, 2, "B")};
    int32_t layer = 99, choice = 9;
    ASSERT_EQ(Run("answer ok"), 0);
    EXPECT_EQ(SelectLayerDialog(2, layers, &layer, 0), 0);
    Item("X", OBJECT_GEOMETRIC);
    Item("Y", OBJECT_NULL);
    EXPECT_EQ(AppendSceneDialog(&choice), 0);
    FileIOServer* server = nullptr;
    EXPECT_EQ(SCOMessage(&server), 0);
    HierarchyListEntry* list = nullptr;
    uint32_t count = GetHierarchyList(First(), &list);
    EXPECT_EQ(HostConnectWindow(list, static_cast<int32_t>(count)), 0);
    FreeHierarchyList(&list);
    LoadHistory history{};
    gLoadResult = 1;
    EXPECT_EQ(SceneStatusRun("x", 0, &history, StatusLoad), 1);
    // The load runs and records its lines even though there is no panel to show them.
    EXPECT_EQ(history.Count, 10);
    for (int32_t i = 0; i < history.Count; ++i) HostFreeBlock(history.Lines[i]);
    HostFreeBlock(history.Lines);
    EXPECT_EQ(host.answers.size(), 1u);  // no dialog took the answer
    host.answers.clear();
}

}  // namespace
