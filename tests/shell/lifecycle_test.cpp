// The real mode library, loaded as the host loads it, through its whole
// life: InitMode, the three start-up messages, look-ups, shutdown.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <cmath>
#include <cstring>
#include "hostsim/sim_host.h"
#include "mode/mode_globals.h"

TEST(ModeLibrary, StartsPublishesAndShutsDownThroughTheHost) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    sim::ModeLibrary lib;
    ASSERT_TRUE(host.LoadModeLibrary(host.ModeLibraryPath(), lib)) << lib.error;
    ASSERT_NE(lib.fglob, nullptr);
    // Everything but the entry points and the block stays inside.
    EXPECT_EQ(dlsym(lib.handle, "_Z13GetModeGlobalPKc"), nullptr);
    EXPECT_EQ(dlsym(lib.handle, "_Z12ModeShutdownv"), nullptr);
    ASSERT_TRUE(host.StartMode(lib.init, lib.initFunction));

    ModeDescriptor* d = host.mode;
    EXPECT_STREQ(d->Name, "File");
    EXPECT_FLOAT_EQ(d->HostFloat, 0.0001f);
    EXPECT_EQ(d->HostInteger, 100);
    EXPECT_EQ(d->HostValue0, 0u);
    EXPECT_EQ(d->HostValue1 + d->HostValue2 + d->HostValue3, 3u);
    EXPECT_EQ(d->ModeMessageMask[11], 0x100b11u);
    EXPECT_EQ(d->ModeMessageMask[14], 0x595u);
    EXPECT_EQ(d->ModeMessageMask[30], 0x1u);
    EXPECT_EQ(d->ModeMessageMask[31], 0x20201846u);
    EXPECT_EQ(d->ModeMessageMask[12], 0u);
    EXPECT_NE(d->Shutdown, nullptr);
    EXPECT_NE(d->InterfaceCreate, nullptr);
    EXPECT_EQ(d->InterfaceRefresh, nullptr);

    // InitMode's own host work, and the commands of code 2.
    EXPECT_EQ(host.iface->CameraCount, 1u);
    EXPECT_EQ(host.globalData.count("RePositionObject"), 1u);
    EXPECT_TRUE(host.globalListSorted);
    ASSERT_EQ(host.commands.size(), 11u);
    EXPECT_EQ(host.commands["Load"].key, 'O');
    EXPECT_EQ(host.commands["Load"].modifier, 16);
    EXPECT_EQ(host.commands["Save Scene Incrementally"].key, 'S');
    EXPECT_EQ(host.commands["Save Scene Incrementally"].modifier, 8);
    EXPECT_EQ(host.commands["Save Motion"].group, "File");

    // The published block is the exported one; a server reaches it
    // through the host.
    void* block = *lib.fglob;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(host.ModeGlobal("fglob"), block);
    EXPECT_EQ(host.Lookup("fglob"), block);
    EXPECT_NE(host.ModeGlobal("TarnexFileLists"), nullptr);
    EXPECT_NE(host.ModeGlobal("InfoHistoryAddLine"), nullptr);
    EXPECT_EQ(host.ModeGlobal("NoSuchName"), nullptr);
    auto* g = static_cast<ModeGlobals*>(block);
    EXPECT_STREQ(g->SearchPaths[24], "(none)");
    EXPECT_EQ(host.Int("iLoad_History"), 1);
    EXPECT_NE(host.iface->InfoHistoryList, nullptr);

    host.ShutdownMode();
    EXPECT_EQ(*lib.fglob, nullptr);
    EXPECT_EQ(d->GetModeGlobal("fglob"), nullptr);
    EXPECT_EQ(host.iface->InfoHistoryList, nullptr);
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
}
