// InitMode, the binders and the dispatcher with its handler table.
#include <cstring>
#include "mode/exports.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/published_names.h"
#include "mode/shell.h"
#include "files/pending.h"
#include "ui/panel.h"

ModeGlobals* fglob = nullptr;
// Indexed by slot number. InitMode fills it and DispatchModeMessage reads it.
ModeHandler ModeHandlerTable[MODE_SLOT_COUNT];

void BindHostFunctions() { BindNameTable(kHostNames, false); }
void BindPlatformFunctions() { BindNameTable(kPlatformNames, true); }
void BindGuiFunctions() { BindNameTable(kGuiNames, false); }

// Needs qyGlobalDataAdd to be set already; without it the names are bound but RePositionObject is
// not registered.
void BindGuiFunctionsAtInit() {
    BindGuiFunctions();
    if (qyGlobalDataAdd && gHost)
        qyGlobalDataAdd(gHost->GlobalDataList, "RePositionObject", reinterpret_cast<void*>(&RePositionObject), 0, 0);
}

int64_t EmptyCallback(void*, void*, uint64_t) { return 0; }

// The one entry the host gets for all slots. A slot outside 0 to MODE_SLOT_COUNT - 1, or one with
// no handler, answers 0.
int64_t DispatchModeMessage(void* context, void* item, int32_t slot, uint64_t code) {
    if (slot < 0 || slot >= MODE_SLOT_COUNT || !ModeHandlerTable[slot]) return 0;
    return ModeHandlerTable[slot](context, item, code);
}

// A missing host or a failed fglob allocation gives 0. A missing descriptor does not stop the
// set-up: names are still bound and registered, but no dispatcher or callbacks are handed over.
// Otherwise the result is that of the final list sort.
FILEMODE_EXPORT int64_t InitMode(HostInterface* host, ModeDescriptor* descriptor) {
    gHost = host;
    gDescriptor = descriptor;
    if (!host) return 0;
    // The out-of-memory box needs cv before anything else is bound.
    cv = host->HostGetSymbol ? static_cast<void**>(host->HostGetSymbol("cv")) : nullptr;
    fglob = static_cast<ModeGlobals*>(HostAllocBlock(1, sizeof(ModeGlobals)));
    if (!fglob) {
        ReportOutOfMemory();
        return 0;
    }
    BindHostFunctions();
    BindPlatformFunctions();

    // Slots not claimed below keep a handler that answers 0.
    for (auto& handler : ModeHandlerTable) handler = EmptyCallback;
    if (descriptor) {
        descriptor->Dispatcher = DispatchModeMessage;
        ModeHandlerTable[SLOT_EXPRESSION_EVENTS] = ExpressionMessageHandler;
        // Each claimed slot needs both its handler in the table and its mask in the descriptor.
        descriptor->ModeMessageMask[SLOT_EXPRESSION_EVENTS] = EXPRESSION_EVENTS_MASK;
        ModeHandlerTable[SLOT_OBJECT_EVENTS] = ObjectMessageHandler;
        descriptor->ModeMessageMask[SLOT_OBJECT_EVENTS] = OBJECT_EVENTS_MASK;
        ModeHandlerTable[SLOT_MODE_MESSAGES] = ModeMessageHandler;
        descriptor->ModeMessageMask[SLOT_MODE_MESSAGES] = MODE_MESSAGES_MASK;
        ModeHandlerTable[SLOT_STARTUP] = ModeStartup;
        descriptor->ModeMessageMask[SLOT_STARTUP] = STARTUP_MASK;

        std::memset(descriptor->Name, 0, sizeof descriptor->Name);
        // Five bytes: the four letters and the ending zero.
        std::memcpy(descriptor->Name, "File", 5);
        descriptor->HostFloat = 0.0001f;
        descriptor->HostInteger = 100;
        descriptor->HostValue0 = 0;
        descriptor->HostValue1 = 1;
        descriptor->HostValue2 = 1;
        descriptor->HostValue3 = 1;
        descriptor->InterfaceCreate = InterfaceCreate;
        descriptor->Shutdown = ModeShutdown;
        descriptor->GetModeGlobal = GetModeGlobal;
    }

    host->ExpressionCount = 0;
    host->CameraCount = 1;

    // Taken straight from the interface, and before the next call, which registers through
    // qyGlobalDataAdd. The sort comes last so that it covers the new entry.
    qyGlobalDataAdd = host->GlobalDataAdd;
    qyGlobalListSort = host->GlobalListSort;
    BindGuiFunctionsAtInit();
    return qyGlobalListSort ? qyGlobalListSort(host->GlobalDataList, 0) : 0;
}
