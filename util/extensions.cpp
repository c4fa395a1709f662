/*
 * Keeps two parallel arrays of owned text copies in a server record, where slot i of one pairs
 * with slot i of the other. Adding grows both arrays, stores both copies and raises the shared
 * count last. Removing frees the texts and the arrays and leaves NULL pointers with a count of 0,
 * from which adding can start again.
 */
#include "util/extensions.h"
#include "host/fileio_server.h"
#include "mode/host.h"

namespace {

// Grows a NULL-ended array of text pointers to `slots` entries; the new
// slots are NULL. False (the array as it was) when out of memory.
bool GrowList(char**& list, int32_t slots) {
    char** grown = list ? static_cast<char**>(HostReallocBlock(list, sizeof(char*) * static_cast<uint64_t>(slots)))
                        : static_cast<char**>(HostAllocBlock(static_cast<uint64_t>(slots), sizeof(char*)));
    if (!grown) return false;
    list = grown;
    // Callers pass count + 2, so these are the terminator and the new text's slot: with 2 texts
    // stored, slots is 4 and entries 3 and 2 are cleared.
    list[slots - 1] = nullptr;
    list[slots - 2] = nullptr;
    return true;
}

void FreeList(char**& list, int32_t count) {
    if (!list) return;
    for (int32_t i = 0; i < count && list[i]; ++i) {
        HostFreeBlock(list[i]);
        list[i] = nullptr;
    }
    HostFreeBlock(list);
    list = nullptr;
}

}  // namespace

int32_t AddFileExtension(FileIOServer* record, const char* extension, const char* description) {
    if (!record) return 0;
    int32_t index = record->ExtensionCount < 0 ? 0 : record->ExtensionCount;
    if (!GrowList(record->Extensions, index + 2) || !GrowList(record->Descriptions, index + 2)) {
        ReportOutOfMemory();
        return 0;
    }
    record->Extensions[index] = HostStrDup(extension ? extension : "");
    if (!record->Extensions[index]) {
        ReportOutOfMemory();
        return 0;
    }
    record->Descriptions[index] = HostStrDup(description ? description : "");
    if (!record->Descriptions[index]) {
        // Keep the pairs whole: no extension without its description.
        HostFreeBlock(record->Extensions[index]);
        record->Extensions[index] = nullptr;
        ReportOutOfMemory();
        return 0;
    }
    // Raised only once both copies exist, so a failed call leaves the old count and the next call
    // fills the same slot.
    record->ExtensionCount = index + 1;
    return 1;
}

void RemoveFileExtensions(FileIOServer* record) {
    if (!record) return;
    FreeList(record->Extensions, record->ExtensionCount);
    FreeList(record->Descriptions, record->ExtensionCount);
    record->ExtensionCount = 0;
}
