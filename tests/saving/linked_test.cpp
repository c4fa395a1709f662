// Linked LightWave scenes, Save Motion, and the Motion Plugin Addition
// window with its own message loop.
#include "fixture.h"
#include "hostsim/sim_window.h"
#include "mode/host_names.h"
#include "ui/dialogs.h"

namespace {

// Each test runs a save against queued answers and then compares what the host printed: boxes,
// requesters and writer lines. Answers must be queued in the order in which the questions come.
class LinkedSaves : public SavingTest {
protected:
    void SetType(uint32_t type) { fglob->LinkedLWSceneSaveType = type; }
    // The stand-in's writer lines and boxes, in order.
    std::vector<std::string> Lines() const {
        // Keeps writer lines, boxes and windows in one list, because the order between the kinds
        // is what some tests are about; Writes and Boxes each show one kind only.
        std::vector<std::string> out;
        for (const auto& l : host.output)
            if (l.rfind("host ", 0) == 0 || l.rfind("box ", 0) == 0 || l.rfind("dialog", 0) == 0) out.push_back(l);
        return out;
    }
};

const char* kAuto =
    "box [Info] Auto linked scene saving currently not available. | Please select either 5.5 or 6.5 from the | "
    "'File->Options->Save Linked Scenes As' control and then | save your scene.  This option will be saved to the "
    "config file.";

// The type is not set, so the value the fixture starts with is the auto one. Neither function gets
// as far as a requester or a writer, with or without a current path.
TEST_F(LinkedSaves, AutoShowsTheNoteAndWritesNothing) {
    for (const std::string& path : {std::string(), Path("a.qys")}) {
        Clean();
        SetScene(path);
        EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
        EXPECT_EQ(CorvaneSaveLinkedSceneAs(0), 0);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{kAuto, kAuto}));
        EXPECT_TRUE(Writes().empty());
    }
}

TEST_F(LinkedSaves, AMissingOperation) {
    SetType(1);
    // The host's writers are reached through pointers, so one can be taken away. Type 1 uses the
    // other writer, yet the save is refused: both have to be there, whatever the type.
    auto six = SceneSaveLinkedLightWave6;
    SceneSaveLinkedLightWave6 = nullptr;
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    // Put back before the check, so later code finds the pointer as it was.
    SceneSaveLinkedLightWave6 = six;
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "box [Error] Linked Scene Export Module Not Available. | Could Not Write Scene File."});
}

TEST_F(LinkedSaves, CurrentPathWritesTheSceneThenTheLightWaveScene) {
    // Turns the motion window off; otherwise it would take the answer meant for the overwrite
    // question.
    fglob->LinkedMotionQuery = 0;
    const struct {
        uint32_t type;
        const char* writer;
        const char* version;
    } types[] = {{1, "SceneSaveLinkedLightWave", "5.5"}, {2, "SceneSaveLinkedLightWave6", "6.5"}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        Clean();
        // The first pass leaves this file behind, and an existing one brings a second question
        // that has no answer queued.
        std::remove(Path("a.lws").c_str());
        SetType(t.type);
        SetScene(Path("a.qys"));
        Answer(sim::Answer::Yes);
        EXPECT_EQ(CorvaneSaveLinkedScene(42), 1);
        // The question comes before both writers, and the scene is written before the LightWave
        // scene that names it. The 42 is handed through to the second writer.
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               "box [Action Confirmation] \"" + Path("a.qys") + "\" Already exists. Overwrite this file?",
                               "host SceneSaveOrvo " + Path("a.qys") + " -> 1",
                               "host " + std::string(t.writer) + " " + Path("a.lws") + " " + Path("a.qys") + " 42 -> 1"}));
        EXPECT_EQ(Read(Path("a.lws")), "LINKEDSCENE " + std::string(t.version) + "\nScene " + Path("a.qys") + "\n");
    }
    // Declined: 1, nothing written; batch work: 0, nothing written.
    Clean();
    // A refusal on the current path counts as handled and gives 1; with the interface inactive the
    // result is 0 and no question is put.
    Answer(sim::Answer::No);
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 1);
    host.Int("iInterface_Active") = 0;
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    EXPECT_TRUE(Writes().empty());
}

