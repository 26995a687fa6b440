// CVnColourManagerDlg: the colour manager over the document palette: its
// colours in order, each change one undoable step of the document.
#pragma once

#include <QuarnUiGdi/ColourManagerDlg.h>

class CVectrineDoc;

class CVnColourManagerDlg : public QuarnUiGdi::CColourManagerDlg
{
    DECLARE_DYNAMIC(CVnColourManagerDlg)
public:
    explicit CVnColourManagerDlg(CVectrineDoc* pDoc);

    int FillColourGrid() override;
    QuarnUiGdi::CColourDlg* CreateColourEditor(const QuarnGDI::CColour* pColour) override;
    int FindColour(const QuarnGDI::CColour& colour) override;
    void ReplaceColour(int index, const QuarnGDI::CColour& colour) override;
    void AddColour(const QuarnGDI::CColour& colour) override;
    void RemoveColour(int index) override;

private:
    CVectrineDoc* m_pDoc;
};
