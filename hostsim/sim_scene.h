// The stand-in host's scene: the item chain, the effect chain, the shader
// objects, the master ID list and the motion and item services the object
// records call. Tests reach its state through these helpers; it is emptied
// at every Host::Reset().
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "host/object_record.h"

namespace sim::scene {

// The master ID list refuses every registration while set.
void RefuseMasterIDs(bool refuse);
// Records registered and not yet deleted.
size_t RegisteredCount();
// The tool SetObjectTool gave the record ("" for none).
std::string ToolOf(const ObjectRecord* object);
// The draw mode qyDrawModeSet gave the record ("" for none).
std::string DrawModeOf(const ObjectRecord* object);
// An effect on the host's effect chain (name copied through the host; NULL
// for a nameless one); EffectCount grows.
HostItem* AddEffect(const char* name);
// A shader object whose data record is `data` (may be NULL).
HostItem* AddShaderObject(ObjectRecord* data);
// How `scene` names an item's type ("object", "camera", "null", ...).
const char* TypeName(uint32_t type);
// The answer ChangeObject gives (it also makes the item current and sends
// code 0x200000 on slot 31 to the modes).
constexpr uint64_t kChangeObjectAnswer = 0x1;

}  // namespace sim::scene
