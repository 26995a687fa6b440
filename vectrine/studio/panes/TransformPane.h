// TransformPane: the Transform tab: where the selection is (X, Y of the
// chosen anchor), how large (W, H, locked together on request), rotated and
// sheared. Typed values become one undoable move, resize, rotate or shear
// about the anchor chosen in the anchor control. The values follow the
// view's selection box, also while the user drags the selection.
#pragma once

#include "studio/frame/VNDockPane.h"
#include "studio/panes/ObjectAnchorCtrl.h"

#include <QUI/UnitSpinningEdit.h>
#include <QuarnUiGdi/FlexiDlgButton.h>

struct CSelectionBox;

class TransformPane : public VNDockPane
{
    DECLARE_DYNCREATE(TransformPane)
public:
    enum : UINT {
        IdY = 1805,
        IdW = 1806,
        IdH = 1807,
        IdRotation = 1808,
        IdX = 1809,
        IdShear = 1810,
        IdAnchor = 1812,
    };

    TransformPane();
    ~TransformPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    void SetDrawingScale(DrawingScaleUnit scale) override;
    void OnPaneActivate(int reason) override;
    UINT GetHelpID() const override { return 137; }
    UINT GetTabCommandID() const override;

    // The view's selection box, as the view draws it.
    void ShowFeedback(const CSelectionBox& box);
    void UpdateEnable();
    void SetRanges();
    // The point of the chosen anchor on a box; (-1, -1) for no anchor.
    CPoint GetAnchorPoint(const CRect& box) const;
    static CPoint AnchorPoint(int anchor, const CRect& box);

    void MoveSelection();
    void ScaleSelection(bool widthEdited);
    void RotateStep();
    void CommitRotation();
    void ShearSelection();

    bool IsLocked() const { return m_bLocked; }
    void SetLocked(bool locked);
    CRect GetLockRect() const { return CRect(212, 9, 238, 49); }
    CObjectAnchorCtrl& GetAnchor() { return m_anchor; }
    QUIUnitSpinningEdit& GetEdit(UINT id);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnAnchorChosen();
    afx_msg void OnEditFocus(UINT id);
    afx_msg void OnMoveDone();
    afx_msg void OnWidthDone();
    afx_msg void OnHeightDone();
    afx_msg void OnRotationDone();
    afx_msg void OnShearDone();
    afx_msg void OnEditReturn(UINT id);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshFeedback();

    bool m_bLocked { false };
    bool m_bFlatHeight { false };
    bool m_bFlatWidth { false };
    CObjectAnchorCtrl m_anchor;
    QUIUnitSpinningEdit m_x;
    QUIUnitSpinningEdit m_y;
    QUIUnitSpinningEdit m_w;
    QUIUnitSpinningEdit m_h;
    QUIUnitSpinningEdit m_shear;
    QUIUnitSpinningEdit m_rotation;
    QuarnUiGdi::FlexiDlgButton m_divider { QuarnUiGdi::FlexiDlgButton::TypeDivider };
    // Open while rotation steps run: they end as one undo step.
    bool m_bRotationGroup { false };
    // Applying moves the focus on, which an edit may report as leaving again.
    bool m_bApplying { false };
};
