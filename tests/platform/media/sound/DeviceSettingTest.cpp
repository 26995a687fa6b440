// Which sound devices the calls use: the environment decides, else the user's
// registry value.
#include "SoundTestSupport.h"

#include <TestSupport/Sandbox.h>

#include <cstdlib>
#include <string>

namespace {

// Writes one string value under the user's media key, with its terminating null counted in or left
// out.
void SetValue(const wchar_t *name, const std::wstring &text, bool terminated)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Media", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // "synthetic" is stored as 10 characters with its terminator and as 9 without. c_str() has the
    // null in both cases, so the longer count stays within the string.
    const DWORD bytes = DWORD((text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(DeviceSetting, TheEnvironmentDecidesElseTheUsersRegistryValue)
{
    TestSupport::Sandbox sandbox;
    const struct {
        const char *what;
        const char *environment;  // VN_MEDIA_DEVICES; null when unset
        const wchar_t *devices;
        bool terminated;
        const wchar_t *pcm;
        UINT expected;  // the null device is always there; a missing PCM is none
    } cases[] = {
        { "registry: synthetic", nullptr, L"Synthetic", true, L"vn_no_such_pcm", 1 },
        { "registry text without its terminator", nullptr, L"synthetic", false, L"vn_no_such_pcm", 1 },
        { "registry: the system's, a PCM that opens", nullptr, L"system", true, L"null", 1 },
        { "registry: the system's, a missing PCM", nullptr, L"system", true, L"vn_no_such_pcm", 0 },
        { "environment before registry", "synthetic", L"system", true, L"vn_no_such_pcm", 1 },
        { "environment says the system's", "system", L"synthetic", true, L"vn_no_such_pcm", 0 },
        { "an empty variable says nothing", "", L"synthetic", true, L"vn_no_such_pcm", 1 },
    };
    // Cleared so that the PCM name comes from the registry value each case writes.
    unsetenv("VN_SOUND_PCM");
    for (const auto &c : cases) {
        if (c.environment) setenv("VN_MEDIA_DEVICES", c.environment, 1);
        else unsetenv("VN_MEDIA_DEVICES");
        // Both values are written again on each pass, so no case inherits the one before.
        SetValue(L"Devices", c.devices, c.terminated);
        SetValue(L"SoundPcm", c.pcm, true);
        // The count tells which setting won: with the environment at "synthetic" and the registry
        // at "system" with a missing PCM, 1 means the environment decided and 0 would mean the
        // registry did.
        EXPECT_EQ(waveOutGetNumDevs(), c.expected) << c.what;
    }
    // The environment belongs to the whole process, so it is cleared for the tests that follow.
    unsetenv("VN_MEDIA_DEVICES");
}

} // namespace
