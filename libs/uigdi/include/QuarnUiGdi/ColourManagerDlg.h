// CColourManagerDlg: a list editor of a palette's colours: the colours in a
// grid, with buttons to add a colour, edit the selected one and delete it.
// Where the colours live is the owner's: a subclass fills the grid and
// finds, replaces, adds and removes colours; editing opens the colour
// editor the subclass makes.
#pragma once

#include <afxwin.h>
#include <afxdialog.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <functional>
#include <memory>

namespace QuarnUiGdi {

class CColourDlg;
class CGridCtrl;

class CColourManagerDlg : public CDialog
{
    DECLARE_DYNAMIC(CColourManagerDlg)
public:
    enum : UINT { IdGrid = 3101, IdAdd, IdEdit, IdDelete };

    explicit CColourManagerDlg(CWnd* pParent = nullptr);
    ~CColourManagerDlg() override;

    using Answer = std::function<int(CColourManagerDlg&)>;
    static void SetAnswer(Answer answer);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    virtual int FillColourGrid() { return 0; }
    virtual CColourDlg* CreateColourEditor(const QuarnGDI::CColour* pColour) = 0;
    virtual int FindColour(const QuarnGDI::CColour&) { return -1; }
    virtual void ReplaceColour(int, const QuarnGDI::CColour&) {}
    virtual void AddColour(const QuarnGDI::CColour&) {}
    virtual void RemoveColour(int) {}

    CGridCtrl& GetColourGrid() { return *m_pGrid; }
    // The buttons' work.
    void AddNew();
    void EditSelected();
    void DeleteSelected();
    void Refill();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<CGridCtrl> m_pGrid;
    CButton m_add;
    CButton m_edit;
    CButton m_delete;
    CButton m_close;
};

} // namespace QuarnUiGdi
