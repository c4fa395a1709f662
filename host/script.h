// The script records: the host's script record and sorted script list, and
// the mode's parsed scripts (modules, functions, defines, code-line control
// blocks, array descriptors). The stand-in host reads them in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/arg.h"
#include "host/host_interface.h"
#include "host/variable.h"

struct QYMemoryStream;
struct ScriptModule;

// ScriptRecord::Flags: low three bits the stored ErrorLevel.
constexpr uint32_t SCRIPT_ERROR_MASK = 7;
constexpr uint32_t ScriptLoaded = 0x100;  // made by the start-up scan (not an include)

// One loaded script file (include files too), linked into the host's script
// chain under HostInterface::ScriptRoot.
struct ScriptRecord {
    uint16_t Tag;             // TAG_SCRIPT_RECORD
    uint16_t Pad16[3];
    ScriptRecord* Next;
    ScriptRecord* Prev;
    ScriptRecord* Parent;     // the host's; never set by the mode
    ScriptRecord* FirstChild;
    uint32_t Index;           // position in the sorted ScriptList
    uint32_t Pad32a;
    char* Path;               // the file as found
    char* FileName;           // without folder and ending
    char* Name;               // the same text; every look-up and message uses it
    char* ErrorText;          // the most severe stored error
    uint32_t Flags;
    uint32_t Pad32b;
    int64_t FileTime;         // modification time at the last parse; 0 unknown
    uint32_t AllCompiled;
    uint32_t Pad32c;
    ScriptModule* Module;     // NULL while not parsed
    QYMemoryStream* Stream;   // the text while a pass reads it
};
static_assert(sizeof(ScriptRecord) == 120);
static_assert(offsetof(ScriptRecord, Next) == offsetof(HostNode, Next));
static_assert(offsetof(ScriptRecord, Prev) == offsetof(HostNode, Prev));
static_assert(offsetof(ScriptRecord, Parent) == offsetof(HostNode, Parent));
static_assert(offsetof(ScriptRecord, FirstChild) == offsetof(HostNode, FirstChild));
static_assert(offsetof(ScriptRecord, Index) == 40);
static_assert(offsetof(ScriptRecord, Path) == 48);
static_assert(offsetof(ScriptRecord, FileName) == 56);
static_assert(offsetof(ScriptRecord, Name) == 64);
static_assert(offsetof(ScriptRecord, ErrorText) == 72);
static_assert(offsetof(ScriptRecord, Flags) == 80);
static_assert(offsetof(ScriptRecord, FileTime) == 88);
static_assert(offsetof(ScriptRecord, AllCompiled) == 96);
static_assert(offsetof(ScriptRecord, Module) == 104);
static_assert(offsetof(ScriptRecord, Stream) == 112);

// Every record of the chain sorted by Name (unsigned bytes); Items[i]->Index == i.
struct ScriptList {
    int32_t Count;
    uint32_t Pad32;
    ScriptRecord** Items;
};
static_assert(sizeof(ScriptList) == 16);
static_assert(offsetof(ScriptList, Items) == 8);

// One entry of a script's sorted define index; the strings belong to a
// define record (of the script or of an include file).
struct DefineIndexEntry {
    char* Name;
    char* Text;
};
static_assert(sizeof(DefineIndexEntry) == 16);

// ScriptFunction::Flags: low three bits the stored ErrorLevel.
constexpr uint32_t SCRIPT_FUNCTION_ERROR_MASK = 7;
constexpr uint32_t ScriptFunctionCompiled = 0x100;
constexpr uint32_t ScriptFunctionFailed = 0x200;

// A code line's control block.
constexpr uint32_t CODE_LINE_SINGLE = 1;        // then-branch or body without braces
constexpr uint32_t CODE_LINE_IF = 2;
constexpr uint32_t CODE_LINE_HAS_ELSE = 4;
constexpr uint32_t CODE_LINE_BREAK = 8;
constexpr uint32_t CODE_LINE_WHILE = 16;
constexpr uint32_t CODE_LINE_SINGLE_ELSE = 32;  // else branch without braces
constexpr uint32_t CODE_LINE_RETURN = 64;

