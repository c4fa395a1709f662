// The steps both searches share: candidates in a directory and with leading
// components dropped, the later-miss route, the scene's parents, its
// folder and the search paths, adopting a directory, the project-directory
// requester, the abort question and the alternate requester.
#include "files/search_steps.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include "expr/eval_support.h"
#include "files/file_scan_text.h"
#include "files/loading.h"
#include "files/search.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/info_history.h"
#include "util/file_request.h"
#include "util/messages.h"
#include "util/text.h"

namespace search {
namespace {

// Counts directories tried, the scene's own included, so the walk goes at most 49 levels above it.
constexpr int kParentLimit = 50;
constexpr int32_t kRequesterNameSize = 512;

// The stored path with its '\' read as '/'.
std::string StoredForm(const char* stored) {
    // NULL reads as an empty text, which TryText later refuses as a candidate.
    std::string r = stored ? stored : "";
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

// directory '/' r, the directory without its trailing separators; an
// absolute r alone. False when it does not fit.
bool Join(const char* directory, const std::string& r, char* out) {
    // An absolute path needs no directory, so the directory plays no part in the candidate.
    if (!r.empty() && r[0] == '/') return CopyWhole(out, r);
    // Trimming lets exactly one '/' be put between the parts: "/data//" and "a.x" give
    // "/data/a.x", and the root "/" trims to nothing and gives "/a.x".
    size_t n = std::strlen(directory);
    while (n && IsPathSeparator(directory[n - 1])) --n;
    // The sum leaves out the closing NUL, so equality with the buffer size is already one byte too
    // many.
    if (n + 1 + r.size() >= kPathSize) return false;
    std::memcpy(out, directory, n);
    out[n] = '/';
    std::memcpy(out + n + 1, r.c_str(), r.size() + 1);
    return true;
}

// One candidate: `tried` is what the hit records as the text joined.
bool TryText(Probe& probe, const char* directory, const std::string& r, const char* tried, Hit& hit) {
    // hit.Candidate is the working buffer and is overwritten on misses too; Tried and Directory
    // are filled only after the probe accepts. An empty r is refused first, as it would name the
    // directory itself.
    if (r.empty() || !Join(directory, r, hit.Candidate) || !probe.Try(hit.Candidate)) return false;
    if (!CopyWhole(hit.Tried, tried)) CopyWhole(hit.Tried, r);
    CopyWhole(hit.Directory, directory);
    return true;
}

// The stored path, then the stored path without one leading component
// after another.
bool TryDroppingComponents(Probe& probe, const char* directory, const char* stored, Hit& hit) {
    // For "/a/b.x" under "/p" the candidates are "/a/b.x" alone, then "/p/a/b.x", then "/p/b.x".
    // The loop ends when no separator is left to cut at.
    std::string r = StoredForm(stored);
    for (;;) {
        if (TryText(probe, directory, r, r.c_str(), hit)) return true;
        if (!StripLeadingPathComponent(r.data(), r.data())) return false;
        // The cut happens in place inside the string's own storage, so its length must be brought
        // back to the new NUL before r is joined again.
        r.resize(std::strlen(r.c_str()));
    }
}

// A path's directory: "/" for a file in the root, empty when it has none.
std::string DirectoryOf(const char* path) {
    std::string text = path ? path : "";
    size_t at = text.find_last_of("/\\");
    if (at == std::string::npos) return "";
    return at == 0 ? "/" : text.substr(0, at);
}

// The parent of an absolute directory in place; false for the root or a
// directory without a parent.
bool ToParent(char* directory) {
    // The n > 1 bound keeps the root's only '/'. Repeated calls take "/a/b/" to "/a", then to "/",
    // and then return false.
    size_t n = std::strlen(directory);
    while (n > 1 && directory[n - 1] == '/') --n;
    directory[n] = '\0';
    char* last = n > 1 ? std::strrchr(directory, '/') : nullptr;
    if (!last) return false;
    // The last separator is the leading one, so it stays and the parent is "/" instead of an empty
    // text.
    if (last == directory)
        directory[1] = '\0';
    else
        *last = '\0';
    return true;
}

// The scene's directory made absolute; false when the scene path has none.
bool SceneDirectory(const char* scenePath, char* out) {
    std::string text = DirectoryOf(scenePath);
    // The empty case must stop here, because ResolveDirectory would turn an empty text into the
    // project directory.
    return !text.empty() && ResolveDirectory(text.c_str(), out);
}

// A stored path that names a drive (X:) or a network share (two equal
// separators): only its bare name is tried under a search path.
bool NamesDriveOrShare(const char* stored) {
    // isalpha is undefined for negative values, which a plain char above 127 may have. With an
    // empty text neither test goes on to read stored[1].
    unsigned char c = static_cast<unsigned char>(stored[0]);
    if (std::isalpha(c) && stored[1] == ':') return true;
    return IsPathSeparator(stored[0]) && stored[1] == stored[0];
}

// Clamps a count from the host's globals to the slots of its array: a negative one reads as 0, one
// above the limit as the limit.
int32_t Held(int32_t count, int32_t limit) { return count < 0 ? 0 : (count > limit ? limit : count); }

}  // namespace

// Between calls of AbortAtFourthMiss the counters run from 0 to 3, since it sets them back at the
// fourth miss.
int32_t gFileScanMisses = 0;
int32_t gObjectSearchMisses = 0;

void RememberLoadDirectories() {
    if (!gHost || !fglob) return;
    std::snprintf(fglob->LastLoadDir, sizeof fglob->LastLoadDir, "%s", gHost->ProjectDirectory);
    // An empty ScenePath is what marks a scene as untitled.
    if (!gHost->ScenePath[0])
        std::snprintf(fglob->LastSaveDir, sizeof fglob->LastSaveDir, "%s", gHost->ProjectDirectory);
}

// The directory must not point into gHost->ProjectDirectory, which is written while it is read;
// the callers here pass their own buffers.
void AdoptDirectory(const char* directory) {
    if (!gHost) return;
    char previous[kPathSize];
    // The old directory is saved before it is overwritten, because ProjectDirectoryChanged is
    // handed it.
    std::snprintf(previous, sizeof previous, "%s", gHost->ProjectDirectory);
    std::snprintf(gHost->ProjectDirectory, sizeof gHost->ProjectDirectory, "%s", directory);
    if (InterfaceActive()) ProjectDirectoryChanged(previous);
    // This and the next call read gHost->ProjectDirectory, so they have to come after the new
    // value is stored.
    RememberLoadDirectories();
    ReturnToProjectDirectory();
    ShowProjectDirectoryField();
}

void AddProjectDirectoryLine(const char* directory) {
    if (!gHost) return;
    char line[kPathSize + 64];
    std::snprintf(line, sizeof line, kFileScanText.ProjectSet, directory);
    InfoHistoryAddLine(gHost->InfoHistoryList, line, 2, 0);
}

void BareName(const char* path, char* out) {
    // "C:part.x" gives "part.x". A path ending in a separator gives an empty name, which TryText
    // then refuses.
    std::string text = path ? path : "";
    size_t at = text.find_last_of("/\\:");
    if (!CopyWhole(out, at == std::string::npos ? text : text.substr(at + 1))) out[0] = '\0';
}

bool TryIn(Probe& probe, const char* directory, const char* stored, Hit& hit) {
    return TryText(probe, directory, StoredForm(stored), stored, hit);
}

bool TryBareThenStored(Probe& probe, const char* directory, const char* stored, Hit& hit) {
    char bare[kPathSize];
    BareName(stored, bare);
    // A file with the bare name directly in the directory wins over one at the stored subpath,
    // which is tried only if the first fails.
    return TryText(probe, directory, bare, bare, hit) || TryIn(probe, directory, stored, hit);
}

// Unlike the steps that adopt, a hit here leaves the project directory as it was.
bool SearchDirectories(Probe& probe, const char* stored, Route route, Hit& hit) {
    if (!gHost || !fglob || !stored) return false;
    auto inDirectory = [&](const std::string& text, bool resolved) {
        char directory[kPathSize];
        // ProjectAnchor's text is already absolute and is only copied; listed directories are
        // resolved against the project directory first. One that does not fit counts as a miss and
        // the next is tried.
        if (!(resolved ? CopyWhole(directory, text) : ResolveDirectory(text.c_str(), directory))) return false;
        SetCurDir(directory);
        return TryDroppingComponents(probe, directory, stored, hit);
    };
    bool found = false;
    if (route == Route::LaterMisses)
        for (int32_t i = 0; !found && i < Held(fglob->SearchPathCount, SEARCH_PATH_SLOTS); ++i)
            found = inDirectory(Field(fglob->SearchPaths[i], kPathSize), false);
    for (int32_t i = 0; !found && fglob->AlternateDirs && i < Held(fglob->AlternateDirCount, ALTERNATE_DIR_SLOTS); ++i)
        if (const char* alternate = fglob->AlternateDirs[i]) found = inDirectory(alternate, false);
    // The project directory comes last, so a match under a search path or an alternate directory
    // takes precedence.
    if (!found && route == Route::LaterMisses) found = inDirectory(ProjectAnchor(), true);
    if (!found) return false;
    RememberLoadDirectories();
    ReturnToProjectDirectory();
    return true;
}

// For the scene "/p/shots/s.qys" and the stored "obj/a.x" the candidates are "/p/shots/obj/a.x",
// "/p/obj/a.x" and "/obj/a.x".
bool WalkSceneParents(Probe& probe, const char* scenePath, const char* stored, Hit& hit) {
    char directory[kPathSize];
    if (stored && SceneDirectory(scenePath, directory)) {
        const std::string r = StoredForm(stored);
        for (int i = 0; i < kParentLimit; ++i) {
            SetCurDir(directory);
            if (TryText(probe, directory, r, stored, hit)) {
                AdoptDirectory(directory);
                AddProjectDirectoryLine(directory);
                return true;
            }
            if (!ToParent(directory)) break;
        }
    }
    // The walk moved the current directory along with it, so a miss has to put it back; on a hit
    // AdoptDirectory has done so.
    ReturnToProjectDirectory();
    return false;
}

// Only the bare name is tried, without going up to parents, and a hit adds no history line.
bool TrySceneFolder(Probe& probe, const char* scenePath, const char* stored, Hit& hit) {
    char directory[kPathSize];
    if (stored && SceneDirectory(scenePath, directory)) {
        SetCurDir(directory);
        char bare[kPathSize];
        BareName(stored, bare);
        if (TryText(probe, directory, bare, bare, hit)) {
            AdoptDirectory(directory);
            return true;
        }
    }
    ReturnToProjectDirectory();
    return false;
}

bool TrySearchPaths(Probe& probe, const char* stored, Hit& hit) {
    if (stored && fglob) {
        char bare[kPathSize];
        BareName(stored, bare);
        // With "C:/lib/a.x" only "a.x" is looked for under each search path.
        const bool bareOnly = NamesDriveOrShare(stored);
        for (int32_t i = 0; i < Held(fglob->SearchPathCount, SEARCH_PATH_SLOTS); ++i) {
            char directory[kPathSize];
            // Relative search paths count from the project directory, which stays the same through
            // the loop because adopting ends it at once.
            if (!ResolveDirectory(Field(fglob->SearchPaths[i], kPathSize).c_str(), directory)) continue;
            SetCurDir(directory);
            if (TryText(probe, directory, bare, bare, hit) || (!bareOnly && TryIn(probe, directory, stored, hit))) {
                AdoptDirectory(directory);
                AddProjectDirectoryLine(directory);
                return true;
            }
        }
    }
    ReturnToProjectDirectory();
    return false;
}

bool ChooseProjectDirectory() {
    if (!gHost) return false;
    char selection[kPathSize];
    char name[kRequesterNameSize];
    char chosen[kPathSize] = "";
    std::snprintf(selection, sizeof selection, "%s", kFileScanText.NoName);
    std::snprintf(name, sizeof name, "%s", kFileScanText.NoName);
    // The placeholder name lets the requester be confirmed without a real file, as the result is
    // taken from the directory it returns.
    if (!QY_FileRequest(selection, sizeof selection, name, sizeof name, chosen, gHost->ProjectDirectory,
                        kFileScanText.SelectProject, 0, FILE_REQUEST_OPEN, nullptr))
        return false;
    // A file in the root leaves the requester's directory empty.
    if (!chosen[0] && IsPathSeparator(selection[0])) std::snprintf(chosen, sizeof chosen, "/");
    char directory[kPathSize];
    // A relative choice is resolved against the old project directory, so this must precede
    // AdoptDirectory.
    if (!ResolveDirectory(chosen, directory)) return false;
    AdoptDirectory(directory);
    return true;
}

// With the counter at 3 the next miss makes 4: it goes back to 0 and the question appears. The
// first three misses return false, and after a "no" another four are needed.
bool AbortAtFourthMiss(int32_t& counter, const char* first, const char* second) {
    if (++counter % 4 != 0) return false;
    counter = 0;
    if (!InterfaceActive()) return true;
    return ConfirmMessage(CONFIRM_QUESTION, 2, first, second) != 0;
}

bool PickAlternate(Probe& probe, const AlternateTexts& texts, const char* stored, Hit& hit) {
    // Without an interface nobody can answer, so there is no alternate to pick.
    if (!InterfaceActive() || !fglob || !stored) return false;
    if (!ConfirmMessage(CONFIRM_QUESTION, 3, texts.Question, stored, texts.Ask)) return false;
    char bare[kPathSize];
    BareName(stored, bare);
    // A choice that is too long or that the probe rejects opens the requester again; only
    // cancelling leaves the loop without a file.
    for (;;) {
        char selection[kPathSize];
        char name[kRequesterNameSize];
        char directory[kPathSize];
        std::snprintf(selection, sizeof selection, "%s", kFileScanText.NoName);
        // The requester's name is only a suggestion: a long one is cut to fit.
        size_t n = strnlen(bare, sizeof name - 1);
        std::memcpy(name, bare, n);
        name[n] = '\0';
        if (!QY_FileRequest(selection, sizeof selection, name, sizeof name, directory, fglob->LastAlternateDir,
                            texts.Title, 0, FILE_REQUEST_OPEN, nullptr)) {
            ReturnToProjectDirectory();
            return false;
        }
        char chosen[kPathSize];
        // The length is checked before the path is extracted, because chosen holds only kPathSize
        // bytes.
        int64_t length = MultiSelectPathLength(selection, 0);
        if (length < 0 || length >= static_cast<int64_t>(kPathSize) || !GetMultiSelectPath(selection, chosen, 0))
            continue;
        if (GetAbsolutePath(hit.Candidate, chosen) && probe.Try(hit.Candidate)) {
            CopyWhole(hit.Tried, chosen);
            // The directory is taken from the absolute candidate, not from the requester's own
            // output.
            CopyWhole(hit.Directory, DirectoryOf(hit.Candidate));
            return true;
        }
    }
}

void RememberAlternateDirectory(char** dirs, int32_t* count, const char* directory) {
    // The array must have ALTERNATE_DIR_SLOTS entries. A full list or a negative count leaves it
    // unchanged, and duplicates are not looked for.
    if (!dirs || !count || *count < 0 || *count >= ALTERNATE_DIR_SLOTS) return;
    char* copy = HostStrDup(directory);
    if (!copy) {
        ReportOutOfMemory();
        return;
    }
    // The list keeps the copy, and the count rises only once the copy exists, so a failed
    // allocation leaves no NULL entry.
    dirs[(*count)++] = copy;
}

}  // namespace search

// Both searches start a fresh run of four misses.
void ResetSearchCounters() {
    search::gFileScanMisses = 0;
    search::gObjectSearchMisses = 0;
}
