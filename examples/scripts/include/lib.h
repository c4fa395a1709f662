//#corvanescript
// Defines shared by the example scripts (#include "lib.h").
#define SCALE 1.5
#define LIMIT 10
