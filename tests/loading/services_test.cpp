// The services around a load: the project directory and its search-path
// question, the window title, the load-history display and the release of a
// motion's key data.
#include <cstdarg>
#include "fixture.h"
#include "host/motion_keys.h"
#include "hostsim/sim_title.h"
#include "mode/host_names.h"
#include "ui/dialogs.h"
#include "ui/panel.h"

namespace {

using ServicesTest = LoadingTest;

// Only trailing separators go, of either slash kind, and a lone one survives: "//" ends as "/" and
// "\\" stays, so a root directory never turns into an empty string.
TEST_F(ServicesTest, TrimProjectDirectoryAndSearchPathExists) {
    const struct {
        const char* in;
        const char* out;
    } trims[] = {{"/a/b//", "/a/b"}, {"/a/b", "/a/b"}, {"/", "/"}, {"//", "/"}, {"C:\\p\\\\", "C:\\p"}, {"", ""},
                 {"\\", "\\"}};
    for (const auto& t : trims) {
        char buffer[32];
        // TrimProjectDirectory shortens the text in place, so it gets a writable copy instead of
        // the literal.
        std::snprintf(buffer, sizeof buffer, "%s", t.in);
        TrimProjectDirectory(buffer);
        EXPECT_STREQ(buffer, t.out) << t.in;
    }
    TrimProjectDirectory(nullptr);
    std::snprintf(fglob->SearchPaths[0], MODE_PATH_SIZE, "%s", "/lib/a");
    std::snprintf(fglob->SearchPaths[1], MODE_PATH_SIZE, "%s", "/lib/b");
    // Both slots hold a path but only the first is counted, so "/lib/b" is found only when the
    // count covers it.
    fglob->SearchPathCount = 1;
    EXPECT_EQ(SearchPathExists("/lib/a"), 1);
    EXPECT_EQ(SearchPathExists("/LIB/A"), 0);  // Linux folders differ by case
    EXPECT_EQ(SearchPathExists("/lib/b"), 0);  // beyond the count
    EXPECT_EQ(SearchPathExists(nullptr), 0);
    fglob->SearchPathCount = 900;  // another module wrote it: no read past the 25
    EXPECT_EQ(SearchPathExists("/lib/b"), 1);
}

TEST_F(ServicesTest, ProjectDirectoryChangedOffersThePreviousOneAsASearchPath) {
    void* slots[51] = {};
    static char field;
    slots[2] = &field;
    void** modeTable = FilePanelControls;  // the mode's own panel, back for shutdown
    FilePanelControls = slots;
    auto setProject = [&](const char* d) { std::snprintf(H()->ProjectDirectory, MODE_PATH_SIZE, "%s", d); };
    // No objects yet: only shown, trimmed.
    setProject("/proj/new//");
    host.calls.clear();
    ProjectDirectoryChanged("/proj/old");
    EXPECT_STREQ(H()->ProjectDirectory, "/proj/new");
    EXPECT_EQ(Calls("qyControlSet 10"), 1u);
    EXPECT_TRUE(host.boxes.empty());
    // With an object loaded, a change of directory now leads to the question.
    H()->ObjectCount = 1;
    // The rows run in order and build on each other: the second stores "/proj/old" in slot 0,
    // which is why the third, with a count of 1, asks nothing. "/proj/new" is the current
    // directory, while "/PROJ/NEW" differs by case and is offered. Null and empty names are passed
    // over. At 24 there is room for one more path; at 25 the list is full and no question comes
    // up.
    const struct {
        const char* previous;
        int32_t count;
        const char* answer;
        bool asks;
        int32_t countAfter;
    } cases[] = {
        {"/proj/old", 0, "no", true, 0},    {"/proj/old", 0, "yes", true, 1},  {"/proj/old", 1, "yes", false, 1},
        {"/proj/new", 1, "yes", false, 1},  {"/PROJ/NEW", 1, "yes", true, 2},  {"", 2, "yes", false, 2},
        {nullptr, 2, "yes", false, 2},      {"/far", 24, "yes", true, 25},     {"/farther", 25, "yes", false, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous ? c.previous : "(null)");
        fglob->SearchPathCount = c.count;
        // A row that asks nothing leaves its answer unused, so leftovers are dropped before the
        // next answer is set.
        host.answers.clear();
        host.boxes.clear();
        ASSERT_EQ(Run(std::string("answer ") + c.answer), 0);
        ProjectDirectoryChanged(c.previous);
        EXPECT_EQ(host.boxes.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(fglob->SearchPathCount, c.countAfter);
        if (c.countAfter > c.count) {
            EXPECT_STREQ(fglob->SearchPaths[c.count], c.previous);
            // The list scrolls to the new entry but not beyond 22: a count of 2 gives 1, and a
            // count of 25 gives 22 instead of 24.
            EXPECT_EQ(fglob->SearchPathScroll, std::min(c.countAfter - 1, 22));
        }
    }
    host.answers.clear();
    fglob->SearchPathCount = 0;
    ASSERT_EQ(Run("answer yes"), 0);
    host.boxes.clear();
    ProjectDirectoryChanged("/proj/old");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Action Confirmation] Objects have already been loaded. | Would you like to add the "
                           "current Project Directory: | '/proj/old' | to the 'Additional Search Paths' list?"}));
    // Without the panel the directory is not shown, the question still asked.
    FilePanelControls = nullptr;
    host.calls.clear();
    ProjectDirectoryChanged("/proj/other");
    EXPECT_EQ(Calls("qyControlSet"), 0u);
    FilePanelControls = modeTable;
}

