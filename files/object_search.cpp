// The missing-object search: ObjectSearch tries each candidate by loading
// it as the object (with the wanted layer), keeps the object's stored path
// and the server's counts up to date, and makes a Null placeholder of an
// object that stays missing.
#include <cstdio>
#include <cstring>
#include "expr/eval_support.h"
#include "files/loading.h"
#include "files/search.h"
#include "files/search_steps.h"
#include "host/geometry.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"
#include "util/messages.h"

namespace {

using search::Hit;

constexpr struct {
    const char* FirstMiss = "Object not found within the current Project directory.";
    const char* Initiating = "Initiating automatic project directory scan.";
    const char* CancelHint = "(Hitting 'Cancel' will allow you to set the project directory manually)";
    const char* ScanFailed = "Project directory scan could not find object:.";
    const char* ChangeProject = "Would you like to change the Project Directory?";
    const char* MultipleMissing = "Multiple objects not found";
    const char* AbortLoad = "Do you want to abort scene loading";
    const char* ObjectNotFound = "Object Not Found";
    const char* AskAlternate = "Do you want to load an alternate object?";
    const char* SelectAlternate = "Select Alternate Object";
    const char* NullTool = "Null";
} kText;

// What one search works on.
struct Search {
    // Address of the caller's record pointer, read again after each load or add, because either
    // call is handed this address.
    ObjectRecord** Object;
    const char* Stored;
    SceneLoadCounts* Counts;
    int32_t Layer;
};

// Lets the search helpers test a path by really loading it. A successful Try therefore leaves the
// object already loaded, and the code after a hit only has paths and counts to put right.
class LoadProbe final : public search::Probe {
public:
    explicit LoadProbe(const Search& s) : s_(s) {}
    bool Try(const char* candidate) override {
        return QY_ObjectLoadLayer(s_.Object, candidate, 0, 0, LayerFileIndex(candidate, s_.Layer)) != 0;
    }

private:
    const Search& s_;
};

// How a step that found the object sets its stored path when paths are
// not kept absolute.
enum class StoredPath { AsGiven, AsLoaded, Stripped };

void SetStoredPath(ObjectRecord* object, StoredPath row, const Hit& hit) {
    if (!object || !fglob) return;
    char text[search::kPathSize];
    // Either setting overrides the row: the candidate that loaded is made absolute and stored,
    // even where the step asked for AsLoaded.
    if (fglob->UseAbsolutePaths == 1 || fglob->ConvertAbsPath == 1) {
        GetAbsolutePath(text, hit.Candidate);
        QY_ObjectRenamePath(object, text);
        return;
    }
    switch (row) {
    case StoredPath::AsGiven: QY_ObjectRenamePath(object, hit.Tried); break;
    case StoredPath::AsLoaded: break;
    case StoredPath::Stripped:
        if (object->Path) {
            // Works from the path the object holds after the load, not from the hit, so a null
            // path leaves nothing to strip.
            StripContent(text, object->Path, 0);
            QY_ObjectRenamePath(object, text);
        }
        break;
    }
}

// A hit: the stored path, then the counts.
int32_t Loaded(const Search& s, StoredPath row, const Hit& hit) {
    ObjectRecord* object = *s.Object;
    SetStoredPath(object, row, hit);
    if (s.Counts) {
        ++s.Counts->ObjectsFound;
        if (object && object->Geometry) {
            s.Counts->PointsLoaded += object->Geometry->PointCount;
            s.Counts->PolygonsLoaded += object->Geometry->PolygonTotal;
        }
    }
    return 1;
}

// The object stays missing: a Null named after the file, without a path.
void MakePlaceholder(const Search& s) {
    // A record the caller already has is turned into the Null in place. A new one is added only
    // when there is none, and if that fails the function ends before ObjectsMissing is raised.
    if (!*s.Object) {
        if (!QY_ObjectAdd(s.Object, OBJECT_NULL)) return;
        if (InitObjectInfo) InitObjectInfo(*s.Object);
    }
    ObjectRecord* object = *s.Object;
    object->Type = OBJECT_NULL;
    if (s.Counts) ++s.Counts->ObjectsMissing;
    if (SetObjectTool) SetObjectTool(object, kText.NullTool);
    char name[search::kPathSize];
    search::BareName(s.Stored, name);
    QY_ObjectRename(object, name);
    QY_ObjectRenamePath(object, nullptr);
}

// Returns 1 once a picked alternate has loaded. On 0 nothing is counted or renamed here, and the
// caller makes the placeholder. fglob is used without a test because ObjectSearch returns early
// when it is null.
int32_t LoadAlternateObject(const Search& s, char** dirs, int32_t* count) {
    LoadProbe probe(s);
    Hit hit;
    const search::AlternateTexts texts{kText.ObjectNotFound, kText.AskAlternate, kText.SelectAlternate};
    if (!search::PickAlternate(probe, texts, s.Stored, hit)) return 0;
    Loaded(s, StoredPath::Stripped, hit);
    std::snprintf(fglob->LastAlternateDir, sizeof fglob->LastAlternateDir, "%s", hit.Directory);
    // The object was found: a directory that cannot be remembered loses nothing.
    search::RememberAlternateDirectory(dirs, count, hit.Directory);
    ShowProjectDirectoryField();
    search::ReturnToProjectDirectory();
    return 1;
}

// The steps of the automatic scan.
int32_t ProjectScanUpwards(const Search& s, const char* scenePath) {
    LoadProbe probe(s);
    Hit hit;
    return search::WalkSceneParents(probe, scenePath, s.Stored, hit) ? Loaded(s, StoredPath::AsLoaded, hit) : 0;
}

int32_t ProjectScanSceneFolder(const Search& s, const char* scenePath) {
    LoadProbe probe(s);
    Hit hit;
    return search::TrySceneFolder(probe, scenePath, s.Stored, hit) ? Loaded(s, StoredPath::AsLoaded, hit) : 0;
}

int32_t ProjectScanSearchPaths(const Search& s) {
    LoadProbe probe(s);
    Hit hit;
    return search::TrySearchPaths(probe, s.Stored, hit) ? Loaded(s, StoredPath::AsGiven, hit) : 0;
}

// 0 only when the user agreed to change the project directory and the
// object is still missing.
int32_t ProjectDirectoryPrompt(const Search& s) {
    if (ConfirmMessage(CONFIRM_QUESTION, 3, kText.ScanFailed, s.Stored, kText.ChangeProject)) {
        // Backing out of the directory choice returns 0 as well, so ProjectScanObject runs another
        // round and this question comes up again if the object is still not found.
        if (!search::ChooseProjectDirectory()) return 0;
        LoadProbe probe(s);
        Hit hit;
        if (!search::TryBareThenStored(probe, search::ProjectAnchor().c_str(), s.Stored, hit)) return 0;
        return Loaded(s, StoredPath::Stripped, hit);
    }
    // Reached when the user declines. Both outcomes, an alternate loaded or a placeholder tried,
    // return 1 and so end the scan.
    if (!LoadAlternateObject(s, fglob->AlternateDirs, &fglob->AlternateDirCount)) {
        ++search::gObjectSearchMisses;
        MakePlaceholder(s);
    }
    return 1;
}

void ProjectScanObject(const Search& s, const char* scenePath) {
    // The steps run in this order and the first non-zero result ends the loop, as && goes no
    // further after a 0 operand. After a 0 from the prompt the whole round starts again at the
    // scene's parents.
    while (!ProjectScanUpwards(s, scenePath) && !ProjectScanSceneFolder(s, scenePath) && !ProjectScanSearchPaths(s) &&
           !ProjectDirectoryPrompt(s)) {
    }
}

}  // namespace

