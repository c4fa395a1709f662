// Expression services the mode shell and the objects code call; all of them
// are built now, and the callers reach them through this header.
#pragma once
#include "expr/compile.h"
#include "expr/constants.h"
#include "expr/entry.h"
#include "expr/hostfunc.h"
#include "expr/upkeep.h"
#include "expr/varlist.h"
