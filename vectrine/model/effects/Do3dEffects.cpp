/*
 * Makes and drops one object's applet: SetOn builds it from the kept parameters, CopyApplet from
 * those of the other effect's applet.
 */
#include "model/effects/Do3dEffects.h"

#include <Quarn3dApplet/Effects.h>

IMPLEMENT_SERIAL(CDo3dEffects, CDo3dBaseEffects, VERSIONABLE_SCHEMA | 10)

void CDo3dEffects::SetOn(bool on)
{
    if (!on) {
        m_pApplet.reset();
        m_enabled = false;
        return;
    }
    m_enabled = true;
    // Switching on twice keeps the existing applet and what it was fed.
    if (!m_pApplet) {
        m_pApplet = std::make_unique<Q3dApplet::Effects>();
        m_pApplet->SetParameters(m_parameters);
    }
}

void CDo3dEffects::CopyApplet(const CDo3dBaseEffects& other)
{
    m_pApplet.reset();
    if (const Q3dApplet::BaseEffects* applet = other.GetApplet()) {
        m_pApplet = std::make_unique<Q3dApplet::Effects>();
        m_pApplet->SetParameters(applet->GetParameters());
    }
}
