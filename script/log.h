// The script log (a text file beside the program, one entry per line, a TAB
// per indent level), the script-level error reporter and the table of every
// error code the script language reports.
#pragma once
#include <cstdint>
#include <ctime>
#include "script/services.h"

struct ScriptRecord;

// The log's file name under the application folder.
constexpr const char kScriptLogName[] = "script_log.txt";

int ScriptLogClear();
// Appends one entry (indent TABs, the text, a line end). 0 when the file
// cannot be opened. The level is not used.
int ScriptLogWrite(const char* text, uint32_t level = 0);
// The same with a format (always a constant text); cut at 1,023 characters.
int ScriptLogWritef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ScriptLogIndent();
void ScriptLogOutdent();
void ScriptLogSetIndent(int32_t indent);
int32_t ScriptLogIndentLevel();

// The local time of the log header and the dumps; tests replace it.
extern std::time_t (*ScriptClock)();
// The 24-character local time text of the log header and the dumps.
void ScriptTimeText(char out[32]);

// Starts the log afresh with its header.
void ScriptLogBegin();

// ScriptErrorSet (script/services.h) stores text on the script at level
// when it outranks the stored error (no text: clears when it outranks), and
// logs every call with a text: "Error %.4d : Line %d : '%s'" for line 1 or
// more, else "Error in '%s': '%s'" with the script's Name.

// The codes the script language issues (1016 to 1018 are never issued).
enum ScriptErrorCode : uint32_t {
    SE_ARG_BAD_FOLLOWER = 1001,
    SE_ARG_LOCALS = 1002,
    SE_ARG_NOT_NAME = 1003,
    SE_ARG_STATIC = 1004,
    SE_ARG_UNKNOWN_TYPE = 1005,
    SE_ARG_NOT_TYPE = 1006,
    SE_ARG_BEFORE_PAREN = 1007,
    SE_ARG_NO_LIST = 1008,
    SE_HEADER_ILLEGAL = 1009,
    SE_HEADER_NO_NAME = 1010,
    SE_HEADER_CLOSE = 1011,
    SE_HEADER_OPEN = 1012,
    SE_HEADER_INCORRECT = 1013,
    SE_HEADER_IS_GLOBAL = 1014,
    SE_HEADER_DUPLICATE = 1015,
    SE_HEADER_RETURN_TYPE = 1019,
    SE_HEADER_BRACE = 1020,
    SE_PASS2_HEADER_PREPROCESS = 1021,
    SE_PASS2_BODY_BRACE = 1022,
    SE_PASS2_BLOCK_BRACE = 1023,
    SE_PASS2_FUNCTION = 1024,
    SE_PASS2_HEADER_TOKEN = 1025,
    SE_PASS2_EARLY_CLOSE = 1026,
    SE_PASS2_NO_FUNCTION = 1027,
    SE_PASS2_PREPROCESS = 1028,
    SE_PASS2_LOCAL = 1029,
    SE_PASS2_STATIC_LOCAL = 1030,
    SE_PASS2_TOKEN = 1031,
    SE_DECL_STATIC_TYPE = 1032,
    SE_DECL_TYPE = 1033,
    SE_DECL_PARENTHESES = 1034,
    SE_INIT_TOO_MANY = 1035,
    SE_INIT_ILLEGAL = 1036,
    SE_INIT_SYNTAX = 1037,
    SE_DECL_ARRAY_ASSIGN = 1038,
    SE_DIM_SYNTAX = 1039,
    SE_DIM_TOO_MANY = 1040,
    SE_DIM_SIZE = 1041,
    SE_DIM_NO_OPEN = 1042,
    SE_DIM_NO_CLOSE = 1043,
    SE_DIM_EMPTY = 1044,
    SE_DIM_NOT_POSITIVE = 1045,
    SE_DIM_ERROR = 1046,
    SE_INIT_PARENTHESES = 1047,
    SE_INIT_INCOMPATIBLE = 1048,
    SE_INIT_COMMA = 1049,
    SE_INIT_NOTHING = 1050,
    SE_DECL_EXISTS = 1051,
    SE_DECL_COMMA = 1052,
    SE_DECL_NOT_NAME = 1053,
    SE_DECL_NO_NAME = 1054,
    SE_DEFINE_RESERVED = 1055,
    SE_DEFINE_ILLEGAL = 1056,
    SE_SUBSTITUTION_TOKEN = 1057,
    SE_INCLUDE_QUOTED = 1058,
    SE_INCLUDE_NO_CLOSE = 1059,
    SE_INCLUDE_ANGLE = 1060,
    SE_INCLUDE_NO_FILE = 1061,
    SE_INCLUDE_NOT_FOUND = 1062,
    SE_PASS1_PREPROCESS = 1063,
    SE_PASS1_ASSIGNMENT = 1064,
    SE_PASS1_TOKEN = 1065,
    SE_PASS1_BRACE = 1066,
    SE_PASS1_DEFINE = 1067,
    SE_PASS1_DEFINED = 1068,
    SE_PASS1_INCLUDE = 1069,
    SE_PASS1_UNKNOWN = 1070,
    SE_PASS1_SHORT = 1071,
    SE_PASS1_DIRECTIVE_TOKEN = 1072,
    SE_BODY_LINE = 1073,
    SE_BODY_PREPROCESS = 1074,
    SE_BODY_NESTING = 1075,
    SE_BODY_TOKEN = 1076,
    SE_BODY_ELSE = 1077,
    SE_BODY_BREAK = 1078,
    SE_INCLUDE_DEFINED = 1079,
};

// The message of a code (its format, with %d and %s as the table gives
// them), or NULL for a code that is never issued.
const char* ScriptErrorText(uint32_t code);
// Number of codes in the table (76).
int ScriptErrorCodeCount();

// Reports a code at level 1: its message formatted with the arguments and
// cut to the code's buffer (255 characters for 1001 to 1015, 511 for 1073
// to 1078, 1,023 for the others); the parameter-list codes (1001 to 1008)
// are reported without a line.
void ScriptReport(ScriptRecord* script, uint32_t line, uint32_t code, ...);
// The same, also stored on the function as "Line %d: %s" (the body
// compiler's reports).
void ScriptReportFunction(ScriptRecord* script, ScriptFunction* function, uint32_t line, uint32_t code, ...);
