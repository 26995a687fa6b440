// CShadowCt: the shadow context toolbar's preset list. Entry 0 takes the
// shadow off every selected object; entry k gives each a drop shadow placed
// by preset k - 1, whose offsets are fractions of the object's smaller side.
#pragma once

#include "commands/targets/BaseCt.h"

class CShadowCt : public CBaseCt
{
    DECLARE_DYNAMIC(CShadowCt)
public:
    CShadowCt() = default;

    // Entry of the preset list, as above; one undoable step.
    void ApplyShadow(int entry);

protected:
    afx_msg void OnShadowPreset(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
