// hostsim end to end: the search commands and their refusals, the trace of
// probed paths and object loads, file arguments taken from the folder
// hostsim started in, and a scene whose objects and images are searched for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include "hostsim_run.h"

namespace {

// Three points and one triangle, which is where points=3 polygons=1 in the expected outputs comes
// from.
const char kBox[] = "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\nPolygon 0 1 2\n";

// Each test gets its own folder tree: content is the content folder, p a project with scenes,
// objects and textures, lib a folder outside both. Sessions and expected texts write the root of
// the tree as $D, since its name differs from run to run.
class HostsimSearch : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/filemode_hostsim_search_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Parents stand before their children because mkdir makes a single level and its result is
        // not checked.
        for (const char* f : {"content", "p", "p/scenes", "p/objects", "p/textures", "lib", "lib/objects"})
            mkdir((dir + "/" + f).c_str(), 0777);
        Write("p/objects/box.tob", kBox);
        Write("lib/objects/o.tob", kBox);
        Write("p/textures/t.tim", "TEXTIMAGE 1\n");
    }
    void TearDown() override { [[maybe_unused]] int rc = std::system(("rm -rf '" + dir + "'").c_str()); }
    // The unnamed stream closes at the end of the statement, so the text is on disk before hostsim
    // starts. The folder must exist already, as a failed open is silent.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir + "/" + name) << text; }
    // Replaces each $D by the root of the tree, so "$D/lib" becomes dir + "/lib". The find starts
    // over from the front each time and ends because the root's own name holds no $D. A drive such
    // as D:\work has no dollar sign and stays as it is.
    std::string D(const std::string& text) const {
        std::string out = text;
        for (size_t at; (at = out.find("$D")) != std::string::npos;) out.replace(at, 2, dir);
        return out;
    }
    // hostsim started in `from` with the content folder and a session.
    HostsimRun Run(const std::string& session, const std::string& from = "") const {
        // Has to be complete before the call below names it as the session. A second Run in the
        // same test overwrites it.
        std::ofstream(dir + "/session") << D(session);
        return Hostsim("--content " + dir + "/content " + dir + "/session", D(from));
    }
};

TEST_F(HostsimSearch, TheTraceShowsEachCandidateAndEachObjectLoad) {
    HostsimRun run = Run(
        "searchpath add $D/lib\n"
        "scan flag 1\n"
        "trace on\n"
        "filescan $D/p/scenes/a.tsc D:\\work\\proj\\objects\\o.tob\n"
        "objectsearch $D/p/scenes/a.tsc objects/o.tob\n"
        "trace off\n"
        "filescan $D/p/scenes/a.tsc objects/o.tob\n"
        "scan\n");
    EXPECT_EQ(run.status, 0);
    // The stored path is tried whole under the content folder, then whole under $D/lib, then there
    // with one leading part less each time: D:, work and proj drop off until objects/o.tob exists.
    // The object search adds a load line but no probes, and the scan after "trace off" adds its
    // result alone.
    EXPECT_EQ(run.out, D("probe $D/content/D:/work/proj/objects/o.tob\n"
                         "probe $D/lib/D:/work/proj/objects/o.tob\n"
                         "probe $D/lib/work/proj/objects/o.tob\n"
                         "probe $D/lib/proj/objects/o.tob\n"
                         "probe $D/lib/objects/o.tob\n"
                         "filescan: found $D/lib/objects/o.tob\n"
                         "load $D/lib/objects/o.tob index=0\n"
                         "objectsearch: 1 found=1 missing=0 points=3 polygons=1\n"
                         "object: (object) path=$D/lib/objects/o.tob name=o\n"
                         "filescan: found $D/lib/objects/o.tob\n"
                         "scan: flag=1\n"));
}

TEST_F(HostsimSearch, ASceneSendsItsMissingObjectsAndImagesThroughTheSearch) {
    Write("p/scenes/s.tsc",
          "TEXTSCENE 1\nItem 1 -1 Box\nObject 0 objects/box.tob\nImage textures/t.tim\nItem 1 -1 Gone\n"
          "Object 0 objects\\gone.tob\n");
    // One yes is queued for two questions. The project directory scan takes it and sets the
    // project to $D/p, the parent of the scene's folder; the question about an alternate for
    // gone.tob then finds the queue empty.
    HostsimRun run = Run(
        "trace on\n"
        "answer yes\n"
        "load $D/p/scenes/s.tsc\n"
        "trace off\n"
        "scene\n"
        "history\n"
        "project\n"
        "pwd\n");
    EXPECT_EQ(run.status, 0);
    // The probe for the image comes after the box about gone.tob, although the scene names the
    // image first: objects are settled before images.
    EXPECT_EQ(run.out, D("dialog \"Scene Status\" (open)\n"
                         "host FreeLWObjects 1 -> 1\n"
                         "box [Action Confirmation] Object not found within the current Project directory.   | "
                         "Initiating automatic project directory scan.   | "
                         "(Hitting 'Cancel' will allow you to set the project directory manually)\n"
                         "load $D/p/objects/box.tob index=0\n"
                         "box [Action Confirmation] Object Not Found   | objects\\gone.tob   | "
                         "Do you want to load an alternate object?\n"
                         "answer: none queued, taken as no\n"
                         "probe $D/p/textures/t.tim\n"
                         "dialog \"Scene Status\" closed\n"
                         "  Item Box\n"
                         "  Item Gone\n"
                         "  Objects found: 1, missing: 1\n"
                         "load $D/p/scenes/s.tsc: 1\n"
                         "Box (object) points=3 polygons=1\n"
                         "gone.tob (null)\n"
                         "[2] Project Directory Set: '$D/p'\n"
                         "project: $D/p\n"
                         "pwd: $D/p\n"));
}

