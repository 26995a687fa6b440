// CColourDlg: the colour selector. Its colour page edits a colour with the
// HSL wheel and RGB sliders beside the old and new colour and a name; its
// palette page shows the owner's palette. The dialog does not know where a
// palette lives: it asks its owner through the palette-provider operations,
// which a subclass supplies. The options button offers the owner's menu
// (ShowOptionsMenu), whose commands call OnAddToPalette, OnSavePalette,
// OnLoadPalette and OnDeleteFromPalette. After DoModal returns IDOK the
// chosen colour is GetColour.
#pragma once

#include <afxwin.h>
#include <afxdialog.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <functional>
#include <memory>

namespace QuarnUiGdi {

class ColourTriangleCtrl;
class ColourRGBSliderCtrl;
class CGridCtrl;

class CColourDlg : public CDialog
{
    DECLARE_DYNAMIC(CColourDlg)
public:
    enum : UINT {
        IdColourPage = 3001, IdPalettePage, IdWheel, IdSliders, IdName, IdOldNew, IdPalette, IdOptions, IdHelp
    };
    // The mode picks the page shown first: 0 the colour page, 1 the palette page.
    CColourDlg(const QuarnGDI::CColour* pColour, bool flag, CWnd* pParent, DWORD mode);
    ~CColourDlg() override;

    // A scripted answer runs when the dialog is ready and returns the button
    // that ends it (tests answer the dialog as a user would).
    using Answer = std::function<int(CColourDlg&)>;
    static void SetAnswer(Answer answer);

    INT_PTR DoModal() override;

    // The colour shown; after OK, the one chosen. Owned by the dialog.
    const QuarnGDI::CColour* GetColour() const { return m_pColour.get(); }
    // Shows the colour on the colour page (a copy).
    void SetColour(const QuarnGDI::CColour& colour);
    int GetActivePage() const { return m_page; }
    void SetActivePage(int page);
    // The palette colour selected on the palette page; -1 when none.
    int GetSelectedColourIndex() const;
    void SelectPaletteColour(int index);
    // The palette page reads the palette again.
    void RefreshPalette();
    CGridCtrl* GetPaletteGrid() const { return m_pGrid.get(); }
    ColourTriangleCtrl* GetWheel() const { return m_pWheel.get(); }
    ColourRGBSliderCtrl* GetSliders() const { return m_pSliders.get(); }

    // The commands of the options menu.
    void OnAddToPalette();
    void OnSavePalette();
    void OnLoadPalette();
    void OnDeleteFromPalette();

    // A new colour shown, from a control or the palette page.
    virtual void OnSetNewColour(const QuarnGDI::CColour& colour);
    // Palette-provider operations; the base has no palette.
    virtual const QuarnGDI::CColour* FindRGB(COLORREF) { return nullptr; }
    virtual const QuarnGDI::CColour* FindColour(const QuarnGDI::CColour&) { return nullptr; }
    virtual const QuarnGDI::CColour* GetColourAt(int) { return nullptr; }
    virtual void SavePaletteFile() {}
    virtual void LoadPaletteFile() {}
    virtual void DeleteSelected() {}
    virtual bool IsInPalette(const QuarnGDI::CColour&) { return false; }
    virtual void AddColour(const QuarnGDI::CColour&) {}
    virtual int GetCount() { return 0; }
    virtual void ShowHelp() {}
    virtual void ShowOptionsMenu() {}
    // The name typed for the colour.
    virtual CString GetNameText() const;
    virtual void ShowColourInPaletteWarning();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CRect GetOptionsButtonRect() const;

private:
    void ShowPage();
    void ShowColourInControls();

    std::unique_ptr<QuarnGDI::CColour> m_pColour;
    std::unique_ptr<QuarnGDI::CColour> m_pOriginal;
    bool m_flag;
    int m_page;
    std::unique_ptr<ColourTriangleCtrl> m_pWheel;
    std::unique_ptr<ColourRGBSliderCtrl> m_pSliders;
    std::unique_ptr<CGridCtrl> m_pGrid;
    CButton m_colourPage;
    CButton m_palettePage;
    CButton m_options;
    CButton m_help;
    CButton m_ok;
    CButton m_cancel;
    CEdit m_name;
    CStatic m_nameLabel;
    CRect m_oldNew;
    bool m_updating { false };
};

} // namespace QuarnUiGdi
