// libFuzzer target: arbitrary text compiled and then computed, in both
// evaluation contexts and as a host variable's expression, with variables,
// items with channels, an effect and a shader object to name. Nothing may
// crash, and no host block may be left behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "expr/compile.h"
#include "expr/entry.h"
#include "expr/eval_support.h"
#include "hostsim/sim_eval.h"
#include "fuzz/fuzz_scene.h"
#include "host/variable.h"

namespace {

Variable* gTarget = nullptr;

// An expression may assign to the host's variables; a text it leaves there
// is the variable's, not a leak: values are cleared before counting.
void ClearValues(Variable* first) {
    for (Variable* v = first; v; v = v->Next) {
        ResetHostArg(&v->Result);
        ClearValues(v->FirstChild);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModeWithScene();
    sim::Host& host = sim::Host::Get();
    sim::AddExpressionVariable(host, "name", "\"text\"");
    gTarget = sim::AddExpressionVariable(host, "target", "");
    sim::SetChannel("Box", 0, 1.5, 2.5, 3.5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    for (uint32_t context : {0u, 1u}) {
        Arg out{};
        qyComputeExpressionThread(text.c_str(), &out, context);
        ResetHostArg(&out);
    }
    // As a variable's text: compiled, computed, and dropped again.
    char* keep = gTarget->Expression;
    gTarget->Expression = text.data();
    if (CompileExpression(gTarget)) ComputeExpression(gTarget);
    DestroyExpressionTree(&gTarget->Root);
    SetExpressionError(gTarget, nullptr, ERROR_CLEAR);
    ResetHostArg(&gTarget->Result);
    gTarget->Expression = keep;
    fuzz::ForgetRecords();
    ClearValues(host.iface->VariableRoot);
    if (host.LiveBlocks() != before) std::abort();
    return 0;
}
