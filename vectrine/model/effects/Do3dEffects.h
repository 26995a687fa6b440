// CDo3dEffects: the instant 3-D effect of one filled object: the 3-D
// library's effect fed with the object's outline, fill and transparency.
#pragma once

#include "model/effects/Do3dBaseEffects.h"

class CDo3dEffects : public CDo3dBaseEffects
{
    DECLARE_SERIAL(CDo3dEffects)
public:
    CDo3dEffects() = default;

    void SetOn(bool on) override;
    void CopyApplet(const CDo3dBaseEffects& other) override;
};
