// The utilities inside the started mode: published names, the stream
// library bound at start-up (or missing), boxes and requesters through the
// stand-in host's queue of answers.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include "host/cstream_api.h"
#include "hostsim/sim_host.h"
#include "mode/exports.h"
#include "mode/host.h"

// The entry point that both tests hand to StartMode by address.
FILEMODE_EXPORT int64_t InitMode(HostInterface* host, ModeDescriptor* descriptor);

namespace {

// Turns a published address back into a callable function. Nothing checks F against the real
// signature, so it has to be spelled out exactly at each use. An unpublished name gives null.
template <class F>
F Published(sim::Host& host, const char* name) {
    return reinterpret_cast<F>(host.ModeGlobal(name));
}

TEST(UtilitiesInTheMode, PublishedAndWorkingThroughTheHost) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    ASSERT_TRUE(host.StartMode(&InitMode));
    const char* names[] = {
        "FindFileName", "AddFileExtension", "RemoveFileExtensions", "GetNextLine", "QY_StringMakeLegalName",
        "SpacesToUnderScores", "GrabPath", "StripExtension", "GetNextLine2", "QY_FileRequest", "ConfirmMessage",
        "SetViewParameters", "VerifyViewParameters", "GetViewParameters", "LoadHistoryRenameLine",
        "LoadHistoryAddLine", "SwapFloat", "SwapDouble", "SwapInt", "SwapShort", "SwapLong", "SwapUShort",
        "SwapULong", "SwapBytes", "SwapBytesAny", "WBF_Double", "RBBuffer_Block", "QY_BinaryFileOpen",
        "QY_compress", "QY_uncompress", "QY_EncodeData", "QY_DecodeData", "bbopen", "bbseek"};
    for (const char* name : names) EXPECT_NE(host.ModeGlobal(name), nullptr) << name;
    // These two have to stay out of the globals even though QY_compress is among them.
    EXPECT_EQ(host.ModeGlobal("compress"), nullptr);
    EXPECT_EQ(host.ModeGlobal("CompressToFile"), nullptr);
    // Reversing bytes does not depend on the sign, so the signed and unsigned names share one
    // function.
    EXPECT_EQ(host.ModeGlobal("SwapInt"), host.ModeGlobal("SwapULong"));
    EXPECT_EQ(host.ModeGlobal("SwapShort"), host.ModeGlobal("SwapUShort"));

    // The stream library was bound at start-up.
    auto bbopen = Published<int32_t (*)(QYMemoryStream**)>(host, "bbopen");
    auto bbclose = Published<int32_t (*)(QYMemoryStream**)>(host, "bbclose");
    QYMemoryStream* stream = nullptr;
    // A non-zero result with a stream made proves the library was reached; without it the same
    // call gives 0 and leaves the pointer null.
    ASSERT_NE(bbopen(&stream), 0);
    ASSERT_NE(stream, nullptr);
    bbclose(&stream);

    // A question answered through the host's queue.
    auto confirm = Published<int64_t (*)(int32_t, int32_t, ...)>(host, "ConfirmMessage");
    // The answer is queued before the call because the box consumes it while confirm is still
    // running.
    host.answers.push_back({sim::Answer::Yes});
    EXPECT_EQ(confirm(0, 2, "Overwrite the file?", "/scenes/a.qys"), 1);
    host.answers.push_back({sim::Answer::No});
    EXPECT_EQ(confirm(0, 1, "Overwrite the file?"), 0);
    ASSERT_FALSE(host.boxes.empty());
    // The host records a box as one line, with the newline between the two texts written as a bar.
    EXPECT_EQ(host.boxes.front(), "box [Action Confirmation] Overwrite the file?   | /scenes/a.qys");
    host.Int("iInterface_Active") = 0;
    // No answer is queued for the silent call; the unchanged count shows that it raised no box.
    size_t shown = host.boxes.size();
    EXPECT_EQ(confirm(1, 1, "silent"), 0);
    EXPECT_EQ(host.boxes.size(), shown);
    host.Int("iInterface_Active") = 1;

    // A requester answered with two files of one folder.
    using FileRequestFn = int64_t (*)(char*, int32_t, char*, int32_t, char*, const char*, const char*, int32_t,
                                      int32_t, const char*);
    auto request = Published<FileRequestFn>(host, "QY_FileRequest");
    // The folder comes first, then the names picked in it.
    host.answers.push_back({sim::Answer::File, {"/scenes", "a.qys", "b.qys"}});
    static char buffer[100000];
    char name[512] = "", directory[1024] = "";
    EXPECT_EQ(request(buffer, sizeof buffer, name, sizeof name, directory, "/start", "Load File", 0, 0, nullptr), 1);
    EXPECT_STREQ(directory, "/scenes");
    EXPECT_EQ(host.CountCalls("AbortRender 0 1"), 1u);
    bool printed = false;
    // The recorded line shows that the start folder and the empty name reached the host's
    // requester.
    for (const auto& line : host.output) printed |= line == "requester \"Load File\" dir=/start name=";
    EXPECT_TRUE(printed);

    // Blocks are counted only after shutdown and close, so whatever is still alive then was never
    // given back.
    host.ShutdownMode();
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

TEST(UtilitiesInTheMode, StartsWithoutTheStreamLibrary) {
    sim::Host& host = sim::Host::Get();
    // The process id keeps test runs at the same time out of each other's folder.
    std::string empty = std::filesystem::temp_directory_path() / ("nocstream" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    // The folder has to be set before StartMode, since the library is looked up beneath it during
    // start-up.
    host.SetApplicationDirectory(empty);
    host.Reset();
    ASSERT_TRUE(host.StartMode(&InitMode));
    // A name outside the stream library is still published, so the missing library does not stop
    // the start.
    EXPECT_NE(host.ModeGlobal("fglob"), nullptr);
    auto bbopen = Published<int32_t (*)(QYMemoryStream**)>(host, "bbopen");
    // The forwarder itself is published even with nothing behind it, so callers get a 0 and not a
    // missing name.
    ASSERT_NE(bbopen, nullptr);
    QYMemoryStream* stream = nullptr;
    EXPECT_EQ(bbopen(&stream), 0);
    EXPECT_EQ(stream, nullptr);
    auto encode = Published<int32_t (*)(const void*, uint32_t, uint32_t*, FILE*)>(host, "QY_EncodeData");
    uint32_t size = 99;
    EXPECT_EQ(encode("abc", 3, &size, nullptr), 0);
    host.ShutdownMode();
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
    std::filesystem::remove_all(empty);
}

}  // namespace
