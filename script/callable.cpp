// The eight functions of the group "TarnexFuncs".
#include "script/callable.h"
#include <cstring>
#include <string>
#include "expr/eval_support.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_names.h"
#include "objects/objects.h"
#include "script/arrays.h"
#include "ui/panel.h"
#include "util/text.h"

namespace {

constexpr const char kProgramPrefix[] = "_program_";
constexpr size_t kProgramPrefixLength = sizeof kProgramPrefix - 1;
// The interface parts a loaded scene changes.
constexpr uint64_t kLoadRefresh = 0x18C020;

// The host's scene reader is bound at the first load of a run.
bool gSceneLoaderBound = false;

// The packed arguments: each at the offset its type's size and alignment give.
template <class T>
T Argument(const void* packed, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(packed) + offset, sizeof v);
    return v;
}

void WriteDouble(Arg* result, double v) {
    if (!result) return;
    result->Type = QY_ARG_DOUBLE;
    ValueSet<double>(ArgValueBytes(*result), v);
}

void WriteInt(Arg* result, int32_t v) {
    if (!result) return;
    result->Type = QY_ARG_INT;
    ValueSet<int32_t>(ArgValueBytes(*result), v);
}

// Load modes: replace the scene, or append to it.
int64_t LoadMode(const char* flag) {
    if (!flag || std::strncmp(flag, "REPLACE", 7) == 0) return 1;
    return std::strncmp(flag, "APPEND", 6) == 0 ? 2 : 1;
}

// The file a script names: "_program_" at its start stands for the
// application folder, with '\' read as '/' in the rest. Empty when longer
// than a path buffer holds.
std::string ScenePath(const char* filename) {
    std::string path;
    if (std::strncmp(filename, kProgramPrefix, kProgramPrefixLength) == 0) {
        const char* rest = filename + kProgramPrefixLength;
        if (*rest == '\\' || *rest == '/') ++rest;
        path = gHost ? gHost->ApplicationDirectory : "";
        for (; *rest; ++rest) path += *rest == '\\' ? '/' : *rest;
    } else {
        path = filename;
    }
    return path.size() < kTextBufferSize ? path : std::string();
}

// An array storage operation on a script variable: nothing to do (1, the
// result untouched), not an array (0), or the operation's outcome.
int32_t ArrayOperation(Arg* result, Variable* variable, bool skip, int (*operation)(Variable*, int64_t),
                       int64_t size) {
    if (!variable || skip || !variable->Root) return 1;
    if (variable->Root->Kind != QY_ARG_ARRAY) return 0;
    int32_t r = operation(variable, size) ? 1 : 0;
    WriteInt(result, r);
    return r;
}

int FreeArray(Variable* variable, int64_t) { return ScriptArrayFree(variable); }

}  // namespace

void ForgetSceneLoader() { gSceneLoaderBound = false; }

int32_t LoadScene(Arg* result, void* packed) {
    if (!packed) return 0;
    const char* filename = Argument<const char*>(packed, 0);
    const char* flag = Argument<const char*>(packed, 8);
    if (!gSceneLoaderBound || !SceneLoadCorvane) {
        BindLazyName("SceneLoadCorvane");
        gSceneLoaderBound = true;
    }
    if (!SceneLoadCorvane || !filename) return 0;
    const int64_t mode = LoadMode(flag);
    const std::string path = ScenePath(filename);
    if (path.empty()) return 0;
    const int32_t history = iLoad_History ? *iLoad_History : 0;
    if (iLoad_History) *iLoad_History = 0;
    int64_t r = SceneLoadCorvane(path.c_str(), static_cast<uint64_t>(mode), 0);
    if (iLoad_History) *iLoad_History = history;
    if (r && UpdateQYInterface) UpdateQYInterface(kLoadRefresh);
    WriteDouble(result, static_cast<double>(r));
    return r != 0;
}

int32_t SaveScene(Arg* result, void* packed) {
    const char* filename = packed ? Argument<const char*>(packed, 0) : nullptr;
    if (!filename || std::strlen(filename) >= kTextBufferSize || !SceneSaveOrvo) return 0;
    char path[kTextBufferSize];
    std::snprintf(path, sizeof path, "%s", filename);
    int64_t r = SceneSaveOrvo(path, 0, 0, 0);
    WriteDouble(result, static_cast<double>(r));
    return r != 0;
}

int32_t search(Arg* result, void* packed) {
    const char* text = packed ? Argument<const char*>(packed, 0) : nullptr;
    if (text) SelectItems(text, 0);
    WriteDouble(result, 1.0);
    return 1;
}

int32_t ArrayAlloc(Arg* result, void* packed) {
    if (!packed) return 0;
    int32_t size = Argument<int32_t>(packed, 8);
    return ArrayOperation(result, Argument<Variable*>(packed, 0), size < 1, ScriptArrayAlloc, size);
}

int32_t ArrayRealloc(Arg* result, void* packed) {
    if (!packed) return 0;
    int32_t size = Argument<int32_t>(packed, 8);
    return ArrayOperation(result, Argument<Variable*>(packed, 0), size < 1, ScriptArrayRealloc, size);
}

int32_t ArrayFree(Arg* result, void* packed) {
    if (!packed) return 0;
    return ArrayOperation(result, Argument<Variable*>(packed, 0), false, FreeArray, 0);
}

// Clearing an array frees its storage, exactly as ArrayFree does.
int32_t ArrayClear(Arg* result, void* packed) { return ArrayFree(result, packed); }

int32_t ObjectCreateInstance(Arg* result, void* packed) {
    if (!result || !packed) return 0;
    auto* master = Argument<ObjectRecord*>(packed, 0);
    (void)Argument<int32_t>(packed, 8);  // the flags are not used
    if (!master) return 0;
    ObjectRecord* item = CreateInstanceObject(master);
    result->Type = QY_ARG_OBJECT;
    ValueSet<void*>(ArgValueBytes(*result), item);
    return item != nullptr;
}
