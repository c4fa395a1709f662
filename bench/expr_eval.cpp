// Expression evaluation on the stand-in host: compute-only of compiled
// variables (the host's per-frame work), side by side with muparser for the
// same texts, the tree walk alone (the reference switch) for the same
// texts, a bracket read against the same text without it, compile plus
// first compute against the walk-only build of today, and a host call with
// several arguments. The allocs_per_compute counter shows the host
// allocations one computation makes (none for numeric results). After the
// runs a table gives the ratios. The stand-in's channel reads are not
// recorded here: only the mode's own work is measured. The repetitions of
// all cases run in a shuffled order, so that a busy spell of the machine
// slows the mode and muparser alike.
//
// A repetition still runs one side for a long stretch, and a busy spell on
// this shared machine can spoil every repetition of one side and none of
// the other's. So the paired cases also run the two side by side: chunks of
// a few microseconds of the mode's computation and of muparser's, one after
// the other, the first side changing every pair so that neither always runs
// second, each chunk timed on the steady clock. Over many chunks each side
// keeps its fastest: both come from the same stretch of machine state, and
// a spell that slows one side's chunks also slows the other's next to them.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "bench/bench_support.h"
#include "bench/fair_start.h"
#include "expr/entry.h"
#include "expr/fast_program.h"
#include "host/variable.h"
#include "hostsim/sim_eval.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"
#if FILEMODE_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

// The values the texts read (x, t, a, b), as host variables and for muparser.
double gX = 1.5, gT = 0.25, gA = 0.7, gB = 1.3;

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

std::string Number(double d) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", d);
    return b;
}

// A started mode with an item, its channels and the variables x, t, a, b.
sim::Host& Scene() {
    static sim::Host* host = [] {
        sim::Host& h = sim::Host::Get();
        h.Reset();
        h.StartMode(InitMode);
        Command(h, "add", "null Null");
        sim::SetChannel("Null", 0, gX, 0, 0);
        Command(h, "var", "x = " + Number(gX));
        Command(h, "var", "t = " + Number(gT));
        Command(h, "var", "a = " + Number(gA));
        Command(h, "var", "b = " + Number(gB));
        return &h;
    }();
    sim::RecordChannelReads(false);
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

// The variable `name` compiled from `text`, or null with the case skipped.
Variable* Prepared(benchmark::State& state, sim::Host& host, const std::string& name, const std::string& text) {
    Variable* v = Compiled(host, name, text);
    if (v && v->Root) return v;
    state.SkipWithError("the expression did not compile");
    return nullptr;
}

void ComputeOnly(benchmark::State& state, const std::string& name, const std::string& text, bool walk) {
    sim::Host& host = Scene();
    SetEvalReferenceWalk(walk);
    if (Variable* v = Prepared(state, host, name, text))
        bench_support::TimeComputations(state, host, v, "allocs_per_compute");
    SetEvalReferenceWalk(false);
}

// Computations per timed chunk: a few microseconds for these texts, long
// against the clock's read (tens of ns) and short against a busy spell of
// the machine, which then slows chunks of both sides alike.
constexpr int kChunk = 512;

#if FILEMODE_HAVE_MUPARSER
// A parser for `text` over x, t, a, b, its bytecode already built.
void SetUpParser(mu::Parser& p, const std::string& text) {
    p.DefineVar("x", &gX);
    p.DefineVar("t", &gT);
    p.DefineVar("a", &gA);
    p.DefineVar("b", &gB);
    p.SetExpr(text);
    p.Eval();  // the first computation compiles its bytecode
}

inline void EvalOnce(mu::Parser& p) { benchmark::DoNotOptimize(p.Eval()); }

void MuParserCompute(benchmark::State& state, const std::string& text) {
    mu::Parser p;
    SetUpParser(p, text);
    for (auto _ : state) EvalOnce(p);
}

// One chunk of `compute`, in ns per computation.
template <class Step>
double TimeChunk(Step&& compute) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kChunk; ++i) compute();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / kChunk;
}

