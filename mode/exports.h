// The library exports exactly InitMode, fglob and InitFunction; everything
// else is hidden and reached through the descriptor and the published names.
#pragma once
#define FILEMODE_EXPORT extern "C" __attribute__((visibility("default")))
