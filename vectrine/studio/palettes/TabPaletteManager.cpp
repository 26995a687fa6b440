#include "studio/palettes/TabPaletteManager.h"

#include "model/settings/RegistryKey.h"
#include "studio/frame/BaseCommandTarget.h"

GenericPtrArray<CTabPaletteManager>* CTabPaletteManager::s_pList = nullptr;
bool CTabPaletteManager::s_followActivation = false;
int CTabPaletteManager::s_nextPaletteNumber = 1;

CTabPaletteManager::CTabPaletteManager(int id, bool hasDockedPalette) : m_id(id), m_hasDockedPalette(hasDockedPalette) {}

CTabPaletteManager::~CTabPaletteManager()
{
    for (INT_PTR i = m_floating.GetSize() - 1; i >= 0; --i)
        m_floating.DeleteAt(i);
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
    s_followActivation = follow;
    auto* pManager = new CTabPaletteManager(id, hasDockedPalette);
    s_pList->Add(pManager);
    return pManager;
}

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
    s_pList = nullptr;
}

void CTabPaletteManager::HideAll()
{
    if (m_hasDockedPalette && m_pDocked && m_pDocked->GetSafeHwnd())
        m_pDocked->ShowWindow(SW_HIDE);
    for (INT_PTR i = 0; i < m_floating.GetSize(); ++i)
        if (CWnd* pPalette = m_floating[i]; pPalette->GetSafeHwnd())
            pPalette->ShowWindow(SW_HIDE);
    m_hidden = true;
}

void CTabPaletteManager::ShowAll()
{
    if (m_hasDockedPalette && m_pDocked && m_pDocked->GetSafeHwnd())
        m_pDocked->ShowWindow(SW_SHOWNORMAL);
    // A floating palette whose tabs all went stays hidden.
    for (INT_PTR i = 0; i < m_floating.GetSize(); ++i)
        if (CWnd* pPalette = m_floating[i]; pPalette->GetSafeHwnd() && pPalette->GetWindow(GW_CHILD))
            pPalette->ShowWindow(SW_SHOWNORMAL);
    m_hidden = false;
}

void CTabPaletteManager::AddFloatingPalette(CWnd* pPalette)
{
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
            m_floating.RemoveAt(i);
            return;
        }
}

CSize CTabPaletteManager::GetOldScreenSize() const
{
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
