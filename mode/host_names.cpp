// Definitions of the bound-name pointers and the binders' name tables.
#include "mode/host_names.h"
#include "mode/host_binding.h"

#include "mode/host_names_reset.inc"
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
// The first pass over the list defines the storage. The other kinds are aliases of HOST_FN or
// HOST_VAR, so a name gets one pointer set to nullptr whatever its kind.
#define HOST_FN(ret, name, args) ret(*name) args = nullptr;
#define HOST_VAR(type, name) type* name = nullptr;
#define PLATFORM_FN HOST_FN
#define PLATFORM_VAR HOST_VAR
#define GUI_FN HOST_FN
#define GUI_VAR HOST_VAR
#define SCENE_OP HOST_FN
#define MENU_FN HOST_FN
#define LAZY_FN HOST_FN
#define SCENE_VAR HOST_VAR
#include "mode/host_names_list.inc"

// One table entry: the identifier turned into text, and the address of its pointer for the binder
// to fill. SLOT(UpdateQYInterface) gives {"UpdateQYInterface", address of UpdateQYInterface} and a
// trailing comma, so entries can follow each other.
#define SLOT(name) {#name, reinterpret_cast<void**>(&name)},

#include "mode/host_names_reset.inc"
#undef HOST_FN
#undef HOST_VAR
#define HOST_FN(ret, name, args) SLOT(name)
#define HOST_VAR(type, name) SLOT(name)
// The list is expanded again, now with the two host kinds making entries. The null pair closes the
// table, since callers pass no count.
const BoundName kHostNames[] = {
#include "mode/host_names_list.inc"
    {nullptr, nullptr}};

#include "mode/host_names_reset.inc"
#undef PLATFORM_FN
#undef PLATFORM_VAR
#define PLATFORM_FN(ret, name, args) SLOT(name)
#define PLATFORM_VAR(type, name) SLOT(name)
const BoundName kPlatformNames[] = {
#include "mode/host_names_list.inc"
    {nullptr, nullptr}};

#include "mode/host_names_reset.inc"
#undef GUI_FN
#undef GUI_VAR
#define GUI_FN(ret, name, args) SLOT(name)
#define GUI_VAR(type, name) SLOT(name)
const BoundName kGuiNames[] = {
#include "mode/host_names_list.inc"
    {nullptr, nullptr}};

#include "mode/host_names_reset.inc"
#undef SCENE_OP
#undef SCENE_VAR
#define SCENE_OP(ret, name, args) SLOT(name)
#define SCENE_VAR(type, name) SLOT(name)
// Functions and variables share this table because SLOT stores both as a void** to the pointer.
const BoundName kSceneOpNames[] = {
#include "mode/host_names_list.inc"
    {nullptr, nullptr}};

#include "mode/host_names_reset.inc"
#undef MENU_FN
#define MENU_FN(ret, name, args) SLOT(name)
const BoundName kMenuNames[] = {
#include "mode/host_names_list.inc"
    {nullptr, nullptr}};

#include "mode/host_names_reset.inc"
#undef LAZY_FN
#define LAZY_FN(ret, name, args) SLOT(name)
const BoundName kLazyNames[] = {
#include "mode/host_names_list.inc"
    {nullptr, nullptr}};
