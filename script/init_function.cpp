// InitFunction: the mode's function group "TarnexFuncs", registered through
// the host's registration calls in a fixed order, then added to the
// host-function table so that expressions can call the functions at once.
#include <cstring>
#include <initializer_list>
#include "expr/hostfunc.h"
#include "files/published.h"
#include "host/function_registration.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/shell.h"
#include "script/callable.h"

namespace {

constexpr const char kGroupName[] = "TarnexFuncs";
constexpr float kGroupValue = 0.1f;
constexpr uint32_t kScriptsOnly = 4;

struct TypedArgument {
    uint32_t Type;
    const char* Name;  // NULL: registered without a name
};

// One registration: the calls it makes, in the order they are made.
struct Registration {
    const char* Name;
    HostFunctionEntry Entry;
    bool Begin;           // BeginFunction first
    bool Framework;       // the qyFunction* forms
    const char* Text;
    bool SetFlags;
    uint32_t Flags;
    std::initializer_list<TypedArgument> Arguments;
    uint32_t Return;      // 0: none set (the Framework form always gives one)
};

const Registration kRegistrations[] = {
    {"LoadScene", LoadScene, true, false, "Load a scene.  (filename,flag) flag=REPLACE or APPEND", false, 0,
     {{QY_ARG_STRING, nullptr}, {QY_ARG_STRING, nullptr}}, 0},
    {"SaveScene", SaveScene, false, false, "Save a scene.  (filename)", false, 0, {{QY_ARG_STRING, nullptr}}, 0},
    {"search", search, false, false, "Search for any objects with the input string, and select them", false, 0,
     {{QY_ARG_STRING, nullptr}}, 0},
    {"ArrayAlloc", ArrayAlloc, true, false, "Allocate an array of SIZE members.  Scripts only.", true,
     kScriptsOnly, {{QY_ARG_GLOBAL, nullptr}, {QY_ARG_INT, nullptr}}, QY_ARG_INT},
    {"ArrayRealloc", ArrayRealloc, false, false, "Reallocate an array of SIZE members.  Scripts only.",
     true, kScriptsOnly, {{QY_ARG_GLOBAL, nullptr}, {QY_ARG_INT, nullptr}}, QY_ARG_INT},
    {"ArrayFree", ArrayFree, false, false, "Free an allocated array.  Scripts only.", true, kScriptsOnly,
     {{QY_ARG_GLOBAL, nullptr}}, QY_ARG_INT},
    {"ArrayClear", ArrayClear, false, false,
     "Clear an allocated array.  Sets each array entry to zero.  Scripts only.", true, kScriptsOnly,
     {{QY_ARG_GLOBAL, nullptr}}, QY_ARG_INT},
    {"ObjectCreateInstance", ObjectCreateInstance, false, true, "Creates an instance of the given master object.",
     false, 0, {{QY_ARG_OBJECT, "master object"}, {QY_ARG_INT, "Flags"}}, QY_ARG_OBJECT},
};

// The plain-named calls of one registration.
void RegisterPlain(FunctionGroup* group, const Registration& r) {
    if (r.Begin && BeginFunction) BeginFunction();
    if (FunctionDescription) FunctionDescription(r.Text);
    if (r.SetFlags && FunctionFlags) FunctionFlags(r.Flags);
    for (const TypedArgument& a : r.Arguments)
        if (ArgType) ArgType(a.Type);
    if (r.Return && ReturnType) ReturnType(r.Return);
    if (PublishFunction) PublishFunction(group, r.Entry, r.Name);
}

// The framework's calls of one registration: the publish's result.
int64_t RegisterFramework(FunctionGroup* group, const Registration& r) {
    if (qyFunctionDescription) qyFunctionDescription(0, 0, r.Text);
    for (const TypedArgument& a : r.Arguments)
        if (qyFunctionArg) qyFunctionArg(a.Type, a.Name, 0, 0);
    return qyFunctionPublish ? qyFunctionPublish(group, r.Entry, r.Name, r.Return, 0) : 0;
}

}  // namespace

int64_t InitFunction(HostInterface* host, FunctionGroup* group) {
    if (host) gHost = host;
    BindHostFunctions();
    ForgetSceneLoader();
    if (!group) return 0;
    std::memcpy(group->Name, kGroupName, sizeof kGroupName);
    group->Value = kGroupValue;
    group->Callback = WriteBinaryMotion;
    int64_t result = 0;
    for (const Registration& r : kRegistrations) {
        if (r.Framework) result = RegisterFramework(group, r);
        else RegisterPlain(group, r);
    }
    // The host built its function table before this group existed: the
    // functions would never be callable otherwise.
    ExtendHostFunctionTable(group);
    return result;
}
