// CCmdTransform: applies a general transform to the selection; undo applies
// its inverse. The description is the string with the given id.
#pragma once

#include "model/commands/CmdTransformBase.h"

#include <Q2DLtGeneral.h>

class CCmdTransform : public CCmdTransformBase
{
    DECLARE_DYNAMIC(CCmdTransform)
public:
    CCmdTransform(const Q2DLtGeneral& transform, UINT descriptionId)
        : m_transform(transform), m_nDescription(descriptionId)
    {
    }

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdTransform(m_transform, m_nDescription); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

private:
    Q2DLtGeneral m_transform;
    UINT m_nDescription;
};
