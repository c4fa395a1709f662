// FileScan over folder trees: the stored path as given, the automatic scan
// (the scene's parents, its folder, the search paths, the asked project
// directory), the later-miss route with leading components dropped, the
// abort question, the alternate files and SearchTempPaths.
#include "hostsim/sim_title.h"
#include "search_fixture.h"

namespace {

// The tests here share one pattern: lay out a tree, queue the answers a user would give, run a
// scan, then compare the result, the order of the paths tried, the boxes shown and the directory
// the process ends in.
class FileScanTest : public SearchTest {
protected:
    // Passed by address to FileScan and kept between calls, as it is during the loading of one
    // scene. At 0 a miss takes the first-miss route, with its question or automatic scan; the miss
    // sets it to 1, and later calls take the quieter later-miss route. Tests that want the
    // first-miss route again set it back to 0.
    int32_t flag = 0;
    struct Result {
        int32_t found;
        std::string out;
    };
    // The buffer starts as "unset", so a search that leaves it alone is told apart from one that
    // clears it: a miss has to give "". The text is copied into the Result before the local array
    // goes away.
    Result Scan(const std::string& scene, const char* stored) {
        char out[MODE_PATH_SIZE] = "unset";
        int32_t found = FileScan(out, &flag, scene.c_str(), stored, 0);
        return {found, out};
    }
};

// The tree every case starts from: the content folder is the project
// directory, p/ holds a scene folder and objects, lib/ is a library.
TEST_F(FileScanTest, EdgeCasesOfTheSearch) {
    // One row is one search. Paths are written relative to the temporary tree and get its root
    // from P() in the loop, so the table does not depend on where that tree lies.
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* scene;     // under the tree
        const char* stored;
        std::vector<std::string> searchPaths;  // under the tree
        int32_t flag;          // the first-miss flag before the call
        // Replies in the order the questions come. The path counts for A::File alone; a row must
        // list exactly as many replies as the search asks for, because the loop checks that none
        // is left over.
        std::vector<std::pair<sim::Answer::Kind, std::string>> answers;
        int32_t found;
        const char* out;       // under the tree ("" none)
        const char* project;   // under the tree, after the call
        std::vector<std::string> history;
        // Three forms are allowed. "lib/o.tob" lies under the tree, "/gone/o.tob" is taken
        // literally, and "PARENTS p/scenes maps/o.tob" stands for the whole walk upwards from
        // p/scenes, as UpFrom lists it.
        std::vector<std::string> tried;  // under the tree, in order; "/..." as written
        std::vector<std::string> boxes;  // first lines
    };
    using A = sim::Answer;
    // Rows with flag 0 follow the first-miss route, where a hit can change the project directory;
    // rows with flag 1 follow the later-miss route, which leaves it alone. There, leading
    // components are dropped one at a time: with lib as search path, D:\work\proj\objects\o.tob is
    // tried as lib/D:/work/proj/objects/o.tob, lib/work/proj/objects/o.tob, lib/proj/objects/o.tob
    // and finally lib/objects/o.tob, which exists.
    const Case cases[] = {
        {"as given", {"content/objects/o.tob"}, "p/scenes/a.tsc", "objects/o.tob", {}, 0, {}, 1,
         "content/objects/o.tob", "content", {}, {"content/objects/o.tob"}, {}},
        {"parent scan (stored with backslashes)", {"p/objects/o.tob"}, "p/scenes/a.tsc", "objects\\o.tob", {}, 0,
         {{A::Yes, ""}}, 1, "p/objects/o.tob", "p", {"[2] Project Directory Set: '@/p'"},
         {"content/objects/o.tob", "p/scenes/objects/o.tob", "p/objects/o.tob"},
         {"File not found within the current Project directory."}},
        {"scene folder holds the bare name", {"p/scenes/o.tob"}, "p/scenes/a.tsc", "maps/o.tob", {}, 0,
         {{A::Yes, ""}}, 1, "p/scenes/o.tob", "p/scenes", {}, {"content/maps/o.tob", "PARENTS p/scenes maps/o.tob",
         "p/scenes/o.tob"}, {"File not found within the current Project directory."}},
        {"search path scan: the bare name first", {"lib/o.tob", "lib/maps/o.tob"}, "p/scenes/a.tsc", "maps/o.tob",
         {"lib"}, 0, {{A::Yes, ""}}, 1, "lib/o.tob", "lib", {"[2] Project Directory Set: '@/lib'"},
         {"content/maps/o.tob", "PARENTS p/scenes maps/o.tob", "p/scenes/o.tob", "lib/o.tob"},
         {"File not found within the current Project directory."}},
        {"search path scan: then the stored path", {"lib/maps/o.tob"}, "p/scenes/a.tsc", "maps/o.tob", {"lib"}, 0,
         {{A::Yes, ""}}, 1, "lib/maps/o.tob", "lib", {"[2] Project Directory Set: '@/lib'"},
         {"content/maps/o.tob", "PARENTS p/scenes maps/o.tob", "p/scenes/o.tob", "lib/o.tob", "lib/maps/o.tob"},
         {"File not found within the current Project directory."}},
        {"search path scan: a drive path is tried by its bare name only", {"lib/C:/maps/o.tob"}, "p/scenes/a.tsc",
         "C:\\maps\\o.tob", {"lib"}, 0, {{A::Yes, ""}}, 0, "", "content", {},
         {"content/C:/maps/o.tob", "PARENTS p/scenes C:/maps/o.tob", "p/scenes/o.tob", "lib/o.tob"},
         {"File not found within the current Project directory.", "Project directory scan could not find object:.",
          "File Not Found"}},
        {"asked project directory: the bare name there", {"q/o.tob"}, "p/scenes/a.tsc", "maps/o.tob", {}, 0,
         {{A::Yes, ""}, {A::Yes, ""}, {A::File, "q/(none)"}}, 1, "q/o.tob", "q", {},
         {"content/maps/o.tob", "PARENTS p/scenes maps/o.tob", "p/scenes/o.tob", "q/o.tob"},
         {"File not found within the current Project directory.", "Project directory scan could not find object:."}},
        {"asked project directory, cancelled: the whole scan again", {"q/maps/o.tob"}, "p/scenes/a.tsc",
         "maps/o.tob", {}, 0, {{A::Yes, ""}, {A::Yes, ""}, {A::Cancel, ""}, {A::Yes, ""}, {A::File, "q/x"}}, 1,
         "q/maps/o.tob", "q", {},
         {"content/maps/o.tob", "PARENTS p/scenes maps/o.tob", "p/scenes/o.tob", "PARENTS p/scenes maps/o.tob",
          "p/scenes/o.tob", "q/o.tob", "q/maps/o.tob"},
         {"File not found within the current Project directory.", "Project directory scan could not find object:.",
          "Project directory scan could not find object:."}},
        {"first miss refused: the chosen project directory", {"q/maps/o.tob"}, "p/scenes/a.tsc", "maps/o.tob", {}, 0,
         {{A::No, ""}, {A::File, "q/(none)"}}, 1, "q/maps/o.tob", "q", {}, {"content/maps/o.tob", "q/maps/o.tob"},
         {"File not found within the current Project directory."}},
        {"first miss refused, requester cancelled: the later-miss route", {"lib/o.tob"}, "p/scenes/a.tsc",
         "maps/o.tob", {"lib"}, 0, {{A::No, ""}, {A::Cancel, ""}}, 1, "lib/o.tob", "content", {},
         {"content/maps/o.tob", "lib/maps/o.tob", "lib/o.tob"}, {"File not found within the current Project directory."}},
        {"a stored path from another machine (later miss)", {"lib/objects/o.tob"}, "p/scenes/a.tsc",
         "D:\\work\\proj\\objects\\o.tob", {"lib"}, 1, {}, 1, "lib/objects/o.tob", "content", {},
         {"content/D:/work/proj/objects/o.tob", "lib/D:/work/proj/objects/o.tob", "lib/work/proj/objects/o.tob",
          "lib/proj/objects/o.tob", "lib/objects/o.tob"},
         {}},
        {"an absolute Linux stored path stands alone", {"lib/objects/o.tob"}, "p/scenes/a.tsc",
         "/gone/proj/objects/o.tob", {"lib"}, 1, {}, 1, "lib/objects/o.tob", "content", {},
         {"/gone/proj/objects/o.tob", "/gone/proj/objects/o.tob", "lib/gone/proj/objects/o.tob",
          "lib/proj/objects/o.tob", "lib/objects/o.tob"},
         {}},
        {"later miss: the project directory last", {"content/o.tob"}, "p/scenes/a.tsc", "x/o.tob", {"lib"}, 1, {}, 1,
         "content/o.tob", "content", {}, {"content/x/o.tob", "lib/x/o.tob", "lib/o.tob", "content/x/o.tob",
         "content/o.tob"}, {}},
        {"found nowhere, the alternate refused", {}, "p/scenes/a.tsc", "x/o.tob", {}, 1, {{A::No, ""}}, 0, "",
         "content", {}, {"content/x/o.tob", "content/x/o.tob", "content/o.tob"}, {"File Not Found"}},
        {"a folder named like the file is no file", {"content/o.tob/keep"}, "p/scenes/a.tsc", "o.tob", {}, 1, {}, 0, "",
         "content", {}, {"content/o.tob", "content/o.tob"}, {"File Not Found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh tree and a fresh mode. The framework has already run SetUp before
        // the body, so the first round takes that one down, and the SetUp of the last round is
        // matched by the framework's own TearDown.
        TearDown();
        SetUp();
        for (const std::string& f : c.files) File(f);
        for (const std::string& s : c.searchPaths) AddSearchPath(P(s));
        for (const auto& [kind, path] : c.answers)
            kind == A::File ? AnswerFile(P(path)) : Answer(kind);
        // The fixture object lives on through all rows, so the flag still holds what the previous
        // row left and has to be set by hand.
        flag = c.flag;
        Result r = Scan(P(c.scene), c.stored);
        EXPECT_EQ(r.found, c.found);
        // An expected "" is compared as it is, since P() would turn it into a path under the root.
        EXPECT_EQ(r.out, c.out[0] ? P(c.out) : "");
        // The flag stays 0 only if it was 0 and the first path tried was a hit, as in the row "as
        // given". In the other rows it either started as 1 or was set by the miss.
        EXPECT_EQ(flag, c.flag == 0 && c.tried.size() == 1 ? 0 : 1);
        EXPECT_EQ(Project(), P(c.project));
        std::vector<std::string> history;
        // The entry is taken by value because the '@' is replaced in place: '@/lib' becomes the
        // root followed by /lib. An expected entry needs its '@', since replace throws when find
        // returns npos.
        for (std::string h : c.history) history.push_back(h.replace(h.find('@'), 1, root));
        EXPECT_EQ(History(), history);
        std::vector<std::string> tried;
        for (const std::string& t : c.tried) {
            if (t.rfind("PARENTS ", 0) == 0) {
                // "PARENTS " is 8 characters long, so the folder begins at index 8 and ends at the
                // next space. For "PARENTS p/scenes maps/o.tob" that space is at 16, which gives
                // p/scenes and maps/o.tob. The folder itself may therefore hold no space.
                size_t space = t.find(' ', 8);
                for (const std::string& up : UpFrom(P(t.substr(8, space - 8)), t.substr(space + 1))) tried.push_back(up);
            } else {
                tried.push_back(t[0] == '/' ? t : P(t));
            }
        }
        // The whole list is compared in order, so an additional lookup or a changed order fails
        // even when the same file is found.
        EXPECT_EQ(fs.tried, tried);
        EXPECT_EQ(BoxFirstLines(), c.boxes);
        // A reply left over means that a question expected by the row was never asked.
        EXPECT_TRUE(host.answers.empty());
        // The search ends in the project directory.
        EXPECT_EQ(Cwd(), P(c.project));
    }
}

TEST_F(FileScanTest, AdoptingADirectorySetsTheRememberedDirectoriesAndTheField) {
    File("p/objects/o.tob");
    void* slots[51] = {};
    static char field;
    slots[2] = &field;
    // The replacement table is a local array, so the global must not keep pointing to it after the
    // body ends. The checks in between are EXPECT, not ASSERT: they let the body run on to the
    // line that puts the panel back.
    void** modeTable = FilePanelControls;  // the mode's own panel, back for shutdown
    FilePanelControls = slots;
    host.iface->ObjectCount = 1;  // objects loaded: the previous directory is offered as a search path
    // An empty scene path stands for an untitled scene. In that state adopting a project directory
    // also moves LastSaveDir, which the second half contrasts with a titled scene.
    host.iface->ScenePath[0] = '\0';
    Answer(sim::Answer::Yes);  // the scan
    Answer(sim::Answer::Yes);  // keep the previous project directory as a search path
    // content/objects/o.tob is missing, and the walk up from p/scenes finds p/objects/o.tob. So p
    // becomes the project directory, and content, the previous one, becomes search path 0 through
    // the second Yes.
    Result r = Scan(P("p/scenes/a.tsc"), "objects/o.tob");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(Project(), P("p"));
    EXPECT_STREQ(fglob->LastLoadDir, P("p").c_str());
    EXPECT_STREQ(fglob->LastSaveDir, P("p").c_str());
    EXPECT_EQ(fglob->SearchPathCount, 1);
    EXPECT_STREQ(fglob->SearchPaths[0], P("content").c_str());
    EXPECT_GE(host.CountCalls("qyControlSet 10"), 1u);
    // With a titled scene LastSaveDir stays; in batch work nothing is asked.
    std::snprintf(host.iface->ScenePath, sizeof host.iface->ScenePath, "%s", "/s/a.tsc");
    std::snprintf(fglob->LastSaveDir, MODE_PATH_SIZE, "%s", "/kept");
    host.Int("iInterface_Active") = 0;
    File("r/objects/o2.tob");
    // The first scan left the flag at 1. Without the reset this scan would take the later-miss
    // route, which adopts no directory.
    flag = 0;
    Clear();
    r = Scan(P("r/scenes/a.tsc"), "objects/o2.tob");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(Project(), P("r"));
    EXPECT_STREQ(fglob->LastSaveDir, "/kept");
    // The count is still 1: p was the project directory until this scan, but with no question
    // asked it is not added as a search path.
    EXPECT_EQ(fglob->SearchPathCount, 1);
    EXPECT_TRUE(host.boxes.empty());
    FilePanelControls = modeTable;
}

TEST_F(FileScanTest, OnlyTheFirstMissOfALoadAsks) {
    AddSearchPath(P("lib"));
    File("lib/b.tob");
    Result r = Scan(P("p/a.tsc"), "a.tob");  // asked (no answer: refused), requester cancelled, alternate refused
    EXPECT_EQ(r.found, 0);
    // The flag is now 1, so b.tob is found through lib without a question. The two boxes checked
    // next both belong to the first scan.
    r = Scan(P("p/a.tsc"), "b.tob");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(BoxFirstLines(), (std::vector<std::string>{"File not found within the current Project directory.",
                                                         "File Not Found"}));
    // AutoProjectScan 1 scans without asking.
    fglob->AutoProjectScan = 1;
    flag = 0;
    Clear();
    File("q/scenes/c.tob");
    r = Scan(P("q/scenes/s.tsc"), "c.tob");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.out, P("q/scenes/c.tob"));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(FileScanTest, BatchWorkRunsOneScanAndAsksNothing) {
    host.Int("iInterface_Active") = 0;
    Result r = Scan(P("p/scenes/a.tsc"), "gone/o.tob");
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(host.boxes.empty());
    // With the flag at 0 and no search paths, one round consists of the stored path in the project
    // directory, the walk up from the scene folder, and the bare name in that folder. Interactive
    // work could go on to a requester and a second round; here the list has to end after the
    // first.
    std::vector<std::string> tried{P("content/gone/o.tob")};
    for (const std::string& up : UpFrom(P("p/scenes"), "gone/o.tob")) tried.push_back(up);
    tried.push_back(P("p/scenes/o.tob"));
    EXPECT_EQ(fs.tried, tried);
    EXPECT_EQ(Cwd(), P("content"));
}

TEST_F(FileScanTest, EveryFourthCompleteMissOffersToAbort) {
    // Starting as a later miss keeps the first-miss question out, so the boxes show only the abort
    // and alternate questions.
    flag = 1;
    std::vector<std::string> boxes;
    // The count of misses carries over from call to call. Misses 4 and 8 offer to abort: Yes at 4
    // ends the search with that one box, while No at 8 is followed by the usual "File Not Found".
    // The other rounds have no reply queued, which counts as a refusal.
    for (int miss = 1; miss <= 8; ++miss) {
        SCOPED_TRACE(miss);
        host.boxes.clear();
        if (miss == 4) Answer(sim::Answer::Yes);  // abort: no alternate question
        if (miss == 8) Answer(sim::Answer::No);   // go on: the alternate question follows
        Result r = Scan(P("p/a.tsc"), "gone.tob");
        EXPECT_EQ(r.found, 0);
        std::vector<std::string> expected;
        if (miss % 4 == 0) expected.push_back("Multiple files not found");
        if (miss != 4) expected.push_back("File Not Found");
        EXPECT_EQ(BoxFirstLines(), expected);
        EXPECT_EQ(r.out, "");
    }
    // In batch work the fourth miss ends the search without a box.
    host.Int("iInterface_Active") = 0;
    host.boxes.clear();
    for (int miss = 1; miss <= 4; ++miss) EXPECT_EQ(Scan(P("p/a.tsc"), "gone.tob").found, 0);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(FileScanTest, AnAlternatePickedIsRememberedAndFoundAgain) {
    File("alt/deep/o.tob");
    File("alt/deep/t.tim");
    // Kept as a std::string, a copy, so the later comparison would notice a change made in place.
    const std::string lastAlternate = fglob->LastAlternateDir;
    flag = 1;
    Answer(sim::Answer::Yes);
    AnswerFile(P("alt/wrong.tob"));  // not there: the requester again
    AnswerFile(P("alt/deep/o.tob"));
    Result r = Scan(P("p/a.tsc"), "objects\\o.tob");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.out, P("alt/deep/o.tob"));
    // ASSERT, because the next line reads entry 0. What is remembered is the folder of the picked
    // file, not the file, so other files beside it can be found too.
    ASSERT_EQ(fglob->AlternateDirCount, 1);
    EXPECT_STREQ(fglob->AlternateDirs[0], P("alt/deep").c_str());
    EXPECT_EQ(host.CountCalls("FileDialog open"), 2u);
    // Unlike a hit of the first-miss scan, a picked alternate leaves the project directory as it
    // was.
    EXPECT_EQ(Project(), P("content"));
    EXPECT_EQ(Cwd(), P("content"));
    EXPECT_EQ(fglob->LastAlternateDir, lastAlternate);  // left alone
    // The next file of the scene comes from there without a question.
    Clear();
    // textures/t.tim does not exist under alt/deep, but dropping the leading folder gives
    // alt/deep/t.tim.
    r = Scan(P("p/a.tsc"), "textures\\t.tim");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.out, P("alt/deep/t.tim"));
    EXPECT_TRUE(host.boxes.empty());
    // SearchTempPaths looks there alone, dropping leading components.
    Clear();
    char out[MODE_PATH_SIZE] = "unset";
    EXPECT_EQ(SearchTempPaths(out, "a/b/t.tim"), 1);
    EXPECT_EQ(std::string(out), P("alt/deep/t.tim"));
    EXPECT_EQ(fs.tried, (std::vector<std::string>{P("alt/deep/a/b/t.tim"), P("alt/deep/b/t.tim"), P("alt/deep/t.tim")}));
    EXPECT_EQ(Cwd(), P("content"));
    // Moving away first gives the last check its meaning: the search has to return to the project
    // directory even when it finds nothing.
    ASSERT_EQ(chdir(P("alt").c_str()), 0);
    EXPECT_EQ(SearchTempPaths(out, "gone.tim"), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Cwd(), P("content"));  // also after a miss
}

TEST_F(FileScanTest, TheAlternateDirectoriesHoldAtMost1024) {
    File("alt/o.tob");
    // Fills all slots but the last with a folder that does not exist, so the picks below meet the
    // limit at once.
    for (int i = 0; i < ALTERNATE_DIR_SLOTS - 1; ++i) {
        fglob->AlternateDirs[i] = HostStrDup(P("none").c_str());
        fglob->AlternateDirCount = i + 1;
    }
    char out[MODE_PATH_SIZE];
    // Round 0 takes the last free slot. Round 1 meets a full array: the picked file is still
    // returned, and the count must not go past ALTERNATE_DIR_SLOTS.
    for (int round = 0; round < 2; ++round) {
        Answer(sim::Answer::Yes);
        AnswerFile(P("alt/o.tob"));
        EXPECT_EQ(LoadAlternateFile(out, "o.tob", 0, fglob->AlternateDirs, &fglob->AlternateDirCount), 1);
        EXPECT_EQ(std::string(out), P("alt/o.tob"));
        EXPECT_EQ(fglob->AlternateDirCount, ALTERNATE_DIR_SLOTS);  // the 1,025th is not remembered
    }
    EXPECT_STREQ(fglob->AlternateDirs[ALTERNATE_DIR_SLOTS - 1], P("alt").c_str());
    // Without an array nothing is remembered; in batch work nothing is asked.
    int32_t count = 0;
    Answer(sim::Answer::Yes);
    AnswerFile(P("alt/o.tob"));
    EXPECT_EQ(LoadAlternateFile(out, "o.tob", 0, nullptr, &count), 1);
    EXPECT_EQ(count, 0);
    host.Int("iInterface_Active") = 0;
    host.boxes.clear();
    EXPECT_EQ(LoadAlternateFile(out, "o.tob", 0, fglob->AlternateDirs, &fglob->AlternateDirCount), 0);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(FileScanTest, ResultsDoNotDependOnTheCurrentDirectory) {
    File("content/objects/o.tob");
    File("lib/maps/m.tim");
    AddSearchPath("../lib");  // relative: from the project directory
    flag = 1;
    // Relative paths must count from the project directory, not from the current one. Started in
    // content/objects, for example, a lookup from the current directory would ask for
    // content/objects/objects/o.tob and miss.
    for (const char* elsewhere : {"/", "/tmp", "content/objects", "lib"}) {
        SCOPED_TRACE(elsewhere);
        ASSERT_EQ(chdir(elsewhere[0] == '/' ? elsewhere : P(elsewhere).c_str()), 0);
        Result r = Scan(P("p/a.tsc"), "objects/o.tob");
        EXPECT_EQ(r.found, 1);
        EXPECT_EQ(r.out, P("content/objects/o.tob"));
        EXPECT_EQ(Cwd(), P("content"));
        // The scan before ended in the project directory, so the process has to be moved away
        // again for the second one to start elsewhere.
        ASSERT_EQ(chdir(elsewhere[0] == '/' ? elsewhere : P(elsewhere).c_str()), 0);
        r = Scan(P("p/a.tsc"), "x\\maps\\m.tim");
        EXPECT_EQ(r.found, 1);
        EXPECT_EQ(r.out, P("lib/maps/m.tim"));
        EXPECT_EQ(Cwd(), P("content"));
    }
    // A relative project directory counts from the content directory.
    Folder("content/sub");
    File("content/sub/s.tob");
    // From "/" the name would mean /sub if it were taken from the current directory; the hit in
    // content/sub shows which base is used.
    SetProject("sub");
    ASSERT_EQ(chdir("/"), 0);
    Result r = Scan(P("p/a.tsc"), "s.tob");
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.out, P("content/sub/s.tob"));
    EXPECT_EQ(Cwd(), P("content/sub"));
}

TEST_F(FileScanTest, ARelativeFolderIsAdoptedInItsAbsoluteForm) {
    File("lib/t.tim");
    AddSearchPath("../lib");  // from the project directory, the content folder
    // The flag is 0, so this is a first miss, and the setting lets the scan run without a
    // question. The bare name is then found through ../lib, and both the project directory and the
    // history must hold the absolute path rather than "../lib".
    fglob->AutoProjectScan = 1;
    ASSERT_EQ(chdir("/"), 0);
    Result r = Scan("p/scenes/a.tsc", "maps/t.tim");  // a relative scene path counts from there too
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.out, P("lib/t.tim"));
    EXPECT_EQ(Project(), P("lib"));
    EXPECT_EQ(History(), std::vector<std::string>{"[2] Project Directory Set: '" + P("lib") + "'"});
    // Guards the index below: entry 0 is the stored path in the project directory, entry 1 the
    // first step of the walk up from the scene folder.
    ASSERT_GE(fs.tried.size(), 2u);
    EXPECT_EQ(fs.tried[1], P("content/p/scenes/maps/t.tim"));  // the scene's folder, from the project directory
}

