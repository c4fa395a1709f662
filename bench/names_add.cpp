// Adding items with unique names, as the item tools do (a null, named
// "Null" made unique, linked after the last one): the time per item of
// adding N items to an empty scene, the time per add once the scene holds N
// items, and CreateObjectName2 alone at N items. Each beside today's
// implementation: the naming that copies and sorts every name per call, on
// the stand-in host with its former allocator and item-chain walk. The
// table after the runs sets each beside today's, the fastest repetition of
// each; the repetitions of all cases run in a shuffled order. A scene larger
// than the largest case's is built and released untimed before the cases, on
// a heap that keeps what it is given back, so that no case pays for fresh
// pages by what ran before it; "faults" counts the page faults per timed add
// or call.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include "fair_start.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/shell.h"
#include "objects/objects.h"
#include "tests/reference/names_today.h"
#include "today_host.h"
#include "versus_today.h"

namespace {

using NameFn = int32_t (*)(char*, uint32_t);

struct Scene {
    bool today;
    NameFn name;
    ObjectRecord* last = nullptr;

    explicit Scene(bool today) : today(today), name(today ? names_today::CreateObjectName2 : CreateObjectName2) {
        sim::Host& host = sim::Host::Get();
        host.Reset();
        if (today) today_host::Install(host);
        host.StartMode(&InitMode);
    }
    ~Scene() {
        sim::Host& host = sim::Host::Get();
        host.Close();  // the mode releases the scene's records
        host.ShutdownMode();
        today_host::ReleaseAll();
    }
    void Add() {
        ObjectRecord* object = nullptr;
        QY_ObjectNullAdd(&object);
        char text[kNameBufferSize] = "Null";
        if (name(text, NAME_FLAGS) >= 0) QY_ObjectRename(object, text);
        if (last)
            QY_ObjectSiblingSet(last, object, 0);
        else
            QY_ObjectSiblingSet(ObjectRootNode(), object, 1);
        last = object;
        sim::Host::Get().calls.clear();
    }
};

// The fastest time per unit of each case's repetitions, today's and now.
struct Fastest {
    double today = 0, now = 0;
};
enum Work { kAdding, kAddingAt, kNaming };
std::map<std::pair<Work, int64_t>, Fastest>& Table() {
    static std::map<std::pair<Work, int64_t>, Fastest> table;
    return table;
}

// Shows the run's time and page faults per unit and keeps the time for the
// table.
void Report(benchmark::State& state, Work work, int64_t n, bool today, double seconds, int64_t faults,
            double units) {
    if (units <= 0) return;
    const double perUnit = seconds / units;
    state.counters["us"] = perUnit * 1e6;
    state.counters["faults"] = double(faults) / units;
    Fastest& fastest = Table()[{work, n}];
    double& best = today ? fastest.today : fastest.now;
    if (best == 0 || perUnit < best) best = perUnit;
}

constexpr int64_t kAddsAt = 64;  // the adds timed once a scene holds N items

// N items added to an empty scene, or (`at`) the next adds once the scene
// holds N items, built with the mode's naming (the names are the same):
// the time per add.
void BM_Add(benchmark::State& state, bool today, bool at) {
    const int64_t n = state.range(0);
    const int64_t adds = at ? kAddsAt : n;
    versus_today::Stopwatch watch;
    int64_t faults = 0;
    for (auto _ : state) {
        Scene scene(today);
        if (at) {
            scene.name = CreateObjectName2;
            for (int64_t i = 0; i < n; ++i) scene.Add();
            scene.name = today ? names_today::CreateObjectName2 : CreateObjectName2;
        }
        const int64_t from = fair_start::MinorFaults();
        watch.Start();
        for (int64_t i = 0; i < adds; ++i) scene.Add();
        watch.Stop();
        faults += fair_start::MinorFaults() - from;
    }
    Report(state, at ? kAddingAt : kAdding, n, today, watch.Seconds(), faults, double(state.iterations() * adds));
}

// CreateObjectName2 alone on a scene of N items; the time per call.
void BM_CreateObjectName2(benchmark::State& state, bool today) {
    const int64_t n = state.range(0);
    Scene scene(today);
    scene.name = CreateObjectName2;
    for (int64_t i = 0; i < n; ++i) scene.Add();
    const NameFn name = today ? names_today::CreateObjectName2 : CreateObjectName2;
    versus_today::Stopwatch watch;
    const int64_t from = fair_start::MinorFaults();
    watch.Start();
    for (auto _ : state) {
        char text[kNameBufferSize] = "Null";
        benchmark::DoNotOptimize(name(text, NAME_FLAGS));
    }
    watch.Stop();
    Report(state, kNaming, n, today, watch.Seconds(), fair_start::MinorFaults() - from, double(state.iterations()));
}

// A single timing of a few adds or calls is at the mercy of the rest of the
// machine, the scene walk being bound by memory: those cases repeat. (The
// adds to an empty scene take a minute at 10,000 today and run once.)
constexpr int kRepetitions = 5;

constexpr int64_t kSizes[] = {1000, 2000, 5000, 10000};
constexpr int64_t kLargest = kSizes[std::size(kSizes) - 1];

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : kSizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}
void RepeatedSizes(benchmark::internal::Benchmark* b) {
    Sizes(b);
    b->Repetitions(kRepetitions);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        static const char* const kLabels[] = {"per item adding %lld items", "per add at %lld items",
                                              "CreateObjectName2 at %lld items"};
        std::printf("\n%-36s %12s %12s %9s\n", "fastest runs", "now", "today", "x today");
        for (const auto& [key, fastest] : Table()) {
            if (fastest.now <= 0 || fastest.today <= 0) continue;
            char label[64];
            std::snprintf(label, sizeof label, kLabels[key.first], static_cast<long long>(key.second));
            std::printf("%-36s %9.2f us %9.2f us %8.1fx\n", label, fastest.now * 1e6, fastest.today * 1e6,
                        fastest.today / fastest.now);
        }
    }
};

}  // namespace

BENCHMARK_CAPTURE(BM_Add, items_today, true, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Add, items_now, false, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Add, at_today, true, true)->Apply(RepeatedSizes);
BENCHMARK_CAPTURE(BM_Add, at_now, false, true)->Apply(RepeatedSizes);
BENCHMARK_CAPTURE(BM_CreateObjectName2, today, true)
    ->Arg(1000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CreateObjectName2, now, false)
    ->Arg(1000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The scene built first is a quarter larger than the largest case's: the
    // heap's free room is cut up by what stays in use meanwhile, and today's
    // naming needs room of its own at every call.
    fair_start::KeepHeap();
    {
        Scene largest(false);
        for (int64_t i = 0; i < kLargest + kLargest / 4; ++i) largest.Add();
    }
    Reporter reporter;
    return fair_start::RunShuffled(argc, argv, reporter);
}
