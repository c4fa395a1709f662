// The path functions of the search: full paths against the project
// directory, the paths to store for files, dropping a leading component,
// and the process's current directory.
#include <cstdio>
#include <cstring>
#include <string>
#include "expr/eval_support.h"
#include "files/loading.h"
#include "files/search.h"
#include "files/search_steps.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "platform/file_search.h"

namespace {

// out = the rest of path after prefix and one separator, when path lies
// below prefix (byte by byte); else path whole. A root prefix keeps its
// separator, so the rest follows it directly.
void StripPrefix(char* out, const std::string& path, const char* prefix) {
    size_t n = std::strlen(prefix);
    size_t rest = 0;
    if (n && path.compare(0, n, prefix) == 0) {
        if (search::IsPathSeparator(prefix[n - 1]) && path.size() > n)
            rest = n;
        else if (path.size() > n && search::IsPathSeparator(path[n]))
            rest = n + 1;
    }
    search::CopyWhole(out, path.substr(rest));
}

}  // namespace

namespace search {

bool CopyWhole(char* out, const std::string& text) {
    if (text.size() >= kPathSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

std::string ProjectAnchor() {
    platform::FileSearchSystem& fs = platform::CurrentFileSearchSystem();
    if (!gHost) return "/";
    const char* content = dr ? dr("Content") : nullptr;
    std::string base = content && *content ? Field(content, kPathSize)
                                           : Field(gHost->BaseDirectory, sizeof gHost->BaseDirectory);
    return fs.FullPath(fs.FullPath("/", base), Field(gHost->ProjectDirectory, sizeof gHost->ProjectDirectory));
}

bool ResolveDirectory(const char* directory, char* out) {
    return search::CopyWhole(out, platform::CurrentFileSearchSystem().FullPath(ProjectAnchor(), directory ? directory : ""));
}

void ReturnToProjectDirectory() {
    char project[kPathSize];
    if (CopyWhole(project, ProjectAnchor())) SetCurDir(project);
}

}  // namespace search

// out may be the name or path given: it is read first.
int32_t GetAbsolutePath(char* out, const char* name) {
    if (!out) return 0;
    if (!name) {
        out[0] = '\0';
        return 0;
    }
    return search::CopyWhole(out, platform::CurrentFileSearchSystem().FullPath(search::ProjectAnchor(), name)) ? 1 : 0;
}

void StripContent(char* out, const char* given, uint32_t flags) {
    if (!out) return;
    const std::string path = given ? given : "";
    out[0] = '\0';
    if (!given || !gHost || !fglob) return;
    if (!(flags & 1) && !InterfaceActive()) {
        gHost->ProjectDirectory[0] = '\0';
        if (dr)
            if (const char* content = dr("Content"))
                std::snprintf(gHost->ProjectDirectory, sizeof gHost->ProjectDirectory, "%s", content);
    }
    if (fglob->UseAbsolutePaths == 1) {
        GetAbsolutePath(out, path.c_str());
        return;
    }
    char project[search::kPathSize];
    std::snprintf(project, sizeof project, "%s", gHost->ProjectDirectory);
    TrimProjectDirectory(project);
    StripPrefix(out, path, project);
}

void StripPath(char* out, const char* given, const char* base) {
    if (!out) return;
    const std::string path = given ? given : "";
    std::string trimmed = base ? base : "";
    out[0] = '\0';
    if (!given) return;
    TrimProjectDirectory(trimmed.data());
    StripPrefix(out, path, trimmed.c_str());
}

void SetCurDir(const char* directory) {
    if (!directory || !directory[0]) return;
    platform::CurrentFileSearchSystem().ChangeDirectory(directory);
}

int32_t StripLeadingPathComponent(const char* path, char* out) {
    if (!path || !out || !path[0]) return 0;
    size_t end = std::strcspn(path, "/\\:");
    if (!path[end]) return 0;
    ++end;
    if (search::IsPathSeparator(path[end])) ++end;
    std::memmove(out, path + end, std::strlen(path + end) + 1);
    return 1;
}
