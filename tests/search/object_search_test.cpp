// ObjectSearch over folder trees with the sample object server: the
// stored path each step keeps, the counts, the layer wanted, the Null
// placeholder, the abort question and where the search does not apply.
#include <algorithm>
#include <tuple>
#include "host/geometry.h"
#include "hostsim/sim_scene.h"
#include "hostsim/sim_title.h"
#include "objects/objects.h"
#include "search_fixture.h"

namespace {

// Three points and one polygon, matched by ExpectFound(3, 1) in the tests below.
const char kBox[] = "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\nPolygon 0 1 2\n";
// Layers numbered out of order: number 3 is the second layer of the file.
const char kLayered[] = "TEXTOBJECT 1\nLayer 10 Body\nPoint 0 0 0\nLayer 3 Arm\nPoint 1 1 1\nPoint 2 2 2\n"
                        "Layer 7 Hand\n";

// Holds what one search reads and writes: the first-miss flag, the counts and the object's
// address. The flag and the object carry over from one Search to the next, so a test can play a
// scene whose objects are missed one after another.
class ObjectSearchTest : public SearchTest {
protected:
    // 0 means that no object has been missed yet, so the next miss gets the first-miss treatment.
    // Tests that start with the later steps set it to 1.
    int32_t flag = 0;
    SceneLoadCounts counts{};
    ObjectRecord* object = nullptr;

