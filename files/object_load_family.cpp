// The published object-load family: an object file loaded into an existing
// record by the first object loader that reads it.
#include "files/loading.h"
#include "files/servers.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/shell.h"

namespace {

// Offers the file to the object loaders in list order until one returns a nonzero result, which is
// passed on to the caller. The result is 0 when there is no server table or when no loader takes
// the file.
int32_t LoadThroughServers(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t mode,
                           int32_t layer, bool notify) {
    if (!gFileServerTable) return 0;
    int32_t result = 0;
    // The list starts behind ImportHead, which is only the anchor of the chain and is not asked
    // itself.
    for (FileIOServer* server = gFileServerTable->ImportHead.Next; server; server = server->Next) {
        // Object loaders are asked whether active or not.
        if (!(server->Flags & SERVER_OBJECT_LOADER) || !server->IdentifyFile || server->Type != SERVER_IMPORT_OBJECT)
            continue;
        // A loader that does not recognise the file, or has no load function, is passed over.
        if (!server->IdentifyFile(path) || !server->LoadObject) continue;
        result = server->LoadObject(object, path, a, b, mode, server, layer, 0);
        // A loader that recognised the file but returned 0 does not end the search; the next one
        // gets its turn.
        if (result) break;
    }
    if (!result) return 0;
    // Read after the load, since the loader receives the address of the pointer and can change it.
    ObjectRecord* loaded = object ? *object : nullptr;
    if (loaded) loaded->UpdateFlags |= OBJECT_UPDATE_NORMALS;
    // Sent only after a successful load, once the update flag is set, so that the modes see the
    // record with its flag.
    if (notify) NotifyAllModes(loaded, SLOT_OBJECT_EVENTS, OBJECT_LOADED);
    return result;
}

}  // namespace

// Base of the entries that tell the other modes about the load. The short forms below only fix the
// mode and the layer, and pass 0 for an argument they do not take.
int32_t QY_ObjectLoadUniversal(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t mode,
                               int32_t layer) {
    return LoadThroughServers(object, path, a, b, mode, layer, true);
}

// The same load without the notification, so a caller that needs the other modes to know must tell
// them itself. The entries ending in NN come through here.
int32_t ObjectLoadUniversalNN(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t mode,
                              int32_t layer) {
    return LoadThroughServers(object, path, a, b, mode, layer, false);
}

// The forms without a layer argument load layer 0.
int32_t QY_ObjectLoad(ObjectRecord** o, const char* path, uint32_t a, uint32_t b) {
    return QY_ObjectLoadUniversal(o, path, a, b, OBJECT_LOAD, 0);
}
int32_t QY_ObjectLoadReplace(ObjectRecord** o, const char* path, uint32_t a, uint32_t b) {
    return QY_ObjectLoadUniversal(o, path, a, b, OBJECT_LOAD_REPLACE, 0);
}
// The point forms have no `a` argument and pass 0 in its place.
int32_t QY_ObjectLoadPoints(ObjectRecord** o, const char* path, uint32_t b) {
    return QY_ObjectLoadUniversal(o, path, 0, b, OBJECT_LOAD_POINTS, 0);
}
int32_t QY_ObjectLoadLayer(ObjectRecord** o, const char* path, uint32_t a, uint32_t b, int32_t layer) {
    return QY_ObjectLoadUniversal(o, path, a, b, OBJECT_LOAD, layer);
}
int32_t QY_ObjectLoadLayerReplace(ObjectRecord** o, const char* path, uint32_t a, uint32_t b, int32_t layer) {
    return QY_ObjectLoadUniversal(o, path, a, b, OBJECT_LOAD_REPLACE, layer);
}
// The one entry that uses the keep-surfaces mode; a plain layer replace passes
// OBJECT_LOAD_REPLACE.
int32_t QY_ObjectLoadLayerReplaceKeepSurfaces(ObjectRecord** o, const char* path, uint32_t a, uint32_t b,
                                              int32_t layer) {
    return QY_ObjectLoadUniversal(o, path, a, b, OBJECT_LOAD_REPLACE_KEEP_SURFACES, layer);
}
int32_t QY_ObjectLoadLayerPoints(ObjectRecord** o, const char* path, uint32_t b, int32_t layer) {
    return QY_ObjectLoadUniversal(o, path, 0, b, OBJECT_LOAD_POINTS, layer);
}
// From here on the entries repeat the modes and layers of those above, but leave the other modes
// untold.
int32_t QY_ObjectLoadNN(ObjectRecord** o, const char* path, uint32_t a, uint32_t b) {
    return ObjectLoadUniversalNN(o, path, a, b, OBJECT_LOAD, 0);
}
int32_t QY_ObjectLoadReplaceNN(ObjectRecord** o, const char* path, uint32_t a, uint32_t b) {
    return ObjectLoadUniversalNN(o, path, a, b, OBJECT_LOAD_REPLACE, 0);
}
int32_t QY_ObjectLoadPointsNN(ObjectRecord** o, const char* path, uint32_t b) {
    return ObjectLoadUniversalNN(o, path, 0, b, OBJECT_LOAD_POINTS, 0);
}
int32_t QY_ObjectLoadLayerNN(ObjectRecord** o, const char* path, uint32_t a, uint32_t b, int32_t layer) {
    return ObjectLoadUniversalNN(o, path, a, b, OBJECT_LOAD, layer);
}
int32_t QY_ObjectLoadLayerReplaceNN(ObjectRecord** o, const char* path, uint32_t a, uint32_t b, int32_t layer) {
    return ObjectLoadUniversalNN(o, path, a, b, OBJECT_LOAD_REPLACE, layer);
}
int32_t QY_ObjectLoadLayerPointsNN(ObjectRecord** o, const char* path, uint32_t b, int32_t layer) {
    return ObjectLoadUniversalNN(o, path, 0, b, OBJECT_LOAD_POINTS, layer);
}
