/*
 * Runs the hostsim program as a child process on a session written to a temporary file and checks
 * what it prints. The replies to the compile commands must appear in order as one unbroken block,
 * and the shutdown report must show no host blocks left.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Runs the hostsim program (the mode loaded as a library) on a session.
std::string RunSession(const std::string& text) {
    // The process id keeps test processes running side by side from sharing a file.
    std::string path = ::testing::TempDir() + "compile_" + std::to_string(getpid()) + ".session";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(path) << text;
    std::string command = std::string(FILEMODE_HOSTSIM_BIN) + " " + path + " 2>/dev/null";
    std::string out;
    // If the pipe can't be opened the output stays empty and the searches in the test fail.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    std::remove(path.c_str());
    return out;
}

TEST(HostsimCompile, PrintsTheTypeOrTheStoredMessage) {
    std::string out = RunSession(
        "compile 2 * 3 + 1\n"
        "compile 'a'\n"
        "compile max(1, \"x\"\n"
        "compile teststring(Cube 1)\n"
        "compile 1 -> 2\n"
        "compile \"open\n"
        "shutdown\n");
    EXPECT_NE(out.find("ok double\n"
                       "ok char\n"
                       "error 1: Function 'max' missing closing parentheses.\n"
                       "ok double\n"
                       "warning 4: Argument 1 in function 'teststring' should be enclosed within quotes.  String "
                       "arguments must be enclosed within quotes otherwise unexpected results may occur.\n"
                       "error 1: Operator unknown\n"
                       "error 1: String missing end quote.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("host blocks left: 0"), std::string::npos) << out;
}

}  // namespace
