/*
 * Builds small scenes by hand, runs the naming functions on them and checks the number returned,
 * the text left in the caller's buffer and the sorted name list behind it. A list comes from
 * GetMasterNameList or GetMasterNameList2, is passed to NameListSearch, DetermineObjectName or
 * CheckDuplicateObjectNames, and is released with FreeNameList; the array of new entries is a
 * separate block and goes through HostFreeBlock. Some tests arm an allocation failure after the
 * scene stands, so that it strikes the naming and not the setup. Several end by clearing the scene
 * and expecting no live blocks, which catches leaks.
 */
#include <cstring>
#include "geometry/geometry.h"
#include "host/fileio_server.h"
#include "host/host_function.h"
#include "host/variable.h"
#include "objects_fixture.h"

class UniqueNames : public ObjectsHost {
protected:
    std::vector<std::string> ListNames(NameListEntry** list, uint32_t count) {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < count; ++i) names.push_back(list[i]->Name);
        return names;
    }
};

TEST_F(UniqueNames, CreateObjectName2MakesFreeNames) {
    // The result is the number in the new name, 0 when the name was free. A numeric suffix is
    // replaced at its own width (Box_07 gives Box_01) and grows when the digits run out (Box_9
    // gives Box_10); other endings are kept and get a number added (Box_v2_1, Box__1). Blanks
    // become underscores before the lookup, so My Box meets My_Box.
    struct Case {
        const char* name;
        std::vector<std::string> inUse;
        const char* unique;
        int32_t result;
    } cases[] = {
        {"Box", {}, "Box", 0},
        {"Box", {"Ball"}, "Box", 0},
        {"Box", {"Box"}, "Box_1", 1},
        {"Box", {"Box", "Box_1"}, "Box_2", 2},
        {"Box_07", {"Box_07"}, "Box_01", 1},
        {"Box_07", {"Box_07", "Box_01", "Box_02"}, "Box_03", 3},
        {"Box_v2", {"Box_v2"}, "Box_v2_1", 1},
        {"Box_9", {"Box_9", "Box_1", "Box_2", "Box_3", "Box_4", "Box_5", "Box_6", "Box_7", "Box_8"}, "Box_10", 10},
        {"Box_", {"Box_"}, "Box__1", 1},
        {"My Box", {}, "My_Box", 0},
        {"My Box", {"My_Box"}, "My_Box_1", 1},
        {"box", {"Box"}, "box", 0},  // case counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        for (auto& n : c.inUse) Top(n.c_str());
        char name[kNameBufferSize];
        std::snprintf(name, sizeof name, "%s", c.name);
        EXPECT_EQ(CreateObjectName2(name, NAME_FLAGS), c.result);
        EXPECT_STREQ(name, c.unique);
    }
    ClearScene();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(UniqueNames, CandidatesOfLongNamesStayInTheirBuffer) {
    // 255 characters fill the buffer. Two are needed for "_1", so 253 of the x's stay.
    std::string longName(255, 'x');
    Top(longName.c_str());
    char name[kNameBufferSize];
    std::snprintf(name, sizeof name, "%s", longName.c_str());
    EXPECT_EQ(CreateObjectName2(name, NAME_FLAGS), 1);
    EXPECT_EQ(std::strlen(name), 255u);
    EXPECT_EQ(std::string(name), std::string(253, 'x') + "_1");

    // A suffix wider than the buffer leaves room for the number.
    std::string wide = "B_" + std::string(253, '0');
    Top(wide.c_str());
    std::snprintf(name, sizeof name, "%s", wide.c_str());
    EXPECT_EQ(CreateObjectName2(name, NAME_FLAGS), 1);
    EXPECT_EQ(std::strlen(name), 255u);
    EXPECT_EQ(name[std::strlen(name) - 1], '1');
}

TEST_F(UniqueNames, WithoutMemoryTheNameIsNotReportedFree) {
    // Box_1 in use: the probe needs memory to keep its number.
    Top("Box");
    Top("Box_1");
    char name[kNameBufferSize] = "Box";
    // Armed after the scene is built, so the next allocation, made by the naming, is the one that
    // fails. -1 keeps this apart from 0, which would tell the caller that Box is free.
    host.FailAllocation(1);
    EXPECT_EQ(CreateObjectName2(name, NAME_FLAGS), -1);
    EXPECT_STREQ(name, "Box");
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(CreateObjectName2(nullptr, NAME_FLAGS), 0);
}

// One entry of the name counts as the item's own, so a rename needs a second one. In the third
// case Box_03 is there twice and Box_01 is taken, which leaves Box_02. The result is 0 in each
// case, renamed or not; a caller has to compare the text.
TEST_F(UniqueNames, ExcludeCountsTheItemsOwnName) {
    struct Case {
        std::vector<std::string> inUse;
        const char* name;
        const char* unique;
    } cases[] = {
        {{"Box"}, "Box", "Box"},
        {{"Box", "Box"}, "Box", "Box_1"},
        {{"Box_03", "Box_03", "Box_01"}, "Box_03", "Box_02"},
        {{"Ball"}, "My Box", "My_Box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene();
        for (auto& n : c.inUse) Top(n.c_str());
        char name[kNameBufferSize];
        std::snprintf(name, sizeof name, "%s", c.name);
        EXPECT_EQ(CreateObjectNameExclude(name, NAME_FLAGS), 0);
        EXPECT_STREQ(name, c.unique);
    }
}

TEST_F(UniqueNames, MasterListHoldsEverySourceSorted) {
    Top("Box");
    ObjectRecord* nameless = Top(nullptr);
    HostItem* fog = sim::scene::AddEffect("fog");
    sim::scene::AddEffect(nullptr);
    ObjectRecord* glow = Make("Glow");
    sim::scene::AddShaderObject(glow);
    // Adds no entry: the list below has two nameless ones, from the item and from the effect.
    sim::scene::AddShaderObject(nullptr);
    ObjectRecord* fresh = Make("Apple");
    ObjectRecord* given[] = {fresh, glow};

    NameListEntry** list = nullptr;
    uint32_t count = 0;
    NameListEntry** added = nullptr;
    uint32_t addedCount = 0;
    // The list is in byte order: the bracket first, then capitals, then small letters, so fog
    // comes after Glow.
    ASSERT_EQ(GetMasterNameList(given, 2, &list, &count, &added, &addedCount), 1);
    // The shader object is one of the given objects: listed once, as new.
    EXPECT_EQ(ListNames(list, count), (std::vector<std::string>{"(noname)", "(noname)", "Apple", "Box", "Glow", "fog"}));
    // Listing writes the placeholder into the record itself, so building a list changes nameless
    // items of the scene.
    EXPECT_STREQ(nameless->Name, "(noname)");
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(list[i]->Position, i);
    ASSERT_EQ(addedCount, 2u);
    EXPECT_STREQ(added[0]->Name, "Apple");
    EXPECT_STREQ(added[1]->Name, "Glow");
    // Existing is 0 for the entries of given objects and 1 for names the scene already had, as fog
    // shows below.
    EXPECT_EQ(added[0]->Existing, 0u);
    EXPECT_EQ(added[0]->Source, fresh);
    // The array has a NULL after its last entry, one place past addedCount.
    EXPECT_EQ(added[2], nullptr);

    NameListEntry* found = nullptr;
    EXPECT_EQ(NameListSearch("fog", list, static_cast<int32_t>(count), &found), 1);
    EXPECT_EQ(found->Item, fog);
    EXPECT_EQ(found->Existing, 1u);
    // Case counts here too, and a miss clears found instead of leaving the last hit in it.
    EXPECT_EQ(NameListSearch("Fog", list, static_cast<int32_t>(count), &found), 0);
    EXPECT_EQ(found, nullptr);
    HostFreeBlock(added);
    FreeNameList(&list, count);
    EXPECT_EQ(list, nullptr);

    // Only the sources of the mask; none at all gives an empty list.
    ASSERT_EQ(GetMasterNameList2(nullptr, 0, &list, &count, nullptr, nullptr, NAME_MASK_EFFECTS), 1);
    EXPECT_EQ(ListNames(list, count), (std::vector<std::string>{"(noname)", "fog"}));
    EXPECT_EQ(list[0]->Source, nullptr);
    FreeNameList(&list, count);
    ASSERT_EQ(GetMasterNameList2(nullptr, 0, &list, &count, nullptr, nullptr, NAME_MASK_VARIABLES), 1);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(GetMasterNameList2(nullptr, 0, &list, &count, nullptr, nullptr, 0), 1);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    QY_FreeObject(&fresh);
    QY_FreeObject(&glow);
}

TEST_F(UniqueNames, MasterListGrowsPastItsSteps) {
    // Four digits in every number, so text order equals the order of creation and the first and
    // last names are known.
    for (int i = 0; i < 250; ++i) Top(("N" + std::to_string(1000 + i)).c_str());
    NameListEntry** list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(GetMasterNameList(nullptr, 0, &list, &count, nullptr, nullptr), 1);
    ASSERT_EQ(count, 250u);
    EXPECT_STREQ(list[0]->Name, "N1000");
    EXPECT_STREQ(list[249]->Name, "N1249");
    FreeNameList(&list, count);

    // Out of memory part-way: the error box, 0, and what was built is the
    // caller's to release.
    host.FailAllocation(150);
    EXPECT_EQ(GetMasterNameList(nullptr, 0, &list, &count, nullptr, nullptr), 0);
    EXPECT_GT(count, 0u);
    EXPECT_EQ(host.boxes.size(), 1u);
    FreeNameList(&list, count);
    ClearScene();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(UniqueNames, DetermineObjectNameLetsTheOwnEntryKeepItsName) {
    Top("Box");
    Top("Box_1");
    NameListEntry** list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(GetMasterNameList(nullptr, 0, &list, &count, nullptr, nullptr), 1);
    NameListEntry* own = nullptr;
    ASSERT_EQ(NameListSearch("Box", list, static_cast<int32_t>(count), &own), 1);
    char name[kNameBufferSize] = "Box";
    // own is left out of the comparison, so Box is free for its own entry; with no own entry Box
    // and Box_1 are both taken and 2 is the first free number.
    EXPECT_EQ(DetermineObjectName(name, NAME_FLAGS, list, static_cast<int32_t>(count), own), 0);
    EXPECT_STREQ(name, "Box");
    EXPECT_EQ(DetermineObjectName(name, NAME_FLAGS, list, static_cast<int32_t>(count), nullptr), 2);
    EXPECT_STREQ(name, "Box_2");
    // Without flag 2 the caller's name stays.
    std::strcpy(name, "Box_1");
    // The result still tells the number found: Box_1 belongs to another entry, so the search goes
    // on to 2, but the buffer is not written.
    EXPECT_EQ(DetermineObjectName(name, NAME_FLAG_SUFFIX, list, static_cast<int32_t>(count), own), 2);
    EXPECT_STREQ(name, "Box_1");
    FreeNameList(&list, count);
}

TEST_F(UniqueNames, DuplicateNamesOfNewObjectsAreRenamed) {
    Top("Box");
    Top("Box_1");
    ObjectRecord* first = Make("Box");
    ObjectRecord* second = Make("Box");
    ObjectRecord* third = Make("Crate");
    ObjectRecord* given[] = {first, second, third};
    NameListEntry** list = nullptr;
    uint32_t count = 0;
    NameListEntry** added = nullptr;
    uint32_t addedCount = 0;
    ASSERT_EQ(GetMasterNameList(given, 3, &list, &count, &added, &addedCount), 1);

    host.Int("iLoad_History") = 1;
    char* lines[2] = {HostStrDup("Loading scene"), HostStrDup("Objects: 3")};
    LoadHistory history{};
    history.Count = 2;
    history.Lines = lines;
    // Both new Boxes clash with the scene and with each other. The first takes 2, as 1 is in use,
    // and the second must see that new name to arrive at 3. Crate is free, so the count of renames
    // is 2.
    EXPECT_EQ(CheckDuplicateObjectNames(list, count, added, static_cast<int32_t>(addedCount), &history), 2);
    EXPECT_STREQ(added[0]->Name, "Box_2");
    EXPECT_STREQ(added[1]->Name, "Box_3");
    EXPECT_STREQ(added[2]->Name, "Crate");
    EXPECT_STREQ(first->Name, "Box");  // applying the names is the caller's task
    EXPECT_STREQ(history.Lines[1], "Objects: 3");
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(list[i]->Position, i);

    // A history without lines, or with a NULL last line, is left alone.
    LoadHistory empty{};
    // The names are unique after the first call, so there is nothing to rename and the result is
    // 0.
    EXPECT_EQ(CheckDuplicateObjectNames(list, count, added, static_cast<int32_t>(addedCount), &empty), 0);
    char* nullLine[1] = {nullptr};
    LoadHistory withNull{};
    withNull.Count = 1;
    withNull.Lines = nullLine;
    EXPECT_EQ(CheckDuplicateObjectNames(list, count, added, static_cast<int32_t>(addedCount), &withNull), 0);
    EXPECT_EQ(nullLine[0], nullptr);
    EXPECT_EQ(CheckDuplicateObjectNames(list, count, nullptr, 0, nullptr), 0);

    HostFreeBlock(lines[0]);
    // Read back from history, not from a pointer saved earlier, so the block that stands there
    // after the calls is the one released.
    HostFreeBlock(history.Lines[1]);
    HostFreeBlock(added);
    FreeNameList(&list, count);
    for (ObjectRecord* o : given) QY_FreeObject(&o);
}

// Whichever allocation fails, a naming never hands out a name that is in use:
// without memory for the name list the name is left as it was.
TEST_F(UniqueNames, FailedAllocationsNeverGiveANameInUse) {
    struct Case {
        const char* what;
        std::vector<std::string> inUse;
        const char* name;
        const char* unique;      // the answer with memory
        const char* unchanged;   // the name when the naming is abandoned (NULL: none)
        bool geometric;          // through QY_ObjectGeometricCreate, else CreateObjectNameExclude
    } cases[] = {
        {"geometric object", {"Box"}, "Box", "Box_1", nullptr, true},
        {"exclude", {"Box_07", "Box_07"}, "Box_07", "Box_01", "Box_07", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int abandoned = 0;
        // Fails allocation 1, then 2 and so on, until a run ends without reaching the failing one.
        // If a naming made five allocations, runs 1 to 5 would fail and run 6 would check the full
        // answer. The limit of 200 stops a loop that never gets there.
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 200);
            ClearScene();
            for (auto& name : c.inUse) Top(name.c_str());
            host.boxes.clear();
            // Counted after the scene is built, so the difference is the naming's own allocations
            // and failed tells whether the nth was reached.
            const uint64_t before = host.AllocationCount();
            host.FailAllocation(n);
            std::string result;
            bool named = true;
            if (c.geometric) {
                ObjectRecord* object = nullptr;
                QY_ObjectGeometricCreate(&object, c.name);
                named = object && object->Name;
                if (named) result = object->Name;
                QY_FreeObject(&object);
            } else {
                char name[kNameBufferSize];
                std::snprintf(name, sizeof name, "%s", c.name);
                EXPECT_EQ(CreateObjectNameExclude(name, NAME_FLAGS), 0);
                result = name;
            }
            const bool failed = host.AllocationCount() - before >= static_cast<uint64_t>(n);
            // Disarmed here, so that a failure still waiting can't strike the next scene.
            host.FailAllocation(0);
            SCOPED_TRACE("allocation " + std::to_string(n));
            if (!failed) {
                EXPECT_EQ(result, c.unique);
                break;
            }
            // With memory missing, three outcomes are allowed: the right answer, no name at all,
            // or the old name where the case gives one. A geometric object has no such fallback,
            // so another name fails the test.
            if (named && result != c.unique) {
                ASSERT_NE(c.unchanged, nullptr) << result;
                EXPECT_EQ(result, c.unchanged);
            }
            if (!named || result != c.unique) ++abandoned;
        }
        EXPECT_GT(abandoned, 0);
    }
    ClearScene();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

// Global variables and host functions share the name space: their names are
// listed with their kind and source and are never handed out; a nameless one
// adds nothing.
TEST_F(UniqueNames, VariablesAndHostFunctionsAreNamesInUse) {
    Top("Box");
    Variable speed{}, nameless{}, amount{};
    // The names are string literals, so neither the list nor its release may write to or free
    // them.
    speed.Name = const_cast<char*>("speed");
    amount.Name = const_cast<char*>("Amount");
    Variable* variables[] = {&amount, &nameless, &speed};
    VariableList sorted{};
    sorted.Count = 3;
    sorted.Items = variables;
    HostFunction sine{}, unnamed{};
    sine.Name = const_cast<char*>("sin");
    HostFunction* functions[] = {&sine, &unnamed};
    host.iface->SortedVariables = &sorted;
    host.iface->HostFunctionTable = reinterpret_cast<HostFunction*>(functions);
    host.iface->HostFunctionCount = 2;

    NameListEntry** list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(GetMasterNameList(nullptr, 0, &list, &count, nullptr, nullptr), 1);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(ListNames(list, count), (std::vector<std::string>{"Amount", "Box", "sin", "speed"}));
    struct Expected {
        const char* name;
        uint32_t kind;
        void* source;
    } expected[] = {{"Amount", NAME_SOURCE_VARIABLE, &amount},
                    {"sin", NAME_SOURCE_FUNCTION, &sine},
                    {"speed", NAME_SOURCE_VARIABLE, &speed}};
    for (const Expected& e : expected) {
        NameListEntry* entry = nullptr;
        ASSERT_EQ(NameListSearch(e.name, list, static_cast<int32_t>(count), &entry), 1) << e.name;
        EXPECT_EQ(entry->SourceKind, e.kind);
        EXPECT_EQ(entry->Source, e.source);
        EXPECT_EQ(entry->Item, nullptr);
        EXPECT_EQ(entry->Existing, 1u);
    }
    FreeNameList(&list, count);

    ASSERT_EQ(GetMasterNameList2(nullptr, 0, &list, &count, nullptr, nullptr, NAME_MASK_VARIABLES), 1);
    EXPECT_EQ(ListNames(list, count), (std::vector<std::string>{"Amount", "speed"}));
    EXPECT_EQ(list[0]->SourceKind, 0u);
    EXPECT_EQ(list[0]->Source, nullptr);
    FreeNameList(&list, count);

    for (const char* taken : {"speed", "sin"}) {
        char name[kNameBufferSize];
        std::snprintf(name, sizeof name, "%s", taken);
        EXPECT_EQ(CreateObjectName2(name, NAME_FLAGS), 1);
        EXPECT_EQ(std::string(name), std::string(taken) + "_1");
    }
    EXPECT_TRUE(host.boxes.empty());
    // These tables are on the stack of this test, so the host must drop them before it returns.
    host.iface->SortedVariables = nullptr;
    host.iface->HostFunctionTable = nullptr;
    host.iface->HostFunctionCount = 0;
}
