// What the search for referenced files asks of the file system: whether a
// candidate opens for reading, the process's current directory, and full
// paths worked out from the text. One small interface, so that tests can
// put a recording stand-in in its place and see every candidate in order.
#pragma once
#include <string>

namespace platform {

class FileSearchSystem {
public:
    virtual ~FileSearchSystem() = default;
    // A regular file that opens for reading.
    virtual bool OpensForReading(const char* path) = 0;
    // Makes the folder the process's current directory; false when it could not.
    virtual bool ChangeDirectory(const char* path) = 0;
    // The full path of `name` taken relative to the folder `base` (names
    // that are already absolute stay so); see LexicalFullPath.
    virtual std::string FullPath(const std::string& base, const std::string& name) = 0;
};

// The full path from the text alone, never from the file system: '\' and
// '/' both separate, "." and empty parts go, ".." drops the part before it
// (never above the root), the result starts with '/' and ends without a
// separator ("/" for the root). A relative base counts from the root.
std::string LexicalFullPath(const std::string& base, const std::string& name);

// The platform's own answers.
FileSearchSystem& SystemFileSearch();
// NULL puts the platform's own back.
void SetFileSearchSystem(FileSearchSystem* system);
FileSearchSystem& CurrentFileSearchSystem();

}  // namespace platform
