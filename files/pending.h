// File services the mode shell calls at start-up, on messages and at
// shutdown, and the File commands it creates. They do nothing until the
// file code fills them in.
#pragma once
#include <cstdint>
#include <cstdio>

struct ObjectRecord;
struct DataFormat;
struct LoadHistory;

// Makes a directory the process's current directory (NULL or empty: nothing).
void SetCurDir(const char* directory);
// The mode's settings block of the configuration file.
#include "files/settings.h"
// Added to the host's global data list at start-up.
void RePositionObject(ObjectRecord* object, double* offset);
// The File commands.
int64_t CorvaneLoad();
int64_t CorvaneLoadSibling();
int64_t CorvaneLoadChild();
int64_t CorvaneClearScene();
int64_t CorvaneSaveScene();
int64_t CorvaneSaveSceneAs();
int64_t SaveSceneIncrementally();
int64_t CorvaneSaveProject();
int64_t CorvaneSaveProjectAs();
int64_t SaveProjectFileIncrementally();
int64_t CorvaneSaveMotion();
// ---- load history (utilities) ----
// Shows the last lines of the load history in the Scene Status panel.
void LoadHistoryDisplay(int64_t word, LoadHistory* history);

// --- configuration and module data ---
// Looks for a stored path among the alternate directories: 1 and the
// absolute path in `out` when found.
int32_t SearchTempPaths(char* out, const char* stored);
// Writes an item's motion as text lines through the export servers' writer.
void WriteMotion(FILE* file, void* item, void* motion, int32_t a, int32_t b);
// Releases the key data of a motion block; the host's FreeKeys result.
int32_t FreeKeyData(void* motion);
