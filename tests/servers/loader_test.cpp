// Loading the IO folder's libraries into the chains, the name look-ups and
// the shutdown, through the in-memory libraries.
#include "host/object_record.h"
#include "mode/info_history.h"
#include "servers_fixture.h"

namespace {

// Runs the loaders and the unloading against libraries that exist only as entries in fake.files,
// each mapping exported names to init functions or name arrays. A test fills the entries, loads,
// and compares the chains that hang from ImportHead and ExportHead of gFileServerTable with the
// records it expects. Unloading is judged by this list, where the shutdown callbacks and the
// fake's releases are written in one common order; LoaderTest empties it before each test. The
// last test asks servers added by hand for their globals.
std::vector<std::string> gEvents;

// A server's init is a plain function pointer with no room for extra data, so the number is a
// template parameter: each N is a function of its own. From 100 up it makes an export server,
// below that an import server; InitNamed<101> gives "server101" with SERVER_EXPORT_SCENE.
template <int N>
int32_t InitNamed(HostInterface*, FileIOServer* record) {
    std::snprintf(record->Name, sizeof record->Name, "server%d", N);
    record->Type = N >= 100 ? SERVER_EXPORT_SCENE : SERVER_IMPORT_SCENE;
    record->Flags = SERVER_ACTIVE;
    // N is a compile-time constant, so the lambda captures nothing and converts to a plain
    // function pointer.
    record->ShutdownServer = [] { gEvents.push_back("shutdown" + std::to_string(N)); };
    return 0;
}
// Flags is not set and the record arrives zeroed, so this server is inactive, yet it has a
// callback that the unload must call.
int32_t InitInactive(HostInterface*, FileIOServer* record) {
    std::snprintf(record->Name, sizeof record->Name, "inactive");
    record->Type = SERVER_IMPORT_OBJECT;
    record->ShutdownServer = [] { gEvents.push_back("shutdown inactive"); };
    return 0;
}
// Fills Name to its last byte with no ending 0, so the loader has to end the text after the init
// returns.
int32_t InitLongName(HostInterface*, FileIOServer* record) {
    std::memset(record->Name, 'x', sizeof record->Name);
    return 0;
}

// Name arrays as a library exports them, ended by NULL. The libraries given this one do not export
// InitMissing, so that name must be passed over without ending the walk.
const char* const kTwoNames[] = {"InitMissing", "Init2", nullptr};
const char* const kThreeNames[] = {"Init1", "Init2", "Init3", nullptr};
const char* const kNoNames[] = {nullptr};
const char* const kExportNames[] = {"Init101", "Init102", nullptr};

class LoaderTest : public ServersTest {
protected:
    void SetUp() override {
        ServersTest::SetUp();
        gEvents.clear();
        // Releases go into the same list as the shutdown callbacks, so a test can compare the
        // order of the two.
        fake.events = &gEvents;
    }
    // Imports come first; the tests that compare events or gSeen entries depend on this order.
    void Load() {
        LoadFileImportServers(gHost, gFileServerTable);
        LoadFileExportServers(gHost, gFileServerTable);
    }
    // The heads are records inside the table and not servers, so the walk starts at Next. The back
    // link is checked for each record as well, so a chain that is right in one direction only
    // fails here.
    std::vector<std::string> Chain(bool import) {
        std::vector<std::string> names;
        const FileIOServer* head = import ? &gFileServerTable->ImportHead : &gFileServerTable->ExportHead;
        for (const FileIOServer* s = head->Next; s; s = s->Next) {
            EXPECT_EQ(s->Prev->Next, s);
            names.push_back(std::string(s->FileName) + ":" + s->Name);
        }
        return names;
    }
};

// The shapes a library may take, each case in its own folder.
struct ShapeCase {
    const char* name;
    // An init name maps to a function, while FileImportServers maps to an array of names ended by
    // NULL.
    std::map<std::string, void*> symbols;
    std::vector<std::string> chain;     // "file:name" in chain order
    int releasedAtLoad;                 // a library that gave nothing is let go at once
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class LoaderShapes : public LoaderTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(LoaderShapes, MakesOneRecordPerExportedInit) {
    const ShapeCase& c = GetParam();
    fake.files["lib.so"].symbols = c.symbols;
    // Only the import side is loaded, which is why a library that exports just InitFileExport
    // gives no record and is released at once.
    LoadFileImportServers(gHost, gFileServerTable);
    EXPECT_EQ(Chain(true), c.chain);
    EXPECT_EQ(gFileServerTable->ImportCount, c.chain.size());
    EXPECT_EQ(fake.files["lib.so"].releases, c.releasedAtLoad);
}

// In ArrayWinsOverSingleInit the array names Init1 to Init3 but Init2 is not exported, so server1
// and server3 remain and InitFileImport is not used. EmptyArray shows that the array wins even
// without a name in it: no record, and one release.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LoaderShapes,
    ::testing::Values(
        ShapeCase{"SingleInit", {{"InitFileImport", Fn(&InitNamed<1>)}}, {"lib.so:server1"}, 0},
        ShapeCase{"ArrayWithMissingName",
                  {{"FileImportServers", (void*)kTwoNames}, {"Init2", Fn(&InitNamed<2>)}}, {"lib.so:server2"}, 0},
        ShapeCase{"ArrayWinsOverSingleInit",
                  {{"FileImportServers", (void*)kThreeNames}, {"Init1", Fn(&InitNamed<1>)},
                   {"Init3", Fn(&InitNamed<3>)}, {"InitFileImport", Fn(&InitNamed<9>)}},
                  {"lib.so:server1", "lib.so:server3"}, 0},
        ShapeCase{"EmptyArray", {{"FileImportServers", (void*)kNoNames}, {"InitFileImport", Fn(&InitNamed<9>)}}, {}, 1},
        ShapeCase{"NoInitExport", {{"SomethingElse", Fn(&InitNamed<9>)}}, {}, 1},
        ShapeCase{"ExportOnly", {{"InitFileExport", Fn(&InitNamed<101>)}}, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, RecordsCarryWhatTheModeSets) {
    fake.files["a.so"].symbols = {{"FileImportServers", (void*)kTwoNames}, {"Init2", Fn(&InitNamed<2>)}};
    fake.files["b.so"].symbols = {{"InitFileImport", Fn(&InitLongName)}};
    fake.files["garbage.so"].loadable = false;
    fake.files["notes.txt"].symbols = {{"InitFileImport", Fn(&InitNamed<7>)}};
    LoadFileImportServers(gHost, gFileServerTable);

    EXPECT_EQ(fake.folderAsked, std::string(host.iface->ApplicationDirectory) + "modules/Modes/File/IO/");
    EXPECT_EQ(fake.files["notes.txt"].loads, 0);
    ASSERT_EQ(gFileServerTable->ImportCount, 2u);
    FileIOServer* first = gFileServerTable->ImportHead.Next;
    EXPECT_EQ(first->Prev, &gFileServerTable->ImportHead);
    EXPECT_STREQ(first->FileName, "a.so");
    EXPECT_EQ(first->ImportInit, &InitNamed<2>);
    EXPECT_EQ(first->ExportInit, nullptr);
    // The fake uses the address of its own entry as the module handle.
    EXPECT_EQ(first->Module, &fake.files["a.so"]);
    EXPECT_EQ(first->Globals, fglob);
    FileIOServer* second = first->Next;
    EXPECT_STREQ(second->FileName, "b.so");
    // The init wrote an 'x' here; the loader has put the ending 0 back, which leaves
    // SERVER_NAME_SIZE - 1 characters.
    EXPECT_EQ(second->Name[SERVER_NAME_SIZE - 1], '\0');
    EXPECT_EQ(std::strlen(second->Name), size_t(SERVER_NAME_SIZE - 1));
    EXPECT_EQ(second->Next, nullptr);
}

// A file name longer than the record's field is cut to 259 characters.
TEST_F(LoaderTest, LongFileNamesAreCut) {
    std::string name = std::string(300, 'n') + ".so";
    fake.files[name].symbols = {{"InitFileImport", Fn(&InitNamed<1>)}};
    LoadFileImportServers(gHost, gFileServerTable);
    ASSERT_NE(gFileServerTable->ImportHead.Next, nullptr);
    // The name has 303 characters and 259 are kept, so the record's copy is all 'n' and has lost
    // its ".so". The library itself was found under the full name.
    EXPECT_EQ(std::string(gFileServerTable->ImportHead.Next->FileName), name.substr(0, SERVER_FILE_NAME_SIZE - 1));
}

// Three servers of one library: each shut down once, the library released
// once, after its last record; a library of both directions is loaded and
// released once per chain; inactive servers are shut down too.
TEST_F(LoaderTest, ShutdownBeforeEachChainReleasesItsLibraries) {
    fake.files["a.so"].symbols = {{"FileImportServers", (void*)kThreeNames}, {"Init1", Fn(&InitNamed<1>)},
                                  {"Init2", Fn(&InitNamed<2>)}, {"Init3", Fn(&InitNamed<3>)},
                                  {"FileExportServers", (void*)kExportNames}, {"Init101", Fn(&InitNamed<101>)},
                                  {"Init102", Fn(&InitNamed<102>)}};
    fake.files["b.so"].symbols = {{"InitFileImport", Fn(&InitInactive)}};
    Load();
    EXPECT_EQ(Chain(true), (std::vector<std::string>{"a.so:server1", "a.so:server2", "a.so:server3", "b.so:inactive"}));
    EXPECT_EQ(Chain(false), (std::vector<std::string>{"a.so:server101", "a.so:server102"}));
    // The import pass and the export pass each load the library, and each load needs its own
    // release later.
    EXPECT_EQ(fake.files["a.so"].loads, 2);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"release b.so"}));  // it offers no export server
    gEvents.clear();
    BuildFileFilters(gFileServerTable);

