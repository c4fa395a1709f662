// The sample server libraries of the IO folder, loaded by the real mode
// library through the stand-in host, used through their records, and shut
// down with nothing left allocated or loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "mode/mode_globals.h"
#include "ui/export_list.h"
#include "servers/text_formats.h"

namespace {

std::vector<std::string> Names(const FileIOServer* s) {
    // The walk ends at the null Next, so the names come in chain order and a null start gives an
    // empty list.
    std::vector<std::string> names;
    for (; s; s = s->Next) names.push_back(s->Name);
    return names;
}

const FileIOServer* Named(const FileIOServer* s, const std::string& name) {
    // The first record whose whole name matches wins. With no match the answer is null, so the
    // callers assert on it before they use the record, which still belongs to its chain.
    for (; s; s = s->Next)
        if (name == s->Name) return s;
    return nullptr;
}

bool StillLoaded(const std::string& path) {
    // RTLD_NOLOAD answers a handle only when the library is already in the process, and loads
    // nothing. That handle counts as one more reference, so it is closed again; otherwise the
    // check itself would keep the library loaded.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

TEST(SampleServers, LoadServeAndShutDownThroughTheHost) {
    sim::Host& host = sim::Host::Get();
    host.Reset();
    sim::ModeLibrary lib;
    ASSERT_TRUE(host.LoadModeLibrary(host.ModeLibraryPath(), lib)) << lib.error;
    ASSERT_TRUE(host.StartMode(lib.init, lib.initFunction));

    auto* table = static_cast<FileIOServerTable*>(host.ModeGlobal("TarnexFileLists"));
    auto* g = static_cast<ModeGlobals*>(host.ModeGlobal("fglob"));
    ASSERT_NE(table, nullptr);
    // ImportHead is only a starting link; the first server is its Next. The comparison covers the
    // order as well as the names.
    EXPECT_EQ(Names(table->ImportHead.Next),
              (std::vector<std::string>{"Text Scene", "Text Object", "Text Motion", "Text Image"}));
    EXPECT_EQ(Names(table->ExportHead.Next),
              (std::vector<std::string>{"corvane Scene", "corvane Project", "corvane Motion", "corvane Object",
                                        "corvane Linked Scenes", "Text Scene", "Text Object", "Text Motion",
                                        "Text Image v1", "Text Image v2"}));
    EXPECT_EQ(table->ImportCount, 4u);
    EXPECT_EQ(table->ExportCount, 10u);
    EXPECT_STREQ(table->ImportHead.Next->FileName, "text_import.so");
    EXPECT_EQ(table->ImportHead.Next->Globals, g);
    // STREQ stops at the first NUL, so just the first string of the filter is compared here; the
    // strings after it are checked through the hostsim listing.
    EXPECT_STREQ(g->ImportFilterScenes, "Scenes (*.tsc)");
    ASSERT_EQ(g->ObjectImportFormatCount, 1);
    EXPECT_STREQ(g->ObjectImportFormats[0]->Extension, "tob");
    // The image exporters, sorted by name.
    ASSERT_NE(g->ImageExportList, nullptr);
    ASSERT_NE(g->ImageExportList[0], nullptr);
    ASSERT_NE(g->ImageExportList[1], nullptr);
    EXPECT_STREQ(g->ImageExportList[0]->Name, "Text Image v1");
    EXPECT_STREQ(g->ImageExportList[1]->Name, "Text Image v2");
    EXPECT_EQ(g->ImageExportList[2], nullptr);

    // "WriteMotion" comes from the export servers through the published
    // GetExportGlobal; the mode's look-up answers the name the mode
    // publishes itself.
    auto getExport = reinterpret_cast<void* (*)(const char*)>(host.ModeGlobal("GetExportGlobal"));
    auto getImport = reinterpret_cast<void* (*)(const char*)>(host.ModeGlobal("GetImportGlobal"));
    ASSERT_NE(getExport, nullptr);
    ASSERT_NE(getImport, nullptr);
    void* writeMotion = getExport("WriteMotion");
    ASSERT_NE(writeMotion, nullptr);
    // The same name leads to two places: the published function finds the export server's, while
    // the mode's look-up gives another address. The import side has none and answers null.
    EXPECT_NE(host.ModeGlobal("WriteMotion"), writeMotion);
    EXPECT_EQ(getImport("WriteMotion"), nullptr);

    // A scene written by the export server is recognised and read by the
    // import server, and only by it.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("servers_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string scene = (dir / "scene.tsc").string();
    auto* root = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
    auto* child = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
    char rootName[] = "Base", childName[] = "Arm";
    root->Name = rootName;
    root->Type = OBJECT_NULL;
    root->FirstChild = child;
    child->Name = childName;
    child->Type = OBJECT_GEOMETRIC;
    child->Parent = root;
    // SaveScene gets a path and zeros but no object, so the tree to write is hung under the host's
    // root first. It is unhooked before the records are freed, so that the root is not left
    // pointing to freed memory.
    host.iface->ObjectRoot.Next = root;
    const FileIOServer* sceneOut = Named(table->ExportHead.Next, "Text Scene");
    ASSERT_NE(sceneOut, nullptr);
    EXPECT_EQ(sceneOut->SaveScene(scene.c_str(), 0, 0, 0), 1);
    host.iface->ObjectRoot.Next = nullptr;
    host.Free(child);
    host.Free(root);

    std::vector<textformats::SceneItem> items;
    ASSERT_TRUE(textformats::ReadScene(scene.c_str(), items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "Arm");
    // A parent is given as the position of its item in the list: 0 is Base, which is written
    // before Arm.
    EXPECT_EQ(items[1].parent, 0);
    std::vector<std::string> recognisers;
    for (const FileIOServer* s = table->ImportHead.Next; s; s = s->Next)
        if (s->IdentifyFile && s->IdentifyFile(scene.c_str())) recognisers.push_back(s->Name);
    EXPECT_EQ(recognisers, std::vector<std::string>{"Text Scene"});
    EXPECT_EQ(table->ImportHead.Next->LoadScene(scene.c_str(), 1, nullptr, 0, 0), 1);

    // The object loader answers the number of layers and gives the object
    // the chosen layer's record.
    std::string object = (dir / "robot.tob").string();
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the loader opens it. The layer numbers 1 and 3 leave a gap, so a layer's number and its
    // position can be told apart.
    std::ofstream(object, std::ios::binary) << "TEXTOBJECT 1\nLayer 1 Body\nPoint 0 0 0\nLayer 3 Arm\n";
    const FileIOServer* loader = Named(table->ImportHead.Next, "Text Object");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->Flags, SERVER_ACTIVE | SERVER_OBJECT_LOADER);
    EXPECT_EQ(loader->IdentifyFile(scene.c_str()), 0);
    EXPECT_EQ(loader->IdentifyFile(object.c_str()), 1);
    auto* loaded = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
    // The seventh argument picks the layer by position from 0: 1 gives "Layer 3 Arm" and the
    // answer 2, as the file has two layers. Position 2 is past the end, answers 0 and leaves the
    // layer record of the first call in place.
    EXPECT_EQ(loader->LoadObject(&loaded, object.c_str(), 0, 0, OBJECT_LOAD, const_cast<FileIOServer*>(loader), 1, 0), 2);
    EXPECT_EQ(loader->LoadObject(&loaded, object.c_str(), 0, 0, OBJECT_LOAD, const_cast<FileIOServer*>(loader), 2, 0), 0);
    ASSERT_NE(loaded->LayerInfo, nullptr);
    EXPECT_EQ(loaded->LayerInfo->number, 3);
    EXPECT_EQ(loaded->LayerInfo->index, 1);
    EXPECT_STREQ(loaded->LayerInfo->name, "Arm");
    // A record without geometry gets an empty one; the path as given.
    ASSERT_NE(loaded->Geometry, nullptr);
    EXPECT_STREQ(loaded->Path, object.c_str());
    EXPECT_STREQ(loaded->File, "robot.tob");
    // Each part is a block of its own and goes back singly. The layer's name goes before
    // LayerInfo, through which it is reached, and the object goes last.
    host.Free(loaded->Geometry);
    host.Free(loaded->Path);
    host.Free(loaded->File);
    host.Free(loaded->LayerInfo->name);
    host.Free(loaded->LayerInfo);
    host.Free(loaded->Name);
    host.Free(loaded);

    // The motion exporter needs no requester: without a path it writes
    // "<item name>.tmo" into the current directory, the name kept a plain
    // file name.
    const FileIOServer* motionOut = Named(table->ExportHead.Next, "Text Motion");
    ASSERT_NE(motionOut, nullptr);
    EXPECT_TRUE(motionOut->Flags & SERVER_NO_REQUESTER);
    auto* mover = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
    // The slash would lead out of the test folder. It becomes an underscore, so the file looked
    // for below is .._Arm.tmo.
    char moverName[] = "../Arm";
    // The first values come back as the key's position: values[0] is 1.5 and is read as x,
    // values[1] is -2 and is read as y. Entries not listed start at zero.
    double values[MOTION_VALUE_MIN] = {1.5, -2, 3};
    mover->Name = moverName;
    mover->Motion.Values = values;
    std::filesystem::path before = std::filesystem::current_path();
    // With an empty path the exporter writes to the current directory, so the test moves into its
    // own folder. It moves back before the next ASSERT, which could end the test early.
    std::filesystem::current_path(dir);
    EXPECT_EQ(motionOut->SaveMotion("", mover, &mover->Motion), 1);
    std::filesystem::current_path(before);
    std::vector<textformats::MotionKey> keys;
    ASSERT_TRUE(textformats::ReadMotion((dir / ".._Arm.tmo").string().c_str(), keys));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].x, 1.5);
    EXPECT_EQ(keys[0].y, -2);
    host.Free(mover);
    std::filesystem::remove_all(dir);

