/*
 * Ties a CMenu object to one Win32 menu handle, which the destructor destroys unless Detach has
 * taken it out first. The creating and loading methods pass their new handle to Attach, so m_hMenu
 * is set the same way for them.
 */
#include "WndState.h"

using namespace mfcwnd;

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu()
{
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
}

CMenu *PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    ThreadState &state = State();
    auto it = state.tempMenus.find(hMenu);
    if (it != state.tempMenus.end())
        return it->second;
    CMenu *pMenu = new CMenu;
    pMenu->m_hMenu = hMenu;
    state.tempMenus.emplace(hMenu, pMenu);
    return pMenu;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    return hMenu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenuW(AfxGetResourceHandle(), lpszResourceName)); }
BOOL CMenu::LoadMenuIndirect(const void *lpMenuTemplate) { return Attach(::LoadMenuIndirectW(lpMenuTemplate)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach clears m_hMenu before the menu is destroyed, so the destructor finds nothing left to
    // destroy.
    return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString &rString, UINT nFlags) const
{
    // The first call, without a buffer, measures the text: an item of five characters gives 5, and
    // 6 is passed next to make room for the null.
    const int nLen = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    const int nResult = ::GetMenuStringW(m_hMenu, nIDItem, rString.GetBufferSetLength(nLen), nLen + 1, nFlags);
    rString.ReleaseBuffer();
    return nResult;
}
