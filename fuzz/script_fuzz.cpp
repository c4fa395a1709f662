// libFuzzer target: arbitrary bytes as a script's text through the
// statement reader, the preprocessor, both declaration passes and the body
// compiler, with the mode started in the stand-in host. The application folder is moved away
// after start-up, so that no log is written and includes are found only
// by full path. Every record made is freed again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "host/script.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/shell.h"
#include "script/body.h"
#include "script/manager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    if (!host.StartMode(&InitMode)) std::abort();
    std::strcpy(host.iface->ApplicationDirectory, "/nonexistent-filemode-fuzz/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    ScriptRecord record{};
    record.Tag = TAG_SCRIPT_RECORD;
    record.Name = HostStrDup("fuzz");
    const auto* text = reinterpret_cast<const char*>(data);
    if (ScriptParseText(&record, text, static_cast<uint32_t>(size)))
        ScriptCompileFunctionsFromText(&record, text, static_cast<uint32_t>(size));
    ScriptFreeCompiled(&record);
    ScriptSourceClose(&record);
    HostFreeBlock(record.Name);
    ScriptsShutdown();  // include files the text loaded
    host.iface->ScriptCount = host.iface->ScriptFunctionCount = 0;
    if (host.LiveBlocks() != before) std::abort();  // nothing leaked
    return 0;
}
