#include "app/VectrineCli.h"

#include <cwchar>

void CVectrineCli::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast)
{
    // Only the exact spelling counts, with anything after it.
    if (bFlag && pszParam && std::wcsncmp(pszParam, L"Wizard", 6) == 0) {
        m_bAuthoringMode = true;
        // The framework still has to see the last parameter to settle the
        // shell command.
        if (bLast)
            ParseLast(bLast);
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}
