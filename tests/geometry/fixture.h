// Shared set-up of the geometry tests: the stand-in host bound without
// starting the whole mode, and bare object records to build on.
#pragma once
#include <gtest/gtest.h>
#include <array>
#include <vector>
#include "geometry/geometry.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_names.h"
#include "objects/objects.h"

class GeometryTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();

    void SetUp() override {
        host.Reset();
        gHost = host.iface;
        BindNameTable(kHostNames, false);
    }
    void TearDown() override {
        for (ObjectRecord* object : made_) Release(object);
        made_.clear();
        EXPECT_EQ(host.LiveBlocks(), 0u) << "host blocks left";
        gHost = nullptr;
    }

    // A zero-filled record of type 1 with an empty geometry, released at the
    // end of the test.
    ObjectRecord* MakeObject(uint32_t masterID = 0) {
        auto* object = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
        object->Type = OBJECT_GEOMETRIC;
        object->MasterID = masterID;
        object->Geometry = static_cast<ObjectGeometry*>(HostAllocBlock(1, sizeof(ObjectGeometry)));
        made_.push_back(object);
        return object;
    }

    static void AddPoints(ObjectRecord* object, const std::vector<std::array<double, 3>>& points) {
        for (const auto& p : points) ASSERT_NE(QY_AddPoint(object, p[0], p[1], p[2]), nullptr);
    }

    static PolygonRecord* AddPolygon(ObjectRecord* object, std::vector<int32_t> indices, uint16_t surface = 1) {
        return QY_AddPolygon(object, 0, static_cast<int32_t>(indices.size()), indices.data(), surface);
    }

    // The object release takes the geometry with it.
    static void Release(ObjectRecord* object) { QY_FreeObject(&object); }

private:
    std::vector<ObjectRecord*> made_;
};

inline std::array<float, 3> Vec(const float* v) { return {v[0], v[1], v[2]}; }
