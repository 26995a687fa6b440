/*
 * Reads the choices for media devices, their files and the encoder passes. The public functions go
 * through ReadSetting, which takes an environment variable first and a registry value of the
 * current user second, and they turn the text into a flag, a name, a path or a number. Nothing is
 * cached, so a changed setting counts from the next call. Missing and empty settings are treated
 * alike.
 */
#include "settings/MediaSettings.h"
#include <windows.h>
#include <vntext.h>
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace vn::media {
namespace {

// Only the value is lowered, so 'word' must be given in lower case. "Synthetic" matches, but a
// value with spaces around it does not.
bool IsWord(std::wstring value, const wchar_t *word)
{
    for (wchar_t &c : value) c = static_cast<wchar_t>(std::towlower(c));
    return value == word;
}

bool IsSynthetic(const std::wstring &value) { return IsWord(value, L"synthetic"); }

std::wstring EnvironmentText(const wchar_t *variable)
{
    // Asked for its size first; a value that changes in between is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD needed = GetEnvironmentVariableW(variable, nullptr, 0);
        // The size includes the terminator: 0 means not set and 1 means set but empty.
        if (needed <= 1) return {};
        std::wstring text(needed, L'\0');
        const DWORD length = GetEnvironmentVariableW(variable, text.data(), needed);
        // On success the length leaves out the terminator: "abc" needs 4 and returns 3. If the
        // value has grown, the call returns the new size with its terminator, which is not below
        // 'needed', and the loop tries again.
        if (length < needed) {
            text.resize(length);
            return text;
        }
    }
    return {};
}

std::wstring RegistryText(const wchar_t *valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Media", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::wstring text;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ && bytes > 0) {
        // Registry text may lack a terminator, so one extra element stays zero and is not offered
        // to the read: 10 bytes give 6 elements, of which 5 can be filled.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        // The type is checked again because the value may have changed since the first query; one
        // that has grown fails here and leaves the text empty.
        if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes) == ERROR_SUCCESS &&
            type == REG_SZ) {
            // Up to the bytes read or the first terminator, whichever comes first.
            const size_t chars = std::min<size_t>(bytes / sizeof(wchar_t), buffer.size() - 1);
            text.assign(buffer.data(), chars);
            text.resize(std::wcslen(text.c_str()));
        }
    }
    RegCloseKey(key);
    return text;
}

} // namespace

std::wstring ReadSetting(const wchar_t *variable, const wchar_t *valueName)
{
    std::wstring text = EnvironmentText(variable);
    // An empty variable does not hide the registry value; it falls through to it.
    return text.empty() ? RegistryText(valueName) : text;
}

bool UseSyntheticSoundDevices() { return IsSynthetic(ReadSetting(L"VN_MEDIA_DEVICES", L"Devices")); }

std::string SoundPcmName()
{
    const std::wstring name = ReadSetting(L"VN_SOUND_PCM", L"SoundPcm");
    return name.empty() ? "default" : VnWideToUtf8(name);
}

// Unlike SoundPcmName, this puts in no "default" when the setting is missing.
std::string CapturePcmName() { return VnWideToUtf8(ReadSetting(L"VN_SOUND_CAPTURE_PCM", L"SoundCapturePcm")); }

bool SyntheticDVDeviceEnabled() { return IsSynthetic(ReadSetting(L"VN_MEDIA_DV_DEVICE", L"DVDevice")); }

bool SyntheticCaptureDevicesEnabled()
{
    return IsSynthetic(ReadSetting(L"VN_MEDIA_CAPTURE_DEVICES", L"CaptureDevices"));
}

namespace {

// The setting's file, else the name in the temporary folder.
std::wstring FileSetting(const wchar_t *variable, const wchar_t *valueName, const wchar_t *tempName)
{
    std::wstring file = ReadSetting(variable, valueName);
    if (!file.empty()) return file;
    wchar_t folder[MAX_PATH] {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small, so
    // both cases fall back to /tmp/.
    std::wstring path = length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring(L"/tmp/");
    if (path.back() != L'/' && path.back() != L'\\') path += L'/';
    return path + tempName;
}

} // namespace

std::wstring SyntheticDVDeviceFile()
{
    return FileSetting(L"VN_MEDIA_DV_FILE", L"DVDeviceFile", L"synthetic-dv-device.dv");
}

std::wstring SyntheticCamcorderTape()
{
    return FileSetting(L"VN_MEDIA_CAMCORDER_TAPE", L"CamcorderTape", L"synthetic-camcorder-tape.dv");
}

// No name in the temporary folder stands in here: without a setting the result is empty.
std::wstring SyntheticCamcorderFile() { return ReadSetting(L"VN_MEDIA_CAMCORDER_FILE", L"CamcorderFile"); }

bool SyntheticCamcorderUnpaced()
{
    return IsWord(ReadSetting(L"VN_MEDIA_CAMCORDER_PACE", L"CamcorderPace"), L"unpaced");
}

// Only the exact text "2" selects two passes; "3" or "02" still gives one.
long MpegEncoderPasses() { return IsWord(ReadSetting(L"VN_MEDIA_MPEG_PASSES", L"MpegPasses"), L"2") ? 2 : 1; }

} // namespace vn::media
