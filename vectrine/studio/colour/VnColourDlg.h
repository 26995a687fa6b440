// CVnColourDlg: the colour selector over the document palette: the palette
// page shows the document's colour table, and adding, deleting, loading and
// saving palettes work on it. CPaletteManagerDlg is the same selector over
// the user palette in use.
#pragma once

#include <QuarnUiGdi/ColourDlg.h>

class CColourTableVn;
class CVectrineDoc;

class CVnColourDlg : public QuarnUiGdi::CColourDlg
{
    DECLARE_DYNAMIC(CVnColourDlg)
public:
    // The colour button and commands pass flag true and mode 0; palette
    // editing false and 0; the palette manager true and 1.
    CVnColourDlg(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, BOOL flag, CWnd* pParent, int mode = 0);

    const QuarnGDI::CColour* FindRGB(COLORREF colour) override;
    const QuarnGDI::CColour* FindColour(const QuarnGDI::CColour& colour) override;
    const QuarnGDI::CColour* GetColourAt(int index) override;
    void SavePaletteFile() override;
    void LoadPaletteFile() override;
    void DeleteSelected() override;
    bool IsInPalette(const QuarnGDI::CColour& colour) override;
    void AddColour(const QuarnGDI::CColour& colour) override;
    int GetCount() override;
    void ShowHelp() override;
    void ShowOptionsMenu() override;

    // The options menu's commands, and whether each is enabled now.
    enum : UINT { IdSavePalette = 1972, IdAddToPalette = 1973, IdAddLinked = 1974, IdLoadPalette = 1994, IdDelete = 1995 };
    bool IsOptionEnabled(UINT command) const;
    void RunOption(UINT command);
    void AddLinkedColour();

    // Palette files: the table written to and read from a file.
    static bool WritePalette(const CColourTableVn& table, LPCTSTR path);
    static bool ReadPalette(CColourTableVn& table, LPCTSTR path);

protected:
    // The palette the dialog works on.
    virtual CColourTableVn* GetPalette() const;
    CVectrineDoc* GetDocument() const { return m_pDoc; }

private:
    CVectrineDoc* m_pDoc;
};

class CPaletteManagerDlg : public CVnColourDlg
{
    DECLARE_DYNAMIC(CPaletteManagerDlg)
public:
    CPaletteManagerDlg(CVectrineDoc* pDoc, BOOL flag, CWnd* pParent);

    void AddColour(const QuarnGDI::CColour& colour) override;

protected:
    CColourTableVn* GetPalette() const override;
};