    // A geometric record at the end of the top level, as a scene server makes it.
    ObjectRecord* NewRecord(const char* name = "o") {
        // The record is linked next to the root node, so the tests leave it to the scene. The
        // default name "o" is what the table test compares after a hit.
        ObjectRecord* o = nullptr;
        EXPECT_EQ(QY_ObjectAdd(&o, OBJECT_GEOMETRIC), 1);
        InitObjectInfo(o);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        QY_ObjectRename(o, name);
        return o;
    }
    // Makes a record only when there is none; a test that wants another object assigns or clears
    // `object` first. The counts are zeroed here, so the expectations cover a single search, while
    // the flag is left as the last search set it.
    int32_t Search(const std::string& scene, const char* stored, int32_t layer = 0) {
        if (!object) object = NewRecord();
        counts = {};
        return ObjectSearch(&object, &flag, scene.c_str(), stored, &counts, 0, layer);
    }
    std::string PathOf() const { return object && object->Path ? object->Path : "(null)"; }
    void ExpectFound(uint32_t points, uint32_t polygons) const {
        EXPECT_EQ(counts.ObjectsFound, 1u);
        EXPECT_EQ(counts.ObjectsMissing, 0u);
        EXPECT_EQ(counts.PointsLoaded, points);
        EXPECT_EQ(counts.PolygonsLoaded, polygons);
        ASSERT_TRUE(object && object->Geometry);
        EXPECT_EQ(object->Type, static_cast<uint32_t>(OBJECT_GEOMETRIC));
    }
    // A placeholder is the record turned into a Null: it takes the last part of the stored path as
    // its name, has no Path and counts as one missing object.
    void ExpectPlaceholder(const char* name) const {
        ASSERT_TRUE(object);
        EXPECT_EQ(object->Type, static_cast<uint32_t>(OBJECT_NULL));
        EXPECT_STREQ(object->Name, name);
        EXPECT_EQ(object->Path, nullptr);
        EXPECT_EQ(sim::scene::ToolOf(object), "Null");
        EXPECT_EQ(counts.ObjectsMissing, 1u);
        EXPECT_EQ(counts.ObjectsFound, 0u);
    }
};

TEST_F(ObjectSearchTest, TheStoredPathEachStepKeeps) {
    using A = sim::Answer;
    // One way of finding an object: the files laid out, the settings and answers that lead the
    // search to that step, and the Path it should leave in the record.
    struct Row {
        const char* step;
        std::vector<std::string> files;
        const char* stored;
        int32_t flag;
        uint32_t autoScan;
        std::vector<std::string> searchPaths;
        std::vector<std::pair<A::Kind, std::string>> answers;
        const char* absolute;   // the Path with UseAbsolutePaths or ConvertAbsPath (under the tree)
        const char* otherwise;  // the Path otherwise ("@" the tree)
    };
    // The same folder can give different Paths. A hit in lib keeps the bare name or the stored
    // path on a first miss, but the full path on a later one.
    const Row rows[] = {
        {"first-miss requester", {"q/objs/o.tob"}, "objs\\o.tob", 0, 0, {}, {{A::No, ""}, {A::File, "q/(none)"}},
         "q/objs/o.tob", "objs\\o.tob"},
        {"parent directories", {"p/objs/o.tob"}, "objs\\o.tob", 0, 1, {}, {}, "p/objs/o.tob", "@/p/objs/o.tob"},
        {"scene folder", {"p/scenes/o.tob"}, "objs\\o.tob", 0, 1, {}, {}, "p/scenes/o.tob", "@/p/scenes/o.tob"},
        {"search paths: the bare name", {"lib/o.tob"}, "objs\\o.tob", 0, 1, {"lib"}, {}, "lib/o.tob", "o.tob"},
        {"search paths: the stored path", {"lib/objs/o.tob"}, "objs\\o.tob", 0, 1, {"lib"}, {}, "lib/objs/o.tob",
         "objs\\o.tob"},
        {"asked project directory", {"q/o.tob"}, "objs\\o.tob", 0, 1, {}, {{A::Yes, ""}, {A::File, "q/x"}},
         "q/o.tob", "o.tob"},
        {"later misses: a search path", {"lib/o.tob"}, "x\\o.tob", 1, 0, {"lib"}, {}, "lib/o.tob", "@/lib/o.tob"},
        {"later misses: the project directory", {"content/sub/o.tob"}, "a\\sub\\o.tob", 1, 0, {}, {},
         "content/sub/o.tob", "sub/o.tob"},
        {"alternate object", {"content/alt/o.tob"}, "gone.tob", 1, 0, {}, {{A::Yes, ""}, {A::File, "content/alt/o.tob"}},
         "content/alt/o.tob", "alt/o.tob"},
    };
    for (const Row& row : rows) {
        // Mode 0 has both options off, 1 sets UseAbsolutePaths and 2 sets ConvertAbsPath. The last
        // two expect the same full path, so the nine rows make 27 searches.
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(row.step) + (mode == 0 ? "" : mode == 1 ? ", UseAbsolutePaths" : ", ConvertAbsPath"));
            // The fixture is rebuilt by hand because gtest does so once per test, not per row.
            // Without it, files and answers of one row could satisfy the next. Everything set on
            // `fglob` or `host` has to come after SetUp.
            TearDown();
            SetUp();
            // The old record belongs to the scene just torn down; left in place, Search would use
            // it again.
            object = nullptr;
            for (const std::string& f : row.files) File(f, kBox);
            for (const std::string& s : row.searchPaths) AddSearchPath(P(s));
            for (const auto& [kind, path] : row.answers) kind == A::File ? AnswerFile(P(path)) : Answer(kind);
            fglob->AutoProjectScan = row.autoScan;
            fglob->UseAbsolutePaths = mode == 1;
            fglob->ConvertAbsPath = mode == 2;
            flag = row.flag;
            EXPECT_EQ(Search(P("p/scenes/a.tsc"), row.stored), 1);
            ExpectFound(3, 1);
            std::string otherwise = row.otherwise;
            // "@/p/objs/o.tob" becomes the root followed by "/p/objs/o.tob". Rows without the sign
            // expect the text exactly as written, backslashes included.
            if (otherwise[0] == '@') otherwise = root + otherwise.substr(1);
            EXPECT_EQ(PathOf(), mode ? P(row.absolute) : otherwise);
            // An answer left over would mean that the object was found before the step the row is
            // about.
            EXPECT_TRUE(host.answers.empty());
            EXPECT_STREQ(object->Name, "o");  // a found object keeps its name
        }
    }
}

TEST_F(ObjectSearchTest, DecliningBothQuestionsOfThePromptMakesANullPlaceholder) {
    // The scan now starts without asking, so the first box already reports that it found nothing.
    fglob->AutoProjectScan = 1;
    Answer(sim::Answer::No);  // change the project directory?
    Answer(sim::Answer::No);  // load an alternate object?
    EXPECT_EQ(Search(P("p/scenes/a.tsc"), "objects\\gone.tob"), 1);
    ExpectPlaceholder("gone.tob");
    EXPECT_EQ(BoxFirstLines(), (std::vector<std::string>{"Project directory scan could not find object:.",
                                                         "Object Not Found"}));
    // The scan leaves the current directory as it was.
    EXPECT_EQ(Cwd(), P("content"));
    // That placeholder counted as a miss: the third later complete miss is
    // the fourth, and the user is asked whether to abort. Assent returns 0
    // and leaves the object alone.
    for (int miss = 2; miss <= 4; ++miss) {
        SCOPED_TRACE(miss);
        // A fresh record with a name of its own, so that the abort case can show that neither type
        // nor name was touched.
        object = NewRecord("next");
        host.boxes.clear();
        // Only the abort question gets an answer. For misses 2 and 3 the queue is empty, and the
        // offer of an alternate counts as declined.
        if (miss == 4) Answer(sim::Answer::Yes);
        EXPECT_EQ(Search(P("p/scenes/a.tsc"), "gone.tob"), miss == 4 ? 0 : 1);
        if (miss < 4) {
            ExpectPlaceholder("gone.tob");
            EXPECT_EQ(BoxFirstLines(), std::vector<std::string>{"Object Not Found"});
        } else {
            EXPECT_EQ(BoxFirstLines(), std::vector<std::string>{"Multiple objects not found"});
            EXPECT_EQ(object->Type, static_cast<uint32_t>(OBJECT_GEOMETRIC));
            EXPECT_STREQ(object->Name, "next");
            // The abort comes before the miss is counted.
            EXPECT_EQ(counts.ObjectsMissing, 0u);
        }
    }
}

