// Evaluation stacks: one value stack of Arg slots with its call frames per
// evaluation context. All memory is made once at start-up; pushes, pops and
// frames allocate nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/arg.h"

struct EvalStack;

struct EvalFrame {
    int32_t LocalTop;   // index of the frame's top value from Base; -1: none
    int32_t SavedTop;   // the stack's Top when the frame began
    Arg* Base;          // first slot of the frame; NULL once ended
    EvalStack* Owner;
};

struct EvalStack {
    int32_t Capacity;       // 16,384 slots; slot 0 is never used (fixed when made)
    int32_t Top;            // highest slot in use, 0 when empty
    Arg* Slots;
    int32_t FrameCapacity;  // 8,192 (fixed when made)
    int32_t FrameIndex;     // open innermost frame, -1 when none
    EvalFrame* Frames;
};

struct EvalStacks {
    uint32_t Count;
    EvalStack* Stacks;
};

constexpr int32_t kEvalStackSlots = 16384;
constexpr int32_t kEvalStackFrames = 8192;
constexpr int32_t kEvalMaxFrameIndex = 1000;  // frames 0 to 1,000 may be open
constexpr uint32_t kEvalContextCount = 2;

// The mode's stacks, made at start-up and released at shutdown.
// (Hidden, as every name of the mode but its exports: read directly, not
// through the symbol table, on the computing path.)
extern __attribute__((visibility("hidden"))) EvalStacks gEvalStacks;

// The quick computations' stacks: gEvalStacks' own, or NULL while there
// are none or while every computation must walk the tree (one load tells
// both). Kept by CreateEvalStacks, FreeEvalStacks and SetQuickStacksRefused,
// the only writers of either.
extern __attribute__((visibility("hidden"))) EvalStack* gQuickStacks;
void SetQuickStacksRefused(bool refused);

// Per context of gEvalStacks: its slots 1 to this count hold DOUBLE with
// no flags, as the quick computations show them to the host (they made
// them so). Every write of a slot's type or flags follows a push onto it,
// and a push lowers the count below the slot; new stacks start at 0.
extern __attribute__((visibility("hidden"))) int32_t gCleanSlots[kEvalContextCount];

int32_t CreateEvalStacks(EvalStacks* stacks, uint32_t count);
int32_t FreeEvalStacks(EvalStacks* stacks);
int32_t BeginEvalFrame(EvalStacks* stacks, uint32_t context, EvalFrame** frame);
int32_t EndEvalFrame(EvalStacks* stacks, uint32_t context);
// Makes room for one value (zeroed, Flags 0, NodeIndex -1) on top of the frame.
int32_t PushValue(EvalFrame* frame);
Arg* PopValue(EvalFrame* frame);
// Writes arg into the frame's top slot by the type table of pushes.
void PushTypedValue(EvalFrame* frame, const Arg* arg);
// The same into any slot (Type, the table's bytes, Flags 0).
void WriteTypedValue(Arg* slot, const Arg* arg);
// The type table of pushes: the type a value of `type` is written as, and
// how many value bytes go with it.
uint32_t TypedValueLayout(uint32_t type, size_t* bytes);

// The frame's value number i (0 = first), or NULL.
inline Arg* FrameValue(EvalFrame* frame, int32_t i) {
    return (frame && frame->Base && i >= 0 && i <= frame->LocalTop) ? frame->Base + i : nullptr;
}
inline Arg* FrameTop(EvalFrame* frame) { return frame ? FrameValue(frame, frame->LocalTop) : nullptr; }
inline int32_t FrameCount(const EvalFrame* frame) { return frame ? frame->LocalTop + 1 : 0; }

// The context whose stack holds the frame.
inline uint32_t FrameContext(const EvalFrame* frame) {
    return (frame && frame->Owner && gEvalStacks.Stacks) ? static_cast<uint32_t>(frame->Owner - gEvalStacks.Stacks)
                                                         : 0;
}

// Resets the three message switches (the program's start).
void ResetStackMessages();
