// The stand-in host: fills the HostInterface, tracks host allocations,
// answers name look-ups, records GUI calls and answers questions from a
// queue of scripted answers. One per process (sim::Host::Get()).
//
// Other files add to it without editing this one:
//   SIM_PROVIDER(name) { host.AddSymbol("qyFoo", ...); }   runs at every Reset()
//   SIM_COMMAND("word", "usage line") { ...; return 0; }   a hostsim command
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "host/host_interface.h"

namespace sim {

struct Answer {
    enum Kind { Yes, No, Ok, Cancel, File } kind;
    std::vector<std::string> paths;  // File: one path, or a folder then names
};

class Host {
public:
    static Host& Get();

    // A fresh host: new interface record and symbol tables, providers run
    // again, queues and records emptied. The mode must be shut down first.
    void Reset();

    HostInterface* iface = nullptr;

    // Allocation through the host, tracked.
    void* Alloc(uint64_t count, uint64_t size);
    void Free(void* block);
    void* Realloc(void* block, uint64_t size);
    size_t LiveBlocks() const { return blocks_.size(); }
    bool Owns(const void* block) const { return blocks_.count(const_cast<void*>(block)) != 0; }
    // Fail the n-th allocation from now (1: the next one); 0 switches it off.
    void FailAllocation(int n) { failAt_ = n; }
    uint64_t AllocationCount() const { return allocations_; }

    // Symbols for HostGetSymbol and HostGetPlatformSymbol.
    void AddSymbol(const std::string& name, void* address);
    void RemoveSymbol(const std::string& name);
    void AddPlatformSymbol(const std::string& name, void* address);
    void RemovePlatformSymbol(const std::string& name);
    void* Lookup(const char* name);          // own names, then loaded modes' GetModeGlobal
    void* LookupPlatform(const char* name);
    template <class F> void AddFunction(const std::string& name, F* fn) { AddSymbol(name, reinterpret_cast<void*>(fn)); }

    // Scripted answers.
    std::deque<Answer> answers;
    std::optional<Answer> TakeAnswer();

    // Output the program prints (and tests read): one entry per line.
    std::vector<std::string> output;
    bool echo = false;  // the program sets it: lines also go to stdout
    void Print(const std::string& line);

    // Calls the stand-in records, one text per call ("NotifyModes 31 0x2").
    std::vector<std::string> calls;
    void Record(const std::string& call) { calls.push_back(call); }

    // Modes the host drives (the mode under test first).
    std::vector<ModeDescriptor*> modes;

    // What the host releases when it closes (its scene): run before counting
    // the blocks left.
    void AtClose(std::function<void()> fn) { closers_.push_back(std::move(fn)); }
    void Close();

private:
    std::map<void*, uint64_t> blocks_;
    uint64_t allocations_ = 0;
    int failAt_ = 0;
    std::map<std::string, void*> symbols_;
    std::map<std::string, void*> platformSymbols_;
    std::vector<std::function<void()>> closers_;
    bool inModeLookup_ = false;
};

using Provider = void (*)(Host&);
struct ProviderRegistrar {
    ProviderRegistrar(const char* name, Provider fn);
};

using CommandFn = int (*)(Host&, const std::vector<std::string>& args, const std::string& rest);
struct Command {
    std::string name;
    std::string usage;
    CommandFn fn;
};
struct CommandRegistrar {
    CommandRegistrar(const char* name, const char* usage, CommandFn fn);
};
const std::map<std::string, Command>& Commands();

}  // namespace sim

#define SIM_CAT2(a, b) a##b
#define SIM_CAT(a, b) SIM_CAT2(a, b)
#define SIM_PROVIDER(fname)                                                       \
    static void fname(::sim::Host& host);                                         \
    static ::sim::ProviderRegistrar SIM_CAT(fname, _registrar)(#fname, fname);    \
    static void fname([[maybe_unused]] ::sim::Host& host)
// Command functions get (host, args, rest): args split with double quotes
// grouping, rest the text after the command word as written.
#define SIM_COMMAND(word, usage)                                                  \
    static int SIM_CAT(sim_cmd_, __LINE__)(::sim::Host&, const std::vector<std::string>&, const std::string&); \
    static ::sim::CommandRegistrar SIM_CAT(sim_cmd_reg_, __LINE__)(word, usage, SIM_CAT(sim_cmd_, __LINE__)); \
    static int SIM_CAT(sim_cmd_, __LINE__)([[maybe_unused]] ::sim::Host& host,   \
                                           [[maybe_unused]] const std::vector<std::string>& args, \
                                           [[maybe_unused]] const std::string& rest)
