// hostsim: loads the mode as the host would, starts it, runs commands from
// session files and -e options, and shuts it down after the last one.
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <optional>
#include "hostsim/sim_host.h"
#include "hostsim/sim_scripts.h"
#include "hostsim/sim_title.h"
#include "hostsim/sim_trace.h"

namespace {

// Every host name the mode binds and uses without a test first.
const char* const kRequiredNames[] = {
#include "mode/host_names_reset.inc"
#undef HOST_FN
#undef HOST_VAR
#undef PLATFORM_FN
#undef PLATFORM_VAR
#undef GUI_FN
#undef GUI_VAR
#undef MENU_FN
#define HOST_FN(ret, name, args) #name,
#define HOST_VAR(type, name) #name,
#define PLATFORM_FN(ret, name, args) #name,
#define PLATFORM_VAR(type, name) #name,
#define GUI_FN(ret, name, args) #name,
#define GUI_VAR(type, name) #name,
#define MENU_FN(ret, name, args) #name,
#include "mode/host_names_list.inc"
    nullptr};
// Bound names the mode tests before each use, or never uses.
const char* const kOptionalNames[] = {"dr", "df", "hd", "dm", "ob", "it", "gb", "ci", "si", "iEdit_Object", nullptr};
constexpr int kPlatformFirst = 0;  // platform names are looked up separately below

const char* const kPlatformNames[] = {
#include "mode/host_names_reset.inc"
#undef PLATFORM_FN
#undef PLATFORM_VAR
#define PLATFORM_FN(ret, name, args) #name,
#define PLATFORM_VAR(type, name) #name,
#include "mode/host_names_list.inc"
    nullptr};

bool IsPlatform(const char* name) {
    for (const char* const* p = kPlatformNames; *p; ++p)
        if (std::strcmp(*p, name) == 0) return true;
    return false;
}

bool IsOptional(const char* name) {
    for (const char* const* p = kOptionalNames; *p; ++p)
        if (std::strcmp(*p, name) == 0) return true;
    return false;
}

void ReportMissingNames(sim::Host& host) {
    (void)kPlatformFirst;
    std::string missing;
    int count = 0;
    for (const char* const* p = kRequiredNames; *p; ++p) {
        if (IsOptional(*p)) continue;
        bool present = IsPlatform(*p) ? host.LookupPlatform(*p) != nullptr : host.HasSymbol(*p);
        if (present) continue;
        missing += (count++ ? ", " : "") + std::string(*p);
    }
    if (count) std::fprintf(stderr, "hostsim: the host lacks %d required name%s: %s\n", count, count == 1 ? "" : "s",
                            missing.c_str());
}

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: hostsim [--app DIR] [--content DIR] [--without NAME]... [--host-name TEXT]\n"
                 "               [--fail-alloc N] [--count-alloc] [-e \"COMMAND\"]... [SESSION-FILE]...\n"
                 "Loads the mode from DIR/modules/Modes/File/filemode.so (DIR defaults to ../app\n"
                 "beside the program), starts it, runs each command (session files: one per line,\n"
                 "blank lines and lines starting with # skipped; double quotes group an argument)\n"
                 "and shuts the mode down after the last. --content DIR: the folder dr(\"Content\")\n"
                 "answers (without it the host has no content folder). --without NAME: the host\n"
                 "lacks that host or platform symbol. --host-name TEXT: the host offers\n"
                 "corvane_host_name with TEXT (a connected host). --fail-alloc N: the N-th host\n"
                 "allocation from start-up fails (every other one succeeds). --count-alloc: prints\n"
                 "\"allocations: N\" (the host allocations made) after shutdown.\n"
                 "Exit status: 0 every command ran, 1 unknown command or bad argument, 2 the mode\n"
                 "library cannot be loaded.\n\ncommands:\n");
    for (const auto& [name, command] : sim::Commands()) std::fprintf(out, "  %s\n", command.usage.c_str());
}

std::string DefaultAppDir(const char* argv0) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string self = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(argv0);
    size_t slash = self.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return dir + "/../app";
}

std::string Absolute(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + path;
}

// Splits a command line; double quotes group an argument.
bool Split(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return !quoted;
}

