// CCmdPerspective: the envelope command's work for perspective containers:
// wraps the selection into a 3-D rotation container showing one of the
// presets, unwraps one, or gives a selected one another preset. Undo of a
// preset change puts back the angles and perspective the object had.
#pragma once

#include "model/commands/CmdEnvelope.h"

#include "model/base/RotationMatrix.h"

class CCmdPerspective : public CCmdEnvelope
{
    DECLARE_DYNAMIC(CCmdPerspective)
public:
    CCmdPerspective(int mode, int preset);
    ~CCmdPerspective() override;

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override;

protected:
    bool StyleExists() const override;
    CBaseDoPtr NewContainer() const override;
    CBaseDo* FindStyled(CBaseDo* pObject) const override;
    void SetStyle(CBaseDo* pStyled) override;
    void RestoreStyle(CBaseDo* pStyled) override;

private:
    CRotationVector m_formerAngles;
    double m_formerPerspective { 0 };
};
