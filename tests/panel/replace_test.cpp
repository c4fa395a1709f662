// The Multiply Items block: Clone, Mirror and Replace (every item loaded
// from the same file, layers, Nulls, failures).
#include <cstring>
#include "host/arg.h"
#include "panel_fixture.h"

namespace {

// What the replacement notifications carried: per call, the code and the
// name or object in the event's argument list.
std::vector<std::string> gNotices;
// The handler that SetUp found in NotifyModes. It may be null, so RecordingNotify tests it before
// calling on.
void (*gRealNotify)(void*, void*, int32_t, uint64_t) = nullptr;

// Stands in for NotifyModes during a test: it notes the replacement events and then passes every
// call on unchanged, so the program behaves as it would without the recorder.
void RecordingNotify(void* context, void* item, int32_t slot, uint64_t code) {
    const auto* event = static_cast<const HostEvent*>(context);
    // The context may be null, and an event may come without an argument list; such calls are
    // passed on but not recorded.
    const auto* list = event ? static_cast<const HostArgList*>(event->Word[HOST_EVENT_DETAIL_WORD]) : nullptr;
    if (slot == 11 && list && list->Args && (code == 0x10000 || code == 0x10)) {
        void* value = nullptr;
        // The argument's value field holds the bytes of a pointer, so the pointer is copied out
        // rather than read through a cast.
        std::memcpy(&value, list->Args->Value, sizeof value);
        // A string argument points at text, the other kind at an object record. Both are turned
        // into a std::string during the call, so later renames cannot alter a recorded notice.
        std::string what = list->Args->Type == QY_ARG_STRING ? static_cast<const char*>(value)
                                                               : std::string(static_cast<ObjectRecord*>(value)->Name);
        gNotices.push_back((code == 0x10 ? "renamed from " : "replaced ") + what + " -> " +
                           static_cast<ObjectRecord*>(item)->Name);
    }
    if (gRealNotify) gRealNotify(context, item, slot, code);
}

class Replace : public PanelTest {
protected:
    std::string box, cube;
    void SetUp() override {
        PanelTest::SetUp();
        box = Box();
        cube = Write("cube.tob", "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 1 1 0\nPoint 0 1 0\n"
                                 "Polygon 0 1 2\nPolygon 0 2 3\n");
        gNotices.clear();
        // The old handler must be saved before the recorder is installed; in the other order the
        // recorder would call itself without end.
        gRealNotify = NotifyModes;
        NotifyModes = RecordingNotify;
    }
    void TearDown() override {
        NotifyModes = gRealNotify;
        PanelTest::TearDown();
    }
    // Loads a file at the end of the scene and returns the last item, or null for an empty scene.
    // A layer answer has to be queued before the load that asks for it. A failed load is only
    // reported, and the item returned is then an older one.
    ObjectRecord* Load(const std::string& path, const std::string& layerAnswer = "") {
        if (!layerAnswer.empty()) Answer(layerAnswer);
        EXPECT_EQ(LoadUniversal(path.c_str(), LOAD_AT_END, 0), 1);
        ObjectRecord* last = First();
        while (last && last->Next) last = last->Next;
        return last;
    }
    size_t Requesters() const { return Printed("requester \"Replace File\"").size(); }
    // An item without geometry counts as having no points.
    static uint32_t Points(const ObjectRecord* o) { return o->Geometry ? o->Geometry->PointCount : 0; }
};

TEST_F(Replace, CloneAndMirror) {
    EXPECT_EQ(Run("press Clone"), 0);
    EXPECT_EQ(Run("press Mirror"), 0);
    EXPECT_EQ(CallsStartingWith("PerformObjectCopy"),
              (std::vector<std::string>{"PerformObjectCopy 1 0 0", "PerformObjectCopy 1 1 553"}));
    EXPECT_EQ(Calls("UpdateQYInterface 0x2c020"), 2u);
}

TEST_F(Replace, ThreeItemsOfOneFile) {
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "OK" : "CANCEL");
        // Each pass needs a scene holding just its own three items, or the count in the question
        // would be wrong.
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
        ObjectRecord* a = Load(box);
        ObjectRecord* b = Load(box);
        AddNull("Between", false);
        ObjectRecord* c = Load(box);
        // The middle item is selected, so the order of the notices can show that the selection is
        // handled before the items around it.
        SetCurrentObject(b);
        const uint32_t points = H()->PointTotal, polygons = H()->PolygonTotal;
        host.output.clear();
        host.boxes.clear();
        host.calls.clear();
        gNotices.clear();
        // Answers are queued in the order the questions come: first the confirmation, then the
        // file requester.
        Answer(all ? "ok" : "cancel");
        Answer("file " + cube);
        EXPECT_EQ(Run("press Replace"), 0);
        EXPECT_EQ(Boxes().at(0), "box [Action Confirmation] Multiple instances (3) of the same object found.  Would "
                                 "you like to replace them all? | Click OK to replace all instances.  Click CANCEL to "
                                 "replace only the selected object");
        // One file choice serves all the instances.
        EXPECT_EQ(Requesters(), 1u);
        const int replaced = all ? 3 : 1;
        EXPECT_STREQ(b->Path, cube.c_str());
        EXPECT_STREQ(a->Path, (all ? cube : box).c_str());
        EXPECT_STREQ(c->Path, (all ? cube : box).c_str());
        EXPECT_EQ(Points(b), 4u);
        // Each replacement swaps 3 points for 4 and so adds one: the total grows by 3 after OK and
        // by 1 after CANCEL.
        EXPECT_EQ(H()->PointTotal, points + replaced);
        EXPECT_EQ(H()->PolygonTotal, polygons + replaced);
        // Each entry's notices carry its own former name and object.
        std::vector<std::string> expected;
        // The selected item comes first, then the others in scene order. The names are read after
        // the run, so a match also requires that the items kept their names.
        for (ObjectRecord* o : all ? std::vector<ObjectRecord*>{b, a, c} : std::vector<ObjectRecord*>{b}) {
            expected.push_back(std::string("replaced ") + o->Name + " -> " + o->Name);
            expected.push_back(std::string("renamed from ") + o->Name + " -> " + o->Name);
        }
        EXPECT_EQ(gNotices, expected);
        EXPECT_EQ(Calls("NotifyObject"), static_cast<size_t>(replaced));
        EXPECT_EQ(Calls("SetUpdateFlags"), static_cast<size_t>(replaced));
        EXPECT_EQ(CallsStartingWith("UpdateQYInterface").back(), "UpdateQYInterface 0x20");
        EXPECT_EQ(std::string(fglob->LastLoadDir), dir);
        ExpectWhole();
    }
}

