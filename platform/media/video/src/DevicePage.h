// What the capture devices' property pages share: the page object a
// property frame drives, whose window is a child dialog built from a
// template, activated in the frame's tab. A page changes nothing until the
// user does; the derived page says what Apply keeps and what leaving the page
// unapplied takes back.
#pragma once
#include "DialogTemplate.h"
#include <streams.h>
#include <ocidl.h>
#include <string>

namespace vn::media {

class DevicePage : public CUnknown, public IPropertyPage {
public:
    DevicePage(LPCWSTR name, LPUNKNOWN owner, HRESULT *phr, std::wstring title, short cx, short cy);
    ~DevicePage() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite *pPageSite) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO *pPageInfo) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG cObjects, IUnknown **ppUnk) override;
    HRESULT STDMETHODCALLTYPE Show(UINT nCmdShow) override;
    HRESULT STDMETHODCALLTYPE Move(LPCRECT pRect) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG *) override { return S_FALSE; }

protected:
    // Takes the object's interface; false when it has none the page shows.
    virtual bool Attach(IUnknown *object) = 0;
    virtual void Detach() = 0;
    virtual void Build(DialogTemplate &page) = 0;
    // The controls made: show the object's values.
    virtual void Fill(HWND page) = 0;
    virtual void OnCommand(HWND page, int id, int code) = 0;
    virtual void OnScroll(HWND page, HWND control) { (void)page, (void)control; }
    // Keeps what the controls say; a refusal leaves the page dirty.
    virtual HRESULT Commit(HWND page) = 0;
    // Takes back what was done live since the last Apply.
    virtual void Revert() {}

    void SetDirty();
    bool Filling() const { return m_filling; }

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring m_title;
    short m_cx, m_cy;
    IPropertyPageSite *m_site { nullptr };
    HWND m_hwnd { nullptr };
    bool m_attached { false };
    bool m_dirty { false };
    bool m_filling { false };
};

} // namespace vn::media
