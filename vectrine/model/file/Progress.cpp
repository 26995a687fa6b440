#include "model/file/Progress.h"

IMPLEMENT_DYNAMIC(CProgress, CObject)

CProgress& CProgress::Default()
{
    static CProgress s_default;
    return s_default;
}

void CProgress::Start(int nMin, int nMax, LPCTSTR lpszText)
{
    Begin();
    SetRange(nMin, nMax);
    SetText(lpszText);
}