// A LightWave scene of that name already beside the current scene (the one
// it was made from, say) is asked about too; a refusal writes neither file.
TEST_F(LinkedSaves, AnExistingLightWaveSceneIsAskedAbout) {
    fglob->LinkedMotionQuery = 0;
    SetType(2);
    SetScene(Path("a.qys"));
    const std::string lightWave = Write("a.lws", "original");
    const std::vector<std::string> questions = {
        "box [Action Confirmation] \"" + Path("a.qys") + "\" Already exists. Overwrite this file?",
        "box [Action Confirmation] \"" + lightWave + "\" Already exists. Overwrite this file?"};
    // No comes first: the refusal leaves a.lws as "original" for the second pass, which then
    // replaces it.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        Clean();
        // Answers the question about a.qys in both passes; the next answer is for a.lws.
        Answer(sim::Answer::Yes);
        Answer(yes ? sim::Answer::Yes : sim::Answer::No);
        EXPECT_EQ(CorvaneSaveLinkedScene(0), 1);
        EXPECT_EQ(Boxes(), questions);
        // Both questions are put before the first write, so a No to the second one leaves even the
        // scene file unwritten.
        EXPECT_EQ(Writes().size(), yes ? 2u : 0u);
        EXPECT_EQ(Read(lightWave) == "original", !yes);
    }
}

// After a project save the current path is a.cpj: the linked pair is a.qys
// and a.lws, the project file is not touched and ScenePath stays.
TEST_F(LinkedSaves, AProjectPathIsSavedAsTheSceneBesideIt) {
    fglob->LinkedMotionQuery = 0;
    SetType(2);
    SetScene(Write("a.cpj", "project"));
    Answer(sim::Answer::Yes);
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 1);
    // The extension is replaced rather than added to: a.cpj gives a.qys and a.lws.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"host SceneSaveOrvo " + Path("a.qys") + " -> 1",
                                                  "host SceneSaveLinkedLightWave6 " + Path("a.lws") + " " +
                                                      Path("a.qys") + " 0 -> 1"}));
    EXPECT_EQ(Read(Path("a.cpj")), "project");
    EXPECT_EQ(Scene(), Path("a.cpj"));
}

TEST_F(LinkedSaves, ChosenNamesGiveTheSamePair) {
    fglob->LinkedMotionQuery = 0;
    SetType(1);
    // A typed .lws is replaced and a bare name is completed, so both end as b.qys and b.lws.
    for (const char* typed : {"b.lws", "b"}) {
        SCOPED_TRACE(typed);
        Clean();
        // Both files are removed because the first pass writes them, and existing ones would be
        // asked about in the second.
        std::remove(Path("b.qys").c_str());
        std::remove(Path("b.lws").c_str());
        // An empty path is what sends the plain save to the requester.
        SetScene("");
        AnswerFile(Path(typed));
        EXPECT_EQ(CorvaneSaveLinkedScene(0), 1);
        EXPECT_EQ(Printed("requester"), std::vector<std::string>{"requester \"Save Linked Scene Files\" dir= name="});
        EXPECT_EQ(Writes(), (std::vector<std::string>{"host SceneSaveOrvo " + Path("b.qys") + " -> 1",
                                                      "host SceneSaveLinkedLightWave " + Path("b.lws") + " " +
                                                          Path("b.qys") + " 0 -> 1"}));
        // The chosen scene becomes the current path under its .qys name, not as typed; the folder
        // is remembered apart from it.
        EXPECT_EQ(Scene(), Path("b.qys"));
        EXPECT_STREQ(fglob->LastLinkedSceneDir, dir.c_str());
    }
    // As: the requester opens on the current name; a forced name that
    // exists is asked about, a refusal writes nothing.
    Clean();
    // The loop left b.qys on disk. The name typed is b, so the question can only come from
    // checking the name after its extension was forced.
    AnswerFile(Path("b"));
    Answer(sim::Answer::No);
    // A refusal here gives 0, unlike one on the current path, which gives 1.
    EXPECT_EQ(CorvaneSaveLinkedSceneAs(0), 0);
    EXPECT_EQ(Printed("requester"),
              std::vector<std::string>{"requester \"Save Linked Scene Files As...\" dir=" + dir + " name=b.qys"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Action Confirmation] \"" + Path("b.qys") +
                                                "\" Already exists. Overwrite this file?"});
    EXPECT_TRUE(Writes().empty());
}

