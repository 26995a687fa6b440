// The property frame's window: the OLE library (platform_ole) exports it
// under this name, and OleCreatePropertyFrame loads that library to show the
// pages that have an area of their own. Internal.
#pragma once
#include <ocidl.h>

// Shows the pages (their objects set) as tabs of a modal frame with OK,
// Cancel and Apply, each page activated in its tab when first shown.
// S_OK when the frame closed, also when the user cancelled.
typedef HRESULT (*VN_PROPERTYFRAME_WINDOW)(HWND hwndOwner, LPCOLESTR lpszCaption, ULONG cPages,
                                           IPropertyPage **ppPages, LCID lcid);
#define VN_PROPERTYFRAME_WINDOW_NAME "VnPropertyFrameWindow"

namespace oleimpl {

// The site a frame gives its pages: it answers the frame's locale. It lives
// on the frame's stack for the frame's call, and the pages give their
// references back before the call returns.
class FramePageSite : public IPropertyPageSite {
public:
    explicit FramePageSite(LCID lcid = 0) : m_lcid(lcid) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IPropertyPageSite) return E_NOINTERFACE;
        *ppv = static_cast<IPropertyPageSite *>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetLocaleID(LCID *pLocaleID) override
    {
        if (!pLocaleID) return E_POINTER;
        *pLocaleID = m_lcid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown **ppUnk) override
    {
        if (ppUnk) *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG *) override { return S_FALSE; }

    LCID m_lcid;

protected:
    ~FramePageSite() = default;
};

} // namespace oleimpl
