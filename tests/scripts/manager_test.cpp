// The script manager over script folders: the scan, the file tests, the
// exact log of a set, the sorted list, reloading, expressions that name
// script globals across free, reload and init, the counts, the dumps'
// folder, and running out of memory.
#include <unistd.h>
#include <string>
#include <vector>
#include "expr/expr_node.h"
#include "mode/mode_globals.h"
#include "script/dump.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::ScriptsTest;
namespace fs = std::filesystem;

const std::string kHeader = "//#corvanescript\n";

// Tests write script files first and then call Init or a reload, since the manager reads the
// folder only then. Results are read from the sorted list, the chain of records, the log and the
// report, which have to agree with one another.
class ManagerTest : public ScriptsTest {
public:
    // Also checks that each record's Index is its place in the list. A missing list gives an empty
    // result, so a test that cares about the difference has to look at SortedScripts itself.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        ScriptList* list = host.iface->SortedScripts;
        for (int32_t i = 0; list && i < list->Count; ++i) {
            EXPECT_EQ(list->Items[i]->Index, static_cast<uint32_t>(i));
            names.push_back(list->Items[i]->Name);
        }
        return names;
    }
    // The log with the application folder written as APP/.
    std::vector<std::string> RelativeLog() {
        // The temporary folder differs from run to run, so its path is replaced to allow an exact
        // comparison. The inner loop repeats until a line holds no more of it, and it ends because
        // the replacement does not contain the path.
        std::vector<std::string> lines = Log();
        for (std::string& line : lines)
            for (size_t at; (at = line.find(app)) != std::string::npos;) line.replace(at, app.size(), "APP/");
        return lines;
    }
    // Adds an expression to the host outside any script. Tests keep the pointer and watch Value
    // and ErrorText change as scripts come and go.
    Variable* Expression(const std::string& name, const std::string& text) {
        return sim::AddExpressionVariable(host, name, text);
    }
};

TEST_F(ManagerTest, TheScanFindsScriptsBelowTheFolderInNameOrder) {
    Put("b.cva", kHeader);
    Put("A.CVA", kHeader);               // capitals: the name is "A"
    Put("case.cva", kHeader);
    Put("Case.cva", kHeader);            // both kept, upper case first
    Put(".cva", kHeader);                // the ending alone is no script name
    Put("sub/deep/w.cva", kHeader);      // any other folder is searched
    Put("ICONS/x.cva", kHeader);         // icons and include, in any case
    Put("sub/Include/y.cva", kHeader);
    Put("sub/icons/z.cva", kHeader);
    Put("short.cva", "//#corvanescrip");  // 15 bytes, not the header
    Put("tiny.cva", "//#corvanescri");    // 14 bytes: never a script
    Put("blank.cva", "\n  \t//#corvanescript \nint a;");  // a blank after the header
    Put("lead.cva", "\n\n   \t//#corvanescript\r\nint a;");
    Put("high.cva", kHeader + "int a; // \x80\n");  // a byte of 128 fails the text test
    Put("copy.cva", kHeader + "int a; // \xa9\n");  // 169 passes it
    Put("note.txt", kHeader);
    // A path over 1,023 characters is passed over.
    std::string deep = "long/";
    // Four folder names of 250 characters, each short enough for the usual 255-byte limit on a
    // name. With their slashes they give 1,004 characters, and "long/", "far.cva" and the path of
    // the script folder take the whole over 1,023.
    for (char c : std::string("abcd")) deep += std::string(250, c) + "/";
    Put(deep + "far.cva", kHeader);
    // The link leads back to the folder being scanned. Following it would find the same scripts
    // again and again, so the exact list of names below also shows that it is not entered.
    fs::create_directory_symlink(app + "modules/Scripts", app + "modules/Scripts/sub/loop");
    Init();
    // Capitals sort before small letters, and w is listed by its bare name without its folders.
    // The files high and blank are absent for different reasons: one fails the text test, the
    // other already fails the header test.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "Case", "b", "case", "copy", "lead", "w"}));
    EXPECT_EQ(host.iface->ScriptCount, 7u);
    for (ScriptRecord* r = FirstScript(); r; r = r->Next) {
        EXPECT_EQ(r->Tag, TAG_SCRIPT_RECORD);
        EXPECT_TRUE(r->Flags & ScriptLoaded);
        EXPECT_STREQ(r->FileName, r->Name);
        EXPECT_NE(r->FileTime, 0);
    }
    // Files are loaded in byte order of their paths, folders among files.
    std::vector<std::string> chain;
    // The chain keeps the order of loading and the sorted list the order of names. They agree here
    // only because "sub/deep/w.cva" is also last by path.
    for (ScriptRecord* r = FirstScript(); r; r = r->Next) chain.push_back(r->Name);
    EXPECT_EQ(chain, (std::vector<std::string>{"A", "Case", "b", "case", "copy", "lead", "w"}));
    EXPECT_STREQ(Find("w")->Path, ScriptPath("sub/deep/w.cva").c_str());
    // The header test alone accepts the file. It is turned down later, when the whole text is
    // checked, which is why the log names it.
    EXPECT_EQ(IsScriptFile(ScriptPath("high.cva").c_str()), 1);
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "\t\tFile 'high' is not a valid script."), log.end());
}

