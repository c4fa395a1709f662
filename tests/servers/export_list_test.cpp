// Export servers by name and kind, and the image-export list.
#include "servers_fixture.h"
#include "ui/export_list.h"

namespace {

// Checks the export-server look-ups by exact name and exact type, and the sorted list of image
// exporters. The fixture adds servers to gFileServerTable, and the functions under test hand back
// pointers to those same records. BuildImageExportList leaves its result in fglob->ImageExportList
// until FreeImageExportList frees it and clears the pointer.
TEST_F(ServersTest, FindsAndCollectsActiveExportServers) {
    AddServer(false, SERVER_EXPORT_SCENE, 0, {}, "corvane Scene");              // inactive
    FileIOServer* scene = AddServer(false, SERVER_EXPORT_SCENE, 1, {}, "corvane Scene");
    FileIOServer* other = AddServer(false, SERVER_EXPORT_SCENE, 1, {}, "Other Scene");
    AddServer(false, SERVER_EXPORT_OBJECT, 1, {}, "An Object");
    AddServer(true, SERVER_IMPORT_SCENE, 1, {}, "Import Scene");
    // A value that is no record, so the checks show that found is written on a hit and set to NULL
    // on a miss.
    FileIOServer* found = reinterpret_cast<FileIOServer*>(1);
    EXPECT_EQ(FindExportServer("corvane Scene", &found), 1);
    EXPECT_EQ(found, scene);
    EXPECT_EQ(FindExportServer("corvane scene", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindExportServer("Import Scene", &found), 0);

    FileIOServer* list[EXPORT_SERVER_LIST_SLOTS];
    int32_t count = -1;
    // "Other Scene" stands behind the empty name, so it is not excluded and is the one server
    // left.
    const char* excluded[] = {"corvane Scene", "", "Other Scene"};  // the list ends at the empty name
    EXPECT_EQ(CollectExportServers(excluded, 3, SERVER_EXPORT_SCENE, list, &count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], other);
    EXPECT_EQ(CollectExportServers(nullptr, 0, 0x30000, list, &count), 1);
    EXPECT_EQ(count, 0);  // exactly the type asked for

    FileIOServerTable* saved = gFileServerTable;
    // Without a table a name is not found, yet collecting still returns 1 with a count of 0.
    gFileServerTable = nullptr;
    EXPECT_EQ(FindExportServer("corvane Scene", &found), 0);
    EXPECT_EQ(CollectExportServers(nullptr, 0, SERVER_EXPORT_SCENE, list, &count), 1);
    EXPECT_EQ(count, 0);
    gFileServerTable = saved;
}

// Sorted by name with unsigned bytes, equal names in chain order, at most
// 127 entries so that a NULL always ends the list.
TEST_F(ServersTest, ImageExportListIsSortedAndBounded) {
    FileIOServer* second = AddServer(false, SERVER_EXPORT_IMAGE, 1, {}, "b");
    FileIOServer* upper = AddServer(false, SERVER_EXPORT_IMAGE, 1, {}, "Z");
    AddServer(false, SERVER_EXPORT_IMAGE, 0, {}, "inactive");
    AddServer(false, SERVER_EXPORT_SCENE, 1, {}, "a scene");
    FileIOServer* third = AddServer(false, SERVER_EXPORT_IMAGE, 1, {}, "b");
    BuildImageExportList();
    ExportListEntry** list = fglob->ImageExportList;
    ASSERT_NE(list, nullptr);
    // 'Z' is 0x5A and 'b' is 0x62, so the capital comes first; case is not folded.
    EXPECT_EQ(list[0]->Server, upper);
    EXPECT_EQ(list[1]->Server, second);
    EXPECT_EQ(list[2]->Server, third);
    // This compares pointers: the entry refers to the record's own Name and holds no copy.
    EXPECT_EQ(list[2]->Name, third->Name);
    EXPECT_EQ(list[3], nullptr);
    FreeImageExportList();
    EXPECT_EQ(fglob->ImageExportList, nullptr);

    // With the three active image servers from above, 133 now qualify, more than the list takes.
    for (int i = 0; i < 130; i++) AddServer(false, SERVER_EXPORT_IMAGE, 1, {}, "many");
    BuildImageExportList();
    int n = 0;
    while (n < IMAGE_EXPORT_SLOTS && fglob->ImageExportList[n]) n++;
    EXPECT_EQ(n, IMAGE_EXPORT_MAX_ENTRIES);
    FreeImageExportList();
}

}  // namespace
