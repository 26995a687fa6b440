#include "DeviceSetting.h"

#include <vntext.h>
#include <winerror.h>
#include <winreg.h>

#include <cstdlib>
#include <strings.h>

namespace vn::sound {
namespace {

// The environment first, so that a test or a script decides for its own
// processes; then the user's setting.
std::string Setting(const char *variable, const wchar_t *valueName)
{
    if (const char *value = std::getenv(variable); value && *value)
        return value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Media", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    wchar_t text[256] = {};
    DWORD type = 0, size = sizeof text - sizeof(wchar_t);
    std::string result;
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        result = VnWideToUtf8(text);
    RegCloseKey(key);
    return result;
}

} // namespace

bool UseSyntheticDevices()
{
    return strcasecmp(Setting("VN_MEDIA_DEVICES", L"Devices").c_str(), "synthetic") == 0;
}

std::string SoundPcmName()
{
    std::string name = Setting("VN_SOUND_PCM", L"SoundPcm");
    return name.empty() ? "default" : name;
}

} // namespace vn::sound
