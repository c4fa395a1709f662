// Loading the server libraries into the two chains, the name look-ups and
// the shutdown.
#include "files/servers.h"
#include <cstring>
#include "host/object_record.h"
#include "mode/host.h"
#include "mode/info_history.h"
#include "platform/platform.h"

// Lists a folder's plug-in libraries, calls their init functions and links one record per server
// into an import chain and an export chain, each starting at a head record inside the table.
// Folder and library access runs through gLibraries. The table has to exist before loading; after
// that, name look-ups walk a chain and take its first answer. Unloading needs the records and the
// library object that loaded them, so it comes before the table is freed.
FileIOServerTable* gFileServerTable = nullptr;

namespace {

class PlatformLibraries final : public ServerLibraries {
public:
    std::vector<std::string> List(const std::string& folder, const std::string& suffix) override {
        return platform::ListFiles(folder, suffix);
    }
    void* Load(const std::string& path) override { return platform::LibraryLoad(path); }
    void* Symbol(void* library, const char* name) override { return platform::LibrarySymbol(library, name); }
    void Release(void* library) override { platform::LibraryFree(library); }
};

PlatformLibraries gPlatformLibraries;
// Not owned and not null: SetServerLibraries turns null back into the platform object. Handles are
// released through whichever object is current, so it must not be swapped between loading and
// unloading.
ServerLibraries* gLibraries = &gPlatformLibraries;

// What differs between the two passes. InitExport is used only when a library lacks ArrayExport.
struct Direction {
    const char* ArrayExport;
    const char* InitExport;
    bool Import;
};
constexpr Direction kImport{kFileImportServersExport, kInitFileImportExport, true};
constexpr Direction kExport{kFileExportServersExport, kInitFileExportExport, false};

// The heads are part of the table, so appending to an empty chain needs no special case; they are
// neither counted nor freed as records.
FileIOServer* ChainHead(FileIOServerTable* table, bool import) {
    return import ? &table->ImportHead : &table->ExportHead;
}
uint32_t& ChainCount(FileIOServerTable* table, bool import) {
    return import ? table->ImportCount : table->ExportCount;
}

// Makes one record for init, linked after `last`. NULL when out of memory.
FileIOServer* MakeRecord(HostInterface* host, FileIOServerTable* table, const Direction& dir, FileIOServer* last,
                         void* library, const std::string& fileName, ServerInitFn init) {
    auto* record = static_cast<FileIOServer*>(HostAllocBlock(1, sizeof(FileIOServer)));
    if (!record) return nullptr;
    // The record is already linked while init runs, but ChainCount includes it only afterwards.
    last->Next = record;
    record->Prev = last;
    if (dir.Import)
        record->ImportInit = init;
    else
        record->ExportInit = init;
    record->Module = library;
    record->Globals = fglob;
    std::strncpy(record->FileName, fileName.c_str(), SERVER_FILE_NAME_SIZE - 1);
    init(host, record);
    // The links are the mode's: a server that wrote them could make every
    // later walk loop, crash or release records the mode never made. Other
    // code points at the name; a server may leave it unterminated.
    record->Next = nullptr;
    record->Prev = last;
    last->Next = record;
    record->Name[SERVER_NAME_SIZE - 1] = '\0';
    ChainCount(table, dir.Import)++;
    return record;
}

void LoadServers(HostInterface* host, FileIOServerTable* table, const Direction& dir) {
    if (!table) return;
    ChainCount(table, dir.Import) = 0;
    FileIOServer* last = ChainHead(table, dir.Import);
    while (last->Next) last = last->Next;

    const std::string folder = ServerFolder(host);
    if (folder.empty()) {
        // Said once, for both directions.
        if (dir.Import && gHost)
            InfoHistoryAddLine(gHost->InfoHistoryList,
                               "Servers not loaded: the application folder is not an absolute path", 0, 0);
        return;
    }
    // Records follow the name order of this list, and that order decides which server answers
    // first in AskServerChain.
    for (const std::string& fileName : gLibraries->List(folder, kServerLibrarySuffix)) {
        void* library = gLibraries->Load(folder + fileName);
        if (!library) continue;
        int made = 0;
        bool outOfMemory = false;
        auto make = [&](void* init) {
            FileIOServer* record =
                MakeRecord(host, table, dir, last, library, fileName, reinterpret_cast<ServerInitFn>(init));
            if (!record) {
                outOfMemory = true;
                return;
            }
            last = record;
            made++;
        };
        // Names in the array that the library does not export are skipped: three names with one
        // missing give two records sharing one library handle. An array that is present but empty
        // does not fall back to InitExport.
        if (auto* names = static_cast<const char* const*>(gLibraries->Symbol(library, dir.ArrayExport))) {
            for (; *names && !outOfMemory; ++names)
                if (void* init = gLibraries->Symbol(library, *names)) make(init);
        } else if (void* init = gLibraries->Symbol(library, dir.InitExport)) {
            make(init);
        }
        // A library that gave no record is not kept loaded.
        if (made == 0) gLibraries->Release(library);
        // Checked after the release above, so a library whose first record failed is let go, while
        // one that already gave a record stays loaded for it.
        if (outOfMemory) {
            ReportOutOfMemory();
            return;
        }
    }
}

// Compares addresses only, so a server of the other chain is not found and objects pointing at it
// are left alone.
bool InChain(const FileIOServer* head, const FileIOServer* server) {
    for (const FileIOServer* s = head->Next; s; s = s->Next)
        if (s == server) return true;
    return false;
}

// No object may keep pointing at a server record that is about to go.
void ClearLoaderServers(HostInterface* host, const FileIOServer* head) {
    if (!host || !head->Next) return;
    auto* object = static_cast<ObjectRecord*>(host->ObjectRoot.Next);
    while (object) {
        if (object->LoaderServer && InChain(head, object->LoaderServer)) object->LoaderServer = nullptr;
        // Depth first: children, then the next sibling, then up through Parent to the nearest
        // ancestor that has one. Running out of parents ends the walk.
        if (object->FirstChild) {
            object = object->FirstChild;
            continue;
        }
        while (object && !object->Next) object = object->Parent;
        if (object) object = object->Next;
    }
}

void UnloadChain(HostInterface* host, FileIOServer* head) {
    ClearLoaderServers(host, head);
    while (FileIOServer* record = head->Next) {
        FileIOServer* next = record->Next;
        // Has to run before the release, which may unmap the function's code.
        if (record->ShutdownServer) record->ShutdownServer();
        // Records of one library are adjacent, so its handle is released at the last of them: for
        // modules A, A, B that is at the second and the third record.
        if (record->Module && (!next || next->Module != record->Module)) {
            gLibraries->Release(record->Module);
            record->Module = nullptr;
        }
        HostFreeBlock(record);
        head->Next = next;
        if (next) next->Prev = head;
    }
}

}  // namespace

