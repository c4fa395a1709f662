// The six save commands of scenes and projects (Save, Save As, the
// incremental save), the file-exists test and the number split of the
// incremental names.
#include <cstdio>
#include <cstring>
#include "files/save_support.h"
#include "files/saving.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "platform/platform.h"
#include "util/messages.h"

namespace {

using SceneWriter = int64_t (*)(const char* path, int64_t a, int64_t b, int64_t c);

// The per-kind constants.
struct SaveKind {
    // Address of the host's function pointer, not its value: it is read at each save, so binding
    // may happen after this table is built.
    SceneWriter* Operation;   // the bound host operation
    const char* Own;
    // The extension of the other kind, which is replaced by Own: saving "shot.cpj" as a scene
    // gives "shot.qys".
    const char* Other;
    const char* SaveTitle;
    const char* SaveAsTitle;
    const char* Filter;       // description, pattern, end
    const char* IncrementalFormat;
    const char* MissingFirst;
    const char* MissingSecond;
    const char* FailedWrite;
    // Applies only to a numbered file that does not exist yet: Raise for scenes, Reset for
    // projects. Overwriting one raises the counter for both.
    SlotCounter NewIncrementalCounter;
};

// Kind picks by position: scene first, project second.
const SaveKind kKinds[] = {
    {&SceneSaveOrvo, ".qys", ".cpj", "Save corvane Scene File", "Save corvane Scene File As...",
     "corvane Scene (*.qys)\0*.qys\0", "%s%s.qys", "corvane Scene Export Module Not Available.",
     "Could Not Write Scene File.", "Could Not Write Scene File.", SlotCounter::Raise},
    {&SceneSaveProject, ".cpj", ".qys", "Save corvane Project File", "Save corvane Project File As...",
     "corvane Project (*.cpj)\0*.cpj\0", "%s%s.cpj", "corvane Project File Export Module Not Available.",
     "Could Not Write Project File.", "Could Not Write Project File.", SlotCounter::Reset},
};

const SaveKind& Kind(SaveKindId id) { return kKinds[id == SAVE_KIND_PROJECT ? 1 : 0]; }

bool Bound(const SaveKind& kind) {
    if (*kind.Operation) return true;
    ConfirmMessage(CONFIRM_ERROR, 2, kind.MissingFirst, kind.MissingSecond);
    return false;
}

int64_t Fail(const SaveKind& kind) { return SaveFailure(kind.FailedWrite); }

// The host operation with the path: 1, or the failed-write box and 0.
int64_t Write(const SaveKind& kind, const char* path) { return (*kind.Operation)(path, 0, 0, 0) ? 1 : Fail(kind); }

// An existing file: asked, then written into the slot's path with its
// counter raised. A refusal gives 1; no question possible (batch work), 0.
int64_t OverwriteExisting(const SaveKind& kind, const char* path) {
    Overwrite answer = AskOverwrite(path);
    if (answer == Overwrite::CannotAsk) return 0;
    if (answer == Overwrite::No) return 1;
    // The path is set first, because Write is then given gHost->ScenePath rather than the caller's
    // buffer.
    SetScenePath(path);
    RecordSaveSlot(path, SlotCounter::Raise);
    return Write(kind, gHost->ScenePath);
}

const char* LastSaveDir() { return fglob ? fglob->LastSaveDir : ""; }
void SetLastSaveDir(const char* directory) {
    if (fglob) std::snprintf(fglob->LastSaveDir, sizeof fglob->LastSaveDir, "%s", directory);
}

// Only an existing file is saved without the requester. If the current path's file is gone, or
// there is no path, the user picks one, with any old name and directory proposed. Declining the
// overwrite gives 1, cancelling the requester 0.
int64_t Save(SaveKindId id) {
    const SaveKind& kind = Kind(id);
    if (!Bound(kind) || !gHost) return 0;
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    char full[kSavePathSize] = "";
    if (gHost->ScenePath[0]) {
        SplitSavePath(gHost->ScenePath, name, sizeof name, directory);
        // The path is rebuilt with this kind's extension, so saving a scene while "/a/shot.cpj" is
        // current looks for "/a/shot.qys".
        if (!ForceSaveExtension(name, sizeof name, id) || !JoinSavePath(full, sizeof full, directory, name))
            return Fail(kind);
    }
    // Without a current path full is still empty, which FileExists answers with 0.
    if (FileExists(full)) return OverwriteExisting(kind, full);
    char chosen[kSavePathSize];
    SaveRequest request = RequestSavePath(kind.SaveTitle, kind.Filter, name, directory, chosen);
    if (request == SaveRequest::Cancelled) return 0;
    if (request == SaveRequest::TooLong) return Fail(kind);
    char chosenName[kSaveNameSize];
    SplitSavePath(chosen, chosenName, sizeof chosenName, directory);
    SetLastSaveDir(directory);
    // The path as the user gave it: its extension is not forced.
    SetScenePath(chosen);
    if (!Write(kind, chosen)) return 0;
    SetScenePath(chosen);
    RecordSaveSlot(chosen, SlotCounter::Raise);
    return 1;
}

int64_t SaveAs(SaveKindId id) {
    const SaveKind& kind = Kind(id);
    if (!Bound(kind) || !gHost) return 0;
    char name[kSaveNameSize] = "";
    char directory[kSavePathSize] = "";
    if (gHost->ScenePath[0]) {
        SplitSavePath(gHost->ScenePath, name, sizeof name, directory);
        // A name that cannot take its extension is proposed as it is.
        ForceSaveExtension(name, sizeof name, id);
    } else {
        std::snprintf(directory, sizeof directory, "%s", LastSaveDir());
    }
    char chosen[kSavePathSize];
    SaveRequest request = RequestSavePath(kind.SaveAsTitle, kind.Filter, name, directory, chosen);
    if (request == SaveRequest::Cancelled) return 0;
    if (request == SaveRequest::TooLong) return Fail(kind);
    char path[kSavePathSize];
    std::snprintf(path, sizeof path, "%s", chosen);
    char chosenName[kSaveNameSize];
    SplitSavePath(path, chosenName, sizeof chosenName, directory);
    // Forced on the copy only; chosen keeps the typed text, so MayWriteForcedPath can tell whether
    // the name changed and needs its own question.
    if (!ForceSaveExtension(path, sizeof path, id)) return Fail(kind);
    // The requester asked only about the typed path.
    if (!MayWriteForcedPath(chosen, path)) return 0;
    SetLastSaveDir(directory);
    SetScenePath(path);
    RecordSaveSlot(path, SlotCounter::Reset);
    return Write(kind, gHost->ScenePath);
}

// "000%d" below 10, "00%d" below 100, "0%d" below 1,000, "%d" from there:
// at least four digits.
void NumberText(char* out, size_t size, uint64_t number) {
    std::snprintf(out, size, "%04llu", static_cast<unsigned long long>(number));
}

// Splits the current name into stem and number and saves under the next number: "shot0007.qys"
// gives "shot" and 7, then "shot0008.qys". "shot.qys" has no number, counts as 0 and gives
// "shot0001.qys".
int64_t SaveIncrementally(SaveKindId id) {
    const SaveKind& kind = Kind(id);
    if (!Bound(kind) || !gHost) return 0;
    if (!gHost->ScenePath[0]) return SaveAs(id);
    char name[kSavePathSize];
    char directory[kSavePathSize];
    SplitSavePath(gHost->ScenePath, name, sizeof name, directory);
    uint32_t number = 0;
    SplitFileNumber(name, &number);
    char digits[32];
    // Widened before adding 1, so 4294967295 becomes 4294967296 instead of wrapping to 0.
    NumberText(digits, sizeof digits, static_cast<uint64_t>(number) + 1);
    char numbered[kSavePathSize];
    char path[kSavePathSize];
    int n = std::snprintf(numbered, sizeof numbered, kind.IncrementalFormat, name, digits);
    // A cut name would be that of another file, so running out of room fails before anything is
    // asked or written.
    if (n < 0 || static_cast<size_t>(n) >= sizeof numbered || !JoinSavePath(path, sizeof path, directory, numbered))
        return Fail(kind);
    // A number already taken is not skipped: the user is asked to overwrite it.
    if (FileExists(path)) return OverwriteExisting(kind, path);
    char newName[kSaveNameSize];
    SplitSavePath(path, newName, sizeof newName, directory);
    SetLastSaveDir(directory);
    SetScenePath(path);
    RecordSaveSlot(path, kind.NewIncrementalCounter);
    if (!Write(kind, path)) return 0;
    SetScenePath(path);
    return 1;
}

}  // namespace

