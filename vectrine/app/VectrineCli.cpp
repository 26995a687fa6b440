#include "app/VectrineCli.h"

#include <cwchar>

bool CVectrineCli::IsAuthoringSwitch(LPCTSTR pszName)
{
    // Only the exact spelling counts, with anything after it.
    return pszName && std::wcsncmp(pszName, L"Wizard", 6) == 0;
}

BOOL CVectrineCli::IsSwitchName(LPCTSTR pszName) const
{
    return IsAuthoringSwitch(pszName) || CCommandLineInfo::IsSwitchName(pszName);
}

void CVectrineCli::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag && IsAuthoringSwitch(pszParam)) {
        m_bAuthoringMode = true;
        // The framework still has to see the last parameter to settle the
        // shell command.
        if (bLast)
            ParseLast(bLast);
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}
