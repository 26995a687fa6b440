/*
 * Keeps the process-wide list of managers and, for each, the docked and floating palettes and
 * command targets it owns. Create builds the list when needed and DestroyAll takes it down again;
 * Find works in between and gives null outside that span. During a tab drag the strip asks
 * FindPaletteWindowAt for a strip under the pointer and calls FloatTab when there is none. The
 * hidden flag set by HideAll also decides whether a newly floated palette is shown.
 */
#include "studio/palettes/TabPaletteManager.h"

#include "model/settings/RegistryKey.h"
#include "studio/frame/BaseCommandTarget.h"
#include "studio/palettes/DockedPalette.h"
#include "studio/palettes/TabPalette.h"
#include "studio/palettes/TabWindow.h"

GenericPtrArray<CTabPaletteManager>* CTabPaletteManager::s_pList = nullptr;
bool CTabPaletteManager::s_followActivation = false;
int CTabPaletteManager::s_nextPaletteNumber = 1;

CTabPaletteManager::CTabPaletteManager(int id, bool hasDockedPalette) : m_id(id), m_hasDockedPalette(hasDockedPalette) {}

CTabPaletteManager::~CTabPaletteManager()
{
    // Each entry leaves the list before its window goes, because the dying palette calls
    // RemoveFloatingPalette, which then finds nothing to do. Going backwards keeps the remaining
    // indexes valid.
    for (INT_PTR i = m_floating.GetSize() - 1; i >= 0; --i) {
        // A floating palette's window deletes it as it goes.
        CWnd* pPalette = m_floating[i];
        m_floating.RemoveAt(i);
        if (auto* pTabPalette = dynamic_cast<CTabPalette*>(pPalette); pTabPalette && pTabPalette->GetSafeHwnd())
            pTabPalette->DestroyWindow();
        else
            delete pPalette;
    }
    if (m_pDocked && m_pDocked->GetSafeHwnd())
        m_pDocked->DestroyWindow();
    delete m_pDocked;
    for (INT_PTR i = m_targets.GetSize() - 1; i >= 0; --i)
        m_targets.DeleteAt(i);
}

void CTabPaletteManager::CreateManagerList()
{
    if (!s_pList)
        s_pList = new GenericPtrArray<CTabPaletteManager>;
}

CTabPaletteManager* CTabPaletteManager::Create(int id, bool hasDockedPalette, bool follow)
{
    CreateManagerList();
    // One flag serves all managers, so the latest Create decides for every one of them.
    s_followActivation = follow;
    auto* pManager = new CTabPaletteManager(id, hasDockedPalette);
    s_pList->Add(pManager);
    return pManager;
}

// Create does not check for an id already in use; of two managers with the same id the older is
// returned.
CTabPaletteManager* CTabPaletteManager::Find(int id)
{
    if (!s_pList)
        return nullptr;
    for (INT_PTR i = 0; i < s_pList->GetSize(); ++i)
        if (s_pList->GetAt(i)->m_id == id)
            return s_pList->GetAt(i);
    return nullptr;
}

void CTabPaletteManager::DestroyAll()
{
    if (!s_pList)
        return;
    for (INT_PTR i = s_pList->GetSize() - 1; i >= 0; --i)
        s_pList->DeleteAt(i);
    delete s_pList;
    // A null list lets Find and a second DestroyAll return early, and a later Create start afresh.
    s_pList = nullptr;
}

void CTabPaletteManager::HideAll()
{
    if (m_hasDockedPalette && m_pDocked && m_pDocked->GetSafeHwnd())
        m_pDocked->ShowWindow(SW_HIDE);
    for (INT_PTR i = 0; i < m_floating.GetSize(); ++i)
        if (CWnd* pPalette = m_floating[i]; pPalette->GetSafeHwnd())
            pPalette->ShowWindow(SW_HIDE);
    // CTabPalette::OnActivateApp reads this flag too, so switching back to the application does
    // not bring hidden palettes up.
    m_hidden = true;
}

void CTabPaletteManager::ShowAll()
{
    m_hidden = false;
    if (m_hasDockedPalette && m_pDocked && m_pDocked->GetSafeHwnd()) {
        auto* pDocked = dynamic_cast<CDockedPalette*>(m_pDocked);
        // A docked window that is not a CDockedPalette has no say and is simply shown.
        if (!pDocked || pDocked->AsksToBeShown())
            m_pDocked->ShowWindow(SW_SHOWNORMAL);
        if (pDocked)
            pDocked->FitToFrame();
    }
    // A floating palette whose tabs all went stays hidden.
    for (INT_PTR i = 0; i < m_floating.GetSize(); ++i) {
        CWnd* pPalette = m_floating[i];
        auto* pTabPalette = dynamic_cast<CTabPalette*>(pPalette);
        // For a floating window of another class, having a child window counts as having a tab.
        const bool hasTab = pTabPalette ? pTabPalette->GetTabs().GetTabCount() > 0 : pPalette->GetWindow(GW_CHILD) != nullptr;
        if (pPalette->GetSafeHwnd() && hasTab)
            pPalette->ShowWindow(SW_SHOWNORMAL);
    }
}

