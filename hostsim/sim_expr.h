// The stand-in host's expression services: function groups, expression
// variables (the VariableRoot tree, re-listed in SortedVariables through the
// mode's CreateVariableList after every change), effects and shader objects.
#pragma once
#include <string>
#include <vector>
#include "hostsim/sim_host.h"

struct Variable;
struct HostItem;
struct ObjectRecord;

namespace sim {

// A new expression variable under parent (NULL: a root variable, appended
// to the VariableRoot chain); SortedVariables is rebuilt.
Variable* AddExpressionVariable(Host& host, const std::string& name, const std::string& expression,
                                Variable* parent = nullptr);
void RenameExpressionVariable(Host& host, Variable* variable, const std::string& name);
// Replaces a variable's expression text (the mode is not told).
void SetVariableExpression(Variable* variable, const std::string& expression);
// Rebuilds SortedVariables through the mode's published CreateVariableList.
void RelistVariables(Host& host);

// A top-level item of the scene with custom channel names.
ObjectRecord* AddSceneItem(Host& host, const std::string& name, const std::vector<std::string>& channels = {});
struct ShaderEntry {
    std::string name;
    uint32_t kind;  // ShaderDataKind
};
// A shader object (on the ShaderObjectList) with inputs and outputs.
// (Effects: sim::scene::AddEffect.)
ObjectRecord* AddShaderObject(Host& host, const std::string& name, const std::vector<ShaderEntry>& inputs,
                              const std::vector<ShaderEntry>& outputs);

// Compiles text as a new expression variable through the mode (expression
// event 0x80); the lines `hostsim compile` prints.
std::vector<std::string> CompileReport(Host& host, const std::string& text);

}  // namespace sim