// Gives 0 for a layer below 1 and when the lookup is not bound, so a load can still be tried
// without it.
int32_t LayerFileIndex(const char* path, int32_t layer) {
    if (layer < 1 || !GetLWO2FileIndexFromLayerIndex) return 0;
    return static_cast<int32_t>(GetLWO2FileIndexFromLayerIndex(path, layer));
}

// Clears the bound function, so the next ObjectSearch that gets past its guards binds the name
// again.
void ForgetLayerIndexLookup() { GetLWO2FileIndexFromLayerIndex = nullptr; }

// Returns 0 only when AbortAtFourthMiss says to abort; a hit, a placeholder and the early exits
// all return 1.
int32_t ObjectSearch(ObjectRecord** object, int32_t* firstMiss, const char* scenePath, const char* stored,
                     SceneLoadCounts* counts, int64_t, int32_t layer) {
    if (!InterfaceActive() || !stored || !object || !gHost || !fglob) return 1;
    if (corvane_host_name && std::strcmp(stored, corvane_host_name) == 0) return 1;
    if (!GetLWO2FileIndexFromLayerIndex) BindLazyName("GetLWO2FileIndexFromLayerIndex");
    const Search s{object, stored, counts, layer};
    LoadProbe probe(s);
    Hit hit;
    // The flag is raised before any question, so the project scan is offered once per flag. A null
    // firstMiss goes straight to the later route.
    if (firstMiss && *firstMiss == 0) {
        *firstMiss = 1;
        if (fglob->AutoProjectScan != 0 ||
            ConfirmMessage(CONFIRM_QUESTION, 3, kText.FirstMiss, kText.Initiating, kText.CancelHint)) {
            ProjectScanObject(s, scenePath);
            return 1;
        }
        // Reached when the scan was declined. A cancelled choice or a failed try does not end the
        // search: it falls through to the directories below.
        if (search::ChooseProjectDirectory() && search::TryIn(probe, search::ProjectAnchor().c_str(), stored, hit)) {
            Loaded(s, StoredPath::AsGiven, hit);
            search::RememberLoadDirectories();
            return 1;
        }
    }
    if (search::SearchDirectories(probe, stored, search::Route::LaterMisses, hit))
        return Loaded(s, StoredPath::Stripped, hit);
    search::ReturnToProjectDirectory();
    // Asked before the alternate question and the placeholder, so an abort comes before either can
    // change the object.
    if (search::AbortAtFourthMiss(search::gObjectSearchMisses, kText.MultipleMissing, kText.AbortLoad)) return 0;
    if (!LoadAlternateObject(s, fglob->AlternateDirs, &fglob->AlternateDirCount)) MakePlaceholder(s);
    return 1;
}
