// The mode's script-callable functions: InitFunction's registration, the
// group in the host-function table, LoadScene, SaveScene, search, the
// array functions and ObjectCreateInstance.
#include <cstring>
#include <string>
#include <vector>
#include "expr/hostfunc.h"
#include "expr/names.h"
#include "files/published.h"
#include "host/host_function.h"
#include "hostsim_run.h"
#include "script/arrays.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::ScriptsTest;

// Checks the functions that scripts and expressions can call, from their registration to their
// effect on the host. The simulated host records the calls it receives and the lines it prints,
// and most checks compare those records. Functions are reached in two ways: through Eval, which
// goes by the host-function table and argument conversion, and directly with packed argument
// pointers, which allows null arguments. Tests clear the recorded output before the step they look
// at, because it builds up over the life of the host. The last test runs the finished program with
// the same commands.
const std::string kHeader = "//#corvanescript\n";

class CallableTest : public ScriptsTest {
public:
    // Keeps the recorded order, which the registration test depends on. The inner break stops at
    // the first matching prefix, so a call that fits two of them is listed once.
    std::vector<std::string> CallsOf(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (const std::string& c : host.calls)
            for (const std::string& p : prefixes)
                if (c.rfind(p, 0) == 0) {
                    out.push_back(c);
                    break;
                }
        return out;
    }
    // Walks the host's linked list of groups and gives null when none has the name, so callers
    // assert on the result before using it.
    FunctionGroup* Group() const {
        auto* g = static_cast<FunctionGroup*>(host.iface->FunctionGroupList);
        while (g && std::strcmp(g->Name, "TarnexFuncs") != 0) g = g->Next;
        return g;
    }
    // Printed lines starting with the prefix.
    std::vector<std::string> Printed(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : host.output)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
};

// The order of these calls matters: description, flags and argument types are given first, and the
// publish call then ties them to a name.
TEST_F(CallableTest, InitFunctionRegistersTheGroupWithTheTablesCalls) {
    // Prefixes are matched at the start of the call only, so "FunctionDescription" does not take
    // in "qyFunctionDescription"; the separate "qyFunction" entry does.
    const std::vector<std::string> calls = CallsOf({"BeginFunction", "FunctionDescription", "ArgType",
                                                    "FunctionFlags", "ReturnType", "PublishFunction", "qyFunction"});
    // The first three functions are published without a ReturnType call, and the listing further
    // down shows them returning double. The array functions state type 9 and are listed as
    // returning int.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "BeginFunction",
                         "FunctionDescription Load a scene.  (filename,flag) flag=REPLACE or APPEND",
                         "ArgType 6",
                         "ArgType 6",
                         "PublishFunction LoadScene",
                         "FunctionDescription Save a scene.  (filename)",
                         "ArgType 6",
                         "PublishFunction SaveScene",
                         "FunctionDescription Search for any objects with the input string, and select them",
                         "ArgType 6",
                         "PublishFunction search",
                         "BeginFunction",
                         "FunctionDescription Allocate an array of SIZE members.  Scripts only.",
                         "FunctionFlags 4",
                         "ArgType 13",
                         "ArgType 9",
                         "ReturnType 9",
                         "PublishFunction ArrayAlloc",
                         "FunctionDescription Reallocate an array of SIZE members.  Scripts only.",
                         "FunctionFlags 4",
                         "ArgType 13",
                         "ArgType 9",
                         "ReturnType 9",
                         "PublishFunction ArrayRealloc",
                         "FunctionDescription Free an allocated array.  Scripts only.",
                         "FunctionFlags 4",
                         "ArgType 13",
                         "ReturnType 9",
                         "PublishFunction ArrayFree",
                         "FunctionDescription Clear an allocated array.  Sets each array entry to zero.  Scripts only.",
                         "FunctionFlags 4",
                         "ArgType 13",
                         "ReturnType 9",
                         "PublishFunction ArrayClear",
                         "qyFunctionDescription 0 0 Creates an instance of the given master object.",
                         "qyFunctionArg 11 master object 0 0",
                         "qyFunctionArg 9 Flags 0 0",
                         "qyFunctionPublish ObjectCreateInstance 11 0",
                     }));
    FunctionGroup* g = Group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::memcmp(g->Name, "TarnexFuncs", 12), 0);  // with its NUL
    EXPECT_FLOAT_EQ(g->Value, 0.1f);
    EXPECT_EQ(g->Callback, &WriteBinaryMotion);
    // Three scene functions, four array functions and ObjectCreateInstance make eight.
    EXPECT_EQ(g->Count, 8u);
    // Reads the same registration back through the command, which shows that the recorded calls
    // ended up as the intended signatures.
    EXPECT_EQ(Command("functions", {"TarnexFuncs"}),
              (std::vector<std::string>{
                  "group TarnexFuncs: value 0.1, callback set",
                  "LoadScene(string, string) -> double, flags 0, \"Load a scene.  (filename,flag) flag=REPLACE or "
                  "APPEND\"",
                  "SaveScene(string) -> double, flags 0, \"Save a scene.  (filename)\"",
                  "search(string) -> double, flags 0, \"Search for any objects with the input string, and select them\"",
                  "ArrayAlloc(dyna, int) -> int, flags 4, \"Allocate an array of SIZE members.  Scripts only.\"",
                  "ArrayRealloc(dyna, int) -> int, flags 4, \"Reallocate an array of SIZE members.  Scripts only.\"",
                  "ArrayFree(dyna) -> int, flags 4, \"Free an allocated array.  Scripts only.\"",
                  "ArrayClear(dyna) -> int, flags 4, \"Clear an allocated array.  Sets each array entry to zero.  "
                  "Scripts only.\"",
                  "ObjectCreateInstance(object \"master object\", int \"Flags\") -> object, flags 0, \"Creates an "
                  "instance of the given master object.\"",
              }));
    EXPECT_EQ(Command("functions", {"Control"}).front(), "group Control: value 0, callback none");
    host.output.clear();
    // The command's function is called directly here because its return value is wanted: an
    // unknown group gives 1 as well as a message.
    EXPECT_EQ(sim::Commands().at("functions").fn(host, {"Nope"}, ""), 1);
    EXPECT_EQ(host.output, (std::vector<std::string>{"functions Nope: no such group"}));
}

