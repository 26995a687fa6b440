// CQuickShapeCt: the QuickShape context toolbar: the shape-type combo, the
// four parameter sliders and Reset. A slider's moves change the selected
// shape live and record nothing; its release records one change from the
// value before the drag to the value let go.
#pragma once

#include "commands/targets/BaseCt.h"

#include <Common/Unit.h>

class CQShapeDo;

class CQuickShapeCt : public CBaseCt
{
    DECLARE_DYNCREATE(CQuickShapeCt)
public:
    CQuickShapeCt() = default;

    // The combo's entry for a shape type and back; -1 when none.
    static int EntryOfType(int type);
    static int TypeOfEntry(int entry);

    // The single selected QuickShape, else null.
    CQShapeDo* GetSelectedQShape() const;

    // What the controls do, callable directly.
    void ChangeType(int entry);
    void SetParameter(int index, double value, bool commit);
    void Reset();
    void CancelDrag();
    bool IsDragging() const { return m_nDragIndex >= 0; }

protected:
    afx_msg void OnTypeChanged();
    afx_msg void OnUpdateType(CCmdUI* pCmdUI);
    afx_msg void OnSlider(UINT nID);
    afx_msg void OnUpdateSlider(CCmdUI* pCmdUI);
    afx_msg void OnReset();
    afx_msg void OnUpdateReset(CCmdUI* pCmdUI);
    afx_msg void OnCancelDrag();
    DECLARE_MESSAGE_MAP()

private:
    // Redraws the shape's old and new extents, widened for its handles.
    void InvalidateShape(CQShapeDo& shape, const CRect& before) const;
    void UpdateViewNow() const;

    QCUnit m_dragStart;
    int m_nDragIndex { -1 };
};
