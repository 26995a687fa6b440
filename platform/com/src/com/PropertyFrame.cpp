// The property frame. Pages that ask for an area are shown as the tabs of
// one frame window, which the OLE library draws (this library shows no
// windows); a page that asks for none is a dialog of its own, shown modally
// in turn and applied when the user left it changed. The site given to such
// a page answers the frame's locale.
#include "com/PropertyFrameWindow.h"
#include <objbase.h>
#include <olectl.h>

#include <vector>

namespace {

class FrameSite final : public oleimpl::FramePageSite {
public:
    using FramePageSite::FramePageSite;
};

VN_PROPERTYFRAME_WINDOW FrameWindow()
{
    static const VN_PROPERTYFRAME_WINDOW window = [] {
        HMODULE module = LoadLibraryW(L"platform_ole.dll");
        return module ? reinterpret_cast<VN_PROPERTYFRAME_WINDOW>(
                            reinterpret_cast<void *>(GetProcAddress(module, VN_PROPERTYFRAME_WINDOW_NAME)))
                      : nullptr;
    }();
    return window;
}

bool HasArea(IPropertyPage *page)
{
    PROPPAGEINFO info {};
    info.cb = sizeof info;
    if (FAILED(page->GetPageInfo(&info))) return false;
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    return info.size.cx > 0 && info.size.cy > 0;
}

} // namespace

STDAPI OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR lpszCaption, ULONG cObjects, LPUNKNOWN *ppUnk,
                              ULONG cPages, LPCLSID pPageClsID, LCID lcid, DWORD, LPVOID)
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
        std::vector<IPropertyPage *> framed;
        for (IPropertyPage *page : pages) {
            if (FAILED(page->SetObjects(cObjects, ppUnk))) continue;
            if (HasArea(page)) {
                framed.push_back(page);
                continue;
            }
            page->SetPageSite(&site);
            if (SUCCEEDED(page->Activate(hwndOwner, &area, TRUE))) {
                if (page->IsPageDirty() == S_OK) page->Apply();
                page->Deactivate();
            }
            page->SetPageSite(nullptr);
        }
        if (!framed.empty()) {
            const VN_PROPERTYFRAME_WINDOW window = FrameWindow();
            hr = window ? window(hwndOwner, lpszCaption, ULONG(framed.size()), framed.data(), lcid) : E_FAIL;
        }
        for (IPropertyPage *page : pages) page->SetObjects(0, nullptr);
    }
    for (IPropertyPage *page : pages) page->Release();
    return hr;
}