// A lookup by name has to find one entry, so registering the same functions a second time must
// leave the table's size as it was.
TEST_F(CallableTest, TheGroupsFunctionsAreInTheTableOnce) {
    HostFunction* found = nullptr;
    ASSERT_TRUE(FindHostFunction("ObjectCreateInstance", HostFunctionArray(), HostFunctionTableCount(), &found));
    EXPECT_EQ(found->ReturnType, QY_ARG_OBJECT);
    uint32_t count = HostFunctionTableCount();
    // Registered again into a group of its own: nothing new enters the table.
    FunctionGroup again{};
    // The second registration still reports success with 1, although it adds nothing; a null group
    // is refused with 0.
    EXPECT_EQ(InitFunction(host.iface, &again), 1);
    EXPECT_EQ(HostFunctionTableCount(), count);
    EXPECT_EQ(InitFunction(host.iface, nullptr), 0);
    EXPECT_EQ(Eval("search(\"nothing\")"), "double 1");
}

// LoadScene through its packed arguments.
double Load(const char* filename, const char* flag, int32_t* ok) {
    // Arguments arrive as an array of pointers in the order of the signature. Building it by hand
    // lets a test pass a null filename or flag.
    const char* packed[2] = {filename, flag};
    // The result starts zeroed and typed as double, so reading its value is well defined even when
    // LoadScene returns early.
    Arg result{};
    result.Type = QY_ARG_DOUBLE;
    *ok = LoadScene(&result, packed);
    return ValueAs<double>(result.Value);
}

// Printed is the exact line the simulated loader writes, with path, mode and outcome. An empty
// text means that the loader must not be reached at all.
struct LoadCase {
    std::string Filename;
    const char* Flag;
    std::string Printed;  // "" for no load
    int32_t Ok;
};

