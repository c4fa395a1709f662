// Objects into the scene: the three placements, layered files loaded one or
// all at a time and hung under their parent layers, the layer pivot, the
// names, and the published object-load family.
#include <algorithm>
#include "fixture.h"
#include "hostsim/sim_scene.h"
#include "mode/host_names.h"
#include "ui/settings_helpers.h"

namespace {

class ObjectLoadTest : public LoadingTest {
protected:
    FileIOServer* ObjectServer() {
        for (FileIOServer* s = gFileServerTable->ImportHead.Next; s; s = s->Next)
            if (s->Type == SERVER_IMPORT_OBJECT) return s;
        return nullptr;
    }
    ObjectRecord* TopNull(const char* name) {
        ObjectRecord* o = nullptr;
        EXPECT_EQ(QY_ObjectNullAdd(&o), 1);
        QY_ObjectRename(o, name);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        return o;
    }
    int32_t Load(const std::string& path, uint32_t flags, ObjectRecord** out = nullptr) {
        ObjectRecord* object = nullptr;
        int32_t r = LoadObjectFile(path.c_str(), flags, &object, ObjectServer(), OBJECT_LOAD);
        if (out) *out = object;
        return r;
    }
    // A layered file: "Layer N NAME" lines with Parent and Pivot lines.
    std::string Layered(const std::string& name, const std::vector<std::string>& layers) {
        std::string text = "TEXTOBJECT 1\n";
        for (const auto& l : layers) text += l + "\n";
        return Write(name, text);
    }
};

TEST_F(ObjectLoadTest, PlacementsAsChildAsSiblingAndAtTheTop) {
    std::string box = Box();
    // As a child without a current item: at the top level (after a camera).
    EXPECT_EQ(Load(box, LOAD_AS_CHILD), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "box (1)"}));
    ObjectRecord* parent = TopNull("Parent");
    ObjectRecord* kid = nullptr;
    SetCurrentObject(parent);
    host.calls.clear();
    EXPECT_EQ(Load(box, LOAD_AS_CHILD, &kid), 1);
    EXPECT_EQ(Current(), parent);  // a child is not made current
    EXPECT_EQ(parent->ChildCount, 1);
    EXPECT_EQ(CallsStartingWith("SetUpdateFlags"), (std::vector<std::string>{"SetUpdateFlags box_1 223"}));
    EXPECT_EQ(Calls("UpdateLocalMatrix box_1"), 1u);
    EXPECT_EQ(Calls("UpdateWorldPos box_1"), 1u);
    // As a sibling of a child: the parent counts it; at the top level no
    // count changes.
    SetCurrentObject(kid);
    EXPECT_EQ(Load(box, LOAD_AS_SIBLING), 1);
    EXPECT_EQ(parent->ChildCount, 2);
    SetCurrentObject(parent);
    EXPECT_EQ(Load(box, LOAD_AS_SIBLING), 1);
    EXPECT_EQ(parent->ChildCount, 2);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "box (1)", "Parent (16)", "  box_1 (1)", "  box_2 (1)",
                                                "box_3 (1)"}));
    ExpectWhole();
    EXPECT_EQ(H()->ObjectCount, 4u);
    EXPECT_EQ(H()->PointTotal, 12u);
    EXPECT_EQ(H()->PolygonTotal, 4u);
    // No placement bit: the failure line and 0.
    EXPECT_EQ(Load(box, 0), 0);
    EXPECT_EQ(History().back(), "[1] Loading Object: '" + box + "' ...Failed!");
    EXPECT_EQ(RecentFilePath(RecentFileTable[0]), box);
}

