// What an item stands for when items are placed next to it.
#pragma once
#include <cstdint>
#include "host/object_record.h"

// *out = the item itself, or, for an instance (Type 128) with instance data,
// the item its instance data names. 1.
int32_t ResolveLinkedItem(ObjectRecord* item, ObjectRecord** out);
