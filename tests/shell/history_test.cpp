// The message history's limit, its out-of-memory paths and the message file.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "hostsim/sim_host.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"

namespace {

// Checks how InfoHistoryAddLine fills the message history with room to spare, at its limit of 900
// lines and when an allocation fails, and which lines it also appends to the message file. The
// fixture starts the real mode on the single shared simulated host, so the history under test is
// the one hanging from host.iface. Failure tests arm FailAllocation for one call and disarm it
// before the next, and read host.boxes to see that the user was told. TearDown counts the blocks
// left, so the tests check for leaks as well.
class HistoryTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    std::string file;
    void SetUp() override {
        host.Reset();
        ASSERT_TRUE(host.StartMode(InitMode));
        ASSERT_NE(host.iface->InfoHistoryList, nullptr);
        // The process id keeps test processes that run side by side from sharing a file.
        file = ::testing::TempDir() + "messages_" + std::to_string(getpid()) + ".txt";
        std::remove(file.c_str());
    }
    void TearDown() override {
        std::remove(file.c_str());
        // The count comes after both the mode's shutdown and the host's Close, so a block still
        // live then was released by neither.
        host.ShutdownMode();
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
    InfoHistory* History() { return host.iface->InfoHistoryList; }
    static std::string Read(const std::string& path) {
        // A file that cannot be opened reads as an empty string, so a missing file shows up as a
        // failed comparison.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(HistoryTest, KeepsTheLast900Lines) {
    for (int i = 1; i <= 901; ++i)
        ASSERT_EQ(InfoHistoryAddLine(History(), ("line " + std::to_string(i)).c_str(), i % 3, 0), 1);
    InfoHistory* h = History();
    ASSERT_EQ(h->Count, 900u);
    EXPECT_STREQ(h->Lines[0]->Text, "line 2");
    EXPECT_STREQ(h->Lines[899]->Text, "line 901");
    EXPECT_EQ(h->Lines[899]->Kind, 901u % 3);
    // The slot after the last line must exist and be null even in a full history, so the array
    // needs 901 slots for 900 lines.
    EXPECT_EQ(h->Lines[900], nullptr);
}

TEST_F(HistoryTest, AtTheLimitAFailedLineStillDropsTheOldest) {
    for (int i = 1; i <= 900; ++i)
        ASSERT_EQ(InfoHistoryAddLine(History(), ("line " + std::to_string(i)).c_str(), 0, 0), 1);
    // At the limit no array grows: allocation 1 is the line, 2 its text.
    const struct {
        int fail;
        const char* first;
    } cases[] = {{1, "line 2"}, {2, "line 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail);
        ASSERT_EQ(History()->Count, 900u);
        host.boxes.clear();
        host.FailAllocation(c.fail);
        EXPECT_EQ(InfoHistoryAddLine(History(), "lost", 0, 0), 0);
        host.FailAllocation(0);
        EXPECT_EQ(host.boxes.size(), 1u);
        InfoHistory* h = History();
        // The oldest line goes although the new one never arrives: 900 - 1 = 899.
        ASSERT_EQ(h->Count, 899u);
        EXPECT_STREQ(h->Lines[0]->Text, c.first);
        EXPECT_EQ(h->Lines[899], nullptr);  // the shifted-out slot holds no stale pointer
        ASSERT_EQ(InfoHistoryAddLine(h, "refill", 0, 0), 1);
        EXPECT_STREQ(h->Lines[899]->Text, "refill");
        EXPECT_EQ(h->Lines[900], nullptr);
    }
}

TEST_F(HistoryTest, OutOfMemoryAddsNothingAndLeaksNothing) {
    ASSERT_EQ(InfoHistoryAddLine(History(), "first", 0, 0), 1);
    size_t live = host.LiveBlocks();
    // Below the limit the pointer array grows too, so a call makes three allocations instead of
    // two, and failing each one must fail the call.
    for (int fail = 1; fail <= 3; ++fail) {
        host.boxes.clear();
        host.FailAllocation(fail);
        EXPECT_EQ(InfoHistoryAddLine(History(), "second", 0, 0), 0);
        host.FailAllocation(0);
        EXPECT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(History()->Count, 1u);
        EXPECT_EQ(History()->Lines[1], nullptr);
    }
    // The array may have grown by the failed attempts; nothing else stays.
    EXPECT_LE(host.LiveBlocks(), live);
    // A history without lines reuses its array.
    InfoHistory* spare = static_cast<InfoHistory*>(host.Alloc(1, sizeof(InfoHistory)));
    // Two slots are just enough for one line and the null after it, so the add has no need of a
    // new array.
    spare->Lines = static_cast<InfoHistoryLine**>(host.Alloc(2, sizeof(InfoHistoryLine*)));
    InfoHistoryLine** array = spare->Lines;
    EXPECT_EQ(InfoHistoryAddLine(spare, "a", 0, 0), 1);
    EXPECT_EQ(spare->Lines, array);
    InfoHistory* own = History();
    FreeInfoHistory(spare);
    EXPECT_EQ(host.iface->InfoHistoryList, own);  // not the host's: left alone
    EXPECT_EQ(InfoHistoryAddLine(nullptr, "late", 0, 0), 0);
    FreeInfoHistory(nullptr);
}

TEST_F(HistoryTest, MessageFileGetsEachLineWhileRecordingWithTheInterface) {
    std::snprintf(fglob->MessagePath, sizeof fglob->MessagePath, "%s", file.c_str());
    {
        // The earlier content shows that lines are appended and the file is not truncated. The
        // inner scope closes the stream, so "kept" is on disk before the first line is added.
        std::ofstream existing(file);
        existing << "kept\n";
    }
    fglob->MessageSave = 1;
    InfoHistoryAddLine(History(), "Loading Object: 'a.obj' ...OK.", 0, 0);
    host.Int("iInterface_Active") = 0;
    InfoHistoryAddLine(History(), "batch line", 0, 0);  // history only
    host.Int("iInterface_Active") = 1;
    fglob->MessageSave = 2;  // only exactly 1 records
    InfoHistoryAddLine(History(), "not recorded", 0, 0);
    fglob->MessageSave = 1;
    InfoHistoryAddLine(History(), "Project Directory Set: '/p'", 2, 0);
    // Two of the four lines reach the file, but the history counts all four.
    EXPECT_EQ(Read(file), "kept\nLoading Object: 'a.obj' ...OK.\nProject Directory Set: '/p'\n");
    EXPECT_EQ(History()->Count, 4u);
    EXPECT_EQ(fglob->MessageSave, 1u);

    // An unwritable path switches recording off; the line is still kept.
    std::snprintf(fglob->MessagePath, sizeof fglob->MessagePath, "%s", "/nonexistent-dir/messages.txt");
    EXPECT_EQ(InfoHistoryAddLine(History(), "after", 0, 0), 1);
    EXPECT_EQ(fglob->MessageSave, 0u);
    EXPECT_EQ(History()->Count, 5u);
    fglob->MessagePath[0] = 0;
    EXPECT_EQ(MessageFileAppend("x"), 0);
}
