// The host's configuration file: one module-data block per mode and
// extension, collected from and handed back to their owners.
#pragma once
#include <cstdint>

int32_t SaveConfig(const char* path);
int32_t LoadConfig(const char* path);
