// Declarations of the functions mode/published.inc names.
#pragma once
