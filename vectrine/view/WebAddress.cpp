/*
 * Filters an address by its scheme and its characters, then passes it to the desktop's shell, or
 * to a test's function when one is set.
 */
#include "view/WebAddress.h"

#include <shellapi.h>
#include <windows.h>

#include <cstdint>

#include <string>
#include <vector>

namespace {

// An empty std::function tests as false, so the shell is used until a test sets an opener.
WebOpener& WebOpenerForTests()
{
    static WebOpener opener;
    return opener;
}

} // namespace

bool IsOpenableWebAddress(const CString& address)
{
    static const wchar_t* const kSchemes[] = { L"http://", L"https://", L"mailto:" };
    int rest = -1;
    for (const wchar_t* scheme : kSchemes) {
        const int length = static_cast<int>(wcslen(scheme));
        if (address.GetLength() > length && address.Left(length).CompareNoCase(scheme) == 0) {
            rest = length;
            break;
        }
    }
    if (rest < 0)
        return false;
    for (int i = 0; i < address.GetLength(); ++i) {
        const wchar_t c = address[i];
        if (c <= L' ' || c == 0x7F)
            return false;
    }
    return true;
}

void SetWebOpenerForTests(WebOpener opener) { WebOpenerForTests() = std::move(opener); }

bool OpenWebAddress(const CString& address)
{
    if (!IsOpenableWebAddress(address))
        return false;
    // ShellExecuteW reports success with a value above 32, not with a real handle.
    if (WebOpenerForTests())
        return WebOpenerForTests()(address);
    // The desktop's opener gets the address as its one argument.
    return reinterpret_cast<uintptr_t>(::ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
