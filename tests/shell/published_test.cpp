// The published-name table: order, duplicates, limits, the key length, and
// the servers' fallback.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "files/servers.h"
#include "host/fileio_server.h"
#include "hostsim/sim_host.h"
#include "mode/mode_globals.h"
#include "mode/published_names.h"
#include "mode/shell.h"

namespace {

// Each test gets a freshly started mode and a table of its own, apart from the one the mode
// publishes. The table's blocks belong to the host, so one that stays unfreed shows up in the
// final live-block check.
class PublishedTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    PublishedGlobal** table = nullptr;
    int32_t count = 0;
    void SetUp() override {
        host.Reset();
        ASSERT_TRUE(host.StartMode(InitMode));
    }
    void TearDown() override {
        // A test that frees the table itself must also set count to 0, so that this call meets a
        // NULL table with no entries.
        FreePublishedTable(&table, count);
        host.ShutdownMode();
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i) names.push_back(table[i]->Name);
        return names;
    }
};

// Only the addresses matter: they tell which entry a lookup returned.
int gFunctionA, gFunctionB;

}  // namespace

TEST_F(PublishedTest, SortedByUnsignedBytesWithDuplicatesFound) {
    // The name starting with byte 0xE9 is 233 unsigned but -23 as a signed char, which would put
    // it ahead of "B" (66) instead of last. "a" stands here twice on purpose.
    const char* names[] = {"b", "\xe9t\xe9", "B", "a", "Zed", "ab", "a", "_x"};
    for (const char* n : names) EXPECT_EQ(PublishGlobal(&table, &count, n, &gFunctionA), 1);
    EXPECT_EQ(PublishGlobal(&table, &count, nullptr, &gFunctionB), 0);    // no name: nothing
    EXPECT_EQ(PublishGlobal(&table, &count, "nothing", nullptr), 1);      // a NULL pointer is kept
    SortRecordsByName(reinterpret_cast<void**>(table), count);
    // Eight names plus "nothing" make nine entries; the call without a name added none.
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "Zed", "_x", "a", "a", "ab", "b", "nothing", "\xe9t\xe9"}));
    // Both "a" entries carry the same pointer, so the lookup may return either.
    for (const char* n : names) {
        PublishedGlobal* e = FindPublishedGlobal(n, table, count);
        ASSERT_NE(e, nullptr) << n;
        EXPECT_EQ(e->Pointer, &gFunctionA);
    }
    EXPECT_EQ(FindPublishedGlobal("A", table, count), nullptr);  // case counts
    // The record is found and its Pointer is NULL, which differs from a name that has no record.
    EXPECT_EQ(FindPublishedGlobal("nothing", table, count)->Pointer, nullptr);
    // The count is still nine here, so the missing table alone must end the lookup.
    EXPECT_EQ(FindPublishedGlobal("a", nullptr, count), nullptr);
    EXPECT_EQ(FindPublishedGlobal("a", table, 0), nullptr);
}

TEST_F(PublishedTest, KeysLongerThan511CharactersAreNotFound) {
    // The names differ only in length, which pins the limit from both sides.
    std::string at511(511, 'k'), at512(512, 'k');
    PublishGlobal(&table, &count, at511.c_str(), &gFunctionA);
    PublishGlobal(&table, &count, at512.c_str(), &gFunctionB);
    SortRecordsByName(reinterpret_cast<void**>(table), count);
    ASSERT_NE(FindPublishedGlobal(at511.c_str(), table, count), nullptr);
    EXPECT_EQ(FindPublishedGlobal(at512.c_str(), table, count), nullptr);
}

