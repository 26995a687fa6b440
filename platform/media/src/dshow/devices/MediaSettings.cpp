/*
 * Looks up text settings, in the environment and then in the user's registry key, and turns them
 * into the answers the synthetic DV device needs. Nothing is cached, so a change counts from the
 * next call. An empty text stands for unset, unreadable or too long, and callers then use their
 * default.
 */
#include "dshow/devices/MediaSettings.h"
#include <windows.h>
#include <cwctype>
#include <vector>

namespace vn::dshow {
namespace {

std::wstring Setting(LPCWSTR variable, LPCWSTR value)
{
    std::vector<wchar_t> buffer(1024);
    DWORD length = GetEnvironmentVariableW(variable, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A value that does not fit returns the size it needs, which is not below the buffer's, so it
    // falls through to the registry like an unset one.
    if (length > 0 && length < buffer.size()) return std::wstring(buffer.data(), length);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Media", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    // Stored text need not end with its terminator: stop at the bytes read.
    const size_t chars = std::min<size_t>(bytes / sizeof(wchar_t), buffer.size());
    std::wstring text(buffer.data(), chars);
    text.resize(std::wcslen(text.c_str()));
    return text;
}

} // namespace

bool SyntheticDVDeviceEnabled()
{
    std::wstring value = Setting(L"VN_MEDIA_DV_DEVICE", L"DVDevice");
    for (wchar_t &c : value) c = static_cast<wchar_t>(std::towlower(c));
    return value == L"synthetic";
}

std::wstring SyntheticDVDeviceFile()
{
    std::wstring file = Setting(L"VN_MEDIA_DV_FILE", L"DVDeviceFile");
    if (!file.empty()) return file;
    wchar_t folder[MAX_PATH] {};
    // Zero is a failure and MAX_PATH or more a folder that did not fit; both give /tmp/.
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    std::wstring path = length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring(L"/tmp/");
    if (path.back() != L'/' && path.back() != L'\\') path += L'/';
    return path + L"synthetic-dv-device.dv";
}

} // namespace vn::dshow
