/*
 * Builds the script language's paths by joining fixed parts to the host's ApplicationDirectory and
 * passing each through FitPath.
 */
#include "script/paths.h"
#include <utility>
#include "mode/host.h"
#include "script/log.h"

// A path of 1,024 characters comes back empty, not cut, since a shortened path could name
// something else.
std::string FitPath(std::string path) { return path.size() > 1023 ? std::string() : std::move(path); }

namespace {

// rest under the application folder; empty without a host.
std::string Under(const std::string& rest) {
    if (!gHost) return std::string();
    // No separator is added, so ApplicationDirectory must end with one.
    return FitPath(std::string(gHost->ApplicationDirectory) + rest);
}

}  // namespace

std::string ScriptsFolder() { return Under("modules/Scripts/"); }

std::string ScriptIncludeFolder() { return Under("modules/Scripts/include/"); }

std::string ScriptDumpFolder() { return Under("modules/Scripts/DebugDump"); }

std::string ScriptDumpPath(const char* name) {
    return Under(std::string("modules/Scripts/DebugDump/") + (name ? name : "") + "_debugdump.txt");
}

std::string ScriptLogPath() { return Under(kScriptLogName); }
