#include "files/pending.h"

void SetCurDir(const char*) {}
void CollectModeSettings(DataFormat*) {}
void ApplyModeSettings(DataFormat*) {}
void RePositionObject(ObjectRecord*, double*) {}
int64_t CorvaneLoad() { return 0; }
int64_t CorvaneLoadSibling() { return 0; }
int64_t CorvaneLoadChild() { return 0; }
int64_t CorvaneClearScene() { return 1; }
int64_t CorvaneSaveScene() { return 0; }
int64_t CorvaneSaveSceneAs() { return 0; }
int64_t SaveSceneIncrementally() { return 0; }
int64_t CorvaneSaveProject() { return 0; }
int64_t CorvaneSaveProjectAs() { return 0; }
int64_t SaveProjectFileIncrementally() { return 0; }
int64_t CorvaneSaveMotion() { return 0; }
// ---- load history (utilities) ----
void LoadHistoryDisplay(int64_t, LoadHistory*) {}
