// Runs the built hostsim program with arguments: its standard output and
// exit status (standard error dropped). Shared by the test programs.
#pragma once
#include <sys/wait.h>
#include <cstdio>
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
