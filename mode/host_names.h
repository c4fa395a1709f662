// The mode's process-wide pointers to host names, one per name, NULL until
// bound. Each folder lists the names it uses in its own host_names.inc:
//   HOST_FN(ret, Name, (args))      bound by BindHostFunctions
//   HOST_VAR(type, Name)            a host variable (pointer to its storage)
//   PLATFORM_FN(ret, Name, (args))  bound by BindPlatformFunctions
//   GUI_FN(ret, Name, (args)), GUI_VAR(type, Name)   bound by BindGuiFunctions
//   SCENE_OP(ret, Name, (args))     bound at mode message 2
//   SCENE_VAR(type, Name)           a host variable bound at mode message 2
//   MENU_FN(ret, Name, (args))      bound at mode message 4
//   LAZY_FN(ret, Name, (args))      bound where it is used
// The order of the files below is the binding order.
#pragma once
#include <cstdint>
#include "host/host_interface.h"
#include "host/panel.h"


// Hidden, as every name of the mode but its exports: read directly, not
// through the symbol table (the expression path reads some every call).
#define HOST_NAME extern __attribute__((visibility("hidden")))
#define HOST_FN(ret, name, args) HOST_NAME ret(*name) args;
#define HOST_VAR(type, name) HOST_NAME type* name;
#define PLATFORM_FN(ret, name, args) HOST_NAME ret(*name) args;
#define PLATFORM_VAR(type, name) HOST_NAME type* name;
#define GUI_FN(ret, name, args) HOST_NAME ret(*name) args;
#define GUI_VAR(type, name) HOST_NAME type* name;
#define SCENE_OP(ret, name, args) HOST_NAME ret(*name) args;
#define MENU_FN(ret, name, args) HOST_NAME ret(*name) args;
#define LAZY_FN(ret, name, args) HOST_NAME ret(*name) args;
#define SCENE_VAR(type, name) HOST_NAME type* name;
#include "mode/host_names_list.inc"
#undef HOST_FN
#undef HOST_VAR
#undef PLATFORM_FN
#undef PLATFORM_VAR
#undef GUI_FN
#undef GUI_VAR
#undef SCENE_OP
#undef MENU_FN
#undef LAZY_FN
#undef SCENE_VAR
#undef HOST_NAME