    // Shutdown comes before Close, and the checks come after both: blocks and libraries that a
    // running mode still uses would otherwise count as left over.
    host.ShutdownMode();
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
    EXPECT_FALSE(StillLoaded(host.ApplicationDirectory() + "modules/Modes/File/IO/text_import.so"));
    EXPECT_FALSE(StillLoaded(host.ApplicationDirectory() + "modules/Modes/File/IO/text_export.so"));
}

// The sample formats' readers: what they accept and what they refuse.
struct FormatCase {
    const char* name;
    const char* text;
    int kind;     // 0 scene, 1 object, 2 motion
    bool valid;
    size_t count; // items, layers or keys
};

// gtest finds this function by its name and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class SampleFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SampleFormats, ReadWhatTheyAccept) {
    const FormatCase& c = GetParam();
    std::string path = (std::filesystem::temp_directory_path() /
                        ("format_" + std::string(c.name) + std::to_string(getpid()))).string();
    std::ofstream(path, std::ios::binary) << c.text;
    size_t count = 0;
    bool ok = false;
    // Each reader fills its own type of list, so only the answer and the count leave the branches.
    if (c.kind == 0) {
        std::vector<textformats::SceneItem> v;
        ok = textformats::ReadScene(path.c_str(), v);
        count = v.size();
    } else if (c.kind == 1) {
        std::vector<textformats::ObjectLayer> v;
        ok = textformats::ReadObject(path.c_str(), v);
        count = v.size();
    } else {
        std::vector<textformats::MotionKey> v;
        ok = textformats::ReadMotion(path.c_str(), v);
        count = v.size();
    }
    std::remove(path.c_str());
    EXPECT_EQ(ok, c.valid);
    if (c.valid) {
        EXPECT_EQ(count, c.count);
    }
}

