// The File menu, the recent-file list and the panel's File popup.
#include "panel_fixture.h"
#include "ui/file_menu.h"
#include "ui/settings_helpers.h"

namespace {

std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const auto& e : RecentFileTable) out.push_back(std::string(e.Entry) + " | " + e.Label);
    return out;
}

// The export servers of the sample library: all of them, or those whose
// names do not begin with "corvane", or none.
void KeepExportServers(bool own, bool others) {
    for (FileIOServer* s = gFileServerTable->ExportHead.Next; s; s = s->Next) {
        const bool isOwn = std::strncmp(s->Name, "corvane", 7) == 0;
        if (isOwn ? own : others)
            s->Flags |= SERVER_ACTIVE;
        else
            s->Flags &= ~SERVER_ACTIVE;
    }
}

// The host's File menu emptied, then built again.
void RebuildMenu(sim::Host& host) {
    sim::MenuNode& file = *host.menuRoot.children.front();
    file.children.clear();
    file.head.FirstChild = nullptr;
    BuildFileMenu();
}

const std::vector<std::string> kMenuStart = {
    "File",
    "  Load -> Load [O+16]",
    "  Load as...",
    "    Load as Sibling -> Load as Sibling",
    "    Load as Child -> Load as Child",
    "  ---",
    "  Clear -> Clear Scene [N+16]",
    "  ---",
};

std::vector<std::string> RecentItems(const std::string& first = "1. empty") {
    std::vector<std::string> lines = {"  ---", "  Recent Files (kind 2)", "    " + first + " {filemenu_recent: 0}"};
    for (int i = 2; i <= 8; ++i)
        lines.push_back("    " + std::to_string(i) + ". empty {filemenu_recent: " + std::to_string(i - 1) + "}");
    return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b,
                              const std::vector<std::string>& c) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
}

using PanelMenu = PanelTest;

// The Part's edge list: a full list, an entry moving up, the top entry,
// and the labels of long paths.
TEST_F(PanelMenu, RecentFilesMoveAndShorten) {
    for (int i = 1; i <= 8; ++i) AddRecentFile(("/p/f" + std::to_string(i)).c_str());
    AddRecentFile("/p/new");
    std::vector<std::string> full = Entries();
    EXPECT_EQ(full[0], "1. /p/new | 1. /p/new");
    EXPECT_EQ(full[1], "2. /p/f8 | 2. /p/f8");
    EXPECT_EQ(full[7], "8. /p/f2 | 8. /p/f2");
    AddRecentFile("/p/f7");  // entry 3
    std::vector<std::string> moved = Entries();
    EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.begin() + 3),
              (std::vector<std::string>{"1. /p/f7 | 1. /p/f7", "2. /p/new | 2. /p/new", "3. /p/f8 | 3. /p/f8"}));
    EXPECT_EQ(std::vector<std::string>(moved.begin() + 3, moved.end()),
              std::vector<std::string>(full.begin() + 3, full.end()));
    AddRecentFile("/p/f7");  // entry 1: only its label is made again
    EXPECT_EQ(Entries(), moved);

    const std::string drive56 = "C:\\" + std::string(30, 'd') + "\\" + std::string(19, 'e');  // with "1. ": 56
    ASSERT_EQ(drive56.size() + 3, 56u);
    const std::string network = "\\\\server\\" + std::string(60, 's') + "\\file.qys";
    const std::string exact55 = "/" + std::string(51, 'x');
    ASSERT_EQ(exact55.size() + 3, 55u);
    const struct {
        std::string path, label;
    } cases[] = {
        {exact55, "1. " + exact55},
        {drive56, "1. C:\\...\\" + std::string(19, 'e')},
        {network, "...\\file.qys"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        AddRecentFile(c.path.c_str());
        EXPECT_EQ(std::string(RecentFileTable[0].Label), c.label);
    }
    // A moved entry's label is made from its new text: the drive path, now
    // entry 2, keeps its drive and tail.
    EXPECT_EQ(std::string(RecentFileTable[1].Entry), "2. " + drive56);
    EXPECT_EQ(std::string(RecentFileTable[1].Label), "2. C:\\...\\" + std::string(19, 'e'));
    EXPECT_EQ(std::string(RecentFileTable[2].Label), "3. " + exact55);
}

TEST_F(PanelMenu, MenuWithTheSampleServers) {
    std::vector<std::string> saves = {
        "  Save Scene...",
        "    Save Scene -> Save Scene [S+16]",
        "    Save Scene As... -> Save Scene As",
        "    Save Scene Incrementally -> Save Scene Incrementally [S+8]",
        "    Save Project File -> Save Project File [P+16]",
        "    Save Project File As... -> Save Project File As",
        "    Save Project File Incrementally -> Save Project File Incrementally [P+8]",
        "    ---",
        "    Save Text Scene As... {filemenu: Text Scene}",
        "  Save Motion...",
        "    Save Motion As... -> Save Motion",
        "    ---",
        "    Save Text Motion As... {filemenu: Text Motion}",
        "  Save Object... (kind 2)",
        "    Save Object As... {filemenu: corvane Object}",
        "    ---",
        "    Save Text Object As... {filemenu: Text Object}",
    };
    AddRecentFile("/scenes/a.qys");
    // The recent items show their whole entries once the host asked.
    EXPECT_EQ(Output("menu"), Join(kMenuStart, saves, RecentItems("1. /scenes/a.qys")));
}

