#include "PathMap.h"
#include "TextConv.h"
#include <cwchar>

namespace mfcimpl {

std::string NativePath(const wchar_t *lpszPath)
{
    if (lpszPath == nullptr) return std::string();
    std::wstring path(lpszPath);
    auto isSep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == L':') {
        // "C:\dir" and "C:dir" both start at the root: there is one drive.
        path.erase(0, 2);
        if (path.empty() || !isSep(path[0])) path.insert(0, 1, L'/');
    }
    for (wchar_t &c : path)
        if (c == L'\\') c = L'/';
    return WideToUtf8(path);
}

} // namespace mfcimpl
