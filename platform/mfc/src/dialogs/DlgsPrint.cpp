// CPrintDialog over PrintDlg, and the printer DC of its settings.
#include "afxdlgs.h"
#include "DlgsPrinter.h"

// Runs PrintDlg, for printing or just for printer setup, and reads the settings it leaves. DoModal
// and GetDefaults let it fill the global blocks hDevMode and hDevNames, which the getters and
// CreatePrinterDC read through the VnDlgs helpers. The copy count and collation can sit in m_pd or
// in the DEVMODE, and PD_USEDEVMODECOPIES tells which to read.
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd *pParentWnd) : CCommonDialog(pParentWnd)
{
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = OwnerHwnd();
    return ::PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    // The dialog fills empty blocks only.
    if (m_pd.hDevMode || m_pd.hDevNames)
        return FALSE;
    m_pd.Flags |= PD_RETURNDEFAULT;
    const BOOL bResult = ::PrintDlgW(&m_pd);
    // Taken off again, or a later DoModal would return the defaults without showing a dialog.
    m_pd.Flags &= ~PD_RETURNDEFAULT;
    return bResult;
}

HDC CPrintDialog::CreatePrinterDC()
{
    m_pd.hDC = VnDlgs::CreateDCFromSettings(m_pd.hDevNames, m_pd.hDevMode);
    return m_pd.hDC;
}

// Leaves the block locked when the result is not null; the caller unlocks it.
LPDEVMODE CPrintDialog::GetDevMode() const { return VnDlgs::LockDevMode(m_pd.hDevMode); }
CString CPrintDialog::GetDriverName() const { return VnDlgs::DevNamesText(m_pd.hDevNames, VnDlgs::DevName::Driver); }
CString CPrintDialog::GetDeviceName() const { return VnDlgs::DevNamesText(m_pd.hDevNames, VnDlgs::DevName::Device); }
CString CPrintDialog::GetPortName() const { return VnDlgs::DevNamesText(m_pd.hDevNames, VnDlgs::DevName::Output); }

int CPrintDialog::GetCopies() const
{
    if (m_pd.Flags & PD_USEDEVMODECOPIES)
        if (const DEVMODEW *dm = VnDlgs::LockDevMode(m_pd.hDevMode)) {
            // dmCopies counts only if dmFields marks it as set; otherwise one copy is assumed.
            const int copies = (dm->dmFields & DM_COPIES) ? dm->dmCopies : 1;
            ::GlobalUnlock(m_pd.hDevMode);
            return copies;
        }
    // Also the fallback when the flag is set but the DEVMODE can't be locked.
    return m_pd.nCopies;
}

BOOL CPrintDialog::PrintCollate() const
{
    if (m_pd.Flags & PD_USEDEVMODECOPIES)
        if (const DEVMODEW *dm = VnDlgs::LockDevMode(m_pd.hDevMode)) {
            const BOOL collate = (dm->dmFields & DM_COLLATE) && dm->dmCollate == DMCOLLATE_TRUE;
            ::GlobalUnlock(m_pd.hDevMode);
            return collate;
        }
    return (m_pd.Flags & PD_COLLATE) != 0;
}