// The mode and muparser side by side: each iteration times one chunk of each,
// the first side changing every iteration, and each side keeps its fastest
// chunk.
void PairedCompute(benchmark::State& state, const std::string& mode_text, const std::string& peer_text) {
    sim::Host& host = Scene();
    Variable* v = Prepared(state, host, "peer", mode_text);
    if (!v) return;
    mu::Parser p;
    SetUpParser(p, peer_text);
    auto mode = [v] { bench_support::ComputeOnce(v); };
    auto peer = [&p] { EvalOnce(p); };
    double mode_ns = HUGE_VAL, peer_ns = HUGE_VAL;
    bool mode_first = true;
    const uint64_t before = host.AllocationCount();
    for (auto _ : state) {
        if (mode_first) {
            mode_ns = std::min(mode_ns, TimeChunk(mode));
            peer_ns = std::min(peer_ns, TimeChunk(peer));
        } else {
            peer_ns = std::min(peer_ns, TimeChunk(peer));
            mode_ns = std::min(mode_ns, TimeChunk(mode));
        }
        mode_first = !mode_first;
    }
    bench_support::CountAllocations(state, host, before, "allocs_per_compute",
                                    static_cast<double>(state.iterations()) * kChunk);
    state.counters["mode_ns"] = mode_ns;
    state.counters["muparser_ns"] = peer_ns;
    state.counters["ratio"] = mode_ns / peer_ns;
}
#else
constexpr const char* kNoMuParser =
    "  muparser is not installed (scripts/deps.sh installs libmuparser-dev): no peer figures.\n";
#endif

// The texts compared with muparser; the mode's form of each, and muparser's.
struct PeerText {
    const char* Mode;
    const char* Peer;
};
const PeerText kPeerTexts[] = {
    {"x*2 + sin(t)*0.5", "x*2 + sin(t)*0.5"},
    {"(a+b)*(a-b)/(1+a*a)", "(a+b)*(a-b)/(1+a*a)"},
    {"2*3+1", "2*3+1"},
    {"x*2", "x*2"},
};
constexpr const char* kBracketText = "[Null:xpos]*2 + sin(t)*0.5";

void CompileAndCompute(benchmark::State& state, bool walk) {
    static const char* const kTexts[] = {
        "[Null:xpos] * 2 + sin(t) * 0.5",
        "[Null:xpos@t - 0.5] + [Null:ypos]",
        "clamp(t * 10, 0, 1) * 360",
        "t < 0.5 && [Null:xpos] > 1",
    };
    sim::Host& host = Scene();
    SetEvalReferenceWalk(walk);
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
    }
    SetEvalReferenceWalk(false);
}

using bench_support::TableReporter;

void PrintFigures(const std::string& label, bench_support::Figure a, bench_support::Figure b, const char* headA,
                  const char* headB) {
    if (a.Fastest <= 0 || b.Fastest <= 0) return;
    std::printf("%-30s %10s %7.2f ns (+%4.1f%%) %10s %7.2f ns (+%4.1f%%)   ratio %.2f\n", label.c_str(), headA,
                a.Fastest, a.SpreadPercent, headB, b.Fastest, b.SpreadPercent, a.Fastest / b.Fastest);
}

void PrintRatio(const TableReporter& r, const std::string& label, const std::string& a, const std::string& b,
                const char* headA, const char* headB) {
    PrintFigures(label, r.Time(a), r.Time(b), headA, headB);
}

}  // namespace

