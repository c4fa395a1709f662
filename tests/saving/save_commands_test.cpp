// The six save commands: Save, Save As and the incremental saves of scenes
// and projects, with the overwrite question, the remembered directory, the
// scene path and the save slot.
#include <unistd.h>
#include "fixture.h"
#include "mode/host_names.h"

namespace {

using SaveCommands = SavingTest;

// Used as the format string in Question, so it must keep exactly one %s. The start follows the
// form in which Boxes() reports a message box: the title in brackets, then the text.
const char* kQuestion = "box [Action Confirmation] \"%s\" Already exists. Overwrite this file?";

// Builds the expected box line for a path. The 1,200 bytes hold a path of 1,023 characters and the
// fixed text of fewer than 100; a longer path would be cut by snprintf and the comparison would
// fail.
std::string Question(const std::string& path) {
    char line[1200];
    std::snprintf(line, sizeof line, kQuestion, path.c_str());
    return line;
}

// Refusing the overwrite still counts as a handled command: Save returns 1 for both answers, and
// the difference shows in the slot's counter, the host's write and the file's content.
TEST_F(SaveCommands, SaveOverAnExistingFileAsks) {
    const std::string path = Write("a.qys", "old");
    // The refusal has to come first. The yes pass replaces the old text with a TEXTSCENE file, and
    // a later no pass would then find that header and fail its content check.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        Clean();
        SetScene(path);
        Slot().Counter = 5;
        Answer(yes ? sim::Answer::Yes : sim::Answer::No);
        EXPECT_EQ(CorvaneSaveScene(), 1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{Question(path)});
        // A scene save that goes through raises the counter by one, here from 5 to 6; a refused
        // one leaves it at 5.
        EXPECT_EQ(Slot().Counter, yes ? 6u : 5u);
        EXPECT_EQ(Writes(), yes ? std::vector<std::string>{"host SceneSaveOrvo " + path + " -> 1"}
                                : std::vector<std::string>{});
        EXPECT_EQ(Read(path).rfind("TEXTSCENE 1", 0) == 0, yes);
    }
    EXPECT_STREQ(Slot().Path, path.c_str());
    // Batch work: no question can be asked, nothing is written, 0.
    Clean();
    host.Int("iInterface_Active") = 0;
    // The file exists, so the question would be needed. With the interface inactive the result is
    // 0, unlike the 1 of a user's refusal.
    EXPECT_EQ(CorvaneSaveScene(), 0);
    EXPECT_TRUE(Writes().empty());
    // Still the 6 left by the yes pass, so the batch call did not count as a save.
    EXPECT_EQ(Slot().Counter, 6u);
}

// The open file is a scene, so a project save cannot just write over it. The requester is offered
// a.cpj, made from a.qys by exchanging the extension, and a cancel returns 0 with the scene path
// unchanged.
TEST_F(SaveCommands, SaveProjectOfASceneOpensTheRequesterOnItsProjectName) {
    SetScene(Write("a.qys", "scene"));
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(CorvaneSaveProject(), 0);
    EXPECT_EQ(Printed("requester"),
              std::vector<std::string>{"requester \"Save corvane Project File\" dir=" + dir + " name=a.cpj"});
    EXPECT_EQ(Scene(), Path("a.qys"));
    EXPECT_NE(CallsStartingWith("FileDialog save")[0].find("filter=corvane Project (*.cpj)|*.cpj"), std::string::npos);
}

