#include "browser/ClipartBrowser.h"

#include <Common/AppRegistry.h>

#include <afxwin.h>
#include <vnprocess.h>

CClipartBrowser& CClipartBrowser::Instance()
{
    static CClipartBrowser browser;
    return browser;
}

CString CClipartBrowser::GetProgram()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetString(L"ClipartBrowser", L"Program", L"");
}

std::vector<std::wstring> CClipartBrowser::Arguments(const CString& program, const CString* pGallery)
{
    std::vector<std::wstring> arguments { std::wstring(program.GetString()) };
    if (pGallery != nullptr) {
        arguments.emplace_back(L"--gallery");
        arguments.emplace_back(pGallery->GetString());
    } else {
        arguments.emplace_back(L"--show");
    }
    return arguments;
}

bool CClipartBrowser::IsRunning() const
{
    DWORD code = 0;
    return m_hProcess != nullptr && ::GetExitCodeProcess(static_cast<HANDLE>(m_hProcess), &code) && code == STILL_ACTIVE;
}

bool CClipartBrowser::Start(const CString* pGallery)
{
    const CString program = GetProgram();
    if (program.IsEmpty())
        return false;
    PROCESS_INFORMATION info {};
    if (!VnCreateProcess(program, Arguments(program, pGallery), &info))
        return false;
    // The newest start is the one watched; a request to a running browser
    // is a start that hands itself over to it.
    if (m_hProcess != nullptr)
        ::CloseHandle(static_cast<HANDLE>(m_hProcess));
    m_hProcess = info.hProcess;
    if (info.hThread != nullptr)
        ::CloseHandle(info.hThread);
    return true;
}

bool CClipartBrowser::MakeSureRunning()
{
    if (IsRunning())
        return true;
    const CString program = GetProgram();
    return !program.IsEmpty() && ::GetFileAttributesW(program) != INVALID_FILE_ATTRIBUTES;
}

bool CClipartBrowser::ShowGallery(const CString& name) { return Start(&name); }

bool CClipartBrowser::Show() { return Start(nullptr); }
