// A started mode (statically linked) whose application folder is a fresh
// temporary folder, so that scripts, the log and the dumps of parallel
// tests never meet; the stream library is linked in from the build. The
// log's clock is fixed.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "host/script.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scripts.h"
#include "mode/host.h"
#include "mode/shell.h"
#include "script/log.h"
#include "script/callable.h"
#include "script/manager.h"

namespace scripts_test {

namespace fs = std::filesystem;

// Thu Jan  1 00:00:00 1970 in the local time zone of the test.
inline std::time_t FixedClock() {
    std::tm t{};
    t.tm_year = 70;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A temporary application folder laid out like the build's.
inline std::string MakeAppFolder() {
    std::string pattern = (fs::temp_directory_path() / "filemode_scripts_XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return std::string();
    std::string app = std::string(name.data()) + "/";
    fs::create_directories(app + "modules/Modes/File");
    fs::create_directories(app + "modules/Scripts");
    const std::string build = FILEMODE_BUILD_APP_DIR "modules/Modes/File/";
    for (const char* library : {"cstream.so", "filemode.so", "IO"})
        fs::create_symlink(build + library, app + "modules/Modes/File/" + library);
    return app;
}

class ScriptsTest : public ::testing::Test {
public:
    sim::Host& host = sim::Host::Get();
    std::string app;

    void SetUp() override {
        app = MakeAppFolder();
        ASSERT_FALSE(app.empty());
        host.SetApplicationDirectory(app);
        host.Reset();
        ScriptClock = FixedClock;
        ASSERT_TRUE(host.StartMode(&InitMode, &InitFunction));
    }
    void TearDown() override {
        host.ShutdownMode();
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
        host.SetApplicationDirectory(FILEMODE_BUILD_APP_DIR);
        std::error_code ignored;
        fs::remove_all(app, ignored);
    }

    // Writes a file under the scripts folder (folders made).
    void Put(const std::string& relative, const std::string& text) {
        fs::path path = fs::path(app) / "modules/Scripts" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ScriptPath(const std::string& relative) const { return app + "modules/Scripts/" + relative; }
    void Init() { ASSERT_TRUE(sim::StartScripts(host)); }
    std::vector<std::string> Log() const { return sim::FileLines(app + "script_log.txt"); }
    // Log entries starting with "Error", without their TABs.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (std::string line : Log()) {
            line.erase(0, line.find_first_not_of('\t'));
            if (line.rfind("Error", 0) == 0) errors.push_back(line);
        }
        return errors;
    }
    std::vector<std::string> Report() { return sim::ScriptsReport(host); }
    // For each n from 1 to total + 1: a fresh start, prepare, then run with
    // the n-th host allocation failing, then check; afterwards every host
    // block is back.
    template <class Prepare, class Run, class Check>
    void EachFailedAllocation(uint64_t total, Prepare prepare, Run run, Check check) {
        for (uint64_t n = 1; n <= total + 1; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            host.Reset();
            ASSERT_TRUE(host.StartMode(&InitMode, &InitFunction));
            prepare();
            host.FailAllocation(static_cast<int>(n));
            run();
            host.FailAllocation(0);
            check();
            host.ShutdownMode();
            host.Close();
            ASSERT_EQ(host.LiveBlocks(), 0u);
        }
    }
    // Runs a hostsim command in place: what it printed.
    std::vector<std::string> Command(const std::string& word, const std::vector<std::string>& args = {},
                                     const std::string& rest = "") {
        host.output.clear();
        sim::Commands().at(word).fn(host, args, rest);
        return host.output;
    }
    // What `eval TEXT` prints (a warning line first, when there is one).
    std::string Eval(const std::string& text) {
        std::string out;
        for (const std::string& line : Command("eval", {}, text)) out += (out.empty() ? "" : "\n") + line;
        return out;
    }
    // A function of a loaded script, or NULL.
    ScriptFunction* Function(const std::string& script, const std::string& name) const {
        ScriptRecord* r = Find(script);
        for (int32_t i = 0; r && r->Module && i < r->Module->FunctionCount; ++i)
            if (r->Module->Functions[i].Name && name == r->Module->Functions[i].Name) return &r->Module->Functions[i];
        return nullptr;
    }
    ScriptRecord* Find(const std::string& name) const {
        for (ScriptRecord* r = FirstScript(); r; r = r->Next)
            if (r->Name && name == r->Name) return r;
        return nullptr;
    }
};

// A script record parsed from a text in memory (no file), freed at the end.
struct MemoryScript {
    ScriptRecord record{};
    int parsed = 0;
    explicit MemoryScript(const std::string& text, const char* name = "mem") {
        record.Tag = TAG_SCRIPT_RECORD;
        record.Name = HostStrDup(name);
        parsed = ScriptParseText(&record, text.data(), static_cast<uint32_t>(text.size()));
    }
    ~MemoryScript() {
        ScriptFreeCompiled(&record);
        ScriptSourceClose(&record);
        HostFreeBlock(record.Name);
    }
    MemoryScript(const MemoryScript&) = delete;
    MemoryScript& operator=(const MemoryScript&) = delete;
    ScriptModule* Module() const { return record.Module; }
    const Variable* Global(const std::string& name) const {
        for (int32_t i = 0; record.Module && i < record.Module->GlobalCount; ++i)
            if (record.Module->Globals[i].Name && name == record.Module->Globals[i].Name)
                return &record.Module->Globals[i];
        return nullptr;
    }
};

}  // namespace scripts_test
