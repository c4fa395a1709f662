/*
 * Creates object records through the add functions, changes their texts, links them as siblings
 * and frees them, checking the host after each stage. Records made by an add function are
 * registered under a master ID and put on the host's item chain; linking into the object tree is a
 * separate step done by InsertHierarchySibling or QY_ObjectSiblingSet. QY_FreeObject takes the
 * address of the pointer and clears it. Failures are brought on by refusing IDs or by failing a
 * chosen allocation, and a count of live blocks shows whether the clean-up was complete.
 */
#include <cstring>
#include <random>
#include "mode/host_names.h"
#include "objects_fixture.h"

using ObjectRecords = ObjectsHost;

TEST_F(ObjectRecords, TypedAddsMakeRegisteredRecordsOfTheirKind) {
    struct Case {
        int32_t (*add)(ObjectRecord**);
        uint32_t type;
        const char* tool;
        const char* name;
    } cases[] = {
        {QY_ObjectNullAdd, OBJECT_NULL, "Null", nullptr},
        {QY_ObjectCameraAdd, OBJECT_CAMERA, "Camera", "Camera"},
        {QY_ObjectSliderAdd, OBJECT_SLIDER, "Slider", nullptr},
        {QY_ObjectSurfaceAdd, OBJECT_SURFACE, "Slider", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ObjectRecord* object = nullptr;
        ASSERT_EQ(c.add(&object), 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Tag, 13);
        EXPECT_EQ(object->Type, c.type);
        EXPECT_EQ(object->Scale[0], 1.0);
        EXPECT_EQ(object->Scale[1], 1.0);
        EXPECT_EQ(object->Scale[2], 1.0);
        EXPECT_TRUE(object->UpdateFlags & OBJECT_UPDATE_NORMALS);
        EXPECT_NE(object->Exclusive, nullptr);
        EXPECT_TRUE(host.Owns(object->Exclusive));
        EXPECT_EQ(object->LoaderServer, nullptr);
        EXPECT_NE(object->MasterID, 0u);
        // A master ID packs a list number and an index. These records are in list 1, the same
        // number the registration call shows in the next test.
        EXPECT_EQ(MasterIDList(object->MasterID), 1u);
        EXPECT_NE(object->Motion.Values, nullptr);
        EXPECT_NE(object->Item, nullptr);
        EXPECT_EQ(sim::scene::ToolOf(object), c.tool);
        if (c.name)
            EXPECT_STREQ(object->Name, c.name);
        else
            EXPECT_EQ(object->Name, nullptr);
        QY_FreeObject(&object);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(host.LiveBlocks(), 0u);
    EXPECT_EQ(sim::scene::RegisteredCount(), 0u);
}

TEST_F(ObjectRecords, CreationAndReleaseCallTheHostInOrder) {
    size_t from = host.calls.size();
    ObjectRecord* object = nullptr;
    ASSERT_EQ(QY_ObjectCameraAdd(&object), 1);
    // Compares just the calls with these beginnings, in order. InitQYMotion is expected twice,
    // once on each side of InitObjectInfo.
    EXPECT_EQ(CallsFrom(from, {"QY_ID", "InitQYMotion", "InitObjectInfo", "SetObjectTool"}),
              (std::vector<std::string>{"QY_IDMasterListItemAdd 1 8", "InitQYMotion", "InitObjectInfo Camera",
                                        "InitQYMotion", "SetObjectTool Camera Camera"}));
    from = host.calls.size();
    // Saved first, because the record and its ID are gone by the time the delete call can be
    // checked.
    uint32_t id = object->MasterID;
    QY_FreeObject(&object);
    EXPECT_EQ(CallsFrom(from, {"QY_ID", "ClearMotion"}),
              (std::vector<std::string>{"QY_IDMasterListItemDelete " + std::to_string(MasterIDList(id)) + " " +
                                            std::to_string(MasterIDIndex(id)),
                                        "ClearMotion 41 63"}));
    QY_FreeObject(&object);  // a NULL record only clears the pointer
    QY_FreeObject(nullptr);
}

TEST_F(ObjectRecords, RefusedRegistrationAndMissingMemoryGiveNoRecord) {
    sim::scene::RefuseMasterIDs(true);
    // Starts as a value that isn't NULL, to prove that a refused add writes NULL rather than
    // leaving the caller's pointer as it was.
    ObjectRecord* object = reinterpret_cast<ObjectRecord*>(1);
    EXPECT_EQ(QY_ObjectNullAdd(&object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.LiveBlocks(), 0u);

    sim::scene::RefuseMasterIDs(false);
    // The first allocation is the record itself: without it there is no object, and the user is
    // told once.
    host.FailAllocation(1);
    EXPECT_EQ(QY_ObjectAdd(&object, OBJECT_NULL), 0);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("There isn't enough memory available"), std::string::npos);

    // Without its exclusive block the record is still made.
    host.boxes.clear();
    // The second is the exclusive block, whose loss costs one message but not the record.
    // QY_ExclusiveAllocate can supply it later; it answers 0 if the block is already there or the
    // record is NULL.
    host.FailAllocation(2);
    EXPECT_EQ(QY_ObjectAdd(&object, OBJECT_NULL), 1);
    EXPECT_EQ(object->Exclusive, nullptr);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(QY_ExclusiveAllocate(object), 1);
    EXPECT_EQ(QY_ExclusiveAllocate(object), 0);
    EXPECT_EQ(QY_ExclusiveAllocate(nullptr), 0);
    QY_FreeObject(&object);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(ObjectRecords, TextFieldsAreReplacedByOwnCopies) {
    ObjectRecord* object = Make("Box");
    object->Pivot[1] = 2.5;
    QY_ObjectRename(object, "A much longer name than before");
    EXPECT_STREQ(object->Name, "A much longer name than before");
    EXPECT_EQ(object->Pivot[1], 2.5);
    EXPECT_EQ(object->Type, OBJECT_NULL);

    // The new text may lie inside the old one.
    QY_ObjectRename(object, object->Name + 7);
    // The argument began seven characters in, after "A much ". The copy has to be made before the
    // old block is freed, or it would read released memory.
    EXPECT_STREQ(object->Name, "longer name than before");
    QY_ObjectRenameFile(object, "box.lwo");
    QY_ObjectRenamePath(object, "/scenes/objects");
    EXPECT_STREQ(object->File, "box.lwo");
    EXPECT_STREQ(object->Path, "/scenes/objects");

    // Without memory the old text stays.
    host.FailAllocation(1);
    QY_ObjectRename(object, "Crate");
    EXPECT_STREQ(object->Name, "longer name than before");
    EXPECT_EQ(host.boxes.size(), 1u);

    // NULL is a valid new text and removes the old one.
    QY_ObjectRename(object, nullptr);
    QY_ObjectRenamePath(object, nullptr);
    EXPECT_EQ(object->Name, nullptr);
    EXPECT_EQ(object->Path, nullptr);
    QY_ObjectRename(nullptr, "x");
    QY_ObjectNullSet(nullptr);
    QY_FreeObject(&object);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(ObjectRecords, SiblingInsertionLinksAndCounts) {
    enum Where { AfterRoot, AfterA, AfterA1 };
    // Mode 0 puts the new item right after the given one, mode 1 at the end of the same sibling
    // chain, and mode 2 links nothing. After A1 in the chain A1 A2, mode 0 gives A1 N A2 and mode
    // 1 gives A1 A2 N.
    struct Case {
        const char* what;
        bool populated;      // scene A (children A1, A2), B
        Where after;
        int32_t mode;
        const char* order;   // top-level names, "|", A's children
        const char* prev;    // the new item's Prev, NULL for none
        const char* parent;  // NULL at top level
        int32_t childCountOfA;
        uint32_t itemsAdded;
    } cases[] = {
        {"empty scene, mode 1", false, AfterRoot, 1, "N|", nullptr, nullptr, 0, 1},
        {"empty scene, mode 0", false, AfterRoot, 0, "N|", nullptr, nullptr, 0, 1},
        {"top level, mode 0", true, AfterA, 0, "A N B|A1 A2", "A", nullptr, 2, 1},
        {"top level, mode 1", true, AfterA, 1, "A B N|A1 A2", "B", nullptr, 2, 1},
        {"after root, mode 1", true, AfterRoot, 1, "A B N|A1 A2", "B", nullptr, 2, 1},
        {"after root, mode 0", true, AfterRoot, 0, "N A B|A1 A2", nullptr, nullptr, 2, 1},
        {"after a child, mode 0", true, AfterA1, 0, "A B|A1 N A2", "A1", "A", 3, 1},
        {"after a child, mode 1", true, AfterA1, 1, "A B|A1 A2 N", "A2", "A", 3, 1},
        {"mode 2", true, AfterA, 2, "A B|A1 A2", nullptr, nullptr, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScene();
        ObjectRecord *a = nullptr, *a1 = nullptr;
        if (c.populated) {
            a = Top("A");
            a1 = Child(a, "A1");
            Child(a, "A2");
            Top("B");
        }
        // The root's Next is the first top-level item, so mode 0 after the root puts N in front.
        // Its Prev and Parent are then NULL: the root doesn't show up in either.
        ObjectRecord* after = c.after == AfterRoot ? Root() : c.after == AfterA ? a : a1;
        uint32_t items = host.iface->ItemCount;
        ObjectRecord* n = Make("N");
        InsertHierarchySibling(after, n, c.mode);
        EXPECT_EQ(host.iface->ItemCount, items + c.itemsAdded);
        std::string order;
        for (auto* o = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next); o; o = o->Next)
            order += std::string(order.empty() ? "" : " ") + o->Name;
        order += "|";
        if (a)
            for (ObjectRecord* o = a->FirstChild; o; o = o->Next)
                order += std::string(order.back() == '|' ? "" : " ") + o->Name;
        EXPECT_EQ(order, c.order);
        EXPECT_STREQ(n->Prev ? n->Prev->Name : nullptr, c.prev);
        EXPECT_STREQ(n->Parent ? n->Parent->Name : nullptr, c.parent);
        if (a) {
            EXPECT_EQ(a->ChildCount, c.childCountOfA);
        }
        // Both directions of every chain agree.
        for (auto* o = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next); o; o = o->Next) {
            if (o->Next) {
                EXPECT_EQ(o->Next->Prev, o);
            }
        }
        for (ObjectRecord* o = a ? a->FirstChild : nullptr; o; o = o->Next) {
            if (o->Next) {
                EXPECT_EQ(o->Next->Prev, o);
            }
        }
        // Mode 2 leaves N unlinked, so the test frees it itself.
        if (c.itemsAdded == 0) QY_FreeObject(&n);
    }
    ClearScene();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(ObjectRecords, SiblingSetCountsCamerasAndNullsBeforeTheMode) {
    ObjectRecord* camera = nullptr;
    ASSERT_EQ(QY_ObjectCameraAdd(&camera), 1);
    // The camera is counted although mode 2 links nothing: the type counter goes up whatever the
    // mode, while ItemCount goes up when an item is linked.
    EXPECT_EQ(QY_ObjectSiblingSet(Root(), camera, 2), 1);
    EXPECT_EQ(host.iface->CameraCount, 1u);
    EXPECT_EQ(host.iface->ItemCount, 0u);
    EXPECT_EQ(host.iface->ObjectRoot.Next, nullptr);
    ObjectRecord* null = Make("N");
    EXPECT_EQ(QY_ObjectSiblingSet(Root(), null, 1), 1);
    EXPECT_EQ(host.iface->NullCount, 1u);
    EXPECT_EQ(host.iface->ItemCount, 1u);
    QY_FreeObject(&camera);
}

// The host's item chain follows records made and released in any order:
// oldest first, the current item forgotten with its record, new items at
// the end (also after the last one went).
TEST_F(ObjectRecords, ItemChainFollowsRecordsMadeAndReleased) {
    std::mt19937 random(7);
    std::vector<ObjectRecord*> live;
    // Reads the chain from the item after the root, which is just its head, and turns it into
    // records for a comparison with live.
    auto chain = [&] {
        std::vector<ObjectRecord*> records;
        for (HostItem* item = host.iface->ItemRoot.Next; item; item = item->Next) records.push_back(item->Data);
        return records;
    };
    for (int step = 0; step < 400; ++step) {
        if (live.empty() || random() % 3 != 0) {
            ObjectRecord* object = nullptr;
            ASSERT_EQ(QY_ObjectNullAdd(&object), 1);
            live.push_back(object);
        } else {
            // Mostly the last or the first, else any.
            size_t at = random() % 4 == 0 ? live.size() - 1 : random() % 4 == 0 ? 0 : random() % live.size();
            // Makes the record current before its release; otherwise CurrentItem might be NULL
            // already and the check below would prove nothing.
            ChangeObject(live[at]);
            QY_FreeObject(&live[at]);
            // Keeps the others in order of creation, which is the order the chain must have.
            live.erase(live.begin() + static_cast<long>(at));
            EXPECT_EQ(host.iface->CurrentItem, nullptr);
        }
        // The whole chain is compared after each step, so the step in the message is the one that
        // broke it.
        ASSERT_EQ(chain(), live) << "step " << step;
    }
    for (ObjectRecord*& object : live) QY_FreeObject(&object);
    EXPECT_EQ(host.iface->ItemRoot.Next, nullptr);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}
