/*
 * Keeps one preallocated value stack per evaluation context, divided into nested frames.
 * BeginEvalFrame opens a frame above the current top, PushValue reserves a slot that
 * WriteTypedValue can fill, PopValue hands values back, and EndEvalFrame drops whatever the frame
 * still holds. Frames end in reverse order of opening, and pushes and pops must go to the
 * innermost one, because Top is shared by the stack while LocalTop belongs to a frame. Changes to
 * gEvalStacks also update gQuickStacks and gCleanSlots.
 */
#include "expr/stacks.h"
#include <cstring>
#include "expr/eval_support.h"
#include "mode/host.h"

EvalStacks gEvalStacks = {0, nullptr};
EvalStack* gQuickStacks = nullptr;
int32_t gCleanSlots[kEvalContextCount] = {};

namespace {

// The stack messages, one table; each site can be silenced by Cancel.
enum StackMessageSite { kSiteDepth, kSiteFrameOverflow, kSitePushOverflow, kSiteCount };
constexpr const char* kStackErrorCaption = "Stack Error";
constexpr uint32_t kStackErrorStyle = 1288;
constexpr const char* kStackOverflowText =
    "Stack overflow in expressions.\n\nClick 'Cancel' if you don't want to see this message again.\n"
    "Click 'Ok' if you do want to be notified again.";
constexpr const char* kStackDepthText =
    "Maximum script call stack depth reached.  Usually this is due to recursive script function calls not "
    "exiting properly.\n\nClick 'Cancel' if you don't want to see this message again.\nClick 'Ok' if you do "
    "want to be notified again.";

// Indexed by site: the two overflow sites show the same text but are silenced separately.
bool gSilenced[kSiteCount] = {false, false, false};
bool gQuickRefused = false;

// The mode's stacks changed: the quick computations' pointer follows.
void SetStacks(EvalStacks* stacks, uint32_t count, EvalStack* array) {
    stacks->Count = count;
    stacks->Stacks = array;
    // Other EvalStacks objects leave the quick pointer and the clean counts alone.
    if (stacks == &gEvalStacks) {
        gQuickStacks = gQuickRefused ? nullptr : array;
        for (int32_t& clean : gCleanSlots) clean = 0;
    }
}

// A push onto s (made or refused): its top slot may be written next, so
// the clean count of its context stays below it.
void LowerCleanSlots(const EvalStack& s) {
    // Computed on integers because s may belong to other stacks; an address below the array wraps
    // to a huge context, which the range test refuses.
    const uintptr_t at = reinterpret_cast<uintptr_t>(&s) - reinterpret_cast<uintptr_t>(gEvalStacks.Stacks);
    const uintptr_t context = at / sizeof(EvalStack);
    if (!gEvalStacks.Stacks || at % sizeof(EvalStack) || context >= gEvalStacks.Count || context >= kEvalContextCount)
        return;
    // With Top at 5 after a push, the count falls to at most 4; with Top at 1 it falls to 0.
    const int32_t below = s.Top > 0 ? s.Top - 1 : 0;
    int32_t& clean = gCleanSlots[context];
    if (clean > below) clean = below;
}

void ShowStackMessage(StackMessageSite site) {
    if (gSilenced[site] || !InterfaceActive()) return;
    const char* text = site == kSiteDepth ? kStackDepthText : kStackOverflowText;
    // Result 2 is the Cancel button; the site then stays silent until ResetStackMessages.
    if (HostMessageBox(kStackErrorCaption, kStackErrorStyle, text) == 2) gSilenced[site] = true;
}

}  // namespace

void SetQuickStacksRefused(bool refused) {
    // Remembered apart from the pointer, so stacks created later stay refused too.
    gQuickRefused = refused;
    gQuickStacks = refused ? nullptr : gEvalStacks.Stacks;
}

void ResetStackMessages() {
    for (bool& s : gSilenced) s = false;
}

