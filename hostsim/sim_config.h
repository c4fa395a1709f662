// The stand-in host's module-data services, image chain, motion reader, and
// the modes and extensions the configuration file is written for.
//
//   sim::config::AddMode("Other", owner)        another mode after the mode under test
//   sim::config::AddExtension(chain, "Ext", owner)   an extension in chain 0..3
//   sim::config::AddImage("name")               an image on the host's image list
// An owner gets (record, code) for slot 31 and returns its answer: with code
// 0x1000 it may add lists (qyDataFormatNew) to the record; with 0x800 it is
// handed the record read back (or NULL). host.calls records
// "NotifyMode NAME 31 0x1000", "NotifyExtension NAME 31 0x800 record|null".
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "host/data_format.h"

namespace sim::config {

using Owner = std::function<int64_t(DataFormat* record, uint64_t code)>;

ModeDescriptor* AddMode(const std::string& name, Owner owner);
HostExtension* AddExtension(int chain, const std::string& name, Owner owner);
HostImage* AddImage(const std::string& name);

// Lists built like the host's qyDataFormatNew, for owners and tests.
FormatEntryList* NewList(DataFormat* record, const char* name, int32_t count);

// The text a stand-in motion block holds (what ParseMotion read).
std::string MotionText(const void* block);
// ParseMotion gives each motion one keyed channel (host/motion_keys.h):
// releases whatever key data and channels the block still holds.
void ReleaseMotionChannels(void* block);

// Appends a number as "%g" prints it, without the locale.
void AppendNumber(std::string& out, double v);

}  // namespace sim::config
