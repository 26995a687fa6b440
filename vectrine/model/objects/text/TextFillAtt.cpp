/*
 * Gives story text a colour attribute that can hold any fill, not just a plain colour. Each
 * attribute owns its fill alone: constructors and setters clone what they are given, and
 * comparison goes by the fill's value.
 */
#include "model/objects/text/TextFillAtt.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/GlyphAtts.h>

using Story::CColorAtt;
IMPLEMENT_SERIAL(CTextFillAtt, CColorAtt, 10)

CTextFillAtt::CTextFillAtt() : m_pFill(std::make_unique<QuarnGDI::CFillSolid>(RGB(0, 0, 0))) {}

CTextFillAtt::CTextFillAtt(COLORREF colour) : m_pFill(std::make_unique<QuarnGDI::CFillSolid>(colour)) {}

CTextFillAtt::CTextFillAtt(const QuarnGDI::CFill& fill) : m_pFill(fill.Clone()) {}

CTextFillAtt::CTextFillAtt(const CTextFillAtt& other) : Story::CColorAtt(), m_pFill(other.m_pFill->Clone()) {}

CTextFillAtt::~CTextFillAtt() = default;

void CTextFillAtt::SetFill(const QuarnGDI::CFill& fill)
{
    // The clone is made before the old fill is deleted, so the argument may be this attribute's
    // own fill.
    m_pFill.reset(fill.Clone());
}

size_t CTextFillAtt::GetHash() const
{
    return m_pFill->GetHash();
}

bool CTextFillAtt::IsEqual(const Story::CAtt& other) const
{
    const auto* p = dynamic_cast<const CTextFillAtt*>(&other);
    return p && *p->m_pFill == *m_pFill;
}

// The top byte is cleared: 0x020000FF comes back as 0x000000FF, equal to RGB(255, 0, 0).
COLORREF CTextFillAtt::GetColour() const
{
    // A graded fill reports black: only solid text has one colour to give.
    if (const auto* solid = dynamic_cast<const QuarnGDI::CFillSolid*>(m_pFill.get()))
        return solid->GetRGB() & 0x00FFFFFF;
    return RGB(0, 0, 0);
}

void CTextFillAtt::Serialize(CArchive& ar)
{
    Story::CColorAtt::Serialize(ar);
    QCFF::SerializeSchema(ar, 10, 10);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pFill.get());
        return;
    }
    CObject* pObject = ar.ReadObject(QuarnGDI::CFill::GetThisClass());
    auto* pFill = static_cast<QuarnGDI::CFill*>(pObject);
    if (!pFill)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // An archive returns one pointer for an object stored repeatedly, so a fill not adopted is
    // cloned rather than owned twice.
    m_pFill.reset(pFill->AdoptFromArchive() ? pFill : pFill->Clone());
}

Story::CGlyphAttsDelta* MakeTextFillDelta(const QuarnGDI::CFill& fill)
{
    auto* delta = new Story::CGlyphAttsDelta;
    delta->SetColorAtt(new CTextFillAtt(fill));
    return delta;
}
