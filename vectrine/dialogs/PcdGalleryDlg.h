// The "Kodak PhotoCD Gallery" dialog: the thumbnails of a disc's overview
// file in a grid; OK gives the chosen picture's file name.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <vnpcdlib.h>

#include <memory>

class CLibraryLoader;
class CMcGalleryLb;

class CPcdGalleryDlg : public CAnsweredDialog
{
public:
    // Opens the overview; the library stays the caller's.
    CPcdGalleryDlg(CLibraryLoader& library, LPCTSTR overview, CWnd* pParent = nullptr);
    ~CPcdGalleryDlg() override;

    // Whether the overview could be read.
    bool IsOpen() const { return m_overview != nullptr; }
    // The chosen picture's file name, after OK.
    const CString& GetChosenName() const { return m_strChosen; }
    CMcGalleryLb* GetGallery() const { return m_pGallery.get(); }

protected:
    void OnControlsReady() override;
    void OnOK() override;

private:
    CLibraryLoader& m_library;
    CString m_strOverview;
    HPCDO m_overview { nullptr };
    std::unique_ptr<CMcGalleryLb> m_pGallery;
    CString m_strChosen;
};
