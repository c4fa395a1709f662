// Placeholder entry point; the mode shell replaces it.
#include <cstdint>
#include "mode/exports.h"
#include "mode/host.h"
#include "mode/mode_globals.h"

ModeGlobals* fglob = nullptr;

FILEMODE_EXPORT int64_t InitMode(HostInterface* host, ModeDescriptor* descriptor) {
    gHost = host;
    gDescriptor = descriptor;
    return 0;
}
