// Loading a scene of N items into an empty scene through LoadUniversal, with
// the Scene Status panel on: one item in eleven loads a small object file,
// the others are nulls, named as a saved scene names them (Null, Null_1, ...).
// Reports the time per item; after the runs it prints the time per item at
// 11,000 items over that at 1,100 (flat: near 1), each the least of seven
// repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include "files/loading.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"

namespace {

struct Setup {
    std::string dir;
    std::map<int64_t, std::string> scenes;
};

Setup& Prepared() {
    static Setup* setup = [] {
        auto* s = new Setup;
        char tmpl[] = "/tmp/filemode_bench_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        s->dir = tmpl;
        sim::Host& host = sim::Host::Get();
        host.Reset();
        if (!host.StartMode(InitMode)) std::abort();
        host.Int("iLoad_History") = 1;
        std::string prop = s->dir + "/prop.tob";
        std::ofstream(prop) << "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 1 1 0\nPoint 0 1 0\nPolygon 0 1 2 3\n";
        for (int64_t n : {1100, 2200, 5500, 11000}) {
            std::string path = s->dir + "/scene" + std::to_string(n) + ".tsc";
            std::ofstream out(path);
            out << "TEXTSCENE 1\n";
            int64_t nulls = 0, props = 0;
            for (int64_t i = 0; i < n; ++i) {
                bool object = i % 11 == 10;
                int64_t& k = object ? props : nulls;
                std::string name = object ? "Prop" : "Null";
                if (k) name += "_" + std::to_string(k);
                ++k;
                out << "Item " << (object ? 1 : 16) << " -1 " << name << "\n";
                if (object) out << "Object 0 " << prop << "\n";
            }
            s->scenes[n] = path;
        }
        return s;
    }();
    return *setup;
}

void Empty(sim::Host& host) {
    ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
    host.calls.clear();
    host.output.clear();
    host.boxes.clear();
}

void BM_LoadScene(benchmark::State& state) {
    Setup& setup = Prepared();
    sim::Host& host = sim::Host::Get();
    const std::string& path = setup.scenes.at(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Empty(host);
        state.ResumeTiming();
        LoadUniversal(path.c_str(), LOAD_REPLACE, 0);
    }
    if (host.iface->ItemCount != static_cast<uint32_t>(state.range(0))) state.SkipWithError("the scene did not load");
    Empty(host);
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadScene)->Arg(1100)->Arg(2200)->Arg(5500)->Arg(11000)->Repetitions(7)->Unit(benchmark::kMillisecond);

// Keeps the least time per item of each size's repetitions (the one the
// rest of the machine disturbed least) to print the ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perItem;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("per_item");
            if (it == r.counters.end() || r.run_type != Run::RT_Iteration) continue;
            std::string size = r.run_name.function_name + "/" + r.run_name.args;
            auto known = perItem.find(size);
            if (known == perItem.end() || it->second < known->second) perItem[size] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto small = reporter.perItem.find("BM_LoadScene/1100");
    auto large = reporter.perItem.find("BM_LoadScene/11000");
    if (small != reporter.perItem.end() && large != reporter.perItem.end() && small->second > 0)
        std::printf("time per item at 11000 items / at 1100 items: %.2f (target at most 1.5)\n",
                    large->second / small->second);
    benchmark::Shutdown();
    return 0;
}
