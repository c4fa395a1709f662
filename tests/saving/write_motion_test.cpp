// WriteMotion: an item's motion written as text through the export
// servers' "WriteMotion", also into module data, and read back by the host.
#include "fixture.h"
#include "files/module_data.h"
#include "host/arg.h"
#include "hostsim/sim_config.h"
#include "mode/shell.h"

namespace {

struct Written {
    void* item = nullptr;
    void* motion = nullptr;
    FILE* file = nullptr;
    std::vector<HierarchyListEntry> list;
    int32_t count = -1, a = 0, b = 0;
    bool live = false;  // the list was a host block while the writer ran
    int calls = 0;
};
Written gWritten;

void Writer(void* item, void* motion, FILE* file, HierarchyListEntry* list, int32_t count, int32_t a, int32_t b) {
    ++gWritten.calls;
    gWritten.item = item;
    gWritten.motion = motion;
    gWritten.file = file;
    gWritten.count = count;
    gWritten.a = a;
    gWritten.b = b;
    gWritten.live = sim::Host::Get().Owns(list);
    gWritten.list.assign(list, list + (count > 0 ? count : 1));
}

class WriteMotionTest : public SavingTest {
protected:
    void* kept = nullptr;
    void SetUp() override {
        SavingTest::SetUp();
        gWritten = Written{};
        kept = WriteMotionExport;
    }
    void TearDown() override {
        WriteMotionExport = kept;
        SavingTest::TearDown();
    }
};

TEST_F(WriteMotionTest, TheWriterGetsTheItemsHierarchy) {
    FILE* file = std::tmpfile();
    WriteMotionExport = reinterpret_cast<void*>(&Writer);
    MotionBlock motion{};
    // An empty scene: one zeroed entry and a count of 0.
    WriteMotion(file, nullptr, &motion, 1, 4);
    EXPECT_EQ(gWritten.calls, 1);
    EXPECT_EQ(gWritten.count, 0);
    EXPECT_TRUE(gWritten.live);
    EXPECT_EQ(gWritten.list[0].Object, nullptr);
    EXPECT_EQ(gWritten.file, file);
    EXPECT_EQ(gWritten.motion, &motion);
    EXPECT_EQ(gWritten.a, 1);
    EXPECT_EQ(gWritten.b, 4);
    // From an item on: its tree and the items after it, as GetHierarchyList
    // flattens them.
    Write("rig.tsc", "TEXTSCENE 1\nItem 1 -1 Base\nItem 1 0 Arm\nItem 1 -1 Other\n");
    ASSERT_EQ(LoadUniversal(Path("rig.tsc").c_str(), 1, 0), 1);
    ObjectRecord* base = Find("Base");
    ObjectRecord* arm = Find("Arm");
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->Parent, base);
    WriteMotion(file, base, &motion, 2, 3);
    EXPECT_EQ(gWritten.item, base);
    ASSERT_EQ(gWritten.count, 3);
    EXPECT_EQ(gWritten.list[0].Object, base);
    EXPECT_EQ(gWritten.list[1].Object, arm);
    EXPECT_EQ(gWritten.list[2].Object, Find("Other"));
    // No item, in a scene that has some: the writer still gets the zeroed list.
    WriteMotion(file, nullptr, &motion, 1, 4);
    EXPECT_EQ(gWritten.count, 0);
    EXPECT_EQ(gWritten.calls, 3);
    // No memory for the list of a scene that has items: the box, and no
    // motion written as if the scene were empty.
    Clean();
    host.FailAllocation(1);
    WriteMotion(file, base, &motion, 2, 3);
    host.FailAllocation(0);
    EXPECT_EQ(gWritten.calls, 3);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "box [Error] There isn't enough memory available | to perform this operation!"});
    // Without the export global nothing is written.
    WriteMotionExport = nullptr;
    WriteMotion(file, base, &motion, 1, 4);
    EXPECT_EQ(gWritten.calls, 3);
    std::fclose(file);
}

// A MOTION entry goes out through the sample server's writer and comes back
// through the host's motion reader.
TEST_F(WriteMotionTest, MotionEntryRoundTripsThroughModuleData) {
    ASSERT_NE(WriteMotionExport, nullptr);
    double values[MOTION_VALUE_MIN] = {1.5, -2, 3};
    MotionBlock motion{};
    motion.Values = values;
    auto* record = static_cast<DataFormat*>(host.Alloc(1, sizeof(DataFormat)));
    record->Tag = TAG_DATA_FORMAT;
    FormatEntryList* list = sim::config::NewList(record, "M", 2);
    char move[] = "move", after[] = "after";
    list->Entries[0].Name = move;
    list->Entries[0].Type = QY_ARG_MOTION;
    void* pointer = &motion;
    std::memcpy(list->Entries[0].Value, &pointer, sizeof pointer);
    list->Entries[1].Name = after;
    list->Entries[1].Type = QY_ARG_INT;
    int32_t seven = 7;
    std::memcpy(list->Entries[1].Value, &seven, sizeof seven);
    ASSERT_EQ(WriteModuleFile(Path("m.txt").c_str(), record, nullptr, "Block", 1), 1);
    host.Free(record);  // the writer had the host clear its lists
    EXPECT_NE(Read(Path("m.txt")).find("\t\tmove 12 Motion\nTextMotion  0\nKey 0 1.5 -2 3\n\t\tafter 9 7\n"),
              std::string::npos);

    DataFormat* back = nullptr;
    ASSERT_EQ(ReadModuleFile(Path("m.txt").c_str(), &back, nullptr), 1);
    ASSERT_NE(back, nullptr);
    FormatEntryList* read = back->Lists;
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count, 2);
    void* block;
    std::memcpy(&block, read->Entries[0].Value, sizeof block);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<MotionBlock*>(block)->Values[1], -2.0);
    int32_t value;
    std::memcpy(&value, read->Entries[1].Value, sizeof value);
    EXPECT_EQ(value, 7);
    FormatFree(&back, 0);
}

}  // namespace
