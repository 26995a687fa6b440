/*
 * Fills in and throws one shared exception object, whose message is put together only when a
 * handler asks for it.
 */
#include "model/base/KAssertException.h"

#include "Vectrine/SettingsRes.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CKAssertException, CException)

CKAssertException* GetKAssertException()
{
    // Made before anything can fail and never freed by handlers.
    static CKAssertException* const exception = new CKAssertException;
    return exception;
}

void KAssertFailed(LPCSTR sourceName, int line)
{
    CKAssertException* exception = GetKAssertException();
    // Each failure overwrites the place of the previous one. Only the pointer is kept, so the name
    // must outlive the handler, as a literal does.
    exception->m_lpszSourceName = sourceName;
    exception->m_nLine = line;
    throw exception;
}

BOOL CKAssertException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    CString text;
    if (m_lpszSourceName)
        text.Format(IDS_ASSERT_FAILED_AT, CString(m_lpszSourceName).GetString(), m_nLine);
    else
        text.LoadString(IDS_ASSERT_FAILED);
    if (lpszError && nMaxError > 0) {
        // Long texts are cut to leave room for the terminator.
        const size_t count = std::min<size_t>(static_cast<size_t>(text.GetLength()), nMaxError - 1);
        std::wmemcpy(lpszError, text.GetString(), count);
        lpszError[count] = L'\0';
    }
    return TRUE;
}
