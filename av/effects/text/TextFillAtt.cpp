/*
 * Keeps a run's fill twice: in m_fill with its control rectangle, and in m_brush next to the
 * transparency carried from the first form; m_pen holds the carried pen. SetFill writes both
 * fills, and loading makes them agree again. Hashing and comparing look at m_fill and at the
 * carried parts that count as present.
 */
#include "effects/text/TextFillAtt.h"

#include "engine/archive/PersistRef.h"
#include "engine/archive/SerialNamed.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

namespace QuarnAV {

// The run-time class macros name the base without its namespace.
using Story::CColorAtt;
VN_IMPLEMENT_SERIAL_NAMED(CTextFillAtt, CColorAtt, 1, "QuarnAV::CTextFillAtt")

namespace {

constexpr LONG kFirstFormSchema = 10;
constexpr LONG kTextFillAttSchema = 11;

bool IsNoTransparency(const QuarnGDI::CFill& fill)
{
    // The object's type marks absence: a transparency of this type counts as nothing carried.
    return dynamic_cast<const QuarnGDI::CTransparencyNone*>(&fill) != nullptr;
}

} // namespace

CTextFillAtt::CTextFillAtt() : CTextFillAtt(RGB(255, 255, 255)) {}

CTextFillAtt::CTextFillAtt(COLORREF colour) : CTextFillAtt(QuarnGDI::CFillSolid(colour)) {}

CTextFillAtt::CTextFillAtt(const QuarnGDI::CFill& fill) : m_fill(fill), m_brush(fill) {}

CTextFillAtt::CTextFillAtt(const CBrush& brush, const CPen& pen) : m_fill(brush.GetFill()), m_brush(brush), m_pen(pen) {}

// The qualified call passes on the colour of the base part, not the one the override derives from
// the fill.
CTextFillAtt::CTextFillAtt(const CTextFillAtt& other)
    : Story::CColorAtt(other.Story::CColorAtt::GetColour()), m_fill(other.m_fill), m_brush(other.m_brush),
      m_pen(other.m_pen)
{
}

CTextFillAtt::~CTextFillAtt() = default;

void CTextFillAtt::SetFill(const QuarnGDI::CFill& fill, const CRect* rect)
{
    // The rectangle goes only to m_fill; the brush takes the fill alone, and its carried
    // transparency and the pen stay.
    m_fill.SetFill(fill, rect);
    m_brush.SetFill(fill);
}

const QuarnGDI::CFill* CTextFillAtt::GetCarriedTransparency() const
{
    return IsNoTransparency(m_brush.GetTransparency()) ? nullptr : &m_brush.GetTransparency();
}

const CPen* CTextFillAtt::GetCarriedPen() const { return m_pen == CPen() ? nullptr : &m_pen; }

COLORREF CTextFillAtt::GetColour() const
{
    if (const auto* solid = dynamic_cast<const QuarnGDI::CFillSolid*>(m_fill.GetFill()))
        return solid->GetRGB();
    return RGB(255, 255, 255);
}

size_t CTextFillAtt::GetHash() const
{
    // Absent parts add nothing, and IsEqual reads the same getters, so equal attributes hash
    // alike.
    size_t hash = m_fill.GetHash();
    if (const QuarnGDI::CFill* trans = GetCarriedTransparency())
        hash += trans->GetHash();
    if (const CPen* pen = GetCarriedPen())
        hash += pen->GetHash();
    return hash;
}

bool CTextFillAtt::IsEqual(const Story::CAtt& other) const
{
    const auto* fill = dynamic_cast<const CTextFillAtt*>(&other);
    // The cast would also accept a derived class, so the run-time classes must match as well.
    if (!fill || GetRuntimeClass() != other.GetRuntimeClass() || !(m_fill == fill->m_fill))
        return false;
    const QuarnGDI::CFill *a = GetCarriedTransparency(), *b = fill->GetCarriedTransparency();
    const CPen *p = GetCarriedPen(), *q = fill->GetCarriedPen();
    // Two present parts are compared by value; otherwise the pointers are equal only when both are
    // null.
    return (a && b ? *a == *b : a == b) && (p && q ? *p == *q : p == q);
}

void CTextFillAtt::Serialize(CArchive& ar)
{
    // The first form has no place for a rectangle, so it is written only when the fill lies in the
    // default one.
    LONG schema = kFirstFormSchema;
    const CRect defaultRect = QuarnGDI::CFill::GetDefaultControlRect();
    if (ar.IsStoring() && !m_fill.GetBBox().EqualRect(&defaultRect))
        schema = kTextFillAttSchema;
    schema = SerializeSchema(ar, ar.IsStoring() ? schema : kTextFillAttSchema);
    if (schema < kFirstFormSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    Story::CColorAtt::Serialize(ar);
    if (ar.IsStoring()) {
        const bool carried = GetCarriedTransparency() || GetCarriedPen();
        if (schema > kFirstFormSchema) {
            m_fill.Serialize(ar);
            // With nothing carried the byte is 0 and the record ends there.
            ar << BYTE(carried ? 1 : 0);
            if (!carried)
                return;
        }
        m_brush.Serialize(ar);
        m_pen.Serialize(ar);
        return;
    }
    if (schema > kFirstFormSchema) {
        m_fill.Serialize(ar);
        BYTE flag = 0;
        ar >> flag;
        // Only 0 and 1 are written, so a larger value means a malformed record.
        if (flag > 1)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        if (flag == 1) {
            m_brush.Serialize(ar);
            m_pen.Serialize(ar);
        } else {
            // Clears what this object may have carried before the read.
            m_brush.SetTransparency(QuarnGDI::CTransparencyNone());
            m_pen.SetFill(QuarnGDI::CFillNone(0));
            m_pen.SetTransparency(QuarnGDI::CTransparencyNone());
            m_pen.SetLineStyle(CPen().GetLineStyle());
        }
        // The brush's fill is the fill's, whatever the carried part held.
        if (m_fill.GetFill())
            m_brush.SetFill(*m_fill.GetFill());
        return;
    }
    // In the first form the fill comes only from the brush, and SetFill without a rectangle gives
    // it the default one.
    m_brush.Serialize(ar);
    m_pen.Serialize(ar);
    m_fill.SetFill(m_brush.GetFill());
}

} // namespace QuarnAV
