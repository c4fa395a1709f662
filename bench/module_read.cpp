// Reading a generated module file of 100,000 entries (numbers, vectors,
// texts, colours) with ReadModuleFile, beside today's reader kept for the
// run; each on the stand-in host as it is and on its former allocator (an
// ordered map of blocks), the one today's figures were taken on. Then
// `hostsim module show` of the same file as a process, beside `cat` of it,
// both writing to /dev/null. Each figure is the fastest of its repetitions,
// which run in a shuffled order; "faults" counts the page faults per read.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "files/module_data.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"
#include "tests/reference/module_read_today.h"
#include "fair_start.h"
#include "today_host.h"

extern char** environ;

namespace {

constexpr int kEntries = 100000;

std::string gFolder;  // made for the run, removed after it

const std::string& ModuleFile() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/filemode_bench_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        gFolder = tmpl;
        std::string p = gFolder + "/entries.txt";
        FILE* out = std::fopen(p.c_str(), "wb");
        if (!out) std::abort();
        std::mt19937 random(122);
        auto real = [&random] { return (static_cast<double>(random() % 2000001) - 1000000.0) / 1000.0; };
        std::fprintf(out, "BeginModuleData Bench\n\tFormatType 0\n\tFormatEntries %d Values\n", kEntries);
        for (int i = 0; i < kEntries; ++i) {
            std::fprintf(out, "\t\tEntry%d ", i);
            switch (i % 6) {
            case 0: std::fprintf(out, "2 %f\n", real()); break;
            case 1: std::fprintf(out, "9 %d\n", static_cast<int>(random() % 2000001) - 1000000); break;
            case 2: std::fprintf(out, "6 label %u text\n", static_cast<unsigned>(random() % 100000)); break;
            case 3: std::fprintf(out, "3 %f %f %f\n", real(), real(), real()); break;
            case 4: std::fprintf(out, "28 %f\n", real()); break;
            default:
                std::fprintf(out, "7 %u %u %u\n", static_cast<unsigned>(random() % 256),
                             static_cast<unsigned>(random() % 256), static_cast<unsigned>(random() % 256));
            }
        }
        std::fputs("EndModuleData\n", out);
        std::fclose(out);
        return p;
    }();
    return path;
}

using ReadFn = int32_t (*)(const char*, DataFormat**, const char*);

void BM_ReadModuleFile(benchmark::State& state, bool today, bool formerHost) {
    const std::string& path = ModuleFile();
    sim::Host& host = sim::Host::Get();
    host.Reset();
    if (formerHost) today_host::Install(host);
    host.StartMode(&InitMode);
    const ReadFn read = today ? module_read_today::ReadModuleFile : ReadModuleFile;
    // The seconds of one read (its release not timed), or -1 when it fails.
    auto readOnce = [&] {
        DataFormat* record = nullptr;
        const auto from = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(read(path.c_str(), &record, nullptr));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        const bool whole = record && record->Lists && record->Lists->Count == kEntries;
        FormatFree(&record, 0);
        return whole ? seconds : -1.0;
    };
    // Every case first reads once untimed on its fresh host, so that no
    // timed read pays for the first touches of the host's new areas or of
    // the heap, nor inherits what the case before left behind.
    if (readOnce() < 0) state.SkipWithError("not read");
    const int64_t faultsBefore = fair_start::MinorFaults();
    for (auto _ : state) {
        const double seconds = readOnce();
        if (seconds < 0) state.SkipWithError("not read");
        state.SetIterationTime(seconds < 0 ? 0 : seconds);
    }
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(fair_start::MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);

    host.ShutdownMode();
    host.Close();
    today_host::ReleaseAll();
}

// The folder this benchmark runs from, where hostsim stands too.
std::string OwnFolder() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

// Runs a program with its output to /dev/null; false when it fails.
bool Run(std::vector<std::string> words) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0;
}

void BM_ModuleShow(benchmark::State& state, bool hostsim) {
    const std::string& path = ModuleFile();
    const std::vector<std::string> words =
        hostsim ? std::vector<std::string>{OwnFolder() + "hostsim", "-e", "module show " + path}
                : std::vector<std::string>{"cat", path};
    for (auto _ : state)
        if (!Run(words)) state.SkipWithError("the program failed");
}

// The fastest repetition of each benchmark, and the ratios after the runs.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            double& best = fastest_[run.run_name.function_name];
            if (best == 0 || seconds < best) best = seconds;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ms = [this](const char* name) { return fastest_[name] * 1e3; };
        const double now = ms("BM_ReadModuleFile/now");
        std::printf("\nReadModuleFile of %d entries, the fastest runs:\n", kEntries);
        std::printf("  %-46s %9.3f ms\n", "now", now);
        const std::pair<const char*, const char*> today[] = {
            {"today's reader", "BM_ReadModuleFile/today"},
            {"today's reader on the former allocator", "BM_ReadModuleFile/today_former_host"}};
        for (const auto& [label, name] : today)
            std::printf("  %-46s %9.3f ms, now %.2fx faster\n", label, ms(name), ms(name) / now);
        std::printf("  %-46s %9.3f ms\n", "now on the former allocator", ms("BM_ReadModuleFile/now_former_host"));
        const double cat = ms("BM_ModuleShow/cat"), hostsim = ms("BM_ModuleShow/hostsim");
        std::printf("hostsim module show %9.3f ms, cat %9.3f ms: %6.2fx cat\n", hostsim, cat, hostsim / cat);
    }

private:
    std::map<std::string, double> fastest_;
};

}  // namespace

BENCHMARK_CAPTURE(BM_ReadModuleFile, today, true, false)->UseManualTime()->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModuleFile, now, false, false)->UseManualTime()->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModuleFile, today_former_host, true, true)
    ->UseManualTime()
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModuleFile, now_former_host, false, true)
    ->UseManualTime()
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModuleShow, cat, false)->Iterations(100)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModuleShow, hostsim, true)->Iterations(10)->Repetitions(7)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The entry array (8 MB) stays on the heap too: today's reader on the
    // former allocator, run alone, faulted in 20 MB per read without it;
    // after other cases, none.
    fair_start::KeepHeap();
    Reporter reporter;
    const int status = fair_start::RunShuffled(argc, argv, reporter);
    if (!gFolder.empty()) {
        std::remove(ModuleFile().c_str());
        rmdir(gFolder.c_str());
    }
    return status;
}
