// Declarations of the functions expr/published.inc names.
#pragma once
// Expression compiler: tokenizer and variable lists.
#include "expr/tokenize.h"
#include "expr/varlist.h"
#include "expr/entry.h"
#include "expr/rename.h"
#include "expr/upkeep.h"
