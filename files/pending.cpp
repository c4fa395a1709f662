#include "files/pending.h"

int64_t CorvaneSaveScene() { return 0; }
int64_t CorvaneSaveSceneAs() { return 0; }
int64_t SaveSceneIncrementally() { return 0; }
int64_t CorvaneSaveProject() { return 0; }
int64_t CorvaneSaveProjectAs() { return 0; }
int64_t SaveProjectFileIncrementally() { return 0; }
int64_t CorvaneSaveMotion() { return 0; }

int64_t FileMenuExportItem(void*, int64_t, int32_t event, int64_t) { return event == 0 ? 0 : 1; }
int64_t PopupExportEntry(PopupEntry*, uint32_t) { return 0; }
void WriteMotion(FILE*, void*, void*, int32_t, int32_t) {}
