// The published binary motion writer: an empty entry, kept for the modules
// that look it up by name (it is also the script function group's callback).
#include "files/published.h"

void WriteBinaryMotion() {}
