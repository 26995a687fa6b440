/*
 * Owns one fill and the rectangle its geometry is expressed in. Copies clone the fill, so each
 * object deletes its own, and a missing fill is a valid state that copying, hashing, comparing and
 * storing all handle.
 */
#include "effects/text/TextFillTransAtt.h"

#include "effects/draw/Brush.h"
#include "engine/archive/PersistRef.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/Fill.h>

namespace QuarnAV {

namespace {

constexpr LONG kFillTransSchema = 10;

} // namespace

CTextFillTransAtt::CTextFillTransAtt() = default;

CTextFillTransAtt::CTextFillTransAtt(const QuarnGDI::CFill& fill)
    : m_fill(fill.Clone()), m_rect(QuarnGDI::CFill::GetDefaultControlRect())
{
}

CTextFillTransAtt::CTextFillTransAtt(const CTextFillTransAtt& other)
    : m_fill(other.m_fill ? other.m_fill->Clone() : nullptr), m_rect(other.m_rect)
{
}

CTextFillTransAtt& CTextFillTransAtt::operator=(const CTextFillTransAtt& other)
{
    if (this != &other) {
        m_fill.reset(other.m_fill ? other.m_fill->Clone() : nullptr);
        m_rect = other.m_rect;
    }
    return *this;
}

CTextFillTransAtt::~CTextFillTransAtt() = default;

void CTextFillTransAtt::SetFill(const QuarnGDI::CFill& fill, const CRect* rect)
{
    m_rect = rect ? *rect : QuarnGDI::CFill::GetDefaultControlRect();
    // The clone is made before the old fill is deleted, so the argument may be the fill already
    // held here.
    m_fill.reset(fill.Clone());
}

QuarnGDI::CFill* CTextFillTransAtt::CloneFillAndTransform() const
{
    if (!m_fill)
        return nullptr;
    QuarnGDI::CFill* copy = m_fill->Clone();
    // An empty rectangle maps onto nothing: the fill stays as it is.
    if (m_rect.Width() != 0 && m_rect.Height() != 0)
        copy->Transform(m_rect, QuarnGDI::CFill::GetDefaultControlRect());
    return copy;
}

size_t CTextFillTransAtt::GetHash() const
{
    // The differing offsets keep equal edges from cancelling under xor: left 5 and top 5 enter as
    // 32428 and 2358.
    const size_t fill = m_fill ? m_fill->GetHash() : 0;
    return fill ^ size_t(m_rect.left + 32423) ^ size_t(m_rect.bottom + 237749) ^ size_t(m_rect.right + 3432) ^
           size_t(m_rect.top + 2353);
}

bool CTextFillTransAtt::operator==(const CTextFillTransAtt& other) const
{
    // Past this test the fills are both present or both null, so checking one is enough before
    // dereferencing.
    if (!m_rect.EqualRect(&other.m_rect) || bool(m_fill) != bool(other.m_fill))
        return false;
    return !m_fill || *m_fill == *other.m_fill;
}

void CTextFillTransAtt::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kFillTransSchema);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_fill.get());
    } else {
        // The old fill goes first, so a read that throws leaves no fill.
        m_fill.reset();
        m_fill.reset(ReadFillObject(ar));
    }
    RECT r = m_rect;
    QCFF::Serialize(ar, r);
    m_rect = r;
}

} // namespace QuarnAV
