// Where a scene server links the items it makes: CheckCorvaneLoadFlags.
// The host's root node is no item: it is handed out as an anchor only, never
// as a previous item or a parent.
#include "files/loading.h"
#include "mode/host.h"
#include "objects/objects.h"
#include "ui/item_links.h"

namespace {

// The current item's record; a current item without one counts as none.
ObjectRecord* CurrentRecord() {
    return gHost && gHost->CurrentItem ? gHost->CurrentItem->Data : nullptr;
}

ObjectRecord* LastSibling(ObjectRecord* item) {
    while (item->Next) item = item->Next;
    return item;
}

// The end of the top level: the last top-level item, or the root node.
void AtEnd(ObjectRecord** anchor, ObjectRecord** previous, ObjectRecord** parent, bool setAnchor) {
    ObjectRecord* root = ObjectRootNode();
    ObjectRecord* last = LastSibling(root);
    if (setAnchor) *anchor = last;
    *previous = last == root ? nullptr : last;
    *parent = nullptr;
}

}  // namespace

int32_t CheckCorvaneLoadFlags(void*, uint32_t flags, ObjectRecord** anchor, ObjectRecord** previous,
                              ObjectRecord** parent) {
    if (!anchor || !previous || !parent || !gHost) return 1;
    flags &= 0xFF;
    if (flags & LOAD_REPLACE) {
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
        *anchor = ObjectRootNode();
        *previous = nullptr;
        *parent = nullptr;
    } else if (flags & LOAD_AT_END) {
        AtEnd(anchor, previous, parent, true);
    } else if (flags & LOAD_AS_SIBLING) {
        ObjectRecord* current = CurrentRecord();
        if (!current) {
            AtEnd(anchor, previous, parent, false);
            return 1;
        }
        ObjectRecord* resolved = current;
        ResolveLinkedItem(current, &resolved);
        ObjectRecord* last = LastSibling(resolved);
        *anchor = *previous = last;
        *parent = last->Parent;
    } else if (flags & LOAD_AS_CHILD) {
        ObjectRecord* current = CurrentRecord();
        if (!current) {
            AtEnd(anchor, previous, parent, true);
            return 1;
        }
        current->ListState &= ~1u;
        ObjectRecord* resolved = current;
        ResolveLinkedItem(current, &resolved);
        if (resolved->FirstChild) {
            ObjectRecord* last = LastSibling(resolved->FirstChild);
            *anchor = *previous = last;
            *parent = resolved;
        } else {
            *previous = nullptr;
            *parent = *anchor = resolved;
        }
    }
    return 1;
}
