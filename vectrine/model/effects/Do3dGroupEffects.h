// CDo3dGroupEffects: the instant 3-D effect of a container as a whole: a
// 3-D library group of its members' own effects.
#pragma once

#include "model/effects/Do3dBaseEffects.h"

class CBaseDo;

class CDo3dGroupEffects : public CDo3dBaseEffects
{
    DECLARE_SERIAL(CDo3dGroupEffects)
public:
    CDo3dGroupEffects() = default;

    void SetOn(bool on) override;
    void CopyApplet(const CDo3dBaseEffects& other) override;
    // Empties the group of member effects.
    void RemoveGroupEffects();
    // Adds the member's own effect when it is on.
    void AddMember(const CBaseDo* pMember);
    int GetMemberCount() const;
};