int32_t CreateEvalStacks(EvalStacks* stacks, uint32_t count) {
    if (!stacks) return 0;
    // Drops the old array without releasing it, so FreeEvalStacks must come first for stacks that
    // hold one.
    SetStacks(stacks, 0, nullptr);
    if (count == 0) return 1;
    auto* array = static_cast<EvalStack*>(HostAllocBlock(count, sizeof(EvalStack)));
    if (!array) {
        ReportOutOfMemory();
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        EvalStack& s = array[i];
        s.Slots = NewHostArgs(kEvalStackSlots);
        s.Frames = static_cast<EvalFrame*>(HostAllocBlock(kEvalStackFrames, sizeof(EvalFrame)));
        if (!s.Slots || !s.Frames) {
            ReportOutOfMemory();
            // Runs through j == i, because the entry that failed may hold one of its two blocks.
            for (uint32_t j = 0; j <= i; ++j) {
                HostFreeBlock(array[j].Slots);
                HostFreeBlock(array[j].Frames);
            }
            HostFreeBlock(array);
            return 0;
        }
        s.Capacity = kEvalStackSlots;
        s.FrameCapacity = kEvalStackFrames;
        s.FrameIndex = -1;
        s.Top = 0;
        // Owner is set once here; BeginEvalFrame does not set it, and PushValue and PopValue
        // refuse a frame without it.
        for (int32_t f = 0; f < kEvalStackFrames; ++f) s.Frames[f].Owner = &s;
    }
    // Published after every entry is complete, so a failure leaves the stacks empty.
    SetStacks(stacks, count, array);
    return 1;
}

int32_t FreeEvalStacks(EvalStacks* stacks) {
    if (!stacks) return 0;
    if (stacks->Count >= 1 && stacks->Stacks) {
        for (uint32_t i = 0; i < stacks->Count; ++i) {
            HostFreeBlock(stacks->Stacks[i].Slots);
            HostFreeBlock(stacks->Stacks[i].Frames);
        }
        HostFreeBlock(stacks->Stacks);
    }
    SetStacks(stacks, 0, nullptr);
    return 0;
}

int32_t BeginEvalFrame(EvalStacks* stacks, uint32_t context, EvalFrame** frame) {
    if (frame) *frame = nullptr;
    if (!stacks || !stacks->Stacks || context >= stacks->Count) return 0;
    EvalStack& s = stacks->Stacks[context];
    if (s.Top < s.Capacity && s.FrameIndex < s.FrameCapacity) {
        // At index 999 one more frame opens; at 1000 the call is refused, long before the 8,192
        // frames run out.
        if (s.FrameIndex < kEvalMaxFrameIndex) {
            s.FrameIndex += 1;
            EvalFrame& f = s.Frames[s.FrameIndex];
            f.SavedTop = s.Top;
            f.LocalTop = -1;
            // With Top at 0 the base is slot 1, and the first push raises Top to 1 and LocalTop to
            // 0, both naming that slot. With Top at the last slot, Base lies one past the end and
            // the next push is refused.
            f.Base = s.Slots + s.Top + 1;
            if (frame) *frame = &f;
            return 1;
        }
        ShowStackMessage(kSiteDepth);
        return 0;
    }
    ShowStackMessage(kSiteFrameOverflow);
    return 0;
}

int32_t EndEvalFrame(EvalStacks* stacks, uint32_t context) {
    if (!stacks || !stacks->Stacks || context >= stacks->Count) return 0;
    EvalStack& s = stacks->Stacks[context];
    if (s.FrameIndex < 0) return 0;
    EvalFrame& f = s.Frames[s.FrameIndex];
    // Makes pushes, pops and FrameValue refuse a kept pointer to this frame until BeginEvalFrame
    // uses the entry again.
    f.Base = nullptr;
    s.Top = f.SavedTop;
    s.FrameIndex -= 1;
    return 1;
}