TEST_F(SaveCommands, SaveUntitledKeepsTheNameAsTyped) {
    // A marker that must not show up in the requester, whose directory is empty for an untitled
    // scene, and that the directory of the chosen file must replace after the save.
    std::snprintf(fglob->LastSaveDir, sizeof fglob->LastSaveDir, "%s", "/before");
    AnswerFile(Path("notes.txt"));
    EXPECT_EQ(CorvaneSaveScene(), 1);
    EXPECT_EQ(Printed("requester"), std::vector<std::string>{"requester \"Save corvane Scene File\" dir= name="});
    // Plain Save passes notes.txt on without adding .qys. The forced extension belongs to the Save
    // As commands.
    EXPECT_EQ(Writes(), std::vector<std::string>{"host SceneSaveOrvo " + Path("notes.txt") + " -> 1"});
    EXPECT_EQ(Scene(), Path("notes.txt"));
    EXPECT_STREQ(Slot().Path, Path("notes.txt").c_str());
    EXPECT_EQ(Slot().Counter, 1u);
    EXPECT_STREQ(fglob->LastSaveDir, dir.c_str());
    // A failed write: the path is kept, the slot is not touched.
    Clean();
    SetScene("");
    // The folder does not exist, so the host cannot create the file and the write itself fails.
    AnswerFile(dir + "/missing/x.qys");
    EXPECT_EQ(CorvaneSaveScene(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Scene File."});
    EXPECT_EQ(Scene(), dir + "/missing/x.qys");
    // Save sets the scene path before the write but the slot after a successful one, so the slot
    // still shows the previous file and its counter of 1.
    EXPECT_STREQ(Slot().Path, Path("notes.txt").c_str());
    EXPECT_EQ(Slot().Counter, 1u);
}

TEST_F(SaveCommands, ProjectSaveAsForcesItsExtension) {
    // The three spellings cover an extension that is exchanged, one that is added and one that is
    // already right; all must end as x.cpj.
    for (const char* typed : {"x.qys", "x", "x.cpj"}) {
        SCOPED_TRACE(typed);
        Clean();
        // The previous pass left x.cpj behind. Were it still there, a forced name would raise the
        // overwrite question and the check for no boxes would fail.
        std::remove(Path("x.cpj").c_str());
        // Starting from 4 makes the reset visible: a project save sets the counter to 0, where a
        // scene save counts up.
        Slot().Counter = 4;
        AnswerFile(Path(typed));
        EXPECT_EQ(CorvaneSaveProjectAs(), 1);
        EXPECT_EQ(Writes(), std::vector<std::string>{"host SceneSaveProject " + Path("x.cpj") + " -> 1"});
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(Scene(), Path("x.cpj"));
        EXPECT_EQ(Slot().Counter, 0u);
        EXPECT_STREQ(fglob->LastSaveDir, dir.c_str());
    }
    // In the last pass the requester opens on the directory and name that the pass before it left
    // as the scene path.
    EXPECT_EQ(Printed("requester").back(), "requester \"Save corvane Project File As...\" dir=" + dir + " name=x.cpj");
}

// The requester asked about the typed name only: the forced one is asked
// about when it exists, and a refusal changes nothing.
TEST_F(SaveCommands, SaveAsAsksAboutAForcedNameThatExists) {
    Write("x.cpj", "project");
    SetScene("");
    std::snprintf(fglob->LastSaveDir, sizeof fglob->LastSaveDir, "%s", "/before");
    Slot().Counter = 4;
    // The typed x does not exist, but x.cpj does, so the question is about a name the user never
    // typed.
    AnswerFile(Path("x"));
    Answer(sim::Answer::No);
    // Here a refusal returns 0, while the same refusal in plain Save returns 1.
    EXPECT_EQ(CorvaneSaveProjectAs(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Question(Path("x.cpj"))});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Scene(), "");
    EXPECT_STREQ(fglob->LastSaveDir, "/before");
    EXPECT_EQ(Slot().Counter, 4u);
    AnswerFile(Path("x"));
    Answer(sim::Answer::Yes);
    EXPECT_EQ(CorvaneSaveProjectAs(), 1);
    EXPECT_EQ(Read(Path("x.cpj")).rfind("TEXTSCENE 1", 0), 0u);
    // A failed write keeps the new path in ScenePath and the slot.
    Clean();
    AnswerFile(dir + "/missing/y");
    EXPECT_EQ(CorvaneSaveSceneAs(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Scene File."});
    EXPECT_EQ(Scene(), dir + "/missing/y.qys");
    // Unlike plain Save, Save As fills the slot before the write, so the failed path is in it as
    // well.
    EXPECT_STREQ(Slot().Path, (dir + "/missing/y.qys").c_str());
    EXPECT_EQ(Slot().Counter, 0u);
}

TEST_F(SaveCommands, SaveAsOfAPathWithoutRoomForItsExtension) {
    SetScene(Path("a.qys"));
    // The slash and the filler bring the path to 1,022 characters, which still fits the limit of
    // 1,023; with .qys it would need 1,026. The save is refused before the scene path changes.
    AnswerFile(dir + "/" + std::string(1021 - dir.size(), 'p'));
    EXPECT_EQ(CorvaneSaveSceneAs(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Scene File."});
    EXPECT_EQ(Scene(), Path("a.qys"));
    EXPECT_TRUE(Writes().empty());
}

// A chosen path over 1,023 characters would be cut to another file's name.
TEST_F(SaveCommands, AChosenPathTooLongForItsBuffer) {
    AnswerFile(dir + "/" + std::string(1100, 'p') + ".qys");
    EXPECT_EQ(CorvaneSaveScene(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Scene File."});
    EXPECT_EQ(Scene(), "");
    EXPECT_TRUE(Writes().empty());
}

// The number goes up by one and is padded to four digits, so x12 becomes x0013, while 9999 grows
// to 10000 instead of wrapping. The name a.qys is too short to lose its extension, so the number
// is put after it: a.qys0001.qys.
TEST_F(SaveCommands, IncrementalNames) {
    const struct {
        const char* current;
        bool project;
        const char* written;
        uint32_t counter;  // from 3
    } cases[] = {
        {"walk0003.qys", false, "walk0004.qys", 4}, {"walk.qys", false, "walk0001.qys", 4},
        {"a.qys", false, "a.qys0001.qys", 4},       {"x12", false, "x0013.qys", 4},
        {"take12.cpj", true, "take0013.cpj", 0},    {"walk9999.qys", false, "walk10000.qys", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        Clean();
        SetScene(Path(c.current));
        // From 3, a scene save must reach 4 and a project save must fall to 0, so neither result
        // can be mistaken for an untouched counter.
        Slot().Counter = 3;
        std::snprintf(fglob->LastSaveDir, sizeof fglob->LastSaveDir, "%s", "/before");
        EXPECT_EQ(c.project ? SaveProjectFileIncrementally() : SaveSceneIncrementally(), 1);
        EXPECT_EQ(Writes(), std::vector<std::string>{std::string("host ") +
                                                     (c.project ? "SceneSaveProject " : "SceneSaveOrvo ") +
                                                     Path(c.written) + " -> 1"});
        EXPECT_EQ(Scene(), Path(c.written));
        EXPECT_STREQ(Slot().Path, Path(c.written).c_str());
        EXPECT_EQ(Slot().Counter, c.counter);
        EXPECT_STREQ(fglob->LastSaveDir, dir.c_str());
    }
}

TEST_F(SaveCommands, IncrementalSaveOverAnExistingFile) {
    Write("walk0004.qys", "old");
    for (bool yes : {false, true}) {
        Clean();
        SetScene(Path("walk0003.qys"));
        Slot().Counter = 0;
        Answer(yes ? sim::Answer::Yes : sim::Answer::No);
        // As with plain Save, the refusal returns 1; the scene path then stays on walk0003.qys, so
        // the next attempt proposes walk0004.qys again.
        EXPECT_EQ(SaveSceneIncrementally(), 1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{Question(Path("walk0004.qys"))});
        EXPECT_EQ(Scene(), Path(yes ? "walk0004.qys" : "walk0003.qys"));
        EXPECT_EQ(Slot().Counter, yes ? 1u : 0u);
        EXPECT_EQ(Writes().size(), yes ? 1u : 0u);
    }
    // Batch work: 0 and nothing written.
    Clean();
    SetScene(Path("walk0003.qys"));
    host.Int("iInterface_Active") = 0;
    EXPECT_EQ(SaveSceneIncrementally(), 0);
    EXPECT_TRUE(Writes().empty());
}

// Without a directory the incremental name is the bare name, not a root
// path; untitled, the incremental save is Save As.
TEST_F(SaveCommands, IncrementalSaveOfABareNameAndOfAnUntitledScene) {
    // The current directory may already be gone (another test's folder).
    char previous[1024];
    const bool back = getcwd(previous, sizeof previous) != nullptr;
    // A bare name is resolved against the current directory, so the test moves into its own folder
    // to keep the written file there.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    SetScene("walk.qys");
    EXPECT_EQ(SaveSceneIncrementally(), 1);
    EXPECT_EQ(Scene(), "walk0001.qys");
    EXPECT_TRUE(Exists(Path("walk0001.qys")));
    if (back) {
        EXPECT_EQ(chdir(previous), 0);
    }
    Clean();
    SetScene("");
    Answer(sim::Answer::Cancel);
    EXPECT_EQ(SaveProjectFileIncrementally(), 0);
    EXPECT_EQ(Printed("requester"), std::vector<std::string>{"requester \"Save corvane Project File As...\" dir= name="});
}

TEST_F(SaveCommands, AFailedIncrementalWrite) {
    SetScene(dir + "/missing/walk0001.cpj");
    Slot().Counter = 7;
    EXPECT_EQ(SaveProjectFileIncrementally(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box [Error] Could Not Write Project File."});
    // The raised number stays in the scene path although nothing was written, and the slot's
    // counter has already been reset from 7 to 0.
    EXPECT_EQ(Scene(), dir + "/missing/walk0002.cpj");
    EXPECT_EQ(Slot().Counter, 0u);
}

TEST_F(SaveCommands, AMissingOperation) {
    // The operations are global pointers, so they are kept here and put back before the results
    // are compared, or later tests would run without them.
    auto scene = SceneSaveOrvo;
    auto project = SceneSaveProject;
    SceneSaveOrvo = nullptr;
    SceneSaveProject = nullptr;
    SetScene(Write("a.qys", "old"));
    EXPECT_EQ(CorvaneSaveScene(), 0);
    EXPECT_EQ(SaveSceneIncrementally(), 0);
    EXPECT_EQ(CorvaneSaveProjectAs(), 0);
    SceneSaveOrvo = scene;
    SceneSaveProject = project;
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "box [Error] corvane Scene Export Module Not Available. | Could Not Write Scene File.",
                           "box [Error] corvane Scene Export Module Not Available. | Could Not Write Scene File.",
                           "box [Error] corvane Project File Export Module Not Available. | Could Not Write Project File."}));
    // The missing operation is noticed before any question or requester: a.qys exists, yet no
    // overwrite box appears, and Save As does not ask for a file.
    EXPECT_TRUE(Printed("requester").empty());
    EXPECT_EQ(Read(Path("a.qys")), "old");
}

TEST_F(SaveCommands, SlotsOutsideTheTableAndLongPaths) {
    // With an index outside the slot table the save itself still works and returns 1. Only the
    // slot update is left out, which the loop below checks over the whole table.
    for (int32_t index : {-1, 256}) {
        H()->SceneSlotIndex = index;
        AnswerFile(Path("s.qys"));
        EXPECT_EQ(CorvaneSaveSceneAs(), 1);
    }
    for (const SceneSlot& slot : H()->SceneSlots) {
        EXPECT_EQ(slot.Counter, 0u);
        EXPECT_STREQ(slot.Path, "");
    }
    H()->SceneSlotIndex = 2;
    // The path before the number is 301 characters long. It fits the scene path but not the slot's
    // Path, which stays empty, while the counter still goes from 0 to 1 ahead of the failing
    // write.
    const std::string deep = dir + "/" + std::string(300 - dir.size(), 'd');
    SetScene(deep + "0001.qys");
    EXPECT_EQ(SaveSceneIncrementally(), 0);  // a file name too long to write; the slot is set first
    EXPECT_STREQ(H()->SceneSlots[2].Path, "");
    EXPECT_EQ(H()->SceneSlots[2].Counter, 1u);
}

}  // namespace