TEST_F(Replace, MixedLayersAreChosenByName) {
    std::string robot = Write("robot.tob", "TEXTOBJECT 1\nLayer 1 Body\nPoint 0 0 0\nLayer 2 Arm\nPoint 1 1 1\n");
    std::string robot2 = Write("robot2.tob", "TEXTOBJECT 1\nLayer 1 Leg\nPoint 0 0 0\nLayer 2 Body\nPoint 0 0 0\n"
                                             "Point 1 0 0\nLayer 3 Arm\nPoint 0 0 0\nPoint 1 0 0\nPoint 2 0 0\n");
    // In this dialog choice 1 gives Body and choice 2 gives Arm, while in the replacement dialog
    // further down choice 0 is already the first layer.
    ObjectRecord* body = Load(robot, "choice 1");
    ObjectRecord* arm = Load(robot, "choice 2");
    ASSERT_STREQ(body->Name, "Body");
    ASSERT_STREQ(arm->Name, "Arm");
    SetCurrentObject(body);
    host.output.clear();
    Answer("ok");
    Answer("file " + robot2);
    EXPECT_EQ(Run("press Replace"), 0);
    EXPECT_TRUE(Printed("dialog").empty());  // each name is in a layer's name
    // Body is layer 1 in the old file and layer 2 in the new one. Matching by number would give it
    // Leg's single point; matching by name gives it 2, and Arm 3.
    EXPECT_EQ(Points(body), 2u);
    EXPECT_EQ(Points(arm), 3u);
    // A name no layer's name is part of: asked, its name in the title.
    QY_ObjectRename(arm, "Thing");
    SetCurrentObject(body);
    host.output.clear();
    Answer("ok");
    Answer("file " + robot2);
    // Only the renamed item uses this answer, since Body still finds its layer by name.
    Answer("choice 0");
    EXPECT_EQ(Run("press Replace"), 0);
    EXPECT_EQ(Printed("dialog \"Select Replacement for Thing\": ").size(), 1u);
    EXPECT_EQ(Points(arm), 1u);  // Leg, the first entry
}

