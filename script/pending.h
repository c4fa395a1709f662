// The script services the expression engine calls: compiling a function's
// body on request and running a function (ComputeScript). The expression
// files reach them through this header.
#pragma once
#include "script/body.h"
#include "script/executor.h"
#include "script/services.h"