TEST_F(PanelMenu, MenuWithoutTheOwnServersOrWithoutAny) {
    KeepExportServers(false, true);
    RebuildMenu(host);
    std::vector<std::string> others = {
        "  Save Scene...",
        "    Save Text Scene As... {filemenu: Text Scene}",
        "  Save Motion...",
        "    Save Text Motion As... {filemenu: Text Motion}",
        "  Save Object... (kind 2)",
        "    Save Text Object As... {filemenu: Text Object}",
    };
    EXPECT_EQ(Output("menu"), Join(kMenuStart, others, RecentItems()));
    KeepExportServers(false, false);
    RebuildMenu(host);
    EXPECT_EQ(Output("menu"), Join(kMenuStart, {}, RecentItems()));
}

// A second build (code 4 again) finds items in the menu: a separator, then
// the same entries once more.
TEST_F(PanelMenu, MenuBuiltTwice) {
    std::vector<std::string> once = Output("menu");
    host.Dispatch(31, 0x4);
    std::vector<std::string> twice = Output("menu");
    ASSERT_EQ(twice.size(), 2 * once.size());
    EXPECT_EQ(twice[once.size()], "  ---");
    for (size_t i = 1; i < once.size(); ++i) EXPECT_EQ(twice[once.size() + i], once[i]);
}

TEST_F(PanelMenu, PopupLabelsWithAndWithoutServers) {
    std::vector<std::string> items = Output("items File");
    const std::string rule(80, '-');
    std::vector<std::string> expected = {"0:  ", "1: Load", "2: Load As Sibling", "3: Load As Child", "4: " + rule,
                                         "5: Clear Scene", "6: " + rule, "7: Save corvane Scene",
                                         "8: Save corvane Scene As...", "9: Save corvane Scene (Incremental)",
                                         "10: " + rule, "11: Save corvane Project", "12: Save corvane Project As...",
                                         "13: Save corvane Project (Incremental)", "14: " + rule,
                                         "15: Save corvane Motion As...", "16: " + rule, "17: SCENE EXPORT MODULES:",
                                         "18:         Save Text Scene As...", "19: " + rule,
                                         "20: OBJECT EXPORT MODULES:", "21:         Save corvane Object As...",
                                         "22:         Save Text Object As...", "23: " + rule,
                                         "24: MOTION EXPORT MODULES:", "25:         Save Text Motion As...",
                                         "26: " + rule};
    for (int i = 1; i <= 8; ++i) expected.push_back(std::to_string(26 + i) + ": " + std::to_string(i) + ". empty");
    EXPECT_EQ(items, expected);
    EXPECT_EQ(fglob->PopupRecentIndex, 27);

    // Built again without servers: the previous entries are released first.
    KeepExportServers(false, false);
    EXPECT_EQ(Output("panel create"), (std::vector<std::string>{"panel: created"}));
    expected = {"0:  ", "1: Load", "2: Load As Sibling", "3: Load As Child", "4: " + rule, "5: Clear Scene",
                "6: " + rule};
    for (int i = 1; i <= 8; ++i) expected.push_back(std::to_string(6 + i) + ": " + std::to_string(i) + ". empty");
    EXPECT_EQ(Output("items File"), expected);
    // The recent labels are read where the list keeps them.
    AddRecentFile("/scenes/b.qys");
    EXPECT_EQ(Output("items File")[7], "7: 1. /scenes/b.qys");
}

// At most 127 entries: a NULL always ends the 128 label slots; the recent
// files that find no room are left out.
TEST_F(PanelMenu, PopupHoldsAt127Entries) {
    for (int i = 0; i < 130; ++i) AddServer(false, SERVER_EXPORT_SCENE, SERVER_ACTIVE, ("Many " + std::to_string(i)).c_str());
    ASSERT_EQ(Run("panel create"), 0);
    int32_t n = 0;
    while (n < POPUP_SLOTS && fglob->PopupEntries[n]) ++n;
    EXPECT_EQ(n, POPUP_MAX_ENTRIES);
    EXPECT_EQ(fglob->PopupLabels[POPUP_MAX_ENTRIES], nullptr);
    EXPECT_EQ(std::string(fglob->PopupLabels[n - 1]).rfind("        Save Many ", 0), 0u);
    EXPECT_EQ(Output("items File").size(), static_cast<size_t>(POPUP_MAX_ENTRIES));
}

// Separators and headings run nothing; every pick sets property 7 of the
// main panel; an index outside the entries runs nothing either.
TEST_F(PanelMenu, PopupPicks) {
    struct Case {
        int64_t index;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {0, {}},
        {4, {}},
        {17, {}},
        {5, {"box [Action Confirmation] All unsaved data will be lost | Are you sure you want to clear the scene?"}},
        {27, {"box [Error] No recent file at the selected entry | File load aborted."}},
        {34, {"box [Error] No recent file at the selected entry | File load aborted."}},
        {35, {}},
        {-1, {}},
        {1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        host.boxes.clear();
        host.calls.clear();
        host.answers.clear();
        Answer("no");
        ControlSetNumber(Slot(PANEL_FILE_POPUP), CONTROL_VALUE, c.index);
        EXPECT_EQ(FilePopupSelect(Slot(PANEL_FILE_POPUP), nullptr, 0), 0);
        std::vector<std::string> boxes = Boxes();
        if (!c.boxes.empty() && !boxes.empty()) boxes.resize(1);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(Calls("qyControlSet 7 "), 1u);
    }
    // Through the host: a pick outside the items is refused, nothing run.
    host.calls.clear();
    EXPECT_EQ(Run("pick File 35"), 1);
    EXPECT_EQ(Calls("qyControlSet 7 "), 0u);
}

}  // namespace
