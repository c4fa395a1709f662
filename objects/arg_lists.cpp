// The one-Arg host argument lists that object events carry as their detail:
// a copy of a renamed item's old name, or the item itself.
#include <cstring>
#include "host/arg.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "objects/objects.h"

namespace {

// The value is raw bytes, so the pointer is copied out. The list must have its Args.
char* TextOf(const HostArgList* list) {
    char* text = nullptr;
    std::memcpy(&text, list->Args->Value, sizeof text);
    return text;
}

}  // namespace

HostArgList* NewSingleArgList(uint32_t type) {
    auto* list = static_cast<HostArgList*>(HostAllocBlock(1, sizeof(HostArgList)));
    Arg* arg = list && qyNewArg ? qyNewArg(1) : nullptr;
    if (!list || !arg) {
        ReportOutOfMemory();
        HostFreeBlock(list);
        return nullptr;
    }
    list->Count = 1;
    list->Args = arg;
    arg->Type = type;
    return list;
}

// The copy is made before the old text is freed, so a failure keeps the old text. The value must
// already hold NULL or an owned string.
bool SetArgListText(HostArgList* list, const char* text) {
    if (!list || !list->Args) return false;
    char* copy = text ? HostStrDup(text) : nullptr;
    if (text && !copy) {
        ReportOutOfMemory();
        return false;
    }
    HostFreeBlock(TextOf(list));
    std::memcpy(list->Args->Value, &copy, sizeof copy);
    return true;
}

// Stores the bare pointer; the list does not own the object.
void SetArgListObject(HostArgList* list, ObjectRecord* object) {
    if (list && list->Args) std::memcpy(list->Args->Value, &object, sizeof object);
}

void FreeSingleArgList(HostArgList* list) {
    if (!list) return;
    // Only a string argument owns its value; an object pointer is left alone.
    if (list->Args && list->Args->Type == QY_ARG_STRING) HostFreeBlock(TextOf(list));
    HostFreeBlock(list->Args);
    HostFreeBlock(list);
}

// The event only points at the list, which must outlive its delivery.
HostEvent ArgListEvent(HostArgList* list) {
    HostEvent event{};
    event.Word[HOST_EVENT_DETAIL_WORD] = list;
    return event;
}
