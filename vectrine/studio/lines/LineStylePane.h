// LineStylePane: the studio's Line Styles tab. A type combo chooses the
// gallery shown: "Plain" (the application's line-style table) or a category
// of chain lines (a display-list table file). A click on a cell applies its
// style to the selection (or the defaults), a cell dropped on an object
// applies it there, the add button adds the selection's line style to the
// gallery shown, and the swatches' menus add and delete categories. Every
// line change goes as a studio notification to the line command target.
#pragma once

#include "studio/frame/VNDockPane.h"
#include "studio/lines/LineSwatch.h"
#include "studio/palettes/TPComboBox.h"

#include <afxwin.h>

// "Plain", then the names of the display-list tables.
class CTPCBLineType : public CTPComboBox
{
public:
    enum Type { Plain = 1, Chains = 2 };
    CTPCBLineType() : CTPComboBox(0) {}

    BOOL Create(CWnd* pParent, UINT id);
    void Fill();
    int GetType() const { return GetCurSel() == 0 ? Plain : Chains; }
    // Chains: the first category when there is one, else "Plain". No notification.
    void SetType(int type);
};

class LineStylePane : public VNDockPane
{
    DECLARE_DYNCREATE(LineStylePane)
public:
    LineStylePane();
    ~LineStylePane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 140; }
    UINT GetTabCommandID() const override;

    CLineSwatch& GetCurrentSwatch();
    void ShowCurrentType();
    CTPCBLineType& GetTypeCombo() { return m_type; }
    CPlainLineSwatch& GetPlainSwatch() { return m_plain; }
    CChainLineSwatch& GetChainSwatch() { return m_chains; }

    // What the swatches' messages and the category requests do.
    void OnCellClicked(CLineSwatch& swatch);
    void OnCellDropped(CLineSwatch& swatch);
    void AddCategory();
    void DeleteCategory();
    void AddFromSelection();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnUpdateAdd(CCmdUI* pCmdUI);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    CSelection* Selection() const;

    CTPCBLineType m_type;
    CPlainLineSwatch m_plain;
    CChainLineSwatch m_chains;
    CButton m_add;
};
