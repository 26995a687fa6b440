/*
 * Pairs an outline pen with the rectangle its fill and transparency are expressed in; the two are
 * compared, hashed and stored together. Whoever draws takes a transformed copy, so the attribute
 * keeps its own geometry.
 */
#include "effects/text/TextPenAtt.h"

#include "engine/archive/PersistRef.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/Fill.h>

namespace QuarnAV {

// The run-time class macros name the base without its namespace.
using Story::CAtt;
IMPLEMENT_SERIAL(CTextPenAtt, CAtt, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr LONG kTextPenAttSchema = 10;

} // namespace

CTextPenAtt::CTextPenAtt() = default;

CTextPenAtt::CTextPenAtt(const CPen& pen) : m_pen(pen), m_rect(QuarnGDI::CFill::GetDefaultControlRect()) {}

CTextPenAtt::CTextPenAtt(const CTextPenAtt& other) : Story::CAtt(), m_pen(other.m_pen), m_rect(other.m_rect) {}

void CTextPenAtt::SetPen(const CPen& pen, const CRect* rect)
{
    m_rect = rect ? *rect : QuarnGDI::CFill::GetDefaultControlRect();
    m_pen.SetFill(pen.GetFill());
    m_pen.SetTransparency(pen.GetTransparency());
    m_pen.SetLineStyle(pen.GetLineStyle());
}

CPen* CTextPenAtt::ClonePenAndTransform() const
{
    auto* pen = new CPen(m_pen);
    // Only a zero width or height skips the mapping; a rectangle with negative extents is still
    // mapped.
    if (m_rect.Width() != 0 && m_rect.Height() != 0)
        pen->Transform(m_rect, QuarnGDI::CFill::GetDefaultControlRect());
    return pen;
}

size_t CTextPenAtt::GetHash() const
{
    // Built from the same pen and rectangle that IsEqual compares, so equal attributes hash alike.
    return size_t(m_pen.GetHash()) ^ size_t(m_rect.left + 32423) ^ size_t(m_rect.bottom + 237749) ^
           size_t(m_rect.right + 3432) ^ size_t(m_rect.top + 2353);
}

bool CTextPenAtt::IsEqual(const Story::CAtt& other) const
{
    const auto* pen = dynamic_cast<const CTextPenAtt*>(&other);
    return pen && m_rect.EqualRect(&pen->m_rect) && m_pen == pen->m_pen;
}

void CTextPenAtt::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTextPenAttSchema);
    Story::CAtt::Serialize(ar);
    m_pen.Serialize(ar);
    // One path serves both directions: r starts as the current rectangle, which storing writes,
    // and is then copied back.
    RECT r = m_rect;
    QCFF::Serialize(ar, r);
    m_rect = r;
}

} // namespace QuarnAV
