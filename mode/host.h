// The mode's two process-wide references to the host and the host
// allocator. Every folder reaches the host through these.
#pragma once
#include <cstdint>
#include <string>
#include "host/host_interface.h"

struct ModeGlobals;

extern HostInterface* gHost;          // kept by InitMode
extern ModeDescriptor* gDescriptor;   // kept by InitMode
extern "C" __attribute__((visibility("default"))) ModeGlobals* fglob;  // exported: the global block

// Host allocation; all safe while no host is set (they then give NULL).
void* HostAllocBlock(uint64_t count, uint64_t size);  // zero-filled
void HostFreeBlock(void* block);
void* HostReallocBlock(void* block, uint64_t size);    // NULL: block unchanged
char* HostStrDup(const char* text);                    // NULL text or no memory: NULL

// The host's one-line message (place 1 of cv).
void ShowHostMessage(const char* text);
// The host's two-line error box "There isn't enough memory available" /
// "to perform this operation!".
void ReportOutOfMemory();

// The host's application folder ending in a separator, or empty when it is
// not an absolute path: libraries are loaded only from there, never from a
// folder relative to the current one (the user's content).
std::string AbsoluteApplicationFolder(const HostInterface* host);
