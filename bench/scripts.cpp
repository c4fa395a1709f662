// Loading scripts on the stand-in host: InitializeScripts over a generated
// script of about 2,000 lines (defines, globals with initializers,
// initialized arrays and 200 functions with locals) and an include file,
// in a temporary application folder.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "host/script.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scripts.h"
#include "mode/shell.h"

namespace {

namespace fs = std::filesystem;

std::string GeneratedScript(int* lines) {
    std::string s = "//#corvanescript\n// generated for the benchmark\n#include \"shared.h\"\n";
    for (int i = 0; i < 50; ++i) s += "#define D" + std::to_string(i) + " " + std::to_string(i) + " * SCALE\n";
    for (int i = 0; i < 300; ++i)
        s += (i % 2 ? "double g" : "int g") + std::to_string(i) + " = D" + std::to_string(i % 50) + " + " +
             std::to_string(i) + ";\n";
    for (int i = 0; i < 50; ++i)
        s += "double a" + std::to_string(i) + "[8] = {1, 2.5, D3, -4, 5 * 2, 6, 7, " + std::to_string(i) + "};\n";
    for (int i = 0; i < 200; ++i) {
        std::string n = std::to_string(i);
        s += "double f" + n + "(double x, int k)\n{\n";
        s += "    double t = D" + std::to_string(i % 50) + ";\n";
        s += "    int c[4] = {1, 2, 3, 4};\n";
        s += "    if (k > 0) { t = t + x; }\n";
        s += "    return(t * g" + std::to_string(i % 300) + ");\n}\n\n";
    }
    *lines = 0;
    for (char c : s) *lines += c == '\n';
    return s;
}

struct Folder {
    std::string app;
    int lines = 0;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "filemode_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        app = pattern + "/";
        fs::create_directories(app + "modules/Modes/File");
        fs::create_directories(app + "modules/Scripts/include");
        fs::create_symlink(FILEMODE_BUILD_APP_DIR "modules/Modes/File/cstream.so",
                           app + "modules/Modes/File/cstream.so");
        std::ofstream(app + "modules/Scripts/generated.cva") << GeneratedScript(&lines);
        std::ofstream(app + "modules/Scripts/include/shared.h") << "//#corvanescript\n#define SCALE 2\n";
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(app, ignored);
    }
};

void InitializeGeneratedScript(benchmark::State& state) {
    static Folder folder;
    sim::Host& host = sim::Host::Get();
    host.SetApplicationDirectory(folder.app);
    host.Reset();
    if (!host.StartMode(InitMode)) {
        state.SkipWithError("the mode did not start");
        return;
    }
    for (auto _ : state) sim::StartScripts(host);
    if (host.iface->ScriptFunctionCount != 200 || host.iface->ScriptCount != 2)
        state.SkipWithError("the generated script did not load");
    state.counters["lines"] = folder.lines;
    state.counters["functions"] = host.iface->ScriptFunctionCount;
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(folder.lines), benchmark::Counter::kIsIterationInvariantRate);
    host.ShutdownMode();
    host.Close();
}
BENCHMARK(InitializeGeneratedScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