// The server's name (or the file's), filtered by ItemNameFilter and made
// unique; a file of one layer is named after the file.
TEST_F(ObjectLoadTest, NamesAreFilteredAndMadeUnique) {
    std::string plain = Box("my box.tob");
    for (uint32_t filter : {0u, 1u}) {
        fglob->ItemNameFilter = filter;
        EXPECT_EQ(Load(plain, LOAD_AT_END), 1);
    }
    TopNull("Camera_1");
    std::string parts = Write("parts.tob", "TEXTOBJECT 1\nLayer 1 Camera\nLayer 2 my part\n");
    for (const char* pick : {"choice 1", "choice 2"}) {
        ASSERT_EQ(Run(std::string("answer ") + pick), 0);
        EXPECT_EQ(Load(parts, LOAD_AT_END), 1);
    }
    fglob->ItemNameFilter = 0;
    ASSERT_EQ(Run("answer choice 2"), 0);
    EXPECT_EQ(Load(parts, LOAD_AT_END), 1);
    EXPECT_EQ(LoadUniversal(Write("solo.tob", "TEXTOBJECT 1\nLayer 7 Named\n").c_str(), LOAD_AT_END, 0), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "my_box (1)", "my_box_1 (1)", "Camera_1 (16)",
                                                "Camera_2 (1)", "my_part (1)", "my_part_1 (1)", "solo (1)"}));
}

TEST_F(ObjectLoadTest, AllLayersHangUnderTheirParentLayers) {
    std::string robot = Layered("robot.tob", {"Layer 1 Body", "Pivot 0 1 0", "Point 0 0 0", "Layer 2 Arm",
                                              "Parent 0", "Pivot 1 1 0", "Point 1 0 0", "Layer 3 Hand", "Parent 1",
                                              "Pivot 2 1 0"});
    ObjectRecord* holder = TopNull("Holder");
    SetCurrentObject(holder);
    host.calls.clear();
    ASSERT_EQ(Run("answer choice 0"), 0);  // "Load All Layers"
    EXPECT_EQ(Load(robot, LOAD_AS_CHILD), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Holder (16)", "  Body (1)", "    Arm (1)", "      Hand (1)"}));
    ExpectWhole();
    EXPECT_EQ(Current(), holder);
    EXPECT_EQ(History(), (std::vector<std::string>{"[0] Loading Layer 1 of: '" + robot + "' ...OK.",
                                                   "[0] Loading Layer 2 of: '" + robot + "' ...OK.",
                                                   "[0] Loading Layer 3 of: '" + robot + "' ...OK."}));
    ObjectRecord* arm = Find("Arm");
    ASSERT_NE(arm->LayerInfo, nullptr);
    EXPECT_EQ(arm->LayerInfo->number, 2);
    EXPECT_EQ(arm->Pivot[0], 1.0);
    EXPECT_EQ(arm->PivotRest[1], 1.0);
    EXPECT_EQ(arm->Motion.Values[MOTION_PIVOT], 1.0);
    EXPECT_EQ(Calls("UpdatePivotPoint 1 1 0"), 1u);
    EXPECT_EQ(Calls("NotifyModes 11 0x800"), 3u);
    // One layer picked: at the top level, made current, named by the layer.
    ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
    ASSERT_EQ(Run("answer choice 3"), 0);
    EXPECT_EQ(Load(robot, LOAD_REPLACE), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "Hand (1)"}));
    EXPECT_EQ(Current(), Find("Hand"));
    EXPECT_EQ(Find("Hand")->LayerInfo->index, 2);
}

TEST_F(ObjectLoadTest, CancellingTheLayerChoiceLoadsNothing) {
    std::string two = Layered("two.tob", {"Layer 1 A", "Layer 2 B"});
    ASSERT_EQ(Run("answer cancel"), 0);
    EXPECT_EQ(LoadUniversal(two.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_EQ(First(), nullptr);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(RecentFilePath(RecentFileTable[0]), two);
    // A file of one layer is loaded without a question.
    std::string one = Layered("one.tob", {"Layer 4 Only", "Point 0 0 0"});
    host.output.clear();
    EXPECT_EQ(LoadUniversal(one.c_str(), LOAD_REPLACE, 0), 1);
    EXPECT_TRUE(Printed("dialog").empty());
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "one (1)"}));
    EXPECT_EQ(History().back(), "[0] Loading Object: 'one.tob' ...OK.");
}

