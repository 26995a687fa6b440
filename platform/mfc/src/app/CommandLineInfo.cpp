/*
 * Turns command line arguments, passed one at a time to ParseParam, into a shell command, file and
 * printer names and run flags. Switches set the command or the flags, other arguments fill the
 * name fields in order, and the last argument settles whether a bare file name means open.
 * IsSwitch is a separate test that tells a switch from a path.
 */
#include "afxwin.h"

namespace {

// The framework's switches, compared without case.
const wchar_t *const kSwitchNames[] = {
    L"pt", L"p", L"Unregister", L"Unregserver", L"Register", L"Regserver",
    L"dde", L"Embedding", L"Automation", L"nologo",
};

} // namespace

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

// The list must match the names tested in ParseParamFlag: one missing here is taken for a path
// when written with a slash.
BOOL CCommandLineInfo::IsSwitchName(LPCTSTR pszName) const
{
    const CString name(pszName);
    for (const wchar_t *known : kSwitchNames) {
        if (name.CompareNoCase(known) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CCommandLineInfo::IsSwitch(LPCTSTR pszArg) const
{
    if (!pszArg || (pszArg[0] != L'-' && pszArg[0] != L'/'))
        return FALSE;
    if (pszArg[0] == L'-')
        return TRUE;
    // A slash also starts an absolute path, so it marks a switch only for a known name that is no
    // existing file: /p is a switch, /home/a.vec is not.
    return IsSwitchName(pszArg + 1) && ::GetFileAttributesW(pszArg) == INVALID_FILE_ATTRIBUTES;
}

void CCommandLineInfo::ParseParamFlag(LPCTSTR pszParam)
{
    // The name comes without its dash or slash. Unknown names are ignored, and of several command
    // switches the last one wins.
    const CString flag(pszParam);
    if (flag.CompareNoCase(L"pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (flag.CompareNoCase(L"p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (flag.CompareNoCase(L"Unregister") == 0 || flag.CompareNoCase(L"Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
    } else if (flag.CompareNoCase(L"Register") == 0 || flag.CompareNoCase(L"Regserver") == 0) {
        m_nShellCommand = AppRegister;
    } else if (flag.CompareNoCase(L"dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (flag.CompareNoCase(L"Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase(L"Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase(L"nologo") == 0) {
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(LPCTSTR pszParam)
{
    // After pt, the arguments a.vec, Laser, drv and port1 land in the four fields in this order.
    // Without pt, names after the first are dropped.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // FileNew is the starting value, so here it means no switch chose a command: a.vec alone
    // becomes FileOpen, but p with a.vec stays FilePrint.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}
