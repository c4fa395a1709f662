// Import and export server plug-ins: loading the libraries of the IO
// folder into the two chains, the filters of the file dialogs, the object
// import formats, the name look-ups and the shutdown.
//
// The shell calls, at start-up (code 1):
//   AllocateFileServerTable()                          step 9
//   LoadFileImportServers(gHost, gFileServerTable);    step 12
//   LoadFileExportServers(gHost, gFileServerTable);
//   BuildFileFilters(gFileServerTable);
//   BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
//   WriteMotionExport = GetExportGlobal("WriteMotion");  step 13
//   BuildImageExportList();                            step 15 (ui/export_list.h)
// and at shutdown:
//   FreeFormatList(&fglob->ObjectImportFormats);       step 3
//   FreeImageExportList();                             step 6 (ui/export_list.h)
//   UnloadFileServers(gHost, gFileServerTable);        step 7
//   FreeFileServerTable();                             step 9
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "host/fileio_server.h"

// The mode's server table ("TarnexFileLists"); NULL outside start-up and
// shutdown.
extern FileIOServerTable* gFileServerTable;
// Allocates the table zero-filled (out of memory: the error box, 0).
int32_t AllocateFileServerTable();
// Releases the table (after UnloadFileServers) and clears the pointer.
void FreeFileServerTable();

// The folder, library and export access the loader goes through; tests put
// an in-memory stand-in in its place.
class ServerLibraries {
public:
    virtual ~ServerLibraries() = default;
    // File names in the folder ending in suffix, sorted by name.
    virtual std::vector<std::string> List(const std::string& folder, const std::string& suffix) = 0;
    virtual void* Load(const std::string& path) = 0;   // NULL: not loaded
    virtual void* Symbol(void* library, const char* name) = 0;
    virtual void Release(void* library) = 0;
};
// NULL puts the platform's libraries back.
void SetServerLibraries(ServerLibraries* libraries);
ServerLibraries& CurrentServerLibraries();

// The IO folder under the host's application folder, ending in '/'; empty
// when that folder is not an absolute path (then no server is loaded).
std::string ServerFolder(const HostInterface* host);
constexpr const char* kServerLibrarySuffix = ".so";

void LoadFileImportServers(HostInterface* host, FileIOServerTable* table);
void LoadFileExportServers(HostInterface* host, FileIOServerTable* table);
void UnloadFileServers(HostInterface* host, FileIOServerTable* table);

// Published: the first non-NULL answer of the chain's GetServerGlobal.
void* GetImportGlobal(const char* name);
void* GetExportGlobal(const char* name);
// The same over one chain from its first record, asking at most `limit`
// servers (GetModeGlobal passes the chain's count).
void* AskServerChain(const FileIOServer* first, uint64_t limit, const char* name);

// Filters and format lists.
void BuildFileFilters(FileIOServerTable* table);
void BuildFileFilter(FormatListEntry** list, char* buffer, int32_t size, int32_t count, uint32_t mask,
                     const char* label);
void BuildObjectImportFormats(FileIOServerTable* table, FormatListEntry*** listOut, int32_t* countOut);
// Releases the entries, their copies and the array, and clears *list.
void FreeFormatList(FormatListEntry*** list);
void SortFormatList(FormatListEntry** list, int32_t count);
int32_t UniqueFormatsByExtension(FormatListEntry** list, FormatListEntry** out, int32_t* count);
int32_t FirstFormatPerExtension(FormatListEntry** list, int32_t* out, int32_t* count);
int32_t FirstFormatPerEntry(FormatListEntry** list, int32_t* out, int32_t* count);
int32_t CompareFormatExtensions(const void* a, const void* b);
int32_t CompareFormatDescriptions(const void* a, const void* b);

// Appends to a 512-slot format list one entry per extension pair of the
// server (copies; Server set to `owner`), stopping at the list's last
// usable slot. The entry count goes up; 0 when memory ran out (the error box
// was shown), else 1.
int32_t AddServerFormats(FormatListEntry** list, int32_t* count, const FileIOServer* server, FileIOServer* owner);
// A zero-filled 512-slot list (out of memory: the error box, NULL).
FormatListEntry** AllocateFormatList();
// Releases `count` entries from `first` on, with their copies.
void FreeFormatEntries(FormatListEntry** list, int32_t first, int32_t count);
