/*
 * Stores and copies the link address and text that web objects add to a curve, and limits how they
 * are painted. Each override runs the base's part first.
 */
#include "model/objects/WebDo.h"
#include "model/base/ResourceTexts.h"

#include "Vectrine/ObjectsRes.h"
#include "model/base/ResourceString.h"

#include <Common/FF.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

IMPLEMENT_SERIAL(CWebDo, CPolyCurveDo, VERSIONABLE_SCHEMA | 10)

void CWebDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 0, 11);
    CPolyCurveDo::Serialize(ar);
    QCFF::Serialize(ar, m_url);
    // The text was added in schema 11. Loading an earlier record clears it, so the object does not
    // keep a text it held before.
    if (schema >= 11)
        QCFF::Serialize(ar, m_text);
    else if (ar.IsLoading())
        m_text.Empty();
}

CString CWebDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_WEB_OBJECT);
    return name.Get();
}

CBaseDo* CWebDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CPolyCurveDo::CopyFrom(other);
    // A source of another class gives only its base part; the address and text here stay as they
    // were.
    if (const CWebDo* pOther = dynamic_cast<const CWebDo*>(&other)) {
        m_url = pOther->m_url;
        m_text = pOther->m_text;
    }
    return this;
}

void CWebDo::RenderEffects(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack != nullptr && pStack->GetDrawMode() == 0)
        CPolyCurveDo::RenderEffects(pStack);
}

void CWebDo::ApplyLook(const QuarnGDI::CLineStyle* pLine, const QuarnGDI::CFill& lineFill, const QuarnGDI::CFill& fill,
                       const QuarnGDI::CFill& transparency)
{
    // The calls name CFilledDo because this class overrides these setters to do nothing;
    // unqualified calls would change nothing.
    if (pLine != nullptr)
        CFilledDo::SetLineStyle(*pLine, static_cast<unsigned long>(-1));
    CFilledDo::SetLineFill(lineFill);
    CFilledDo::SetFill(fill, false, false);
    CFilledDo::SetTransparency(transparency);
}
