/*
 * Supplies the parts of the envelope command that depend on the container class, here CRotate3dDo.
 * The base class's style index serves as a preset index, and SetStyle saves the preset, angles and
 * perspective that RestoreStyle later hands back.
 */
#include "model/commands/CmdPerspective.h"

#include "Vectrine/CommandsRes.h"
#include "model/objects/DoContainer.h"
#include "model/objects/containers/Rotate3dDo.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdPerspective, CCmdEnvelope)

CCmdPerspective::CCmdPerspective(int mode, int preset) : CCmdEnvelope(mode, preset) {}

CCmdPerspective::~CCmdPerspective() = default;

CString CCmdPerspective::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_PERSPECTIVE), maxLength);
}

QCCmd* CCmdPerspective::Clone() const
{
    auto* pClone = new CCmdPerspective(m_mode, m_newIndex);
    CopySettingsTo(*pClone);
    return pClone;
}

bool CCmdPerspective::StyleExists() const { return m_newIndex >= 0 && m_newIndex < CRotate3dDo::PresetCount; }

CBaseDoPtr CCmdPerspective::NewContainer() const
{
    Kernel::CPtr<CRotate3dDo> container(new CRotate3dDo);
    container->ApplyPreset(m_newIndex);
    // The returned pointer takes its own reference before the local one lets go, so the container
    // outlives this function.
    return container.Get();
}

CBaseDo* CCmdPerspective::FindStyled(CBaseDo* pObject) const
{
    if (pObject == nullptr)
        return nullptr;
    // The object itself wins over a rotation container among its children.
    if (dynamic_cast<CRotate3dDo*>(pObject) != nullptr)
        return pObject;
    CDoContainer* pChildren = pObject->GetContainer();
    return pChildren != nullptr ? pChildren->FindFirstOfClass(RUNTIME_CLASS(CRotate3dDo)) : nullptr;
}

void CCmdPerspective::SetStyle(CBaseDo* pStyled)
{
    auto* pRotate = dynamic_cast<CRotate3dDo*>(pStyled);
    if (pRotate == nullptr || !StyleExists())
        return;
    // The three values are read before ApplyPreset replaces the state they describe.
    m_formerIndex = pRotate->GetPreset();
    m_formerAngles = pRotate->GetAngles();
    m_formerPerspective = pRotate->GetPerspective();
    pRotate->ApplyPreset(m_newIndex);
}

void CCmdPerspective::RestoreStyle(CBaseDo* pStyled)
{
    // The former index is -1 until SetStyle has recorded a state, so nothing is put back before
    // then.
    if (auto* pRotate = dynamic_cast<CRotate3dDo*>(pStyled); pRotate != nullptr && m_formerIndex >= 0)
        pRotate->RestoreState(m_formerIndex, m_formerAngles, m_formerPerspective);
}
