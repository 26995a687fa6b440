// The property frame's window: a property sheet with a tab for each page.
// Each tab is an empty dialog of the page's size in which the page is
// activated the first time the tab is shown; a page that reports itself
// dirty enables Apply; OK and Apply apply the dirty pages, and a page that
// refuses keeps the frame open. The site a page is given knows its tab.
#include "com/PropertyFrameWindow.h"
#include <commctrl.h>
#include <objbase.h>
#include <prsht.h>
#include <vnpropframe.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

std::atomic<VN_PROPERTYFRAME_ANSWER> g_answer { nullptr };

// The site of a page in a tab: a change the page reports enables Apply.
class TabSite final : public oleimpl::FramePageSite {
public:
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD dwFlags) override
    {
        if ((dwFlags & PROPPAGESTATUS_DIRTY) && tab && IsWindow(tab))
            (void)PropSheet_Changed(GetParent(tab), tab);
        return S_OK;
    }

    IPropertyPage *page { nullptr };
    HWND tab { nullptr };
    bool active { false };
};

// An empty child dialog in the binary template form, cx by cy dialog units.
std::vector<WORD> TabTemplate(short cx, short cy)
{
    const DWORD style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    std::vector<WORD> words { WORD(style & 0xFFFF), WORD(style >> 16), 0, 0, 0, 0, 0, WORD(cx), WORD(cy), 0, 0, 0, 8 };
    for (const wchar_t *c = L"MS Shell Dlg"; *c; ++c) words.push_back(WORD(*c));
    words.push_back(0);
    return words;
}

INT_PTR CALLBACK TabProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    auto *site = reinterpret_cast<TabSite *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        site = reinterpret_cast<TabSite *>(reinterpret_cast<const PROPSHEETPAGEW *>(lParam)->lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(site));
        site->tab = hwnd;
        RECT area {};
        GetClientRect(hwnd, &area);
        site->page->SetPageSite(site);
        site->active = SUCCEEDED(site->page->Activate(hwnd, &area, TRUE));
        if (site->active) site->page->Show(SW_SHOW);
        return TRUE;
    }
    case WM_NOTIFY: {
        if (!site || reinterpret_cast<const NMHDR *>(lParam)->code != PSN_APPLY) return FALSE;
        const bool refused = site->active && site->page->IsPageDirty() == S_OK && FAILED(site->page->Apply());
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, refused ? PSNRET_INVALID_NOCHANGEPAGE : PSNRET_NOERROR);
        return TRUE;
    }
    case WM_DESTROY:
        // Deactivating a page the user left changed takes its changes back.
        if (site && site->active) site->page->Deactivate();
        if (site) site->active = false;
        return FALSE;
    default: return FALSE;
    }
}

int CALLBACK FrameCallback(HWND hwnd, UINT message, LPARAM)
{
    if (message != PSCB_INITIALIZED) return 0;
    const VN_PROPERTYFRAME_ANSWER answer = g_answer.load();
    if (!answer) return 0;
    const int result = answer(hwnd);
    PropSheet_PressButton(hwnd, result == IDOK ? PSBTN_OK : PSBTN_CANCEL);
    if (result == IDOK && IsWindow(hwnd) && PropSheet_GetCurrentPageHwnd(hwnd))
        PropSheet_PressButton(hwnd, PSBTN_CANCEL);
    return 0;
}

} // namespace

extern "C" HRESULT VnPropertyFrameWindow(HWND hwndOwner, LPCOLESTR lpszCaption, ULONG cPages, IPropertyPage **ppPages,
                                         LCID lcid)
{
    if (cPages && !ppPages) return E_POINTER;
    // Nobody to answer: cancelled at once rather than waiting.
    if (!g_answer.load() && !VnHasDisplay()) return S_OK;
    const LONG units = GetDialogBaseUnits();
    const int baseX = std::max(1, int(LOWORD(units))), baseY = std::max(1, int(HIWORD(units)));
    std::vector<TabSite> sites(cPages);
    std::vector<std::vector<WORD>> templates;
    std::vector<std::wstring> titles;
    templates.reserve(cPages);
    titles.reserve(cPages);
    std::vector<PROPSHEETPAGEW> tabs;
    for (ULONG i = 0; i < cPages; ++i) {
        PROPPAGEINFO info {};
        info.cb = sizeof info;
        if (!ppPages[i] || FAILED(ppPages[i]->GetPageInfo(&info))) continue;
        titles.emplace_back(info.pszTitle ? info.pszTitle : L"");
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
        templates.push_back(TabTemplate(short(MulDiv(info.size.cx, 4, baseX)), short(MulDiv(info.size.cy, 8, baseY))));
        sites[i].page = ppPages[i];
        sites[i].m_lcid = lcid;
        PROPSHEETPAGEW tab {};
        tab.dwSize = sizeof tab;
        tab.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        tab.pResource = reinterpret_cast<LPCDLGTEMPLATE>(templates.back().data());
        tab.pszTitle = titles.back().c_str();
        tab.pfnDlgProc = &TabProc;
        tab.lParam = reinterpret_cast<LPARAM>(&sites[i]);
        tabs.push_back(tab);
    }
    if (tabs.empty()) return E_FAIL;
    const std::wstring caption = lpszCaption ? lpszCaption : L"";
    PROPSHEETHEADERW header {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOCONTEXTHELP | PSH_USECALLBACK;
    // "Capture Device" becomes "Capture Device Properties"; a caller that says
    // "Properties" already keeps it.
    if (!caption.empty() && caption != L"Properties") header.dwFlags |= PSH_PROPTITLE;
    header.hwndParent = hwndOwner;
    header.pszCaption = caption.empty() ? L"Properties" : caption.c_str();
    header.nPages = UINT(tabs.size());
    header.ppsp = tabs.data();
    header.pfnCallback = &FrameCallback;
    const INT_PTR result = PropertySheetW(&header);
    for (TabSite &site : sites)
        if (site.page) site.page->SetPageSite(nullptr);
    return result < 0 ? E_FAIL : S_OK;
}

VN_PROPERTYFRAME_ANSWER VnSetPropertyFrameAnswer(VN_PROPERTYFRAME_ANSWER pfnAnswer)
{
    return g_answer.exchange(pfnAnswer);
}
