/*
 * Hands out the shared default display and builds Start from the virtual calls that displays
 * override.
 */
#include "model/file/Progress.h"

#include "model/stdobj/StartupGlobals.h"

IMPLEMENT_DYNAMIC(CProgress, CObject)

CProgress& CProgress::Default()
{
    return StartupGlobals::GetDefaultProgress();
}

void CProgress::Start(int nMin, int nMax, LPCTSTR lpszText)
{
    Begin();
    SetRange(nMin, nMax);
    SetText(lpszText);
}
