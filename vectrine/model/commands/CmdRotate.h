// CCmdRotate: turns the selection by an angle (hundredths of a degree) about
// a pivot chosen by kind: 0 the selection centre, 1..9 the centre, corners
// and edge middles of the selection box. A copy for Repeat turns about the
// new selection's centre.
#pragma once

#include "model/commands/CmdTransformBase.h"

#include <atltypes.h>

class CCmdRotate : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdRotate)
public:
    CCmdRotate(unsigned short angle, int pivotKind) : m_nAngle(angle), m_nPivotKind(pivotKind) {}

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdRotate(m_nAngle, 0); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    unsigned short GetAngle() const { return m_nAngle; }
    int GetPivotKind() const { return m_nPivotKind; }
    const CPoint& GetPivot() const { return m_pivot; }

    // The pivot of the kind for the selection.
    static CPoint FindPivot(CSelection& selection, int kind);

private:
    unsigned short m_nAngle;
    int m_nPivotKind;
    CPoint m_pivot { 0, 0 };
};
