// Writes compiled resources as a C++ source file. The file holds the bytes,
// a table of (type, name, language, data, size) and a static object that
// registers the table with the module it is linked into when that module is
// loaded (and withdraws it when it is unloaded). Everything is in an unnamed
// namespace, so any number of modules, or scripts in one module, never clash.
#pragma once

#include "Resource.h"

#include <string>
#include <vector>

namespace Vnrc {

// `tag` makes the inner namespace unique in unity builds; `source` is named
// in the file's header comment.
std::string EmitCpp(const std::vector<Resource> &resources, const std::string &tag, const std::string &source);

} // namespace Vnrc
