// The resource compiler as a library: a script in, sorted resources out.
// vnrc (main.cpp) and the tests both use it.
#pragma once

#include "Diagnostic.h"
#include "FileSystem.h"
#include "Resource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vnrc {

struct CompileOptions {
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines; // -D name=value
    uint16_t defaultLanguage { 0x0409 };                        // until a LANGUAGE statement
};

struct CompileResult {
    std::vector<Resource> resources; // in ResourceOrder
    std::vector<std::string> dependencies; // scripts, headers and data files read
};

// Throws CompileError at the first error.
CompileResult CompileScript(FileSystem &fs, const std::string &scriptPath, const CompileOptions &options);

} // namespace Vnrc
