// CCmdScale: resizes the selection about a corner of its box chosen by
// kind, along the selection's own axes: 2 left-bottom; 4, 6, 7 left-top;
// 5 right-top; any other right-bottom. A scale without an inverse (a zero
// factor) applies the identity.
#pragma once

#include "model/commands/CmdTransformBase.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>

class CCmdScale : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdScale)
public:
    CCmdScale(const Q2DLtScale& scale, int anchorKind) : m_scale(scale), m_nAnchorKind(anchorKind) {}

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdScale(m_scale, m_nAnchorKind); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    const Q2DLtGeneral& GetApplied() const { return m_applied; }

private:
    Q2DLtScale m_scale;
    int m_nAnchorKind;
    Q2DLtGeneral m_applied;
};
