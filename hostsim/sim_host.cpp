#include "hostsim/sim_host.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

std::vector<std::pair<const char*, Provider>>& Providers() {
    static std::vector<std::pair<const char*, Provider>> providers;
    return providers;
}

std::map<std::string, Command>& CommandTable() {
    static std::map<std::string, Command> commands;
    return commands;
}

void* CallAlloc(uint64_t count, uint64_t size) { return Host::Get().Alloc(count, size); }
void CallFree(void* block) { Host::Get().Free(block); }
void* CallRealloc(void* block, uint64_t size) { return Host::Get().Realloc(block, size); }
void* CallGetSymbol(const char* name) { return Host::Get().Lookup(name); }
void* CallGetPlatformSymbol(const char* name) { return Host::Get().LookupPlatform(name); }

}  // namespace

ProviderRegistrar::ProviderRegistrar(const char* name, Provider fn) { Providers().push_back({name, fn}); }

CommandRegistrar::CommandRegistrar(const char* name, const char* usage, CommandFn fn) {
    CommandTable()[name] = Command{name, usage, fn};
}

const std::map<std::string, Command>& Commands() { return CommandTable(); }

Host& Host::Get() {
    static Host* host = [] {
        Host* h = new Host;
        h->Reset();
        return h;
    }();
    return *host;
}

void Host::Reset() {
    if (iface) std::free(iface);
    iface = static_cast<HostInterface*>(std::calloc(1, sizeof(HostInterface)));
    iface->HostAlloc = CallAlloc;
    iface->HostFree = CallFree;
    iface->HostRealloc = CallRealloc;
    iface->HostGetSymbol = CallGetSymbol;
    iface->HostGetPlatformSymbol = CallGetPlatformSymbol;
    // Blocks of an earlier host are forgotten, not freed: their owner is gone.
    blocks_.clear();
    allocations_ = 0;
    failAt_ = 0;
    symbols_.clear();
    platformSymbols_.clear();
    closers_.clear();
    answers.clear();
    output.clear();
    calls.clear();
    modes.clear();
    for (auto& [name, fn] : Providers()) fn(*this);
}

void* Host::Alloc(uint64_t count, uint64_t size) {
    ++allocations_;
    if (failAt_ > 0 && --failAt_ == 0) return nullptr;
    uint64_t bytes = count * size;
    if (size && bytes / size != count) return nullptr;
    void* block = std::calloc(1, bytes ? bytes : 1);
    if (block) blocks_[block] = bytes;
    return block;
}

void Host::Free(void* block) {
    if (!block) return;
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
        std::fprintf(stderr, "hostsim: HostFree of a block the host did not allocate\n");
        std::abort();
    }
    blocks_.erase(it);
    std::free(block);
}

void* Host::Realloc(void* block, uint64_t size) {
    if (!block) return Alloc(1, size);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
        std::fprintf(stderr, "hostsim: HostRealloc of a block the host did not allocate\n");
        std::abort();
    }
    ++allocations_;
    if (failAt_ > 0 && --failAt_ == 0) return nullptr;  // the block stays as it was
    uint64_t old = it->second;
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown) return nullptr;
    if (size > old) std::memset(static_cast<char*>(grown) + old, 0, size - old);
    blocks_.erase(it);
    blocks_[grown] = size;
    return grown;
}

void Host::AddSymbol(const std::string& name, void* address) { symbols_[name] = address; }
void Host::RemoveSymbol(const std::string& name) { symbols_.erase(name); }
void Host::AddPlatformSymbol(const std::string& name, void* address) { platformSymbols_[name] = address; }
void Host::RemovePlatformSymbol(const std::string& name) { platformSymbols_.erase(name); }

void* Host::Lookup(const char* name) {
    if (!name) return nullptr;
    auto it = symbols_.find(name);
    if (it != symbols_.end()) return it->second;
    // Server plug-ins reach the mode's published names through the host.
    if (inModeLookup_) return nullptr;
    inModeLookup_ = true;
    void* found = nullptr;
    for (ModeDescriptor* m : modes) {
        if (m && m->GetModeGlobal && (found = m->GetModeGlobal(name))) break;
    }
    inModeLookup_ = false;
    return found;
}

void* Host::LookupPlatform(const char* name) {
    if (!name) return nullptr;
    auto it = platformSymbols_.find(name);
    return it == platformSymbols_.end() ? nullptr : it->second;
}

std::optional<Answer> Host::TakeAnswer() {
    if (answers.empty()) return std::nullopt;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

void Host::Print(const std::string& line) {
    output.push_back(line);
    if (echo) std::printf("%s\n", line.c_str());
}

void Host::Close() {
    auto closers = std::move(closers_);
    closers_.clear();
    for (auto& fn : closers) fn();
}

}  // namespace sim
