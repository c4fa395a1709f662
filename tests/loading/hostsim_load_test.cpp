// hostsim end to end: the load, clear and dialog commands, their output
// forms, --without and --host-name.
#include <gtest/gtest.h>
#include "hostsim_run.h"
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Feeds scripted sessions to Hostsim and compares its exit status and its full printed text, so an
// added, missing or reordered output line fails a test. SetUp fills a scratch folder with an
// object of one layer, an object of two layers and a scene that refers to both. A test writes its
// session and its expected text with $D for that folder, D() puts the real path in, and Run()
// stores the session as a file and passes it on.
class HostsimLoad : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/filemode_hostsim_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Write("box.tob", "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\nPolygon 0 1 2\n");
        // Two layers, so that loading this file by itself brings up the Select Layer question;
        // box.tob has none and loads without one.
        Write("robot.tob", "TEXTOBJECT 1\nLayer 1 Body\nLayer 2 Arm\nParent 0\n");
        // The number after an item's type is the index of its parent, with -1 for the top level:
        // Box hangs under item 0, the Null. "Object 2" picks layer 2, Arm, so the scene load asks
        // no layer question.
        Write("s.tsc", "TEXTSCENE 1\nItem 16 -1 Null\nItem 1 0 Box\nObject 0 " + dir + "/box.tob\nItem 1 -1 Arm\nObject 2 " +
                           dir + "/robot.tob\n");
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    // Overwrites the one session file at each call, so a test may run several sessions in turn.
    // The file name goes last, after the options, which may be empty.
    HostsimRun Run(const std::string& options, const std::string& session) {
        std::string file = dir + "/session";
        std::ofstream(file) << session;
        return Hostsim(options + " " + file);
    }
    std::string D(const std::string& text) const {
        std::string out = text;
        // Searches from the start again after each replacement. The loop ends because the folder's
        // name holds no "$D" itself.
        for (size_t at; (at = out.find("$D")) != std::string::npos;) out.replace(at, 2, dir);
        return out;
    }
};

TEST_F(HostsimLoad, LoadsDialogsStateAndShutdown) {
    // An answer stands before the command whose dialog it serves. Choices count from 0, so "choice
    // 2" picks the Arm layer behind "Load All Layers" and "choice 1" appends the scene.
    HostsimRun run = Run("", D("load $D/box.tob\n"
                            "answer choice 2\n"
                            "load $D/robot.tob\n"
                            "answer choice 1\n"
                            "load $D/s.tsc\n"
                            "scene\n"
                            "state\n"
                            "recent\n"
                            "recent 8\n"
                            "shutdown\n"));
    EXPECT_EQ(run.status, 0);
    // The totals follow from the three loads: a camera and box, then Arm, then Null, Box and Arm_1
    // make 6 items, 4 of them objects, with 3 + 3 points. "Box" is kept beside "box" because their
    // case differs, while the second "Arm" becomes Arm_1. The recent list starts with the newest
    // object file and leaves the scene out.
    EXPECT_EQ(run.out, D("load $D/box.tob: 1\n"
                         "dialog \"Select Layer\"\n"
                         "  0 Load All Layers *\n"
                         "  1 (1)  'Body'\n"
                         "  2 (2)  'Arm'\n"
                         "dialog \"Select Layer\": choice 2, OK\n"
                         "load $D/robot.tob: 1\n"
                         "dialog \"Append Scene\"\n"
                         "  0 Replace Current Scene *\n"
                         "  1 Append Current Scene\n"
                         "  2 Merge With Current Scene\n"
                         "dialog \"Append Scene\": choice 1, OK\n"
                         "dialog \"Scene Status\" (open)\n"
                         "dialog \"Scene Status\" closed\n"
                         "  Item Null\n"
                         "  Item Box\n"
                         "  Item Arm\n"
                         "  Objects found: 0, missing: 0\n"
                         "load $D/s.tsc: 1\n"
                         "Camera (camera)\n"
                         "box (object) points=3 polygons=1\n"
                         "Arm (object) points=0 polygons=0 *\n"
                         "Null (null)\n"
                         "  Box (object) points=3 polygons=1\n"
                         "Arm_1 (object) points=0 polygons=0\n"
                         "ScenePath = \"\"\n"
                         "SceneSlotIndex = 0\n"
                         "SlotCounter = 0\n"
                         "SlotPath = \"\"\n"
                         "ProjectDirectory = \"\"\n"
                         "ItemCount = 6\n"
                         "ObjectCount = 4\n"
                         "NullCount = 1\n"
                         "CameraCount = 2\n"
                         "PointTotal = 6\n"
                         "PolygonTotal = 2\n"
                         "1. $D/robot.tob | 1. $D/robot.tob\n"
                         "2. $D/box.tob | 2. $D/box.tob\n"
                         "3. empty | 3. empty\n"
                         "4. empty | 4. empty\n"
                         "5. empty | 5. empty\n"
                         "6. empty | 6. empty\n"
                         "7. empty | 7. empty\n"
                         "8. empty | 8. empty\n"
                         "recent 8: 0\n"
                         "host blocks left: 0\n"));
}

