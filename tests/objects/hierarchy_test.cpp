/*
 * Checks the functions that list, search, select, rename, dump and extend the object hierarchy,
 * along with item numbering and the bone tool's access record. Several tests call Scene() first to
 * build a small tree and then compare results with its pre-order. They work on the simulated
 * host's interface record, whose root nodes head the item and object chains, and on its log of
 * calls, read from a remembered position so that setup calls do not count. Objects made without
 * being linked into the scene belong to the test, which frees them itself.
 */
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "host/arg.h"
#include "objects_fixture.h"
#include "ui/item_template.h"

class Hierarchy : public ObjectsHost {
protected:
    // Null until Scene() has run, so a test must call it before using them.
    ObjectRecord *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
    // Builds A with the children A1 and A2, followed by B, which gives the pre-order indices A 0,
    // A1 1, A2 2 and B 3.
    void Scene() {
        a = Top("A");
        a1 = Child(a, "A1");
        a2 = Child(a, "A2");
        b = Top("B");
    }
    // Names come in the order of the item chain, not in the order of selection. Data is read for
    // selected items only, so each of those needs an object with a name.
    std::vector<std::string> Selected() {
        std::vector<std::string> names;
        for (HostItem* item = host.iface->ItemRoot.Next; item; item = item->Next)
            if (item->Selected) names.push_back(item->Data->Name);
        return names;
    }
    // Walks Next from the root node and so leaves out children. A nameless object is written as
    // "(none)", because a std::string cannot be built from a null pointer.
    std::vector<std::string> TopNames() {
        std::vector<std::string> names;
        for (auto* o = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next); o; o = o->Next)
            names.push_back(o->Name ? o->Name : "(none)");
        return names;
    }
};

TEST_F(Hierarchy, ListIsPreOrderWithAClosingEntry) {
    Scene();
    HierarchyListEntry* list = nullptr;
    ASSERT_EQ(GetHierarchyList(a, &list), 4u);
    ObjectRecord* expected[] = {a, a1, a2, b};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].Index, i);
        EXPECT_EQ(list[i].Object, expected[i]);
    }
    // The closing entry has the same index as the first one, so only its null Object marks the
    // end.
    EXPECT_EQ(list[4].Index, 0u);
    EXPECT_EQ(list[4].Object, nullptr);

    uint32_t index = 0;
    FindHierarchyMatch(list, 4, a2, &index);
    EXPECT_EQ(index, 2u);
    ObjectRecord* stranger = Make("Stranger");
    FindHierarchyMatch(list, 4, stranger, &index);
    // A miss overwrites the index with 0xFFFFFFFF instead of leaving the earlier 2 in place. An
    // empty count does the same, even for an object that is in the list.
    EXPECT_EQ(index, 0xFFFFFFFFu);
    FindHierarchyMatch(list, 0, a, &index);
    EXPECT_EQ(index, 0xFFFFFFFFu);

    ObjectRecord* found = stranger;
    // The return value is 0 even when the object is found, so only the pointer tells a hit from a
    // miss.
    EXPECT_EQ(GetObjectPointerFromIndex2(&found, list, 3), 0);
    EXPECT_EQ(found, b);
    // Index 4 is the closing entry, so the pointer is reset to null.
    GetObjectPointerFromIndex2(&found, list, 4);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindObjectPointerFromHList("A2", &found, list, 4), 1);
    EXPECT_EQ(found, a2);
    // A2 stands at index 2, and a count of 2 covers only entries 0 and 1.
    EXPECT_EQ(FindObjectPointerFromHList("A2", &found, list, 2), 0);
    FreeHierarchyList(&list);
    EXPECT_EQ(list, nullptr);

    // A chain of children counted from its head, filled from its first item:
    // nothing of it stands at top level, so nothing is written.
    EXPECT_EQ(GetHierarchyList2(a1, &list, RootAsObject(AsHostNode(a)) /* head: A, Next = B */), 0u);
    FreeHierarchyList(&list);
    // The list starts at the item given, so A and its children, which stand before B, are left
    // out.
    EXPECT_EQ(GetHierarchyList2(b, &list, Root()), 1u);
    EXPECT_EQ(list[0].Object, b);
    FreeHierarchyList(&list);

    // This form takes no list and counts through the scene itself, in the same pre-order. An index
    // past the end or below zero gives null.
    EXPECT_EQ(GetObjectPointerFromIndex(&found, 1), 0);
    EXPECT_EQ(found, a1);
    GetObjectPointerFromIndex(&found, 4);
    EXPECT_EQ(found, nullptr);
    GetObjectPointerFromIndex(&found, -1);
    EXPECT_EQ(found, nullptr);
    // The stranger was never linked into the scene, so nothing else would release it.
    QY_FreeObject(&stranger);
}

