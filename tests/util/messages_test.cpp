/*
 * Checks ConfirmMessage by the boxes it raises and the value it returns. Raised boxes collect in
 * boxes, the reply is taken from nextAnswer, and interfaceActive switches showing off. The tests
 * set this state before a call, and clear boxes wherever a count has to start afresh.
 */
#include <gtest/gtest.h>
#include <string>
#include "util/messages.h"
#include "util_fixture.h"

namespace {

using ConfirmMessageTest = UtilHost;

TEST_F(ConfirmMessageTest, KindsTitlesStylesAndJoining) {
    struct {
        int32_t kind;
        const char* caption;
        int64_t style;
    } kinds[] = {
        {0, "Action Confirmation", 0x488}, {1, "Error", 0x484}, {2, "Warning", 0x484},
        {3, "Info", 0x484},                {6, "Action Confirmation", 0x490},
    };
    for (const auto& k : kinds) {
        boxes.clear();
        ConfirmMessage(k.kind, 2, "Could Not Write Scene File.", "/scenes/a.qys");
        ASSERT_EQ(boxes.size(), 1u) << k.kind;
        EXPECT_EQ(boxes[0].caption, k.caption);
        EXPECT_EQ(boxes[0].style, k.style);
        EXPECT_EQ(boxes[0].text, "Could Not Write Scene File.  \n/scenes/a.qys");
    }

    boxes.clear();
    // The second argument counts the texts that follow. Kind 4 takes the first of three as its
    // caption, which leaves "one" and "two" for the body.
    ConfirmMessage(4, 3, "My Title", "one", "two");
    ConfirmMessage(5, 1, "Only Title");
    ConfirmMessage(5, 0);
    ConfirmMessage(3, 0);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "My Title");
    EXPECT_EQ(boxes[0].style, 0x484);
    EXPECT_EQ(boxes[0].text, "one  \ntwo");
    EXPECT_EQ(boxes[1].caption, "Only Title");
    EXPECT_EQ(boxes[1].style, 0x488);
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[2].caption, "");  // no title counted: none read
    EXPECT_EQ(boxes[3].caption, "Info");
    EXPECT_EQ(boxes[3].text, "");
}

TEST_F(ConfirmMessageTest, AnswersAndSilence) {
    struct {
        int64_t answer;
        int64_t result;
    } answers[] = {{1, 1}, {4, 1}, {2, 0}, {0, 0}, {6, 0}};
    for (const auto& a : answers) {
        nextAnswer = a.answer;
        EXPECT_EQ(ConfirmMessage(0, 1, "Overwrite?"), a.result) << a.answer;
    }
    boxes.clear();
    nextAnswer = 1;
    // nextAnswer is 1, so a zero here cannot come from the reply: it shows that no box was asked.
    EXPECT_EQ(ConfirmMessage(7, 1, "x"), 0);
    EXPECT_EQ(ConfirmMessage(-1, 1, "x"), 0);
    interfaceActive = 0;
    EXPECT_EQ(ConfirmMessage(0, 1, "x"), 0);
    EXPECT_EQ(ConfirmMessage(1, 1, "x"), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfirmMessageTest, TextCutAt1023Characters) {
    // The first text and its joiner take 30 characters, so 993 of the 1500 fit before the cut at
    // 1023.
    std::string longPath(1500, 'p');
    ConfirmMessage(1, 2, "Could Not Write Scene File.", longPath.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.size(), 1023u);
    EXPECT_EQ(boxes[0].text.substr(0, 30), "Could Not Write Scene File.  \n");
}

}  // namespace
