// Declarations of the functions script/published.inc names.
#pragma once
#include "script/manager.h"
