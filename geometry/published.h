// Declarations of the functions geometry/published.inc names.
#pragma once
