// CEffectCt: the command target of curve conversion and the per-object
// effects. It is made for every view in its place of the registration order.
#pragma once

#include "commands/targets/BaseCt.h"

class CEffectCt : public CBaseCt
{
    DECLARE_DYNAMIC(CEffectCt)
public:
    CEffectCt() = default;

protected:
    // Every selected object's instant 3-D effect switched off, as one step.
    afx_msg void OnRemove3dEffects();
    DECLARE_MESSAGE_MAP()
};
