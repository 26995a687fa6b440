// A private registry for each test, in a sandbox of its own: its own user
// folder and installation file. Helpers write and read values as the
// program's settings code does.
#pragma once
#include <windows.h>
#include <vnregistry.h>
#include <TestSupport/SandboxTest.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class RegistryTestBase : public TestSupport::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        m_userFolder = GetSandbox().RegistryFolder();
        m_installFile = GetSandbox().MachineRegistryFile();
    }

    std::filesystem::path UserFile() const { return m_userFolder / "HKCU.reg"; }
    std::filesystem::path MachineCopyFile() const { return m_userFolder / "HKLM.reg"; }
    std::filesystem::path UserJournal() const { return m_userFolder / "HKCU.reg.journal"; }
    // Everything written of the user's hive: the file and its journal.
    std::string UserText() const { return ReadText(UserFile()) + ReadText(UserJournal()); }
    std::filesystem::path InstallFile() const { return m_installFile; }

    std::vector<std::filesystem::path> UserFolderEntries(const std::string &prefix) const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(m_userFolder, ignored))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    static HKEY Create(HKEY base, const wchar_t *path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(base, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }

    static LONG SetString(HKEY key, const wchar_t *name, const std::wstring &text, DWORD type = REG_SZ)
    {
        return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    static LONG SetDword(HKEY key, const wchar_t *name, DWORD value)
    {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    }

    // The text of a string value, or the error as "#<code>".
    static std::wstring GetString(HKEY base, const wchar_t *path, const wchar_t *name)
    {
        HKEY key;
        LONG error = RegOpenKeyExW(base, path, 0, KEY_READ, &key);
        if (error != ERROR_SUCCESS)
            return L"#" + std::to_wstring(error);
        wchar_t buffer[256] = {};
        DWORD size = sizeof buffer, type = 0;
        error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
        RegCloseKey(key);
        if (error != ERROR_SUCCESS)
            return L"#" + std::to_wstring(error);
        return buffer;
    }

    static DWORD GetDword(HKEY base, const wchar_t *path, const wchar_t *name, DWORD fallback = 0xDEADBEEF)
    {
        HKEY key;
        if (RegOpenKeyExW(base, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return fallback;
        DWORD value = 0, size = sizeof value, type = 0;
        const LONG error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size);
        RegCloseKey(key);
        return error == ERROR_SUCCESS && type == REG_DWORD ? value : fallback;
    }

    // Runs body in a forked process with a registry of its own; its return
    // value is the child's exit status (-1 if it did not exit normally).
    template <typename Body>
    static int InChildProcess(Body body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            vn::win32::ResetRegistryForTests();
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path m_userFolder;
    std::filesystem::path m_installFile;
};
