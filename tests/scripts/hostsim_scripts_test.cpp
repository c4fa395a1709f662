// The hostsim program's script commands over a temporary application
// folder: their exact forms and exit statuses.
#include <string>
#include "hostsim_run.h"
#include "scripts_fixture.h"

namespace {

// Wraps each command in double quotes behind its own -e and escapes nothing, so a command must not
// hold a double quote itself. The commands run in the order given, within one run of the program.
HostsimRun HostsimIn(const std::string& app, const std::vector<std::string>& commands) {
    std::string arguments = "--app " + app;
    for (const std::string& c : commands) arguments += " -e \"" + c + "\"";
    return Hostsim(arguments);
}

// Runs the real program as a separate process, so these tests see only its output, its exit status
// and the files it leaves in app. Each test gets a fresh folder.
class HostsimScriptsTest : public ::testing::Test {
public:
    std::string app = scripts_test::MakeAppFolder();
    const std::string examples = FILEMODE_SOURCE_DIR "examples/scripts/";
    // Passes an error code so that a failed removal is ignored; the other form of remove_all would
    // throw out of a destructor.
    ~HostsimScriptsTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(app, ignored);
    }
};

// Lists the scripts before and after each change. Putting a file only copies it into the folder;
// the list changes at init.
TEST_F(HostsimScriptsTest, PutInitListReloadAndFree) {
    HostsimRun run = HostsimIn(app, {"scripts", "script put " + examples + "hello.cva",
                            "script put " + examples + "include/lib.h include", "script init", "scripts",
                            "eval hello.count", "status", "script reload hello", "script dump hello", "script free",
                            "scripts", "script reload", "shutdown"});
    EXPECT_EQ(run.status, 0);
    // All five functions come from hello, and lib adds none. The status command shows the messages
    // of init, with progress 50 and 100 for one and two of two scripts; the later reload's
    // messages are not printed. A reload with nothing loaded still answers 1.
    EXPECT_EQ(run.out,
              "scripts: 0 loaded, 0 functions\n"
              "script put hello.cva: 1\n"
              "script put lib.h: 1\n"
              "script init: 2 loaded, 5 functions\n"
              "scripts: 2 loaded, 5 functions\n"
              "script hello: scan, compiled\n"
              "  function int fact(int n): compiled\n"
              "  function int firstpow(int limit): compiled\n"
              "  function int main(): compiled\n"
              "  function int tick(): compiled\n"
              "  function double twice(double x): compiled\n"
              "script lib: include, compiled\n"
              "int 3\n"
              "status [RecompileAllScripts] Beginning script recompile...\n"
              "progress 50 Compiling: hello ...\n"
              "progress 100 Compiling: lib ...\n"
              "status [RecompileAllScripts] All scripts have been recompiled.\n"
              "script reload hello: 1\n"
              "script dump hello: no dump\n"
              "script free: 0 loaded, 0 functions\n"
              "scripts: 0 loaded, 0 functions\n"
              "script reload: 1\n"
              "host blocks left: 0\n");
    // Read after the program has ended, so the log must outlive both the free and the shutdown.
    std::vector<std::string> log = sim::FileLines(app + "script_log.txt");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "# CorvaneScriptLog");
}

TEST_F(HostsimScriptsTest, StoredErrorsAndRefusals) {
    std::string bad = app + "bad.cva";
    std::ofstream(bad) << "//#corvanescript\nint f(int a, static int b) { }\nint g() { }\n";
    HostsimRun run = HostsimIn(app, {"script put " + bad + " sub", "script put /no/such/file.cva", "script init", "scripts",
                            "script reload nope", "script-log"});
    // A refused command makes the exit status 1 but does not stop the run: the commands after the
    // failed put still print their lines.
    EXPECT_EQ(run.status, 1);
    // The last command prints the whole log. The comparison stops at the log's first line, and the
    // one error that matters is searched for separately.
    EXPECT_EQ(run.out.substr(0, run.out.find("# CorvaneScriptLog")),
              "script put bad.cva: 1\n"
              "script put file.cva: 0\n"
              "script init: 0 loaded, 0 functions\n"
              "scripts: 0 loaded, 0 functions\n"
              "script reload nope: no such script\n");
    EXPECT_NE(run.out.find("\t\tError 1024 : Line 2 : 'Illegal function definition.'\n"), std::string::npos);
}

