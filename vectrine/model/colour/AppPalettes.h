// The application's palette set: the user's palette files (the "plt" files
// of the palettes folder that "PalettesDir" under "Directories" names), the
// palette of one of them in use, and the colour scheme. Made at first use
// with the first listed file's palette loaded, or an empty palette of no
// file when none is listed.
#pragma once

#include "model/colour/ColourTableVnUser.h"

#include <Kernel/Ptr.h>

#include <afxstr.h>

#include <vector>

class CAppPalettes
{
public:
    CAppPalettes();
    CAppPalettes(const CAppPalettes&) = delete;
    CAppPalettes& operator=(const CAppPalettes&) = delete;

    // Never null.
    CColourTableVnUser* GetCurrentPalette() const { return m_pCurrent.Get(); }
    void SetCurrentPalette(CColourTableVnUser* pPalette);

    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    // The file's own name, with its extension.
    CString GetFileName(int index) const;
    // The list read again from the folder, sorted without case.
    void RescanPaletteFiles();
    // The index of the file name (case aside); -1 when not listed.
    int FindPaletteFile(LPCTSTR name) const;
    void RemovePaletteFile(int index);

private:
    Kernel::CPtr<CColourTableVnUser> m_pCurrent;
    std::vector<CString> m_files;
};

// The process's palette set.
CAppPalettes& GetAppPalettes();
