// Panel, menu and recent-file services the mode shell calls. They do
// nothing until the user-interface code fills them in.
#pragma once
#include <cstdint>

struct ObjectRecord;

// The panel's control table (51 handles), made when the panel is first
// built; NULL until then and after shutdown.
extern void** FilePanelControls;
constexpr int FILE_PANEL_NAME_FIELD = 11;

// The interface-create callback of the descriptor: builds the mode panel.
void InterfaceCreate();
// Builds the File menu (after the commands exist); 0.
int64_t BuildFileMenu();
// An instance of the master object after it in the scene (the script
// function ObjectCreateInstance); NULL until the item tools make one.
ObjectRecord* CreateInstanceObject(ObjectRecord* master);
