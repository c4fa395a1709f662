// LoadUniversal: the first import server that recognises a file reads it,
// by the server's kind: a scene (with the Append Scene question and the
// Scene Status panel), an object (placed layer by layer), a motion into the
// current item, or an image through the host's image loader.
#include <cstdio>
#include <cstring>
#include "files/loading.h"
#include "files/servers.h"
#include "mode/host.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/shell.h"
#include "ui/dialogs.h"
#include "util/messages.h"

namespace {

constexpr struct {
    const char* Unidentified = "Unidentified file type.";
    const char* Aborted = "File load aborted...";
    const char* ErrorReading = "Error reading file.";
    const char* SceneFailed = "%s load aborted...";
    const char* SceneFailedUnnamed = "load aborted...";
    const char* Failed = "%s load failed...";
    const char* FailedUnnamed = "load failed...";
    const char* NoItem = "No item is currently selected.";
    const char* NoData = "Currently selected item has no data.";
} kText;

constexpr uint64_t kImageLoadOptions = 0x400000;
// LoadMotion copies this many names of CHANNEL_NAME_SIZE bytes out of the record and back, so the
// record's ChannelNames must be at least that large.
constexpr int kKeptChannelNames = 12;
constexpr uint16_t kSliderChannelKind = 4;

// The Append Scene dialog's answer, kept between questions.
int32_t gAppendChoice = 0;

void Unidentified() { ConfirmMessage(CONFIRM_ERROR, 2, kText.Unidentified, kText.Aborted); }

void ReadError(const char* line) { ConfirmMessage(CONFIRM_ERROR, 2, kText.ErrorReading, line); }

// "NAME load failed..." (or the scene form), "load failed..." for a nameless
// server.
void FailureLine(char* out, size_t size, const FileIOServer* server, bool scene) {
    size_t n = strnlen(server->Name, sizeof server->Name);
    if (n == 0)
        std::snprintf(out, size, "%s", scene ? kText.SceneFailedUnnamed : kText.FailedUnnamed);
    else
        std::snprintf(out, size, scene ? kText.SceneFailed : kText.Failed, server->Name);
}

// Takes over the whole history: the lines go first, since they are reached through the array, then
// the array, then the record. A null Lines skips the loop whatever Count says.
void ReleaseHistory(LoadHistory* history) {
    for (int32_t i = 0; history->Lines && i < history->Count; ++i) HostFreeBlock(history->Lines[i]);
    HostFreeBlock(history->Lines);
    HostFreeBlock(history);
}

// The result tells little about the load: a cancelled question and a failed read both give 1, the
// latter after a message. Only a history that cannot be allocated gives 0.
int32_t LoadScene(const char* path, uint32_t flags, FileIOServer* server) {
    // This may rewrite the local flags, so it must come before replace is worked out. With items
    // in the scene, LOAD_REPLACE and an answer of 1 become LOAD_AT_END, and the append messages
    // are sent.
    if (!QueryAppendScene(&gAppendChoice, &flags)) return 1;
    // The 32 extra bytes hold the longest ending, " load aborted...", which is 16 characters, and
    // the terminator.
    char failure[sizeof server->Name + 32];
    FailureLine(failure, sizeof failure, server, true);
    const bool noHistory = (server->Flags & SERVER_NO_LOAD_HISTORY) != 0;
    int32_t kept = iLoad_History ? *iLoad_History : 0;
    // Clearing the host's switch sends such a server down the branch without a history; the kept
    // value is put back after the load.
    if (noHistory && iLoad_History) *iLoad_History = 0;
    const bool replace = (flags & LOAD_REPLACE) != 0;
    const uint64_t begin = replace ? MODE_SCENE_LOAD_BEGIN : MODE_SCENE_APPEND_BEGIN;
    const uint64_t end = replace ? MODE_SCENE_LOAD_END : MODE_SCENE_APPEND_END;
    int32_t loaded = 0;
    if (iLoad_History && *iLoad_History) {
        auto* history = static_cast<LoadHistory*>(HostAllocBlock(1, sizeof(LoadHistory)));
        if (!history) {
            ReportOutOfMemory();
            if (noHistory) *iLoad_History = kept;
            return 0;
        }
        NotifyAllModes(nullptr, SLOT_MODE_MESSAGES, begin);
        loaded = SceneStatusRun(path, flags, history, server->LoadScene);
        // Sent whether or not the load succeeded, so modes that saw the begin message also get its
        // end.
        NotifyAllModes(nullptr, SLOT_MODE_MESSAGES, end);
        ReleaseHistory(history);
    } else {
        NotifyAllModes(nullptr, SLOT_MODE_MESSAGES, begin);
        // The server gets a null history here. LoadHistoryAddLine accepts that and returns 1, so a
        // server may still report its lines.
        loaded = server->LoadScene(path, flags, nullptr, 0, 0);
        NotifyAllModes(nullptr, SLOT_MODE_MESSAGES, end);
    }
    if (noHistory && iLoad_History) *iLoad_History = kept;
    if (!loaded) ReadError(failure);
    return 1;
}

int32_t LoadObject(const char* path, uint32_t flags, FileIOServer* server) {
    char failure[sizeof server->Name + 32];
    FailureLine(failure, sizeof failure, server, false);
    ObjectRecord* object = nullptr;
    // The object handed back is not used here; only the success of the load counts.
    if (!LoadObjectFile(path, flags, &object, server, OBJECT_LOAD)) ReadError(failure);
    return 1;
}

int32_t LoadMotion(const char* path, FileIOServer* server) {
    char failure[sizeof server->Name + 32];
    FailureLine(failure, sizeof failure, server, false);
    // Item and record are checked before the server is called, because the motion is read straight
    // into that record.
    HostItem* current = gHost ? gHost->CurrentItem : nullptr;
    if (!current) {
        ConfirmMessage(CONFIRM_ERROR, 1, kText.NoItem);
        return 1;
    }
    ObjectRecord* record = current->Data;
    if (!record) {
        ConfirmMessage(CONFIRM_ERROR, 1, kText.NoData);
        return 1;
    }
    // The type is noted before the load, since the server receives the record and may change it;
    // the test afterwards wants a slider both before and after.
    const bool slider = record->Type == OBJECT_SLIDER;
    char names[kKeptChannelNames][CHANNEL_NAME_SIZE];
    SliderValuePair values = record->SliderValues;
    // The names are filled for a slider only, and the same condition guards the copy back, so
    // unset bytes are never read.
    if (slider) std::memcpy(names, record->ChannelNames, sizeof names);
    if (!server->LoadMotion(path, record)) {
        ReadError(failure);
        return 1;
    }
    // Only a slider's own names and values are put back.
    if (slider && record->Type == OBJECT_SLIDER) {
        std::memcpy(record->ChannelNames, names, sizeof names);
        // The kinds are not restored from a copy: each channel is set to the slider kind, whatever
        // the motion file brought.
        for (uint16_t& kind : record->ChannelKinds) kind = kSliderChannelKind;
        record->SliderValues.First = values.First;
        record->SliderValues.Second = values.Second;
    }
    return 1;
}

int32_t LoadImage(const char* path, FileIOServer* server) {
    char failure[sizeof server->Name + 32];
    FailureLine(failure, sizeof failure, server, false);
    // The server only recognised the file and lends its name to the message; the host's loader
    // does the reading. A host without that loader counts as a failed read.
    if (!qyImageLoadUniversal || !qyImageLoadUniversal(0, path, 0, 0, kImageLoadOptions)) ReadError(failure);
    return 1;
}

}  // namespace

