// Makes sure that the MPEG encoder and multiplexer filters the MPEG export
// needs can be created, registering a filter file from the given folder with
// the registration tool found there when its filter cannot be.
#pragma once

#include <windef.h>

namespace QuarnAV {

// True when all seven filters can be created (afterwards).
bool RegisterFilters(LPCWSTR folder);

} // namespace QuarnAV
