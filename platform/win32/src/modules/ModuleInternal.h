// What the resource functions need of the module records.
#pragma once

#include <windef.h>

namespace VnModules {

// The dynamic linker's record (struct link_map *) of a loaded module, or
// nullptr when hModule is not a module handle or its module is not loaded.
// NULL is the executable.
const void *LinkMapOf(HMODULE hModule, bool *validHandle = nullptr);
HMODULE ExecutableModule();

} // namespace VnModules