void CTabPaletteManager::SetDockedPalette(CWnd* pPalette)
{
    // Setting the same palette again must do nothing, or it would be destroyed and then kept.
    // Passing null removes the docked palette.
    if (m_pDocked == pPalette)
        return;
    if (m_pDocked && m_pDocked->GetSafeHwnd())
        m_pDocked->DestroyWindow();
    delete m_pDocked;
    m_pDocked = pPalette;
}

void CTabPaletteManager::OnFrameMoved()
{
    // The cast of a null m_pDocked gives null, so a frame without a docked palette needs no test
    // of its own.
    if (auto* pDocked = dynamic_cast<CDockedPalette*>(m_pDocked); pDocked && !m_dockedDetached)
        pDocked->FitToFrame();
}

CTabPaletteWindow* CTabPaletteManager::FindPaletteWindowAt(CPoint screen) const
{
    // The docked strip wins where strips overlap, then the floating palette added last.
    if (auto* pDocked = dynamic_cast<CDockedPalette*>(m_pDocked); pDocked && pDocked->GetTabs().StripContains(screen))
        return &pDocked->GetTabs();
    for (INT_PTR i = m_floating.GetSize() - 1; i >= 0; --i)
        if (auto* pPalette = dynamic_cast<CTabPalette*>(m_floating[i]); pPalette && pPalette->GetTabs().StripContains(screen))
            return &pPalette->GetTabs();
    return nullptr;
}

CWnd* CTabPaletteManager::FloatTab(CTabWindow* pTab, CPoint screen, CFrameWnd* pOwner)
{
    auto* pPalette = new CTabPalette(this, pOwner);
    if (!pPalette->CreatePalette()) {
        delete pPalette;
        return nullptr;
    }
    // Listing comes after CreatePalette, which takes the count as its index. The tab follows, and
    // adding it fits the frame to the page, so the rectangle read below has its final size.
    AddFloatingPalette(pPalette);
    pPalette->GetTabs().AddTab(pTab, true);
    CRect rect;
    pPalette->GetWindowRect(&rect);
    rect.OffsetRect(screen - rect.TopLeft());
    // Nudged once toward the screen when it lies at or past an edge.
    const int width = ::GetSystemMetrics(SM_CXFULLSCREEN), height = ::GetSystemMetrics(SM_CYFULLSCREEN);
    // On a width of 1920, a left edge at 1915 is past 1910 and moves to 1895; a right edge at 5
    // moves to 25.
    if (rect.left >= width - 10)
        rect.OffsetRect(-20, 0);
    if (rect.right <= 9)
        rect.OffsetRect(20, 0);
    if (rect.top >= height - 10)
        rect.OffsetRect(0, -20);
    if (rect.bottom <= 9)
        rect.OffsetRect(0, 20);
    pPalette->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_hidden)
        pPalette->ShowWindow(SW_SHOWNOACTIVATE);
    return pPalette;
}

void CTabPaletteManager::AddFloatingPalette(CWnd* pPalette)
{
    // A palette already listed is not added twice, since the destructor would then destroy it
    // twice.
    for (INT_PTR i = 0; i < m_floating.GetSize(); ++i)
        if (m_floating[i] == pPalette)
            return;
    if (pPalette)
        m_floating.Add(pPalette);
}

void CTabPaletteManager::RemoveFloatingPalette(CWnd* pPalette)
{
    for (INT_PTR i = 0; i < m_floating.GetSize(); ++i)
        if (m_floating[i] == pPalette) {
            // The palette is just unlisted here; deleting it is left to the caller.
            m_floating.RemoveAt(i);
            return;
        }
}

CSize CTabPaletteManager::GetOldScreenSize() const
{
    // Each dimension stays 0 when its value or the key is missing, and RestoreState then shifts
    // nothing in that direction.
    CSize size(0, 0);
    CString width, height;
    width.Format(L"%s%d", L"OldResWidth", m_id);
    height.Format(L"%s%d", L"OldResHeight", m_id);
    DWORD value = 0;
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_PRODUCT);
    if (pKey && GetDwordWithFallback(pKey, L"Tab", width, value))
        size.cx = static_cast<LONG>(value);
    value = 0;
    if (pKey && GetDwordWithFallback(pKey, L"Tab", height, value))
        size.cy = static_cast<LONG>(value);
    return size;
}
