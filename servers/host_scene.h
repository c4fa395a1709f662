// The host's items as the sample scene format holds them, and an item's
// position as a motion key: what the sample scene and motion exporters and
// the stand-in host's own scene and motion writers all write.
#pragma once
#include <map>
#include <vector>
#include "host/object_record.h"
#include "servers/text_formats.h"

namespace textformats {

// The items from `first` on in hierarchy order, each with its parent's
// index, the object file it was loaded from (with its layer's number, 0
// without layers) and its position.
inline std::vector<SceneItem> SceneItemsOf(const ObjectRecord* first) {
    std::vector<SceneItem> items;
    std::map<const ObjectRecord*, int32_t> indexOf;
    const ObjectRecord* item = first;
    while (item) {
        SceneItem out;
        out.type = item->Type;
        auto parent = indexOf.find(item->Parent);
        out.parent = parent == indexOf.end() ? -1 : parent->second;
        out.name = item->Name ? item->Name : "";
        if (item->Path && item->Path[0] && (item->Type == OBJECT_GEOMETRIC || item->Type == OBJECT_GEOMETRIC2)) {
            out.hasObject = true;
            out.objectPath = item->Path;
            out.layer = item->LayerInfo ? item->LayerInfo->number : 0;
        }
        if (const double* v = item->Motion.Values) {
            out.hasPosition = true;
            for (int k = 0; k < 3; ++k) out.position[k] = v[MOTION_POSITION + k];
        }
        indexOf.emplace(item, static_cast<int32_t>(items.size()));
        items.push_back(std::move(out));
        if (item->FirstChild) {
            item = item->FirstChild;
            continue;
        }
        while (item && !item->Next) item = item->Parent;
        if (item) item = item->Next;
    }
    return items;
}

// The motion's position as the key at frame 0 (0 0 0 without values).
inline MotionKey PositionKey(const MotionBlock* motion) {
    MotionKey key;
    if (const double* v = motion ? motion->Values : nullptr) {
        key.x = v[MOTION_POSITION];
        key.y = v[MOTION_POSITION + 1];
        key.z = v[MOTION_POSITION + 2];
    }
    return key;
}

}  // namespace textformats