class ConnectedFileScan : public FileScanTest {
protected:
    void Prepare() override { sim::title::SetHostName("studio"); }
};

TEST_F(ConnectedFileScan, TheHostNameAndANullPathAreFoundAtOnce) {
    char out[MODE_PATH_SIZE] = "unset";
    // A stored path equal to the host name counts as found and is handed back as it is. No file is
    // looked up and the flag stays 0, as the checks at the end show.
    EXPECT_EQ(FileScan(out, &flag, "/s/a.tsc", "studio", 0), 1);
    EXPECT_STREQ(out, "studio");
    // Put back to "unset" so that the empty result is known to come from the second call.
    std::snprintf(out, sizeof out, "unset");
    EXPECT_EQ(FileScan(out, &flag, "/s/a.tsc", nullptr, 0), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(fs.tried.empty());
}

TEST_F(FileScanTest, ANullPathIsFoundAtOnceWithoutAHostNameAndANullFlagIsALaterMiss) {
    char out[MODE_PATH_SIZE] = "unset";
    EXPECT_EQ(FileScan(out, &flag, "/s/a.tsc", nullptr, 0), 1);
    EXPECT_STREQ(out, "");
    File("content/o.tob");
    // Without a flag there is no first-miss question: content/z/o.tob is missing, z is dropped,
    // and content/o.tob is found with no box shown.
    EXPECT_EQ(FileScan(out, nullptr, P("p/a.tsc").c_str(), "z/o.tob", 0), 1);
    EXPECT_EQ(std::string(out), P("content/o.tob"));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(FileScan(nullptr, &flag, "/s/a.tsc", "z", 0), 0);
}

TEST_F(FileScanTest, PathsOfAThousandCharactersAndMore) {
    // A deep tree: candidates over 1,023 characters are not tried, the
    // shorter forms of the same stored path are.
    std::string deep;
    while (deep.size() < 940) deep += "folder_of_forty_characters_in_its_name_/";
    // Each round adds 40 characters, so the loop stops at 960, and without the last slash 959
    // remain. That leaves room under 1,024 for the root and /o.tob, provided the temporary root is
    // short.
    deep.pop_back();
    File(deep + "/o.tob");
    // This is 1,008 characters long. Behind the deep folder neither the full form nor the one
    // without x/ fits, so only the bare o.tob can be tried there, and it is the file that exists.
    std::string stored = std::string("x/") + std::string(1000, 'y') + "/o.tob";
    AddSearchPath(P(deep));
    flag = 1;
    Result r = Scan(P("p/a.tsc"), stored.c_str());
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.out, P(deep + "/o.tob"));
    for (const std::string& t : fs.tried) EXPECT_LT(t.size(), 1024u);
    // A stored path of 2,000 characters found nowhere; a scene path as long.
    std::string longScene = "/" + std::string(1500, 's') + "/a.tsc";
    // One single component, so there is no shorter form to fall back on, in contrast to the stored
    // path above.
    std::string longStored = std::string(2000, 'q');
    fglob->AutoProjectScan = 1;
    flag = 0;
    Answer(sim::Answer::No);
    r = Scan(longScene, longStored.c_str());
    EXPECT_EQ(r.found, 0);
    for (const std::string& t : fs.tried) EXPECT_LT(t.size(), 1024u);
    char out[MODE_PATH_SIZE];
    EXPECT_EQ(SearchTempPaths(out, longStored.c_str()), 0);
    // A path that does not fit gives an empty result. A cut one would name some other file.
    StripContent(out, longStored.c_str(), 1);
    EXPECT_STREQ(out, "");
    // A project directory near the limit.
    fglob->SearchPathCount = 0;
    // 1,020 characters and /o.tob make 1,026, over the limit of 1,023, so even a bare name cannot
    // be tried there and the search has to report a miss.
    SetProject(std::string(1020, 'p'));
    EXPECT_EQ(Scan(P("p/a.tsc"), "o.tob").found, 0);
}

}  // namespace
