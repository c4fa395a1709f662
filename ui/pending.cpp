/*
 * Defines an empty handle table and callbacks that build nothing.
 */
#include "ui/pending.h"

void** FilePanelControls = nullptr;

void InterfaceCreate() {}
int64_t BuildFileMenu() { return 0; }
ObjectRecord* CreateInstanceObject(ObjectRecord*) { return nullptr; }
