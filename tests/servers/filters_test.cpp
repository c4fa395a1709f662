// Filter texts and object import formats built from the servers' pairs.
#include "servers_fixture.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Checks the filter texts, the object import formats and the format-list helpers against servers
// described as plain data. A case names its servers and the pairs it expects; the test adds the
// servers to the table, builds, and reads the buffers back through FilterPairs as label and
// pattern. Building reads the server records and writes either into fixed buffers in fglob or into
// an allocated list that FreeFormatList must release. The other tests take the same path to its
// edges: an empty folder, more pairs than fit, and allocations that fail.
struct ServerEntry {
    bool import;
    uint32_t type;
    uint32_t flags;
    std::vector<std::pair<const char*, const char*>> pairs;
};

// The expected results stand in the order the initializers give them: all, objects, scenes, export
// objects. An empty Pairs means that nothing was written, which is not the same as a "(none)"
// pair.
struct FilterCase {
    const char* name;
    std::vector<ServerEntry> servers;
    Pairs all, objects, scenes, exportObjects;
};

// gtest finds this overload through the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTable : public ServersTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTable, BuildsTheFilterTexts) {
    const FilterCase& c = GetParam();
    for (const ServerEntry& s : c.servers) AddServer(s.import, s.type, s.flags, s.pairs);
    BuildFileFilters(gFileServerTable);
    // sizeof passes the whole extent of the buffer, so reading back is bounded by the buffer and
    // not by what was written.
    EXPECT_EQ(FilterPairs(fglob->ImportFilterAll, sizeof fglob->ImportFilterAll), c.all);
    EXPECT_EQ(FilterPairs(fglob->ImportFilterObjects, sizeof fglob->ImportFilterObjects), c.objects);
    EXPECT_EQ(FilterPairs(fglob->ImportFilterScenes, sizeof fglob->ImportFilterScenes), c.scenes);
    EXPECT_EQ(FilterPairs(fglob->ExportFilterObjects, sizeof fglob->ExportFilterObjects), c.exportObjects);
}

// What a kind gets when servers gave pairs but none of that kind. With no pairs at all even this
// label is missing.
const Pairs kNoObjects{{"Objects (none)", ""}};
const Pairs kNoScenes{{"Scenes (none)", ""}};

