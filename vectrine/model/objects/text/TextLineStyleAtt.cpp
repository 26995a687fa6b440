/*
 * Implements a text attribute that is the sole owner of its line style. Each constructor and the
 * loading path put a style in place, because the other methods use the pointer unchecked. Hash and
 * equality both come from the style.
 */
#include "model/objects/text/TextLineStyleAtt.h"

#include <Common/FF.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/lines/LineStyleNone.h>

using Story::CAtt;
IMPLEMENT_SERIAL(CTextLineStyleAtt, CAtt, 10)

CTextLineStyleAtt::CTextLineStyleAtt() : m_pStyle(std::make_unique<QuarnGDI::CLineStyleNone>()) {}

CTextLineStyleAtt::CTextLineStyleAtt(const QuarnGDI::CLineStyle& style) : m_pStyle(style.Clone()) {}

CTextLineStyleAtt::CTextLineStyleAtt(QuarnGDI::CLineStyle* pStyle, bool copy)
    : m_pStyle(pStyle ? (copy ? pStyle->Clone() : pStyle) : new QuarnGDI::CLineStyleNone)
{
}

CTextLineStyleAtt::CTextLineStyleAtt(const CTextLineStyleAtt& other) : Story::CAtt(), m_pStyle(other.m_pStyle->Clone()) {}

CTextLineStyleAtt::~CTextLineStyleAtt() = default;

size_t CTextLineStyleAtt::GetHash() const
{
    return m_pStyle->GetHash();
}

bool CTextLineStyleAtt::IsEqual(const Story::CAtt& other) const
{
    const auto* p = dynamic_cast<const CTextLineStyleAtt*>(&other);
    return p && *p->m_pStyle == *m_pStyle;
}

bool CTextLineStyleAtt::IsScalable(double, double) const
{
    // The factors play no part: the style alone decides whether there is a width to scale.
    return !m_pStyle->IsNone() && m_pStyle->GetEffectiveWidth() != 0 && m_pStyle->IsScaleWithObject();
}

Story::CAtt* CTextLineStyleAtt::MakeScaled(double sx, double sy) const
{
    auto* p = new CTextLineStyleAtt(*this);
    // Only the new attribute's own clone is transformed, so text sharing this one keeps its
    // outline.
    p->m_pStyle->Transform(Q2DLtScale(sx, sy));
    return p;
}

void CTextLineStyleAtt::Serialize(CArchive& ar)
{
    Story::CAtt::Serialize(ar);
    QCFF::SerializeSchema(ar, 10, 10);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pStyle.get());
        return;
    }
    auto* p = static_cast<QuarnGDI::CLineStyle*>(ar.ReadObject(QuarnGDI::CLineStyle::GetThisClass()));
    if (!p)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // An archive can return one object for several reads, so the attribute owns it only if it can
    // be adopted, and otherwise keeps a clone.
    m_pStyle.reset(p->AdoptFromArchive() ? p : p->Clone());
}
