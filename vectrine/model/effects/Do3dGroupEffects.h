// CDo3dGroupEffects: the instant 3-D effect of a container as a whole, with
// the list of its members' own effects.
#pragma once

#include "model/effects/Do3dBaseEffects.h"

#include <vector>

class CBaseDo;

class CDo3dGroupEffects : public CDo3dBaseEffects
{
    DECLARE_SERIAL(CDo3dGroupEffects)
public:
    CDo3dGroupEffects() = default;

    void RemoveGroupEffects() { m_members.clear(); }
    // Takes the member's own effect when it has one present.
    void AddMember(CBaseDo* pMember);
    int GetMemberCount() const { return static_cast<int>(m_members.size()); }

private:
    std::vector<const CDo3dBaseEffects*> m_members;
};
