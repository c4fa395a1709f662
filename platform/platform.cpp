#include "platform/platform.h"
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>

namespace platform {

void* LibraryLoad(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* LibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void LibraryFree(void* library) {
    if (library) dlclose(library);
}

namespace {
std::vector<std::string> List(const std::string& folder, bool folders, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        std::string full = folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
        if (stat(full.c_str(), &st) != 0) continue;
        if (folders ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
        if (!suffix.empty() && (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix) { return List(folder, false, suffix); }
std::vector<std::string> ListFolders(const std::string& folder) { return List(folder, true, ""); }

bool SetCurrentDir(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string GetCurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

std::string FullPath(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 || DirectoryExists(path); }

}  // namespace platform