// Covers the choice of mode, the replacement of the program folder and the length limit on the
// path.
TEST_F(CallableTest, LoadSceneModesAndPaths) {
    // The two steps up lead from the scripts folder to the program folder, where the next line
    // expects the scene. The file has to exist for the loader to answer 1.
    Put("../../scenes/a.qys", "TEXTSCENE 1\n");
    const std::string scene = app + "scenes/a.qys";
    // One slash and 1022 letters make 1023 characters, the longest path that still reaches the
    // loader.
    std::string long1023 = "/" + std::string(1022, 'x');
    // A flag that begins with APPEND, in capitals, gives mode 0x2, so APPENDIX does too; lower
    // case, other words and null give 0x1. The limit applies to the path after the folder is put
    // in: the last case expands to app.size() + 1024 - app.size() = 1024 characters, one more than
    // allowed, and is refused.
    const std::vector<LoadCase> cases = {
        {scene, "REPLACE", "host SceneLoadCorvane " + scene + " 0x1 -> 1", 1},
        {scene, "APPEND", "host SceneLoadCorvane " + scene + " 0x2 -> 1", 1},
        {scene, "APPENDIX", "host SceneLoadCorvane " + scene + " 0x2 -> 1", 1},
        {scene, "append", "host SceneLoadCorvane " + scene + " 0x1 -> 1", 1},
        {scene, "REPLAC", "host SceneLoadCorvane " + scene + " 0x1 -> 1", 1},
        {scene, nullptr, "host SceneLoadCorvane " + scene + " 0x1 -> 1", 1},
        {"_program_scenes/a.qys", "APPEND", "host SceneLoadCorvane " + scene + " 0x2 -> 1", 1},
        {"_program_/scenes/a.qys", "APPEND", "host SceneLoadCorvane " + scene + " 0x2 -> 1", 1},
        {"_program_\\scenes\\a.qys", "APPEND", "host SceneLoadCorvane " + scene + " 0x2 -> 1", 1},
        // Only a filename that begins with it names the program folder.
        {"/data/my_program_x/a.qys", "REPLACE", "host SceneLoadCorvane /data/my_program_x/a.qys 0x1 -> 0", 0},
        {long1023, "REPLACE", "host SceneLoadCorvane " + long1023 + " 0x1 -> 0", 0},
        {long1023 + "y", "REPLACE", "", 0},
        {"_program_/" + std::string(1024 - app.size(), 'z'), "REPLACE", "", 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.Filename.substr(0, 60) + " " + (c.Flag ? c.Flag : "(null)"));
        host.output.clear();
        host.calls.clear();
        // An arbitrary value other than 0, so that a setting left switched off after the load
        // would show in the check below.
        host.Int("iLoad_History") = 5;
        int32_t ok = -1;
        double value = Load(c.Filename.c_str(), c.Flag, &ok);
        EXPECT_EQ(ok, c.Ok);
        EXPECT_EQ(Printed("host SceneLoadCorvane"),
                  c.Printed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Printed});
        // The value is compared just for the cases that reach the loader; for refused paths the
        // return code is what counts.
        if (!c.Printed.empty()) {
            EXPECT_EQ(value, c.Ok ? 1.0 : 0.0);
        }
        EXPECT_EQ(host.Int("iLoad_History"), 5);
        // The interface is refreshed once after a successful load and not at all after a failed
        // one.
        EXPECT_EQ(host.CountCalls("UpdateQYInterface 0x18c020"), c.Ok ? 1u : 0u);
    }
    int32_t ok = -1;
    Load(nullptr, "REPLACE", &ok);
    EXPECT_EQ(ok, 0);
    // With no argument array there is nothing to read, and the call must return 0 without touching
    // the null result.
    EXPECT_EQ(LoadScene(nullptr, nullptr), 0);
}

// Shared with RecordingLoad, which is registered as a plain function and so cannot capture a
// local. The start value -1 tells "not called" apart from a history setting of 0.
int64_t gSeenHistory = -1;
// Takes the place of the host's loader and notes the setting at the moment of the load. Returning
// 0 makes LoadScene follow its failure path.
int64_t RecordingLoad(const char*, uint64_t, int64_t) {
    gSeenHistory = sim::Host::Get().Int("iLoad_History");
    return 0;
}

// The setting must go from 3 to 0 for the time of the load and back to 3, even when the load
// fails.
TEST_F(CallableTest, LoadSceneTurnsTheLoadHistoryOffAndBack) {
    host.AddFunction("SceneLoadCorvane", &RecordingLoad);  // bound at the first call
    host.Int("iLoad_History") = 3;
    EXPECT_EQ(Eval("LoadScene(\"/any.qys\", \"APPEND\")"), "error: Function 'LoadScene' execution failed.");
    EXPECT_EQ(gSeenHistory, 0);
    EXPECT_EQ(host.Int("iLoad_History"), 3);
    EXPECT_EQ(host.CountCalls("UpdateQYInterface"), 0u);
}

