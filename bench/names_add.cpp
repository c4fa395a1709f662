// Adding items with unique names, as the item tools do (a null, named
// "Null" made unique, linked after the last one): the time per item of
// adding N items to an empty scene, the time per add once the scene holds N
// items, and CreateObjectName2 alone at N items. Each beside today's
// implementation: the naming that copies and sorts every name per call, on
// the stand-in host with its former allocator and item-chain walk.
#include <benchmark/benchmark.h>
#include <string>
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

std::string Key(const char* what, int64_t n) { return std::string(what) + "/" + std::to_string(n); }

// N items added to an empty scene, or (`at`) the next adds once the scene
// holds N items, built with the mode's naming (the names are the same):
// the time per add.
void BM_Add(benchmark::State& state, bool today, bool at) {
    const int64_t n = state.range(0);
    const int64_t adds = at ? 64 : n;
    versus_today::Stopwatch watch;
    for (auto _ : state) {
        Scene scene(today);
        if (at) {
            scene.name = CreateObjectName2;
            for (int64_t i = 0; i < n; ++i) scene.Add();
            scene.name = today ? names_today::CreateObjectName2 : CreateObjectName2;
        }
        watch.Start();
        for (int64_t i = 0; i < adds; ++i) scene.Add();
        watch.Stop();
    }
    versus_today::Report(state, Key(at ? "at" : "add", n), today, watch.Seconds(), double(state.iterations() * adds));
}

// CreateObjectName2 alone on a scene of N items; the time per call.
void BM_CreateObjectName2(benchmark::State& state, bool today) {
    const int64_t n = state.range(0);
    Scene scene(today);
    scene.name = CreateObjectName2;
    for (int64_t i = 0; i < n; ++i) scene.Add();
    const NameFn name = today ? names_today::CreateObjectName2 : CreateObjectName2;
    versus_today::Stopwatch watch;
    watch.Start();
    for (auto _ : state) {
        char text[kNameBufferSize] = "Null";
        benchmark::DoNotOptimize(name(text, NAME_FLAGS));
    }
    watch.Stop();
    versus_today::Report(state, Key("name", n), today, watch.Seconds(), double(state.iterations()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 2000, 5000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Add, items_today, true, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Add, items_now, false, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Add, at_today, true, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Add, at_now, false, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_CreateObjectName2, today, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CreateObjectName2, now, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
