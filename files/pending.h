// File services other work still has to build: they do nothing until then.
#pragma once
#include <cstdint>
#include <cstdio>
#include "files/commands.h"

// The mode's settings block of the configuration file.
#include "files/settings.h"

// The export callbacks of the File menu's server items and the File popup's
// export entries, and WriteMotion, live with the saves.
#include "files/saving.h"
