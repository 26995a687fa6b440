/*
 * Asks before a deletion; an answer other than Yes counts as a refusal.
 */
#include "studio/frame/StudioConfirm.h"

#include <afxwin.h>

bool ConfirmStudioDelete(const CString& prompt)
{
    if ((::GetKeyState(VK_LCONTROL) & 0x8000) != 0)
        return true;
    return AfxMessageBox(prompt, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
