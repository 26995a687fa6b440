// The bitmap selector: the bitmap categories on the left, the chosen
// category's swatches in a grid of three rows and three columns. OK takes
// the chosen swatch's picture and remembers the category and swatch for the
// next time.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnUiGdi/GridCtrl.h>

class CBitmapSelectorDlg : public CAnsweredDialog
{
public:
    // Transparency: the swatches are taken as transparency bitmaps, else as fills.
    CBitmapSelectorDlg(bool transparency, UINT templateId, CWnd* pParent = nullptr);
    ~CBitmapSelectorDlg() override;

    int GetChosenCategory() const { return m_category; }
    int GetChosenItem() const { return m_item; }
    const CString& GetChosenFile() const { return m_file; }
    // The chosen file's picture; null (after saying so) when it cannot be read.
    Kernel::CPtr<QuarnGDI::CLtBitmap> LoadChosenBitmap() const;
    QuarnUiGdi::CGridCtrl& GetGrid() { return m_grid; }
    bool IsTransparency() const { return m_transparency; }

    static constexpr const wchar_t* RegistrySection = L"BitmapSelector";

protected:
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnCategoryChanged();
    DECLARE_MESSAGE_MAP()

private:
    void ShowCategory(int index);
    void Capture();

    bool m_transparency;
    QuarnUiGdi::CGridCtrl m_grid;
    CString m_file;
    int m_category { -1 };
    int m_item { -1 };
};
