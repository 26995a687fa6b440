#include "model/effects/Do3dGroupEffects.h"

#include "model/objects/BaseDo.h"

IMPLEMENT_SERIAL(CDo3dGroupEffects, CDo3dBaseEffects, VERSIONABLE_SCHEMA | 10)

void CDo3dGroupEffects::AddMember(CBaseDo* pMember)
{
    if (pMember == nullptr)
        return;
    const CDo3dBaseEffects* pEffects = pMember->Get3dEffects();
    if (pEffects != nullptr && pEffects->IsPresent())
        m_members.push_back(pEffects);
}
