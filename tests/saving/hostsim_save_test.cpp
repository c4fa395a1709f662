// The hostsim program: a saved scene loads back the same, and the save,
// linked, export and image commands.
#include "fixture.h"
#include "hostsim_run.h"

namespace {

// The fixture's scratch folder; the program runs a mode of its own.
class HostsimSave : public SavingTest {
protected:
    std::string Example(const std::string& name) const { return std::string(FILEMODE_SOURCE_DIR) + "examples/" + name; }
    // Runs the commands, one -e each.
    HostsimRun RunHostsim(const std::vector<std::string>& commands) const {
        // Each command is wrapped in single quotes so that one with spaces and double quotes, such
        // as export "Text Scene", arrives as a single argument. A command must therefore hold no
        // single quote itself.
        std::string arguments;
        for (const auto& c : commands) arguments += " -e '" + c + "'";
        return Hostsim(arguments);
    }
    // The lines between two markers printed by `title`.
    static std::string Between(const std::string& out, const std::string& from, const std::string& to) {
        size_t a = out.find(from);
        // The end marker is searched from the start marker on, so an earlier copy of it does not
        // count. Either marker absent gives "(missing)"; the text returned leaves out both
        // markers.
        size_t b = out.find(to, a == std::string::npos ? 0 : a);
        if (a == std::string::npos || b == std::string::npos) return "(missing)";
        return out.substr(a + from.size(), b - a - from.size());
    }
};

// Loads a text scene, prints it, saves it, clears, loads the saved file and prints again; the two
// printouts must match.
TEST_F(HostsimSave, ASceneWithALayeredObjectLoadsBackTheSame) {
    const std::string robot = Example("objects/robot.tob");
    const std::string source = dir + "/rig.tsc", scene = dir + "/rig.qys";
    // The second item is called Grip here but takes the name Hand once layer 3 of the robot is
    // loaded, so the checks below look for Hand.
    std::ofstream(source) << "TEXTSCENE 1\nItem 0 -1 Base\nPosition 1.5 -2 0.25\nItem 1 0 Grip\nObject 3 " << robot
                          << "\nPosition 0 1 0\nItem 1 -1 Crate\nObject 0 " << Example("objects/box.tob") << "\n";
    // The file answer is queued before the command whose requester uses it. The clear stands
    // between the save and the second load, so the second printout shows what the file gave.
    HostsimRun run = RunHostsim({"load " + source, "scene", "answer file " + scene, "command Save Scene As", "clear 5",
                          "load " + scene, "scene", "state"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("host SceneSaveOrvo " + scene + " -> 1\ncommand Save Scene As: 1\n"), std::string::npos);
    // The end markers differ because different output follows each printout: the requester line of
    // the save, then the ScenePath line of the state.
    const std::string before = Between(run.out, "load " + source + ": 1\n", "requester");
    const std::string after = Between(run.out, "load " + scene + ": 1\n", "ScenePath");
    // Also guards the comparison below, since two "(missing)" results would be equal.
    EXPECT_NE(before.find("Hand (object) points=1"), std::string::npos) << before;
    EXPECT_EQ(after, before);
    const std::string text = Read(scene);
    EXPECT_NE(text.find("Item 1 0 Hand\nObject 3 " + robot + "\nPosition 0 1 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Position 1.5 -2 0.25"), std::string::npos) << text;
}

TEST_F(HostsimSave, LinkedExportAndImageCommands) {
    const std::string tile = Example("images/tile.tim");
    // The size asks for two pixels but the row holds three bytes, one pixel, so the image is
    // listed without pixels.
    std::ofstream(dir + "/broken.tim") << "TEXTIMAGE 1\nSize 2 1 rgb\nRow 000000\n";
    // Answers are used in order: choice 2 and the file name serve the first linked command, the
    // cancel serves "linked as". The 9 comes back in the writer's line.
    HostsimRun run = RunHostsim({"option LinkedLWSceneSaveType 1", "answer choice 2", "answer file " + dir + "/l",
                          "linked 9", "answer cancel", "linked as", "load " + tile, "load " + dir + "/broken.tim", "images",
                          "export image tile.tim \"Text Image v1\" " + dir + "/v1.tim",
                          "export image tile.tim \"Text Image v2\" " + dir + "/v2.tim",
                          "export image broken.tim \"Text Image v2\" " + dir + "/no.tim",
                          "answer file " + dir + "/s.tsc", "export \"Text Scene\""});
    ASSERT_EQ(run.status, 0) << run.out;
    // One unbroken string, so it checks the order as well: window, requester, scene file,
    // LightWave file, result.
    EXPECT_NE(run.out.find("dialog \"Motion Plugin Addition\": choice 2, OK\n"
                           "requester \"Save Linked Scene Files\" dir= name=\n"
                           "host SceneSaveOrvo " + dir + "/l.qys -> 1\n"
                           "host SceneSaveLinkedLightWave " + dir + "/l.lws " + dir + "/l.qys 9 -> 1\n"
                           "linked: 1\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  2 Nulls Only *\n"), std::string::npos);  // the second use shows the stored choice
    EXPECT_NE(run.out.find("dialog \"Motion Plugin Addition\": Cancel\nlinked as: 0\n"), std::string::npos);
    EXPECT_NE(run.out.find("image tile.tim 3x2 rgba\nimage broken.tim (no pixels)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("export image tile.tim: 1\nexport image tile.tim: 1\nexport image broken.tim: 1\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("export Text Scene: 1\n"), std::string::npos);
    EXPECT_EQ(Read(dir + "/v1.tim"), Read(tile));
    EXPECT_EQ(Read(dir + "/v2.tim"), Read(tile));
    EXPECT_EQ(Read(dir + "/s.tsc").rfind("TEXTSCENE 1\n", 0), 0u);
    // An image the host read no pixels for is an image of 0 x 0.
    EXPECT_EQ(Read(dir + "/no.tim"), "TEXTIMAGE 1\nSize 0 0 rgb\n");

    // An unknown name ends the program with status 1, while the image without pixels above was
    // still exported with status 0.
    HostsimRun missing = RunHostsim({"export \"No Such\""});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("export: no server No Such\n"), std::string::npos);
    HostsimRun noImage = RunHostsim({"export image none.tim \"Text Image v1\" " + dir + "/x.tim"});
    EXPECT_EQ(noImage.status, 1);
    EXPECT_NE(noImage.out.find("export image: no image none.tim\n"), std::string::npos);
}

}  // namespace
