// The host's configuration file. Saving goes to a temporary file in the
// same folder that replaces the old file only when every write succeeded,
// so a failed save never costs the user the settings they had.
#include "files/config.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include "files/custom_data.h"
#include "files/module_data.h"
#include "files/module_data_lines.h"
#include "files/module_data_numbers.h"
#include "files/settings.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

constexpr uint64_t kCollectSettings = 0x1000;
constexpr uint64_t kApplySettings = 0x800;
constexpr int32_t kSettingsSlot = 31;
constexpr size_t kOwnerNameSize = 512;

void ReleaseRecord(DataFormat* record) {
    if (!record) return;
    if (record->Lists && qyDataFormatClear) qyDataFormatClear(record, 0);
    QY_FreeBuffData(&record->Custom);
    HostFreeBlock(record);
}

// One owner's block: asks for its settings and writes them when it gave any.
// False when something the owner gave could not be saved (the box shown):
// the file would lose it, so it must not replace the old one.
bool WriteModuleConfigData(FILE* file, ModeDescriptor* mode, HostExtension* extension) {
    auto* record = static_cast<DataFormat*>(HostAllocBlock(1, sizeof(DataFormat)));
    if (!record) {
        ReportOutOfMemory();
        return false;
    }
    record->Tag = TAG_DATA_FORMAT;
    int64_t answer = 1;
    gSettingsCollectFailed = false;
    if (mode && NotifyMode) answer = NotifyMode(record, mode, nullptr, kSettingsSlot, kCollectSettings);
    if (extension && NotifyExtension)
        answer = NotifyExtension(record, extension, nullptr, 0, kSettingsSlot, kCollectSettings);
    bool ok = !gSettingsCollectFailed;
    gSettingsCollectFailed = false;
    if (ok && answer == 0 && record->Lists) {
        const char* name = mode ? mode->Name : extension->Name;
        size_t size = mode ? sizeof mode->Name : sizeof extension->Name;
        std::string owner(name, strnlen(name, size));
        ok = WriteModuleData(file, record, mode ? "BeginModeConfigData" : "BeginExtensionConfigData",
                             owner.c_str()) == 1;
    }
    ReleaseRecord(record);
    return ok;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Creates a new file beside `path`; its name goes to `temp`.
FILE* CreateTempBeside(const std::string& path, std::string& temp) {
    temp = FolderOf(path);
    if (temp.back() != '/' && temp.back() != '\\') temp += '/';
    temp += ".qyconfig.XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return nullptr;
    // The new file takes the old one's permissions (or the usual ones).
    struct stat old {};
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
    }
    return file;
}

struct ConfigReader {
    FILE* File = nullptr;
    int32_t Position = 0;
    int32_t Limit = 0;
    char Line[MODULE_LINE_SIZE] = {};
    SceneIndexLists Lists;
};

int32_t OpenConfigFile(const char* path, ConfigReader& r) {
    r.File = path ? std::fopen(path, "rb") : nullptr;
    if (!r.File) return 0;
    r.Limit = DataFileLength(r.File);
    r.Position = 0;
    if (ReadDataLine(r.File, r.Line, &r.Position, r.Limit) && LineStarts(r.Line, "QYCONFIG")) {
        size_t n = std::strlen(r.Line);
        int64_t version = ParseLenientInt(r.Line + (n < 9 ? n : 9));
        if (version >= 1 && version <= 3) return 1;
    }
    std::fclose(r.File);
    r.File = nullptr;
    return 0;
}

