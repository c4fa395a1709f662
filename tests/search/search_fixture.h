// The mode started in the stand-in host over a folder tree in a temporary
// folder, with a recording stand-in for the search's file-system calls:
// every candidate tried and every directory made current, in order.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "files/search.h"
#include "history_lines.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "mode/host_names.h"
#include "platform/file_search.h"
#include "ui/panel.h"

// Starts the mode in a simulated host over a new temporary folder for each test, and logs what the
// search asks of the file system. SetUp makes the tree, resets the host, calls Prepare, starts the
// mode and only then installs the recorder, so start-up's own calls are not in its lists. The
// recorder notes a path and hands it on to the system search, so tests run against real files.
// TearDown takes the recorder out, shuts the mode down, checks for leaked blocks and removes the
// tree.
class RecordingSearch final : public platform::FileSearchSystem {
public:
    std::vector<std::string> tried;        // candidates, in order
    std::vector<std::string> directories;  // directories made current, in order
    // The path is logged before the try, so a candidate that cannot be opened still shows in the
    // list.
    bool OpensForReading(const char* path) override {
        tried.push_back(path);
        return platform::SystemFileSearch().OpensForReading(path);
    }
    bool ChangeDirectory(const char* path) override {
        directories.push_back(path);
        return platform::SystemFileSearch().ChangeDirectory(path);
    }
    std::string FullPath(const std::string& base, const std::string& name) override {
        return platform::SystemFileSearch().FullPath(base, name);
    }
    void Clear() {
        tried.clear();
        directories.clear();
    }
};

class SearchTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    RecordingSearch fs;
    std::string root;     // the temporary folder (no trailing '/')
    std::string started;  // the process's directory before the test

    void SetUp() override {
        char cwd[PATH_MAX];
        // getcwd gives NULL when the directory is gone or its path is too long; "/" then gives
        // TearDown a place to return to.
        started = getcwd(cwd, sizeof cwd) ? cwd : "/";
        // mkdtemp replaces the X's in place, so the template must be a writable array.
        char tmpl[] = "/tmp/filemode_search_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        Folder("content");
        host.Reset();
        host.SetContentDirectory(root + "/content");
        // Between Reset and StartMode, so that the host settings of an override are in place when
        // the mode starts.
        Prepare();
        ASSERT_TRUE(host.StartMode(&InitMode));
        platform::SetFileSearchSystem(&fs);
        Clear();
    }
    void TearDown() override {
        // fs belongs to this fixture object, so the global pointer must let go of it before the
        // object is destroyed.
        platform::SetFileSearchSystem(nullptr);
        host.ShutdownMode();
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
        // Start-up and shutdown make the content folder current, so the process leaves the tree
        // before it is deleted.
        [[maybe_unused]] int rc = chdir(started.c_str());
        rc = std::system(("rm -rf '" + root + "'").c_str());
    }
    // Runs before the mode starts.
    virtual void Prepare() {}

    void Clear() {
        fs.Clear();
        host.boxes.clear();
        host.calls.clear();
        host.output.clear();
    }
    std::string P(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }
    // mkdir makes one level only, so each level is made in turn: "a/b" tries root/a, then
    // root/a/b. A level that exists makes mkdir fail, which is ignored, so calls may overlap.
    void Folder(const std::string& relative) const {
        std::string path = root;
        size_t at = 0;
        while (at != std::string::npos) {
            size_t end = relative.find('/', at);
            path += "/" + relative.substr(at, end == std::string::npos ? std::string::npos : end - at);
            mkdir(path.c_str(), 0777);
            at = end == std::string::npos ? end : end + 1;
        }
    }
    // A file under the tree (its folders made first).
    std::string File(const std::string& relative, const std::string& text = "x\n") const {
        size_t slash = relative.find_last_of('/');
        if (slash != std::string::npos) Folder(relative.substr(0, slash));
        // The temporary stream closes at the end of this statement, so the text is written before
        // the path is returned.
        std::ofstream(P(relative), std::ios::binary) << text;
        return P(relative);
    }
    void SetProject(const std::string& directory) const {
        // Written straight into the interface record: no mode code runs and no directory is made
        // current.
        std::snprintf(host.iface->ProjectDirectory, MODE_PATH_SIZE, "%s", directory.c_str());
    }
    std::string Project() const { return host.iface->ProjectDirectory; }
    void AddSearchPath(const std::string& directory) const {
        std::snprintf(fglob->SearchPaths[fglob->SearchPathCount++], MODE_PATH_SIZE, "%s", directory.c_str());
    }
    void Answer(sim::Answer::Kind kind) { host.answers.push_back({kind}); }
    void AnswerFile(const std::string& path) { host.answers.push_back({sim::Answer::File, {path}}); }
    std::string Cwd() const {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? cwd : "";
    }
    std::vector<std::string> History() const { return HistoryLines(host.iface->InfoHistoryList); }
    // The boxes shown, each by its first line.
    std::vector<std::string> BoxFirstLines() const {
        std::vector<std::string> out;
        for (const std::string& b : host.boxes) {
            // Keeps what lies after the first "] " and before the first " | ": "[k] One | Two"
            // gives "One". A text with neither mark stays whole, apart from trailing spaces.
            size_t start = b.find("] ");
            std::string text = start == std::string::npos ? b : b.substr(start + 2);
            size_t end = text.find(" | ");
            text = end == std::string::npos ? text : text.substr(0, end);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out.push_back(text);
        }
        return out;
    }
    // The parents of a folder up to the root, each joined with r.
    std::vector<std::string> UpFrom(std::string folder, const std::string& r) const {
        std::vector<std::string> out;
        // "/a/b" with r "f" gives "/a/b/f", "/a/f", "/f". The folder must be absolute, as the cut
        // at the last '/' is what brings the loop to its end.
        for (;;) {
            out.push_back((folder == "/" ? "" : folder) + "/" + r);
            if (folder == "/") break;
            size_t slash = folder.find_last_of('/');
            // A slash at 0 means the parent is the root, which substr(0, 0) would turn into an
            // empty text.
            folder = slash == 0 ? "/" : folder.substr(0, slash);
        }
        return out;
    }
};