// The boxes are not cleared between the steps, so the list at the end shows each failure in turn.
TEST_F(LinkedSaves, EachFailureLine) {
    fglob->LinkedMotionQuery = 0;
    const std::string missing = dir + "/missing/";
    // The current path not written.
    SetType(1);
    SetScene(missing + "a.qys");
    // The question about the current path is put even though this file does not exist, so it needs
    // an answer here too.
    Answer(sim::Answer::Yes);
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    // A chosen path not written; ScenePath holds it.
    SetScene("");
    // A chosen name is asked about only when it exists, so no Yes is queued for this one.
    AnswerFile(missing + "c");
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    EXPECT_EQ(Scene(), missing + "c.qys");
    // The scene written, its LightWave scene not (a folder of that name is
    // in the way): the scene file stays.
    const std::string blocked = Path("d.lws");
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    for (uint32_t type : {1u, 2u}) {
        SetType(type);
        SetScene(Path("d.qys"));
        // One Yes is enough: the folder d.lws brings no question of its own, it only makes the
        // writer fail.
        Answer(sim::Answer::Yes);
        EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    }
    EXPECT_TRUE(Exists(Path("d.qys")));
    // With the folder gone, the failure that follows can come only from the type.
    rmdir(blocked.c_str());
    // Another type: the scene is written, then the type is refused.
    SetType(3);
    Answer(sim::Answer::Yes);
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    // A scene that cannot be written gives different words for the current path and for a chosen
    // one, and the two LightWave types also differ in theirs.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Action Confirmation] \"" + missing + "a.qys\" Already exists. Overwrite this file?",
                           "box [Error] Could Not Write Scene File.",
                           "box [Error] Could Not Write Linked corvane Scene File.",
                           "box [Action Confirmation] \"" + Path("d.qys") + "\" Already exists. Overwrite this file?",
                           "box [Error] Could Not Write Linked LightWave Scene File.",
                           "box [Action Confirmation] \"" + Path("d.qys") + "\" Already exists. Overwrite this file?",
                           "box [Error] Could Not Write Linked LightWave 6 Scene File.",
                           "box [Action Confirmation] \"" + Path("d.qys") + "\" Already exists. Overwrite this file?",
                           "box [Error] Unrecognized Linked Scene Type."}));
}

// LinkedMotionQuery is left as the fixture sets it, so the window opens before the other
// questions.
TEST_F(LinkedSaves, TheMotionQueryComesFirst) {
    SetType(2);
    SetScene(Path("a.qys"));
    fglob->LinkedMotionMover = 0;
    // Cancelled: nothing asked, nothing written.
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"dialog \"Motion Plugin Addition\"",
                                                 "dialog \"Motion Plugin Addition\": Cancel"}));
    EXPECT_EQ(fglob->LinkedMotionMover, 0u);
    // Answered: the choice is stored, then the overwrite question.
    Clean();
    // Two answers for two prompts: item 2 for the window, then Yes for the overwrite question.
    host.answers.push_back({sim::Answer::Choice, {}, {2}});
    Answer(sim::Answer::Yes);
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 1);
    EXPECT_EQ(fglob->LinkedMotionMover, 2u);
    EXPECT_EQ(Writes().size(), 2u);
    // With the interface inactive the window is not shown.
    Clean();
    // No answer is queued, as the save must end before anything could ask for one.
    host.Int("iInterface_Active") = 0;
    EXPECT_EQ(CorvaneSaveLinkedScene(0), 0);
    EXPECT_TRUE(Printed("dialog").empty());
}

TEST_F(LinkedSaves, SaveMotion) {
    Box("box.tob");
    ASSERT_EQ(LoadUniversal(Path("box.tob").c_str(), 1, 0), 1);
    // Loading may leave an item current, so it is cleared to reach the "no item" box.
    H()->CurrentItem = nullptr;
    EXPECT_EQ(CorvaneSaveMotion(), 0);
    ObjectRecord* box = MakeCurrent("box");
    ASSERT_NE(box, nullptr);
    // Shows up as the 1.5 in the written key, which proves that the motion comes from the current
    // item's record.
    box->Motion.Values[MOTION_POSITION] = 1.5;
    // An item that belongs to no object record gives the "no data" box. It lives on the stack, so
    // CurrentItem must be pointed elsewhere before the test ends, as MakeCurrent does below.
    HostItem item{};
    H()->CurrentItem = &item;
    EXPECT_EQ(CorvaneSaveMotion(), 0);
    MakeCurrent("box");
    AnswerFile(Path("walk"));  // as typed: no extension forced
    EXPECT_EQ(CorvaneSaveMotion(), 1);
    EXPECT_EQ(Read(Path("walk")), "TEXTMOTION 1\nKey 0 1.5 0 0\n");
    EXPECT_STREQ(fglob->LastMotionDir, dir.c_str());
    // The requester is answered, but the folder does not exist, so the writer fails after the
    // choice.
    AnswerFile(dir + "/missing/walk");
    EXPECT_EQ(CorvaneSaveMotion(), 0);
    EXPECT_EQ(Printed("requester").back(), "requester \"Save corvane Motion File\" dir= name=");
    // Without the host's writer: the failure box before the requester.
    auto writer = MotionSaveOrvo;
    MotionSaveOrvo = nullptr;
    EXPECT_EQ(CorvaneSaveMotion(), 0);
    MotionSaveOrvo = writer;
    // The two are from the saves to walk and missing/walk; the call without a writer added none.
    EXPECT_EQ(Printed("requester").size(), 2u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box [Error] No Item Is Currently Selected.",
                                                 "box [Error] Current Item Has No Data.",
                                                 "box [Error] Could Not Write Motion File.",
                                                 "box [Error] Could Not Write Motion File."}));
}

