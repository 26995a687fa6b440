// CPageSetupDialog over PageSetupDlg.
#include "afxdlgs.h"
#include "DlgsPrinter.h"

// Runs PageSetupDlg and reads its outcome: the printer through the VnDlgs helpers from the global
// blocks hDevNames and hDevMode, the margins straight from m_psd.
IMPLEMENT_DYNAMIC(CPageSetupDialog, CCommonDialog)

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd *pParentWnd) : CCommonDialog(pParentWnd)
{
    m_psd.lStructSize = sizeof(m_psd);
    m_psd.Flags = dwFlags;
}

INT_PTR CPageSetupDialog::DoModal()
{
    m_psd.hwndOwner = OwnerHwnd();
    return ::PageSetupDlgW(&m_psd) ? IDOK : IDCANCEL;
}

HDC CPageSetupDialog::CreatePrinterDC() { return VnDlgs::CreateDCFromSettings(m_psd.hDevNames, m_psd.hDevMode); }
// A non-null result is locked, so the caller has to call GlobalUnlock on hDevMode.
LPDEVMODE CPageSetupDialog::GetDevMode() const { return VnDlgs::LockDevMode(m_psd.hDevMode); }
CString CPageSetupDialog::GetDriverName() const { return VnDlgs::DevNamesText(m_psd.hDevNames, VnDlgs::DevName::Driver); }
CString CPageSetupDialog::GetDeviceName() const { return VnDlgs::DevNamesText(m_psd.hDevNames, VnDlgs::DevName::Device); }
CString CPageSetupDialog::GetPortName() const { return VnDlgs::DevNamesText(m_psd.hDevNames, VnDlgs::DevName::Output); }

// The values are in the dialog's unit, thousandths of an inch or hundredths of a millimetre;
// either pointer may be null.
void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const
{
    if (lpRectMargins)
        *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins)
        *lpRectMinMargins = m_psd.rtMinMargin;
}
