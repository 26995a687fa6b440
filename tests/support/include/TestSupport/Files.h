// Whole files in and out, byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// Empty when the file cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Makes the folders on the way.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace TestSupport
