#include "view/WebAddress.h"

#include <vnprocess.h>

#include <string>
#include <vector>

namespace {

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
    if (WebOpenerForTests())
        return WebOpenerForTests()(address);
    // The opener gets the address as its one argument: no shell reads it.
    const std::vector<std::wstring> arguments { L"xdg-open", std::wstring(address.GetString()) };
    PROCESS_INFORMATION process {};
    if (!::VnCreateProcess(L"xdg-open", arguments, &process))
        return false;
    if (process.hProcess)
        ::CloseHandle(process.hProcess);
    if (process.hThread)
        ::CloseHandle(process.hThread);
    return true;
}