// Reads one owner's block and hands it back by name; always 1.
int32_t LoadOwnerConfigData(ConfigReader& r, const char* name, bool extension) {
    DataFormat* record = nullptr;
    int32_t ended = 0;
    if (SkipToModuleBody(r.File, r.Line, &r.Position, r.Limit, &ended)) {
        record = static_cast<DataFormat*>(HostAllocBlock(1, sizeof(DataFormat)));
        if (!record) {
            ReportOutOfMemory();
        } else {
            record->Tag = TAG_DATA_FORMAT;
            FormatPreLoad(r.File, r.Line, &r.Position, r.Limit, record, r.Lists.Objects, r.Lists.ObjectCount,
                          gHost ? gHost->SortedVariables : nullptr, r.Lists.Shaders, r.Lists.ShaderCount, nullptr,
                          r.Lists.Effects, r.Lists.EffectCount,
                          gHost ? static_cast<HostImage*>(gHost->ImageList) : nullptr,
                          gHost ? static_cast<int32_t>(gHost->ImageCount) : 0);
        }
    }
    if (extension) {
        if (NotifyExtension) NotifyExtension(record, nullptr, name, 0, kSettingsSlot, kApplySettings);
    } else if (NotifyMode) {
        NotifyMode(record, nullptr, name, kSettingsSlot, kApplySettings);
    }
    FormatFree(&record, 0);
    return 1;
}

// The owner's name: the rest of the header line, at most 511 characters.
void OwnerName(const char* line, size_t offset, char* name) {
    size_t n = std::strlen(line);
    const char* start = line + (n < offset ? n : offset);
    std::snprintf(name, kOwnerNameSize, "%s", start);
}

int32_t ReadConfigSettings(ConfigReader& r) {
    if (!ReadDataLine(r.File, r.Line, &r.Position, r.Limit)) return 0;
    for (;;) {
        if (LineStarts(r.Line, "EndConfigSettings")) return 1;
        char name[kOwnerNameSize];
        if (LineStarts(r.Line, "BeginModeConfigData")) {
            OwnerName(r.Line, 20, name);
            LoadOwnerConfigData(r, name, false);
        }
        if (LineStarts(r.Line, "BeginExtensionConfigData")) {
            OwnerName(r.Line, 25, name);
            LoadOwnerConfigData(r, name, true);
        }
        if (!ReadDataLine(r.File, r.Line, &r.Position, r.Limit)) return 0;
    }
}

}  // namespace

int32_t SaveConfig(const char* path) {
    if (!path || !*path) return 0;
    // A configuration file that is a link is replaced where the link points.
    std::string target = path;
    struct stat link {};
    if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (!realpath(path, resolved)) return 0;
        target = resolved;
    }
    std::string temp;
    FILE* file = CreateTempBeside(target, temp);
    if (!file) return 0;
    std::fputs("QYCONFIG 3\n", file);
    bool complete = true;
    if (gHost && gHost->ModeList) {
        std::fputs("\nBeginConfigSettings\n", file);
        for (ModeDescriptor* mode = gHost->ModeList; mode && complete; mode = mode->Next)
            complete = WriteModuleConfigData(file, mode, nullptr);
        for (HostNode& chain : gHost->ExtensionLists)
            for (auto* ext = static_cast<HostExtension*>(chain.Next); ext && complete; ext = ext->Next)
                complete = WriteModuleConfigData(file, nullptr, ext);
        std::fputs("EndConfigSettings\n\n", file);
    }
    bool ok = complete && std::ferror(file) == 0;
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

int32_t LoadConfig(const char* path) {
    ConfigReader r;
    if (!OpenConfigFile(path, r)) return 0;
    while (ReadDataLine(r.File, r.Line, &r.Position, r.Limit)) {
        if (!LineStarts(r.Line, "BeginConfigSettings")) continue;
        BuildObjectList(r.Lists);
        if (r.Lists.ObjectCount <= 0) {
            FreeSceneIndexLists(r.Lists);
            continue;  // no objects in the scene: the settings are passed over
        }
        BuildShaderAndEffectLists(r.Lists);
        int32_t read = ReadConfigSettings(r);
        FreeSceneIndexLists(r.Lists);
        if (!read) break;
    }
    std::fclose(r.File);
    return 1;
}
