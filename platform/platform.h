// The mode's few operating-system calls, behind one small interface so that
// tests can put fakes in their place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Libraries: load by absolute path, look up an export, release.
void* LibraryLoad(const std::string& path);
void* LibrarySymbol(void* library, const char* name);
void LibraryFree(void* library);

// Names of the regular files in a folder whose name ends in `suffix`
// (empty: every file), sorted by name (bytewise), so that the order never
// depends on the file system. Empty when the folder cannot be read.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix);

// The current directory; whether a regular file exists.
bool SetCurrentDir(const std::string& path);
bool FileExists(const std::string& path);

// One entry of a folder: a folder (a link to one counts as a folder and
// says so), or anything else.
struct FolderEntry {
    std::string Name;
    bool IsFolder;
    bool IsLink;
};
// Every entry of a folder but "." and "..", sorted by name (bytewise).
// Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);
// Modification time of a file in seconds; 0 when it cannot be read.
int64_t FileTime(const std::string& path);
// Removes a file; false when it could not.
bool RemoveFile(const std::string& path);
// Makes a folder (an existing one is fine); false when there is none after.
bool MakeFolder(const std::string& path);

}  // namespace platform
