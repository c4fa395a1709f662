// The compile-all run over the sorted script list, with its log entries,
// status and progress lines, and the debug dumps.
#pragma once

void RecompileAllScripts();
