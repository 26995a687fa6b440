// The "Kodak PhotoCD Options" dialog: one picture's resolution, from those
// the Photo CD library offers for it, and true colour, 256 colours, 16
// colours or grey.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <vnpcdlib.h>

class CLibraryLoader;

class CPcdOptionsDlg : public CAnsweredDialog
{
public:
    // The library and picture stay the caller's.
    CPcdOptionsDlg(CLibraryLoader& library, HPCD image, CWnd* pParent = nullptr);

    // The library's resolution number, and the colour format from 1 (true
    // colour) to 4 (grey).
    int m_nResolution { PCD_BASE };
    int m_nFormat { 1 };

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CLibraryLoader& m_library;
    HPCD m_image;
    int m_nFormatButton { 0 };
};