TEST_F(Hierarchy, ListFromAnItemOffTheCountedChainStaysInItsRoom) {
    Scene();
    // A second top-level chain, longer than the scene's, that the scene's
    // count does not cover.
    ObjectRecord* other = Make("X");
    // Nine objects, X and X0 to X7, are chained through Next alone and never hung from the root.
    ObjectRecord* at = other;
    for (int i = 0; i < 8; ++i) {
        ObjectRecord* next = Make(("X" + std::to_string(i)).c_str());
        at->Next = next;
        at = next;
    }
    HierarchyListEntry* list = nullptr;
    // The room comes from the scene's four objects, so only four of the nine are written and the
    // closing entry still fits behind them.
    EXPECT_EQ(GetHierarchyList(other, &list), 4u);
    EXPECT_EQ(list[4].Object, nullptr);
    FreeHierarchyList(&list);
    for (ObjectRecord* o = other; o;) {
        // Next has to be read before the object is freed.
        ObjectRecord* next = o->Next;
        QY_FreeObject(&o);
        o = next;
    }
    // An empty scene gives no list.
    ClearScene();
    // A non-null start value shows that the function itself resets the pointer when there is
    // nothing to list.
    list = reinterpret_cast<HierarchyListEntry*>(1);
    EXPECT_EQ(GetHierarchyList(nullptr, &list), 0u);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Hierarchy, NameLookUps) {
    // The order of creation is the order in which the matches are expected below.
    for (const char* name : {"Camera", "Camera1", "MyCamera", "Banana"}) Top(name);
    Top(nullptr);  // a nameless item never matches
    ObjectRecord* found = nullptr;
    // This look-up compares the whole name and minds the case, unlike the pattern search further
    // down.
    EXPECT_EQ(FindObjectPointer("camera", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindObjectPointer("Camera1", &found), 1);
    EXPECT_STREQ(found->Name, "Camera1");
    EXPECT_EQ(FindObjectPointer(nullptr, &found), 0);

    struct Case {
        const char* pattern;
        // With 1 the pattern must stand at the start of the name, with 0 it may stand anywhere:
        // "cam" finds MyCamera only with 0. Case is ignored either way.
        uint32_t baseName;
        int32_t maximum;
        std::vector<std::string> found;
    } cases[] = {
        {"cam", 1, 100, {"Camera", "Camera1"}},
        {"cam", 0, 100, {"Camera", "Camera1", "MyCamera"}},
        {"CAMERA1", 1, 100, {"Camera1"}},
        {"a", 0, 100, {"Camera", "Camera", "Camera1", "Camera1", "MyCamera", "MyCamera", "Banana", "Banana", "Banana"}},
        {"a", 0, 4, {"Camera", "Camera", "Camera1", "Camera1"}},
        {"Bananas", 0, 100, {}},
        {"zzz", 1, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        globals->BaseName = c.baseName;
        ObjectRecord* out[100] = {};
        // A name is listed once for each place where the pattern occurs: "a" is found twice in
        // each of the three camera names and three times in Banana, nine entries in all. The
        // maximum counts entries, not objects, so 4 ends the list after Camera1. It must not
        // exceed the 100 places of out.
        int32_t n = FindObjectPointerList(c.pattern, out, c.maximum);
        EXPECT_EQ(Names(out, n), c.found);
    }
}

TEST_F(Hierarchy, EffectAndShaderLookUps) {
    Top("Box");
    ObjectRecord* shaderData = Make("Glow");
    // An entry without an object comes first, so the search for "Glow" has to step over it.
    sim::scene::AddShaderObject(nullptr);
    sim::scene::AddShaderObject(shaderData);
    HostItem* effect = nullptr;
    EXPECT_EQ(FindEffectByName("Fog", &effect), 0);  // no effects counted yet
    HostItem* fog = sim::scene::AddEffect("Fog");
    EXPECT_EQ(FindEffectByName("Fog", &effect), 1);
    EXPECT_EQ(effect, fog);
    // Effect names are compared with case, and a miss resets the pointer that the previous call
    // had set.
    EXPECT_EQ(FindEffectByName("fog", &effect), 0);
    EXPECT_EQ(effect, nullptr);
    // With an item count of 0 the search finds nothing, although the effect is still there.
    host.iface->ItemCount = 0;
    EXPECT_EQ(FindEffectByName("Fog", &effect), 0);

    ObjectRecord* data = nullptr;
    EXPECT_EQ(FindShaderObjectByName("Glow", &data), 1);
    EXPECT_EQ(data, shaderData);
    // Box is in the scene but is not a shader object, so the two kinds of look-up stay apart.
    EXPECT_EQ(FindShaderObjectByName("Box", &data), 0);
    EXPECT_EQ(data, nullptr);
    QY_FreeObject(&shaderData);
}

TEST_F(Hierarchy, SelectionByPattern) {
    Scene();
    ObjectRecord* a3 = Child(a, "A3");
    a3->SelectState = 1;  // not selectable by name
    a->ListState = 1;
    // B is selected beforehand to show that a selection that is not additive drops it.
    b->Item->Selected = 1;
    const size_t blocks = host.LiveBlocks();
    size_t from = host.calls.size();
    // The pattern ignores case and also matches A3, which its SelectState keeps out of the result.
    SelectItems("a", 0);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "A1", "A2"}));
    EXPECT_EQ(a->ListState & 1, 0u);  // an ancestor of a selected item
    EXPECT_EQ(CallsFrom(from, {"UpdateQYInterface", "ChangeObject"}),
              (std::vector<std::string>{"UpdateQYInterface 0x80000", "ChangeObject A", "UpdateQYInterface 0xc001",
                                        "UpdateQYInterface 0x20000"}));
    EXPECT_EQ(host.iface->CurrentItem, a->Item);

    // Additive keeps what was selected; the first match becomes current even
    // when it cannot be selected.
    SelectItems("A3", 1);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "A1", "A2"}));
    EXPECT_EQ(host.iface->CurrentItem, a3->Item);

    // No match clears the whole selection, additive or not.
    from = host.calls.size();
    SelectItems("Nothing", 1);
    // Without a match there is no ChangeObject call, and the middle update is 0xc000 instead of
    // 0xc001.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(CallsFrom(from, {"UpdateQYInterface", "ChangeObject"}),
              (std::vector<std::string>{"UpdateQYInterface 0x80000", "UpdateQYInterface 0xc000",
                                        "UpdateQYInterface 0x20000"}));

    from = host.calls.size();
    SetCurrentObject(b);
    EXPECT_EQ(host.iface->CurrentItem, b->Item);
    EXPECT_EQ(CallsFrom(from, {"UpdateQYInterface", "ChangeObject"}),
              (std::vector<std::string>{"UpdateQYInterface 0x80000", "ChangeObject B", "UpdateQYInterface 0xc001",
                                        "UpdateQYInterface 0x20000"}));
    EXPECT_EQ(host.LiveBlocks(), blocks);  // the work arrays were released
}