TEST_F(ManagerTest, NoScriptsLeaveNoList) {
    Init();
    // No scripts means a null list, not a list with a count of 0, so whoever walks it must test
    // the pointer first.
    EXPECT_EQ(host.iface->SortedScripts, nullptr);
    EXPECT_EQ(Report(), (std::vector<std::string>{"scripts: 0 loaded, 0 functions"}));
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "\tInfoMessage  No Scripts Found"), log.end());
    // A rescan that finds nothing returns 0 and must not leave an empty list behind.
    EXPECT_EQ(RescanScripts(), 0);
    EXPECT_EQ(host.iface->SortedScripts, nullptr);
}

TEST_F(ManagerTest, TheLogOfASetWithAnIncludeAndAFailingScript) {
    // Both scripts include the same file, once in quotes and once in angle brackets. The third
    // script assigns without a type, so it fails while its variables are read.
    Put("alpha.cva", kHeader + "#include \"shared.h\"\nint a = ONE;\n");
    Put("beta.cva", kHeader + "#include <shared.h>\ndouble b = ONE * 2;\nint f(int x) { }\n");
    Put("broken.cva", kHeader + "x = 3;\n");
    Put("include/shared.h", kHeader + "#define ONE 1\n");
    Init();
    // The include's block stands inside alpha's, because alpha is the first to need it; beta finds
    // it loaded and logs nothing about it. The script broken is dropped during the scan, so the
    // parsing part, which goes by sorted name, does not mention it.
    EXPECT_EQ(RelativeLog(), (std::vector<std::string>{
                                 "# CorvaneScriptLog",
                                 "#",
                                 "# Thu Jan  1 00:00:00 1970",
                                 "#",
                                 "",
                                 "BeginInitializeScripts",
                                 "\tBeginScriptInit",
                                 "\t\tName  alpha",
                                 "\t\tPath  APP/modules/Scripts/alpha.cva",
                                 "\t\tBeginIncludeInit",
                                 "\t\t\tName  shared",
                                 "\t\t\tPath  APP/modules/Scripts/include/shared.h",
                                 "\t\tEndIncludeInit",
                                 "\tEndScriptInit",
                                 "\tBeginScriptInit",
                                 "\t\tName  beta",
                                 "\t\tPath  APP/modules/Scripts/beta.cva",
                                 "\tEndScriptInit",
                                 "\tBeginScriptInit",
                                 "\t\tName  broken",
                                 "\t\tPath  APP/modules/Scripts/broken.cva",
                                 "\t\tError 1033 : Line 2 : 'Unrecognized type specified for variable.'",
                                 "\t\tError 1064 : Line 2 : 'Illegal assignment.'",
                                 "\t\tScript 'broken' failed parsing variables.",
                                 "\tEndScriptInit",
                                 "EndInitializeScripts",
                                 "",
                                 "BeginCreateScriptList",
                                 "EndCreateScriptList",
                                 "",
                                 "BeginParseScripts",
                                 "\tBeginScript",
                                 "\t\tName  alpha",
                                 "\t\tPath  APP/modules/Scripts/alpha.cva",
                                 "\tEndScript",
                                 "\tBeginScript",
                                 "\t\tName  beta",
                                 "\t\tPath  APP/modules/Scripts/beta.cva",
                                 "\t\tBeginFunction  f",
                                 "\t\t\tInfoMessage  'Function Compiled Successfully'",
                                 "\t\tEndFunction",
                                 "\tEndScript",
                                 "\tBeginScript",
                                 "\t\tName  shared",
                                 "\t\tPath  APP/modules/Scripts/include/shared.h",
                                 "\tEndScript",
                                 "EndParseScripts",
                             }));
    EXPECT_EQ(Report(), (std::vector<std::string>{
                            "scripts: 3 loaded, 1 functions",
                            "script alpha: scan, compiled",
                            "script beta: scan, compiled",
                            "  function int f(int x): compiled",
                            "script shared: include, compiled",
                        }));
    // The include is loaded once; both scripts share its define's strings.
    ScriptRecord* shared = Find("shared");
    ASSERT_NE(shared, nullptr);
    // ScriptLoaded marks a script found by the scan. An include is brought in by another script
    // and lacks the flag, which is what the report prints as "include".
    EXPECT_FALSE(shared->Flags & ScriptLoaded);
    // Compares the pointers, not the texts: the index entry refers to the include's own string.
    // The include's module therefore has to live as long as the scripts that use it.
    EXPECT_EQ(Find("alpha")->Module->DefineIndex[0].Text, shared->Module->Defines[0].Expression);
    EXPECT_EQ(Find("beta")->Module->DefineIndex[0].Text, shared->Module->Defines[0].Expression);
    // Progress is a whole percentage, rounded down: one of three gives 33, two give 66 and three
    // give 100. The include counts as a script here.
    EXPECT_EQ(host.status, (std::vector<std::string>{
                               "status [RecompileAllScripts] Beginning script recompile...",
                               "progress 33 Compiling: alpha ...",
                               "progress 66 Compiling: beta ...",
                               "progress 100 Compiling: shared ...",
                               "status [RecompileAllScripts] All scripts have been recompiled.",
                           }));
}

