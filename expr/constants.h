// The 56 named constants (mathematical and physical values under names that
// begin with '_'), searched before the host's own variables.
#pragma once
#include <cstdint>
#include "host/variable.h"

constexpr int32_t NAMED_CONSTANT_COUNT = 56;

// Builds the list (start-up) / frees it (shutdown).
void CreateNamedConstants();
void FreeNamedConstants();
// Appends one constant at the next position.
void AddNamedConstant(const char* name, double value);
// The list (Count 0 and no Items before start-up).
const VariableList* NamedConstantList();
// 1 when the variable is one of the named constants.
int IsNamedConstant(const Variable* variable);
