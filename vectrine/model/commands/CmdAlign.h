// CCmdAlign: lines the selected objects up by their outline bounds, or
// spaces them by a gap or evenly, relative to the last selected object, the
// selection or the spread's pages. Each moved object's way back is kept.
#pragma once

#include "model/commands/CmdTransformBase.h"

#include "model/document/ObjectPosition.h"

class CCmdAlign : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdAlign)
public:
    // Horizontal modes: 0 none, 1 left edges, 3 right edges, 5 centres,
    // 8 spaced by the horizontal gap, 9 distributed evenly. Vertical: 0 none,
    // 2 top edges, 4 bottom edges, 6 centres, 7 spaced by the vertical gap,
    // 10 distributed evenly.
    CCmdAlign(int horizontal, int vertical, int gapX, int gapY, bool relativeToPages);
    ~CCmdAlign() override;

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    int GetHorizontal() const { return m_nHorizontal; }
    int GetVertical() const { return m_nVertical; }

private:
    int m_nHorizontal;
    int m_nVertical;
    int m_nGapX;
    int m_nGapY;
    bool m_bRelativeToPages;
    CObjectPositions m_positions;
};