TEST_F(ObjectSearchTest, MissesOfTheAutomaticScanDoNotCount) {
    File("p/objs/o.tob", kBox);
    fglob->AutoProjectScan = 1;
    // This search uses up the first-miss treatment but finds its object, so the count of misses
    // still stands at zero. The question therefore comes at the fourth search of the loop, where
    // the test above has it at the third.
    EXPECT_EQ(Search(P("p/scenes/a.tsc"), "objs/o.tob"), 1);  // a first miss the scan resolved
    ExpectFound(3, 1);
    std::vector<std::string> boxes;
    for (int miss = 1; miss <= 4; ++miss) {
        SCOPED_TRACE(miss);
        object = NewRecord("m");
        host.boxes.clear();
        EXPECT_EQ(Search(P("p/scenes/a.tsc"), "gone.tob"), 1);  // no answer: go on, then no alternate
        std::vector<std::string> expected;
        // With no answer queued the abort is declined, so the fourth miss shows both boxes and
        // still ends in a placeholder.
        if (miss == 4) expected.push_back("Multiple objects not found");
        expected.push_back("Object Not Found");
        EXPECT_EQ(BoxFirstLines(), expected);
        ExpectPlaceholder("gone.tob");
    }
}

TEST_F(ObjectSearchTest, TheLayerWantedIsLoadedByItsFileIndex) {
    File("p/robot.tob", kLayered);
    flag = 1;
    SetProject(P("p"));
    // Each row is the layer wanted, the number of the layer loaded and its points. Layer 3 sits at
    // index 1 and has two points, layer 7 at index 2 has none; 0 and 5 are not in the file and
    // fall back to index 0, which is layer 10 with one point.
    for (const auto& [layer, number, points] : {std::tuple{0, 10, 1u}, std::tuple{3, 3, 2u}, std::tuple{7, 7, 0u},
                                                std::tuple{5, 10, 1u}}) {
        SCOPED_TRACE(layer);
        object = nullptr;
        EXPECT_EQ(Search(P("p/a.tsc"), "x/robot.tob", layer), 1);
        ASSERT_TRUE(object->LayerInfo);
        EXPECT_EQ(object->LayerInfo->number, number);
        EXPECT_EQ(counts.PointsLoaded, points);
        EXPECT_EQ(LayerFileIndex(P("p/robot.tob").c_str(), layer), layer == 3 ? 1 : layer == 7 ? 2 : 0);
    }
    // A negative number falls back to the first layer too.
    EXPECT_EQ(LayerFileIndex(P("p/robot.tob").c_str(), -2), 0);
}

// The host lacks the function that turns a layer number into a file index, so a wanted layer
// cannot be located.
class WithoutLayerLookup : public ObjectSearchTest {
protected:
    void Prepare() override { host.without.insert("GetLWO2FileIndexFromLayerIndex"); }
};

TEST_F(WithoutLayerLookup, EveryLayerIsLoadedFromTheFirst) {
    File("p/robot.tob", kLayered);
    flag = 1;
    SetProject(P("p"));
    EXPECT_EQ(Search(P("p/a.tsc"), "robot.tob", 3), 1);
    ASSERT_TRUE(object->LayerInfo);
    // Layer 3 was wanted and exists, but index 0 is loaded, which is number 10.
    EXPECT_EQ(object->LayerInfo->number, 10);
}

