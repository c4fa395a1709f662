/*
 * Asks the host for the dialog function at each call and reports a missing host, lookup or
 * function as cancelled.
 */
#include "platform/dialogs.h"
#include "mode/host.h"

namespace platform {

bool RunFileDialog(FileDialogRecord& record, FileDialogKind kind) {
    if (!gHost || !gHost->HostGetPlatformSymbol) return false;
    auto dialog = reinterpret_cast<FileDialogFn>(gHost->HostGetPlatformSymbol(kFileDialogSymbol));
    return dialog && dialog(&record, static_cast<int32_t>(kind)) != 0;
}

}  // namespace platform
