// The stand-in host's geometry services: data instances attached to records
// (qyDataInstanceFreeAll), embedded host lists (ClearList), and the
// triangulate and grid commands. State is emptied at every Host::Reset().
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "host/object_record.h"

namespace sim::geometry {

// Attaches a zero-filled host block of `size` bytes to a record as a data
// instance; qyDataInstanceFreeAll on the record releases it.
void* AttachDataInstance(void* record, uint64_t size);
size_t DataInstanceCount(const void* record);
// Appends a host-allocated node to an embedded host list {First, Last};
// nodes are chained through their first word.
void* AppendListNode(void* list, uint64_t size);
// Releases an object's geometry host-side, as the host does with the scene
// once the mode is gone (the surfaces too, unless loaded by a server).
void ReleaseGeometry(ObjectRecord* object);
// " points=P polygons=Q" for an object with a geometry, "" otherwise.
std::string SceneLineSuffix(const ObjectRecord* object);

}  // namespace sim::geometry
