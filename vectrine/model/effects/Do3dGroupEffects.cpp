/*
 * Makes the applet that groups the 3-D effects of a container's members. SetOn and CopyApplet
 * build it from parameters alone and add no members; AddMember does that afterwards, and has no
 * effect while the group is off.
 */
#include "model/effects/Do3dGroupEffects.h"

#include "model/objects/BaseDo.h"

#include <Quarn3dApplet/Group.h>

IMPLEMENT_SERIAL(CDo3dGroupEffects, CDo3dBaseEffects, VERSIONABLE_SCHEMA | 10)

void CDo3dGroupEffects::SetOn(bool on)
{
    if (!on) {
        m_pApplet.reset();
        m_enabled = false;
        return;
    }
    m_enabled = true;
    if (!m_pApplet) {
        m_pApplet = std::make_unique<Q3dApplet::Group>();
        m_pApplet->SetParameters(m_parameters);
    }
}

void CDo3dGroupEffects::CopyApplet(const CDo3dBaseEffects& other)
{
    m_pApplet.reset();
    if (const Q3dApplet::BaseEffects* applet = other.GetApplet()) {
        m_pApplet = std::make_unique<Q3dApplet::Group>();
        m_pApplet->SetParameters(applet->GetParameters());
    }
}

void CDo3dGroupEffects::RemoveGroupEffects()
{
    // The static cast holds because SetOn and CopyApplet make no other type of applet here; a null
    // pointer stays null.
    if (auto* group = static_cast<Q3dApplet::Group*>(m_pApplet.get()))
        group->RemoveEffects();
}

void CDo3dGroupEffects::AddMember(const CBaseDo* pMember)
{
    auto* group = static_cast<Q3dApplet::Group*>(m_pApplet.get());
    const CDo3dBaseEffects* pEffects = pMember != nullptr ? pMember->Get3dEffects() : nullptr;
    // The member's unique_ptr still owns the applet that is passed to the group.
    if (group != nullptr && pEffects != nullptr && pEffects->GetApplet() != nullptr)
        group->AddEffects(pEffects->GetApplet());
}

int CDo3dGroupEffects::GetMemberCount() const
{
    const auto* group = static_cast<const Q3dApplet::Group*>(m_pApplet.get());
    return group != nullptr ? group->GetCount() : 0;
}
