// The steps the referenced-file search and the missing-object search share.
// Each step tries candidates through a Probe: the file search opens them,
// the object search loads them. Used only by files/file_scan.cpp and
// files/object_search.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "mode/mode_globals.h"

namespace search {

constexpr size_t kPathSize = MODE_PATH_SIZE;

class Probe {
public:
    // True when the candidate (an absolute path) opened or loaded.
    virtual bool Try(const char* candidate) = 0;

protected:
    ~Probe() = default;
};

// Where a step found its file.
struct Hit {
    char Candidate[kPathSize];  // what opened or loaded
    char Tried[kPathSize];      // the text joined to the directory: the stored path as given, its bare name, or a shorter form
    char Directory[kPathSize];  // the absolute directory it was found in
};

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
// Copies a whole text into a path buffer; out empty and false when it does
// not fit (a cut path would name another file).
bool CopyWhole(char* out, const std::string& text);
// A text field up to its NUL, never past its size.
std::string Field(const char* text, size_t size);

// The directories the steps keep.
// The absolute project directory (see files/search.h).
std::string ProjectAnchor();
// A directory text made absolute against the project directory; false when
// it does not fit a path buffer.
bool ResolveDirectory(const char* directory, char* out);
// The current directory back at the project directory.
void ReturnToProjectDirectory();
// LastLoadDir = the project directory; LastSaveDir too while the scene is untitled.
void RememberLoadDirectories();
// Makes an absolute directory the project directory: the panel, the
// remembered directories and the current directory follow.
void AdoptDirectory(const char* directory);
// The history line that tells the project directory was set.
void AddProjectDirectoryLine(const char* directory);
// The stored path's file name (after its last '/', '\' or ':').
void BareName(const char* path, char* out);

// The stored path tried in an absolute directory as given.
bool TryIn(Probe& probe, const char* directory, const char* stored, Hit& hit);
// The stored path's bare name there, failing that the stored path.
bool TryBareThenStored(Probe& probe, const char* directory, const char* stored, Hit& hit);
// The complete misses since start-up of FileScan and of ObjectSearch.
extern int32_t gFileScanMisses;
extern int32_t gObjectSearchMisses;

// Which lists SearchDirectories walks.
enum class Route { LaterMisses, AlternatesOnly };
// Each additional search path, each alternate directory, then the project
// directory (or the alternates alone): the stored path, then shorter forms
// of it. At a hit the load directories are remembered and the current
// directory returns to the project directory.
bool SearchDirectories(Probe& probe, const char* stored, Route route, Hit& hit);
// The scene's directory and its parents (at most 50); a hit adopts the
// directory and adds the history line.
bool WalkSceneParents(Probe& probe, const char* scenePath, const char* stored, Hit& hit);
// The bare name in the scene's directory; a hit adopts it.
bool TrySceneFolder(Probe& probe, const char* scenePath, const char* stored, Hit& hit);
// Each search path: the bare name, then (unless it names a drive or a
// network path) the stored path; a hit adopts the search path and adds the
// history line.
bool TrySearchPaths(Probe& probe, const char* stored, Hit& hit);

// The "Select Project Directory" requester; the chosen directory is adopted.
// False when cancelled.
bool ChooseProjectDirectory();
// A complete miss: the counter goes up; at every fourth the user is asked
// whether to abort (no interface: abort). True when the search ends with 0.
bool AbortAtFourthMiss(int32_t& counter, const char* first, const char* second);
// The alternate question and requester: true when a chosen file went
// through the probe (Candidate, Directory set).
struct AlternateTexts {
    const char* Question;
    const char* Ask;
    const char* Title;
};
bool PickAlternate(Probe& probe, const AlternateTexts& texts, const char* stored, Hit& hit);
// Appends a copy of the directory while fewer than 1,024 are held (out of
// memory: the message pair, nothing remembered).
void RememberAlternateDirectory(char** dirs, int32_t* count, const char* directory);

}  // namespace search
