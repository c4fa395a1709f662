// Declarations of the functions expr/published.inc names.
#pragma once
