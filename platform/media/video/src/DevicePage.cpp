/*
 * Drives a property page's life on behalf of a property frame, leaving the object and the controls
 * to the derived page's virtual methods. SetObjects has to succeed before Activate, which creates
 * the child window; its messages come back through Proc to Fill, OnCommand and OnScroll. Three
 * flags hold the state: m_attached says an object is held, m_dirty that changes wait for Apply,
 * m_filling that code is setting the controls. Apply hands waiting changes to Commit, while
 * Deactivate and SetObjects hand them to Revert.
 */
#include "DevicePage.h"
#include <commctrl.h>
#include <algorithm>

namespace vn::media {

DevicePage::DevicePage(LPCWSTR name, LPUNKNOWN owner, HRESULT *phr, std::wstring title, short cx, short cy)
    : CUnknown(name, owner, phr), m_title(std::move(title)), m_cx(cx), m_cy(cy)
{
}

DevicePage::~DevicePage()
{
    // The window keeps a plain pointer to this page, so it must not outlive it.
    if (m_hwnd) DestroyWindow(m_hwnd);
    if (m_site) m_site->Release();
}

HRESULT STDMETHODCALLTYPE DevicePage::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IPropertyPage) return GetInterface(static_cast<IPropertyPage *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE DevicePage::SetPageSite(IPropertyPageSite *pPageSite)
{
    // AddRef comes before Release so that being given the same site again cannot free it in
    // between. Null just drops the site.
    if (pPageSite) pPageSite->AddRef();
    if (m_site) m_site->Release();
    m_site = pPageSite;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DevicePage::SetObjects(ULONG cObjects, IUnknown **ppUnk)
{
    if (m_attached) {
        // Objects taken away from a page left changed: the changes go back.
        if (m_dirty) Revert();
        // Revert works through the interface that Detach gives up, so it has to come first.
        Detach();
        m_attached = false;
    }
    m_dirty = false;
    if (!cObjects) return S_OK;
    if (!ppUnk || !ppUnk[0]) return E_POINTER;
    m_attached = Attach(ppUnk[0]);
    return m_attached ? S_OK : E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE DevicePage::Activate(HWND hWndParent, LPCRECT pRect, BOOL)
{
    if (!m_attached) return E_UNEXPECTED;
    if (m_hwnd) return S_OK;
    // Registers the trackbar class; a template naming an unregistered class makes the dialog's
    // creation fail.
    INITCOMMONCONTROLSEX controls { sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);
    DialogTemplate page(m_cx, m_cy, L"", WS_CHILD | DS_CONTROL);
    Build(page);
    // WM_INITDIALOG runs inside this call, while m_hwnd is still null, which is why Fill is handed
    // the window.
    m_hwnd = CreateDialogIndirectParamW(nullptr, static_cast<const DLGTEMPLATE *>(page.Data()), hWndParent, &Proc,
                                        reinterpret_cast<LPARAM>(this));
    if (!m_hwnd) return E_FAIL;
    if (pRect) Move(pRect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DevicePage::Deactivate()
{
    if (m_dirty) {
        Revert();
        m_dirty = false;
    }
    if (m_hwnd) DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DevicePage::GetPageInfo(PROPPAGEINFO *pPageInfo)
{
    if (!pPageInfo) return E_POINTER;
    *pPageInfo = PROPPAGEINFO {};
    pPageInfo->cb = sizeof(PROPPAGEINFO);
    const size_t bytes = (m_title.size() + 1) * sizeof(wchar_t);
    pPageInfo->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!pPageInfo->pszTitle) return E_OUTOFMEMORY;
    std::copy(m_title.c_str(), m_title.c_str() + m_title.size() + 1, pPageInfo->pszTitle);
    // In pixels, as the frame's tabs are sized.
    const LONG units = GetDialogBaseUnits();
    // Dialog units are quarters of the base width and eighths of the base height: with base units
    // of 8 by 16, a 250 by 90 page gives 500 by 180 pixels.
    pPageInfo->size = SIZE { MulDiv(m_cx, std::max(1, int(LOWORD(units))), 4),
                             MulDiv(m_cy, std::max(1, int(HIWORD(units))), 8) };
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DevicePage::Show(UINT nCmdShow)
{
    if (!m_hwnd) return E_UNEXPECTED;
    ShowWindow(m_hwnd, int(nCmdShow));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DevicePage::Move(LPCRECT pRect)
{
    if (!pRect) return E_POINTER;
    if (!m_hwnd) return E_UNEXPECTED;
    MoveWindow(m_hwnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DevicePage::Apply()
{
    if (!m_dirty) return S_OK;
    if (!m_hwnd) return E_UNEXPECTED;
    const HRESULT hr = Commit(m_hwnd);
    if (SUCCEEDED(hr)) m_dirty = false;
    return hr;
}

void DevicePage::SetDirty()
{
    if (m_filling) return;
    m_dirty = true;
    if (m_site) m_site->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CALLBACK DevicePage::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *page = reinterpret_cast<DevicePage *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        page = reinterpret_cast<DevicePage *>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        page->m_filling = true;
        page->Fill(hwnd);
        page->m_filling = false;
        return TRUE;
    case WM_COMMAND:
        // Messages may arrive before WM_INITDIALOG has stored the page, and controls may notify
        // while Fill sets them; neither is the user's doing.
        if (!page || page->m_filling) return FALSE;
        page->OnCommand(hwnd, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_HSCROLL:
        if (!page || page->m_filling || !lParam) return FALSE;
        page->OnScroll(hwnd, reinterpret_cast<HWND>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

} // namespace vn::media
