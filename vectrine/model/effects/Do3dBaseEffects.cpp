/*
 * Holds what object and group 3-D effects share, while the derived classes make the applet. A null
 * applet means the effect is off; drawing and bounds also need the enabled flag. Parameters are
 * kept here in either state and passed on whenever there is an applet to take them.
 */
#include "model/effects/Do3dBaseEffects.h"

#include <Common/FF.h>
#include <Q2DPolyPolyCurve.h>
#include <Quarn3dApplet/Effects.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

IMPLEMENT_DYNAMIC(CDo3dBaseEffects, CObject)

CDo3dBaseEffects::~CDo3dBaseEffects() = default;

bool CDo3dBaseEffects::SetEnabled(bool on)
{
    if (!m_pApplet)
        return false;
    m_enabled = on;
    return true;
}

Q3dApplet::BaseEffects* CDo3dBaseEffects::SetParameters(const Q3dApplet::Parameters& parameters)
{
    m_parameters = parameters;
    if (!m_pApplet)
        return nullptr;
    // The drag is cleared in the kept copy too, so GetParameters returns it without drag
    // afterwards. While the effect is off the drag stays as given.
    m_parameters.SetDrag(0.0, 0.0);
    m_pApplet->SetParameters(m_parameters);
    return m_pApplet.get();
}

bool CDo3dBaseEffects::GetBoundingBox(bool, CRect& box) const
{
    if (!m_pApplet || !m_enabled)
        return false;
    box = m_pApplet->GetBBox();
    return true;
}

bool CDo3dBaseEffects::Draw(QuarnGDI::CRenderContextStack* pStack) const
{
    if (!m_pApplet || !m_enabled || pStack == nullptr || pStack->GetContext() == nullptr)
        return false;
    const Kernel::CPtr<QuarnGDI::CLtBitmap> drawn = m_pApplet->Draw(pStack->GetContext()->GetRasterDpi());
    if (drawn)
        pStack->DrawBitmap(*drawn, m_pApplet->GetBBox());
    // True means on and shown, even when the applet gave no bitmap to draw.
    return true;
}

void CDo3dBaseEffects::CopyFrom(const CDo3dBaseEffects& other)
{
    if (&other == this)
        return;
    // The applet itself is not touched, so IsPresent does not change until CopyApplet or SetOn
    // runs.
    m_enabled = other.m_pApplet != nullptr;
    m_parameters = other.m_parameters;
}

void CDo3dBaseEffects::SetOutline(const Q2DPolyPolyCurve& outline, const CRect& rect)
{
    // The cast gives null both when the effect is off and when the applet is a group's, and the
    // outline is then ignored.
    if (auto* effects = dynamic_cast<Q3dApplet::Effects*>(m_pApplet.get()))
        effects->SetOutline(outline, rect);
}

void CDo3dBaseEffects::SetFill(const QuarnGDI::CFill& fill)
{
    if (auto* effects = dynamic_cast<Q3dApplet::Effects*>(m_pApplet.get()))
        effects->SetFill(fill);
}

void CDo3dBaseEffects::SetTransparency(const QuarnGDI::CFill* transparency)
{
    if (auto* effects = dynamic_cast<Q3dApplet::Effects*>(m_pApplet.get()))
        effects->SetTransparency(transparency);
}

bool CDo3dBaseEffects::AllCurvesClosed(const Q2DPolyPolyCurve& curves)
{
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DPolyCurve* pCurves = curves.GetAt(i);
        for (INT_PTR j = 0; j < pCurves->GetSize(); ++j)
            if (!pCurves->GetAt(j)->IsClosed())
                return false;
    }
    return true;
}

void CDo3dBaseEffects::Serialize(CArchive& ar)
{
    int schema = 10;
    QCFF::SerializeSchema(ar, schema);
    BYTE on = m_pApplet ? 1 : 0;
    QCFF::Serialize(ar, on);
    if (ar.IsStoring()) {
        m_parameters.Serialize(ar);
        return;
    }
    // SetOn may build the applet with the old parameters, so they are set again once the stored
    // ones have been read.
    SetOn(on != 0);
    m_parameters.Serialize(ar);
    if (m_pApplet)
        m_pApplet->SetParameters(m_parameters);
}
