// The script log, the script-level error reporter and the error-code table.
#include "script/log.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "expr/compile.h"
#include "files/settings.h"
#include "host/script.h"
#include "mode/host.h"
#include "script/paths.h"

namespace {

// Text is a printf format, so its placeholders fix the arguments a report must pass: code 1001
// takes an int and then a string.
struct ScriptErrorEntry {
    uint32_t Code;
    const char* Text;
};

// Every message of the script language, by code.
constexpr ScriptErrorEntry kScriptErrors[] = {
    {1001, "Invalid token following definition of argument %d of function '%s'."},
    {1002, "Unable to add argument list locals for function '%s'."},
    {1003, "The token following the type identifier '%s', of argument %d, is not a valid name."},
    {1004, "Argument %d of function '%s' is declared as static.  Function arguments may not be declared as static."},
    {1005, "Argument %d of function '%s' is of an unrecognized type.  Identifier '%s' is unknown or invalid in this "
           "context."},
    {1006, "Function '%s' has an illegal token where an argument type specifier is required."},
    {1007, "Function '%s' has an illegal token between it's name and the opening parentheses of it's argument list."},
    {1008, "Function '%s' has no argument list.  If this function takes no arugments, use empty parentheses '()'."},
    {1009, "Illegal function definition"},
    {1010, "Missing function name before open parentheses"},
    {1011, "Close parentheses found without matching open parentheses"},
    {1012, "Open parentheses found without matching close parentheses"},
    {1013, "Function '%s' incorrectly defined."},
    {1014, "Function '%s' already defined as a global variable."},
    {1015, "Function with the name '%s' already defined."},
    {1019, "Unrecognized type specified for a function return variable."},
    {1020, "Opening brace specified without function name and/or argument list."},
    {1021, "Preprocessor error."},
    {1022, "Closing brace not found."},
    {1023, "Closing brace not found."},
    {1024, "Illegal function definition."},
    {1025, "Illegal token."},
    {1026, "Closing brace found prior to opening brace."},
    {1027, "Function does not exist."},
    {1028, "Preprocessor error."},
    {1029, "Illegal local variable definition."},
    {1030, "Illegal local variable definition."},
    {1031, "Illegal token."},
    {1032, "Illegal type specified after 'static' type identifier."},
    {1033, "Unrecognized type specified for variable."},
    {1034, "Illegal use of parentheses in a variable definition"},
    {1035, "Too many initializers found for array '%s'."},
    {1036, "Illegal initialization found for array '%s'."},
    {1037, "Illegal syntax for array assignment during initialization."},
    {1038, "Illegal syntax for array assignment."},
    {1039, "Illegal syntax for array definition."},
    {1040, "Too many dimensions for array.  Maximum of 3 dimensions allowed."},
    {1041, "Illegal dimension size defined for array."},
    {1042, "Missing opening bracket for array."},
    {1043, "Missing closing bracket for array."},
    {1044, "Empty array dimension size detected.  Constant values must be provided for array dimensions."},
    {1045, "Illegal dimension size defined for array.  Array dimension size cannot be zero or negative."},
    {1046, "Error defining array."},
    {1047, "Missing close parentheses for a function during variable assignment."},
    {1048, "Incompatible assignment while intializing variable '%s'."},
    {1049, "Missing assignment after '='"},
    {1050, "Missing assignment after '='"},
    {1051, "Variable already exists."},
    {1052, "Comma seperator encountered prior to a legal token."},
    {1053, "Illegal token specified after type.  The token after a type specifier must be a valid variable name."},
    {1054, "Type missing argument name."},
    {1055, "Error, you cannot specify a define for a reserved type.  Use a different name for the define."},
    {1056, "Illegal define specified."},
    {1057, "Illegal token."},
    {1058, "Illegal token following #include directive."},
    {1059, "Missing closing '>' for #include directive."},
    {1060, "Illegal token following #include directive."},
    {1061, "#include missing file definition."},
    {1062, "#include file '%s' not found.  Full path searched: '%s'."},
    {1063, "Preprocessor error."},
    {1064, "Illegal assignment."},
    {1065, "Illegal token."},
    {1066, "Closing brace not found."},
    {1067, "Illegal preprocessor definition."},
    {1068, "Error: #define '%s' previously defined."},
    {1069, "#include directive failed."},
    {1070, "Unknown preprocessor definition."},
    {1071, "Unknown preprocessor definition."},
    {1072, "Illegal token."},
    {1073, "Script Error: '%s'"},
    {1074, "Script Error: Preprocessor error."},
    {1075, "Script Error: Too many nested control structures.  Maximum nesting is %d."},
    {1076, "Illegal token."},
    {1077, "Script Error: 'else' found without matching 'if' for function '%s' within script '%s'."},
    {1078, "Script Error: 'break' found outside of a valid control loop for function '%s' within script '%s'."},
    {1079, "Error: #define '%s' previously defined."},
};
// Codes 1001 to 1079 without 1016, 1017 and 1018 make 76; adding or removing a message means
// changing this number too.
static_assert(sizeof kScriptErrors / sizeof kScriptErrors[0] == 76);

// One indent shared by every log entry, counted in TABs and kept at 0 or above by the functions
// that change it.
int32_t gIndent = 0;

// Buffer sizes the messages are cut to.
constexpr size_t kLogEntrySize = 1024;
constexpr size_t kHeaderMessageSize = 256;
constexpr size_t kBodyMessageSize = 512;
constexpr size_t kSharedMessageSize = 1024;

// Code 1005 is cut to 256 bytes, 1075 to 512 and 1079 to 1,024, the closing null included. No
// result may exceed kSharedMessageSize, the size of the buffer in ReportCode.
size_t MessageSizeOf(uint32_t code) {
    if (code >= 1001 && code <= 1015) return kHeaderMessageSize;
    if (code >= 1073 && code <= 1078) return kBodyMessageSize;
    return kSharedMessageSize;
}

std::time_t SystemClock() { return std::time(nullptr); }

}  // namespace

