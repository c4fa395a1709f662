// The stand-in host's evaluation services that tests drive directly.
#pragma once
#include <cstdint>
#include <string>

namespace sim {

// What GetChannels answers for the item of that name and channel group.
void SetChannel(const std::string& item, int64_t group, double x, double y, double z);
// GetChannels records every call ("GetChannels ITEM GROUP TIME" in
// host.calls); benchmarks switch that off. On again at every Reset().
void RecordChannelReads(bool on);
// An item's channels follow it to its new name.
void MoveChannels(const std::string& from, const std::string& to);

}  // namespace sim
