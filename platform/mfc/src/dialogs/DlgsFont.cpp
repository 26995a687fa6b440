// CFontDialog over ChooseFont: the chosen font in m_lf.
#include "afxdlgs.h"

// Runs ChooseFont with m_lf as both the starting font and the place where the choice comes back,
// and puts a name to the style.
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(const LOGFONT *lplfInitial, DWORD dwFlags, CDC *pdcPrinter, CWnd *pParentWnd)
    : CCommonDialog(pParentWnd)
{
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        // The flag makes the dialog read m_lf for its first selection.
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (pdcPrinter) {
        m_cf.hDC = pdcPrinter->GetSafeHdc();
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = OwnerHwnd();
    m_cf.lpLogFont = &m_lf;
    return ::ChooseFontW(&m_cf) ? IDOK : IDCANCEL;
}

CString CFontDialog::GetStyleName() const
{
    // A style name in lpszStyle wins over the four made from IsBold and IsItalic.
    if (m_cf.lpszStyle && *m_cf.lpszStyle)
        return CString(m_cf.lpszStyle);
    if (IsBold() && IsItalic())
        return CString(L"Bold Italic");
    if (IsBold())
        return CString(L"Bold");
    return CString(IsItalic() ? L"Italic" : L"Regular");
}
