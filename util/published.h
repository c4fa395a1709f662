// Declarations of the functions util/published.inc names.
#pragma once
