// Stream-library services the mode shell calls at start-up. They do nothing
// until the stream bridge fills them in.
#pragma once

// Loads the stream library and binds its entry points by name.
void BindStreamLibrary();
