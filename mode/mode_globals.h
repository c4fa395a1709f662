// The mode's one block of settings and working state. The exported `fglob`
// points to it; servers and other host modules read it in place, so the
// layout is fixed (natural alignment, 63,120 bytes).
#pragma once
#include <cstddef>
#include <cstdint>

// Declared only, because the block holds nothing but pointers to these types.
struct PublishedGlobal;
struct PopupEntry;
struct ExportListEntry;
struct FormatListEntry;

// These sizes shape the block below or the arrays it points to. Changing MODE_PATH_SIZE,
// SEARCH_PATH_SLOTS or ARG_TYPE_COUNT moves later fields and breaks the offset checks. Path sizes
// include the ending zero.
constexpr int MODE_PATH_SIZE = 1024;
constexpr int SEARCH_PATH_SLOTS = 25;
constexpr int ARG_TYPE_COUNT = 39;
constexpr int ALTERNATE_DIR_SLOTS = 1024;
constexpr int POPUP_SLOTS = 128;
constexpr int IMAGE_EXPORT_SLOTS = 128;
constexpr int PUBLISHED_CAPACITY = 513;

// Size and count for one argument type. The 39 entries of 8 bytes take 312 bytes: 27864 + 312 =
// 28176, where AlternateDirs begins.
struct ArgTypeLayoutEntry {
    uint32_t ComponentSize;
    uint32_t ComponentCount;
};

// InitMode allocates it, SetDefaults gives the settings their starting values, and ModeShutdown
// frees what it points to and then the block. Fields may not be reordered, resized or removed,
// reserved ones included, because others read them by offset.
struct ModeGlobals {
    uint32_t UseAbsolutePaths;
    uint32_t ConvertAbsPath;
    uint32_t NameFilterLWS;
    uint32_t NameFilterQYS;
    uint32_t LinkedMotionMover;
    uint32_t LinkedMotionQuery;
    // 1 while message lines are also written to MessagePath; a failed write sets it back to 0.
    uint32_t MessageSave;
    int32_t SearchPathScroll;
    // Number of SearchPaths in use. It starts at 0, although each slot then holds the text
    // "(none)".
    int32_t SearchPathCount;
    uint32_t UseLWContentDirectory;
    uint32_t AutoProjectScan;
    uint32_t AbsolutePathsNotify;
    uint32_t ExactMatch;
    uint32_t Additive;
    uint32_t ItemNameFilter;
    // File that receives the recorded messages. While it is empty nothing can be written, and
    // recording turns itself off at the next line.
    char MessagePath[MODE_PATH_SIZE];
    // Stored inside the block, 25 * 1024 = 25600 bytes, so the next field starts at 1084 + 25600 =
    // 26684.
    char SearchPaths[SEARCH_PATH_SLOTS][MODE_PATH_SIZE];
    char Reserved1[MODE_PATH_SIZE];
    uint32_t ArgTypeSize[ARG_TYPE_COUNT];
    ArgTypeLayoutEntry ArgTypeLayout[ARG_TYPE_COUNT];
    // The array is made at start-up and may be NULL if that failed. The first AlternateDirCount
    // entries are the ones shutdown frees.
    char** AlternateDirs;  // ALTERNATE_DIR_SLOTS owned texts
    int32_t AlternateDirCount;
    char Reserved2[MODE_PATH_SIZE];
    uint32_t BaseName;
    char LastLoadDir[MODE_PATH_SIZE];
    char LastSaveDir[MODE_PATH_SIZE];
    char SpareDir1[MODE_PATH_SIZE];
    char LastLinkedSceneDir[MODE_PATH_SIZE];
    char LastAlternateDir[MODE_PATH_SIZE];
    char LastMotionDir[MODE_PATH_SIZE];
    char MessageDir[MODE_PATH_SIZE];
    char LastSearchPathDir[MODE_PATH_SIZE];
    char SpareDir2[MODE_PATH_SIZE];
    // Four times the size of the filters for a single kind, which hold 2048 bytes each.
    char ImportFilterAll[8192];
    char ImportFilterImages[2048];
    char ImportFilterObjects[2048];
    char ImportFilterScenes[2048];
    char ImportFilterMotions[2048];
    char ExportFilterImages[2048];
    char ExportFilterObjects[2048];
    char ExportFilterScenes[2048];
    char ExportFilterMotions[2048];
    int32_t PopupRecentIndex;
    // Same index as PopupEntries. Only the labels of POPUP_EXPORT entries are owned copies; free
    // the others and you free text that belongs elsewhere.
    char** PopupLabels;           // POPUP_SLOTS
    // May be NULL while PopupLabels exists, as the labels array is made first.
    PopupEntry** PopupEntries;    // POPUP_SLOTS, NULL-terminated
    // Keeps its 8 bytes so that ImageExportList stays at 63040.
    void* Reserved3;
    ExportListEntry** ImageExportList;  // IMAGE_EXPORT_SLOTS
    // A 4-byte count before an 8-byte pointer leaves 4 bytes of padding: 63048 + 4 = 63052, and
    // the table starts at 63056. The same happens after PopupRecentIndex and
    // ObjectImportFormatCount.
    int32_t PublishedCount;
    PublishedGlobal** PublishedTable;   // PUBLISHED_CAPACITY, sorted by name
    int32_t ObjectImportFormatCount;
    // Built from the file server table at start-up, together with its count. Shutdown frees the
    // list and resets both.
    FormatListEntry** ObjectImportFormats;
    uint32_t LinkedLWSceneSaveType;
    uint32_t InterfaceConfigLoaded;
    uint32_t Reserved4;
    uint32_t DisplayScenePanel;
    uint32_t ClearSceneActive;
    uint32_t ScriptDebugDump;
    uint32_t ProjectQuery;
    uint32_t ProjectImageSave;
    uint32_t Reserved5;
    // Ends at 63116 + 4 = 63120, a multiple of 8, so no padding follows.
    uint32_t ProjDirObjFormat;
};