// A parent is an item's position, or -1 for none, and must come earlier: in SceneForwardParent,
// Base names item 1, which is not read yet, so the text is refused. Points without any Layer line
// count as one layer, but are refused when a Layer line follows. ObjectBadIndex has only point 0,
// so its index 1 is out of range. Case names become test names, so they must be unique and use
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, SampleFormats,
    ::testing::Values(
        FormatCase{"SceneWithParents", "TEXTSCENE 1\r\nItem 16 -1 Base\r\n# comment\r\nItem 1 0 Arm Left\r\n", 0, true, 2},
        FormatCase{"SceneForwardParent", "TEXTSCENE 1\nItem 16 1 Base\nItem 1 -1 Arm\n", 0, false, 0},
        FormatCase{"SceneWrongMagic", "TEXTSCENE 2\n", 0, false, 0},
        FormatCase{"ObjectLayers", "TEXTOBJECT 1\nLayer 1 A\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\nPolygon 0 1 2\n"
                                   "Layer 2 B\n", 1, true, 2},
        FormatCase{"ObjectWithoutLayers", "TEXTOBJECT 1\nPoint 0.5 -1e3 2\n", 1, true, 1},
        FormatCase{"ObjectPointBeforeLayer", "TEXTOBJECT 1\nPoint 0 0 0\nLayer 1 A\n", 1, false, 0},
        FormatCase{"ObjectBadIndex", "TEXTOBJECT 1\nPoint 0 0 0\nPolygon 0 1\n", 1, false, 0},
        FormatCase{"ObjectCommaNumber", "TEXTOBJECT 1\nPoint 0,5 0 0\n", 1, false, 0},
        FormatCase{"MotionKeys", "TEXTMOTION 1\nKey 0 1 2 3\nKey 30 4 5 6\n", 2, true, 2},
        FormatCase{"MotionShortKey", "TEXTMOTION 1\nKey 0 1 2\n", 2, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// `hostsim servers` lists every server and shows each filter's NULs as '|'.
TEST(SampleServers, HostsimListsServersAndFilters) {
    FILE* p = popen((std::string(FILEMODE_HOSTSIM_BIN) + " -e servers 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> lines;
    char buf[4096];
    // fgets takes at most 4095 characters at a time, so a longer line would arrive as two entries.
    // The newline is cut off so that whole lines can be compared.
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(pclose(p), 0);
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("servers: 4 import, 10 export"));
    EXPECT_TRUE(has("import object type 0x2 flags 0x3 \"Text Object\" tob"));
    EXPECT_TRUE(has("export scene type 0x10000 flags 0x5 \"Text Scene\" tsc,txs"));
    // The last two bars are the NUL of the last pattern and the empty string that closes the
    // filter.
    EXPECT_TRUE(has("ImportFilterScenes: Scenes (*.tsc)|*.tsc|Text Scene (*.tsc)|*.tsc||"));
    EXPECT_TRUE(has("export image type 0x80000 flags 0x1 \"Text Image v2\" tim"));
    EXPECT_TRUE(has("ExportFilterImages: Images (*.tim)|*.tim;|Text Image (*.tim)|*.tim||"));
}

}  // namespace
