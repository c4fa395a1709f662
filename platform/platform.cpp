/*
 * Wraps library loading, folder listing and a few file calls, turning failures into a null
 * pointer, an empty list, 0 or false. No state is kept here, but SetCurrentDir changes the current
 * directory of the whole process, against which relative file and folder paths resolve.
 */
#include "platform/platform.h"
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

namespace platform {

#if defined(FILEMODE_KEEP_LIBRARIES)
constexpr int kKeep = RTLD_NODELETE;  // released, a library stays mapped (fuzz builds)
#else
constexpr int kKeep = 0;
#endif

// RTLD_NOW makes a library with unresolved functions fail here rather than at a later call.
void* LibraryLoad(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kKeep); }

void* LibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void LibraryFree(void* library) {
    if (library) dlclose(library);
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        struct stat st;
        std::string full = folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
        // stat follows links, so a link to a regular file is listed, while folders, ".", ".." and
        // dangling links drop out.
        if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The length test comes first because a shorter name would make the subtraction wrap.
        if (!suffix.empty() && (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool SetCurrentDir(const std::string& path) { return chdir(path.c_str()) == 0; }

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return entries;
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string full = base + name;
        struct stat st, lst;
        // stat looks through a link and lstat at the link itself: a link to a folder sets both
        // flags, a dangling link only IsLink.
        bool isFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        bool isLink = lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
        entries.push_back({name, isFolder, isLink});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    return entries;
}

int64_t FileTime(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_mtime);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakeFolder(const std::string& path) {
    // mkdir also fails when the folder exists, so stat settles the result. Missing parent folders
    // are not made.
    if (mkdir(path.c_str(), 0777) == 0) return true;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
