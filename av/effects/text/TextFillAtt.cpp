#include "effects/text/TextFillAtt.h"

#include "engine/archive/PersistRef.h"
#include "engine/archive/SerialNamed.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>

namespace QuarnAV {

// The run-time class macros name the base without its namespace.
using Story::CColorAtt;
VN_IMPLEMENT_SERIAL_NAMED(CTextFillAtt, CColorAtt, 1, "QuarnAV::CTextFillAtt")

namespace {

constexpr LONG kTextFillAttSchema = 10;

} // namespace

CTextFillAtt::CTextFillAtt() : m_brush(std::make_unique<CBrush>(RGB(255, 255, 255))), m_pen(std::make_unique<CPen>()) {}

CTextFillAtt::CTextFillAtt(const CBrush& brush, const CPen& pen)
    : m_brush(std::make_unique<CBrush>(brush)), m_pen(std::make_unique<CPen>(pen))
{
}

CTextFillAtt::CTextFillAtt(const CTextFillAtt& other)
    : Story::CColorAtt(other.Story::CColorAtt::GetColour()), m_brush(std::make_unique<CBrush>(*other.m_brush)),
      m_pen(std::make_unique<CPen>(*other.m_pen))
{
}

CTextFillAtt::~CTextFillAtt() = default;

COLORREF CTextFillAtt::GetColour() const
{
    if (const auto* solid = dynamic_cast<const QuarnGDI::CFillSolid*>(&m_brush->GetFill()))
        return solid->GetRGB();
    return RGB(255, 255, 255);
}

size_t CTextFillAtt::GetHash() const { return m_brush->GetHash() + m_pen->GetHash(); }

bool CTextFillAtt::IsEqual(const Story::CAtt& other) const
{
    const auto* fill = dynamic_cast<const CTextFillAtt*>(&other);
    return fill && GetRuntimeClass() == other.GetRuntimeClass() && *m_brush == *fill->m_brush && *m_pen == *fill->m_pen;
}

void CTextFillAtt::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTextFillAttSchema);
    Story::CColorAtt::Serialize(ar);
    m_brush->Serialize(ar);
    m_pen->Serialize(ar);
}

} // namespace QuarnAV
