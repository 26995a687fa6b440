// CStraightLineMt: one straight segment per drag: a new two-node line, a
// segment added at either end of the selected open line (closing it when
// it ends on the other end), or a straight piece replacing the stretch of
// the selected line between the drag's two ends. The start snaps to the
// grid, the end with Shift to steps of 15 degrees.
#pragma once

#include "tools/line/LineMt.h"

class CStraightLineMt : public CLineMt
{
    DECLARE_DYNCREATE(CStraightLineMt)
public:
    CStraightLineMt() = default;

    void Deactivate(CVectrineView* pView) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    void DrawStroke(CDC& dc) override;
    int MapCursor(int id) const override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    unsigned GetAngle() const { return m_nAngle; }
    const CPoint& GetStrokeStart() const { return m_ptStrokeStart; }
    const CPoint& GetStrokeEnd() const { return m_ptStrokeEnd; }

private:
    void NewLine();
    void AppendLine();

    unsigned m_nAngle { 0 };
};