TEST_F(PublishedTest, TableHoldsAtMost513AndFailuresLeakNothing) {
    // Taken after the mode has started, so the baseline includes the mode's own blocks and is not
    // zero.
    size_t live = host.LiveBlocks();
    // With room for 513 entries, n0 to n512 fit and the last seven calls must leave the count
    // alone.
    for (int i = 0; i < 520; ++i) PublishGlobal(&table, &count, ("n" + std::to_string(i)).c_str(), &gFunctionA);
    EXPECT_EQ(count, PUBLISHED_CAPACITY);
    FreePublishedTable(&table, count);
    EXPECT_EQ(table, nullptr);
    count = 0;
    EXPECT_EQ(host.LiveBlocks(), live);

    // The array is made when the table pointer is NULL, whatever the count.
    count = 3;
    EXPECT_EQ(PublishGlobal(&table, &count, "only", &gFunctionA), 1);
    // The stale 3 is dropped, not added to: one entry gives 1, not 4.
    EXPECT_EQ(count, 1);
    FreePublishedTable(&table, count);
    count = 0;
    // Each allocation failing in turn: the error box, and whatever was made
    // for the entry is released; an array without entries is freed too.
    for (int fail = 1; fail <= 3; ++fail) {
        host.boxes.clear();
        host.FailAllocation(fail);
        EXPECT_EQ(PublishGlobal(&table, &count, "x", &gFunctionA), 0);
        // Zero switches the failure off, so the checks and the next pass start with working
        // allocations.
        host.FailAllocation(0);
        EXPECT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(count, 0);
        FreePublishedTable(&table, count);
        EXPECT_EQ(table, nullptr);
    }
    EXPECT_EQ(host.LiveBlocks(), live);
}

TEST_F(PublishedTest, ModeTableThenImportThenExportServers) {
    ASSERT_NE(gFileServerTable, nullptr);
    EXPECT_EQ(GetModeGlobal("fglob"), fglob);
    EXPECT_EQ(GetModeGlobal("TarnexFileLists"), gFileServerTable);

    // In-memory server records as a plug-in lays them out.
    static FileIOServer import1{}, import2{}, export1{};
    // The records are static and keep their contents if the test runs again in one process, so
    // they are emptied first.
    import1 = FileIOServer{};
    import2 = FileIOServer{};
    export1 = FileIOServer{};
    static int importValue, exportValue;
    // This server knows only "Shared". import1 has no lookup function at all, so the walk must
    // step over it.
    import2.GetServerGlobal = [](const char* n) -> void* { return std::strcmp(n, "Shared") ? nullptr : &importValue; };
    export1.GetServerGlobal = [](const char* n) -> void* {
        return std::strcmp(n, "Shared") == 0 || std::strcmp(n, "ExportOnly") == 0 ? &exportValue : nullptr;
    };
    // Put back at the end, so that shutdown sees the mode's own lists and not these static
    // records.
    FileIOServerTable saved = *gFileServerTable;
    gFileServerTable->ImportHead.Next = &import1;
    import1.Next = &import2;
    gFileServerTable->ImportCount = 2;
    gFileServerTable->ExportHead.Next = &export1;
    gFileServerTable->ExportCount = 1;
    // import2 and export1 both offer "Shared"; the import list is asked first.
    EXPECT_EQ(GetModeGlobal("Shared"), &importValue);
    EXPECT_EQ(GetModeGlobal("ExportOnly"), &exportValue);
    EXPECT_EQ(host.Lookup("ExportOnly"), &exportValue);  // through the host
    EXPECT_EQ(GetModeGlobal("Nobody"), nullptr);
    gFileServerTable->ImportCount = 1;  // the count bounds the walk
    // import1 still links to import2, but a count of 1 stops before it, so the export server
    // answers.
    EXPECT_EQ(GetModeGlobal("Shared"), &exportValue);
    *gFileServerTable = saved;
}

TEST_F(PublishedTest, ModeTableIsSortedAndHoldsTheBlocks) {
    const ModeGlobals& g = *fglob;
    // Makes sure the loop below has neighbours to compare; equal names side by side are allowed.
    ASSERT_GE(g.PublishedCount, 4);
    for (int32_t i = 1; i < g.PublishedCount; ++i)
        EXPECT_LE(CompareRecordNames(&g.PublishedTable[i - 1], &g.PublishedTable[i]), 0);
    EXPECT_NE(GetModeGlobal("InfoHistoryAddLine"), nullptr);
    EXPECT_NE(GetModeGlobal("FreeInfoHistory"), nullptr);
}
