// The referenced-file search: FileScan with its automatic project-directory
// scan, the alternate file, and the look-up among the alternate directories.
#include <cstdio>
#include <cstring>
#include "expr/eval_support.h"
#include "files/file_scan_text.h"
#include "files/loading.h"
#include "files/search.h"
#include "files/search_steps.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "platform/file_search.h"
#include "util/messages.h"

namespace {

using search::Hit;
using search::kFileScanText;

// The file search system is fetched anew at each Try, so a probe holds no state of its own and
// each step can make a fresh one.
class OpenProbe final : public search::Probe {
public:
    bool Try(const char* candidate) override { return platform::CurrentFileSearchSystem().OpensForReading(candidate); }
};

// out = the full path of what opened; 1.
int32_t Found(char* out, const Hit& hit) {
    GetAbsolutePath(out, hit.Candidate);
    return 1;
}

// The steps of the automatic scan.
int32_t ScanParentDirectories(char* out, const char* scenePath, const char* stored) {
    OpenProbe probe;
    Hit hit;
    // The step reports through hit and leaves out alone on a miss, so ScanProjectDirectory can
    // hand the same buffer to the next step.
    return search::WalkSceneParents(probe, scenePath, stored, hit) ? Found(out, hit) : 0;
}

int32_t ScanSceneDirectory(char* out, const char* scenePath, const char* stored) {
    OpenProbe probe;
    Hit hit;
    return search::TrySceneFolder(probe, scenePath, stored, hit) ? Found(out, hit) : 0;
}

int32_t ScanSearchPaths(char* out, const char* stored) {
    OpenProbe probe;
    Hit hit;
    return search::TrySearchPaths(probe, stored, hit) ? Found(out, hit) : 0;
}

// What the question about changing the project directory led to.
enum class Asked { Found, NotFound, Again };

// Refusing the question leads to the alternate file and ends the scan either way, with out emptied
// if none was chosen. Agreeing leads to the directory chooser, and Again asks the caller for
// another round.
Asked AskForProjectDirectory(char* out, const char* stored) {
    if (!ConfirmMessage(CONFIRM_QUESTION, 3, kFileScanText.ScanFailed, stored, kFileScanText.ChangeProject)) {
        if (LoadAlternateFile(out, stored, 0, fglob->AlternateDirs, &fglob->AlternateDirCount)) return Asked::Found;
        out[0] = '\0';
        return Asked::NotFound;
    }
    // A cancelled chooser also gives Again: the scan is repeated and the question returns.
    // NotFound is reached only by refusing the question.
    if (!search::ChooseProjectDirectory()) return Asked::Again;
    OpenProbe probe;
    Hit hit;
    // The anchor is read after the choice, so this test runs before a whole new scan is started.
    if (!search::TryBareThenStored(probe, search::ProjectAnchor().c_str(), stored, hit)) return Asked::Again;
    Found(out, hit);
    return Asked::Found;
}

// Runs again while the user agrees to change the project directory and the
// file is still missing.
int32_t ScanProjectDirectory(char* out, const char* scenePath, const char* stored) {
    // The number of rounds has no limit; a hit, an alternate file or a refusal ends them.
    for (;;) {
        // The steps run from left to right and stop at the first hit, so a file near the scene
        // wins over one of the same name in the search paths.
        if (ScanParentDirectories(out, scenePath, stored) || ScanSceneDirectory(out, scenePath, stored) ||
            ScanSearchPaths(out, stored))
            return 1;
        switch (AskForProjectDirectory(out, stored)) {
        case Asked::Found: return 1;
        case Asked::NotFound: return 0;
        // This break leaves only the switch; the loop then starts the next round.
        case Asked::Again: break;
        }
    }
}

}  // namespace

// A result of 1 does not prove that a file was opened: a null stored name gives 1 with an empty
// out, so callers must look at the text too.
int32_t FileScan(char* out, int32_t* firstMiss, const char* scenePath, const char* stored, int64_t) {
    if (!out) return 0;
    if (!stored) {
        out[0] = '\0';
        return 1;
    }
    // A stored name equal to the host's name is handed back unchanged, neither searched for nor
    // made absolute.
    if (corvane_host_name && std::strcmp(stored, corvane_host_name) == 0) {
        std::snprintf(out, search::kPathSize, "%s", stored);
        return 1;
    }
    // Emptied before the checks below, so the early returns of 0 leave a valid empty string.
    out[0] = '\0';
    if (!gHost || !fglob) return 0;
    OpenProbe probe;
    Hit hit;
    // As given, relative to the project directory.
    if (search::TryIn(probe, search::ProjectAnchor().c_str(), stored, hit)) {
        Found(out, hit);
        search::RememberLoadDirectories();
        search::ReturnToProjectDirectory();
        return 1;
    }
    // The caller owns this flag, which limits the scan to one miss. With *firstMiss at 0 the first
    // missing file sets it to 1 and may scan; the next one goes straight to SearchDirectories, as
    // does a null pointer.
    if (firstMiss && *firstMiss == 0) {
        *firstMiss = 1;
        // Without an active interface, or with AutoProjectScan set, the scan starts unasked.
        const bool ask = fglob->AutoProjectScan == 0 && InterfaceActive();
        if (!ask || ConfirmMessage(CONFIRM_QUESTION, 3, kFileScanText.FirstMiss, kFileScanText.Initiating,
                                   kFileScanText.CancelHint))
            return ScanProjectDirectory(out, scenePath, stored);
        // Reached when the scan was declined. If no directory is chosen or the file is not there
        // either, the search goes on as for a later miss.
        if (search::ChooseProjectDirectory() && search::TryIn(probe, search::ProjectAnchor().c_str(), stored, hit)) {
            Found(out, hit);
            search::RememberLoadDirectories();
            return 1;
        }
    }
    if (search::SearchDirectories(probe, stored, search::Route::LaterMisses, hit)) return Found(out, hit);
    search::ReturnToProjectDirectory();
    // The miss counter outlives this call. A true result ends the search before an alternate file
    // is offered, with out still empty.
    if (search::AbortAtFourthMiss(search::gFileScanMisses, kFileScanText.MultipleMissing, kFileScanText.AbortLoad)) return 0;
    if (LoadAlternateFile(out, stored, 0, fglob->AlternateDirs, &fglob->AlternateDirCount)) return 1;
    out[0] = '\0';
    return 0;
}

int32_t LoadAlternateFile(char* out, const char* stored, int64_t, char** dirs, int32_t* count) {
    OpenProbe probe;
    Hit hit;
    const search::AlternateTexts texts{kFileScanText.FileNotFound, kFileScanText.AskAlternate,
                                       kFileScanText.SelectAlternate};
    // On failure out is not written, so callers that need an empty string set it themselves.
    if (!out || !search::PickAlternate(probe, texts, stored, hit)) return 0;
    Found(out, hit);
    // The file was found: a directory that cannot be remembered loses nothing.
    search::RememberAlternateDirectory(dirs, count, hit.Directory);
    ShowProjectDirectoryField();
    search::ReturnToProjectDirectory();
    return 1;
}

int32_t SearchTempPaths(char* out, const char* stored) {
    if (!out) return 0;
    out[0] = '\0';
    // Without alternate directories there is nothing to look through, and out is already empty.
    if (!stored || !gHost || !fglob || !fglob->AlternateDirs || fglob->AlternateDirCount <= 0) return 0;
    OpenProbe probe;
    Hit hit;
    if (search::SearchDirectories(probe, stored, search::Route::AlternatesOnly, hit)) return Found(out, hit);
    search::ReturnToProjectDirectory();
    return 0;
}
