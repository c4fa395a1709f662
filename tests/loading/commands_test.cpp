// The Load commands with their requester, Load Recent and the File menu's
// recent items, and the recent-file list itself.
#include "fixture.h"
#include "hostsim/sim_host.h"
#include "mode/host_names.h"
#include "ui/settings_helpers.h"

namespace {

using CommandsTest = LoadingTest;

TEST_F(CommandsTest, LoadEveryFileOfASelectionAndCarryOnAfterAFailure) {
    Box("a.tob");
    Write("b.tob", "TEXTOBJECT 1\nPolygon 9\n");  // taken by the object server, not read
    Box("c.tob");
    const struct {
        const char* command;
        const char* title;
        std::vector<std::string> tree;  // c goes after or under a, the current item
    } commands[] = {{"Load", "Open File", {"Camera (8)", "a (1)", "c (1)"}},
                    {"Load as Sibling", "Open File As Sibling...", {"Camera (8)", "a (1)", "c (1)"}},
                    {"Load as Child", "Open File As Child...", {"Camera (8)", "a (1)", "  c (1)"}}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
        host.output.clear();
        host.boxes.clear();
        host.calls.clear();
        std::snprintf(fglob->LastLoadDir, sizeof fglob->LastLoadDir, "%s", "/start");
        host.answers.push_back({sim::Answer::File, {dir, "a.tob", "b.tob", "c.tob"}});
        EXPECT_EQ(host.RunCommand(c.command), 1);
        EXPECT_EQ(Printed("requester"), (std::vector<std::string>{"requester \"" + std::string(c.title) +
                                                                  "\" dir=/start name="}));
        EXPECT_EQ(Tree(), c.tree);
        ExpectWhole();
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Error reading file. | Text Object load failed..."}));
        EXPECT_STREQ(fglob->LastLoadDir, dir.c_str());
        std::vector<std::string> refreshes = CallsStartingWith("UpdateQYInterface");
        ASSERT_GE(refreshes.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(refreshes.end() - 2, refreshes.end()),
                  (std::vector<std::string>{"UpdateQYInterface 0x20", "UpdateQYInterface 0x18c040"}));
    }
    // Cancelled: nothing loaded, nothing refreshed, 0.
    host.calls.clear();
    host.answers.push_back({sim::Answer::Cancel});
    EXPECT_EQ(host.RunCommand("Load"), 0);
    EXPECT_EQ(Calls("UpdateQYInterface"), 0u);
}

// A selected path that would be cut to fit its buffer names another file:
// it is not loaded, the next one is.
TEST_F(CommandsTest, APathTooLongIsNotLoaded) {
    std::string longName(1100 - dir.size(), 'n');
    Box("short.tob");
    host.answers.push_back({sim::Answer::File, {dir, longName + ".tob", "short.tob"}});
    EXPECT_EQ(CorvaneLoad(), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] Error reading file. | load failed..."}));
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "short (1)"}));
}

TEST_F(CommandsTest, LoadRecentAsksAndLoads) {
    std::string box = Box();
    EXPECT_EQ(CorvaneLoadRecent(8), 0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(CorvaneLoadRecent(0), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] No recent file at the selected entry | File load aborted."}));
    AddRecentFile(box.c_str());
    host.boxes.clear();
    host.answers.push_back({sim::Answer::No});
    EXPECT_EQ(CorvaneLoadRecent(0), 1);
    EXPECT_EQ(First(), nullptr);
    host.answers.push_back({sim::Answer::Yes});
    EXPECT_EQ(CorvaneLoadRecent(0), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Action Confirmation] Are you sure you want to load the file: | " + box,
                           "box [Action Confirmation] Are you sure you want to load the file: | " + box}));
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "box (1)"}));
}

