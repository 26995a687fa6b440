// CCmdUnrotateOrShear: turns the selection back upright about its centre
// and, for a single object whose transform still leans or turns after
// that, straightens it to its scale alone with its centre kept. Not
// repeatable: what it removes belongs to the selection it was performed on.
#pragma once

#include "model/commands/CmdTransformBase.h"

#include <Q2DLtGeneral.h>

class CCmdUnrotateOrShear : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdUnrotateOrShear)
public:
    CCmdUnrotateOrShear() = default;

    CString GetDescription(int maxLength) const override;
    bool CanRepeat(CObject*) const override { return false; }
    QCCmd* Clone() const override { return new CCmdUnrotateOrShear; }
    // Only a selection with a rotation or a shear to remove.
    bool CanDoOn(const CSelection& selection) const override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    const Q2DLtGeneral& GetApplied() const { return m_applied; }

private:
    Q2DLtGeneral m_applied;
    unsigned short m_nAngle { 0 };
    bool m_bPerformed { false };
};
