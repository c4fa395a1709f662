// Compiles arbitrary bytes as an expression (and as a script code line) on
// the stand-in host with the mode started, with a few items and variables
// to name. Nothing may crash or leak. For coverage of the mode's own code
// configure the whole tree with CXXFLAGS=-fsanitize=fuzzer-no-link,address
// (CXX=clang++ -DFILEMODE_FUZZ=ON), then run build-dir/bin/fuzz_compile_fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "expr/compile.h"
#include "host/shader_data.h"
#include "host/variable.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scene.h"
#include "mode/shell.h"

namespace {

Variable* gTarget = nullptr;

void StartOnce() {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    if (!host.StartMode(InitMode)) std::abort();
    sim::AddExpressionVariable(host, "x", "1");
    sim::AddExpressionVariable(host, "y", "x + 1");
    sim::AddSceneItem(host, "Box", {"Flicker"});
    sim::scene::AddEffect("Fog");
    sim::AddShaderObject(host, "Glass", {{"Opacity", SHADER_KIND_DOUBLE}}, {{"Color", SHADER_KIND_VECTORD3}});
    gTarget = sim::AddExpressionVariable(host, "target", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gTarget) StartOnce();
    sim::Host& host = sim::Host::Get();
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    size_t before = host.LiveBlocks();
    char* keep = gTarget->Expression;
    gTarget->Expression = text.data();
    for (uint32_t flags : {0u, static_cast<uint32_t>(NODE_CAST)}) {
        CompileExpressionText(gTarget, nullptr, QY_ARG_EXPRESSION, flags);
        DestroyExpressionTree(&gTarget->Root);
        SetExpressionError(gTarget, nullptr, ERROR_CLEAR);
    }
    gTarget->Expression = keep;
    if (host.LiveBlocks() != before) std::abort();
    return 0;
}