// The File menu's recent items: event 1 names the item after its entry,
// event 0 loads it; an index outside the list names nothing.
TEST_F(CommandsTest, RecentMenuItemsNameAndLoad) {
    std::string box = Box();
    AddRecentFile(box.c_str());
    sim::MenuNode item;
    using CreateFn = void* (*)(void*, const char*, int64_t, int64_t);
    auto create = reinterpret_cast<CreateFn>(host.Lookup("qyDataInstanceCreate"));
    auto* index = static_cast<int32_t*>(create(&item, "filemenu_recent", -1, 4));
    *index = 0;
    EXPECT_EQ(RecentFileMenuItem(&item, 0, 1, 0), 1);
    EXPECT_EQ(item.label, "1. " + box);
    *index = 8;
    item.label = "kept";
    EXPECT_EQ(RecentFileMenuItem(&item, 0, 1, 0), 1);
    EXPECT_EQ(item.label, "kept");
    EXPECT_EQ(RecentFileMenuItem(&item, 0, 0, 0), 0);  // Load Recent of 8
    EXPECT_EQ(RecentFileMenuItem(&item, 0, 2, 0), 1);
    *index = 0;
    host.answers.push_back({sim::Answer::Yes});
    EXPECT_EQ(RecentFileMenuItem(&item, 0, 0, 0), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "box (1)"}));
    sim::MenuNode bare;
    EXPECT_EQ(RecentFileMenuItem(&bare, 0, 0, 0), 1);
}

std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const auto& e : RecentFileTable) out.push_back(std::string(e.Entry) + " | " + e.Label);
    return out;
}

TEST_F(CommandsTest, AddRecentFileMovesEntriesDown) {
    for (int i = 1; i <= 8; ++i) AddRecentFile(("/p/f" + std::to_string(i)).c_str());
    std::vector<std::string> full = Entries();
    EXPECT_EQ(full[0], "1. /p/f8 | 1. /p/f8");
    EXPECT_EQ(full[7], "8. /p/f1 | 8. /p/f1");
    // A new path: the eighth drops out.
    AddRecentFile("/p/new");
    std::vector<std::string> e = Entries();
    EXPECT_EQ(e[0], "1. /p/new | 1. /p/new");
    EXPECT_EQ(e[1], "2. /p/f8 | 2. /p/f8");
    EXPECT_EQ(e[7], "8. /p/f2 | 8. /p/f2");
    // The path of entry 3 moves up; 1 and 2 become 2 and 3; 4 to 8 stay.
    AddRecentFile("/p/f7");
    std::vector<std::string> moved = Entries();
    EXPECT_EQ(moved[0], "1. /p/f7 | 1. /p/f7");
    EXPECT_EQ(moved[1], "2. /p/new | 2. /p/new");
    EXPECT_EQ(moved[2], "3. /p/f8 | 3. /p/f8");
    for (int i = 3; i < 8; ++i) EXPECT_EQ(moved[i], e[i]);
    // The path of entry 1: only its label is made again; case counts.
    AddRecentFile("/p/f7");
    EXPECT_EQ(Entries(), moved);
    AddRecentFile("/P/F7");
    EXPECT_EQ(Entries()[1], "2. /p/f7 | 2. /p/f7");
    // Long paths: the label is shortened, a moved entry's label made from its
    // new text; NULL, empty and too long paths are not listed.
    std::string deep = "/very/long/folder/name/that/goes/on/and/on/for/quite/a/while/scene.qys";
    AddRecentFile(deep.c_str());
    EXPECT_EQ(std::string(RecentFileTable[0].Label), ".../that/goes/on/and/on/for/quite/a/while/scene.qys");
    AddRecentFile("/q");
    EXPECT_EQ(std::string(RecentFileTable[1].Entry), "2. " + deep);
    EXPECT_EQ(std::string(RecentFileTable[1].Label), ".../that/goes/on/and/on/for/quite/a/while/scene.qys");
    std::vector<std::string> before = Entries();
    AddRecentFile(nullptr);
    AddRecentFile("");
    AddRecentFile(std::string(1021, 'x').c_str());
    EXPECT_EQ(Entries(), before);
    AddRecentFile(std::string(1020, 'y').c_str());
    EXPECT_EQ(std::string(RecentFileTable[0].Entry).size(), 1023u);
}

}  // namespace
