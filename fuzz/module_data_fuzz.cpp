// libFuzzer target: the module-data reader over arbitrary bytes, with the
// mode started in the stand-in host. Every record read is freed again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "files/module_data.h"
#include "files/module_data_lines.h"
#include "fuzz/fuzz_scene.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    char line[MODULE_LINE_SIZE];
    int32_t position = 0;
    int32_t limit = static_cast<int32_t>(size);
    // Several blocks may follow one another, as in a module file.
    for (int block = 0; block < 8 && position < limit; ++block) {
        DataFormat* record = nullptr;
        ReadModuleData(file, line, &position, limit, &record, nullptr, 0, nullptr, nullptr);
        FormatFree(&record, 0);
    }
    std::fclose(file);
    if (host.LiveBlocks() != before) std::abort();  // nothing leaked
    return 0;
}
