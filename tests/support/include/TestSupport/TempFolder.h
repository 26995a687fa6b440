// A fresh folder of its own under the temporary folder, removed with all it
// holds when it goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace TestSupport {

class TempFolder
{
public:
    // Throws std::runtime_error when no folder can be made.
    TempFolder();
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    // The native path of a name in it.
    std::string Native(std::string_view name) const { return m_root.string() + "/" + std::string(name); }

private:
    std::filesystem::path m_root;
};

} // namespace TestSupport
