// Declarations of the functions mode/published.inc names.
#pragma once
#include "mode/info_history.h"
