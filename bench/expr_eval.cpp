// Expression evaluation on the stand-in host: compile-and-compute of typical
// animation expressions, compute-only of compiled variables, and a host call
// with several arguments. The allocs_per_compute counter shows the host
// allocations one computation makes (none for numeric results).
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "expr/entry.h"
#include "host/variable.h"
#include "hostsim/sim_eval.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"

namespace {

void Command(sim::Host& host, const std::string& word, const std::string& rest) {
    std::vector<std::string> args;
    size_t from = 0;
    while (from < rest.size()) {
        size_t space = rest.find(' ', from);
        if (space == std::string::npos) space = rest.size();
        if (space > from) args.push_back(rest.substr(from, space - from));
        from = space + 1;
    }
    sim::Commands().at(word).fn(host, args, rest);
}

// A started mode with an item, its channels and the variable t.
sim::Host& Scene() {
    static sim::Host* host = [] {
        sim::Host& h = sim::Host::Get();
        h.Reset();
        h.StartMode(InitMode);
        Command(h, "add", "null Null");
        sim::SetChannel("Null", 0, 1.5, 0, 0);
        Command(h, "var", "t = 0.25");
        return &h;
    }();
    host->output.clear();
    host->calls.clear();
    return *host;
}

Variable* Compiled(sim::Host& host, const std::string& name, const std::string& text) {
    Command(host, "var", name + " = " + text);
    for (Variable* v = host.iface->VariableRoot; v; v = v->Next)
        if (v->Name && name == v->Name) return v;
    return nullptr;
}

void ComputeOnly(benchmark::State& state, const char* name, const char* text) {
    sim::Host& host = Scene();
    Variable* v = Compiled(host, name, text);
    if (!v || !v->Root) {
        state.SkipWithError("the expression did not compile");
        return;
    }
    uint64_t before = host.AllocationCount();
    for (auto _ : state) {
        ComputeExpression(v);
        benchmark::DoNotOptimize(v->Value);
        host.calls.clear();  // the stand-in records every channel read
    }
    state.counters["allocs_per_compute"] =
        benchmark::Counter(static_cast<double>(host.AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_ComputeChannelExpression(benchmark::State& state) {
    ComputeOnly(state, "channel", "[Null:xpos] * 2 + sin(t) * 0.5");
}
BENCHMARK(BM_ComputeChannelExpression);

void BM_ComputeArithmetic(benchmark::State& state) {
    ComputeOnly(state, "arith", "(1 + 2) * 3 - 4 / 5 + 6 ^ 2 - t % 0.1");
}
BENCHMARK(BM_ComputeArithmetic);

void BM_ComputeHostCallSeveralArguments(benchmark::State& state) {
    ComputeOnly(state, "call", "clamp(t * 4, 0.5, 0.75) + max(t, 1) + atan2(t, 2)");
}
BENCHMARK(BM_ComputeHostCallSeveralArguments);

void BM_CompileAndCompute(benchmark::State& state) {
    static const char* const kTexts[] = {
        "[Null:xpos] * 2 + sin(t) * 0.5",
        "[Null:xpos@t - 0.5] + [Null:ypos]",
        "clamp(t * 10, 0, 1) * 360",
        "t < 0.5 && [Null:xpos] > 1",
    };
    sim::Host& host = Scene();
    Variable* v = Compiled(host, "scratch", "0");
    size_t i = 0;
    for (auto _ : state) {
        const char* text = kTexts[i++ % (sizeof kTexts / sizeof kTexts[0])];
        char* old = v->Expression;
        v->Expression = const_cast<char*>(text);
        CompileExpression(v);
        ComputeExpression(v);
        benchmark::DoNotOptimize(v->Value);
        v->Expression = old;
        host.calls.clear();
    }
}
BENCHMARK(BM_CompileAndCompute);

}  // namespace

BENCHMARK_MAIN();
