/*
 * Finds the clip-art browser's program in the registry, starts it with a window handle on its
 * command line, and then talks to it in numbered messages. Launch leads from GetProgram through
 * CommandLine to the inherited Start, and sends its first message after Start has succeeded.
 */
#include "browser/ClipartBrowser.h"

#include "Vectrine/FileCmdsRes.h"

#include <afxwin.h>
#include <vntext.h>

#include <string>

CClipartBrowser& CClipartBrowser::Instance()
{
    static CClipartBrowser browser;
    return browser;
}

CString CClipartBrowser::GetProgram()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"ZELBrowser\\protocol\\StdFileEditing\\server", 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return CString();
    wchar_t path[MAX_PATH * 4] = {};
    DWORD type = 0;
    // One character of the zero-filled buffer is held back, so the path stays terminated even if
    // the registry value was stored without its null.
    DWORD size = sizeof(path) - sizeof(wchar_t);
    const LONG result = ::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
    return CString(path);
}

CString CClipartBrowser::CommandLine(const CString& program, HWND owner)
{
    CString format;
    format.LoadString(IDS_FILE_CLIPART_COMMAND_LINE);
    CString line;
    // Windows keeps handles within 32 significant bits, also in a 64-bit process, so the cast to
    // unsigned still names the same window.
    line.Format(format, static_cast<LPCWSTR>(L"\"" + program + L"\""),
                static_cast<unsigned>(reinterpret_cast<UINT_PTR>(owner)));
    return line;
}

bool CClipartBrowser::Launch()
{
    if (IsRunning())
        return true;
    const CString program = GetProgram();
    if (program.IsEmpty())
        return false;
    CWnd* main = AfxGetMainWnd();
    if (!Start(program, CommandLine(program, main ? main->GetSafeHwnd() : nullptr)))
        return false;
    SendData(Launched, nullptr, 0);
    return true;
}

void CClipartBrowser::Show()
{
    SendData(Shown, nullptr, 0);
}

void CClipartBrowser::SendText(DWORD code, const CString& text)
{
    // Two bytes a character, little-endian, the null included.
    const std::string bytes = VnUtf16ToLeBytes(VnWideToUtf16(std::wstring_view(text.GetString(), text.GetLength())))
                              + std::string(2, '\0');
    SendData(code, bytes.data(), static_cast<DWORD>(bytes.size()));
}