TEST_F(ManagerTest, IncludesInBothFormsByFolderOrFullPath) {
    Put("include/lib.h", kHeader + "#define LIB 7\n");
    Put("include/ab.h", kHeader + "#define AB 2\n");
    Put("extra/full.h", kHeader + "#define FULL 3\n");
    // Lacks the header line, so an include of it is reported as not found although the file is
    // there.
    Put("include/plain.h", "#define NOHEADER 1\n");
    Put("one.cva", kHeader + "#include <lib.h>\n#include \"ab.h\"\nint x = LIB + AB;\n");
    // The full path is written with a backslash before the file name and must still lead to the
    // file.
    Put("two.cva", kHeader + "#include \"lib.h\"\n#include \"" + ScriptPath("extra\\full.h") + "\"\nint y = FULL;\n");
    // The second include brings LIB in again, which clashes with the first one in the same script.
    // Different scripts may include the same file freely.
    Put("twice.cva", kHeader + "#include \"lib.h\"\n#include <lib.h>\n");
    Put("missing.cva", kHeader + "#include \"plain.h\"\n");
    Put("again.cva", kHeader + "#define LIB 1\n#include \"lib.h\"\n");
    Init();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ab", "full", "lib", "one", "two"}));
    EXPECT_EQ(host.iface->ScriptCount, 5u);
    std::vector<std::string> errors = Errors();
    const std::string plain = ScriptPath("include/plain.h");
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Error 1079 : Line 3 : 'Error: #define 'LIB' previously defined.'",
                          "Error 1069 : Line 3 : '#include directive failed.'",
                          "Error 1062 : Line 2 : '#include file 'plain.h' not found.  Full path searched: '" + plain +
                              "'.'",
                          "Error 1069 : Line 2 : '#include directive failed.'",
                          "Error 1079 : Line 3 : 'Error: #define 'LIB' previously defined.'",
                          "Error 1069 : Line 3 : '#include directive failed.'",
                      }));
    // 'again' and 'twice' failed but kept nothing of theirs; lib stayed.
    int libs = 0;
    // Four scripts name lib.h, and two of them fail. The chain must still hold exactly one record
    // for it.
    for (ScriptRecord* r = FirstScript(); r; r = r->Next) libs += std::string(r->Name) == "lib";
    EXPECT_EQ(libs, 1);
}