    UnloadFileServers(gHost, gFileServerTable);
    // A release must wait for the last shutdown of its library in the chain, because the callbacks
    // are code inside that library. a.so is therefore released after shutdown3 and once more after
    // shutdown102.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"shutdown1", "shutdown2", "shutdown3", "release a.so",
                                                 "shutdown inactive", "release b.so", "shutdown101", "shutdown102",
                                                 "release a.so"}));
    EXPECT_EQ(gFileServerTable->ImportHead.Next, nullptr);
    EXPECT_EQ(gFileServerTable->ExportHead.Next, nullptr);
    EXPECT_EQ(gFileServerTable->ImportCount, 4u);  // the counts are left as they are
}

// Objects outlive the server that loaded them, so the unload must clear their LoaderServer or it
// would point to a record that is gone. The pointer sits on a child here, so looking only at the
// top-level objects would miss it.
TEST_F(LoaderTest, ObjectsLoseTheirLoaderServerAtUnload) {
    fake.files["a.so"].symbols = {{"InitFileImport", Fn(&InitNamed<1>)}};
    LoadFileImportServers(gHost, gFileServerTable);
    auto* parent = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    auto* child = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    parent->FirstChild = child;
    child->Parent = parent;
    child->LoaderServer = gFileServerTable->ImportHead.Next;
    host.iface->ObjectRoot.Next = parent;
    UnloadFileServers(gHost, gFileServerTable);
    EXPECT_EQ(child->LoaderServer, nullptr);
    // The test owns both records and unhooks them from the host's list before it frees them.
    host.iface->ObjectRoot.Next = nullptr;
    HostFreeBlock(child);
    HostFreeBlock(parent);
}

