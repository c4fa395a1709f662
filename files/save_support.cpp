// Path buffers, the save requester, the overwrite question and the save
// slot shared by the save commands.
#include "files/save_support.h"
#include <cstdio>
#include <cstring>
#include "expr/eval_support.h"
#include "files/saving.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "util/file_request.h"
#include "util/messages.h"
#include "util/text.h"

// The name goes through a full-size buffer first and is then cut to nameSize; a null name skips
// that copy. directory carries no size, so the caller's buffer must hold what FindFileName writes.
void SplitSavePath(const char* path, char* name, size_t nameSize, char* directory) {
    char fullName[kTextBufferSize];
    FindFileName(path, fullName, directory);
    if (name && nameSize) std::snprintf(name, nameSize, "%s", fullName);
}

// All or nothing: text that does not fit with its terminator leaves out untouched. Null text
// copies as empty.
bool CopyWhole(char* out, size_t size, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size) return false;
    if (n) std::memmove(out, text, n);
    out[n] = '\0';
    return true;
}

// "/a" and "shot.qys" give "/a/shot.qys"; an empty directory gives the bare name with no slash. A
// result that would be cut leaves out empty, so size must be at least 1.
bool JoinSavePath(char* out, size_t size, const char* directory, const char* name) {
    int n = directory && directory[0] ? std::snprintf(out, size, "%s/%s", directory, name ? name : "")
                                      : std::snprintf(out, size, "%s", name ? name : "");
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

namespace {

constexpr struct {
    const char* Overwrite = "\"%s\" Already exists. Overwrite this file?";
    const char* NoItem = "No Item Is Currently Selected.";
    const char* NoData = "Current Item Has No Data.";
} kText;

bool EndsWith(const char* text, size_t length, const char* tail) {
    size_t n = std::strlen(tail);
    return length >= n && std::memcmp(text + length - n, tail, n) == 0;
}

}  // namespace

// Replaces other by own, or appends own if it is missing. With own ".qys" and other ".cpj",
// "shot.qys.cpj" becomes "shot.qys" when recheck is set and "shot.qys.qys" when it is not. Text of
// four characters or fewer gets own appended without a look at its ending.
bool ForceExtension(char* text, size_t size, const char* own, const char* other, bool recheck) {
    size_t length = std::strlen(text);
    const size_t ownLength = std::strlen(own);
    bool append = true;
    if (length > 4) {
        if (EndsWith(text, length, other)) {
            length -= std::strlen(other);
            append = !(recheck && EndsWith(text, length, own));
        } else {
            append = !EndsWith(text, length, own);
        }
    }
    // Tested before text is touched, so a failure leaves it as it was; >= keeps room for the
    // terminator.
    if (append && length + ownLength >= size) return false;
    text[length] = '\0';
    if (append) std::memcpy(text + length, own, ownLength + 1);
    return true;
}

// name must hold kSaveNameSize characters and path kSavePathSize, as these sizes are assumed here,
// not passed in. Out of memory is reported here and returned as Cancelled, so callers stop without
// a second message.
SaveRequest RequestSavePath(const char* title, const char* filter, char* name, char* directory, char* path) {
    auto* selection = static_cast<char*>(HostAllocBlock(kSaveSelectionSize, 1));
    if (!selection) {
        ReportOutOfMemory();
        return SaveRequest::Cancelled;
    }
    SaveRequest result = SaveRequest::Cancelled;
    if (QY_FileRequest(selection, kSaveSelectionSize, name, static_cast<int32_t>(kSaveNameSize), directory, directory,
                       title, kFileRequestSaveFlags, FILE_REQUEST_SAVE, filter)) {
        // A save requester allows several names; the first is the one saved.
        // A path cut to the buffer would name another file.
        result = MultiSelectPathLength(selection, 0) < static_cast<int64_t>(kSavePathSize) &&
                         GetMultiSelectPath(selection, path, 0)
                     ? SaveRequest::Chosen
                     : SaveRequest::TooLong;
    }
    HostFreeBlock(selection);
    return result;
}

Overwrite AskOverwrite(const char* path) {
    if (!InterfaceActive()) return Overwrite::CannotAsk;
    char question[kTextBufferSize];
    std::snprintf(question, sizeof question, kText.Overwrite, path);
    return ConfirmMessage(CONFIRM_QUESTION, 1, question) ? Overwrite::Yes : Overwrite::No;
}

int64_t SaveFailure(const char* line) {
    ConfirmMessage(CONFIRM_ERROR, 1, line);
    return 0;
}

// A null result has already been reported, so callers can just return.
ObjectRecord* SelectedItemRecord() {
    HostItem* current = gHost ? gHost->CurrentItem : nullptr;
    if (!current) {
        SaveFailure(kText.NoItem);
        return nullptr;
    }
    if (!current->Data) SaveFailure(kText.NoData);
    return current->Data;
}

// A refusal and a question that cannot be asked both give false.
bool MayWriteForcedPath(const char* chosen, const char* forced) {
    if (std::strcmp(chosen, forced) == 0 || !FileExists(forced)) return true;
    return AskOverwrite(forced) == Overwrite::Yes;
}

void RecordSaveSlot(const char* path, SlotCounter counter) {
    if (!gHost) return;
    const int32_t index = gHost->SceneSlotIndex;
    if (index < 0 || index >= static_cast<int32_t>(sizeof gHost->SceneSlots / sizeof gHost->SceneSlots[0])) return;
    SceneSlot& slot = gHost->SceneSlots[index];
    // A cut path would name another file: the slot keeps none.
    if (!CopyWhole(slot.Path, sizeof slot.Path, path)) slot.Path[0] = '\0';
    // Any value but Raise sets the counter to 0.
    slot.Counter = counter == SlotCounter::Raise ? slot.Counter + 1 : 0;
}

void SetScenePath(const char* path) {
    // Copying ScenePath onto itself with snprintf would be undefined, so a caller passing that
    // very buffer is skipped.
    if (gHost && path != gHost->ScenePath) std::snprintf(gHost->ScenePath, sizeof gHost->ScenePath, "%s", path);
}