void SetServerLibraries(ServerLibraries* libraries) { gLibraries = libraries ? libraries : &gPlatformLibraries; }
ServerLibraries& CurrentServerLibraries() { return *gLibraries; }

int32_t AllocateFileServerTable() {
    if (gFileServerTable) return 1;
    gFileServerTable = static_cast<FileIOServerTable*>(HostAllocBlock(1, sizeof(FileIOServerTable)));
    if (!gFileServerTable) {
        ReportOutOfMemory();
        return 0;
    }
    return 1;
}

// Frees the table block alone; records still in the chains would be lost.
void FreeFileServerTable() {
    HostFreeBlock(gFileServerTable);
    gFileServerTable = nullptr;
}

// The application folder is joined without a separator, so it has to end in one already.
std::string ServerFolder(const HostInterface* host) {
    std::string folder = AbsoluteApplicationFolder(host);
    return folder.empty() ? folder : folder + "modules/Modes/File/IO/";
}

void LoadFileImportServers(HostInterface* host, FileIOServerTable* table) { LoadServers(host, table, kImport); }
void LoadFileExportServers(HostInterface* host, FileIOServerTable* table) { LoadServers(host, table, kExport); }

void UnloadFileServers(HostInterface* host, FileIOServerTable* table) {
    if (!table) return;
    UnloadChain(host, &table->ImportHead);
    UnloadChain(host, &table->ExportHead);
}

// A record without GetServerGlobal still uses up one of limit: with limit 2 and three records, the
// third is not asked.
void* AskServerChain(const FileIOServer* first, uint64_t limit, const char* name) {
    // Servers compare the name as a text; a missing one names nothing.
    if (!name) return nullptr;
    for (const FileIOServer* s = first; s && limit > 0; s = s->Next, --limit)
        if (s->GetServerGlobal)
            if (void* answer = s->GetServerGlobal(name)) return answer;
    return nullptr;
}

void* GetImportGlobal(const char* name) {
    if (!gFileServerTable) return nullptr;
    return AskServerChain(gFileServerTable->ImportHead.Next, UINT64_MAX, name);
}

void* GetExportGlobal(const char* name) {
    if (!gFileServerTable) return nullptr;
    return AskServerChain(gFileServerTable->ExportHead.Next, UINT64_MAX, name);
}