TEST_F(Replace, ANullBecomesAnObject) {
    ObjectRecord* master = AddNull("Master");
    ObjectRecord* spot = AddNull("Spot");
    // The Null is made an instance by hand, so that the replacement has a link to its master to
    // undo.
    spot->Flags |= OBJECT_FLAG_IS_INSTANCE;
    spot->Master = master;
    const uint32_t nulls = H()->NullCount, objects = H()->ObjectCount, points = H()->PointTotal;
    // No confirmation is answered here, only the file requester. The press acts on the current
    // item, which has to be Spot after the two AddNull calls.
    Answer("file " + box);
    EXPECT_EQ(Run("press \"Replace (Keep Surfaces)\""), 0);
    EXPECT_EQ(spot->Type, OBJECT_GEOMETRIC);
    // Spot moves from one counter to the other; Master remains a Null.
    EXPECT_EQ(H()->NullCount, nulls - 1);
    EXPECT_EQ(H()->ObjectCount, objects + 1);
    EXPECT_EQ(H()->PointTotal, points + 3);
    EXPECT_EQ(spot->Master, nullptr);
    EXPECT_EQ(spot->Flags & OBJECT_FLAG_IS_INSTANCE, 0u);
    EXPECT_EQ(Calls("RemoveDependent Spot Master 13"), 1u);
    EXPECT_EQ(Calls("qyProxySet Spot - 0"), 1u);
    EXPECT_EQ(spot->Exclusive->Owner, nullptr);
    EXPECT_EQ(gNotices, (std::vector<std::string>{"replaced Spot -> Spot", "renamed from Spot -> Spot"}));
    EXPECT_STREQ(spot->Path, box.c_str());
}

TEST_F(Replace, CancelledRequesterAndFailedLoad) {
    ObjectRecord* a = Load(box);
    SetCurrentObject(a);
    host.calls.clear();
    // With a single item of this file there is no confirmation, so this answer goes to the file
    // requester.
    Answer("cancel");
    EXPECT_EQ(Run("press Replace"), 0);
    EXPECT_STREQ(a->Path, box.c_str());
    // The interface is refreshed once even when the requester is cancelled.
    EXPECT_EQ(Calls("UpdateQYInterface 0x20"), 1u);
    EXPECT_TRUE(gNotices.empty());

    // A load that gives nothing: reported, name, counters and notices left.
    const uint32_t points = H()->PointTotal;
    std::string broken = Write("broken.tob", "not an object\n");
    host.boxes.clear();
    Answer("file " + broken);
    EXPECT_EQ(Run("press Replace"), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Error reading file. | " + broken}));
    EXPECT_EQ(H()->PointTotal, points);
    EXPECT_TRUE(gNotices.empty());
    // The call log was last cleared before the cancelled press, so this covers both that run and
    // the failed load.
    EXPECT_EQ(Calls("NotifyObject"), 0u);
    // A selection of a folder and names: its first path is loaded.
    Answer("file " + dir + " cube.tob box.tob");
    EXPECT_EQ(Run("press Replace"), 0);
    EXPECT_STREQ(a->Path, cube.c_str());
    // Without a current item nothing is asked.
    H()->CurrentItem = nullptr;
    host.output.clear();
    EXPECT_EQ(ReplaceButtonFunction(0), 0);
    EXPECT_EQ(Requesters(), 0u);
}

// Marks the object with a flag bit, which lets the test see that the owner's callback ran.
void ReleaseOwner(ObjectRecord* object, ExclusiveOwner*) { object->Flags |= 0x40000000u; }

TEST_F(Replace, OneLayerFileAndASecondKindOfObject) {
    ObjectRecord* a = Load(box);
    a->Type = OBJECT_GEOMETRIC2;
    // The owner lives on this test's stack, so the item must not point to it once the test
    // returns; the check for a null Owner below covers that.
    ExclusiveOwner owner{ReleaseOwner};
    a->Exclusive->Owner = &owner;
    SetCurrentObject(a);
    std::string single = Write("single.tob", "TEXTOBJECT 1\nLayer 4 Only\nPoint 0 0 0\nPoint 1 0 0\n");
    host.calls.clear();
    Answer("file " + single);
    EXPECT_EQ(Run("press Replace"), 0);
    EXPECT_TRUE(Printed("dialog").empty());  // one layer: nothing to choose
    EXPECT_EQ(a->Type, OBJECT_GEOMETRIC);
    EXPECT_EQ(a->Flags & 0x40000000u, 0x40000000u);
    EXPECT_EQ(a->Exclusive->Owner, nullptr);
    std::vector<std::string> refresh = CallsStartingWith("UpdateQYInterface");
    // Stops the test here if there are too few entries, because the next two lines index into the
    // list.
    ASSERT_GE(refresh.size(), 2u);
    EXPECT_EQ(refresh[0], "UpdateQYInterface 0x80");
    EXPECT_EQ(refresh[1], "UpdateQYInterface 0x100");
    EXPECT_EQ(Points(a), 2u);
    // Here the item takes the name of the file's only layer.
    EXPECT_STREQ(a->Name, "Only");
}

}  // namespace