TEST_F(ServicesTest, ChangeWindowTitleForms) {
    ChangeWindowTitle("scene.qys");
    EXPECT_EQ(sim::title::MainTitle(), std::optional<std::string>("hostsim - scene.qys"));
    ChangeWindowTitle(nullptr);
    EXPECT_EQ(sim::title::MainTitle(), std::optional<std::string>("hostsim"));
    sim::title::SetHostName("studio");
    host.Dispatch(31, 0x2);  // the scene names are bound again
    ChangeWindowTitle("scene.qys");
    EXPECT_EQ(sim::title::MainTitle(),
              std::optional<std::string>("hostsim - scene.qys    (Connected To Host 'studio')"));
    ChangeWindowTitle(nullptr);
    EXPECT_EQ(sim::title::MainTitle(), std::optional<std::string>("hostsim    (Connected To Host 'studio')"));
    EXPECT_STREQ(cWindow_Title, "hostsim    (Connected To Host 'studio')");
    // Inactive interface, or no main panel: nothing changes.
    host.Int("iInterface_Active") = 0;
    ChangeWindowTitle("other");
    host.Int("iInterface_Active") = 1;
    // The real panel pointer is put back right after the call, and the one check below covers both
    // refused changes.
    void* main = H()->MainPanel;
    H()->MainPanel = nullptr;
    ChangeWindowTitle("other");
    H()->MainPanel = main;
    EXPECT_EQ(sim::title::MainTitle(), std::optional<std::string>("hostsim    (Connected To Host 'studio')"));
    // The 2,000 characters alone exceed the title's room, so the result is cut to 1,023
    // characters.
    std::string name(2000, 'n');
    ChangeWindowTitle(name.c_str());
    EXPECT_EQ(sim::title::MainTitle()->size(), 1023u);
}

// Holds the last text shown and the length passed with it, joined by "|".
std::string gShown;

// A bound qyControlSet taking (property, control, text, length).
int64_t Shown(int64_t property, void* control, ...) {
    // The variable arguments have to be read in the order and with the types the caller passes:
    // first the text pointer, then a 64-bit length.
    va_list args;
    va_start(args, control);
    const char* text = va_arg(args, const char*);
    int64_t length = va_arg(args, int64_t);
    va_end(args);
    if (property == 10) gShown = std::string(text) + "|" + std::to_string(length);
    return 0;
}

// Runs as the callback of SceneStatusRun, so the history is displayed while the status run is
// under way. qyControlSet is swapped only around the display call, which keeps other control
// updates of the run out of gShown.
int32_t DisplayWhileOpen(const char*, uint32_t, LoadHistory* history, int64_t, int64_t) {
    auto old = qyControlSet;
    qyControlSet = &Shown;
    LoadHistoryDisplay(0, history);
    qyControlSet = old;
    return 1;
}

