// The eleven File commands the shell creates, and the other file services it
// calls at start-up and in its handlers.
#pragma once
#include <cstdint>

struct ObjectRecord;
struct LoadHistory;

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
// Added to the host's global data list at start-up.
void RePositionObject(ObjectRecord* object, double* offset);
// Shows the last lines of the load history in the Scene Status panel.
void LoadHistoryDisplay(int64_t word, LoadHistory* history);
// Shutdown: the host's UpdatePivotPoint is looked up again after a restart.
void ForgetPivotUpdater();
// Releases the key data of a motion record; the host's FreeKeys result.
int32_t FreeKeyData(void* motion);
