// Declarations of the functions script/published.inc names.
#pragma once
#include "script/executor.h"
#include "script/manager.h"
