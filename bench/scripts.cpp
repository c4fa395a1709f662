// Scripts on the stand-in host, side by side with Lua 5.4 for the same
// work: s.fact(10) computed through a compiled host variable (the
// allocs_per_call counter shows the host allocations one call makes: none
// with scalar locals), one call running a while loop of 1,000,000 turns, and
// InitializeScripts over a generated script of about 2,000 lines (defines,
// globals with initializers, initialized arrays and 200 functions with
// locals and bodies) and an include file, in a temporary application
// folder. After the runs a table gives the ratios to Lua.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include "bench/bench_support.h"
#include "expr/entry.h"
#include "host/script.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scripts.h"
#include "mode/shell.h"
#include "script/callable.h"
#if FILEMODE_HAVE_LUA
#include <lua.hpp>
#endif

namespace {

namespace fs = std::filesystem;

// Also the value loop() must return, so it has to stay equal to the literal 1000000 in both script
// texts below; changing one alone makes the value checks fail.
constexpr int kTurns = 1000000;

// fact recurses down to n = 1, where r keeps its initial 1. fact(10) is 3628800, which fits the
// 32-bit int that ModeCall reads back; from fact(13) on it would not.
const char kCallScript[] =
    "//#corvanescript\n"
    "int fact(int n)\n"
    "{\n"
    "    int r = 1;\n"
    "    if (n > 1) r = n * fact(n - 1);\n"
    "    return(r);\n"
    "}\n"
    "int loop()\n"
    "{\n"
    "    int i = 0;\n"
    "    while (i < 1000000) i = i + 1;\n"
    "    return(i);\n"
    "}\n";

// The same two functions for Lua, with integer literals throughout, so Lua 5.4 also counts and
// multiplies in integers.
const char kLuaCalls[] =
    "function fact(n) local r = 1 if n > 1 then r = n * fact(n - 1) end return r end\n"
    "function loop() local i = 0 while i < 1000000 do i = i + 1 end return i end\n";

// A script of about 2,000 lines, or the same declarations and functions in
// Lua (defines become globals there).
std::string Generated(bool lua, int* lines = nullptr) {
    auto n = [](int i) { return std::to_string(i); };
    // Ends a declaration or statement: the script needs the semicolon, while Lua makes do with the
    // line break.
    const char* end = lua ? "\n" : ";\n";
    std::string s = lua ? "-- generated for the benchmark\nSCALE = 2\n"
                        : "//#corvanescript\n// generated for the benchmark\n#include \"shared.h\"\n";
    // The defines end in a bare line break in both languages, as a semicolon would become part of
    // the replaced text. They carry no parentheses, so the text below only adds to a D or uses it
    // alone: g53 = D3 + 53 is 3 * 2 + 53 = 59 whether D3 is pasted in or read as a Lua global.
    for (int i = 0; i < 50; ++i) s += (lua ? "D" + n(i) + " = " : "#define D" + n(i) + " ") + n(i) + " * SCALE\n";
    for (int i = 0; i < 300; ++i)
        s += std::string(lua ? "" : i % 2 ? "double " : "int ") + "g" + n(i) + " = D" + n(i % 50) + " + " + n(i) + end;
    // Eight values to match the declared size of 8, the last one being the array's own number.
    for (int i = 0; i < 50; ++i)
        s += (lua ? "a" + n(i) + " = {" : "double a" + n(i) + "[8] = {") + "1, 2.5, D3, -4, 5 * 2, 6, 7, " + n(i) +
             "}" + end;
    // InitializeGeneratedScript checks for exactly 200 functions, so this count and that check
    // change together.
    for (int i = 0; i < 200; ++i) {
        s += lua ? "function f" + n(i) + "(x, k)\n" : "double f" + n(i) + "(double x, int k)\n{\n";
        s += std::string(lua ? "    local t = D" : "    double t = D") + n(i % 50) + end;
        s += std::string(lua ? "    local c = {1, 2, 3, 4}" : "    int c[4] = {1, 2, 3, 4}") + end;
        s += lua ? "    if k > 0 then t = t + x end\n" : "    if (k > 0) { t = t + x; }\n";
        s += lua ? "    return t * g" + n(i % 300) + "\nend\n\n" : "    return(t * g" + n(i % 300) + ");\n}\n\n";
    }
    // The script comes to 2,003 lines: 3 at the head, 400 declarations and 200 functions of 8
    // lines, the blank one included. The Lua text has 1,802, its functions being a line shorter
    // and its head too.
    if (lines) {
        *lines = 0;
        for (char c : s) *lines += c == '\n';
    }
    return s;
}

// A temporary application folder with the given scripts.
struct Folder {
    std::string app;
    using Files = std::map<std::string, std::string>;
    explicit Folder(const Files& files) {
        std::string pattern = (fs::temp_directory_path() / "filemode_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        // Paths are built by plain concatenation from here on, so the closing slash is needed.
        app = pattern + "/";
        fs::create_directories(app + "modules/Modes/File");
        // Made before the scripts are written, because an ofstream does not create missing folders
        // and one of the file names can lie under include/.
        fs::create_directories(app + "modules/Scripts/include");
        fs::create_symlink(FILEMODE_BUILD_APP_DIR "modules/Modes/File/cstream.so",
                           app + "modules/Modes/File/cstream.so");
        for (const auto& [name, text] : files) std::ofstream(app + "modules/Scripts/" + name) << text;
    }
    ~Folder() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do. It removes the symlink itself, so the built library it points to stays.
        std::error_code ignored;
        fs::remove_all(app, ignored);
    }
};

bool StartIn(sim::Host& host, const Folder& folder) {
    // The folder is set before the reset and the start, and scripts are started only once the mode
    // has.
    host.SetApplicationDirectory(folder.app);
    host.Reset();
    return host.StartMode(InitMode, InitFunction) && sim::StartScripts(host);
}

void Stop(sim::Host& host) {
    host.ShutdownMode();
    host.Close();
}

// Computes the compiled host variable text once per iteration.
void ModeCall(benchmark::State& state, const char* text, double expected) {
    // The library may call this function several times to settle the iteration count; being
    // static, the folder is made once, serves both fact and loop, and goes at program exit.
    static Folder folder(Folder::Files{{"s.cva", kCallScript}});
    sim::Host& host = sim::Host::Get();
    if (!StartIn(host, folder)) {
        state.SkipWithError("the mode did not start");
        return;
    }
    // Compiled and computed once before the timing, so that a wrong result stops the case instead
    // of being measured.
    Variable* v = sim::AddExpressionVariable(host, "v", text);
    CompileExpression(v);
    ComputeExpression(v);
    int32_t value = 0;
    // The result's bytes are read as a 32-bit integer, which means something only together with
    // the QY_ARG_INT check that follows.
    std::memcpy(&value, v->Result.Value, sizeof value);
    if (!v->Root || v->Result.Type != QY_ARG_INT || value != expected) {
        state.SkipWithError("the call did not give its value");
        Stop(host);
        return;
    }
    bench_support::TimeComputations(state, host, v, "allocs_per_call");
    Stop(host);
}

void InitializeGeneratedScript(benchmark::State& state) {
    // Must stand before folder, whose initializer fills it on the first call only; being static,
    // it keeps the count for later calls.
    static int lines = 0;
    static Folder folder(Folder::Files{{"generated.cva", Generated(false, &lines)},
                                       {"include/shared.h", "//#corvanescript\n#define SCALE 2\n"}});
    sim::Host& host = sim::Host::Get();
    if (!StartIn(host, folder)) {
        state.SkipWithError("the mode did not start");
        return;
    }
    // StartIn has already loaded the scripts once, so each timed turn loads them again over a
    // loaded set. The counts checked afterwards hold only if a reload replaces the earlier one
    // instead of adding to it.
    for (auto _ : state) sim::StartScripts(host);
    ScriptRecord* r = static_cast<ScriptRecord*>(host.iface->ScriptRoot.Next);
    if (host.iface->ScriptFunctionCount != 200 || host.iface->ScriptCount != 2 || !r || r->AllCompiled != 1)
        state.SkipWithError("the generated script did not load");
    state.counters["lines"] = lines;
    state.counters["functions"] = host.iface->ScriptFunctionCount;
    // The rate multiplies the lines by the iterations before dividing by the time: 2,003 lines at
    // 2 ms a load would show about a million per second.
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    Stop(host);
}

#if FILEMODE_HAVE_LUA
// A negative argument means the function is called with none, as for loop.
void LuaCall(benchmark::State& state, const char* function, int argument, double expected) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLuaCalls) != LUA_OK) {
        state.SkipWithError("the Lua text did not load");
        lua_close(L);
        return;
    }
    double value = 0;
    for (auto _ : state) {
        lua_getglobal(L, function);
        int n = 0;
        if (argument >= 0) {
            lua_pushinteger(L, argument);
            n = 1;
        }
        // Takes the function and its n arguments off the stack and leaves one result; the pop
        // below removes that, so the stack does not grow from turn to turn.
        lua_call(L, n, 1);
        value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        benchmark::DoNotOptimize(value);
    }
    if (value != expected) state.SkipWithError("the Lua call did not give its value");
    lua_close(L);
}