TEST_F(HostsimSearch, FileArgumentsCountFromTheFolderHostsimStartedIn) {
    // The order matters. "alternate" records the folder where "searchtemp" then finds its file,
    // and "cd /" precedes "project rel", so "path abs f" shows that a relative project is joined
    // to the content folder and not to the current one.
    HostsimRun run = Run(
        "pwd\n"
        "load p/objects/box.tob\n"
        "answer yes\n"
        "answer file lib/objects/o.tob\n"
        "alternate x/o.tob\n"
        "globals\n"
        "searchtemp y/o.tob\n"
        "cd /\n"
        "pwd\n"
        "project rel\n"
        "project\n"
        "path abs f\n"
        "path rel $D/lib/objects/o.tob $D/lib/\n"
        "project $D/content/\n"
        "path strip $D/content/rel/a.tob\n",
        "$D");
    EXPECT_EQ(run.status, 0);
    // The newline is part of the match, so "pwd: /" is not satisfied by a line that goes on, such
    // as "pwd: /tmp". The start of the line is not checked.
    auto has = [&](const std::string& line) { return run.out.find(D(line) + "\n") != std::string::npos; };
    EXPECT_TRUE(has("pwd: $D/content")) << run.out;  // the mode made the content folder current
    EXPECT_TRUE(has("load p/objects/box.tob: 1"));
    EXPECT_TRUE(has("alternate: found $D/lib/objects/o.tob"));
    EXPECT_TRUE(has("AlternateDirCount = 1"));
    EXPECT_TRUE(has("AlternateDirs[0] = $D/lib/objects"));
    EXPECT_TRUE(has("searchtemp: found $D/lib/objects/o.tob"));
    EXPECT_TRUE(has("pwd: /"));
    EXPECT_TRUE(has("project: rel"));
    EXPECT_TRUE(has("path: $D/content/rel/f"));
    EXPECT_TRUE(has("path: objects/o.tob"));
    EXPECT_TRUE(has("path: rel/a.tob"));
}

TEST_F(HostsimSearch, WrongArgumentsAreRefused) {
    // A malformed command ends with status 1 and prints nothing. The cd row is well formed but
    // fails when carried out, so it has a message as well.
    const struct {
        const char* session;
        int status;
        const char* out;
    } cases[] = {
        {"filescan only\n", 1, ""},
        {"scan flag 2\n", 1, ""},
        {"scan on\n", 1, ""},
        {"objectsearch $D/a.tsc b.tob x\n", 1, ""},
        {"objectsearch $D/a.tsc\n", 1, ""},
        {"alternate\n", 1, ""},
        {"searchtemp a b\n", 1, ""},
        {"path\n", 1, ""},
        {"path abs\n", 1, ""},
        {"path strip a 1 2\n", 1, ""},
        {"path strip a x\n", 1, ""},
        {"path rel a\n", 1, ""},
        {"trace maybe\n", 1, ""},
        {"pwd x\n", 1, ""},
        {"cd $D/nowhere\n", 1, "cd: cannot change to $D/nowhere\n"},
        {"project a b\n", 1, ""},
        {"searchpath add\n", 1, ""},
        {"searchpath drop x\n", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        HostsimRun run = Run(c.session);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, D(c.out));
    }
}

TEST_F(HostsimSearch, TheSearchPathsHoldTwentyFive) {
    std::string session;
    // Adds /lib/0 to /lib/25. The first 25 are silent, the last one is turned away with a message,
    // and the session still goes on to the option line and ends with status 0.
    for (int i = 0; i < 26; ++i) session += "searchpath add /lib/" + std::to_string(i) + "\n";
    session += "option SearchPathCount\n";
    HostsimRun run = Run(session);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "searchpath: full\nSearchPathCount = 25\n");
}

}  // namespace
