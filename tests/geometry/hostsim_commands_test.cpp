// The triangulate and grid commands of hostsim, end to end.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the hostsim binary through the shell and returns its standard output; the redirection drops
// its error output. The exit code goes to status, or -1 if the process did not exit normally. If
// popen fails, status keeps the caller's value, which is why the tests start it at -1.
std::string Hostsim(const std::string& arguments, int* status) {
    std::string command = std::string(FILEMODE_HOSTSIM_BIN) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace

TEST(HostsimGeometry, TriangulatePrintsTheTrianglesInOrder) {
    int status = -1;
    std::string out = Hostsim("-e 'triangulate \"0,0,0\" \"2,0,0\" \"2,1,0\" \"1,1,0\" \"1,2,0\" \"0,2,0\"'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("4 triangles:\n(0, 1, 2)\n(0, 2, 3)\n(0, 3, 4)\n(0, 4, 5)\n"), std::string::npos) << out;
    // This outline crosses itself: side 0-1 and side 2-3 are the two diagonals of the unit square,
    // so no triangle comes out.
    out = Hostsim("-e 'triangulate \"0,0,0\" \"1,1,0\" \"1,0,0\" \"0,1,0\"'", &status);
    EXPECT_NE(out.find("0 triangles:\n"), std::string::npos) << out;
    out = Hostsim("-e 'triangulate \"0,0\" \"1,1,0\" \"1,0,0\"'", &status);
    EXPECT_EQ(status, 1);
}

TEST(HostsimGeometry, GridIsBuiltAfterTheCurrentItemAndCounted) {
    int status = -1;
    // A grid of 3 by 2 cells has (3 + 1) * (2 + 1) = 12 points and 3 * 2 = 6 polygons.
    std::string out = Hostsim("-e 'add null First' -e 'add null Last' -e 'current First' -e 'grid Floor 3 2' "
                              "-e scene -e shutdown",
                              &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("First (null) *\nFloor (object) points=12 polygons=6\nLast (null)\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("host blocks left: 0"), std::string::npos) << out;
    out = Hostsim("-e 'grid Floor 0 2'", &status);
    EXPECT_EQ(status, 1);
}