// In these cases type 2 lands in the objects filter, 1 in the scenes filter and 8 only in the
// summary of all. Flags 1 and 3 take part and 0 does not. In RunKindFromFirstEntry "A scene" sorts
// before "B object", so the run for abc counts as a scene: the objects summary says none, although
// "B object" is still listed below it. The case names become part of the test names, so they must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Servers, FilterTable,
    ::testing::Values(
        // An object and a scene server: the pattern of a kind ends in ';'
        // when another run follows.
        FilterCase{"ObjectAndScene",
                   {{true, 2, 1, {{"obj", "Object File"}}}, {true, 1, 1, {{"scn", "Scene File"}}}},
                   {{"All (*.obj,*.scn)", "*.obj;*.scn"}, {"Object File (*.obj)", "*.obj"}, {"Scene File (*.scn)", "*.scn"}},
                   {{"Objects (*.obj)", "*.obj;"}, {"Object File (*.obj)", "*.obj"}},
                   {{"Scenes (*.scn)", "*.scn"}, {"Scene File (*.scn)", "*.scn"}},
                   {}},
        // No server of the kind: the label, " (" and "none)", empty pattern.
        FilterCase{"NoServerOfTheMask",
                   {{true, 8, 1, {{"png", "PNG Image"}}}},
                   {{"All (*.png)", "*.png"}, {"PNG Image (*.png)", "*.png"}},
                   kNoObjects, kNoScenes, {}},
        // The same extension from two libraries: once in the summary, once
        // per distinct description, sorted by description.
        FilterCase{"SameExtensionTwice",
                   {{true, 2, 3, {{"obj", "Wavefront"}}}, {true, 2, 1, {{"obj", "Alias Object"}}},
                    {true, 2, 1, {{"obj", "Wavefront"}}}},
                   {{"All (*.obj)", "*.obj"}, {"Alias Object (*.obj)", "*.obj"}, {"Wavefront (*.obj)", "*.obj"}},
                   {{"Objects (*.obj)", "*.obj"}, {"Alias Object (*.obj)", "*.obj"}, {"Wavefront (*.obj)", "*.obj"}},
                   kNoScenes, {}},
        // The first entry of a run decides its kind alone.
        FilterCase{"RunKindFromFirstEntry",
                   {{true, 2, 1, {{"abc", "B object"}}}, {true, 1, 1, {{"abc", "A scene"}}}},
                   {{"All (*.abc)", "*.abc"}, {"A scene (*.abc)", "*.abc"}, {"B object (*.abc)", "*.abc"}},
                   {{"Objects (none)", ""}, {"B object (*.abc)", "*.abc"}},
                   {{"Scenes (*.abc)", "*.abc"}, {"A scene (*.abc)", "*.abc"}},
                   {}},
        // Inactive servers take no part (no pair at all: nothing written);
        // export servers build the export filters only.
        FilterCase{"InactiveAndExport",
                   {{true, 2, 0, {{"obj", "Object File"}}}, {false, 0x20000, 1, {{"out", "Out Object"}}}},
                   {}, {}, {},
                   {{"Objects (*.out)", "*.out"}, {"Out Object (*.out)", "*.out"}}},
        // A NULL extension ends the server's pairs; a NULL description is
        // written as "".
        FilterCase{"NullEntries",
                   {{true, 2, 1, {{"aa", nullptr}, {nullptr, "gone"}, {"cc", "never"}}}},
                   {{"All (*.aa)", "*.aa"}, {" (*.aa)", "*.aa"}},
                   {{"Objects (*.aa)", "*.aa"}, {" (*.aa)", "*.aa"}},
                   kNoScenes, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServersTest, EmptyFolderLeavesEverythingEmpty) {
    // Stale bytes are put in first, so the checks below show that the run itself empties the
    // buffers.
    std::memset(fglob->ImportFilterAll, 'x', 4);
    std::memset(fglob->ExportFilterMotions, 'x', 4);
    LoadFileImportServers(gHost, gFileServerTable);
    LoadFileExportServers(gHost, gFileServerTable);
    BuildFileFilters(gFileServerTable);
    BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
    for (const char* f : {fglob->ImportFilterAll, fglob->ImportFilterImages, fglob->ImportFilterObjects,
                          fglob->ImportFilterScenes, fglob->ImportFilterMotions, fglob->ExportFilterImages,
                          fglob->ExportFilterObjects, fglob->ExportFilterScenes, fglob->ExportFilterMotions})
        EXPECT_EQ(f[0], '\0');
    EXPECT_EQ(fglob->ObjectImportFormats, nullptr);
    EXPECT_EQ(fglob->ObjectImportFormatCount, 0);
    EXPECT_EQ(GetImportGlobal("WriteMotion"), nullptr);
    EXPECT_EQ(GetExportGlobal("WriteMotion"), nullptr);
    EXPECT_EQ(gFileServerTable->ImportCount + gFileServerTable->ExportCount, 0u);
}

// More pairs than the lists and buffers hold: every filter stays inside its
// buffer and ends on a whole pair, and a list takes at most 511 entries.
TEST_F(ServersTest, OversizedServersStayInsideTheBuffers) {
    std::vector<std::string> names;
    // Counting from 1000 gives every number four digits, so the sorted order is also the numeric
    // order, extension1000 to extension1599.
    for (int i = 0; i < 600; i++) names.push_back("extension" + std::to_string(1000 + i));
    std::vector<std::pair<const char*, const char*>> pairs;
    // pairs holds only pointers into names, so names must be complete by now; growing it later
    // could leave them dangling.
    for (auto& n : names) pairs.emplace_back(n.c_str(), "A fairly long description of this format");
    AddServer(true, 2, 1, pairs);
    BuildFileFilters(gFileServerTable);
    Pairs all = FilterPairs(fglob->ImportFilterAll, sizeof fglob->ImportFilterAll);
    Pairs objects = FilterPairs(fglob->ImportFilterObjects, sizeof fglob->ImportFilterObjects);
    ASSERT_GE(all.size(), 1u);
    ASSERT_GE(objects.size(), 1u);
    // rfind at position 0 is a test for a prefix. The summary starts with the lowest extensions in
    // order, and the ')' at its end shows that it was closed properly although not all 600 fitted.
    EXPECT_EQ(all[0].first.rfind("All (*.extension1000,*.extension1001,", 0), 0u);
    EXPECT_EQ(all[0].first.back(), ')');
    EXPECT_EQ(objects[0].first.back(), ')');
    // The label parts its patterns with ',' while the pattern text uses ';'.
    EXPECT_EQ(objects[0].second.rfind("*.extension1000;*.extension1001;", 0), 0u);

    BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
    EXPECT_EQ(fglob->ObjectImportFormatCount, FORMAT_LIST_MAX_ENTRIES);
    // The slot behind the last entry holds the NULL, so a walk over a full list still ends.
    EXPECT_EQ(fglob->ObjectImportFormats[FORMAT_LIST_MAX_ENTRIES], nullptr);
}

// The active object servers give lwo, obj and obj. "Alias" sorts before "Wavefront" and the first
// entry of a run is kept, so obj is left with "Alias". The inactive server and the scene server
// add nothing, which makes the count 2 with four servers in the table.
TEST_F(ServersTest, ObjectImportFormatsKeepOneEntryPerExtension) {
    AddServer(true, 2, 1, {{"obj", "Wavefront"}, {"lwo", "Layered"}});
    AddServer(true, 2, 3, {{"obj", "Alias"}});
    AddServer(true, 2, 0, {{"off", "Inactive"}});
    AddServer(true, 1, 1, {{"scn", "Scene"}});
    BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
    ASSERT_EQ(fglob->ObjectImportFormatCount, 2);
    FormatListEntry** list = fglob->ObjectImportFormats;
    EXPECT_STREQ(list[0]->Extension, "lwo");
    EXPECT_STREQ(list[1]->Extension, "obj");
    EXPECT_STREQ(list[1]->Description, "Alias");
    EXPECT_EQ(list[1]->Server, nullptr);
    EXPECT_EQ(list[2], nullptr);
    // Takes the pointer's address, so it can clear the pointer as well as free the list.
    FreeFormatList(&fglob->ObjectImportFormats);
    EXPECT_EQ(fglob->ObjectImportFormats, nullptr);
}

// Out of memory at each allocation of the building: the error box, and
// nothing is left allocated.
TEST_F(ServersTest, OutOfMemoryWhileBuildingLeaksNothing) {
    AddServer(true, 2, 1, {{"obj", "Wavefront"}, {"lwo", "Layered"}});
    AddServer(false, 0x10000, 1, {{"scn", "Scene"}});
    // Counted after the servers are added, so the comparison sees only what the building
    // allocates.
    size_t base = host.LiveBlocks();
    for (int n = 1; n <= 12; n++) {
        host.boxes.clear();
        host.FailAllocation(n);
        BuildFileFilters(gFileServerTable);
        BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
        host.FailAllocation(0);
        // A build that succeeds leaves the list with the caller, so it has to go before the blocks
        // are compared and before the next round builds again.
        FreeFormatList(&fglob->ObjectImportFormats);
        EXPECT_EQ(host.LiveBlocks(), base) << "failing allocation " << n;
        // At most one box, not exactly one: a round whose n lies beyond the last allocation made
        // has no failure to report.
        EXPECT_LE(host.boxes.size(), 1u);
    }
}

// Runs are groups of neighbouring entries, so equal ones must already stand together. For a/x,
// a/y, a/y, b the runs by extension start at 0 and 3, which gives a count of 2. With the
// description counted too they start at 0, 1 and 3, which gives 3. The NULL description of b must
// be accepted by the comparison.
TEST(FormatRuns, FirstIndicesOfRuns) {
    FormatListEntry a{nullptr, const_cast<char*>("a"), const_cast<char*>("x")};
    FormatListEntry a2{nullptr, const_cast<char*>("a"), const_cast<char*>("y")};
    FormatListEntry b{nullptr, const_cast<char*>("b"), nullptr};
    FormatListEntry* list[] = {&a, &a2, &a2, &b, nullptr};
    int32_t out[4] = {};
    // count goes in as the number of entries and comes back as the number of runs, so it is set
    // again before each call.
    int32_t count = 4;
    EXPECT_EQ(FirstFormatPerExtension(list, out, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[1], 3);
    count = 4;
    FirstFormatPerEntry(list, out, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[2], 3);
    count = 0;
    EXPECT_EQ(FirstFormatPerEntry(list, out, &count), 1);
    EXPECT_EQ(count, 0);
    // Unsigned bytes, case counts.
    FormatListEntry hi{nullptr, const_cast<char*>("\xe9"), nullptr}, up{nullptr, const_cast<char*>("Z"), nullptr};
    // The comparators take the addresses of list slots, the form in which qsort passes elements of
    // a pointer array.
    FormatListEntry* p = &hi;
    FormatListEntry* q = &up;
    // 0xE9 is greater than 'Z' (0x5A) as an unsigned byte; as a signed char it would be negative
    // and sort first.
    EXPECT_EQ(CompareFormatExtensions(&p, &q), 1);
    EXPECT_EQ(CompareFormatExtensions(&q, &p), -1);
    // Both descriptions are NULL, and two NULLs compare as equal.
    EXPECT_EQ(CompareFormatDescriptions(&p, &q), 0);
}

}  // namespace
