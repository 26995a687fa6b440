/*
 * Runs the update library's check with a product name and a version, either on the menu command or
 * when a document hint carries NewContents. Both paths meet in Check, whose flag picks the
 * library's manual or automatic call.
 */
#include "commands/targets/HelpCt.h"

#include "Vectrine/MenuTargetsRes.h"
#include "model/document/DocHint.h"

#include <Common/AppRegistry.h>
#include <Common/Registry.h>
#include <Common/VersionString.h>
#include <Update/UpdateProduct.h>

IMPLEMENT_DYNAMIC(CHelpCt, CBaseCt)

BEGIN_MESSAGE_MAP(CHelpCt, CBaseCt)
    ON_COMMAND(ID_HELP_CHECK_UPDATE, &CHelpCt::OnCheckForUpdate)
END_MESSAGE_MAP()

CString CHelpCt::GetUpdateProductName()
{
    CString name = QCVersionString::Expand(L"%=ProductName%");
    name.MakeUpper();
    // A registry value that is not empty wins and is used as written; only the built-in name is
    // put in capitals.
    const CString given =
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Misc", L"AutoUpdate Product", L"");
    return given.IsEmpty() ? name : given;
}

CString CHelpCt::GetUpdateVersion()
{
    // "a,b,c,d" becomes "a,b,c".
    CString version = QCVersionString::Expand(L"%=FileVersion%");
    // Cuts before the third comma; a text with fewer commas comes back whole.
    int commas = 0;
    for (int i = 0; i < version.GetLength(); ++i)
        if (version[i] == L',' && ++commas == 3)
            return version.Left(i);
    return version;
}

void CHelpCt::Check(bool manual)
{
    CUpdateProduct update(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User), GetUpdateProductName(),
                          GetUpdateVersion());
    CString output;
    const bool mustClose = manual ? update.ManualCheck(output) : update.AutomaticCheck(output);
    // Posted, not sent, so this call returns before the close is handled.
    if (mustClose)
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->PostMessage(WM_CLOSE);
}

void CHelpCt::OnCheckForUpdate() { Check(true); }

void CHelpCt::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    if ((hint & DocHint::NewContents) != 0)
        Check(false);
}
