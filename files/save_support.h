// What the save commands share: bounded path splitting and joining, the
// save requester, the overwrite question, the current save slot, and the
// extension rule every save kind forces its names with.
#pragma once
#include <cstddef>
#include <cstdint>

// Work buffers of the save commands.
constexpr size_t kSaveNameSize = 512;
constexpr size_t kSavePathSize = 1024;
constexpr int32_t kSaveSelectionSize = 100000;

// Splits a path into name (cut to nameSize bytes) and directory (1,024).
void SplitSavePath(const char* path, char* name, size_t nameSize, char* directory);
// "directory/name", or the bare name when the directory is empty: false
// when it does not fit in `size` bytes (out empty then).
bool JoinSavePath(char* out, size_t size, const char* directory, const char* name);
// Copies a text into a buffer of `size` bytes: false (out unchanged) when
// it does not fit whole.
bool CopyWhole(char* out, size_t size, const char* text);

// The extension rule: a text of at most 4 characters gets `own` appended;
// otherwise a text ending in `other` loses it, and then `own` is appended
// unless (with `recheck`) the text now ends in it already, or (always) it
// ended in `own` to begin with. False (text unchanged) when the result does
// not fit in `size` bytes.
bool ForceExtension(char* text, size_t size, const char* own, const char* other, bool recheck);

// The failure box (kind 1, one line); 0.
int64_t SaveFailure(const char* line);
// The current item's record; without a current item or its record, the
// matching box (kind 1) and NULL.
struct ObjectRecord;
ObjectRecord* SelectedItemRecord();

enum class SaveRequest { Chosen, Cancelled, TooLong };
// The save requester (extra flags 0x802, mode 1) with `name` (512 bytes) as
// initial name and `directory` (1,024) as initial directory and output: the
// first chosen path into `path` (1,024).
SaveRequest RequestSavePath(const char* title, const char* filter, char* name, char* directory, char* path);

enum class Overwrite { Yes, No, CannotAsk };
// Asks whether the file at `path` is to be overwritten (kind 0, one line):
// CannotAsk while the host's interface is inactive.
Overwrite AskOverwrite(const char* path);
// Asks only when forcing an extension changed the chosen path and the new
// path names an existing file: true when the save may go on.
bool MayWriteForcedPath(const char* chosen, const char* forced);

// The current scene's save slot: the path (left empty when it does not
// fit the slot's 256 bytes), and the counter raised or reset. A slot index
// outside 0 to 255 touches nothing.
enum class SlotCounter { Raise, Reset };
void RecordSaveSlot(const char* path, SlotCounter counter);
// ScenePath becomes the path (1,023 characters at most).
void SetScenePath(const char* path);
