// The geometry releases the object records call.
#pragma once
#include "geometry/geometry.h"