// The mode's object handler reads the old name of a rename event through
// event word 3, the argument list's word 6 and the Arg's word 4.
struct RenameListener {
    // Dispatch is a plain function pointer without an object of its own, so the record is static
    // and each test has to clear it first.
    static inline std::vector<std::string> seen;
    static int64_t Dispatch(void* context, void* item, int32_t slot, uint64_t code) {
        auto** event = static_cast<void**>(context);
        auto** list = static_cast<void**>(event[3]);
        auto** arg = static_cast<void**>(list[6]);
        auto* object = static_cast<ObjectRecord*>(item);
        // The object already carries its new name when the event arrives, which is why the old one
        // has to travel in the argument.
        seen.push_back(std::to_string(slot) + " " + std::to_string(code) + " " + static_cast<char*>(arg[4]) + " -> " +
                       object->Name);
        return 0;
    }
};

TEST_F(Hierarchy, RenameKeepsTheRestAndAnnouncesEachRename) {
    Top("Box_01");
    Top("Box_02");
    Top("Ball");
    ModeDescriptor listener{};
    listener.Dispatcher = RenameListener::Dispatch;
    // Bit 0x10 in word 11 subscribes the listener to the rename event, which arrives as slot 11
    // with code 16.
    listener.ModeMessageMask[11] = 0x10;
    host.modes.push_back(&listener);
    RenameListener::seen.clear();
    size_t blocks = host.LiveBlocks();
    size_t from = host.calls.size();

    // Only the matched part gives way: "box" in Box_01 becomes "Crate" and "_01" stays. Ball does
    // not match.
    RenameObjects("box", "Crate", 0);
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Crate_01", "Crate_02", "Ball"}));
    EXPECT_EQ(RenameListener::seen, (std::vector<std::string>{"11 16 Box_01 -> Crate_01", "11 16 Box_02 -> Crate_02"}));
    // Each rename is announced and shown before the next one starts, so the pairs of calls
    // alternate.
    EXPECT_EQ(CallsFrom(from, {"NotifyModes", "UpdateQYInterface"}),
              (std::vector<std::string>{"NotifyModes 11 0x10", "UpdateQYInterface 0x8c420", "NotifyModes 11 0x10",
                                        "UpdateQYInterface 0x8c420"}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.LiveBlocks(), blocks);
    // The host holds a pointer to the local listener, so the list is emptied before the listener
    // goes out of scope.
    host.modes.clear();
}

TEST_F(Hierarchy, RenameAsksBeforeTakingAUniqueName) {
    Top("Box_01");
    Top("Box_02");
    Top("Crate_01");
    // The answers are used in this order: Box_01 may become Crate_02 because Crate_01 is taken,
    // then Crate_03 is refused for Box_02.
    host.answers.push_back({sim::Answer::Yes});
    host.answers.push_back({sim::Answer::No});
    RenameObjects("Box", "Crate", 0);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0],
              "box [Action Confirmation] Duplicate names may not be used for   | objects, functions, expressions or "
              "effects.   |     | 'Crate_01'   | Already exists.   | Do you want to rename this object as:   | "
              "'Crate_02'   |  ");
    // The second question (Crate_02 is now taken) is refused: that item and
    // those after it keep their names.
    EXPECT_NE(host.boxes[1].find("'Crate_02'"), std::string::npos);
    EXPECT_NE(host.boxes[1].find("'Crate_03'"), std::string::npos);
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Crate_02", "Box_02", "Crate_01"}));
}