void LuaLoadGenerated(benchmark::State& state) {
    static const std::string text = Generated(true);
    for (auto _ : state) {
        // Creating the state, opening the libraries and closing it again are all part of the timed
        // load; only generating the text is not.
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        // Loading only compiles the chunk; the protected call then runs it, which is what defines
        // the globals, tables and functions.
        if (luaL_loadbuffer(L, text.data(), text.size(), "generated") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
            state.SkipWithError("the generated Lua text did not load");
        lua_close(L);
    }
}
#endif

using bench_support::TableReporter;

}  // namespace

int main(int argc, char** argv) {
    // The part before the slash pairs a mode case with its Lua one, and the table below looks both
    // up by these exact names.
    benchmark::RegisterBenchmark("Fact10/mode", [](benchmark::State& s) { ModeCall(s, "s.fact(10)", 3628800.0); });
    benchmark::RegisterBenchmark("Loop1M/mode", [](benchmark::State& s) { ModeCall(s, "s.loop()", kTurns); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Load2000/mode", InitializeGeneratedScript)->Unit(benchmark::kMillisecond);
#if FILEMODE_HAVE_LUA
    benchmark::RegisterBenchmark("Fact10/lua", [](benchmark::State& s) { LuaCall(s, "fact", 10, 3628800.0); });
    benchmark::RegisterBenchmark("Loop1M/lua", [](benchmark::State& s) { LuaCall(s, "loop", -1, kTurns); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Load2000/lua", LuaLoadGenerated)->Unit(benchmark::kMillisecond);
#endif
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nScripts against Lua 5.4 (ratio: mode time / Lua time; goal at most 2):\n");
#if FILEMODE_HAVE_LUA
    for (const char* name : {"Fact10", "Loop1M", "Load2000"}) {
        auto m = reporter.Nanoseconds.find(std::string(name) + "/mode");
        auto l = reporter.Nanoseconds.find(std::string(name) + "/lua");
        // A case left out by a command-line filter has no figure, so its row is skipped.
        if (m == reporter.Nanoseconds.end() || l == reporter.Nanoseconds.end()) continue;
        std::printf("%-10s mode %14.1f ns   lua %14.1f ns   ratio %.2f\n", name, m->second, l->second,
                    m->second / l->second);
    }
#else
    std::printf("  Lua 5.4 is not installed (scripts/deps.sh installs liblua5.4-dev): no peer figures.\n");
#endif
    benchmark::Shutdown();
    return 0;
}
