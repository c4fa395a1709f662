// Start-up defaults, the content directory, and start-up and shutdown with
// each host allocation failing in turn.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "hostsim/sim_host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "ui/settings_helpers.h"

TEST(StartUp, AFreshBlockHoldsTheDefaults) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    // These leftovers are set after the reset and before the start, so the zeros checked below can
    // only come from start-up.
    host.iface->ExpressionCount = 7;
    host.Int("iInterface_Configuration") = 5;
    // The recent-file table lies outside the block fglob points to, so a new block alone would not
    // clear it.
    for (auto& entry : RecentFileTable) std::strcpy(entry.Entry, "1. /stale.qys");
    ASSERT_TRUE(host.StartMode(InitMode));
    ASSERT_NE(fglob, nullptr);
    EXPECT_EQ(host.ModeGlobal("fglob"), fglob);
    const ModeGlobals& g = *fglob;
    const struct {
        const char* name;
        uint32_t value, expected;
    } fields[] = {
        {"UseAbsolutePaths", g.UseAbsolutePaths, 0}, {"ConvertAbsPath", g.ConvertAbsPath, 0},
        {"NameFilterLWS", g.NameFilterLWS, 1}, {"NameFilterQYS", g.NameFilterQYS, 0},
        {"LinkedMotionMover", g.LinkedMotionMover, 3}, {"LinkedMotionQuery", g.LinkedMotionQuery, 1},
        {"MessageSave", g.MessageSave, 0}, {"UseLWContentDirectory", g.UseLWContentDirectory, 0},
        {"AutoProjectScan", g.AutoProjectScan, 0}, {"AbsolutePathsNotify", g.AbsolutePathsNotify, 1},
        {"ExactMatch", g.ExactMatch, 0}, {"Additive", g.Additive, 0}, {"ItemNameFilter", g.ItemNameFilter, 1},
        {"BaseName", g.BaseName, 1}, {"LinkedLWSceneSaveType", g.LinkedLWSceneSaveType, 0},
        {"InterfaceConfigLoaded", g.InterfaceConfigLoaded, 0}, {"DisplayScenePanel", g.DisplayScenePanel, 1},
        {"ClearSceneActive", g.ClearSceneActive, 0}, {"ScriptDebugDump", g.ScriptDebugDump, 0},
        {"ProjectQuery", g.ProjectQuery, 1}, {"ProjectImageSave", g.ProjectImageSave, 1},
        {"ProjDirObjFormat", g.ProjDirObjFormat, 0},
    };
    // The field name goes into the message because every failure in this loop reports the same
    // line.
    for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(g.SearchPathCount, 0);
    EXPECT_EQ(g.SearchPathScroll, 0);
    for (const auto& path : g.SearchPaths) EXPECT_STREQ(path, "(none)");
    for (int i = 0; i < RECENT_FILE_COUNT; ++i) {
        // Numbering starts at 1: slot 0 reads "1. empty".
        const std::string empty = std::to_string(i + 1) + ". empty";
        EXPECT_EQ(RecentFileTable[i].Entry, empty);
        EXPECT_EQ(RecentFileTable[i].Label, empty);
    }
    EXPECT_NE(g.AlternateDirs, nullptr);
    EXPECT_EQ(g.AlternateDirCount, 0);
    EXPECT_EQ(g.ArgTypeSize[1], 8u);  // the type tables are filled
    EXPECT_EQ(host.Int("iInterface_Configuration"), 0);
    EXPECT_EQ(host.Int("iLoad_History"), 1);
    EXPECT_EQ(host.iface->ExpressionCount, 0u);
    EXPECT_EQ(host.iface->CameraCount, 1u);

    // A second code 1 changes nothing.
    size_t live = host.LiveBlocks();
    // A repeated start that allocated again or published its names twice would raise one of these
    // two numbers.
    int32_t published = g.PublishedCount;
    host.Dispatch(30, 0x1);
    EXPECT_EQ(host.LiveBlocks(), live);
    EXPECT_EQ(fglob->PublishedCount, published);
    // g refers into the block that shutdown releases, so every read through it has to come before
    // this call.
    host.ShutdownMode();
    EXPECT_EQ(fglob, nullptr);
}

TEST(StartUp, ProjectDirectoryComesFromTheContentDirectory) {
    sim::Host& host = sim::Host::Get();
    for (bool withContent : {true, false}) {
        host.Reset();
        // 2,000 characters are more than the project directory field holds, which forces the cut
        // checked below.
        if (withContent) host.SetContentDirectory(std::string(2000, 'c'));
        std::strcpy(host.iface->ScenePath, "/scenes/old.qys");
        // Without a content directory the old project must still go: the field ends up empty, not
        // unchanged.
        std::strcpy(host.iface->ProjectDirectory, "/old/project");
        ASSERT_TRUE(host.StartMode(InitMode));
        EXPECT_STREQ(host.iface->ScenePath, "");
        // Cut to the field.
        EXPECT_EQ(std::string(host.iface->ProjectDirectory), withContent ? std::string(1023, 'c') : "");
        host.ShutdownMode();
        // Counted after shutdown, so the two calls cover the mode's whole run.
        EXPECT_EQ(host.CountCalls("dr Content"), withContent ? 2u : 0u);
    }
}

// A first run without failures counts the allocations of a start, shutdown and close. Each later
// run then fails a different one of them and must still end with no live block and a NULL fglob.
TEST(StartUp, EachFailedAllocationIsSurvivedAndNothingIsLeft) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    ASSERT_TRUE(host.StartMode(InitMode));
    host.ShutdownMode();
    host.Close();
    uint64_t total = host.AllocationCount();
    // Guards the loop below: with a count near zero it would pass while testing almost nothing.
    ASSERT_GT(total, 10u);
    // The extra pass at total + 1 arms a failure that is never reached, so it must behave like a
    // normal start.
    for (uint64_t n = 1; n <= total + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        host.Reset();
        // Armed after the reset, which sets the allocation count back, so that n means the same
        // allocation as in the counting run.
        host.FailAllocation(static_cast<int>(n));
        bool started = host.StartMode(InitMode);
        EXPECT_EQ(started, n != 1);  // only the global block stops InitMode
        if (n <= total) {
            ASSERT_FALSE(host.boxes.empty());
            EXPECT_EQ(host.boxes.back(),
                      "box [Error] There isn't enough memory available | to perform this operation!");
        }
        // Called even when the start failed, so shutdown must cope with a global block that was
        // never made.
        host.ShutdownMode();
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
        EXPECT_EQ(fglob, nullptr);
    }
}
