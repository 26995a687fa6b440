#include "model/effects/Do3dGroupEffects.h"

#include "model/objects/BaseDo.h"

IMPLEMENT_SERIAL(CDo3dGroupEffects, CDo3dBaseEffects, VERSIONABLE_SCHEMA | 10)

void CDo3dGroupEffects::AddMember(CBaseDo* pMember)
{
    if (pMember == nullptr)
        return;
    // Read through the const view: asking to change a member's effect would make one.
    const CDo3dBaseEffects* pEffects = static_cast<const CBaseDo*>(pMember)->Get3dEffects();
    if (pEffects != nullptr && pEffects->IsPresent())
        m_members.push_back(pEffects);
}
