// Runs the built hostsim program with arguments: its standard output and
// exit status (standard error dropped). Shared by the test programs.
#pragma once
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

struct HostsimRun {
    int status;
    std::string out;
};

// `from`: the folder hostsim starts in (empty: this process's).
inline HostsimRun Hostsim(const std::string& arguments, const std::string& from = "") {
    std::string start = from.empty() ? "" : "cd '" + from + "' && ";
    std::string command = start + FILEMODE_HOSTSIM_BIN + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    HostsimRun run{-1, ""};
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// A scratch folder under /tmp, removed with its files at the end, and a
// session file written there and run.
struct HostsimScratch {
    std::string dir;
    HostsimScratch() {
        char tmpl[] = "/tmp/filemode_hostsim_XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~HostsimScratch() {
        if (dir.empty()) return;
        std::string cmd = "rm -rf '" + dir + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
    HostsimRun Session(const std::string& options, const std::string& session) const {
        std::string file = dir + "/session";
        std::ofstream(file) << session;
        return Hostsim(options + " " + file);
    }
};
