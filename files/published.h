// Declarations of the functions files/published.inc names.
#pragma once
