// Export through a chosen server: the File menu's and the File popup's
// server entries, the requester filter from the server's own extensions,
// the extension fixed on the chosen name, and the server's SaveFile for the
// scene, the selected object or the selected item's motion; and the motion
// text writer of the module-data format.
#include <cstdio>
#include <cstring>
#include <string>
#include "files/filter_writer.h"
#include "files/search.h"
#include "files/save_support.h"
#include "files/saving.h"
#include "files/servers.h"
#include "host/hierarchy.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "objects/objects.h"
#include "ui/popup_entry.h"
#include "util/messages.h"

namespace {

constexpr struct {
    const char* SaveAs = "Save %s As...";
    const char* SaveFile = "Save %s File";
    const char* DefaultDescription = "All (*.*)";
    const char* DefaultPattern = "*.*";
    const char* NoList = "(none)";
    const char* MenuKey = "filemenu";
    const char* SceneNotWritten = "Could Not Write Scene File.";
    const char* NotGeometric = "Only geometric objects can be saved out.";
    const char* LayerSuffix = "_Layer%d_%s";
    const char* ObjectSaved = "Object File Saved.";
    const char* ObjectNotWritten = "Could Not Write Object File.";
    const char* MotionNotWritten = "Could Not Write Motion File.";
} kText;

std::string ServerName(const FileIOServer* server) {
    return std::string(server->Name, strnlen(server->Name, sizeof server->Name));
}

// A filter holds at least one (description, pattern) pair.
bool HasPair(const char* filter, size_t size) {
    size_t first = strnlen(filter, size);
    return first > 0 && first + 1 < size && filter[first + 1] != '\0';
}

bool WithoutRequester(const FileIOServer* server) { return (server->Flags & SERVER_NO_REQUESTER) != 0; }

// The path to export to: empty for a server that asks for no name (flag
// 16), else chosen in the requester (titled with the server's name), with
// the server's extension when `extension`. False when nothing is to be
// written (the boxes shown).
bool ExportPath(const FileIOServer* server, const char* titleFormat, const char* filter, char* name,
                char* directory, bool extension, const char* failure, char* path) {
    path[0] = '\0';
    if (WithoutRequester(server)) return true;
    char title[sizeof server->Name + 32];
    std::snprintf(title, sizeof title, titleFormat, ServerName(server).c_str());
    char chosen[kSavePathSize];
    SaveRequest request = RequestSavePath(title, filter, name, directory, chosen);
    if (request == SaveRequest::Cancelled) return false;
    if (request == SaveRequest::TooLong) return SaveFailure(failure);
    std::snprintf(path, kSavePathSize, "%s", chosen);
    if (!extension) return true;
    if (!AddServerExtension(path, kSavePathSize, server)) return SaveFailure(failure);
    // The requester asked only about the typed path.
    return MayWriteForcedPath(chosen, path);
}

int64_t ExportScene(FileIOServer* server, const char* filter) {
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    char path[kSavePathSize];
    if (!ExportPath(server, kText.SaveAs, filter, name, directory, false, kText.SceneNotWritten, path)) return 0;
    return server->SaveScene(path, 0, 0, 0) ? 1 : SaveFailure(kText.SceneNotWritten);
}

// The object's Path and File for the chosen path, the old texts kept aside
// until the save is known to have worked.
struct RecordNames {
    char* Path = nullptr;
    char* File = nullptr;
};

bool SetRecordNames(ObjectRecord* record, const char* path, RecordNames& old) {
    char name[kSavePathSize];
    char directory[kSavePathSize];
    SplitSavePath(path, name, sizeof name, directory);
    char absolute[kSavePathSize];
    const char* stored = path;
    // A path with no absolute form that fits is kept as chosen.
    if (fglob && fglob->UseAbsolutePaths && GetAbsolutePath(absolute, path)) stored = absolute;
    old.Path = record->Path;
    old.File = record->File;
    record->Path = nullptr;
    record->File = nullptr;
    QY_ObjectRenamePath(record, stored);
    QY_ObjectRenameFile(record, name);
    return record->Path && record->File;  // false: out of memory, the box shown
}

void RestoreRecordNames(ObjectRecord* record, RecordNames& old) {
    HostFreeBlock(record->Path);
    HostFreeBlock(record->File);
    record->Path = old.Path;
    record->File = old.File;
}

void ReleaseLayerRecord(LayerRecord* layer) {
    if (!layer) return;
    HostFreeBlock(layer->name);
    HostFreeBlock(layer);
}

// Nothing of the record changes unless SaveFile succeeds.
int64_t ExportObject(FileIOServer* server, const char* filter) {
    HostItem* current = gHost ? gHost->CurrentItem : nullptr;
    ObjectRecord* record = current ? current->Data : nullptr;
    if (!record) return 0;
    if (record->Type != OBJECT_GEOMETRIC && record->Type != OBJECT_GEOMETRIC2) return SaveFailure(kText.NotGeometric);
    char name[kSaveNameSize];
    char directory[kSavePathSize];
    SplitSavePath(record->Path, name, sizeof name, directory);
    // The exported object is no longer a layer object.
    LayerRecord* layer = record->LayerInfo;
    if (layer) {
        StripNonNumericExtension(name);
        size_t used = std::strlen(name);
        std::snprintf(name + used, sizeof name - used, kText.LayerSuffix, layer->number, record->Name ? record->Name : "");
        record->LayerInfo = nullptr;
    }
    // The proposed name: an extension that does not fit is cut.
    if (!AddServerExtension(name, sizeof name, server) && server->Extensions && server->Extensions[0]) {
        StripNonNumericExtension(name);
        size_t used = std::strlen(name);
        std::snprintf(name + used, sizeof name - used, ".%s", server->Extensions[0]);
    }
    char path[kSavePathSize];
    if (!ExportPath(server, kText.SaveAs, filter, name, directory, true, kText.ObjectNotWritten, path)) {
        record->LayerInfo = layer;
        return 0;
    }
    RecordNames old;
    // Without a name (flag 16) Path and File stay.
    const bool renamed = path[0] != '\0';
    if (renamed) {
        if (!SetRecordNames(record, path, old)) {
            RestoreRecordNames(record, old);
            record->LayerInfo = layer;
            return 0;
        }
    }
    if (!server->SaveObject(record, path, 4)) {
        if (renamed) RestoreRecordNames(record, old);
        record->LayerInfo = layer;
        return SaveFailure(kText.ObjectNotWritten);
    }
    HostFreeBlock(old.Path);
    HostFreeBlock(old.File);
    ReleaseLayerRecord(layer);
    ConfirmMessage(CONFIRM_INFO, 1, kText.ObjectSaved);
    return 1;
}

int64_t ExportMotion(FileIOServer* server, const char* filter) {
    ObjectRecord* record = SelectedItemRecord();
    if (!record) return 0;
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    char path[kSavePathSize];
    if (!ExportPath(server, kText.SaveFile, filter, name, directory, true, kText.MotionNotWritten, path)) return 0;
    return server->SaveMotion(path, record, &record->Motion) ? 1 : SaveFailure(kText.MotionNotWritten);
}

// Appends "." and the server's first extension: false when it does not fit.
bool AppendExtension(char* name, size_t size, const FileIOServer* server) {
    if (!server || !server->Extensions || !server->Extensions[0]) return true;
    const size_t used = std::strlen(name);
    const size_t extension = std::strlen(server->Extensions[0]);
    if (used + 1 + extension >= size) return false;
    name[used] = '.';
    std::memcpy(name + used + 1, server->Extensions[0], extension + 1);
    return true;
}

}  // namespace

