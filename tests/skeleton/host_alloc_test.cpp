#include <gtest/gtest.h>
#include "hostsim/sim_host.h"

TEST(StandInHost, TracksAndFailsAllocations) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    void* a = host.iface->HostAlloc(2, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(host.LiveBlocks(), 1u);
    host.FailAllocation(1);
    EXPECT_EQ(host.iface->HostRealloc(a, 64), nullptr);
    EXPECT_EQ(host.LiveBlocks(), 1u);
    a = host.iface->HostRealloc(a, 64);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(a)[63], 0);
    host.iface->HostFree(a);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}
