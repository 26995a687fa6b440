/*
 * Creates a uniquely named folder under the system's temporary folder for the lifetime of one
 * object, and removes it with its contents when the object goes.
 */
#include <TestSupport/TempFolder.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace TestSupport {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vntest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder: " + std::string(std::strerror(errno)));
    m_root = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code to fill, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

} // namespace TestSupport