// With the host's loader gone, LoadScene has to report failure and not call through an unresolved
// symbol.
TEST_F(CallableTest, LoadSceneWithoutTheHostsReaderFails) {
    host.RemoveSymbol("SceneLoadCorvane");
    int32_t ok = -1;
    Load("/any.qys", "REPLACE", &ok);
    EXPECT_EQ(ok, 0);
}

// Saving passes the path on to the host and turns its answer into the result: 1 gives a double of
// 1, 0 makes the expression fail.
TEST_F(CallableTest, SaveSceneWritesThroughTheHost) {
    const std::string path = app + "saved.qys";
    host.output.clear();
    EXPECT_EQ(Eval("SaveScene(\"" + path + "\")"), "host SceneSaveOrvo " + path + " -> 1\ndouble 1");
    EXPECT_EQ(sim::FileLines(path).size(), 1u);
    // The folder does not exist, so the host cannot create the file and answers 0.
    const std::string missing = app + "no/such/folder.qys";
    EXPECT_EQ(Eval("SaveScene(\"" + missing + "\")"),
              "host SceneSaveOrvo " + missing + " -> 0\nerror: Function 'SaveScene' execution failed.");
    Arg result{};
    const char* name = nullptr;
    EXPECT_EQ(SaveScene(&result, &name), 0);
    // One slash and 1023 letters make 1024 characters, one beyond the longest path LoadScene
    // accepts. SaveScene refuses it before the host is called, as the empty output shows.
    std::string long1024 = "/" + std::string(1023, 'x');
    name = long1024.c_str();
    host.output.clear();
    EXPECT_EQ(SaveScene(&result, &name), 0);
    EXPECT_TRUE(Printed("host SceneSaveOrvo").empty());
}

// The result says nothing about matches. Text that fits no object empties the selection and still
// gives 1, and so does a null argument.
TEST_F(CallableTest, SearchSelectsByNameAndAlwaysGivesOne) {
    Command("add", {"null", "Box"});
    Command("add", {"null", "Ball"});
    EXPECT_EQ(Eval("search(\"Box\")"), "double 1");
    EXPECT_EQ(Command("selection"), std::vector<std::string>{"selected: Box"});
    EXPECT_EQ(Eval("search(\"nothing\")"), "double 1");
    EXPECT_EQ(Command("selection"), std::vector<std::string>{"selected: (none)"});
    Arg result{};
    const char* none = nullptr;
    EXPECT_EQ(search(&result, &none), 1);
    EXPECT_EQ(ValueAs<double>(result.Value), 1.0);
}