TEST_F(HostsimLoad, CommandsClearTitleConnectSaverAndOption) {
    // The order matters: connect and saver need the box that Load brought in, and the title is
    // asked both before and after Clear Scene because its text changes there. "answer yes" serves
    // the confirmation of Clear Scene; clear 13 shows no box and so has no answer before it.
    HostsimRun run = Run("--host-name studio", D("answer file $D box.tob\n"
                                              "command Load\n"
                                              "answer check 0\n"
                                              "connect\n"
                                              "answer cancel\n"
                                              "saver\n"
                                              "title\n"
                                              "answer yes\n"
                                              "command Clear Scene\n"
                                              "title\n"
                                              "scene\n"
                                              "clear 13\n"
                                              "scene\n"
                                              "option ProjDirObjFormat 1\n"
                                              "option ProjDirObjFormat\n"
                                              "option LastSaveDir\n"));
    EXPECT_EQ(run.status, 0);
    // Clear Scene ends with the default scene loaded, hence Camera and Ground, whereas clear 13
    // leaves the Camera alone. The blanks before the bar in the confirmation are part of the raw
    // output. Setting an option prints nothing; asking for it prints its value, empty for
    // LastSaveDir.
    EXPECT_EQ(run.out, D("requester \"Open File\" dir= name=\n"
                         "command Load: 1\n"
                         "dialog \"Select Objects To Connect to Host\"\n"
                         "  0 [x] box\n"
                         "dialog \"Select Objects To Connect to Host\": checked 0, OK\n"
                         "connect: 1 box\n"
                         "dialog \"Select Object Export Format\"\n"
                         "  0 corvane Object *\n"
                         "  1 Text Object\n"
                         "dialog \"Select Object Export Format\": Cancel\n"
                         "saver: 0\n"
                         "title: (none)\n"
                         "box [Action Confirmation] All unsaved data will be lost   | Are you sure you want to clear "
                         "the scene?\n"
                         "host FreeLWObjects 0 -> 1\n"
                         "host FreeLWObjects 1 -> 1\n"
                         "host SceneLoadCorvane " FILEMODE_BUILD_APP_DIR "defaults/scenes/default.qys 0x20002 -> 1\n"
                         "command Clear Scene: 1\n"
                         "title: hostsim    (Connected To Host 'studio')\n"
                         "Camera (camera)\n"
                         "Ground (null)\n"
                         "host FreeLWObjects 1 -> 1\n"
                         "clear 13: 1\n"
                         "Camera (camera)\n"
                         "ProjDirObjFormat = 1\n"
                         "LastSaveDir = \n"));
}

TEST_F(HostsimLoad, RefusalsAndAHostWithoutPanels) {
    const struct {
        const char* options;
        const char* session;
        // 1 where a command is refused for an unknown name or malformed arguments. A cancelled
        // dialog or a question taken as no still ends with 0.
        int status;
        // Compared in full, so an empty text demands that the refusal puts nothing into the
        // captured output. In the confirm case the first answer given, "choice 3", is the one used
        // up, and the "yes" behind it does not help.
        const char* out;
    } cases[] = {
        {"", "command Nope\n", 1, "command: no command Nope\n"},
        {"", "option Nope 1\n", 1, "option: no field Nope\n"},
        {"", "option LastSaveDir 1\n", 1, ""},
        {"", "answer choice\n", 1, ""},
        {"", "answer check 1 x\n", 1, ""},
        {"", "clear x\n", 1, ""},
        {"", "panel \"Scene Status\"\n", 1, "panel: no open panel Scene Status\n"},
        {"", "answer choice 3\nanswer yes\nconfirm 0 \"Sure?\"\n", 0,
         "box [Action Confirmation] Sure?\nanswer: a dialog answer to a question, taken as no\nconfirm: 0\n"},
        {"--without qyPanelCreate", "load $D/robot.tob\nscene\n", 0, "load $D/robot.tob: 1\n(no items)\n"},
        // A list answer meets a dialog without a list: the first entry asked is none of its.
        {"", "answer check 1\nload $D/robot.tob\n", 0,
         "dialog \"Select Layer\"\n  0 Load All Layers *\n  1 (1)  'Body'\n  2 (2)  'Arm'\n"
         "dialog \"Select Layer\": no entry 1, cancelled\nload $D/robot.tob: 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        // Both the session and the expected text go through D(), since the folder has a new name
        // in each test run.
        HostsimRun run = Run(c.options, D(c.session));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, D(c.out));
    }
}

}  // namespace
