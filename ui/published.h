// Declarations of the functions ui/published.inc names.
#pragma once