// Runs the same commands inside the test process, so a test can change host state by hand and then
// look at what a command prints.
class StandInTest : public scripts_test::ScriptsTest {
public:
    // Clears the output first, so the returned lines are those of this command alone. An unknown
    // word throws from at().
    std::vector<std::string> RunCommand(const std::string& word, const std::vector<std::string>& args) {
        host.output.clear();
        EXPECT_EQ(sim::Commands().at(word).fn(host, args, ""), 0);
        return host.output;
    }
};

TEST_F(StandInTest, StatusLinesTakeNoAnswerAndTheLogMayBeMissing) {
    EXPECT_EQ(RunCommand("script-log", {}), (std::vector<std::string>{"script-log: no log"}));
    using Send = int64_t (*)(int64_t, const char*, int64_t, const char*, int64_t);
    using Print = int64_t (*)(const char*, int64_t, const char*, ...);
    using Progress = int64_t (*)(int64_t, int64_t, const char*, ...);
    // The queued answer is bait: a real question would consume it, so a count still at 1 shows
    // that the call asked nothing.
    host.answers.push_back({sim::Answer::Yes});
    // Lookup's result has to be cast to the exact signature before the call, since the compiler
    // cannot check it against the function behind the name.
    EXPECT_EQ(reinterpret_cast<Send>(host.Lookup("qyMessageSend"))(0, "Cap", 0x40, "working", 0), 0);
    EXPECT_EQ(host.answers.size(), 1u);  // a status line takes no answer
    EXPECT_TRUE(host.boxes.empty());
    reinterpret_cast<Print>(host.Lookup("qyMessagePrint"))("Cap", 256, "%s could not be recompiled", "s");
    reinterpret_cast<Progress>(host.Lookup("qyMessagePrintProgress"))(50, 4096, "Compiling: %s ...", "s");
    EXPECT_EQ(RunCommand("status", {}), (std::vector<std::string>{"status [Cap] working",
                                                                  "print [Cap] s could not be recompiled",
                                                                  "progress 50 Compiling: s ..."}));
    // The first status call emptied the list, so each message is printed once.
    EXPECT_TRUE(RunCommand("status", {}).empty());
}

TEST_F(StandInTest, ScriptsListsStoredErrorsAndFunctionStates) {
    // The global v is not counted as a function, and the type vec3 comes back as vecd3 in the
    // report.
    Put("s.cva", "//#corvanescript\nint v = 1;\nint k(int a, vec3 b) { }\nvoid m() { }\nstring n() { }\n");
    Init();
    ScriptRecord* s = Find("s");
    ASSERT_NE(s, nullptr);
    ScriptFunction* f = s->Module->Functions;
    // The states the report tells apart, set by hand.
    f[0].Flags &= ~ScriptFunctionCompiled;
    f[2].Flags &= ~ScriptFunctionCompiled;
    f[0].Flags |= ScriptFunctionFailed;
    f[0].ErrorText = HostStrDup("Line 3: broken");
    f[0].Flags |= ERROR_COMPILE;
    f[1].Flags |= ScriptFunctionCompiled;
    // The script's own line follows this field and not the functions' flags, so it reads
    // "compiled" above a failed function.
    s->AllCompiled = 1;
    ScriptErrorSet(s, "stored", ERROR_RUNTIME, 3, 1073);
    EXPECT_EQ(RunCommand("scripts", {}), (std::vector<std::string>{
                                             "scripts: 1 loaded, 3 functions",
                                             "script s: scan, compiled",
                                             "  error 2: stored",
                                             "  function int k(int a, vecd3 b): failed",
                                             "    error 1: Line 3: broken",
                                             "  function void m(): compiled",
                                             "  function string n(): not compiled",
                                         }));
}

}  // namespace
