// The stream library bridge: loads cstream.so from the application folder
// and binds its 78 entry points by name. The mode reaches them through the
// forwarders of mode/stream_published.h.
#pragma once
#include <string>
#include "host/cstream_api.h"

// Loads the library by its absolute path (the application folder +
// kStreamLibraryPath) and binds every entry; a missing library or name
// leaves its pointer NULL. The library is never unloaded.
void BindStreamLibrary();

// The library's path, or empty when the host's application folder is not an
// absolute path (then nothing is loaded).
std::string StreamLibraryPath();

// One process-wide pointer per entry point, NULL until bound.
struct StreamEntries {
#define CSTREAM_POINTER(ret, name, params, args) ret(*name) params = nullptr;
    CSTREAM_ENTRIES(CSTREAM_POINTER)
#undef CSTREAM_POINTER
};
extern StreamEntries gStream;
