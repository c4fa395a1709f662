// The texts of the referenced-file search, in one table (the object search
// shares the requester and the history line).
#pragma once

namespace search {

inline constexpr struct {
    const char* FirstMiss = "File not found within the current Project directory.";
    const char* Initiating = "Initiating automatic project directory scan.";
    const char* CancelHint = "(Hitting 'Cancel' will allow you to set the project directory manually)";
    const char* ScanFailed = "Project directory scan could not find object:.";
    const char* ChangeProject = "Would you like to change the Project Directory?";
    const char* SelectProject = "Select Project Directory";
    const char* NoName = "(none)";
    const char* ProjectSet = "Project Directory Set: '%s'";
    const char* MultipleMissing = "Multiple files not found";
    const char* AbortLoad = "Do you want to abort load?";
    const char* FileNotFound = "File Not Found";
    const char* AskAlternate = "Do you want to load an alternate file?";
    const char* SelectAlternate = "Select Alternate File";
} kFileScanText;

}  // namespace search