// What a server's init function finds in its record when it is called:
// linked, carrying what the mode sets, every other byte zero.
struct SeenAtInit {
    HostInterface* host;
    bool linked, zeroElsewhere;
    std::string fileName;
    void* module;
    ModeGlobals* globals;
    ServerInitFn importInit, exportInit;
};
// The init has no parameter for test data, so what it sees goes into this global; the test that
// uses it empties it first.
std::vector<SeenAtInit> gSeen;

int32_t InitWatching(HostInterface* host, FileIOServer* record) {
    // Works on a copy so that the real record keeps its links. The fields the mode fills in are
    // blanked in the copy, and the rest is compared with a zeroed record.
    FileIOServer copy = *record;
    copy.Prev = copy.Next = nullptr;
    copy.Module = nullptr;
    copy.Globals = nullptr;
    copy.ImportInit = copy.ExportInit = nullptr;
    std::memset(copy.FileName, 0, sizeof copy.FileName);
    FileIOServer zero{};
    // Prev is checked before it is followed, so an unlinked record is reported as false.
    gSeen.push_back({host, record->Prev && record->Prev->Next == record,
                     std::memcmp(&copy, &zero, sizeof copy) == 0, record->FileName, record->Module, record->Globals,
                     record->ImportInit, record->ExportInit});
    return 0;
}

