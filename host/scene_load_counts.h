// The load summary a scene server keeps while it reads a scene and hands to
// the missing-object search, which raises its counters. The layout is the
// host's; only the four named words are the mode's.
#pragma once
#include <cstddef>
#include <cstdint>

struct SceneLoadCounts {
    uint32_t HostWord0;
    uint32_t ObjectsFound;    // objects the search found
    uint32_t HostWord2;
    uint32_t ObjectsMissing;  // objects turned into Null placeholders
    uint32_t PointsLoaded;
    uint32_t PolygonsLoaded;
    uint32_t HostWords[2];
};
static_assert(offsetof(SceneLoadCounts, HostWord0) == 0);
static_assert(offsetof(SceneLoadCounts, ObjectsFound) == 4);
static_assert(offsetof(SceneLoadCounts, HostWord2) == 8);
static_assert(offsetof(SceneLoadCounts, ObjectsMissing) == 12);
static_assert(offsetof(SceneLoadCounts, PointsLoaded) == 16);
static_assert(offsetof(SceneLoadCounts, PolygonsLoaded) == 20);
static_assert(offsetof(SceneLoadCounts, HostWords) == 24);
static_assert(sizeof(SceneLoadCounts) == 32);