// A replaceable function pointer: ScriptTimeText asks it for the time, so the log header and the
// dump header both follow a substitute clock.
std::time_t (*ScriptClock)() = SystemClock;

void ScriptTimeText(char out[32]) { FormatAscTime(ScriptClock(), out); }

// The result of the removal is ignored, so a log that does not exist yet counts as cleared.
int ScriptLogClear() {
    std::string path = ScriptLogPath();
    if (!path.empty()) std::remove(path.c_str());
    return 1;
}

int ScriptLogWrite(const char* text, uint32_t) {
    std::string path = ScriptLogPath();
    if (path.empty()) return 0;
    // Opened in append mode and closed again for each entry, so no file handle is kept between
    // calls and earlier entries stay.
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return 0;
    // The TABs go before the first line only; further lines inside the text start at the margin.
    for (int32_t i = 0; i < gIndent; ++i) std::fputc('\t', f);
    std::fprintf(f, "%s\n", text ? text : "");
    std::fclose(f);
    return 1;
}

// Text beyond 1,023 characters is cut. The finished buffer is passed on as plain text, so a
// percent sign in it is not read as a format again.
int ScriptLogWritef(const char* format, ...) {
    char buffer[kLogEntrySize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return ScriptLogWrite(buffer);
}

void ScriptLogIndent() { ++gIndent; }

void ScriptLogOutdent() {
    // Surplus calls stop at 0, so an unmatched outdent does not swallow a later indent.
    if (gIndent > 0) --gIndent;
}

void ScriptLogSetIndent(int32_t indent) { gIndent = indent < 0 ? 0 : indent; }

int32_t ScriptLogIndentLevel() { return gIndent; }

// Clears first, because writing only appends. The indent is not reset here, so the header's first
// line carries the current one.
void ScriptLogBegin() {
    ScriptLogClear();
    char when[32];
    ScriptTimeText(when);
    ScriptLogWritef("# CorvaneScriptLog\n#\n# %s\n#\n", when);
}

// Keeps one error on the script, the one of highest priority, while the log receives the later
// ones too. Of two errors with equal priority the first stays, since the comparison is strict.
void ScriptErrorSet(ScriptRecord* script, const char* text, uint32_t level, uint32_t line, uint32_t code) {
    if (!script) return;
    if (ErrorLevelPriority(level) > ErrorLevelPriority(script->Flags & SCRIPT_ERROR_MASK)) {
        HostFreeBlock(script->ErrorText);
        // Text and level are cleared together before the copy is made, so if HostStrDup fails the
        // script does not show a level with a freed text.
        script->ErrorText = nullptr;
        script->Flags &= ~SCRIPT_ERROR_MASK;
        // A null text with a higher priority just clears the stored error and logs nothing.
        if (!text) return;
        char* copy = HostStrDup(text);
        if (!copy) {
            ReportOutOfMemory();
            return;
        }
        script->ErrorText = copy;
        script->Flags |= level & SCRIPT_ERROR_MASK;
    }
    if (!text) return;
    if (line >= 1)
        ScriptLogWritef("Error %.4d : Line %d : '%s'", static_cast<int>(code), static_cast<int>(line), text);
    else
        ScriptLogWritef("Error in '%s': '%s'", script->Name ? script->Name : "", text);
}

// Searches the table from the start and gives null for a code without a message, such as 1016.
const char* ScriptErrorText(uint32_t code) {
    for (const ScriptErrorEntry& e : kScriptErrors)
        if (e.Code == code) return e.Text;
    return nullptr;
}

int ScriptErrorCodeCount() { return static_cast<int>(sizeof kScriptErrors / sizeof kScriptErrors[0]); }

namespace {

// Formats the message once and uses the same buffer for script and function, because a va_list
// cannot be read a second time after vsnprintf. An unknown code reports nothing at all.
void ReportCode(ScriptRecord* script, ScriptFunction* function, uint32_t line, uint32_t code, va_list args) {
    const char* format = ScriptErrorText(code);
    if (!format) return;
    char buffer[kSharedMessageSize];
    std::vsnprintf(buffer, MessageSizeOf(code), format, args);
    // Errors in this range of argument codes drop their line number, so the log names the script
    // instead. This must come before both calls below, which then get the same 0.
    if (code >= SE_ARG_BAD_FOLLOWER && code <= SE_ARG_NO_LIST) line = 0;
    ScriptErrorSet(script, buffer, ERROR_COMPILE, line, code);
    // The script's error is set in any case; the function gets its own only when one was given.
    if (function) SetScriptLineError(function, buffer, ERROR_COMPILE, line);
}

}  // namespace

// The compiler cannot check the extra arguments against the table's format, so their number, order
// and types must match the message of that code.
void ScriptReport(ScriptRecord* script, uint32_t line, uint32_t code, ...) {
    va_list args;
    va_start(args, code);
    ReportCode(script, nullptr, line, code, args);
    va_end(args);
}

// Does the same as ScriptReport and also marks the function, which lets a later failed call quote
// the function's ErrorText.
void ScriptReportFunction(ScriptRecord* script, ScriptFunction* function, uint32_t line, uint32_t code, ...) {
    va_list args;
    va_start(args, code);
    ReportCode(script, function, line, code, args);
    va_end(args);
}