int64_t ExportWithServer(FileIOServer* server) {
    if (!server) return 0;
    char filter[kExportFilterSize] = {};
    BuildServerFileFilter(server, filter);
    // "(none)" alone is no pair: the requester gets the default.
    if (!HasPair(filter, sizeof filter)) {
        std::memset(filter, 0, sizeof filter);
        FilterWriter writer(filter, sizeof filter);
        writer.AddPair(kText.DefaultDescription, kText.DefaultPattern);
        writer.End();
    }
    if (!server->SaveFile) return 0;
    switch (server->Type) {
    case SERVER_EXPORT_SCENE: return ExportScene(server, filter);
    case SERVER_EXPORT_OBJECT: return ExportObject(server, filter);
    case SERVER_EXPORT_MOTION: return ExportMotion(server, filter);
    default: return 0;
    }
}

int64_t FileMenuExportItem(void* item, int64_t, int32_t event, int64_t word) {
    if (event != 0) return 1;
    auto* data = qyDataInstanceGet ? static_cast<FileIOServer**>(qyDataInstanceGet(item, kText.MenuKey, -1, word))
                                   : nullptr;
    if (!data || !*data) return 1;
    return ExportWithServer(*data);
}

int64_t PopupExportEntry(PopupEntry* entry, uint32_t) {
    if (!entry || !entry->Server) return 0;
    return ExportWithServer(entry->Server);
}

