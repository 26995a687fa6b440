/*
 * Shows a message box built from two string resources and returns whether it appeared; a missing
 * tip manager counts as tips enabled.
 */
#include "dialogs/EventTip.h"

#include "dialogs/TipMan.h"

#include <Common/ResString.h>

bool ShowEventTip(UINT tipId, UINT titleId, CWnd* pOwner)
{
    const CTipMan* pTips = GetTipMan();
    if (pTips != nullptr && !pTips->IsAllEventTipsEnabled())
        return false;
    const QCResString text(tipId);
    const QCResString title(titleId);
    ::MessageBoxW(pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr, text, title, MB_OK | MB_ICONINFORMATION);
    return true;
}