// Parents that name no loaded layer, the layer itself or one of its
// descendants are passed over: no cycle, nothing lost.
TEST_F(ObjectLoadTest, ParentsOutOfRangeAndCyclesAreSkipped) {
    const struct {
        const char* name;
        std::vector<std::string> layers;
        std::vector<std::string> tree;
    } cases[] = {
        {"cycle", {"Layer 1 A", "Parent 1", "Layer 2 B", "Parent 0"}, {"Camera (8)", "B (1)", "  A (1)"}},
        {"itself", {"Layer 1 A", "Parent 0", "Layer 2 B"}, {"Camera (8)", "A (1)", "B (1)"}},
        {"beyond the file", {"Layer 1 A", "Parent 5", "Layer 2 B", "Parent 2000"}, {"Camera (8)", "A (1)", "B (1)"}},
        {"three in a ring", {"Layer 1 A", "Parent 2", "Layer 2 B", "Parent 0", "Layer 3 C", "Parent 1"},
         {"Camera (8)", "C (1)", "  A (1)", "    B (1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScene(CLEAR_NO_QUESTION | CLEAR_ALL);
        ASSERT_EQ(Run("answer choice 0"), 0);
        EXPECT_EQ(Load(Layered("l.tob", c.layers), LOAD_AT_END), 1);
        EXPECT_EQ(Tree(), c.tree);
        ExpectWhole();
    }
}

// 1,100 layers all under layer 0: the table holds layers 0 to 1,023, the
// later ones stay where they were loaded.
TEST_F(ObjectLoadTest, LayersBeyondTheTableLoadUnparented) {
    std::vector<std::string> layers = {"Layer 1 Root"};
    for (int i = 1; i < 1100; ++i) {
        layers.push_back("Layer " + std::to_string(i + 1) + " L" + std::to_string(i));
        layers.push_back("Parent 0");
    }
    ASSERT_EQ(Run("answer choice 0"), 0);
    EXPECT_EQ(Load(Layered("many.tob", layers), LOAD_AT_END), 1);
    ObjectRecord* root = Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ChildCount, 1023);
    EXPECT_EQ(Find("L1023")->Parent, root);
    EXPECT_EQ(Find("L1024")->Parent, nullptr);
    EXPECT_EQ(Find("L1099")->Parent, nullptr);
    ExpectWhole();
    EXPECT_EQ(History().size(), 900u);  // the history keeps its last 900 lines
}

// An object server that fails at a given layer.
int32_t gFailAt = -1;
int32_t gLayers = 3;
std::vector<std::string> gLoaderCalls;
int32_t IdentifyFake(const char* path) { return std::strstr(path, ".fake") != nullptr; }
int32_t RecordingLoader(ObjectRecord** object, const char* path, uint32_t a, uint32_t b, int32_t mode,
                        FileIOServer*, int32_t layer, int64_t zero) {
    gLoaderCalls.push_back(std::string(path).substr(std::string(path).rfind('/') + 1) + " a=" + std::to_string(a) +
                           " b=" + std::to_string(b) + " mode=" + std::to_string(mode) +
                           " layer=" + std::to_string(layer) + " zero=" + std::to_string(zero));
    if (layer == gFailAt) return 0;
    if (object && *object) {
        char name[16];
        std::snprintf(name, sizeof name, "part%d", layer);
        QY_ObjectRename(*object, name);
    }
    return gLayers;
}

TEST_F(ObjectLoadTest, ALayerFailingMidwayKeepsTheLayersBefore) {
    FileIOServer* fake = AddImport(SERVER_IMPORT_OBJECT, SERVER_ACTIVE | SERVER_OBJECT_LOADER, "Fake Object",
                                   IdentifyFake, reinterpret_cast<FileCallback>(&RecordingLoader));
    gFailAt = 1;
    gLoaderCalls.clear();
    // All three layers of a file the host calls layered: layer 0 is loaded,
    // layer 1 fails; as a sibling without a current item only the top-level
    // fallback reaches the server.
    std::string three = Write("three.tob", "TEXTOBJECT 1\nLayer 1 A\nLayer 2 B\nLayer 3 C\n");
    ASSERT_EQ(Run("answer choice 0"), 0);
    ObjectRecord* out = nullptr;
    EXPECT_EQ(LoadObjectFile(three.c_str(), LOAD_AS_SIBLING, &out, fake, OBJECT_LOAD), 0);
    EXPECT_EQ(gLoaderCalls.size(), 2u);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)", "part0 (1)"}));
    EXPECT_EQ(out, Find("part0"));
    EXPECT_EQ(History().back(), "[1] Loading Object: '" + three + "' ...Failed!");
    ExpectWhole();
    // With a current item both placements reach the server.
    SetCurrentObject(Find("part0"));
    gLoaderCalls.clear();
    ASSERT_EQ(Run("answer choice 2"), 0);
    EXPECT_EQ(LoadObjectFile(three.c_str(), LOAD_AS_SIBLING, &out, fake, OBJECT_LOAD), 0);
    EXPECT_EQ(gLoaderCalls.size(), 2u);
    ExpectWhole();
}

