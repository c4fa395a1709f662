// The address of a symbol the mode keeps to itself (it exports only its
// entry points), read from the symbol table of whichever loaded file holds
// it: the mode library the host loaded, or a test program that links the
// mode in. For hostsim's views of mode state the host has no other way to
// reach; NULL when no loaded file lists the name.
#pragma once
#include <string>

namespace sim {

void* ModeInternalSymbol(const std::string& name);

}  // namespace sim
