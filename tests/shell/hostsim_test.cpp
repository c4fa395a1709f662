// hostsim end to end: a session's output, its exit status, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>
#include "hostsim_run.h"

namespace {

std::string SessionFile(const std::string& text) {
    std::string path = ::testing::TempDir() + "session_" + std::to_string(getpid()) + ".session";
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(Hostsim, RunsASessionAndShutsDownWithNothingLeft) {
    std::string session = SessionFile(
        "# a comment\n"
        "\n"
        "lookup fglob\n"
        "lookup \"No Such Name\"\n"
        "history\n"
        "batch on\n"
        "answer yes\n"
        "shutdown\n");
    HostsimRun run = Hostsim(session);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "fglob: found\nNo Such Name: not found\nhost blocks left: 0\n");
    std::remove(session.c_str());
}

TEST(Hostsim, ExitStatusTellsWhatWentWrong) {
    const struct {
        std::string arguments;
        int status;
        std::string out;
    } cases[] = {
        {"-e \"lookup fglob\"", 0, "fglob: found\n"},
        {"-e frobnicate -e \"lookup fglob\"", 1, "fglob: found\n"},
        {"-e \"batch maybe\"", 1, ""},
        {"-e \"answer perhaps\"", 1, ""},
        {"-e shutdown -e \"lookup fglob\"", 1, "host blocks left: 0\n"},
        {"-e shutdown -e globals", 1, "host blocks left: 0\n"},
        {"-e shutdown -e \"answer yes\" -e \"batch off\"", 0, "host blocks left: 0\n"},
        {"--app /nonexistent-app -e \"lookup fglob\"", 2, ""},
    };
    for (const auto& c : cases) {
        HostsimRun run = Hostsim(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    HostsimRun help = Hostsim("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"lookup", "published", "globals", "history", "answer", "batch", "shutdown"})
        EXPECT_NE(help.out.find(std::string("  ") + word), std::string::npos) << word;
}

namespace {

// Both output streams of a run, and the allocations it counted.
HostsimRun HostsimAll(const std::string& arguments) { return Hostsim(arguments + " 2>&1"); }

uint64_t AllocationsOf(const std::string& arguments) {
    HostsimRun run = Hostsim("--count-alloc " + arguments);
    size_t at = run.out.rfind("allocations: ");
    return at == std::string::npos ? 0 : std::stoull(run.out.substr(at + 13));
}

}  // namespace

TEST(Hostsim, CountsAndFailsHostAllocations) {
    HostsimRun run = Hostsim("--count-alloc -e 'lookup fglob' -e shutdown");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.out.rfind("fglob: found\nhost blocks left: 0\nallocations: ", 0), 0u) << run.out;
    // The first allocation is the mode's global block: it does not start.
    run = Hostsim("--fail-alloc 1 --count-alloc -e shutdown");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out,
              "box [Error] There isn't enough memory available | to perform this operation!\n"
              "host blocks left: 0\nallocations: 1\n");
    for (const char* bad : {"0", "-3", "x", "2x"}) EXPECT_EQ(Hostsim(std::string("--fail-alloc ") + bad).status, 1) << bad;
}

// Every allocation after start-up of a session that builds a grid and
// computes expressions failed in turn: the stand-in host neither crashes nor
// keeps what a failed step made.
TEST(Hostsim, CommandsSurviveEachFailedAllocation) {
    const std::string commands = "-e 'grid Floor 2 2' -e 'var y = 2 * 3' -e 'eval [Floor:xpos] + 1' -e shutdown";
    uint64_t startUp = AllocationsOf("-e shutdown");
    uint64_t total = AllocationsOf(commands);
    ASSERT_GT(startUp, 100u);
    ASSERT_GT(total, startUp + 20);
    for (uint64_t n = startUp - 10; n <= total; ++n) {
        HostsimRun run = HostsimAll("--fail-alloc " + std::to_string(n) + " " + commands);
        EXPECT_GE(run.status, 0) << n;
        EXPECT_LE(run.status, 2) << n;
        EXPECT_EQ(run.out.find("runtime error"), std::string::npos) << n << run.out;
        EXPECT_NE(run.out.find("host blocks left: 0\n"), std::string::npos) << n << run.out;
    }
}
