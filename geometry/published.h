// Declarations of the functions geometry/published.inc names.
#pragma once
#include "geometry/geometry.h"
