// A private world for one test or one suite: its own home, per-user data,
// configuration, cache and runtime folders and its own registry files, in a fresh
// temporary folder. Tests that run side by side each have their own.
#pragma once

#include <TestSupport/TempFolder.h>

#include <filesystem>
#include <string>

namespace TestSupport {

class Sandbox
{
public:
    // Where HKEY_LOCAL_MACHINE comes from: a file of the sandbox (missing
    // until WriteMachineRegistry), or the installation's own, found beside
    // the program.
    enum class MachineRegistry { Private, Installed };

    // Makes the folders, points the environment at them and has the registry
    // read its locations again. Throws std::runtime_error when no folder can
    // be made.
    explicit Sandbox(MachineRegistry machine = MachineRegistry::Private);
    // Forgets the registry's state and removes the folder. The environment
    // keeps naming the sandbox, so that nothing after it reaches the real
    // user's files.
    ~Sandbox();

    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return m_folder.Root(); }
    std::filesystem::path Home() const { return Root() / "home"; }
    std::filesystem::path DataHome() const { return Root() / "data"; }
    std::filesystem::path ConfigHome() const { return Root() / "config"; }
    std::filesystem::path CacheHome() const { return Root() / "cache"; }
    std::filesystem::path RuntimeDir() const { return Root() / "runtime"; }
    // The user's registry files; the registry makes the folder when it first
    // writes.
    std::filesystem::path RegistryFolder() const { return Root() / "registry"; }
    std::filesystem::path UserRegistryFile() const { return RegistryFolder() / "HKCU.reg"; }
    std::filesystem::path MachineRegistryFile() const { return Root() / "install" / "HKLM.reg"; }

    // The installation's registry text, as an installer seeds it.
    void WriteMachineRegistry(const std::string& text) const;

private:
    TempFolder m_folder;
};

} // namespace TestSupport
