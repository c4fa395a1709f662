// Declarations of the functions files/published.inc names.
#pragma once
// Import and export servers.
#include "files/servers.h"
