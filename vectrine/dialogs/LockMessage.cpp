/*
 * Ends the dialog with the pressed button's own control id, which is how DoModal's caller tells
 * unlocking from locking; other commands go to the base class.
 */
#include "dialogs/LockMessage.h"

#include "Vectrine/CommandsRes.h"

CLockMessage::CLockMessage(CWnd* pParent) : CAnsweredDialog(IDD_LOCK_MESSAGE, pParent) {}

BOOL CLockMessage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_LOCK_UNLOCK_ALL || id == IDC_LOCK_LOCK_ALL) {
        EndDialog(static_cast<int>(id));
        return TRUE;
    }
    return CAnsweredDialog::OnCommand(wParam, lParam);
}
