// A fixture that gives each test a sandbox of its own (see Sandbox.h), made
// before the test and removed after it.
#pragma once

#include <TestSupport/Files.h>
#include <TestSupport/Sandbox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

class SandboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sandbox = std::make_unique<Sandbox>(m_machineRegistry);
        m_root = m_sandbox->Root();
    }

    void TearDown() override { m_sandbox.reset(); }

    const Sandbox& GetSandbox() const { return *m_sandbox; }

    static std::string ReadText(const std::filesystem::path& path) { return ReadFileBytes(path); }
    static void WriteText(const std::filesystem::path& path, const std::string& text) { WriteFileBytes(path, text); }

    // Set before SetUp to start the program with its installation's registry.
    Sandbox::MachineRegistry m_machineRegistry { Sandbox::MachineRegistry::Private };
    std::filesystem::path m_root;

private:
    std::unique_ptr<Sandbox> m_sandbox;
};

} // namespace TestSupport
