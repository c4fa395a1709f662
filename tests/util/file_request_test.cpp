/*
 * Drives the file requester with queued answers in place of a user and checks what reaches the
 * caller's buffer, name and directory. Each request goes through QY_FileRequest, and
 * GetMultiSelectPath then takes single paths out of the buffer it filled. The host's call log and
 * output show whether a dialog appeared and with which settings. Cancelled, refused and failed
 * requests must leave no host block behind.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "platform/dialogs.h"
#include "util/file_request.h"
#include "util/text.h"
#include "util_fixture.h"

namespace {

class FileRequestTest : public UtilHost {
protected:
    // The '#' filling makes untouched bytes visible, both after a cancel and behind the end of a
    // result.
    std::vector<char> buffer = std::vector<char>(100000, '#');
    char name[512] = "start.qys";
    char directory[1024] = "unchanged";

    // One path stands for a single selection; a folder followed by bare names stands for a
    // multiple one.
    void Queue(std::vector<std::string> paths) { host.answers.push_back({sim::Answer::File, std::move(paths)}); }
    int64_t Request(int32_t mode, int32_t extraFlags = 0) {
        // The filter is a list of label and pattern strings, each ended by a zero byte, with an
        // empty string closing the list.
        return QY_FileRequest(buffer.data(), static_cast<int32_t>(buffer.size()), name, sizeof name, directory,
                              "/init", "Load Scene", extraFlags, mode, "Scenes\0*.qys\0\0");
    }
    // Matches only the start of a logged call, so an expectation can leave out the window handles
    // at the end of the line.
    bool Called(const std::string& prefix) const {
        return std::any_of(host.calls.begin(), host.calls.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};

TEST_F(FileRequestTest, SingleSelections) {
    struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"/scenes/box.qys", "/scenes", "box.qys"},
        {"C:\\box.qys", "C:", "box.qys"},
        {"D:\\my scenes\\a.b.qys", "D:\\my scenes", "a.b.qys"},
    };
    for (const auto& c : cases) {
        Queue({c.path});
        // name and directory are not reset between passes: the second request already starts with
        // the name "box.qys" from the first.
        ASSERT_EQ(Request(FILE_REQUEST_OPEN), 1) << c.path;
        EXPECT_STREQ(directory, c.directory);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(buffer.data(), c.path);
        // A second zero byte after the path closes the list, which is why index 1 below finds
        // nothing.
        EXPECT_EQ(buffer[std::strlen(c.path) + 1], '\0');
        char path[1024];
        EXPECT_EQ(GetMultiSelectPath(buffer.data(), path, 0), 1);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(GetMultiSelectPath(buffer.data(), path, 1), 0);
    }
    EXPECT_EQ(host.LiveBlocks(), 0u);
    EXPECT_TRUE(Called("AbortRender 0 1"));
    EXPECT_TRUE(Called("wpControlGet 29"));
    ASSERT_FALSE(host.output.empty());
    // The first output line belongs to the first request, the only one that still started with
    // start.qys.
    EXPECT_EQ(host.output[0], "requester \"Load Scene\" dir=/init name=start.qys");
    EXPECT_TRUE(Called("FileDialog open size=136 flags=0x80204 title=Load Scene filter=Scenes|*.qys dir=/init name=start.qys"));
}

TEST_F(FileRequestTest, DialogIsOwnedByTheHostsMainWindow) {
    Queue({"/scenes/box.qys"});
    ASSERT_EQ(Request(FILE_REQUEST_OPEN), 1);
    // The query is asked about the host's window control; what it hands back
    // (owner first, then instance) is what the dialog record carries.
    char control[64];
    // The prefix contains the address of this host's window control, so a query about another
    // control would not match.
    std::snprintf(control, sizeof control, "wpControlGet 29 0x%llx owner=",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(host.iface->WindowControl)));
    ASSERT_NE(host.iface->WindowControl, nullptr);
    auto query = std::find_if(host.calls.begin(), host.calls.end(),
                              [&](const std::string& c) { return c.rfind(control, 0) == 0; });
    ASSERT_NE(query, host.calls.end());
    // Keeps everything from "owner=" to the end of the line, so owner and instance are compared in
    // one go.
    std::string handles = query->substr(query->find("owner="));
    auto dialog = std::find_if(host.calls.begin(), host.calls.end(),
                               [](const std::string& c) { return c.rfind("FileDialog open", 0) == 0; });
    ASSERT_NE(dialog, host.calls.end());
    // The + 1 skips the blank, so that both texts begin at "owner=".
    EXPECT_EQ(dialog->substr(dialog->find(" owner=") + 1), handles);
}

TEST_F(FileRequestTest, MultipleSelectionAlsoInTheSaveDialog) {
    Queue({"/scenes", "a.qys", "b.lwo"});
    ASSERT_EQ(Request(FILE_REQUEST_SAVE, kFileRequestSaveFlags), 1);
    EXPECT_TRUE(Called("FileDialog save size=136 flags=0x80a06"));
    EXPECT_STREQ(directory, "/scenes");
    // Compared as bytes because the zeros are part of the result: 8 for the folder, 6 for each
    // name and 1 closing zero make 21.
    EXPECT_EQ(std::memcmp(buffer.data(), "/scenes\0a.qys\0b.lwo\0\0", 21), 0);
    std::vector<std::string> paths;
    char path[1024];
    // Index 0 gives the folder joined with the first name, and the loop ends at index 2, where no
    // name is left.
    for (int32_t i = 0; GetMultiSelectPath(buffer.data(), path, i); ++i) paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/scenes/a.qys", "/scenes/b.lwo"}));
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST_F(FileRequestTest, CancelledOrNotShownLeavesOutputsAlone) {
    auto unchanged = [&] {
        EXPECT_STREQ(name, "start.qys");
        EXPECT_STREQ(directory, "unchanged");
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(host.LiveBlocks(), 0u);
    };
    host.answers.push_back({sim::Answer::Cancel, {}});
    EXPECT_EQ(Request(FILE_REQUEST_OPEN), 0);
    unchanged();
    EXPECT_EQ(Request(FILE_REQUEST_OPEN), 0);  // nothing queued
    unchanged();
    // An answer meant for a question is not taken by a requester.
    host.answers.push_back({sim::Answer::Yes, {}});
    EXPECT_EQ(Request(FILE_REQUEST_OPEN), 0);
    // The Yes answer must still be queued for the question it was meant for.
    EXPECT_EQ(host.answers.size(), 1u);
    host.answers.clear();
    // Mode 2 shows no dialog at all.
    size_t shown = host.output.size();
    Queue({"/scenes/box.qys"});
    EXPECT_EQ(Request(2), 0);
    EXPECT_EQ(host.output.size(), shown);
    // The file answer was not taken either, so mode 2 returned without asking.
    EXPECT_EQ(host.answers.size(), 1u);
    unchanged();
    // Without the platform's dialog every requester is cancelled.
    host.RemovePlatformSymbol(kFileDialogSymbol);
    // The file answer queued for mode 2 is still waiting, so this cancel comes from the missing
    // dialog and not from an empty queue.
    EXPECT_EQ(Request(FILE_REQUEST_OPEN), 0);
    unchanged();
    // Only a completed selection may log this call; none of the requests above got that far.
    EXPECT_FALSE(Called("AbortRender"));
}

TEST_F(FileRequestTest, SizesAndFailingAllocations) {
    // With a good answer waiting, a dialog shown by mistake would succeed and use it up, which the
    // checks below would notice.
    Queue({"/scenes/box.qys"});
    uint64_t before = host.AllocationCount();
    for (int32_t size : {0, -5}) {
        EXPECT_EQ(QY_FileRequest(buffer.data(), size, name, 512, directory, "", "", 0, 0, nullptr), 0);
        EXPECT_EQ(QY_FileRequest(buffer.data(), 1000, name, size, directory, "", "", 0, 0, nullptr), 0);
    }
    // Sizes of zero or less are refused before any work buffer is allocated.
    EXPECT_EQ(host.AllocationCount(), before);
    for (int failing : {1, 2}) {
        host.FailAllocation(failing);
        EXPECT_EQ(Request(FILE_REQUEST_OPEN), 0);
        // When the second allocation fails, the first one must be given back.
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
    EXPECT_EQ(host.answers.size(), 1u);  // no dialog was shown

    // A selection longer than the caller's buffer fails like the dialog does.
    host.answers.clear();
    Queue({"/a/very/long/path/name.qys"});
    // The path has 26 characters and the buffer only 10 bytes, so the request fails instead of
    // returning a cut path.
    EXPECT_EQ(QY_FileRequest(buffer.data(), 10, name, 512, directory, "", "", 0, 0, nullptr), 0);
    EXPECT_EQ(host.LiveBlocks(), 0u);

    // Outputs stay within their sizes: the title within nameSize, the
    // directory within 1,023 characters.
    std::string folder = "/" + std::string(1500, 'd');
    Queue({folder + "/" + std::string(40, 'n')});
    char shortName[8] = "";
    std::vector<char> dir(1100, '#');
    ASSERT_EQ(QY_FileRequest(buffer.data(), 100000, shortName, sizeof shortName, dir.data(), "", "", 0, 0, nullptr), 1);
    // Eight bytes hold seven of the forty characters and the closing zero.
    EXPECT_STREQ(shortName, "nnnnnnn");
    EXPECT_EQ(std::strlen(dir.data()), kTextBufferSize - 1);
    // The closing zero sits at index kTextBufferSize - 1, and the byte after it must still be the
    // filler.
    EXPECT_EQ(dir[kTextBufferSize], '#');
}

TEST_F(FileRequestTest, LongInitialNameIsCutToTheWorkBuffers) {
    std::vector<char> longName(600, 'x');
    longName.back() = '\0';
    Queue({"/scenes/box.qys"});
    // The name holds 599 characters but its size is given as 50, so the dialog gets 49 of them and
    // a closing zero.
    ASSERT_EQ(QY_FileRequest(buffer.data(), 100, longName.data(), 50, directory, "/d", "T", 0, 0, nullptr), 1);
    EXPECT_EQ(host.output.back(), "requester \"T\" dir=/d name=" + std::string(49, 'x'));
    EXPECT_STREQ(longName.data(), "box.qys");
}

}  // namespace