TEST_F(ManagerTest, OneStatementTakesAtMost4096Substitutions) {
    // Each b becomes "(a a)" (the include's text), each a then 1: three
    // steps a b.
    Put("include/pair.h", kHeader + "#define b (a a)\n");
    std::string bs;
    // 1,365 times three steps make 4,095. The single a in ok.cva takes the last step, 4,096, and
    // the second a in over.cva would need one more.
    for (int i = 0; i < 1365; ++i) bs += "b ";
    Put("ok.cva", kHeader + "#define a 1\n#include \"pair.h\"\nint f() { " + bs + "a; }\n");
    Put("over.cva", kHeader + "#define a 1\n#include \"pair.h\"\nint f() { " + bs + "a a; }\n");
    Init();
    // Passing the limit drops over.cva altogether, whereas ok.cva stays listed and only its
    // function f fails to compile.
    EXPECT_EQ(Names(), (std::vector<std::string>{"ok", "pair"}));
    // The statement that took every step is too long for one code line.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Error 1057 : Line 4 : 'Illegal token.'",
                            "Error 1028 : Line 4 : 'Preprocessor error.'",
                            "Error 1073 : Line 4 : 'Script Error: 'Expression too long: more than 2048 terms.''"}));
}

TEST_F(ManagerTest, AFailedScriptKeepsTheIncludeItLoaded) {
    Put("bad.cva", kHeader + "#include \"keep.h\"\nx = 1;\n");
    Put("good.cva", kHeader + "#include \"keep.h\"\nint k = KEEP;\n");
    Put("include/keep.h", kHeader + "#define KEEP 5\n");
    Init();
    EXPECT_EQ(Names(), (std::vector<std::string>{"good", "keep"}));
    ScriptRecord* keep = Find("keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(FirstScript(), keep);
    // The chain hangs from ScriptRoot in the interface, so the first record's Prev is that address
    // and not null. Unlinking the failed script has to restore this link as well as Next.
    EXPECT_EQ(keep->Prev, reinterpret_cast<ScriptRecord*>(&host.iface->ScriptRoot));
    EXPECT_EQ(keep->Next, Find("good"));
    EXPECT_EQ(Find("good")->Prev, keep);
    EXPECT_EQ(Find("good")->Next, nullptr);
    EXPECT_EQ(host.iface->ScriptCount, 2u);
}

TEST_F(ManagerTest, ReloadingOneScript) {
    Put("s.cva", kHeader + "int v = 1;\n");
    Put("other.cva", kHeader + "int w = 2;\nint g() { }\n");
    // Both expressions exist before the scripts do, so Init has to evaluate them again once the
    // globals can be read.
    Variable* read = Expression("read", "s.v + 10");
    Variable* other = Expression("other", "other.w * 1");
    Init();
    EXPECT_EQ(read->Value, 11.0);
    EXPECT_EQ(other->Value, 2.0);

    // A header test that fails keeps the loaded script.
    Put("s.cva", "int v = 5;\n");
    ScriptLogClear();
    EXPECT_EQ(ReloadScript(Find("s")), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Script file 's' could not be reloaded.  Originally loaded script remains valid."}));
    ASSERT_NE(Find("s")->Module, nullptr);
    EXPECT_EQ(read->Value, 11.0);

    // New text: every script is parsed again and the expressions follow.
    Put("s.cva", kHeader + "int v = 5;\nint h(double x) { }\n");
    // The new v gives 5 + 10 = 15. The function h joins g from the other script, so the function
    // count becomes 2.
    EXPECT_EQ(ReloadScript(Find("s")), 1);
    EXPECT_EQ(read->Value, 15.0);
    EXPECT_EQ(other->Value, 2.0);
    EXPECT_EQ(host.iface->ScriptCount, 2u);
    EXPECT_EQ(host.iface->ScriptFunctionCount, 2u);

    // New text that fails leaves the script without a module.
    Put("s.cva", kHeader + "v = 5;\n");
    ScriptLogClear();
    EXPECT_EQ(ReloadScript(Find("s")), 0);
    std::vector<std::string> log = Log();
    EXPECT_EQ(log[0], "");
    EXPECT_EQ(log[1], "Script file to reload found: 's'");
    EXPECT_NE(std::find(log.begin(), log.end(), "Error reloading script file 's'."), log.end());
    EXPECT_EQ(Find("s")->Module, nullptr);
    // The record still counts as a script, but its function h is gone, so the function count falls
    // back to 1.
    EXPECT_EQ(host.iface->ScriptCount, 2u);
    EXPECT_EQ(host.iface->ScriptFunctionCount, 1u);
    EXPECT_STREQ(read->ErrorText, "Script 's' found but has not been compiled.");
    EXPECT_EQ(other->Value, 2.0);
    // Row 0 is the summary and row 2 is the function g of other, which puts s at row 3.
    EXPECT_EQ(Report()[1], "script other: scan, compiled");
    EXPECT_EQ(Report()[3], "script s: scan, not parsed");

    // A byte of 128 passes the header test but not the text test.
    Put("s.cva", kHeader + "int v = 6; // \xfe\n");
    EXPECT_EQ(ReloadScript(Find("s")), 0);
    EXPECT_EQ(Find("s")->Module, nullptr);
    // A null record is refused with 0, which is what a lookup of an unknown name would pass on.
    EXPECT_EQ(ReloadScript(nullptr), 0);
}

TEST_F(ManagerTest, ExpressionsNamingScriptGlobalsAcrossFreeReloadAndInit) {
    Put("cfg.cva", kHeader + "int size = 4;\nstatic int hidden = 1;\ndouble ratio = 0.5;\n");
    // Covers the four outcomes: a readable global, a static one, a script named without a member,
    // and a member that does not exist.
    Variable* size = Expression("size", "cfg.size * 2");
    Variable* hidden = Expression("hidden", "cfg.hidden");
    Variable* bare = Expression("bare", "cfg");
    Variable* missing = Expression("missing", "cfg.nothing");
    Init();
    EXPECT_EQ(size->Value, 8.0);
    EXPECT_STREQ(hidden->ErrorText,
                 "Script global 'hidden' found within script 'cfg' but is static and is not accessible outside of the "
                 "'cfg' script.");
    // A script without functions: its globals read, its name alone wants main.
    EXPECT_STREQ(bare->ErrorText, "Function or script global 'main' does not exist within the script 'cfg'.");
    EXPECT_STREQ(missing->ErrorText, "Function or script global 'nothing' does not exist within the script 'cfg'.");

    // The expression outlives the scripts it names. It must be evaluated again after the free, so
    // that it shows an error and not a value from a script that is gone.
    FreeAllScripts();
    EXPECT_EQ(host.iface->ScriptCount, 0u);
    EXPECT_EQ(host.iface->SortedScripts, nullptr);
    EXPECT_EQ(FirstScript(), nullptr);
    EXPECT_STREQ(size->ErrorText, "Token 'cfg' not found or invalid");

    Init();
    EXPECT_EQ(size->Value, 8.0);
    // A successful evaluation also clears the old error, not just the value.
    EXPECT_EQ(size->ErrorText, nullptr);
    Put("cfg.cva", kHeader + "int size = 21;\n");
    // Reads the files anew: the size 21 gives 42.
    EXPECT_EQ(ReloadAllScripts(), 1);
    EXPECT_EQ(size->Value, 42.0);
    Put("cfg.cva", kHeader + "int size = 1;\n");
    // This call also picks up the changed file, so size 1 gives 2, and the script is replaced
    // rather than added, so the count stays 1.
    RecompileAllScriptANDExpressions();
    EXPECT_EQ(size->Value, 2.0);
    EXPECT_EQ(host.iface->ScriptCount, 1u);
}

// The second Init comes without a free in between. The counts have to start from zero again, or
// they would reach 6 scripts and 6 functions.
TEST_F(ManagerTest, InitializingAgainStartsAFreshChainAndCounts) {
    Put("a.cva", kHeader + "int f() { }\nint g() { }\n");
    Put("include/i.h", kHeader + "int h() { }\n");
    Put("b.cva", kHeader + "#include \"i.h\"\n");
    Init();
    EXPECT_EQ(host.iface->ScriptCount, 3u);
    EXPECT_EQ(host.iface->ScriptFunctionCount, 3u);
    Init();
    EXPECT_EQ(host.iface->ScriptCount, 3u);
    EXPECT_EQ(host.iface->ScriptFunctionCount, 3u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "i"}));
    ScriptList* list = host.iface->SortedScripts;
    ScriptRecord* found = nullptr;
    EXPECT_EQ(ScriptFindByName("b", list, 0, &found), 1);
    EXPECT_EQ(found, Find("b"));
    // Names are matched with their case, and the third argument may lie past the end of a list of
    // three. A failed search sets found to null, so the b from the search before does not linger.
    EXPECT_EQ(ScriptFindByName("B", list, 99, &found), 0);
    EXPECT_EQ(found, nullptr);
    // A null list is accepted, which matters because a manager without scripts has none.
    EXPECT_EQ(ScriptFindByName("a", nullptr, 3, &found), 0);
}

