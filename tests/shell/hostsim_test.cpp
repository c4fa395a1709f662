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