// Passes recheck as true, so a scene name "shot.qys.cpj" ends as "shot.qys", not "shot.qys.qys".
bool ForceSaveExtension(char* text, size_t size, SaveKindId id) {
    const SaveKind& kind = Kind(id);
    return ForceExtension(text, size, kind.Own, kind.Other, true);
}

int32_t FileExists(const char* path) {
    if (!path || !path[0]) return 0;
    // A folder opens for reading here: only a regular file counts.
    if (!platform::FileExists(path)) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

// Cuts the digits off the end of name and hands them back as a value, so leading zeros are lost.
// The first character stays even if it is a digit: "2024" becomes "2" and 24. With no digits to
// cut, name is unchanged and number is 0; number may be null.
void SplitTrailingNumber(char* name, uint32_t* number) {
    if (number) *number = 0;
    if (!name) return;
    const size_t length = std::strlen(name);
    if (length < 2) return;
    size_t start = length;
    while (start > 1 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    if (start == length) return;
    uint64_t value = 0;
    for (size_t i = start; i < length; ++i) {
        value = value * 10 + static_cast<uint64_t>(name[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow. "shot4294967296" is one
        // too large and leaves name whole with number 0.
        if (value > UINT32_MAX) return;  // no number: the name stays whole
    }
    name[start] = '\0';
    if (number) *number = static_cast<uint32_t>(value);
}

void SplitFileNumber(char* name, uint32_t* number) {
    if (name) {
        const size_t length = std::strlen(name);
        // A dot with three characters after it is taken as the start of the extension. "a1.qys"
        // has 6 characters and becomes "a1"; a name of 5 or fewer is left whole.
        if (length > 5 && name[length - 4] == '.') name[length - 4] = '\0';
    }
    SplitTrailingNumber(name, number);
}

int64_t CorvaneSaveScene() { return Save(SAVE_KIND_SCENE); }
int64_t CorvaneSaveSceneAs() { return SaveAs(SAVE_KIND_SCENE); }
int64_t SaveSceneIncrementally() { return SaveIncrementally(SAVE_KIND_SCENE); }
int64_t CorvaneSaveProject() { return Save(SAVE_KIND_PROJECT); }
int64_t CorvaneSaveProjectAs() { return SaveAs(SAVE_KIND_PROJECT); }
int64_t SaveProjectFileIncrementally() { return SaveIncrementally(SAVE_KIND_PROJECT); }