TEST_F(ManagerTest, DumpsAreWrittenOnlyWhileSwitchedOn) {
    Put("d.cva", kHeader + "int f() { }\n");
    Put("e.cva", kHeader + "int v;\n");
    fs::create_directories(app + "modules/Scripts/DebugDump");
    // One file carries the ending of a dump and the other does not, to show which files the
    // folder's cleaning takes.
    std::ofstream(app + "modules/Scripts/DebugDump/old_debugdump.txt") << "old";
    std::ofstream(app + "modules/Scripts/DebugDump/keep.txt") << "keep";
    Init();
    // With the switch off, Init neither writes dumps nor clears old ones.
    EXPECT_TRUE(fs::exists(app + "modules/Scripts/DebugDump/old_debugdump.txt"));
    EXPECT_FALSE(fs::exists(app + "modules/Scripts/DebugDump/d_debugdump.txt"));

    fglob->ScriptDebugDump = 1;
    Init();
    // With the switch on, stale dumps go before new ones are written, so a dump of a removed
    // script does not remain. Files with other names are left alone.
    EXPECT_FALSE(fs::exists(app + "modules/Scripts/DebugDump/old_debugdump.txt"));
    EXPECT_TRUE(fs::exists(app + "modules/Scripts/DebugDump/keep.txt"));
    // An empty body has no code lines, so the table ends right after its rule.
    EXPECT_EQ(sim::FileLines(app + "modules/Scripts/DebugDump/d_debugdump.txt"),
              (std::vector<std::string>{
                  "CORVANE SCRIPT MEMORY DUMP:  Thu Jan  1 00:00:00 1970",
                  "",
                  "SCRIPT:  'd'",
                  std::string(60, '-'),
                  "",
                  "FUNCTION (Line 2):  'f'",
                  std::string(44, '-'),
                  "index  parent  goto   line\tdata",
                  "------ ------ ------ ------\t--------------",
                  "",
                  "",
              }));
    // The script e has a global but no function, and it gets one message in place of any table.
    EXPECT_EQ(sim::FileLines(app + "modules/Scripts/DebugDump/e_debugdump.txt"),
              (std::vector<std::string>{"CORVANE SCRIPT MEMORY DUMP:  Thu Jan  1 00:00:00 1970", "", "SCRIPT:  'e'",
                                        std::string(60, '-'), "", "This Script is not compiled.", ""}));
    // Without its folder a dump is passed over silently.
    fs::remove_all(app + "modules/Scripts/DebugDump");
    EXPECT_EQ(WriteScriptDebugDump(Find("d")), 0);
}