TEST_F(Hierarchy, RenameMatchingAnywhereReplacesTheWholeNameOnce) {
    globals->BaseName = 0;
    Top("Banana");
    Top("Cherry");
    host.answers.push_back({sim::Answer::Yes});
    RenameObjects("an", "Fruit salad", 0);  // "Banana" holds "an" twice
    // The whole name is replaced, not just the matched part, and the space becomes an underscore.
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Fruit_salad", "Cherry"}));
    EXPECT_TRUE(host.boxes.empty());
    // One notification although the pattern occurs twice: the object is renamed a single time.
    EXPECT_EQ(host.CountCalls("NotifyModes 11"), 1u);

}

TEST_F(Hierarchy, DumpTextOfASmallScene) {
    Scene();
    a2->Goal = b;
    // The dump prints this stored number on its first CHILDREN line and then one line for each
    // child.
    a->ChildCount = 2;
    // The process id keeps test runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("dump_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    // FileDumpHierarchy takes no path and writes into the current directory, so the test moves
    // there and goes back before deleting it.
    std::filesystem::current_path(dir);
    FileDumpHierarchy();
    std::filesystem::current_path(old);
    std::ifstream in(dir / "HierarchyDump.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "A\nPARENT:   (none)\nCHILDREN: 2\nCHILDREN: A1\nCHILDREN: A2\nPREV:     (none)\nNEXT:     B\n"
              "GOAL:     (none)\n\n"
              "A1\nPARENT:   A\nCHILDREN: (none)\nPREV:     (none)\nNEXT:     A2\nGOAL:     (none)\n\n"
              "A2\nPARENT:   A\nCHILDREN: (none)\nPREV:     A1\nNEXT:     (none)\nGOAL:     B\n\n"
              "B\nPARENT:   (none)\nCHILDREN: (none)\nPREV:     A\nNEXT:     (none)\nGOAL:     (none)\n\n");
    std::filesystem::remove_all(dir);
}

