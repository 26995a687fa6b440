// The property frame. This system's pages are dialogs of their own: the
// frame shows them one after the other, each modal, and applies what the
// user left changed. The site it gives a page answers the frame's locale.
#include <objbase.h>
#include <olectl.h>

#include <vector>

namespace {

// Lives on the frame's stack for the frame's call: its references are the
// pages', given back before the call returns.
class FrameSite : public IPropertyPageSite {
public:
    explicit FrameSite(LCID lcid) : m_lcid(lcid) {}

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

private:
    LCID m_lcid;
};

} // namespace

STDAPI OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR, ULONG cObjects, LPUNKNOWN *ppUnk, ULONG cPages,
                              LPCLSID pPageClsID, LCID lcid, DWORD, LPVOID)
{
    if ((cObjects && !ppUnk) || (cPages && !pPageClsID)) return E_POINTER;
    std::vector<IPropertyPage *> pages;
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < cPages && SUCCEEDED(hr); ++i) {
        IPropertyPage *page = nullptr;
        hr = CoCreateInstance(pPageClsID[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                              reinterpret_cast<void **>(&page));
        if (SUCCEEDED(hr)) pages.push_back(page);
    }
    if (SUCCEEDED(hr)) {
        FrameSite site(lcid);
        RECT area {};
        for (IPropertyPage *page : pages) {
            page->SetPageSite(&site);
            if (SUCCEEDED(page->SetObjects(cObjects, ppUnk)) && SUCCEEDED(page->Activate(hwndOwner, &area, TRUE))) {
                if (page->IsPageDirty() == S_OK) page->Apply();
                page->Deactivate();
            }
            page->SetObjects(0, nullptr);
            page->SetPageSite(nullptr);
        }
    }
    for (IPropertyPage *page : pages) page->Release();
    return hr;
}