TEST_F(ObjectSearchTest, WhereTheSearchDoesNotApply) {
    // The file lies where a search would find it, as the last case shows, so an empty Geometry in
    // the cases before proves that no search took place.
    File("content/o.tob", kBox);
    // Batch work: 1 at once, nothing loaded, nothing made, nothing changed.
    host.Int("iInterface_Active") = 0;
    EXPECT_EQ(Search(P("p/a.tsc"), "o.tob"), 1);
    EXPECT_EQ(object->Geometry, nullptr);
    EXPECT_EQ(object->Type, static_cast<uint32_t>(OBJECT_GEOMETRIC));
    // An untouched flag matters: the next real miss must still count as the first.
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(fs.directories.empty());
    host.Int("iInterface_Active") = 1;
    // A NULL stored path, a NULL object address.
    EXPECT_EQ(Search(P("p/a.tsc"), nullptr), 1);
    EXPECT_EQ(object->Geometry, nullptr);
    EXPECT_EQ(ObjectSearch(nullptr, &flag, "/s", "o.tob", &counts, 0, 0), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(host.boxes.empty());
    // No counts: the search still works; no first-miss flag: a later miss.
    ObjectRecord* other = NewRecord("other");
    // The folder z does not exist; the object is found by its bare name in the content folder, and
    // no question is asked because a missing flag counts as already set.
    EXPECT_EQ(ObjectSearch(&other, nullptr, P("p/a.tsc").c_str(), "z/o.tob", nullptr, 0, 0), 1);
    EXPECT_NE(other->Geometry, nullptr);
    EXPECT_TRUE(host.boxes.empty());
}

// Gives the host the name "studio", which the test then passes as the stored path.
class ConnectedObjectSearch : public ObjectSearchTest {
protected:
    void Prepare() override { sim::title::SetHostName("studio"); }
};

TEST_F(ConnectedObjectSearch, TheHostsOwnNameIsLeftAlone) {
    EXPECT_EQ(Search(P("p/a.tsc"), "studio"), 1);
    EXPECT_EQ(object->Type, static_cast<uint32_t>(OBJECT_GEOMETRIC));
    // Not even a first miss is noted, so the name was recognised before the search began.
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ObjectSearchTest, AMissingRecordIsMadeForThePlaceholder) {
    flag = 1;
    Answer(sim::Answer::No);
    // The address is valid but holds no record. The search makes one and hands it back through the
    // address.
    ObjectRecord* none = nullptr;
    EXPECT_EQ(ObjectSearch(&none, &flag, P("p/a.tsc").c_str(), "dir/none.tob", &counts, 0, 0), 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Type, static_cast<uint32_t>(OBJECT_NULL));
    EXPECT_STREQ(none->Name, "none.tob");
    EXPECT_EQ(counts.ObjectsMissing, 1u);
    // Records from NewRecord are linked into the scene, this one is not, so nothing else would
    // release it.
    QY_FreeObject(&none);  // never linked: ours to release
}

TEST_F(ObjectSearchTest, AnAlternateObjectIsRememberedAndItsFolderOffered) {
    File("alt/o.tob", kBox);
    // Exists but does not parse as an object, so picking it makes the load fail.
    File("alt/b.tob", "not an object\n");
    flag = 1;
    Answer(sim::Answer::Yes);
    AnswerFile(P("alt/b.tob"));  // does not load: the requester again
    AnswerFile(P("alt/o.tob"));
    EXPECT_EQ(Search(P("p/a.tsc"), "objects\\o.tob"), 1);
    ExpectFound(3, 1);
    EXPECT_STREQ(fglob->LastAlternateDir, P("alt").c_str());
    // Both picks came from the same folder, yet it is listed once. The check stops the test before
    // entry 0 is read from an empty list.
    ASSERT_EQ(fglob->AlternateDirCount, 1);
    EXPECT_STREQ(fglob->AlternateDirs[0], P("alt").c_str());
    EXPECT_EQ(host.CountCalls("FileDialog open"), 2u);
    // The requester offers the bare name o.tob, without the folder of the stored path
    // "objects\o.tob".
    EXPECT_NE(host.calls.end(), std::find_if(host.calls.begin(), host.calls.end(), [&](const std::string& c) {
                  return c.find("title=Select Alternate Object") != std::string::npos &&
                         c.find("name=o.tob") != std::string::npos;
              }));
    // The next object the scene names is found there at once.
    File("alt/c.tob", kBox);
    // The flag is still set and no answer is queued, so a hit without boxes can only come from the
    // folder remembered above.
    object = NewRecord("c");
    host.boxes.clear();
    EXPECT_EQ(Search(P("p/a.tsc"), "objects\\c.tob"), 1);
    ExpectFound(3, 1);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(Cwd(), P("content"));
}

}  // namespace