// Runs the array functions from inside a script, one small function per case, and watches the
// array record directly. The steps build on each other, as arr keeps its state from one Eval to
// the next.
TEST_F(CallableTest, ArrayFunctions) {
    Put("p.cva", kHeader +
                     "int sc;\n"
                     "int arr[3] = {1, 2, 3};\n"
                     "static int st[2] = {4, 5};\n"
                     "int m2[2][2];\n"
                     "int onScalar() { return(ArrayAlloc(sc, 2)); }\n"
                     "int zero() { return(ArrayAlloc(arr, 0)); }\n"
                     "int onStatic() { return(ArrayAlloc(st, 3)); }\n"
                     "int freeStatic() { return(ArrayFree(st)); }\n"
                     "int onTwoDims() { return(ArrayAlloc(m2, 4)); }\n"
                     "int resize(int n) { return(ArrayRealloc(arr, n)); }\n"
                     "int fresh(int n) { return(ArrayAlloc(arr, n)); }\n"
                     "int clear() { return(ArrayClear(arr)); }\n"
                     "int release() { return(ArrayFree(arr)); }\n"
                     "int sum(int n) { int s = 0; int i = 0; while (i < n) { s = s + arr[i]; i = i + 1; } return(s); }\n");
    Init();
    sim::AddExpressionVariable(host, "plain", "1");  // never compiled: no tree
    // The same record is used to the end of the test: resizing, clearing and freeing change Total
    // and Data inside it. The cast is needed because the lookup returns a pointer to const.
    ScriptArray* a = ScriptVariableArray(const_cast<Variable*>(ScriptGlobalVariable(Find("p"), "arr", nullptr)));
    ASSERT_NE(a, nullptr);
    const std::string failed = "error: Error in script function '";
    // Just the start of the message is compared, enough to show that the error came up inside the
    // named function.
    EXPECT_EQ(Eval("p.onScalar()").rfind(failed + "onScalar'", 0), 0u);
    // A variable that is not a script array gives 0 here, whereas the scalar inside a script above
    // ends in an error.
    EXPECT_EQ(Eval("ArrayAlloc(plain, 2)"), "int 0");
    EXPECT_EQ(Eval("p.zero()"), "int 0");
    // A size of 0 is turned down without an error, and the three elements stay as they were.
    EXPECT_EQ(a->Total, 3u);
    EXPECT_EQ(Eval("p.onStatic()").rfind(failed + "onStatic'", 0), 0u);
    // A static array cannot be allocated anew, as the check above shows, but ArrayFree on it
    // returns 1.
    EXPECT_EQ(Eval("p.freeStatic()"), "int 1");
    EXPECT_EQ(Eval("p.onTwoDims()").rfind(failed + "onTwoDims'", 0), 0u);
    EXPECT_EQ(Eval("p.resize(5)"), "int 1");
    EXPECT_EQ(a->Total, 5u);
    EXPECT_EQ(Eval("p.sum(5)"), "int 6");  // 1 + 2 + 3, and two new zeros
    EXPECT_EQ(Eval("p.resize(2)"), "int 1");
    EXPECT_EQ(a->Total, 2u);
    // Shrinking keeps the front of the array: 1 + 2 = 3.
    EXPECT_EQ(Eval("p.sum(2)"), "int 3");
    EXPECT_EQ(Eval("p.clear()"), "int 1");
    // After ArrayClear the storage is gone, just as after ArrayFree below, so the array needs a
    // new allocation before it has elements again.
    EXPECT_EQ(a->Total, 0u);
    EXPECT_EQ(a->Data, nullptr);
    EXPECT_EQ(Eval("p.fresh(4)"), "int 1");
    // The earlier numbers do not come back: all four new elements read as zero.
    EXPECT_EQ(Eval("p.sum(4)"), "int 0");
    EXPECT_EQ(Eval("p.release()"), "int 1");
    EXPECT_EQ(a->Total, 0u);
    EXPECT_EQ(a->Data, nullptr);
}

// Box is added first because the instance is made from an existing object and placed in the host's
// object list.
TEST_F(CallableTest, ObjectCreateInstanceNeedsAMaster) {
    // The value is an address that changes between runs, so just its beginning is compared.
    Command("add", {"null", "Box"});
    // The item tools make the instance after its master.
    EXPECT_EQ(Eval("ObjectCreateInstance(Box, 0)").rfind("object 0x", 0), 0u);
    auto* box = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->Next, nullptr);
    EXPECT_STREQ(box->Next->Name, "Box_INSTANCE");
    // The instance sits directly behind its master in the list and points back to it through
    // Master.
    EXPECT_EQ(box->Next->Master, box);
    Arg result{};
    void* packed[2] = {nullptr, nullptr};
    // A null master, a null result and a null argument array are each refused with 0.
    EXPECT_EQ(ObjectCreateInstance(&result, packed), 0);
    EXPECT_EQ(ObjectCreateInstance(nullptr, packed), 0);
    EXPECT_EQ(ObjectCreateInstance(&result, nullptr), 0);
}

// Repeats the main points in the real program, where the module is loaded and registered without
// the fixture's help. The quotes are escaped twice, once for C++ and once for the shell, so that
// the expression receives plain string literals.
TEST(HostsimFunctions, TheProgramRegistersTheGroup) {
    HostsimRun run = Hostsim("-e \"functions TarnexFuncs\" -e \"get iLoad_History\" -e \"eval LoadScene(\\\"/none\\\", "
                             "\\\"APPEND\\\")\" -e \"get iLoad_History\"");
    // The failed LoadScene is printed as an error but does not change the exit status; the unknown
    // group at the end does, giving 1.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("group TarnexFuncs: value 0.1, callback set\n", 0), 0u) << run.out;
    // The setting is read before and after the failed load, and both readings must be 1.
    EXPECT_NE(run.out.find("iLoad_History = 1\nhost SceneLoadCorvane /none 0x2 -> 0\nerror: Function 'LoadScene' "
                           "execution failed.\niLoad_History = 1\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Hostsim("-e \"functions Nope\"").status, 1);
}

}  // namespace