// Adds nothing to the fixture; it gives the window tests a group name of their own.
class MotionWindow : public SavingTest {};

TEST_F(MotionWindow, OpensOnTheStoredChoiceAndKeepsTheWindow) {
    // The list runs from 0 to 3, so a stored 7 opens on the last item, and OK then stores 3.
    fglob->LinkedMotionMover = 7;
    Answer(sim::Answer::Ok);
    EXPECT_EQ(MotionPluginAdditionDialog(), 1);
    EXPECT_EQ(fglob->LinkedMotionMover, 3u);
    EXPECT_EQ(Printed("  3"), std::vector<std::string>{"  3 Camera and Nulls *"});
    // The window is built on the first use, and at the end it is hidden (ShowWindow 0) rather than
    // destroyed, which is what lets later uses find it again.
    EXPECT_EQ(Calls("qyControlCreate Window"), 1u);
    EXPECT_EQ(CallsStartingWith("Window "), std::vector<std::string>{"Window Motion Plugin Addition -1,-1 220x200 67 0"});
    EXPECT_EQ(CallsStartingWith("ShowWindow"), std::vector<std::string>{"ShowWindow 0"});
    // Cancelled with another item picked: unchanged, and the next use shows
    // the stored choice again in the same window.
    Clean();
    fglob->LinkedMotionMover = 1;
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(MotionPluginAdditionDialog(), 0);
    EXPECT_EQ(fglob->LinkedMotionMover, 1u);
    Clean();
    // Picks item 0, so that the next use has to show a selection other than the one stored before.
    host.answers.push_back({sim::Answer::Choice, {}, {0}});
    EXPECT_EQ(MotionPluginAdditionDialog(), 1);
    EXPECT_EQ(fglob->LinkedMotionMover, 0u);
    Clean();
    Answer(sim::Answer::Ok);
    EXPECT_EQ(MotionPluginAdditionDialog(), 1);
    EXPECT_EQ(Printed("  0"), std::vector<std::string>{"  0 None *"});
    EXPECT_EQ(fglob->LinkedMotionMover, 0u);
    EXPECT_EQ(Calls("qyControlCreate"), 0u);  // not built anew
    EXPECT_EQ(CallsStartingWith("qyControlSet 15"), std::vector<std::string>{"qyControlSet 15 Window Motion Plugin Addition"});
    // ShowWindow 5 shows the kept window again and 0 hides it after the OK.
    EXPECT_EQ(CallsStartingWith("ShowWindow"), (std::vector<std::string>{"ShowWindow 5", "ShowWindow 0"}));
    // Destroyed at shutdown.
    host.calls.clear();
    host.ShutdownMode();
    EXPECT_EQ(Calls("wpWindowDestroy"), 1u);
}

TEST_F(MotionWindow, NoAnswerOrNoLoopIsACancel) {
    fglob->LinkedMotionMover = 2;
    EXPECT_EQ(MotionPluginAdditionDialog(), 0);
    EXPECT_EQ(Printed("dialog").back(), "dialog \"Motion Plugin Addition\": no answer, cancelled");
    // The loop needs this host function. Without it the window gives up before taking a message,
    // so the queued OK is still there afterwards.
    host.without.insert("DispatchMessageA");
    Answer(sim::Answer::Ok);
    EXPECT_EQ(MotionPluginAdditionDialog(), 0);
    EXPECT_EQ(host.answers.size(), 1u);  // the loop never ran
    EXPECT_EQ(fglob->LinkedMotionMover, 2u);
    // Removes the OK that was left over on purpose.
    host.answers.clear();
}

TEST_F(MotionWindow, AQuitEndsTheLoopAndIsPostedAgain) {
    // GetMessage returns 0 for a quit message, which ends this inner loop with the OK still
    // unused. The quit is taken from the queue by that, so it has to be posted again with the same
    // code, 7, or the program's main loop would not see it.
    sim::window::DeliverQuit(7);
    Answer(sim::Answer::Ok);
    EXPECT_EQ(MotionPluginAdditionDialog(), 0);
    EXPECT_EQ(CallsStartingWith("GetMessageA"), std::vector<std::string>{"GetMessageA quit 7"});
    EXPECT_EQ(CallsStartingWith("PostQuitMessage"), std::vector<std::string>{"PostQuitMessage 7"});
    // The window is hidden on this way out too, and the result is that of a cancel.
    EXPECT_EQ(CallsStartingWith("ShowWindow"), std::vector<std::string>{"ShowWindow 0"});
    host.answers.clear();
}

}  // namespace
