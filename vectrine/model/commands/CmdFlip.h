// CCmdFlip: mirrors the selection across the middle of its outline bounds,
// left to right or top to bottom. A reflection is its own inverse.
#pragma once

#include "model/commands/CmdTransformBase.h"

class CCmdFlip : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdFlip)
public:
    explicit CCmdFlip(bool vertical) : m_bVertical(vertical) {}

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdFlip(m_bVertical); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override { Do(selection); }

    bool IsVertical() const { return m_bVertical; }

private:
    bool m_bVertical;
};
