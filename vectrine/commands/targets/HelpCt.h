// CHelpCt: the check for a newer version of the program, on request from the
// Help menu and on its own when a document brings new contents. The check is
// the update library's; this target names the product and closes the
// program when the library says a downloaded update must run.
#pragma once

#include "commands/targets/BaseCt.h"

class CHelpCt : public CBaseCt
{
    DECLARE_DYNAMIC(CHelpCt)
public:
    CHelpCt() = default;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;

    // What the update library is told: the product's name in capitals (or
    // the machine registry's "Misc"/"AutoUpdate Product") and its version
    // of three numbers.
    static CString GetUpdateProductName();
    static CString GetUpdateVersion();

protected:
    afx_msg void OnCheckForUpdate();
    DECLARE_MESSAGE_MAP()

private:
    static void Check(bool manual);
};