int RunLine(sim::Host& host, const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return 0;
    std::vector<std::string> words;
    bool balanced = Split(line, words);
    // A command that reads the rest of the line as written takes any quotes.
    if (!balanced && !words.empty() && words[0] == "compile") balanced = true;
    if (!balanced || words.empty()) {
        std::fprintf(stderr, "hostsim: unbalanced quotes: %s\n", line.c_str());
        return 1;
    }
    auto it = sim::Commands().find(words[0]);
    if (it == sim::Commands().end()) {
        std::fprintf(stderr, "hostsim: unknown command: %s\n", words[0].c_str());
        return 1;
    }
    size_t restAt = line.find(words[0], first) + words[0].size();
    std::string rest = line.substr(restAt);
    size_t restFirst = rest.find_first_not_of(" \t");
    rest = restFirst == std::string::npos ? "" : rest.substr(restFirst);
    // After shutdown only the commands that leave the mode alone run.
    if (!host.ModeRunning() && words[0] != "answer" && words[0] != "batch") {
        std::fprintf(stderr, "hostsim: %s: refused, the mode has been shut down\n", words[0].c_str());
        return 1;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    int status = it->second.fn(host, args, rest);
    if (status != 0) std::fprintf(stderr, "hostsim: %s: refused (usage: %s)\n", words[0].c_str(), it->second.usage.c_str());
    return status;
}

// Commands such as a module read make a hundred thousand blocks on a heap
// this process has only just started: the heap grows in large steps, keeps
// large blocks on it and keeps its top once freed, and the fresh part is
// mapped on large pages where the system offers them, so that filling it
// takes a few page faults instead of thousands.
void TuneHeap() {
    constexpr size_t kStep = size_t{64} << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kStep * 2));
    mallopt(M_TOP_PAD, static_cast<int>(kStep));
    // The first growth after this takes the whole step; its range gets the advice.
    void* probe = std::malloc(size_t{1} << 20);
    auto* top = static_cast<char*>(sbrk(0));
    constexpr uintptr_t kLarge = uintptr_t{2} << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(top) & ~(kLarge - 1);
    // Under an allocator of its own (sanitizers) the block is not on the heap.
    if (probe && from < to && to - from <= kStep * 2)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(probe);
}

}  // namespace

// A whole number from 1 up, as the allocation counter counts.
bool ParseAllocationNumber(const char* text, int& n) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < 1 || v > INT_MAX) return false;
    n = static_cast<int>(v);
    return true;
}

int main(int argc, char** argv) {
    TuneHeap();
    std::string app;
    int failAt = 0;
    bool countAllocations = false;
    std::optional<std::string> content;  // what dr("Content") answers
    std::optional<std::string> hostName;  // corvane_host_name
    std::vector<std::string> without;
    // Each entry: a command (from -e) or a session file to read.
    std::vector<std::pair<bool, std::string>> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--app" && i + 1 < argc) {
            app = argv[++i];
        } else if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (a == "--without" && i + 1 < argc) {
            without.push_back(argv[++i]);
        } else if (a == "--host-name" && i + 1 < argc) {
            hostName = argv[++i];
        } else if (a == "--fail-alloc" && i + 1 < argc) {
            if (!ParseAllocationNumber(argv[++i], failAt)) {
                std::fprintf(stderr, "hostsim: --fail-alloc takes a whole number from 1: %s\n", argv[i]);
                return 1;
            }
        } else if (a == "--count-alloc") {
            countAllocations = true;
        } else if (a == "-e" && i + 1 < argc) {
            inputs.push_back({true, argv[++i]});
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "hostsim: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 1;
        } else {
            inputs.push_back({false, a});
        }
    }
    std::vector<std::string> lines;
    for (const auto& [isCommand, text] : inputs) {
        if (isCommand) {
            lines.push_back(text);
            continue;
        }
        std::ifstream in(text);
        if (!in) {
            std::fprintf(stderr, "hostsim: cannot read %s\n", text.c_str());
            return 1;
        }
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }

    sim::Host& host = sim::Host::Get();
    host.SetApplicationDirectory(Absolute(app.empty() ? DefaultAppDir(argv[0]) : app));
    host.Reset();
    if (content) host.SetContentDirectory(Absolute(*content));
    for (const std::string& name : without) host.without.insert(name);
    if (hostName) sim::title::SetHostName(*hostName);
    host.echo = true;
    host.keepOutput = false;
    host.FailAllocation(failAt);  // counted from here: start-up comes next
    sim::ModeLibrary lib;
    if (!host.LoadModeLibrary(host.ModeLibraryPath(), lib)) {
        std::fprintf(stderr, "hostsim: cannot load the mode: %s\n", lib.error.c_str());
        return 2;
    }
    sim::trace::SetModeLibrary(reinterpret_cast<const void*>(lib.init));
    ReportMissingNames(host);
    auto report = [&] {
        if (countAllocations) std::printf("allocations: %llu\n", static_cast<unsigned long long>(host.AllocationCount()));
        std::fflush(stdout);
    };
    if (!host.StartMode(lib.init, lib.initFunction)) {
        std::fprintf(stderr, "hostsim: the mode did not start\n");
        // What a failed start took must be back all the same.
        host.Close();
        host.Print("host blocks left: " + std::to_string(host.LiveBlocks()));
        report();
        return 2;
    }
    // The host loads and compiles every script once the mode has started.
    sim::StartScripts(host);
    int status = 0;
    for (const std::string& line : lines)
        if (RunLine(host, line) != 0) status = 1;
    if (host.ModeRunning()) {
        host.ShutdownMode();
        host.Close();
    }
    report();
    return status;
}
