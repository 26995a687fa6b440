// CCmdShear: leans the selection by a factor about a fixed corner of its
// outline bounds. Kind 0 moves along x keeping the bottom edge, 1 along y
// keeping the right edge, 2 along y keeping the left edge, 3 along x keeping
// the top edge. Undo applies the inverse of the shear performed.
#pragma once

#include "model/commands/CmdTransformBase.h"

#include <Q2DLtGeneral.h>

class CCmdShear : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdShear)
public:
    CCmdShear(double factor, int kind) : m_dFactor(factor), m_nKind(kind) {}

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdShear(m_dFactor, m_nKind); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    // The shear of a kind and factor about the fixed corner of bounds.
    static Q2DLtGeneral MakeShear(const CRect& bounds, double factor, int kind);
    // The same about the selection's freshly computed outline bounds.
    static Q2DLtGeneral MakeShear(CSelection& selection, double factor, int kind);

    const Q2DLtGeneral& GetApplied() const { return m_applied; }

private:
    double m_dFactor;
    int m_nKind;
    Q2DLtGeneral m_applied;
};
