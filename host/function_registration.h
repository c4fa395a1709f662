// The host's function-registration services: a module describes one
// function at a time (its text, argument types, flags and return type) and
// publishes it into a function group, which appends a 160-byte
// HostFunction record to the group's Functions. A publish clears the
// description; the return type is DOUBLE unless one was set.
#pragma once
#include <cstdint>
#include "host/host_function.h"

// A description holds at most this many argument types.
constexpr int32_t FUNCTION_REGISTRATION_MAX_ARGS = 256;

// The plain-named forms.
using BeginFunctionFn = int64_t (*)();
using FunctionDescriptionFn = int64_t (*)(const char* text);
using ArgTypeFn = int64_t (*)(int64_t type);
using FunctionFlagsFn = int64_t (*)(int64_t flags);
using ReturnTypeFn = int64_t (*)(int64_t type);
// 1 published; 0 for a NULL group, entry or name, or too many types.
using PublishFunctionFn = int64_t (*)(FunctionGroup* group, HostFunctionEntry entry, const char* name);

// The framework forms: (0, 0, text); (type, argument name, 0, 0);
// (group, entry, name, return type, 0).
using QyFunctionDescriptionFn = int64_t (*)(int64_t zero, int64_t zero2, const char* text);
using QyFunctionArgFn = int64_t (*)(int64_t type, const char* name, int64_t zero, int64_t zero2);
using QyFunctionPublishFn = int64_t (*)(FunctionGroup* group, HostFunctionEntry entry, const char* name,
                                        int64_t returnType, int64_t zero);
