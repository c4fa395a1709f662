// Declarations of the functions objects/published.inc names.
#pragma once
#include "objects/objects.h"
