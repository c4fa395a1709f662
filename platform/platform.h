// The mode's few operating-system calls, behind one small interface so that
// tests can put fakes in their place.
#pragma once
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
// Names of the sub-folders of a folder, sorted, without "." and "..".
std::vector<std::string> ListFolders(const std::string& folder);

// Current directory and full path names.
bool SetCurrentDir(const std::string& path);
std::string GetCurrentDir();
std::string FullPath(const std::string& path);  // absolute, "." and ".." resolved lexically
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool MakeDirectory(const std::string& path);

}  // namespace platform
