// CEdit: what is not inline in afxctl.h.
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    if (!lpszBuffer || nMaxLength <= 0)
        return 0;
    // The control reads the buffer's size from its first word.
    lpszBuffer[0] = 0;
    *reinterpret_cast<WORD *>(lpszBuffer) = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}
