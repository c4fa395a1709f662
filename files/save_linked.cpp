// Linked scenes: a scene file and, beside it under the same name, a
// LightWave 5.5 or 6.5 scene that refers to it, written by the host after
// the Motion Plugin Addition question; and Save Motion.
#include <cstdio>
#include <cstring>
#include "expr/eval_support.h"
#include "files/save_support.h"
#include "files/saving.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "ui/dialogs.h"
#include "util/messages.h"

namespace {

constexpr struct {
    const char* LinkedTitle = "Save Linked Scene Files";
    const char* LinkedAsTitle = "Save Linked Scene Files As...";
    const char* MotionTitle = "Save corvane Motion File";
    const char* LinkedFilter = "corvane & LW Scenes (*.qys,*.lws)\0*.qys;*.lws\0";
    const char* MotionFilter = "corvane Motion (*.qym)\0*.qym\0";
    const char* Auto[4] = {"Auto linked scene saving currently not available.",
                           "Please select either 5.5 or 6.5 from the",
                           "'File->Options->Save Linked Scenes As' control and then",
                           "save your scene.  This option will be saved to the config file."};
    const char* MissingFirst = "Linked Scene Export Module Not Available.";
    const char* MissingSecond = "Could Not Write Scene File.";
    const char* SceneNotWritten = "Could Not Write Scene File.";
    const char* ChosenNotWritten = "Could Not Write Linked corvane Scene File.";
    const char* LightWaveNotWritten = "Could Not Write Linked LightWave Scene File.";
    const char* LightWave6NotWritten = "Could Not Write Linked LightWave 6 Scene File.";
    const char* UnknownType = "Unrecognized Linked Scene Type.";
    const char* MotionNotWritten = "Could Not Write Motion File.";
    const char* Scene = ".qys";
    const char* LightWave = ".lws";
} kText;

enum LinkedType : uint32_t { LINKED_AUTO = 0, LINKED_LIGHTWAVE_55 = 1, LINKED_LIGHTWAVE_65 = 2 };

// Steps 1 and 2 of both linked saves: false when the save cannot go on.
bool LinkedSaveAvailable() {
    if (!fglob || !gHost) return false;
    if (fglob->LinkedLWSceneSaveType == LINKED_AUTO) {
        ConfirmMessage(CONFIRM_INFO, 4, kText.Auto[0], kText.Auto[1], kText.Auto[2], kText.Auto[3]);
        return false;
    }
    if (!SceneSaveOrvo || !SceneSaveLinkedLightWave || !SceneSaveLinkedLightWave6) {
        ConfirmMessage(CONFIRM_ERROR, 2, kText.MissingFirst, kText.MissingSecond);
        return false;
    }
    return true;
}

// The Motion Plugin Addition question: false when it was cancelled.
bool MotionQuery() {
    if (!fglob->LinkedMotionQuery || !InterfaceActive()) return true;
    return MotionPluginAdditionDialog() != 0;
}

// The LightWave scene beside the written scene.
int64_t WriteLightWave(const char* lightWave, const char* scene, uint32_t word) {
    switch (fglob->LinkedLWSceneSaveType) {
    case LINKED_LIGHTWAVE_55:
        return SceneSaveLinkedLightWave(lightWave, scene, word) ? 1 : SaveFailure(kText.LightWaveNotWritten);
    case LINKED_LIGHTWAVE_65:
        return SceneSaveLinkedLightWave6(lightWave, scene, word) ? 1 : SaveFailure(kText.LightWave6NotWritten);
    default: return SaveFailure(kText.UnknownType);
    }
}

bool LightWavePath(char* out, size_t size, const char* scene) {
    std::snprintf(out, size, "%s", scene);
    return ForceLinkedExtension(out, size, true);
}

// Steps 4.3 to 4.5 on the chosen path.
int64_t SaveChosen(const char* chosen, uint32_t word) {
    char scene[kSavePathSize];
    char lightWave[kSavePathSize];
    std::snprintf(scene, sizeof scene, "%s", chosen);
    if (!ForceLinkedExtension(scene, sizeof scene, false) || !LightWavePath(lightWave, sizeof lightWave, scene))
        return SaveFailure(kText.ChosenNotWritten);
    // The requester asked only about the typed path.
    if (!MayWriteForcedPath(chosen, scene) || !MayWriteForcedPath(chosen, lightWave))
        return 0;
    char name[kSaveNameSize];
    SplitSavePath(scene, name, sizeof name, fglob->LastLinkedSceneDir);
    SetScenePath(scene);
    if (!SceneSaveOrvo(scene, 0, 0, 0)) return SaveFailure(kText.ChosenNotWritten);
    return WriteLightWave(lightWave, scene, word);
}

// The requester, then the chosen path saved.
int64_t RequestAndSave(const char* title, char* name, char* directory, uint32_t word) {
    char chosen[kSavePathSize];
    SaveRequest request = RequestSavePath(title, kText.LinkedFilter, name, directory, chosen);
    if (request == SaveRequest::Cancelled) return 0;
    if (request == SaveRequest::TooLong) return SaveFailure(kText.ChosenNotWritten);
    return SaveChosen(chosen, word);
}

// Step 3: the current path. A project path is saved as the scene beside
// it, never over the project file.
int64_t SaveCurrent(uint32_t word) {
    char scene[kSavePathSize];
    char lightWave[kSavePathSize];
    std::snprintf(scene, sizeof scene, "%s", gHost->ScenePath);
    const size_t length = std::strlen(scene);
    const bool sceneFile = length >= 4 && std::strcmp(scene + length - 4, kText.Scene) == 0;
    if ((!sceneFile && !ForceSaveExtension(scene, sizeof scene, SAVE_KIND_SCENE)) ||
        !LightWavePath(lightWave, sizeof lightWave, scene))
        return SaveFailure(kText.SceneNotWritten);
    if (!MotionQuery()) return 0;
    Overwrite answer = AskOverwrite(scene);
    if (answer == Overwrite::CannotAsk) return 0;
    if (answer == Overwrite::No) return 1;
    // The LightWave scene of that name may be another file (the one the
    // scene was made from): asked about as well before anything is written.
    if (FileExists(lightWave) && AskOverwrite(lightWave) == Overwrite::No) return 1;
    if (!SceneSaveOrvo(scene, 0, 0, 0)) return SaveFailure(kText.SceneNotWritten);
    return WriteLightWave(lightWave, scene, word);
}

}  // namespace

