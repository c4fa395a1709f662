// A stand-in host with the mode's host names bound and a global block and
// server table of its own, without starting the mode; plus an in-memory
// stand-in for the IO folder and its libraries.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "files/servers.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/mode_globals.h"

// The address of this struct serves as the library handle, and the two counters let a test compare
// loads with releases.
struct FakeLibrary {
    std::map<std::string, void*> symbols;
    bool loadable = true;
    int loads = 0;
    int releases = 0;
};

class FakeLibraries : public ServerLibraries {
public:
    // A map gives its names in sorted order and keeps an element in place while others are added,
    // so a handle stays valid.
    std::map<std::string, FakeLibrary> files;   // by file name
    // Set by List and checked by Load, so List has to come first. The folder must end in a slash,
    // as the name is joined to it directly.
    std::string folderAsked;
    std::vector<std::string>* events = nullptr;

    std::vector<std::string> List(const std::string& folder, const std::string& suffix) override {
        folderAsked = folder;
        std::vector<std::string> names;
        // The length test comes first: for a name shorter than the suffix the subtraction would
        // wrap and compare would throw.
        for (auto& [name, lib] : files)
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        return names;
    }
    void* Load(const std::string& path) override {
        std::string name = path.substr(path.find_last_of('/') + 1);
        auto it = files.find(name);
        if (it == files.end() || !it->second.loadable || path != folderAsked + name) return nullptr;
        it->second.loads++;
        return &it->second;
    }
    void* Symbol(void* library, const char* name) override {
        auto& syms = static_cast<FakeLibrary*>(library)->symbols;
        auto it = syms.find(name);
        return it == syms.end() ? nullptr : it->second;
    }
    void Release(void* library) override {
        auto* lib = static_cast<FakeLibrary*>(library);
        lib->releases++;
        // The handle carries no name, so the name is found again by comparing addresses.
        if (events)
            for (auto& [name, l] : files)
                if (&l == lib) events->push_back("release " + name);
    }
};

template <class F> void* Fn(F* f) { return reinterpret_cast<void*>(f); }

class ServersTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    FakeLibraries fake;
    // Adding at the end of a deque moves no earlier element, so the pointers handed to records
    // stay valid as more are kept. This matters for texts too, as a short string can hold its
    // characters inside itself.
    std::deque<std::vector<char*>> arrays;   // extension and description arrays the records point to
    std::deque<std::string> texts;

    void SetUp() override {
        host.Reset();
        gHost = host.iface;
        BindNameTable(kHostNames, false);
        fglob = static_cast<ModeGlobals*>(HostAllocBlock(1, sizeof(ModeGlobals)));
        ASSERT_EQ(AllocateFileServerTable(), 1);
        SetServerLibraries(&fake);
    }
    void TearDown() override {
        // The servers go first, while the table, the globals and the fake libraries are still
        // there. The format list goes before fglob, through which it is reached. The live count is
        // taken after all of them.
        UnloadFileServers(gHost, gFileServerTable);
        FreeFormatList(&fglob->ObjectImportFormats);
        FreeFileServerTable();
        HostFreeBlock(fglob);
        fglob = nullptr;
        SetServerLibraries(nullptr);
        EXPECT_EQ(host.LiveBlocks(), 0u);
        gHost = nullptr;
    }

    char* Keep(const char* s) {
        if (!s) return nullptr;
        texts.emplace_back(s);
        return texts.back().data();
    }
    // A NULL-terminated array of kept texts (a NULL entry stays NULL).
    char** Array(std::vector<const char*> items) {
        std::vector<char*> a;
        for (const char* s : items) a.push_back(Keep(s));
        a.push_back(nullptr);
        arrays.push_back(std::move(a));
        return arrays.back().data();
    }
    void SetPairs(FileIOServer* s, std::vector<std::pair<const char*, const char*>> pairs, bool descriptions = true) {
        std::vector<const char*> e, d;
        for (auto& [x, y] : pairs) {
            e.push_back(x);
            d.push_back(y);
        }
        // The closing NULL is not counted: two pairs give a count of 2 and arrays of three
        // entries.
        s->ExtensionCount = static_cast<int32_t>(pairs.size());
        s->Extensions = Array(e);
        s->Descriptions = descriptions ? Array(d) : nullptr;
    }

    // A record linked at the end of a chain, as a loaded server would be.
    FileIOServer* AddServer(bool import, uint32_t type, uint32_t flags,
                            std::vector<std::pair<const char*, const char*>> pairs, const char* name = "") {
        auto* s = static_cast<FileIOServer*>(HostAllocBlock(1, sizeof(FileIOServer)));
        // Starting from the head itself means that an empty chain needs no case of its own.
        FileIOServer* last = import ? &gFileServerTable->ImportHead : &gFileServerTable->ExportHead;
        while (last->Next) last = last->Next;
        last->Next = s;
        s->Prev = last;
        s->Type = type;
        s->Flags = flags;
        std::snprintf(s->Name, sizeof s->Name, "%s", name);
        SetPairs(s, std::move(pairs));
        (import ? gFileServerTable->ImportCount : gFileServerTable->ExportCount)++;
        return s;
    }
};

// The (description, pattern) pairs of a filter text, checking that it ends
// inside its buffer with the empty string.
inline std::vector<std::pair<std::string, std::string>> FilterPairs(const char* buffer, size_t size) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    // The position is tested before the byte is read. For "A", "*.a" and the closing empty string
    // in 7 bytes, pos goes 0, 2, 6 and stops on the last NUL; in 6 bytes it ends at 6 and the last
    // check fails.
    while (pos < size && buffer[pos]) {
        std::string first(buffer + pos, strnlen(buffer + pos, size - pos));
        pos += first.size() + 1;
        EXPECT_LT(pos, size) << "filter runs off its buffer";
        if (pos >= size) break;
        std::string second(buffer + pos, strnlen(buffer + pos, size - pos));
        pos += second.size() + 1;
        pairs.emplace_back(first, second);
    }
    EXPECT_LT(pos, size) << "no room for the closing empty string";
    return pairs;
}
