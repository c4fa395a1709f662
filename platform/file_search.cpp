/*
 * Works out full paths from text alone and answers file questions through one replaceable object.
 * gSearch starts at the system's own instance; SetFileSearchSystem swaps it without taking
 * ownership, so a replacement must outlive its use or be removed with NULL first.
 */
#include "platform/file_search.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Adds the parts of a path to the stack of parts kept so far.
void AddParts(std::vector<std::string>& parts, const std::string& path) {
    size_t at = 0;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = end + 1;
    }
}

class SystemSearch final : public FileSearchSystem {
public:
    bool OpensForReading(const char* path) override {
        struct stat st;
        // Opening a folder for reading can succeed, so the type is tested first.
        if (!path || !*path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the
        // stat.
        int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return false;
        close(fd);
        return true;
    }
    bool ChangeDirectory(const char* path) override { return path && *path && chdir(path) == 0; }
    std::string FullPath(const std::string& base, const std::string& name) override {
        return LexicalFullPath(base, name);
    }
};

SystemSearch gSystemSearch;
FileSearchSystem* gSearch = &gSystemSearch;

}  // namespace

std::string LexicalFullPath(const std::string& base, const std::string& name) {
    std::vector<std::string> parts;
    // An absolute name ignores base. Otherwise base /a/b and name ../c/./d leave the parts a, c
    // and d, which give /a/c/d.
    if (name.empty() || !IsSeparator(name[0])) AddParts(parts, base);
    AddParts(parts, name);
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

FileSearchSystem& SystemFileSearch() { return gSystemSearch; }
void SetFileSearchSystem(FileSearchSystem* system) { gSearch = system ? system : &gSystemSearch; }
FileSearchSystem& CurrentFileSearchSystem() { return *gSearch; }

}  // namespace platform