TEST_F(Hierarchy, NumberedItemNames) {
    struct Case {
        // The number written is offset + k, so 99 and 1 give 100. Digits is a minimum width: 1
        // with twelve items still gives Null_01. A minus sign counts towards the width, so -10 + 1
        // in three places is -09.
        int32_t number, offset, digits, k;
        const char* name;
    } cases[] = {
        {12, 0, 1, 1, "Null_01"},   {12, 0, 1, 12, "Null_12"}, {2, 99, 2, 1, "Null_100"},
        {1, 0, 3, 1, "Null_001"},   {1, -10, 3, 1, "Null_-09"}, {1, -10, 1, 1, "Null_-9"},
        {5, 0, 6, 5, "Null_000005"},
    };
    for (const Case& c : cases) {
        NewItemTemplate itemTemplate{};
        itemTemplate.Number = c.number;
        itemTemplate.Offset = c.offset;
        itemTemplate.Digits = c.digits;
        char name[64];
        MakeNumberedItemName(name, "Null", &itemTemplate, c.k);
        EXPECT_STREQ(name, c.name);
    }
    // The number is never cut: the base gives way, and a buffer too small
    // for the number itself stays empty.
    char small[8];
    // Eight bytes hold seven characters and the terminator. "_01" takes three of them, which
    // leaves four for the base.
    MakeNumberedItemNameSized(small, sizeof small, "Slider", 1, 0, 2, 1);
    EXPECT_STREQ(small, "Slid_01");
    char tiny[4];
    MakeNumberedItemNameSized(tiny, sizeof tiny, "Slider", 1, 0, 2, 1);
    EXPECT_STREQ(tiny, "_01");
    // "_100" needs five bytes with its terminator and the buffer has four.
    MakeNumberedItemNameSized(tiny, sizeof tiny, "Slider", 100, 0, 2, 100);
    EXPECT_STREQ(tiny, "");
}

