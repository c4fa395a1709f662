// Where the script language keeps its files, all below the application
// folder: the scripts, their include files, the debug dumps and the log.
// Each path is empty when it would not fit a 1,023-character path buffer.
#pragma once
#include <string>

// modules/Scripts/ (ends with '/').
std::string ScriptsFolder();
// modules/Scripts/include/ (ends with '/').
std::string ScriptIncludeFolder();
// modules/Scripts/DebugDump (no separator at the end).
std::string ScriptDumpFolder();
// modules/Scripts/DebugDump/NAME_debugdump.txt
std::string ScriptDumpPath(const char* name);
// script_log.txt beside the program.
std::string ScriptLogPath();
// A path that fits the 1,023-character buffers, else empty.
std::string FitPath(std::string path);
