// The stand-in host drives a mode in the host's order and delivers
// notifications by mask.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "hostsim/sim_host.h"

namespace {

// Runs a made-up mode on the simulated host, with entry points that log their calls in gSeen, and
// compares the log with the expected order. The log is shared by the fakes, so it is cleared
// before each phase to be checked. The second test starts no mode: it looks up the host's message
// functions by name and calls them through pointers. Lookup returns untyped addresses, so each
// cast has to match the function's real signature.
std::vector<std::string> gSeen;

int64_t FakeDispatch(void*, void*, int32_t slot, uint64_t code) {
    gSeen.push_back("slot " + std::to_string(slot) + " code " + std::to_string(code));
    return 0;
}
void FakeShutdown() { gSeen.push_back("shutdown"); }
int64_t FakeInterfaceCreate() {
    gSeen.push_back("interface");
    return 1;
}

// The host calls through the descriptor as soon as this returns, so the callbacks must be set
// here. The mask for slot 31 holds only 0x8.
int64_t FakeInitMode(HostInterface* host, ModeDescriptor* d) {
    gSeen.push_back(host ? "init" : "init without host");
    d->Dispatcher = FakeDispatch;
    d->Shutdown = FakeShutdown;
    d->InterfaceCreate = FakeInterfaceCreate;
    d->ModeMessageMask[31] = 0x8;
    return 1;
}

int64_t FakeInitFunction(HostInterface*, FunctionGroup*) {
    gSeen.push_back("functions");
    return 1;
}

}  // namespace

TEST(StandInHost, StartsNotifiesAndShutsDownInTheHostsOrder) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    gSeen.clear();
    ASSERT_TRUE(host.StartMode(FakeInitMode, FakeInitFunction));
    // Codes 2 and 4 reach slot 31 although its mask is 0x8, so the start-up messages are not
    // filtered by the mask.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"init", "slot 30 code 1", "slot 31 code 2", "slot 31 code 4",
                                                "interface", "functions"}));
    EXPECT_EQ(host.iface->ModeList, host.mode);
    gSeen.clear();
    auto notify = reinterpret_cast<void (*)(void*, void*, int32_t, uint64_t)>(host.Lookup("NotifyModes"));
    ASSERT_NE(notify, nullptr);
    notify(nullptr, nullptr, 31, 0x8);   // in the mask
    notify(nullptr, nullptr, 31, 0x10);  // not in the mask
    notify(nullptr, nullptr, 99, 0x8);   // no such slot
    EXPECT_EQ(gSeen, (std::vector<std::string>{"slot 31 code 8"}));
    // Calls are counted, not deliveries: three calls, of which one reached the mode.
    EXPECT_EQ(host.CountCalls("NotifyModes"), 3u);
    gSeen.clear();
    host.ShutdownMode();
    host.ShutdownMode();
    // The second ShutdownMode does nothing, so the mode's Shutdown runs once.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"shutdown"}));
    EXPECT_EQ(host.Dispatch(31, 0x8), 0);
    EXPECT_EQ(host.iface->ModeList, nullptr);
}

TEST(StandInHost, AnswersQuestionsFromTheQueueAndShowsBoxes) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    using Send = int64_t (*)(void*, const char*, int64_t, const char*, void*);
    auto send = reinterpret_cast<Send>(host.Lookup("qyMessageSend"));
    ASSERT_NE(send, nullptr);
    host.answers = {{sim::Answer::Ok}, {sim::Answer::Cancel}, {sim::Answer::Yes}, {sim::Answer::No},
                    {sim::Answer::File, {"/tmp/x"}}};
    std::vector<int64_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(send(nullptr, "Info", 0x484, "first\nsecond", nullptr));
    // A File answer to this question gives 7, the same as No, and so does the sixth call, which
    // finds the queue empty.
    EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 4, 7, 7, 7}));
    // The box joins the lines of a message with " | ".
    EXPECT_EQ(host.boxes.front(), "box [Info] first | second");

    // The name cv gives a table of function pointers: entry 2 takes two lines of text and shows an
    // Error box, entry 1 takes one text and a number and shows a Message box.
    void** cv = static_cast<void**>(host.Lookup("cv"));
    ASSERT_NE(cv, nullptr);
    reinterpret_cast<void (*)(const char*, const char*)>(cv[2])("There isn't enough memory available",
                                                               "to perform this operation!");
    reinterpret_cast<void (*)(const char*, int64_t)>(cv[1])("List items MUST have a name!", 0);
    EXPECT_EQ(host.boxes[host.boxes.size() - 2],
              "box [Error] There isn't enough memory available | to perform this operation!");
    EXPECT_EQ(host.boxes.back(), "box [Message] List items MUST have a name!");
}