TEST_F(Hierarchy, DefaultCameraIsAppendedToTheSiblings) {
    Scene();
    uint32_t items = host.iface->ItemCount;
    ObjectRecord* camera = nullptr;
    size_t from = host.calls.size();
    // A is only the entry into the chain; the camera goes behind its last member, B.
    EXPECT_EQ(AppendDefaultCameraSibling(a, &camera), 1);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(b->Next, camera);
    EXPECT_EQ(camera->Prev, b);
    EXPECT_EQ(camera->Parent, nullptr);
    EXPECT_STREQ(camera->Name, "Camera");
    EXPECT_EQ(camera->Type, OBJECT_CAMERA);
    // The camera raises CameraCount but not ItemCount.
    EXPECT_EQ(host.iface->ItemCount, items);
    EXPECT_EQ(host.iface->CameraCount, 1u);
    EXPECT_EQ(host.iface->DefaultCamera, camera);
    EXPECT_EQ(sim::scene::DrawModeOf(camera), "Smooth");
    EXPECT_EQ(camera->Motion.Values[1], 0.5);
    EXPECT_EQ(camera->Motion.Values[2], -4.0);
    EXPECT_EQ(camera->Motion.Values[12], 4.0);
    EXPECT_EQ(CallsFrom(from, {"qyDrawModeSet", "InitMotionHotspots", "UpdateKeys"}),
              (std::vector<std::string>{"qyDrawModeSet Camera Smooth 0", "InitMotionHotspots", "UpdateKeys"}));

    // In an empty scene the camera hangs from the root and has no Prev.
    ClearScene();
    // The root is not an item, so the camera hangs from it without a Prev link.
    EXPECT_EQ(AppendDefaultCameraSibling(Root(), &camera), 1);
    EXPECT_EQ(host.iface->ObjectRoot.Next, camera);
    EXPECT_EQ(camera->Prev, nullptr);

    // Without memory nothing is linked.
    ClearScene();
    host.FailAllocation(1);
    EXPECT_EQ(AppendDefaultCameraSibling(Root(), &camera), 0);
    // The pointer still held the camera of the cleared scene and must come back as null.
    EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(host.iface->ObjectRoot.Next, nullptr);
}

TEST_F(Hierarchy, BoneToolAccessRecord) {
    BoneToolAccessInfo info{};
    EXPECT_EQ(CreateBoneToolAccessInfo(&info.Entries, &info.EntryCount), 1);
    ASSERT_EQ(info.EntryCount, 1);
    BoneToolAccessEntry& e = info.Entries[0];
    EXPECT_STREQ(e.Name, "SkeletonInfo");
    EXPECT_EQ(e.ArgCount, 3u);
    EXPECT_EQ(e.EntryFlags, 0u);
    struct Expected {
        const char* name;
        uint32_t type;
        int32_t value;
    } expected[] = {{"NumBones", QY_ARG_INT, 3}, {"SkeletonFlags", QY_ARG_CHAR, 2}, {"EditMode", QY_ARG_INT, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(e.Args[i].Name, expected[i].name);
        EXPECT_EQ(e.Args[i].Type, expected[i].type);
        int32_t value = 0;
        // A char argument keeps its value in the first byte, an int argument in four bytes that
        // are copied out of the byte storage.
        if (expected[i].type == QY_ARG_CHAR)
            value = e.Args[i].Value[0];
        else
            std::memcpy(&value, e.Args[i].Value, 4);
        EXPECT_EQ(value, expected[i].value);
    }
    // Made again over the same table: still one entry.
    HostFreeBlock(e.Name);
    HostFreeBlock(e.Args);
    EXPECT_EQ(CreateBoneToolAccessInfo(&info.Entries, &info.EntryCount), 1);
    EXPECT_EQ(FreeBoneToolAccessInfo(&info), 1);
    EXPECT_EQ(info.Entries, nullptr);
    // Freeing a record that is already empty, or none at all, also succeeds.
    EXPECT_EQ(FreeBoneToolAccessInfo(&info), 1);
    EXPECT_EQ(FreeBoneToolAccessInfo(nullptr), 1);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}
