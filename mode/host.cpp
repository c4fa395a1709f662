/*
 * Reaches the host on behalf of the mode: memory, named symbols, messages and the application
 * folder. The allocation wrappers and name binding go through gHost and tolerate its being null or
 * lacking the function. The two message functions call through the table cv instead, so they stay
 * silent until its places are filled.
 */
#include "mode/host.h"
#include <cstring>
#include "mode/host_binding.h"
#include "mode/host_names.h"

HostInterface* gHost = nullptr;
ModeDescriptor* gDescriptor = nullptr;

void* HostAllocBlock(uint64_t count, uint64_t size) {
    if (!gHost || !gHost->HostAlloc) return nullptr;
    return gHost->HostAlloc(count, size);
}

void HostFreeBlock(void* block) {
    if (block && gHost && gHost->HostFree) gHost->HostFree(block);
}

void* HostReallocBlock(void* block, uint64_t size) {
    if (!gHost || !gHost->HostRealloc) return nullptr;
    return gHost->HostRealloc(block, size);
}

char* HostStrDup(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(HostAllocBlock(1, n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void BindNameTable(const BoundName* table, bool platform) {
    // Without a host the slots keep their values; with a host that lacks the lookup function,
    // every slot is set to null.
    if (!gHost) return;
    auto lookup = platform ? gHost->HostGetPlatformSymbol : gHost->HostGetSymbol;
    for (const BoundName* b = table; b->Name; ++b) *b->Slot = lookup ? lookup(b->Name) : nullptr;
}

namespace {

// Looks the name up again when the table lists it; *listed tells.
void* RebindIn(const BoundName* table, const char* name, bool* listed) {
    // A listed name that the host lacks also gives null, so the flag is what tells it from an
    // unlisted name.
    for (const BoundName* b = table; b->Name; ++b) {
        if (std::strcmp(b->Name, name) == 0) {
            *b->Slot = (gHost && gHost->HostGetSymbol) ? gHost->HostGetSymbol(name) : nullptr;
            *listed = true;
            return *b->Slot;
        }
    }
    *listed = false;
    return nullptr;
}

}  // namespace

void* BindLazyName(const char* name) {
    bool listed = false;
    return RebindIn(kLazyNames, name, &listed);
}

void* RebindName(const char* name) {
    bool listed = false;
    void* found = RebindIn(kHostNames, name, &listed);
    // The lazy table is tried only when the first does not list the name, not when the lookup
    // there gave null.
    return listed ? found : RebindIn(kLazyNames, name, &listed);
}

void ShowHostMessage(const char* text) {
    using Message = void (*)(const char*, int64_t);
    if (cv && cv[1] && text) reinterpret_cast<Message>(cv[1])(text, 0);
}

void ReportOutOfMemory() {
    using ErrorBox = void (*)(const char*, const char*);
    if (cv && cv[2])
        reinterpret_cast<ErrorBox>(cv[2])("There isn't enough memory available", "to perform this operation!");
}

std::string AbsoluteApplicationFolder(const HostInterface* host) {
    if (!host) return {};
    // The length is bounded because the fixed-size field may be filled without a NUL.
    std::string dir(host->ApplicationDirectory, strnlen(host->ApplicationDirectory, sizeof host->ApplicationDirectory));
    if (dir.empty() || dir[0] != '/') return {};
    // "/opt/app" becomes "/opt/app/"; a folder already ending in either separator is kept.
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}
