// The stand-in host's scene commands, run against the started mode through
// its published names.
#include <gtest/gtest.h>
#include "hostsim/sim_host.h"
#include "mode/shell.h"

namespace {

// Calls a command the way a typed line would, with the words both separate and joined by spaces:
// {"null", "Box"} also arrives as "null Box". A word missing from the table makes at() throw,
// which fails the test.
int RunCommand(sim::Host& host, const std::string& word, const std::vector<std::string>& args) {
    std::string rest;
    for (auto& a : args) rest += (rest.empty() ? "" : " ") + a;
    return sim::Commands().at(word).fn(host, args, rest);
}

}  // namespace

TEST(SceneCommands, AddSceneSelectCurrent) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    ASSERT_TRUE(host.StartMode(InitMode));
    // Drops what starting the mode printed, so the comparison below covers the commands alone.
    host.output.clear();
    EXPECT_EQ(RunCommand(host, "scene", {}), 0);
    EXPECT_EQ(RunCommand(host, "add", {"null", "Box"}), 0);
    EXPECT_EQ(RunCommand(host, "add", {"camera", "Cam"}), 0);
    EXPECT_EQ(RunCommand(host, "current", {"Box"}), 0);
    EXPECT_EQ(RunCommand(host, "add", {"slider", "Box"}), 0);       // made unique, placed after Box
    // Box is still current, so this item goes in directly after it and pushes Box_1 one place down
    // in the listing.
    EXPECT_EQ(RunCommand(host, "add", {"surface", "My Surface"}), 0);  // made legal
    // The lower-case letter finds Box and Box_1, so case does not count.
    EXPECT_EQ(RunCommand(host, "select", {"b"}), 0);
    EXPECT_EQ(RunCommand(host, "scene", {}), 0);
    // A refused command returns nonzero and still writes its message to the output.
    EXPECT_NE(RunCommand(host, "add", {"light", "L"}), 0);
    EXPECT_NE(RunCommand(host, "current", {"Nothing"}), 0);
    EXPECT_EQ(host.output,
              (std::vector<std::string>{"(no items)", "added Box", "added Cam", "current Box", "added Box_1",
                                        "added My_Surface", "selected: Box Box_1", "Box (null) *",
                                        "My_Surface (surface)", "Box_1 (slider)", "Cam (camera)",
                                        "add: unknown kind light", "current: no item Nothing"}));
    host.ShutdownMode();
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}
