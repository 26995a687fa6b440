// The older base library's broken-invariant exception. One instance, made at
// start-up, is thrown by pointer for every failure; handlers catch it as a
// CException* and must not delete it (Delete leaves it alone).
#pragma once

#include <afx.h>

class CKAssertException : public CException
{
    DECLARE_DYNAMIC(CKAssertException)
public:
    CKAssertException() : CException(FALSE) {}

    // "Assertion failed at <source>, <line>", or "Assertion failed" without a source.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    LPCSTR m_lpszSourceName { nullptr };
    int m_nLine { 0 };
};

// The process-wide instance that KAssertFailed throws.
CKAssertException* GetKAssertException();

// Stores the place in the process-wide exception and throws it.
[[noreturn]] void KAssertFailed(LPCSTR sourceName, int line);