int32_t BuildServerFileFilter(const FileIOServer* server, char* buffer) {
    if (!server || !buffer || !(server->Flags & SERVER_OWN_EXTENSIONS)) return 0;
    FormatListEntry** list = AllocateFormatList();
    if (!list) return 0;
    int32_t count = 0;
    if (!AddServerFormats(list, &count, server, nullptr)) {
        FreeFormatList(&list);
        return 0;
    }
    SortFormatList(list, count);
    AppendFormatFilters(list, buffer, server->ExtensionCount);
    FreeFormatList(&list);
    return 1;
}

void AppendFormatFilters(FormatListEntry** list, char* buffer, int32_t count) {
    if (!buffer || count < 0) return;
    FilterWriter writer(buffer, kExportFilterSize);
    if (count == 0 || !list) {
        std::snprintf(buffer, kExportFilterSize, "%s", kText.NoList);
        buffer[std::strlen(kText.NoList) + 1] = '\0';
        return;
    }
    for (int32_t i = 0; i < count && i < FORMAT_LIST_MAX_ENTRIES && list[i]; ++i) {
        const FormatListEntry* entry = list[i];
        // A description without its pattern would shift every later pair.
        if (!entry->Extension) continue;
        std::string description = entry->Description ? entry->Description : "";
        writer.AddPair(description + " (*." + entry->Extension + ")", std::string("*.") + entry->Extension);
    }
    writer.End();
}

void StripNonNumericExtension(char* name) {
    if (!name) return;
    const size_t length = std::strlen(name);
    if (length <= 4 || name[length - 4] != '.') return;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digit(name[length - 3]) && digit(name[length - 2]) && digit(name[length - 1])) return;
    name[length - 4] = '\0';
}

bool AddServerExtension(char* name, size_t size, const FileIOServer* server) {
    if (!name) return false;
    char work[kSavePathSize];
    if (!CopyWhole(work, sizeof work, name)) return false;
    StripNonNumericExtension(work);
    if (!AppendExtension(work, size < sizeof work ? size : sizeof work, server)) return false;
    std::memcpy(name, work, std::strlen(work) + 1);
    return true;
}

void WriteMotion(FILE* file, void* item, void* motion, int32_t a, int32_t b) {
    using WriteMotionFn = void (*)(void* item, void* motion, FILE* file, HierarchyListEntry* list, int32_t count,
                                   int32_t a, int32_t b);
    if (!WriteMotionExport) return;
    auto write = reinterpret_cast<WriteMotionFn>(WriteMotionExport);
    HierarchyListEntry* list = nullptr;
    uint32_t count = GetHierarchyList(static_cast<ObjectRecord*>(item), &list);
    // No list (an empty scene, or no item): the writer still gets one
    // zeroed entry and a count of 0, as for a scene without that item. A
    // scene with items and no list ran out of memory (the box shown).
    if (!list) {
        if (gHost && gHost->ObjectRoot.Next) return;
        list = static_cast<HierarchyListEntry*>(HostAllocBlock(1, sizeof(HierarchyListEntry)));
        if (!list) {
            ReportOutOfMemory();
            return;
        }
        count = 0;
    }
    write(item, motion, file, list, static_cast<int32_t>(count), a, b);
    FreeHierarchyList(&list);
}

