// Declarations of the functions expr/published.inc names.
#pragma once
#include "expr/entry.h"
#include "expr/rename.h"
#include "expr/upkeep.h"