// One function is exported under both names, so gSeen gets the import entry first and the export
// entry second, in the order of Load. Just the init field of the direction being loaded is set;
// the other one stays NULL.
TEST_F(LoaderTest, InitFindsItsRecordLinkedAndFilled) {
    gSeen.clear();
    fake.files["w.so"].symbols = {{"InitFileImport", Fn(&InitWatching)}, {"InitFileExport", Fn(&InitWatching)}};
    Load();
    ASSERT_EQ(gSeen.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i == 0 ? "import" : "export");
        EXPECT_EQ(gSeen[i].host, gHost);
        EXPECT_TRUE(gSeen[i].linked);
        EXPECT_TRUE(gSeen[i].zeroElsewhere);
        EXPECT_EQ(gSeen[i].fileName, "w.so");
        EXPECT_EQ(gSeen[i].module, &fake.files["w.so"]);
        EXPECT_EQ(gSeen[i].globals, fglob);
    }
    EXPECT_EQ(gSeen[0].importInit, &InitWatching);
    EXPECT_EQ(gSeen[0].exportInit, nullptr);
    EXPECT_EQ(gSeen[1].importInit, nullptr);
    EXPECT_EQ(gSeen[1].exportInit, &InitWatching);
}

// Out of memory for a record: the error box, loading of that direction
// stops, the records made so far stay.
TEST_F(LoaderTest, OutOfMemoryStopsTheDirection) {
    fake.files["a.so"].symbols = {{"InitFileImport", Fn(&InitNamed<1>)}};
    fake.files["b.so"].symbols = {{"InitFileImport", Fn(&InitNamed<2>)}};
    fake.files["c.so"].symbols = {{"InitFileImport", Fn(&InitNamed<3>)}};
    // The first allocation is the record for a.so and the second the one for b.so, so the failure
    // falls on the second library.
    host.FailAllocation(2);
    LoadFileImportServers(gHost, gFileServerTable);
    host.FailAllocation(0);
    EXPECT_EQ(Chain(true), (std::vector<std::string>{"a.so:server1"}));
    // b.so was already loaded when its record failed, so it must be released; c.so is not reached.
    EXPECT_EQ(fake.files["b.so"].releases, 1);
    EXPECT_EQ(fake.files["c.so"].loads, 0);
    EXPECT_EQ(host.boxes.size(), 1u);
}

// A server's init that writes its record's links: a loop, garbage, or a
// chain of records the mode never made.
FileIOServer gForeign{};
// A walk that followed this link would stay on the same record for ever.
int32_t InitLooping(HostInterface* h, FileIOServer* record) {
    InitNamed<1>(h, record);
    record->Next = record;
    return 0;
}
// No record lies at these addresses, so following either link would read invalid memory.
int32_t InitGarbage(HostInterface* h, FileIOServer* record) {
    InitNamed<2>(h, record);
    record->Next = reinterpret_cast<FileIOServer*>(uintptr_t{0x10});
    record->Prev = reinterpret_cast<FileIOServer*>(uintptr_t{0x20});
    return 0;
}
// gForeign is a real, zeroed record, so following it would not crash; the chain would quietly gain
// a fourth record without a name.
int32_t InitForeign(HostInterface* h, FileIOServer* record) {
    InitNamed<3>(h, record);
    record->Next = &gForeign;
    return 0;
}

// The loader must set the links again after an init returns, whatever was written there. The three
// records stay in load order with their back links, and each server is still shut down and its
// library released exactly once.
TEST_F(LoaderTest, ServersCannotRewriteTheChain) {
    fake.files["a.so"].symbols = {{"InitFileImport", Fn(&InitLooping)}};
    fake.files["b.so"].symbols = {{"InitFileImport", Fn(&InitGarbage)}};
    fake.files["c.so"].symbols = {{"InitFileImport", Fn(&InitForeign)}};
    LoadFileImportServers(gHost, gFileServerTable);
    EXPECT_EQ(Chain(true), (std::vector<std::string>{"a.so:server1", "b.so:server2", "c.so:server3"}));
    EXPECT_EQ(gFileServerTable->ImportHead.Next->Prev, &gFileServerTable->ImportHead);
    BuildFileFilters(gFileServerTable);
    UnloadFileServers(gHost, gFileServerTable);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"shutdown1", "release a.so", "shutdown2", "release b.so",
                                                 "shutdown3", "release c.so"}));
}