static_assert(sizeof(ArgTypeLayoutEntry) == 8);
// The checks stop the build when a field moves. After a change, the first one to fail points at
// the field just after the change. The offsets assume 8-byte pointers.
static_assert(offsetof(ModeGlobals, ConvertAbsPath) == 4);
static_assert(offsetof(ModeGlobals, NameFilterLWS) == 8);
static_assert(offsetof(ModeGlobals, NameFilterQYS) == 12);
static_assert(offsetof(ModeGlobals, LinkedMotionMover) == 16);
static_assert(offsetof(ModeGlobals, LinkedMotionQuery) == 20);
static_assert(offsetof(ModeGlobals, MessageSave) == 24);
static_assert(offsetof(ModeGlobals, SearchPathScroll) == 28);
static_assert(offsetof(ModeGlobals, SearchPathCount) == 32);
static_assert(offsetof(ModeGlobals, UseLWContentDirectory) == 36);
static_assert(offsetof(ModeGlobals, AutoProjectScan) == 40);
static_assert(offsetof(ModeGlobals, AbsolutePathsNotify) == 44);
static_assert(offsetof(ModeGlobals, ExactMatch) == 48);
static_assert(offsetof(ModeGlobals, Additive) == 52);
static_assert(offsetof(ModeGlobals, ItemNameFilter) == 56);
static_assert(offsetof(ModeGlobals, MessagePath) == 60);
static_assert(offsetof(ModeGlobals, SearchPaths) == 1084);
static_assert(offsetof(ModeGlobals, Reserved1) == 26684);
static_assert(offsetof(ModeGlobals, ArgTypeSize) == 27708);
static_assert(offsetof(ModeGlobals, ArgTypeLayout) == 27864);
static_assert(offsetof(ModeGlobals, AlternateDirs) == 28176);
static_assert(offsetof(ModeGlobals, AlternateDirCount) == 28184);
static_assert(offsetof(ModeGlobals, Reserved2) == 28188);
static_assert(offsetof(ModeGlobals, BaseName) == 29212);
static_assert(offsetof(ModeGlobals, LastLoadDir) == 29216);
static_assert(offsetof(ModeGlobals, LastSaveDir) == 30240);
static_assert(offsetof(ModeGlobals, SpareDir1) == 31264);
static_assert(offsetof(ModeGlobals, LastLinkedSceneDir) == 32288);
static_assert(offsetof(ModeGlobals, LastAlternateDir) == 33312);
static_assert(offsetof(ModeGlobals, LastMotionDir) == 34336);
static_assert(offsetof(ModeGlobals, MessageDir) == 35360);
static_assert(offsetof(ModeGlobals, LastSearchPathDir) == 36384);
static_assert(offsetof(ModeGlobals, SpareDir2) == 37408);
static_assert(offsetof(ModeGlobals, ImportFilterAll) == 38432);
static_assert(offsetof(ModeGlobals, ImportFilterImages) == 46624);
static_assert(offsetof(ModeGlobals, ImportFilterObjects) == 48672);
static_assert(offsetof(ModeGlobals, ImportFilterScenes) == 50720);
static_assert(offsetof(ModeGlobals, ImportFilterMotions) == 52768);
static_assert(offsetof(ModeGlobals, ExportFilterImages) == 54816);
static_assert(offsetof(ModeGlobals, ExportFilterObjects) == 56864);
static_assert(offsetof(ModeGlobals, ExportFilterScenes) == 58912);
static_assert(offsetof(ModeGlobals, ExportFilterMotions) == 60960);
static_assert(offsetof(ModeGlobals, PopupRecentIndex) == 63008);
static_assert(offsetof(ModeGlobals, PopupLabels) == 63016);
static_assert(offsetof(ModeGlobals, PopupEntries) == 63024);
static_assert(offsetof(ModeGlobals, Reserved3) == 63032);
static_assert(offsetof(ModeGlobals, ImageExportList) == 63040);
static_assert(offsetof(ModeGlobals, PublishedCount) == 63048);
static_assert(offsetof(ModeGlobals, PublishedTable) == 63056);
static_assert(offsetof(ModeGlobals, ObjectImportFormatCount) == 63064);
static_assert(offsetof(ModeGlobals, ObjectImportFormats) == 63072);
static_assert(offsetof(ModeGlobals, LinkedLWSceneSaveType) == 63080);
static_assert(offsetof(ModeGlobals, InterfaceConfigLoaded) == 63084);
static_assert(offsetof(ModeGlobals, Reserved4) == 63088);
static_assert(offsetof(ModeGlobals, DisplayScenePanel) == 63092);
static_assert(offsetof(ModeGlobals, ClearSceneActive) == 63096);
static_assert(offsetof(ModeGlobals, ScriptDebugDump) == 63100);
static_assert(offsetof(ModeGlobals, ProjectQuery) == 63104);
static_assert(offsetof(ModeGlobals, ProjectImageSave) == 63108);
static_assert(offsetof(ModeGlobals, Reserved5) == 63112);
static_assert(offsetof(ModeGlobals, ProjDirObjFormat) == 63116);
static_assert(sizeof(ModeGlobals) == 63120);

// The mode's one instance (exported; NULL before InitMode and after
// shutdown).
extern "C" __attribute__((visibility("default"))) ModeGlobals* fglob;
