// Frames and values of the evaluation stacks, with their limits and messages.
#include "eval_fixture.h"

namespace {

constexpr const char* kDepthBox =
    "box [Stack Error] Maximum script call stack depth reached.  Usually this is due to recursive script function "
    "calls not exiting properly. |  | Click 'Cancel' if you don't want to see this message again. | Click 'Ok' if "
    "you do want to be notified again.";
constexpr const char* kOverflowBox =
    "box [Stack Error] Stack overflow in expressions. |  | Click 'Cancel' if you don't want to see this message "
    "again. | Click 'Ok' if you do want to be notified again.";

size_t CountBoxes(const sim::Host& h, const std::string& box) {
    size_t n = 0;
    for (const std::string& b : h.boxes) n += b == box;
    return n;
}

using StackTest = EvalTest;

// 1,001 nested frames fit in one context and the next is refused. Each refusal shows the box until
// it is answered with Cancel; after that, frames are refused without a message.
TEST_F(StackTest, FrameDepthLimitAndSilencing) {
    // The silenced state outlasts a single refusal, so it is reset before the test and again at
    // its end, where Cancel has switched the message off.
    ResetStackMessages();
    EvalFrame* f = nullptr;
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 1) << i;
    host.answers.push_back({sim::Answer::Ok});
    EXPECT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 0);
    // A refused begin clears the caller's pointer, so the last valid frame cannot be used by
    // mistake.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(CountBoxes(host, kDepthBox), 1u);
    host.answers.push_back({sim::Answer::Cancel});
    EXPECT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 0);
    EXPECT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 0);  // silenced by Cancel
    // Three refusals but two boxes: Ok kept the message, Cancel silenced the third.
    EXPECT_EQ(CountBoxes(host, kDepthBox), 2u);
    // The other context has frames of its own.
    EXPECT_EQ(BeginEvalFrame(&gEvalStacks, 1, &f), 1);
    EXPECT_EQ(EndEvalFrame(&gEvalStacks, 1), 1);
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(EndEvalFrame(&gEvalStacks, 0), 1);
    // All 1,001 frames are closed, so one more end has nothing to close and returns 0 without
    // moving the counters below.
    EXPECT_EQ(EndEvalFrame(&gEvalStacks, 0), 0);
    EXPECT_EQ(gEvalStacks.Stacks[0].Top, 0);
    EXPECT_EQ(gEvalStacks.Stacks[0].FrameIndex, -1);
    ResetStackMessages();
}

TEST_F(StackTest, ValueLimitPopAndContexts) {
    ResetStackMessages();
    EvalFrame* f = nullptr;
    ASSERT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 1);
    EXPECT_EQ(PopValue(f), nullptr);  // an empty frame gives nothing back
    EXPECT_EQ(gEvalStacks.Stacks[0].Top, 0);
    // Fills the frame to its limit of 16,383 values. Each slot holds its own index, so the last
    // one must read 16382.
    for (int i = 0; i < 16383; ++i) {
        ASSERT_EQ(PushValue(f), 1) << i;
        // PushValue only opens a slot; the caller sets its type and value.
        FrameTop(f)->Type = QY_ARG_INT;
        ValueSet<int32_t>(FrameTop(f)->Value, i);
    }
    host.answers.push_back({sim::Answer::Ok});
    EXPECT_EQ(PushValue(f), 0);
    EXPECT_EQ(CountBoxes(host, kOverflowBox), 1u);
    // A refused push must leave both the count and the top value as they were.
    EXPECT_EQ(FrameCount(f), 16383);
    EXPECT_EQ(ValueAs<int32_t>(FrameTop(f)->Value), 16382);
    Arg* top = PopValue(f);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(ValueAs<int32_t>(top->Value), 16382);
    EXPECT_EQ(FrameCount(f), 16382);
    // A frame may be closed with values still in it; 16,382 remain here.
    EXPECT_EQ(EndEvalFrame(&gEvalStacks, 0), 1);
    // Only contexts 0 and 1 exist, so index 2 is refused by both calls.
    EXPECT_EQ(EndEvalFrame(&gEvalStacks, 2), 0);
    EXPECT_EQ(BeginEvalFrame(&gEvalStacks, 2, &f), 0);
    EXPECT_EQ(f, nullptr);
    ResetStackMessages();
}

TEST_F(StackTest, PushTypedValueTable) {
    struct Case {
        // The type put in and the type stored. Some are turned into plain ones, such as CONDITION
        // into INT, and the unknown type 40 is stored as DOUBLE.
        uint32_t in, out;
        // How many bytes are copied, set by the stored type; the rest of the 32 must be zero. An
        // RGB copies 3 bytes and clears 29.
        size_t bytes;
    } cases[] = {
        {QY_ARG_CONDITION, QY_ARG_INT, 4}, {QY_ARG_CHANNEL_INT, QY_ARG_DOUBLE, 8}, {QY_ARG_TIME, QY_ARG_TIME, 8},
        {QY_ARG_RGB, QY_ARG_RGB, 3},       {QY_ARG_VECTORF3, QY_ARG_VECTORF3, 12}, {QY_ARG_ARBITRARY, QY_ARG_ARBITRARY, 32},
        {QY_ARG_BRACKET, QY_ARG_DOUBLE, 8}, {40, QY_ARG_DOUBLE, 8},              {QY_ARG_IMAGE, QY_ARG_IMAGE, 8},
    };
    EvalFrame* f = nullptr;
    ASSERT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 1);
    for (const Case& c : cases) {
        Arg a{};
        a.Type = c.in;
        // Set so that the check below proves that flags are not carried onto the stack.
        a.Flags = 2;
        std::memset(a.Value, 0xAB, sizeof a.Value);
        // The slot must exist first, because PushTypedValue writes into the frame's top value.
        ASSERT_EQ(PushValue(f), 1);
        PushTypedValue(f, &a);
        Arg* s = FrameTop(f);
        EXPECT_EQ(s->Type, c.out) << c.in;
        EXPECT_EQ(s->Flags, 0u);
        for (size_t i = 0; i < 32; ++i) EXPECT_EQ(s->Value[i], i < c.bytes ? 0xAB : 0) << c.in << " byte " << i;
    }
    EndEvalFrame(&gEvalStacks, 0);
}

TEST_F(StackTest, FreedStacksRefuseFrames) {
    FreeEvalStacks(&gEvalStacks);
    EXPECT_EQ(gEvalStacks.Count, 0u);
    EXPECT_EQ(gEvalStacks.Stacks, nullptr);
    // A pointer that is not null and is never followed, used to show that the refused call clears
    // it.
    EvalFrame* f = reinterpret_cast<EvalFrame*>(1);
    EXPECT_EQ(BeginEvalFrame(&gEvalStacks, 0, &f), 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(FreeEvalStacks(&gEvalStacks), 0);  // twice is harmless
}

}  // namespace
