// Where loaded items go: CheckCorvaneLoadFlags for each placement bit and
// scene, ArrangeObjects linking a list behind an anchor, and the hierarchy
// list of a list of objects.
#include "fixture.h"
#include "hostsim/sim_scene.h"
#include "mode/host_names.h"

namespace {

class PlacementTest : public LoadingTest {
protected:
    ObjectRecord* Null(const char* name) {
        ObjectRecord* o = nullptr;
        EXPECT_EQ(QY_ObjectNullAdd(&o), 1);
        QY_ObjectRename(o, name);
        return o;
    }
    ObjectRecord* Top(const char* name) {
        ObjectRecord* o = Null(name);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        return o;
    }
    ObjectRecord* Under(ObjectRecord* parent, const char* name) {
        ObjectRecord* o = Null(name);
        if (!parent->FirstChild) {
            parent->FirstChild = o;
            o->Parent = parent;
            ++parent->ChildCount;
            ++H()->ItemCount;
        } else {
            QY_ObjectSiblingSet(parent->FirstChild, o, 1);
        }
        return o;
    }
};

// A scene A{A1, A2}, B, and an instance I of A: each bit with each current
// item (none, a record-less item, A, A1, B, I).
TEST_F(PlacementTest, CheckCorvaneLoadFlagsForEachBitAndCurrentItem) {
    ObjectRecord* a = Top("A");
    ObjectRecord* a1 = Under(a, "A1");
    ObjectRecord* a2 = Under(a, "A2");
    ObjectRecord* b = Top("B");
    ObjectRecord* i = Top("I");
    i->Type = OBJECT_INSTANCE;
    InstanceLink link{a};
    i->InstanceData = &link;
    ObjectRecord* root = ObjectRootNode();
    ObjectRecord sentinelRecord{};
    ObjectRecord* const sentinel = &sentinelRecord;
    HostItem bare{};
    const struct {
        const char* name;
        uint32_t flags;
        ObjectRecord* current;  // nullptr: none; sentinel: an item without a record
        ObjectRecord* anchor;
        ObjectRecord* previous;
        ObjectRecord* parent;
    } cases[] = {
        {"end", LOAD_AT_END, nullptr, i, i, nullptr},
        {"end, current A1", LOAD_AT_END, a1, i, i, nullptr},
        {"sibling, none", LOAD_AS_SIBLING, nullptr, sentinel, i, nullptr},
        {"sibling, no record", LOAD_AS_SIBLING, sentinel, sentinel, i, nullptr},
        {"sibling of A1", LOAD_AS_SIBLING, a1, a2, a2, a},
        {"sibling of A", LOAD_AS_SIBLING, a, i, i, nullptr},
        {"sibling of the instance", LOAD_AS_SIBLING, i, i, i, nullptr},
        {"child, none", LOAD_AS_CHILD, nullptr, i, i, nullptr},
        {"child, no record", LOAD_AS_CHILD, sentinel, i, i, nullptr},
        {"child of A", LOAD_AS_CHILD, a, a2, a2, a},
        {"child of B (no children)", LOAD_AS_CHILD, b, b, nullptr, b},
        {"child of the instance: A's", LOAD_AS_CHILD, i, a2, a2, a},
        {"no bit", 0x10, a, sentinel, sentinel, sentinel},
        {"high bits are not tested", 0x100 | LOAD_AT_END, nullptr, i, i, nullptr},
        {"high bits alone", 0x100, nullptr, sentinel, sentinel, sentinel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        H()->CurrentItem = c.current == sentinel ? &bare : (c.current ? c.current->Item : nullptr);
        a->ListState = 1;
        ObjectRecord* anchor = sentinel;
        ObjectRecord* previous = sentinel;
        ObjectRecord* parent = sentinel;
        EXPECT_EQ(CheckCorvaneLoadFlags(nullptr, c.flags, &anchor, &previous, &parent), 1);
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(parent, c.parent);
        if (c.flags == LOAD_AS_CHILD && c.current == a) {
            EXPECT_EQ(a->ListState, 0u);
        }
    }
    EXPECT_NE(root, nullptr);
    H()->CurrentItem = nullptr;
    i->InstanceData = nullptr;
}

// An empty scene: the root node is the anchor, never a previous item; bit 1
// clears the scene first.
TEST_F(PlacementTest, CheckCorvaneLoadFlagsOnAnEmptyOrClearedScene) {
    ObjectRecord* root = ObjectRootNode();
    for (uint32_t flags : {uint32_t{LOAD_AT_END}, uint32_t{LOAD_AS_CHILD}}) {
        ObjectRecord *anchor = nullptr, *previous = root, *parent = root;
        CheckCorvaneLoadFlags(nullptr, flags, &anchor, &previous, &parent);
        EXPECT_EQ(anchor, root);
        EXPECT_EQ(previous, nullptr);
        EXPECT_EQ(parent, nullptr);
    }
    Top("Gone");
    host.calls.clear();
    ObjectRecord *anchor = nullptr, *previous = root, *parent = root;
    CheckCorvaneLoadFlags(nullptr, LOAD_REPLACE | LOAD_AT_END, &anchor, &previous, &parent);
    EXPECT_EQ(anchor, root);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(First(), nullptr);
    EXPECT_EQ(Calls("NotifyModes 31 0x8"), 1u);  // through ClearScene, without a question
    EXPECT_TRUE(host.boxes.empty());
}

int64_t LinkNothing(int32_t*, void*, void*, int32_t*, void*, void*, int64_t) { return 1; }

TEST_F(PlacementTest, ArrangeObjectsLinksTheListBehindTheAnchor) {
    ObjectRecord* root = ObjectRootNode();
    ObjectRecord* list[] = {Null("X"), Null("Y"), Null("Z"), nullptr};
    // At the top level of an empty scene; the root node never becomes Prev.
    EXPECT_EQ(ArrangeObjects(LOAD_AT_END, 3, list, root, root, nullptr, 0), 1);
    H()->ItemCount = 3;
    EXPECT_EQ(Tree(), (std::vector<std::string>{"X (16)", "Y (16)", "Z (16)"}));
    ExpectWhole();

    // As the children of an item without children: its FirstChild, and its
    // child count grows by the unparented objects listed.
    ObjectRecord* kids[] = {Null("K1"), Null("K2"), nullptr};
    EXPECT_EQ(ArrangeObjects(LOAD_AS_CHILD, 2, kids, list[1], nullptr, list[1], 0), 1);
    H()->ItemCount = 5;
    EXPECT_EQ(Tree(), (std::vector<std::string>{"X (16)", "Y (16)", "  K1 (16)", "  K2 (16)", "Z (16)"}));
    ExpectWhole();

    // An object whose links are locked keeps them.
    ObjectRecord* locked[] = {Null("L"), nullptr};
    locked[0]->ArrangeLock = 1;
    ObjectRecord* stranger = list[0];
    locked[0]->Prev = stranger;
    EXPECT_EQ(ArrangeObjects(LOAD_AT_END, 1, locked, list[2], list[2], nullptr, 0), 1);
    EXPECT_EQ(list[2]->Next, locked[0]);
    EXPECT_EQ(locked[0]->Prev, stranger);
    locked[0]->Prev = list[2];
    H()->ItemCount = 6;
    ExpectWhole();

    // The host linking nothing stops the arrangement; without the host's
    // ProcessObjects nothing is linked and the result is 0.
    ObjectRecord* more[] = {Null("M"), nullptr};
    ProcessObjects = &LinkNothing;
    EXPECT_EQ(ArrangeObjects(LOAD_AS_CHILD, 1, more, list[0], nullptr, list[0], 0), 1);
    EXPECT_EQ(list[0]->FirstChild, nullptr);
    EXPECT_EQ(list[0]->ChildCount, 0);
    ProcessObjects = nullptr;
    EXPECT_EQ(ArrangeObjects(LOAD_AT_END, 1, more, locked[0], locked[0], nullptr, 0), 0);
    EXPECT_EQ(locked[0]->Next, nullptr);
    QY_FreeObject(&more[0]);
    ExpectWhole();
}

TEST_F(PlacementTest, CreateHierarchyListOfAList) {
    HierarchyListEntry* entries = nullptr;
    int32_t count = -1;
    CreateHierarchyList(&entries, &count, nullptr);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
    ObjectRecord* list[] = {Null("P"), Null("Q"), Null("R"), nullptr};
    CreateHierarchyList(&entries, &count, list);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(count, 3);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(entries[k].Index, k);
        EXPECT_EQ(entries[k].Object, list[k]);
    }
    EXPECT_EQ(entries[3].Index, 0u);
    EXPECT_EQ(entries[3].Object, nullptr);
    HostFreeBlock(entries);
    host.FailAllocation(1);
    CreateHierarchyList(&entries, &count, list);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Calls("cv2"), 1u);
    for (ObjectRecord*& o : list)
        if (o) QY_FreeObject(&o);
}

}  // namespace
