// Clear Scene: the scene emptied, with the modes told before and after, and
// the default scene of the installation loaded after the Clear command.
#include <cstdio>
#include <string>
#include <vector>
#include "files/loading.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "util/messages.h"

namespace {

constexpr struct {
    const char* Lost = "All unsaved data will be lost";
    const char* Sure = "Are you sure you want to clear the scene?";
    const char* Camera = "Camera";
    // Ends in a separator, so a file name can be appended directly.
    const char* ScenesFolder = "defaults/scenes/";
    const char* Modules = "modules";
    const char* SceneSuffix = ".qys";
} kText;

constexpr int32_t kLastFrame = 60;
constexpr uint64_t kRefreshCleared = 0x180020;
constexpr uint64_t kRefreshAnswer = 0xC000;
constexpr uint64_t kRefreshEnd = 0x20000;
constexpr uint64_t kDefaultSceneFlags = 0x20002;
constexpr uint64_t kRefreshDefaultScene = 0x200020;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// dir '/' (no doubled separator; an empty dir stays empty).
std::string Folder(const std::string& dir) {
    if (dir.empty() || IsSeparator(dir.back())) return dir;
    return dir + "/";
}

// The first regular scene file of the folder, by byte order of names.
bool FirstScene(const std::string& folder, std::string& name) {
    std::vector<std::string> names = platform::ListFiles(folder.empty() ? "." : folder, kText.SceneSuffix);
    if (names.empty()) return false;
    name = names.front();
    return true;
}

}  // namespace

// Returns 1 once the scene is cleared, 0 without a host or when the user refuses.
// CLEAR_KEEP_CAMERA wins over CLEAR_ALL when both are set. The host pointers and functions used
// here may be unbound, so each is tested before use.
int32_t ClearScene(uint32_t flags) {
    if (!gHost) return 0;
    // A refusal changes nothing, the item being edited included.
    if (!(flags & CLEAR_NO_QUESTION) && !ConfirmMessage(CONFIRM_QUESTION, 2, kText.Lost, kText.Sure)) return 0;
    const int32_t answer = 1;
    if (iEdit_Object) *iEdit_Object = 0;
    if (AbortRender) AbortRender(0, 1);
    if (re_render) *re_render = 0;
    ChangeWindowTitle(nullptr);
    // Sent before anything is released, so modes can still reach the old variables and objects.
    NotifyAllModes(nullptr, SLOT_MODE_MESSAGES, MODE_CLEAR_SCENE_BEGIN);
    // Raised after the begin message and lowered before the end message, so it covers the
    // releases, the resets and the interface refreshes between them.
    if (fglob) fglob->ClearSceneActive = 1;
    ReleaseVariables();
    gHost->ExpressionCount = 0;
    if (flags & CLEAR_KEEP_CAMERA) {
        if (FreeLWObjects) FreeLWObjects(&gHost->ObjectRoot, 0);
        gHost->CameraCount = 1;
    } else if (flags & CLEAR_ALL) {
        if (FreeLWObjects) FreeLWObjects(&gHost->ObjectRoot, 1);
        gHost->CameraCount = 0;
        gHost->DefaultCamera = nullptr;  // freed with everything else
    }
    gHost->ScenePath[0] = '\0';
    if (iIn) *iIn = 0;
    if (iCurrent) *iCurrent = 0;
    if (iOut) *iOut = kLastFrame;
    gHost->ObjectCount = 0;
    gHost->NullCount = 0;
    // The geometry totals go with the objects freed (no camera has any).
    if (flags & (CLEAR_KEEP_CAMERA | CLEAR_ALL)) {
        gHost->PointTotal = 0;
        gHost->PolygonTotal = 0;
    }
    // A camera is added only after a full clear; keeping the old camera rules it out, as
    // CameraCount is already 1 then.
    if ((flags & CLEAR_ADD_CAMERA) && (flags & CLEAR_ALL) && !(flags & CLEAR_KEEP_CAMERA)) {
        // The add call receives the address of the chain's head, so the new camera becomes the
        // first object. It is tried only when the head is empty, and the head is read again
        // afterwards in case nothing was stored.
        auto** first = reinterpret_cast<ObjectRecord**>(&gHost->ObjectRoot.Next);
        if (!*first && QY_ObjectCameraAdd(first) && *first) {
            ObjectRecord* camera = *first;
            QY_ObjectRename(camera, kText.Camera);
            if (iAppearance_Flag) camera->Appearance = static_cast<uint8_t>(*iAppearance_Flag);
            // CameraCount was set to 0 by the full clear above, so it becomes 1 here.
            ++gHost->CameraCount;
            ++gHost->ItemCount;
            gHost->DefaultCamera = camera;
        }
    }
    // The clock and the frame range are reset before the refreshes, so whatever these redraw reads
    // the cleared values.
    if (dAnim_Clock) *dAnim_Clock = 0.0;
    RefreshInterface(kRefreshCleared);
    RefreshInterface(static_cast<uint64_t>(answer) | kRefreshAnswer);
    RefreshInterface(kRefreshEnd);
    if (fglob) fglob->ClearSceneActive = 0;
    NotifyAllModes(nullptr, SLOT_MODE_MESSAGES, MODE_CLEAR_SCENE_END);
    gHost->ClearedBySceneClear[0] = 0;
    gHost->ClearedBySceneClear[1] = 0;
    gHost->SceneSlotIndex = 0;
    return answer;
}

int64_t CorvaneClearScene() {
    // The first clear asks the user and keeps a camera; a refusal gives 0 and skips the default
    // scene. If a default scene is found, LoadDefaultScene clears again without asking, this time
    // removing the camera too.
    if (ClearScene(CLEAR_KEEP_CAMERA) == 1) LoadDefaultScene();
    return 1;
}

void LoadDefaultScene() {
    if (!gHost) return;
    // The three names are looked up again before use, so the history flag must be read after this
    // point.
    RebindName("iLoad_History");
    RebindName("SceneLoadCorvane");
    RebindName("UpdateQYInterface");
    const int32_t kept = iLoad_History ? *iLoad_History : 0;
    std::string folder = Folder(std::string(gHost->BaseDirectory));
    std::string name;
    if (!FirstScene(folder + kText.ScenesFolder, name)) {
        // Second choice when the base directory has no scene: an application directory of "/a"
        // gives "/a/modules/", searched in "/a/modules/defaults/scenes/". If that is empty too,
        // the function returns before clearing anything.
        folder = Folder(Folder(std::string(gHost->ApplicationDirectory)) + kText.Modules);
        if (!FirstScene(folder + kText.ScenesFolder, name)) return;
    }
    ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
    std::string path = folder + kText.ScenesFolder + name;
    // A cut path would name another file.
    if (path.size() >= MODE_PATH_SIZE) return;
    // The history flag is zero only during the load and the refresh; the value saved in kept is
    // put back afterwards.
    if (iLoad_History) *iLoad_History = 0;
    if (SceneLoadCorvane) SceneLoadCorvane(path.c_str(), kDefaultSceneFlags, 0);
    RefreshInterface(kRefreshDefaultScene);
    if (iLoad_History) *iLoad_History = kept;
}
