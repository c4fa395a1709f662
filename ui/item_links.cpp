/*
 * Follows an instance one step to the item its data names, falling back to the item itself.
 */
#include "ui/item_links.h"

int32_t ResolveLinkedItem(ObjectRecord* item, ObjectRecord** out) {
    if (!out) return 0;
    *out = item;
    if (item && item->Type == OBJECT_INSTANCE && item->InstanceData) {
        ObjectRecord* named = static_cast<InstanceLink*>(item->InstanceData)->Item;
        if (named) *out = named;
    }
    return 1;
}