struct CodeLineControl {
    uint32_t Flags;
    int32_t Index;         // creation order within one compilation; -1 the function's root
    Variable* ElseFirst;   // first line of the else branch
    Variable* Goto;        // break lines: the while line they leave
};
static_assert(sizeof(CodeLineControl) == 24);
static_assert(offsetof(CodeLineControl, ElseFirst) == 8);
static_assert(offsetof(CodeLineControl, Goto) == 16);

// One function of a script: an element of its module's Functions array.
struct ScriptFunction {
    uint16_t Tag;          // TAG_SCRIPT_FUNCTION
    uint16_t Pad16[3];
    ScriptRecord* Owner;
    char* Name;
    uint32_t ReturnType;
    uint32_t Flags;
    uint32_t BodyPosition;  // stream position just after the body's '{'
    uint32_t HeaderLine;
    uint32_t BodyLine;      // line of the first statement inside the body
    uint32_t Pad32a;
    char* ErrorText;
    int32_t LocalCount;     // parameters included
    uint32_t Pad32b;
    Variable* Locals;       // sorted by Name at the body's '}'
    int32_t ParameterCount;
    uint32_t Pad32c;
    Variable** Parameters;  // into Locals, in parameter order
    Arg Result;             // the last call's value
    Variable Root;          // code lines: Root.Next is the body's first line
};
static_assert(offsetof(ScriptFunction, Owner) == 8);
static_assert(offsetof(ScriptFunction, Name) == 16);
static_assert(offsetof(ScriptFunction, ReturnType) == 24);
static_assert(offsetof(ScriptFunction, Flags) == 28);
static_assert(offsetof(ScriptFunction, BodyPosition) == 32);
static_assert(offsetof(ScriptFunction, HeaderLine) == 36);
static_assert(offsetof(ScriptFunction, BodyLine) == 40);
static_assert(offsetof(ScriptFunction, ErrorText) == 48);
static_assert(offsetof(ScriptFunction, LocalCount) == 56);
static_assert(offsetof(ScriptFunction, Locals) == 64);
static_assert(offsetof(ScriptFunction, ParameterCount) == 72);
static_assert(offsetof(ScriptFunction, Parameters) == 80);
static_assert(offsetof(ScriptFunction, Result) == 88);
static_assert(offsetof(ScriptFunction, Root) == 168);
static_assert(sizeof(ScriptFunction) == 1240);

// A parsed script.
struct ScriptModule {
    int32_t DefineIndexCount;
    uint32_t Pad32a;
    DefineIndexEntry* DefineIndex;
    int32_t DefineCount;
    uint32_t Pad32b;
    Variable* Defines;      // Name, and the replacement text in Expression
    int32_t GlobalCount;
    uint32_t Pad32c;
    Variable* Globals;      // sorted by Name after the first pass
    int32_t FunctionCount;
    uint32_t Pad32d;
    ScriptFunction* Functions;  // sorted by Name after the second pass
};
static_assert(sizeof(ScriptModule) == 64);
static_assert(offsetof(ScriptModule, DefineIndex) == 8);
static_assert(offsetof(ScriptModule, Defines) == 24);
static_assert(offsetof(ScriptModule, Globals) == 40);
static_assert(offsetof(ScriptModule, Functions) == 56);

// A script array's descriptor; the value node of an array variable owns
// one (and its Data).
struct ScriptArray {
    uint32_t Type;          // element type code
    uint32_t Total;         // elements; 0 without storage
    uint32_t ElementSize;
    uint32_t Dims[3];       // 0 beyond DimCount
    uint32_t Strides[3];    // bytes per index step; the last used one is ElementSize
    uint32_t Pad32;
    uint8_t* Data;          // Total x ElementSize bytes, or NULL
    uint8_t* Cursor;        // the element written or read next
    uint16_t DimCount;      // 1 to 3
    uint16_t Pad16[3];
};
static_assert(sizeof(ScriptArray) == 64);
static_assert(offsetof(ScriptArray, Dims) == 12);
static_assert(offsetof(ScriptArray, Strides) == 24);
static_assert(offsetof(ScriptArray, Data) == 40);
static_assert(offsetof(ScriptArray, Cursor) == 48);
static_assert(offsetof(ScriptArray, DimCount) == 56);