TEST_F(ServicesTest, LoadHistoryDisplayShowsTheLastEightLines) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) lines.push_back("line " + std::to_string(i));
    std::vector<char*> pointers;
    // The history points into the strings of lines, so that vector must not grow or go away while
    // the pointers are in use.
    for (auto& l : lines) pointers.push_back(l.data());
    LoadHistory history{};
    history.Count = 10;
    history.Lines = pointers.data();
    SceneStatusRun("x", 0, &history, DisplayWhileOpen);
    // Of ten lines the first two drop out. Each line shown ends with a newline, and the length
    // passed is 8192, not the length of the text.
    EXPECT_EQ(gShown, "line 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nline 10\n|8192");
    // Long lines: the text stays within 8,191 characters; NULL lines skipped.
    std::string huge(5000, 'h');
    pointers[8] = huge.data();
    pointers[9] = huge.data();
    pointers[7] = nullptr;
    SceneStatusRun("x", 0, &history, DisplayWhileOpen);
    // Five short lines of 7 characters and two of 5,001 come to 10,037, so the text is cut to
    // 8,191. The extra 5 characters are the "|8192" added by Shown.
    EXPECT_EQ(gShown.size(), 8191u + 5);
    history.Lines = nullptr;
    gShown.clear();
    SceneStatusRun("x", 0, &history, DisplayWhileOpen);
    // An empty text would have left "|8192" here, so without a line array property 10 is not set
    // at all.
    EXPECT_EQ(gShown, "");
}

// A FreeKeys that checks the key data is gone, then releases the channels.
int64_t gFreeKeysAnswer = 7;
// Stands in for the host's release, which gets the channels only after their key data is gone. It
// frees the channel array itself, and its answer becomes the result of FreeKeyData.
int64_t CheckingFreeKeys(void* motion, int64_t flag) {
    auto* head = static_cast<MotionChannels*>(motion);
    for (int32_t i = 0; i < head->ChannelCount; ++i) {
        EXPECT_EQ(head->Channels[i].Key, nullptr);
        EXPECT_EQ(head->Channels[i].Keys, nullptr);
    }
    EXPECT_EQ(flag, 1);
    HostFreeBlock(head->Channels);
    head->Channels = nullptr;
    return gFreeKeysAnswer;
}

TEST_F(ServicesTest, FreeKeyDataReleasesEveryKeyBlock) {
    EXPECT_EQ(FreeKeyData(nullptr), 0);
    // Taken before the first allocation, so equality at the end means that the records, their
    // blocks and the channel array were all released.
    size_t before = host.LiveBlocks();
    MotionChannels head{};
    head.ChannelCount = 3;
    head.Channels = static_cast<MotionChannel*>(HostAllocBlock(3, sizeof(MotionChannel)));
    auto keyRecord = [] {
        auto* k = static_cast<MotionKeyRecord*>(HostAllocBlock(1, sizeof(MotionKeyRecord)));
        k->Block[0] = HostAllocBlock(1, 8);
        k->Block[1] = HostAllocBlock(1, 8);
        return k;
    };
    head.Channels[0].Key = keyRecord();  // a key record alone
    head.Channels[1].Keys = static_cast<MotionKeyRecord*>(HostAllocBlock(MOTION_CHANNEL_KEYS, sizeof(MotionKeyRecord)));
    // Every third key gets one block, alternating between the two places: key 0 in Block[0], key 3
    // in Block[1], key 6 in Block[0]. The release therefore meets keys with either block or with
    // none.
    for (int k = 0; k < MOTION_CHANNEL_KEYS; k += 3) head.Channels[1].Keys[k].Block[k % 2] = HostAllocBlock(1, 4);
    head.Channels[2].Key = keyRecord();  // both
    head.Channels[2].Keys = static_cast<MotionKeyRecord*>(HostAllocBlock(MOTION_CHANNEL_KEYS, sizeof(MotionKeyRecord)));
    FreeKeys = &CheckingFreeKeys;
    EXPECT_EQ(FreeKeyData(&head), 7);
    EXPECT_EQ(host.LiveBlocks(), before);
    FreeKeys = nullptr;
    // The first call left Channels null, so this one also runs without a channel array.
    EXPECT_EQ(FreeKeyData(&head), 0);  // no host release: 0
}

}  // namespace
