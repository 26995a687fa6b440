// Floating tab palettes: the program keeps a list of managers, each holding
// the palette windows of one group. While another program's object is
// edited in place, the floating palettes are hidden and then shown again.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

class CTabPaletteManager
{
public:
    explicit CTabPaletteManager(LPCTSTR name = L"");
    CTabPaletteManager(const CTabPaletteManager&) = delete;
    CTabPaletteManager& operator=(const CTabPaletteManager&) = delete;

    // The process-wide list of managers; created at start-up.
    static std::vector<std::unique_ptr<CTabPaletteManager>>& GetList();
    static CTabPaletteManager* Create(LPCTSTR name = L"");
    // The manager of that name, or none.
    static CTabPaletteManager* Find(LPCTSTR name);
    static void DeleteAll();

    const CString& GetName() const { return m_name; }
    void AddPalette(CWnd* pPalette);
    void RemovePalette(CWnd* pPalette);
    int GetPaletteCount() const { return static_cast<int>(m_palettes.size()); }

    // Hides the showing palettes, remembering them; Restore shows those again.
    void HideFloating();
    void RestoreFloating();
    static void HideAll();
    static void RestoreAll();

private:
    CString m_name;
    std::vector<CWnd*> m_palettes;
    std::vector<CWnd*> m_hidden;
};
