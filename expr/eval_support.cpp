/*
 * Wraps optional host function pointers, testing them before use and falling back to a local
 * substitute or zero, and releases the texts that Args own.
 */
#include "expr/eval_support.h"
#include "expr/eval.h"
#include "mode/host.h"
#include "mode/host_names.h"

char* EvalMessageBuffer(uint32_t context) { return EvalContextData(context).Message; }

bool InterfaceActive() { return iInterface_Active && *iInterface_Active != 0; }

int64_t HostMessageBox(const char* caption, uint32_t style, const char* text) {
    if (!qyMessageSend) return 0;
    return qyMessageSend(0, caption, style, text, 0);
}

Arg* NewHostArgs(int32_t count) {
    if (qyNewArg) return qyNewArg(count);
    return static_cast<Arg*>(HostAllocBlock(static_cast<uint64_t>(count), sizeof(Arg)));
}

void ResetHostArg(Arg* arg) {
    if (!arg) return;
    if (qyInitArg) {
        qyInitArg(arg, 1);
    } else {
        // Must precede the clear, which wipes both the text pointer and the owning flag.
        ReleaseArgText(*arg);
        std::memset(arg, 0, sizeof *arg);
    }
}

// A borrowed text stays untouched; after a release the cleared flag makes a second call do
// nothing.
void ReleaseArgText(Arg& a) {
    if (a.Flags & ARG_FLAG_OWNS_TEXT) {
        HostFreeBlock(ArgText(a) ? const_cast<char*>(ArgText(a)) : nullptr);
        ValueSet<const char*>(ArgValueBytes(a), nullptr);
        a.Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
}
