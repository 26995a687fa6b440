/*
 * Implements a pen as a brush plus one line style that it owns through a raw pointer. Comparison,
 * hashing and the null test dereference that pointer without a check, so whatever sets it must
 * leave an object there: having no line is a CLineStyleNone, not a null.
 */
#include "effects/draw/Pen.h"

#include "engine/archive/PersistRef.h"
#include "engine/archive/SerialNamed.h"

#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleNone.h>

#include <cmath>

namespace QuarnAV {

VN_IMPLEMENT_SERIAL_NAMED(CPen, CBrush, 1, "QuarnAV::CPen")

namespace {

constexpr LONG kPenSchema = 10;
// Lines no wider than this draw nothing.
constexpr double kNullWidth = 1e-6;

} // namespace

CPen::CPen() : m_lineStyle(new QuarnGDI::CLineStyleNone) {}

CPen::CPen(double width, COLORREF colour) : CBrush(colour), m_lineStyle(new QuarnGDI::CLineStyle(width)) {}

CPen::CPen(double width, const QuarnGDI::CFill& fill, const QuarnGDI::CFill& transparency)
    : CBrush(fill, transparency), m_lineStyle(new QuarnGDI::CLineStyle(width))
{
}

CPen::CPen(double width, const QuarnGDI::CFill& fill)
    : CBrush(fill), m_lineStyle(new QuarnGDI::CLineStyle(width))
{
}

CPen::CPen(const CPen& other) : CBrush(other), m_lineStyle(other.m_lineStyle->Clone()) {}

CPen::~CPen() { delete m_lineStyle; }

void CPen::SetLineStyle(const QuarnGDI::CLineStyle& style)
{
    // Cloned before the delete, so passing the pen's own GetLineStyle() works.
    QuarnGDI::CLineStyle* copy = style.Clone();
    delete m_lineStyle;
    m_lineStyle = copy;
}

void CPen::AttachLineStyle(QuarnGDI::CLineStyle* style)
{
    // The style already held is skipped too, since the delete below would destroy it while it is
    // still in use.
    if (!style || style == m_lineStyle)
        return;
    delete m_lineStyle;
    m_lineStyle = style;
}

bool CPen::operator==(const CPen& other) const
{
    return CBrush::operator==(other) && *m_lineStyle == *other.m_lineStyle;
}

bool CPen::IsNull() const
{
    return CBrush::IsNull() || m_lineStyle->IsNone() || std::abs(m_lineStyle->GetWidth()) <= kNullWidth;
}

UINT CPen::GetHash() const { return CBrush::GetHash() + m_lineStyle->GetHash(); }

void CPen::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kPenSchema);
    CBrush::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_lineStyle);
        return;
    }
    QuarnGDI::CLineStyle* read = nullptr;
    ar >> read;
    // A null in the archive becomes the no-line object. When AdoptFromArchive answers false the
    // pen holds a clone, so that it has a style of its own to delete.
    if (!read)
        read = new QuarnGDI::CLineStyleNone;
    else if (!read->AdoptFromArchive())
        read = read->Clone();
    delete m_lineStyle;
    m_lineStyle = read;
}

} // namespace QuarnAV
