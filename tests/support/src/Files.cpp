/*
 * Reads whole files into strings and writes strings out as whole files, through binary streams
 * that replace what a file held.
 */
#include <TestSupport/Files.h>

#include <fstream>
#include <sstream>

namespace TestSupport {

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare file name has no parent, so there is no folder to make.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace TestSupport
