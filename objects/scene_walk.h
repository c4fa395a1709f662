// The walk over the scene's items in the order of its hierarchy list, for
// callers that visit every item and should not pay a call per item: the
// visitor is a template argument, inlined into the loop.
#pragma once
#include "mode/host.h"
#include "objects/objects.h"

// The first item of the scene's chain, or NULL.
inline ObjectRecord* FirstObject() { return gHost ? static_cast<ObjectRecord*>(gHost->ObjectRoot.Next) : nullptr; }

namespace scene_walk {

template <class Visit>
bool Subtree(ObjectRecord* item, Visit& visit) {
    if (!visit(item)) return false;
    for (ObjectRecord* child = item->FirstChild; child; child = child->Next)
        if (!Subtree(child, visit)) return false;
    return true;
}

}  // namespace scene_walk

// The items of the scene's hierarchy list (GetHierarchyList from the first
// item), in its order, without building it: each top-level item of the chain
// (an item with a parent there is counted by the list but not flattened),
// then its subtree. `visit(item)` returns false to stop the walk, and then
// so does this.
template <class Visit>
bool VisitSceneItems(Visit&& visit) {
    for (ObjectRecord* item = FirstObject(); item; item = item->Next) {
        if (item->Parent) continue;
        if (!visit(item)) return false;
        for (ObjectRecord* child = item->FirstChild; child; child = child->Next)
            if (!scene_walk::Subtree(child, visit)) return false;
    }
    return true;
}
