/*
 * Keeps a process-wide list of palette groups and hides their windows together, so that a later
 * restore brings back just those that were showing. HideAll and RestoreAll go through the list,
 * and each group notes in m_hidden the windows it hid, then empties that note on restoring.
 * Palettes are held as bare pointers, so one must be removed before its CWnd is destroyed.
 */
#include "studio/TabPaletteManager.h"

#include <algorithm>

CTabPaletteManager::CTabPaletteManager(LPCTSTR name) : m_name(name ? name : L"") {}

std::vector<std::unique_ptr<CTabPaletteManager>>& CTabPaletteManager::GetList()
{
    // Built on the first call, so code that runs during static initialisation can use the list
    // too.
    static std::vector<std::unique_ptr<CTabPaletteManager>> list;
    return list;
}

CTabPaletteManager* CTabPaletteManager::Create(LPCTSTR name)
{
    GetList().push_back(std::make_unique<CTabPaletteManager>(name));
    // The pointer stays good while the vector grows, as the vector moves the owning pointers and
    // not the managers; DeleteAll ends it.
    return GetList().back().get();
}

CTabPaletteManager* CTabPaletteManager::Find(LPCTSTR name)
{
    for (const auto& manager : GetList())
        if (manager->m_name.CompareNoCase(name ? name : L"") == 0)
            return manager.get();
    return nullptr;
}

void CTabPaletteManager::DeleteAll() { GetList().clear(); }

void CTabPaletteManager::AddPalette(CWnd* pPalette)
{
    if (pPalette && std::find(m_palettes.begin(), m_palettes.end(), pPalette) == m_palettes.end())
        m_palettes.push_back(pPalette);
}

void CTabPaletteManager::RemovePalette(CWnd* pPalette)
{
    m_palettes.erase(std::remove(m_palettes.begin(), m_palettes.end(), pPalette), m_palettes.end());
    m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), pPalette), m_hidden.end());
}

void CTabPaletteManager::HideFloating()
{
    for (CWnd* pPalette : m_palettes) {
        // A second hide before a restore records no window twice, since one hidden already fails
        // the visibility test.
        if (pPalette->GetSafeHwnd() && pPalette->IsWindowVisible()) {
            pPalette->ShowWindow(SW_HIDE);
            m_hidden.push_back(pPalette);
        }
    }
}

void CTabPaletteManager::RestoreFloating()
{
    for (CWnd* pPalette : m_hidden)
        if (pPalette->GetSafeHwnd())
            pPalette->ShowWindow(SW_SHOWNOACTIVATE);
    m_hidden.clear();
}

void CTabPaletteManager::HideAll()
{
    for (const auto& manager : GetList())
        manager->HideFloating();
}

void CTabPaletteManager::RestoreAll()
{
    for (const auto& manager : GetList())
        manager->RestoreFloating();
}