// The family: each wrapper's mode and layer, its option words, and whether
// it notifies; servers without the object-loader flag are not asked.
TEST_F(ObjectLoadTest, TheObjectLoadFamilyAgainstARecordingLoader) {
    // Asked in this order: an active server that is no object loader (never
    // asked), then an inactive object loader (asked).
    AddImport(SERVER_IMPORT_OBJECT, SERVER_OBJECT_LOADER, "Inactive Loader", IdentifyFake,
              reinterpret_cast<FileCallback>(&RecordingLoader));
    AddImport(SERVER_IMPORT_OBJECT, SERVER_ACTIVE, "Not A Loader", IdentifyFake,
              reinterpret_cast<FileCallback>(&RecordingLoader));
    ASSERT_STREQ(gFileServerTable->ImportHead.Next->Name, "Not A Loader");
    gFailAt = -1;
    std::string path = Write("o.fake", "");
    const char* p = path.c_str();
    ObjectRecord* o = nullptr;
    ASSERT_EQ(QY_ObjectAdd(&o, OBJECT_GEOMETRIC), 1);
    const struct {
        const char* name;
        std::function<int32_t()> call;
        const char* expected;
        bool notifies;
    } cases[] = {
        {"QY_ObjectLoad", [&] { return QY_ObjectLoad(&o, p, 5, 6); }, "a=5 b=6 mode=1 layer=0", true},
        {"QY_ObjectLoadReplace", [&] { return QY_ObjectLoadReplace(&o, p, 5, 6); }, "a=5 b=6 mode=2 layer=0", true},
        {"QY_ObjectLoadPoints", [&] { return QY_ObjectLoadPoints(&o, p, 6); }, "a=0 b=6 mode=4 layer=0", true},
        {"QY_ObjectLoadLayer", [&] { return QY_ObjectLoadLayer(&o, p, 5, 6, 7); }, "a=5 b=6 mode=1 layer=7", true},
        {"QY_ObjectLoadLayerReplace", [&] { return QY_ObjectLoadLayerReplace(&o, p, 5, 6, 7); },
         "a=5 b=6 mode=2 layer=7", true},
        {"QY_ObjectLoadLayerReplaceKeepSurfaces", [&] { return QY_ObjectLoadLayerReplaceKeepSurfaces(&o, p, 5, 6, 7); },
         "a=5 b=6 mode=34 layer=7", true},
        {"QY_ObjectLoadLayerPoints", [&] { return QY_ObjectLoadLayerPoints(&o, p, 6, 7); },
         "a=0 b=6 mode=4 layer=7", true},
        {"QY_ObjectLoadNN", [&] { return QY_ObjectLoadNN(&o, p, 5, 6); }, "a=5 b=6 mode=1 layer=0", false},
        {"QY_ObjectLoadReplaceNN", [&] { return QY_ObjectLoadReplaceNN(&o, p, 5, 6); }, "a=5 b=6 mode=2 layer=0",
         false},
        {"QY_ObjectLoadPointsNN", [&] { return QY_ObjectLoadPointsNN(&o, p, 6); }, "a=0 b=6 mode=4 layer=0", false},
        {"QY_ObjectLoadLayerNN", [&] { return QY_ObjectLoadLayerNN(&o, p, 5, 6, 7); }, "a=5 b=6 mode=1 layer=7",
         false},
        {"QY_ObjectLoadLayerReplaceNN", [&] { return QY_ObjectLoadLayerReplaceNN(&o, p, 5, 6, 7); },
         "a=5 b=6 mode=2 layer=7", false},
        {"QY_ObjectLoadLayerPointsNN", [&] { return QY_ObjectLoadLayerPointsNN(&o, p, 6, 7); },
         "a=0 b=6 mode=4 layer=7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(host.ModeGlobal(c.name), nullptr);
        gLoaderCalls.clear();
        host.calls.clear();
        o->UpdateFlags = 0;
        EXPECT_EQ(c.call(), gLayers);
        EXPECT_EQ(gLoaderCalls, (std::vector<std::string>{"o.fake " + std::string(c.expected) + " zero=0"}));
        EXPECT_EQ(Calls("NotifyModes 11 0x800"), c.notifies ? 1u : 0u);
        EXPECT_EQ(o->UpdateFlags, OBJECT_UPDATE_NORMALS);
    }
    // No loader reads the file: 0, nothing changed.
    gFailAt = 0;
    gLoaderCalls.clear();
    o->UpdateFlags = 0;
    EXPECT_EQ(QY_ObjectLoad(&o, p, 0, 0), 0);
    EXPECT_EQ(o->UpdateFlags, 0u);
    QY_FreeObject(&o);
}

TEST_F(ObjectLoadTest, AFailedRecordOrCameraCallsNoServer) {
    FileIOServer* fake = AddImport(SERVER_IMPORT_OBJECT, SERVER_ACTIVE | SERVER_OBJECT_LOADER, "Fake Object",
                                   IdentifyFake, reinterpret_cast<FileCallback>(&RecordingLoader));
    std::string path = Write("x.fake", "");
    gLoaderCalls.clear();
    sim::scene::RefuseMasterIDs(true);
    ObjectRecord* out = nullptr;
    EXPECT_EQ(LoadObjectFile(path.c_str(), LOAD_AT_END, &out, fake, OBJECT_LOAD), 0);
    EXPECT_TRUE(gLoaderCalls.empty());
    EXPECT_EQ(First(), nullptr);
    EXPECT_EQ(H()->CameraCount, 1u);  // as InitMode left it: no camera was made
    sim::scene::RefuseMasterIDs(false);
}

TEST_F(ObjectLoadTest, RePositionObjectMovesThePointsToTheNewOrigin) {
    std::string box = Box();
    ObjectRecord* o = nullptr;
    ASSERT_EQ(Load(box, LOAD_AT_END, &o), 1);
    double offset[3] = {1, 2, 3};
    RePositionObject(o, offset);
    PointRecord* p = o->Geometry->Points[1];
    for (const double* c : {p->Coords0, p->Coords1, p->Coords2}) {
        EXPECT_EQ(c[0], 0.0);
        EXPECT_EQ(c[1], -2.0);
        EXPECT_EQ(c[2], -3.0);
    }
    EXPECT_EQ(o->Geometry->BoundingBox[0].Coords0[0], -1.0);
    EXPECT_EQ(o->Motion.Values[0], 1.0);
    EXPECT_EQ(o->Motion.Values[2], 3.0);
    // With layers: the layer's pivot, less the parent layer's.
    LayerRecord layer{}, parentLayer{};
    layer.pivot[0] = 5;
    parentLayer.pivot[0] = 2;
    o->LayerInfo = &layer;
    RePositionObject(o, offset);
    EXPECT_EQ(o->Motion.Values[0], 5.0);
    EXPECT_EQ(o->Pivot[0], 5.0);
    ObjectRecord holder{};
    holder.LayerInfo = &parentLayer;
    o->Parent = &holder;
    RePositionObject(o, offset);
    EXPECT_EQ(o->Motion.Values[0], 3.0);
    EXPECT_EQ(o->Pivot[0], 3.0);
    o->Parent = nullptr;
    o->LayerInfo = nullptr;
    // The host reaches it through its global data list.
    EXPECT_EQ(host.globalData["RePositionObject"], reinterpret_cast<void*>(&RePositionObject));
}

TEST_F(ObjectLoadTest, AddDefaultCameraLeavesOneCameraInPlace) {
    TopNull("Gone");
    host.calls.clear();
    EXPECT_EQ(AddDefaultCamera(), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Camera (8)"}));
    ObjectRecord* camera = First();
    EXPECT_EQ(H()->DefaultCamera, camera);
    EXPECT_EQ(H()->CameraCount, 1u);
    EXPECT_EQ(H()->ItemCount, 1u);
    EXPECT_EQ(camera->Motion.Values[1], 0.5);
    EXPECT_EQ(camera->Motion.Values[2], -4.0);
    EXPECT_EQ(camera->Motion.Values[12], 4.0);
    EXPECT_EQ(CallsStartingWith("UpdateQYInterface"),
              (std::vector<std::string>{"UpdateQYInterface 0x180020", "UpdateQYInterface 0xc001",
                                        "UpdateQYInterface 0x20000", "UpdateQYInterface 0x40",
                                        "UpdateQYInterface 0x180020"}));
    EXPECT_EQ(Calls("UpdateKeys"), 2u);
}

// A host whose layer table gives layer indices outside the loaded-layer
// table (below 0, or 1,024 and above), and a loader that reads any layer
// and hands each object a layer record.
int64_t FakeIsLayered(const char*) { return 1; }
int64_t FakeLayerTotal(const char*) { return 3; }
int64_t FakeLayerIndexAll(const char*, LayerRecord** array) {
    const int16_t indices[] = {-3, 1500, 1};
    for (int16_t i = 0; i < 3; ++i) {
        (*array)[i].index = indices[i];
        (*array)[i].number = static_cast<int16_t>(i + 1);
        (*array)[i].parent = -1;
    }
    return 3;
}
int32_t AnyLayerLoader(ObjectRecord** object, const char*, uint32_t, uint32_t, int32_t, FileIOServer*, int32_t layer,
                       int64_t) {
    if (!object || !*object) return 0;
    auto* info = static_cast<LayerRecord*>(HostAllocBlock(1, sizeof(LayerRecord)));
    if (!info) return 0;
    info->index = static_cast<int16_t>(layer);
    info->parent = 0;
    (*object)->LayerInfo = info;
    return 3;
}

class OddLayerIndices : public ObjectLoadTest {
    void Prepare() override {
        host.AddFunction("QYIsLWO2Object", &FakeIsLayered);
        host.AddFunction("GetLWO2LayerTotal", &FakeLayerTotal);
        host.AddFunction("GetLWO2LayerIndexAll", &FakeLayerIndexAll);
    }
};

// The host's index goes to the server as it is; only the loaded-layer table
// is never written outside its 1,024 entries.
TEST_F(OddLayerIndices, ALayerIndexOutsideTheTableIsLoadedButNotEntered) {
    FileIOServer* fake = AddImport(SERVER_IMPORT_OBJECT, SERVER_ACTIVE | SERVER_OBJECT_LOADER, "Fake Object",
                                   IdentifyFake, reinterpret_cast<FileCallback>(&AnyLayerLoader));
    std::string path = Write("odd.fake", "");
    for (const char* pick : {"choice 1", "choice 2"}) {
        SCOPED_TRACE(pick);
        ASSERT_EQ(Run(std::string("answer ") + pick), 0);
        ObjectRecord* out = nullptr;
        EXPECT_EQ(LoadObjectFile(path.c_str(), LOAD_AT_END, &out, fake, OBJECT_LOAD), 1);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->LayerInfo->index, std::string(pick) == "choice 1" ? -3 : 1500);
    }
    ExpectWhole();
}

// Without the host's UpdatePivotPoint only the motion is made ready.
class NoPivotUpdater : public ObjectLoadTest {
    void Prepare() override { host.without.insert("UpdatePivotPoint"); }
};

TEST_F(NoPivotUpdater, ALayerPivotNeedsTheHost) {
    std::string robot = Write("r.tob", "TEXTOBJECT 1\nLayer 1 Body\nPivot 4 5 6\n");
    EXPECT_EQ(Load(robot, LOAD_AT_END), 1);
    ObjectRecord* body = Find("r");  // one layer: named after the file
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->LayerInfo, nullptr);
    EXPECT_EQ(body->Pivot[0], 0.0);
    EXPECT_EQ(Calls("UpdatePivotPoint"), 0u);
}

}  // namespace