int32_t PushValue(EvalFrame* frame) {
    if (!frame || !frame->Owner || !frame->Base) return 0;
    EvalStack& s = *frame->Owner;
    if (s.Top + 1 < s.Capacity && s.FrameIndex < s.FrameCapacity) {
        s.Top += 1;
        frame->LocalTop += 1;
        // Called after Top is raised, so the count ends below the new slot.
        LowerCleanSlots(s);
        // Type is not reset here: the slot shows its former type until a value is written.
        Arg& slot = s.Slots[s.Top];
        std::memset(ArgValueBytes(slot), 0, kArgValueSize);
        slot.Flags = 0;
        slot.NodeIndex = -1;
        return 1;
    }
    LowerCleanSlots(s);
    ShowStackMessage(kSitePushOverflow);
    return 0;
}

Arg* PopValue(EvalFrame* frame) {
    if (!frame || !frame->Owner || !frame->Base) return nullptr;
    EvalStack& s = *frame->Owner;
    // Tests the innermost frame of the stack, so the frame passed must be that one.
    if (s.Top < 0 || s.FrameIndex < 0 || s.Frames[s.FrameIndex].LocalTop < 0) return nullptr;
    s.Top -= 1;
    frame->LocalTop -= 1;
    // The slot is not cleared; the pointer stays good until a later push reuses it. With LocalTop
    // going from 1 to 0, this returns Base + 1.
    return frame->Base + (frame->LocalTop + 1);
}

uint32_t TypedValueLayout(uint32_t type, size_t* bytes) {
    uint32_t written = type;
    size_t n = 8;
    switch (type) {
        case QY_ARG_TIME: case QY_ARG_FRAME: n = 8; break;
        case QY_ARG_VECTORD3: n = 24; break;
        case QY_ARG_VECTORD4: n = 32; break;
        case QY_ARG_CHAR: n = 1; break;
        case QY_ARG_RGB: n = 3; break;
        case QY_ARG_RGBA: n = 4; break;
        // A condition is stored as INT, so readers of the slot never see the condition type.
        case QY_ARG_INT: case QY_ARG_CONDITION: written = QY_ARG_INT; n = 4; break;
        case QY_ARG_FLOAT: n = 4; break;
        case QY_ARG_VECTORF3: case QY_ARG_VECTORI3: n = 12; break;
        case QY_ARG_VECTORF4: case QY_ARG_VECTORI4: n = 16; break;
        case QY_ARG_ARBITRARY: n = 32; break;
        case QY_ARG_STRING: case QY_ARG_OBJECT: case QY_ARG_VOID: case QY_ARG_POINTER_INT:
        case QY_ARG_POINTER_DOUBLE: case QY_ARG_POINTER_FLOAT: case QY_ARG_POINTER_STRING:
        case QY_ARG_POINTER_CHAR: case QY_ARG_STRING_LIST: case QY_ARG_DOUBLEPOINTER:
        case QY_ARG_TRIPLEPOINTER: case QY_ARG_INT64: case 34: case QY_ARG_IMAGE: case QY_ARG_ARRAY:
            n = 8;
            break;
        // A type not listed is relabelled DOUBLE and its first eight bytes are taken unconverted.
        default: written = QY_ARG_DOUBLE; n = 8; break;
    }
    if (bytes) *bytes = n;
    return written;
}

void WriteTypedValue(Arg* slot, const Arg* arg) {
    if (!slot || !arg) return;
    size_t bytes = 0;
    slot->Type = TypedValueLayout(arg->Type, &bytes);
    // memmove allows slot and arg to be the same or overlap. Bytes beyond the layout's size keep
    // their content, which PushValue has zeroed for a new slot.
    std::memmove(ArgValueBytes(*slot), ArgValueBytes(*arg), bytes);
    slot->Flags = 0;
}

void PushTypedValue(EvalFrame* frame, const Arg* arg) { WriteTypedValue(FrameTop(frame), arg); }