// The order of the import list decides when several servers recognise a file. Failures are shown
// to the user and still give 1, so a caller cannot take 1 as loaded.
int32_t LoadUniversal(const char* path, uint32_t flags, int32_t) {
    FileIOServer* first = gFileServerTable ? gFileServerTable->ImportHead.Next : nullptr;
    for (FileIOServer* server = first; server; server = server->Next) {
        if (!(server->Flags & SERVER_ACTIVE) || !server->IdentifyFile) continue;
        // LoadFile is checked along with recognition, so a server that knows the file but cannot
        // read it does not stop a later one from trying.
        if (!server->IdentifyFile(path) || !server->LoadFile) continue;
        switch (server->Type) {
        case SERVER_IMPORT_SCENE: return LoadScene(path, flags, server);
        case SERVER_IMPORT_OBJECT: return LoadObject(path, flags, server);
        case SERVER_IMPORT_MOTION: return LoadMotion(path, server);
        case SERVER_IMPORT_IMAGE: return LoadImage(path, server);
        // The break leaves the switch, and the loop moves on to the next server.
        default: break;  // a server of no known kind is passed over
        }
    }
    Unidentified();
    return 1;
}

// Returns 0 to give up the load, on null flags or a cancelled dialog, and 1 to go on. The flags
// change only after an answer.
int32_t QueryAppendScene(int32_t* choice, uint32_t* flags) {
    if (!flags) return 0;
    // The question arises only when a replacing load meets a scene with items; other loads keep
    // their flags.
    if (!gHost || gHost->ItemCount == 0 || !(*flags & LOAD_REPLACE)) return 1;
    int32_t answer = 0;
    if (!AppendSceneDialog(&answer)) return 0;
    if (choice) *choice = answer;
    // All four placement bits are cleared before one is chosen, and other bits survive.
    // CheckCorvaneLoadFlags tests LOAD_REPLACE first, so leaving it set beside LOAD_AT_END would
    // clear the scene on an append.
    uint32_t f = *flags & ~(LOAD_AT_END | LOAD_AS_SIBLING | LOAD_AS_CHILD | LOAD_REPLACE);
    if (answer == 0) {
        f |= LOAD_REPLACE;
        // Only these counters are reset here; the items themselves are removed where the replace
        // flag is acted on, as in CheckCorvaneLoadFlags.
        gHost->ObjectCount = 0;
        gHost->NullCount = 0;
        gHost->CameraCount = 0;
    } else if (answer == 2) {
        f |= LOAD_AT_END | LOAD_MERGE;
    } else {
        // Any answer other than 0 and 2 appends without merging.
        f |= LOAD_AT_END;
    }
    *flags = f;
    return 1;
}
