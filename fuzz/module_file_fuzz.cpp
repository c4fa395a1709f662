// libFuzzer target: a module file read by name (ReadModuleFile) into a
// scene where every kind of name can be found; the record is freed again
// and nothing may be left behind.
#include <cstdint>
#include <cstdlib>
#include "files/module_data.h"
#include "fuzz/fuzz_scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModeWithScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    const char* path = fuzz::WriteInput(data, size);
    // Both header forms: any Begin keyword, and a caller's own.
    for (const char* header : {static_cast<const char*>(nullptr), "BeginModeConfigData"}) {
        DataFormat* record = nullptr;
        ReadModuleFile(path, &record, header);
        fuzz::WalkRecord(record, 0);
        FormatFree(&record, 0);
    }
    fuzz::ForgetRecords();
    if (host.LiveBlocks() != before) std::abort();
    return 0;
}