int main(int argc, char** argv) {
    for (const PeerText& t : kPeerTexts) {
        std::string mode = t.Mode;
        benchmark::RegisterBenchmark(("Compute/mode/" + mode).c_str(),
                                     [mode](benchmark::State& s) { ComputeOnly(s, "peer", mode, false); });
        benchmark::RegisterBenchmark(("Compute/walk/" + mode).c_str(),
                                     [mode](benchmark::State& s) { ComputeOnly(s, "peer", mode, true); });
#if FILEMODE_HAVE_MUPARSER
        std::string peer = t.Peer;
        benchmark::RegisterBenchmark(("Compute/muparser/" + mode).c_str(),
                                     [peer](benchmark::State& s) { MuParserCompute(s, peer); });
        benchmark::RegisterBenchmark(("Compute/paired/" + mode).c_str(),
                                     [mode, peer](benchmark::State& s) { PairedCompute(s, mode, peer); });
#endif
    }
    std::string bracket = kBracketText;
    benchmark::RegisterBenchmark(("Compute/mode/" + bracket).c_str(),
                                 [bracket](benchmark::State& s) { ComputeOnly(s, "peer", bracket, false); });
    benchmark::RegisterBenchmark(("Compute/walk/" + bracket).c_str(),
                                 [bracket](benchmark::State& s) { ComputeOnly(s, "peer", bracket, true); });
    benchmark::RegisterBenchmark("Compute/mode/host call, several arguments", [](benchmark::State& s) {
        ComputeOnly(s, "call", "clamp(t * 4, 0.5, 0.75) + max(t, 1) + atan2(t, 2)", false);
    });
    benchmark::RegisterBenchmark("Compute/walk/host call, several arguments", [](benchmark::State& s) {
        ComputeOnly(s, "call", "clamp(t * 4, 0.5, 0.75) + max(t, 1) + atan2(t, 2)", true);
    });
    benchmark::RegisterBenchmark("CompileAndCompute/mode", [](benchmark::State& s) { CompileAndCompute(s, false); });
    benchmark::RegisterBenchmark("CompileAndCompute/walk", [](benchmark::State& s) { CompileAndCompute(s, true); });

    TableReporter reporter;
    // Short repetitions keep a run of nine of each case within a minute.
    const int status = fair_start::RunShuffled(argc, argv, reporter, {"--benchmark_min_time=0.15"});
    if (status != 0) return status;

    std::printf("\nFastest repetition of each, (+ how much slower the slowest was):\n");
    std::printf("\nCompute-only, mode against muparser (target: ratio at most 1):\n");
#if FILEMODE_HAVE_MUPARSER
    for (const PeerText& t : kPeerTexts)
        PrintRatio(reporter, t.Mode, std::string("Compute/mode/") + t.Mode, std::string("Compute/muparser/") + t.Mode,
                   "mode", "muparser");
#else
    std::printf("%s", kNoMuParser);
#endif
    std::printf("\nCompute-only, mode against muparser, side by side in chunks of %d computations "
                "(target: ratio at most 1):\n",
                kChunk);
#if FILEMODE_HAVE_MUPARSER
    for (const PeerText& t : kPeerTexts) {
        const std::string paired = std::string("Compute/paired/") + t.Mode;
        PrintFigures(t.Mode, reporter.Counter(paired, "mode_ns"), reporter.Counter(paired, "muparser_ns"), "mode",
                     "muparser");
    }
#else
    std::printf("%s", kNoMuParser);
#endif
    std::printf("\nCompute-only, mode against the walk alone (today's evaluator):\n");
    for (const PeerText& t : kPeerTexts)
        PrintRatio(reporter, t.Mode, std::string("Compute/mode/") + t.Mode, std::string("Compute/walk/") + t.Mode,
                   "mode", "walk");
    PrintRatio(reporter, kBracketText, "Compute/mode/" + bracket, "Compute/walk/" + bracket, "mode", "walk");
    PrintRatio(reporter, "host call, several arguments", "Compute/mode/host call, several arguments",
               "Compute/walk/host call, several arguments", "mode", "walk");
    std::printf("\nA bracket read against the same text without it (target: ratio at most 2):\n");
    PrintRatio(reporter, kBracketText, "Compute/mode/" + bracket, std::string("Compute/mode/") + kPeerTexts[0].Mode,
               "bracket", "plain");
    std::printf("\nCompile plus first compute against the walk-only build (target: ratio at most 1):\n");
    PrintRatio(reporter, "four channel texts", "CompileAndCompute/mode", "CompileAndCompute/walk", "mode", "walk");
    return 0;
}