// Without an absolute application folder no library is even listed: the IO
// folder would be the current one's, the user's content.
TEST_F(LoaderTest, NoServersWithoutAnAbsoluteApplicationFolder) {
    host.iface->InfoHistoryList = static_cast<InfoHistory*>(HostAllocBlock(1, sizeof(InfoHistory)));
    fake.files["a.so"].symbols = {{"InitFileImport", Fn(&InitNamed<1>)}, {"InitFileExport", Fn(&InitNamed<101>)}};
    // None of these is absolute. The loader puts "modules/Modes/File/IO/" behind this text, so the
    // empty one would give a path that counts from the current directory.
    for (const char* folder : {"", "app/", "./", "modules\\"}) {
        std::snprintf(host.iface->ApplicationDirectory, sizeof host.iface->ApplicationDirectory, "%s", folder);
        // The fake would overwrite this marker if it were asked for a folder, so an unchanged text
        // shows that nothing was listed.
        fake.folderAsked = "(not asked)";
        Load();
        EXPECT_EQ(fake.folderAsked, "(not asked)") << folder;
        EXPECT_EQ(gFileServerTable->ImportHead.Next, nullptr) << folder;
        EXPECT_EQ(gFileServerTable->ExportHead.Next, nullptr) << folder;
        EXPECT_EQ(fake.files["a.so"].loads, 0) << folder;
    }
    InfoHistory* history = host.iface->InfoHistoryList;
    // Four folders give four lines although each Load runs two loaders: the refusal is noted once
    // per Load, not once per direction.
    ASSERT_EQ(history->Count, 4u);
    EXPECT_STREQ(history->Lines[0]->Text, "Servers not loaded: the application folder is not an absolute path");
    FreeInfoHistory(history);
}

// Both functions know "Shared" but answer with different texts, so the answer tells which server
// gave it. "OnlyB" is known to the second one alone.
void* AnswerA(const char* name) { return std::strcmp(name, "Shared") == 0 ? (void*)"A" : nullptr; }
void* AnswerB(const char* name) {
    return std::strcmp(name, "Shared") == 0 || std::strcmp(name, "OnlyB") == 0 ? (void*)"B" : nullptr;
}

// The first non-NULL answer in chain order; servers without the callback
// are skipped; a limit asks no more than that many servers.
TEST_F(ServersTest, GlobalsAnsweredInChainOrder) {
    AddServer(true, 1, 1, {})->GetServerGlobal = nullptr;
    AddServer(true, 1, 1, {})->GetServerGlobal = &AnswerB;
    AddServer(false, 0x10000, 1, {})->GetServerGlobal = &AnswerA;
    AddServer(false, 0x10000, 1, {})->GetServerGlobal = &AnswerB;
    EXPECT_STREQ(static_cast<const char*>(GetImportGlobal("Shared")), "B");
    EXPECT_STREQ(static_cast<const char*>(GetExportGlobal("Shared")), "A");
    // The first export server gives NULL for this name, so the search goes on to the second.
    EXPECT_STREQ(static_cast<const char*>(GetExportGlobal("OnlyB")), "B");
    EXPECT_EQ(GetExportGlobal("Nobody"), nullptr);
    EXPECT_EQ(GetImportGlobal(nullptr), nullptr);  // never handed on to a server
    EXPECT_EQ(GetExportGlobal(nullptr), nullptr);
    // The limit of 1 ends the search at the server with AnswerA, although the next one knows the
    // name.
    EXPECT_EQ(AskServerChain(gFileServerTable->ExportHead.Next, 1, "OnlyB"), nullptr);
    // The first import server has no callback but still uses up the limit of 1: skipped servers
    // count towards it.
    EXPECT_EQ(AskServerChain(gFileServerTable->ImportHead.Next, 1, "Shared"), nullptr);
}

}  // namespace
