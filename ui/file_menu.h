// The mode's entries in the host's File menu.
#pragma once
#include <cstdint>

// Builds the entries (once the menu functions and File commands exist); 0.
int64_t BuildFileMenu();