bool ForceLinkedExtension(char* text, size_t size, bool lightWave) {
    return lightWave ? ForceExtension(text, size, kText.LightWave, kText.Scene, false)
                     : ForceExtension(text, size, kText.Scene, kText.LightWave, false);
}

int64_t CorvaneSaveLinkedScene(uint32_t word) {
    if (!LinkedSaveAvailable()) return 0;
    if (gHost->ScenePath[0]) return SaveCurrent(word);
    if (!MotionQuery()) return 0;
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    return RequestAndSave(kText.LinkedTitle, name, directory, word);
}

int64_t CorvaneSaveLinkedSceneAs(uint32_t word) {
    if (!LinkedSaveAvailable()) return 0;
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    if (gHost->ScenePath[0])
        SplitSavePath(gHost->ScenePath, name, sizeof name, directory);
    else
        std::snprintf(directory, sizeof directory, "%s", fglob->LastLinkedSceneDir);
    if (!MotionQuery()) return 0;
    return RequestAndSave(kText.LinkedAsTitle, name, directory, word);
}

int64_t CorvaneSaveMotion() {
    if (!MotionSaveOrvo) return SaveFailure(kText.MotionNotWritten);
    ObjectRecord* record = SelectedItemRecord();
    if (!record) return 0;
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    char chosen[kSavePathSize];
    SaveRequest request = RequestSavePath(kText.MotionTitle, kText.MotionFilter, name, directory, chosen);
    if (request == SaveRequest::Cancelled) return 0;
    if (request == SaveRequest::TooLong) return SaveFailure(kText.MotionNotWritten);
    if (fglob) std::snprintf(fglob->LastMotionDir, sizeof fglob->LastMotionDir, "%s", directory);
    // The name as typed: no extension is forced.
    return MotionSaveOrvo(chosen, record, &record->Motion) ? 1 : SaveFailure(kText.MotionNotWritten);
}
