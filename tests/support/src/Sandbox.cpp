#include <TestSupport/Files.h>
#include <TestSupport/Sandbox.h>

#include <vnregistry.h>

#include <cstdlib>
#include <sys/stat.h>

namespace TestSupport {

Sandbox::Sandbox(MachineRegistry machine)
{
    for (const std::filesystem::path& folder : { Home(), DataHome(), RuntimeDir() })
        std::filesystem::create_directories(folder);
    // The runtime folder is the user's alone, as the session manager makes it.
    chmod(RuntimeDir().c_str(), 0700);

    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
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
    // The folder goes after this, with the member that holds it.
    vn::win32::ResetRegistryForTests();
}

void Sandbox::WriteMachineRegistry(const std::string& text) const
{
    WriteFileBytes(MachineRegistryFile(), text);
    vn::win32::ResetRegistryForTests();
}

} // namespace TestSupport
