/*
 * Checks how a server record's list of file extensions grows, survives failed allocations and is
 * emptied. Extensions and descriptions sit in two parallel arrays with one shared count, and
 * ExpectPairs checks all three together. Adding copies both texts into host blocks, so the host's
 * live-block count shows whether removal gave everything back.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "host/fileio_server.h"
#include "util/extensions.h"
#include "util_fixture.h"

namespace {

using ExtensionListTest = UtilHost;

// The count is asserted first because a mismatch leaves the helper before the loop can index past
// the arrays.
void ExpectPairs(const FileIOServer& s, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    ASSERT_EQ(s.ExtensionCount, static_cast<int32_t>(pairs.size()));
    int i = 0;
    for (auto [ext, desc] : pairs) {
        EXPECT_STREQ(s.Extensions[i], ext);
        EXPECT_STREQ(s.Descriptions[i], desc);
        ++i;
    }
    // Both arrays end in a NULL after the last pair, so two pairs need three slots.
    EXPECT_EQ(s.Extensions[i], nullptr);
    EXPECT_EQ(s.Descriptions[i], nullptr);
}

TEST_F(ExtensionListTest, AddsPairsAndRemovesThemAll) {
    FileIOServer server{};
    EXPECT_EQ(AddFileExtension(nullptr, "lws", "Scene"), 0);
    char ext[] = "lws";
    ASSERT_EQ(AddFileExtension(&server, ext, "LightWave Scene"), 1);
    std::strcpy(ext, "xxx");  // the record holds its own copies
    ASSERT_EQ(AddFileExtension(&server, "qys", "Scene File"), 1);
    ExpectPairs(server, {{"lws", "LightWave Scene"}, {"qys", "Scene File"}});
    EXPECT_TRUE(host.Owns(server.Extensions[0]));
    RemoveFileExtensions(&server);
    EXPECT_EQ(server.ExtensionCount, 0);
    EXPECT_EQ(server.Extensions, nullptr);
    EXPECT_EQ(server.Descriptions, nullptr);
    EXPECT_EQ(host.LiveBlocks(), 0u);
    // Removing from an already emptied record, or from none, must simply return.
    RemoveFileExtensions(&server);
    RemoveFileExtensions(nullptr);
}

TEST_F(ExtensionListTest, FailingAllocationAtEachStepKeepsThePairsWhole) {
    // Four allocations per pair: both arrays, then the two copies.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        FileIOServer server{};
        ASSERT_EQ(AddFileExtension(&server, "lws", "Scene"), 1);
        ASSERT_EQ(AddFileExtension(&server, "lwo", "Object"), 1);
        // Two pairs are already stored, so a failure while the arrays grow has something to lose.
        host.FailAllocation(failing);
        EXPECT_EQ(AddFileExtension(&server, "obj", "Wavefront"), 0);
        EXPECT_EQ(host.CountCalls("cv2 There isn't enough memory available | to perform this operation!"), 1u);
        host.calls.clear();
        ExpectPairs(server, {{"lws", "Scene"}, {"lwo", "Object"}});
        // The next add goes on normally.
        ASSERT_EQ(AddFileExtension(&server, "obj", "Wavefront"), 1);
        ExpectPairs(server, {{"lws", "Scene"}, {"lwo", "Object"}, {"obj", "Wavefront"}});
        RemoveFileExtensions(&server);
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
}

}  // namespace
