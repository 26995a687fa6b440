// CBitmapButton: an owner-draw button showing the bitmap of its state.
#include "afxwin.h"

// LoadBitmaps fills four images, of which DrawItem picks one by the item's state; only the up
// image has to exist.
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {

BOOL LoadInto(CBitmap &bitmap, LPCTSTR name)
{
    // Dropping the old bitmap first lets a button load new images. A null name leaves the bitmap
    // empty and returns FALSE.
    bitmap.DeleteObject();
    return name && bitmap.LoadBitmap(name);
}

} // namespace

BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled)
{
    // Only the up image is needed; the others fall back to it.
    const BOOL loaded = LoadInto(m_bitmap, lpszBitmapResource);
    LoadInto(m_bitmapSel, lpszBitmapResourceSel);
    LoadInto(m_bitmapFocus, lpszBitmapResourceFocus);
    LoadInto(m_bitmapDisabled, lpszBitmapResourceDisabled);
    return loaded;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled)
{
    // An id of 0 becomes a null name, which LoadInto takes as no image.
    auto name = [](UINT id) { return id ? MAKEINTRESOURCEW(id) : nullptr; };
    return LoadBitmaps(name(nIDBitmapResource), name(nIDBitmapResourceSel), name(nIDBitmapResourceFocus),
                       name(nIDBitmapResourceDisabled));
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd *pParent)
{
    // The button has to be attached first, since its caption names the images. It stays attached
    // if loading fails later.
    if (!SubclassDlgItem(nID, pParent))
        return FALSE;
    CString caption;
    GetWindowText(caption);
    // A caption of OK loads OKU, OKD, OKF and OKX; only a missing OKU makes this fail.
    if (caption.IsEmpty() || !LoadBitmaps(caption + L"U", caption + L"D", caption + L"F", caption + L"X"))
        return FALSE;
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm {};
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm))
        return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !m_bitmap.GetSafeHandle())
        return;
    const UINT state = lpDrawItemStruct->itemState;
    CBitmap *pBitmap = &m_bitmap;
    // Pressed goes before focused, and focused before disabled. A state without its own image
    // falls through to the next test, so a pressed, focused button with no pressed image shows the
    // focus image.
    if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        pBitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        pBitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        pBitmap = &m_bitmapDisabled;
    CDC *pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC memDC;
    if (!pDC || !memDC.CreateCompatibleDC(pDC))
        return;
    CBitmap *pOld = memDC.SelectObject(pBitmap);
    const CRect rect(lpDrawItemStruct->rcItem);
    // The copy is not scaled: a button smaller than its image shows the top left part.
    pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC, as it cannot be selected into another DC or deleted
    // while it is held there.
    memDC.SelectObject(pOld);
}
