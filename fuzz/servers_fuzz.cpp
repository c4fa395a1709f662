// libFuzzer target: the server loader and the filter and format builders,
// fed the records of fake server libraries whose init functions fill them
// from the input: types, flags, names, extension pairs (texts of any bytes,
// missing descriptions, more pairs than a format list holds), and links a
// server has no business writing. Every record and list is released again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "files/servers.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/mode_globals.h"

namespace {

// Runs the import and export server loaders and the list builders over server records made from
// one input. Each run rewinds gInput, and the library setup and InitFromInput then draw from its
// single cursor, so the order of calls decides what each byte means. gLibraries plays the server
// folder and hands out InitFromInput as the init function. The texts and arrays the records point
// to stay in gTexts and gArrays until the servers are unloaded.
struct Input {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    // Past the end this gives 0 and the cursor stays put, so a short input still yields complete
    // records.
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // The length byte counts zero bytes too, though they are dropped: 3, 'A', 0, 'B' gives "AB".
    std::string Text() {
        size_t n = Next();
        std::string t;
        while (n-- && at < size) {
            char c = static_cast<char>(data[at++]);
            if (c) t += c;
        }
        return t;
    }
} gInput;

// A deque leaves its elements in place on push_back, so pointers handed out earlier stay valid,
// even into short texts held inside the string object itself.
std::deque<std::string> gTexts;
std::deque<std::vector<char*>> gArrays;

char* Keep(std::string text) {
    gTexts.push_back(std::move(text));
    return gTexts.back().data();
}

constexpr uint32_t kTypes[] = {SERVER_IMPORT_SCENE, SERVER_IMPORT_OBJECT, SERVER_IMPORT_MOTION, SERVER_IMPORT_IMAGE,
                               SERVER_EXPORT_SCENE, SERVER_EXPORT_OBJECT, SERVER_EXPORT_MOTION, SERVER_EXPORT_IMAGE,
                               0,                   0x3};

void* Answer(const char* name) { return name && name[0] == 'x' ? const_cast<char*>(name) : nullptr; }

int32_t InitFromInput(HostInterface*, FileIOServer* record) {
    uint8_t shape = gInput.Next();
    record->Type = kTypes[shape % 10];
    record->Flags = gInput.Next();
    std::string name = gInput.Text();
    std::memcpy(record->Name, name.data(), name.size() < sizeof record->Name ? name.size() : sizeof record->Name);
    // Mostly a few pairs; now and then more than a format list's 511 slots.
    size_t pairs = gInput.Next() % 12;
    // This gives 300 to 810 pairs; a byte of 106 makes 512.
    if (shape & 0x80) pairs = 300 + gInput.Next() * 2;
    std::vector<char*> extensions, descriptions;
    for (size_t i = 0; i < pairs; ++i) {
        // Once the input is used up the index serves as the kind, so the pairs still vary: pair 4
        // has no description and pair 6 no extension.
        uint8_t kind = gInput.at < gInput.size ? gInput.Next() : static_cast<uint8_t>(i);
        extensions.push_back(kind % 7 == 6 ? nullptr : Keep(kind & 0x40 ? gInput.Text() : "e" + std::to_string(i % 37)));
        descriptions.push_back(kind % 5 == 4 ? nullptr : Keep(kind & 0x20 ? gInput.Text() : "D" + std::to_string(kind % 3)));
    }
    extensions.push_back(nullptr);
    descriptions.push_back(nullptr);
    // The closing null is not counted, but null entries among the pairs are.
    record->ExtensionCount = static_cast<int32_t>(pairs);
    gArrays.push_back(std::move(extensions));
    record->Extensions = gArrays.back().data();
    if (shape & 0x10) {
        record->Descriptions = nullptr;
    } else {
        gArrays.push_back(std::move(descriptions));
        record->Descriptions = gArrays.back().data();
    }
    if (shape & 0x20) record->GetServerGlobal = Answer;
    // Links are the mode's; a server may scribble on them all the same.
    if (shape & 0x40) {
        record->Next = (shape & 1) ? record : reinterpret_cast<FileIOServer*>(uintptr_t{0x1234});
        record->Prev = reinterpret_cast<FileIOServer*>(uintptr_t{0x5678});
    }
    return 0;
}

const char* const kNames[] = {"InitA", "InitB", "InitC", nullptr};

class InputLibraries final : public ServerLibraries {
public:
    std::map<std::string, int> files;
    std::vector<std::string> List(const std::string&, const std::string&) override {
        std::vector<std::string> names;
        for (auto& [name, n] : files) names.push_back(name);
        return names;
    }
    void* Load(const std::string& path) override {
        auto it = files.find(path.substr(path.find_last_of('/') + 1));
        // The handle is the address of the map's server count, which Symbol reads back; it stays
        // valid until the map is cleared for the next input.
        return it == files.end() ? nullptr : &it->second;
    }
    void* Symbol(void* library, const char* name) override {
        int servers = *static_cast<int*>(library);
        std::string n = name;
        // With one server there is no name table, just the fixed init names; with two, InitA
        // resolves while InitB and InitC are listed but missing.
        if (n == "FileImportServers" || n == "FileExportServers") return servers > 1 ? (void*)kNames : nullptr;
        if (n == "InitFileImport" || n == "InitFileExport" || n == "InitA" || (n == "InitB" && servers > 2) ||
            (n == "InitC" && servers > 3))
            return reinterpret_cast<void*>(&InitFromInput);
        return nullptr;
    }
    void Release(void*) override {}
} gLibraries;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    gHost = host.iface;
    BindNameTable(kHostNames, false);
    fglob = static_cast<ModeGlobals*>(HostAllocBlock(1, sizeof(ModeGlobals)));
    // Both are made once, before a block count is taken, so neither counts as left behind by an
    // input.
    if (!fglob || !AllocateFileServerTable()) std::abort();
    SetServerLibraries(&gLibraries);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    gInput = Input{data, size, 0};
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    gLibraries.files.clear();
    int libraries = 1 + gInput.Next() % 4;
    for (int i = 0; i < libraries; ++i) gLibraries.files["lib" + std::to_string(i) + kServerLibrarySuffix] = gInput.Next() % 4 + 1;
    LoadFileImportServers(gHost, gFileServerTable);
    LoadFileExportServers(gHost, gFileServerTable);
    BuildFileFilters(gFileServerTable);
    BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
    // Answer knows only names beginning with 'x', so the first lookup can succeed while the second
    // gets null from it.
    GetImportGlobal("x");
    GetExportGlobal("y");
    FreeFormatList(&fglob->ObjectImportFormats);
    fglob->ObjectImportFormats = nullptr;
    fglob->ObjectImportFormatCount = 0;
    UnloadFileServers(gHost, gFileServerTable);
    gTexts.clear();
    gArrays.clear();
    if (host.LiveBlocks() != before) std::abort();
    return 0;
}
