// The display list editor: a property sheet over a chain's display list with
// an "Options" page (spacing, dabs, offset, order, scaling, rotation, follow
// path) and an "Elements" page (the elements four at a time, shifted,
// deleted, undone and redone on a copy). Each page writes into the display
// list only on OK; Cancel leaves it as it was. Out-of-range numbers keep
// the sheet open with a message.
#pragma once

#include "studio/lines/DisplayListEditModel.h"

#include <afxdlgs.h>
#include <afxwin.h>

#include <functional>
#include <memory>

class CDisplayList;

class CDisplayListDlg : public CPropertyPage
{
public:
    explicit CDisplayListDlg(CDisplayList& list);

    // The settings as the page shows them: gap and distance in points,
    // angles in degrees, scales in per cent.
    double m_gap;
    int m_dabs;
    int m_order;
    double m_angle;
    double m_angleIncrement;
    BOOL m_followPath;
    int m_offsetType;
    double m_offset;
    double m_scale;
    double m_scaleIncrement;

    // Whether a value lies in the range of the setting its edit holds.
    static bool InRange(UINT editId, double value);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CDisplayList& m_list;
};

class CDisplayListEditPlayDlg : public CPropertyPage
{
public:
    explicit CDisplayListEditPlayDlg(CDisplayList& list);
    ~CDisplayListEditPlayDlg() override;

    CDisplayListEditModel& GetModel() { return m_model; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* pBar);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT pDraw);
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();

    CDisplayList& m_list;
    CDisplayListEditModel m_model;
    CButton m_cells[CDisplayListEditModel::kCells];
};

class CDisplayListPropSheet : public CPropertySheet
{
public:
    using Answer = std::function<INT_PTR(CDisplayListPropSheet&)>;

    CDisplayListPropSheet(CDisplayList& list, UINT captionId, CWnd* pParent, UINT firstPage);
    ~CDisplayListPropSheet() override;

    // Runs instead of the sheet when set (the pages are not made).
    static void SetTestAnswer(Answer answer);
    INT_PTR DoModal() override;

    CDisplayListDlg& GetOptionsPage() { return *m_pOptions; }
    CDisplayListEditPlayDlg& GetElementsPage() { return *m_pElements; }
    CDisplayList& GetDisplayList() { return m_list; }

private:
    CDisplayList& m_list;
    std::unique_ptr<CDisplayListDlg> m_pOptions;
    std::unique_ptr<CDisplayListEditPlayDlg> m_pElements;
};