TEST_F(ManagerTest, EachFailedAllocationOfInitializeIsSurvived) {
    // The script touches many kinds of allocation in one go: an include, arrays of one and two
    // dimensions, a text, parameters, an array local and a static local.
    Put("one.cva", kHeader +
                       "#include \"lib.h\"\n"
                       "int a[3] = {1, 2, N};\n"
                       "double m[2][2] = {{1, 2}, {3, 4}};\n"
                       "string s = \"text\";\n"
                       "int f(int x, double y) { int local[2] = {5, 6}; static int c; }\n");
    Put("two.cva", kHeader + "#include <lib.h>\nint b = N * 2;\n");
    Put("include/lib.h", kHeader + "#define N 3\n");
    Variable* read = Expression("read", "two.b");
    (void)read;
    uint64_t before = host.AllocationCount();
    Init();
    // The number of allocations in one undisturbed Init sets how many failure points there are to
    // try.
    uint64_t total = host.AllocationCount() - before;
    ASSERT_EQ(host.iface->ScriptCount, 3u);
    ASSERT_GT(total, 50u);
    // Closes the host down first, to show that a run without failures leaves no block. Without
    // that, a leak seen in the rounds below could not be put down to the failed allocation.
    host.ShutdownMode();
    host.Close();
    ASSERT_EQ(host.LiveBlocks(), 0u);
    // The expression is made anew in the first step, because the one above belonged to the host
    // that was just closed. The report at the end walks the scripts and functions that are left,
    // so a half-built set would show up there.
    EachFailedAllocation(
        total, [&] { Expression("read", "two.b"); }, [&] { Init(); }, [&] { Report(); });
}

}  // namespace
