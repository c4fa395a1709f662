/*
 * Supplies a BindStreamLibrary with an empty body, so calling it binds nothing.
 */
#include "mode/pending.h"

void BindStreamLibrary() {}
