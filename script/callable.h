// The mode's functions that expressions and scripts call like the host's
// own (the group "TarnexFuncs"): loading and saving a scene, selecting items
// by name, making an instance of a master object, and the storage of script
// arrays. Each takes the caller's result and the packed argument block.
#pragma once
#include <cstdint>
#include "host/arg.h"
#include "host/host_function.h"
#include "host/host_interface.h"
#include "mode/exports.h"

int32_t LoadScene(Arg* result, void* packed);
int32_t SaveScene(Arg* result, void* packed);
int32_t search(Arg* result, void* packed);
int32_t ArrayAlloc(Arg* result, void* packed);
int32_t ArrayRealloc(Arg* result, void* packed);
int32_t ArrayFree(Arg* result, void* packed);
int32_t ArrayClear(Arg* result, void* packed);
int32_t ObjectCreateInstance(Arg* result, void* packed);

// The scene loader LoadScene binds at its first call; forgotten when the
// functions are registered again.
void ForgetSceneLoader();

// The exported entry point: names the group, registers the eight functions
// and makes them callable. The result of the last registration call.
FILEMODE_EXPORT int64_t InitFunction(HostInterface* host, FunctionGroup* group);
