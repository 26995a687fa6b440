#include <TestSupport/Files.h>
#include <TestSupport/Sandbox.h>

#include <vnregistry.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace TestSupport {

Sandbox::Sandbox(MachineRegistry machine)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vntest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder for the sandbox: " + std::string(std::strerror(errno)));
    m_root = pattern;
    for (const std::filesystem::path& folder : { Home(), DataHome(), RuntimeDir() })
        std::filesystem::create_directories(folder);
    // The runtime folder is the user's alone, as the session manager makes it.
    chmod(RuntimeDir().c_str(), 0700);

    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", RuntimeDir().c_str(), 1);
    setenv("VN_REGISTRY_DIR", RegistryFolder().c_str(), 1);
    if (machine == MachineRegistry::Private)
        setenv("VN_INSTALL_REGISTRY", MachineRegistryFile().c_str(), 1);
    else
        unsetenv("VN_INSTALL_REGISTRY");
    vn::win32::ResetRegistryForTests();
}

Sandbox::~Sandbox()
{
    vn::win32::ResetRegistryForTests();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void Sandbox::WriteMachineRegistry(const std::string& text) const
{
    WriteFileBytes(MachineRegistryFile(), text);
    vn::win32::ResetRegistryForTests();
}

} // namespace TestSupport
