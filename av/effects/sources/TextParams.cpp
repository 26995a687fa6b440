/*
 * Keeps a text column with its placement, scrolling and scale, and turns them into the transform
 * and bounding box a CTextSourceOp draws with. The box is measured on demand in the column's own
 * units and cached; GetFullTransform then combines it with the unit scale, the alignment or scroll
 * position and the accepted transform. GetSourceRect and SetIntoTarget both use that transform, so
 * the reported rectangle and the drawing agree.
 */
#include "effects/sources/TextParams.h"

#include "effects/draw/BBoxContext.h"
#include "effects/sources/TextSourceOp.h"
#include "effects/text/TextRenderer.h"
#include "engine/archive/PersistRef.h"
#include "engine/formats/DIBFormat.h"

#include <Story/Root.h>
#include <Story/Unit.h>

#include <Q2DLtTranslate.h>

#include <cmath>

namespace QuarnAV::Sources {

namespace {

constexpr LONG kTextParamsSchema = 13;
// The engine's pixels per inch.
constexpr double kPixelsPerInch = 96.0;

// Fraction of the box that sits on the placement point: 0 is the left or top edge, 2 the right or
// bottom, other values the centre.
double AnchorOf(LONG align)
{
    return align == 0 ? 0.0 : align == 2 ? 1.0 : 0.5;
}

} // namespace

CTextParams::CTextParams(const CTextParams& other)
    : CSourceParams(other), m_textScale(other.m_textScale), m_bbox(other.m_bbox), m_bboxValid(other.m_bboxValid),
      m_data(other.m_data)
{
    // A copy gets a column of its own, whereas assignment takes over the other set's column
    // pointer.
    if (other.m_column)
        m_column = new CTextColumn(*other.m_column);
}

CTextParams& CTextParams::operator=(const CTextParams& other)
{
    if (this == &other)
        return *this;
    CSourceParams::operator=(other);
    m_column = other.m_column;
    m_textScale = other.m_textScale;
    m_bbox = other.m_bbox;
    m_bboxValid = other.m_bboxValid;
    m_data = other.m_data;
    return *this;
}

void CTextParams::SetColumn(CTextColumn* column)
{
    m_column = column;
    m_bboxValid = false;
}

void CTextParams::UpdateBBox() const
{
    if (m_bboxValid)
        return;
    // Set ahead of the early returns, so a missing column is remembered as an empty box as well.
    m_bboxValid = true;
    m_bbox.SetRectEmpty();
    if (!m_column)
        return;
    m_column->Compose();
    const Story::CColumn* column = m_column->GetColumn();
    if (!column)
        return;
    CBBoxContext context;
    CTextRenderer renderer(context, false, RGB(255, 255, 255));
    renderer.RenderColumn(*column);
    m_bbox = context.GetBBox();
}

const CRect& CTextParams::GetTextBBox() const
{
    UpdateBBox();
    return m_bbox;
}

bool CTextParams::GetLogToDevScale(Q2DLtScale& scale) const
{
    if (!m_column || !m_column->GetManager())
        return false;
    // This division and the multiplication below leave whole units per inch. With 1440 units,
    // product is 1440 and s is 96 / 1440, so an inch of text is 96 pixels at text scale 1.
    const double u = m_column->GetManager()->GetStoryRoot().GetUnit().GetUnitsPerInch() / 1440.0;
    const double product = std::trunc(u * 1440.0);
    // A unit of less than a 1440th of an inch would divide by nothing.
    if (!(product >= 1.0))
        return false;
    const double s = kPixelsPerInch / product;
    scale = Q2DLtScale(s * m_textScale.GetScaleX(), s * m_textScale.GetScaleY());
    return true;
}

bool CTextParams::GetFullTransform(Q2DLtPlanar& transform, bool scroll) const
{
    transform = Q2DLtPlanar();
    // Without a column the transform is the identity and the call still succeeds, so callers test
    // m_column themselves.
    if (!m_column)
        return true;
    Q2DLtScale toPixels;
    if (!GetLogToDevScale(toPixels))
        return false;
    const CRect& box = GetTextBBox();
    double ax = m_data.m_point.x, ay = m_data.m_point.y;
    const double p = GetProgress();
    if (scroll) {
        switch (m_data.m_scroll) {
        // Scrolling up: at p 0, ay is 1 and fy 0, which puts the top of the text on the bottom of
        // the frame; at p 1 the text's bottom is on the frame's top. The text so starts and ends
        // just outside, before the accepted transform.
        case Scroll_Up: ay = 1 - p; break;
        case Scroll_Down: ay = p; break;
        case Scroll_Left: ax = 1 - p; break;
        case Scroll_Right: ax = p; break;
        default: break;
        }
    }
    const double fx = scroll && m_data.IsHorzScroll() ? 1 - ax : AnchorOf(m_data.m_alignH);
    const double fy = scroll && m_data.IsVertScroll() ? 1 - ay : AnchorOf(m_data.m_alignV);
    const double anchorX = box.left + (double(box.right) - box.left) * fx;
    const double anchorY = box.top + (double(box.bottom) - box.top) * fy;
    // Anchor to the origin, units to pixels, origin to the frame point, then the accepted
    // transform; another order would scale the frame offset too.
    transform = Q2DLtPlanar(Q2DLtTranslate(-anchorX, -anchorY));
    transform += toPixels;
    transform += Q2DLtTranslate(GetProjectWidth() * ax, GetProjectHeight() * ay);
    transform += GetAcceptedTransform();
    return true;
}

CRect CTextParams::GetSourceRect() const
{
    Q2DLtPlanar transform;
    if (!m_column || !GetFullTransform(transform, true))
        return CRect(0, 0, 0, 0);
    CRect rect = GetTextBBox();
    if (rect.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    transform.ApplyToMaxRect(rect);
    return rect;
}

bool CTextParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    taken = t;
    return true;
}

bool CTextParams::Scale(double sx, double sy)
{
    // Factors accumulate: 2 then 1.5 gives 3. The cached box stays valid because it is measured
    // without this scale.
    m_textScale = Q2DLtScale(m_textScale.GetScaleX() * sx, m_textScale.GetScaleY() * sy);
    return true;
}

CParams* CTextParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CTextParams*>(other);
    if (!to)
        return nullptr;
    // Text is not blended: this set holds until t reaches 1, then the other takes over.
    return t < 1.0 ? new CTextParams(*this) : new CTextParams(*to);
}

CParamsTarget* CTextParams::CreateTarget() const
{
    return new CTextSourceOp;
}

bool CTextParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CTextSourceOp*>(target);
    if (!op || !m_column)
        return false;
    // Called here even when the box is cached, since UpdateBBox then skips its own Compose.
    m_column->Compose();
    op->SetColumn(m_column);
    Q2DLtPlanar transform;
    if (!GetFullTransform(transform, true)) {
        // No pixels for the text's unit: nothing to draw.
        op->SetTransform(Q2DLtPlanar());
        op->SetTextBBox(CRect(0, 0, 0, 0));
        return true;
    }
    op->SetTransform(transform);
    op->SetTextBBox(GetTextBBox());
    return true;
}

bool CTextParams::operator==(const CSourceParams& other) const
{
    const auto* text = dynamic_cast<const CTextParams*>(&other);
    return text && *this == *text;
}

bool CTextParams::operator==(const CTextParams& other) const
{
    // Columns compare by identity, so two separate columns with equal text are different.
    return CSourceParams::operator==(static_cast<const CSourceParams&>(other)) && m_data == other.m_data
        && m_textScale.GetScaleX() == other.m_textScale.GetScaleX()
        && m_textScale.GetScaleY() == other.m_textScale.GetScaleY() && m_column.Get() == other.m_column.Get();
}

void CTextParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, kTextParamsSchema);
    CSourceParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_data.m_scroll << m_data.m_alignH << m_data.m_alignV;
        m_data.m_point.Serialize(ar);
        m_textScale.Serialize(ar);
        ar << m_column;
        return;
    }
    ar >> m_data.m_scroll;
    // Layouts before 13 lack alignment and point; those fields keep their current values.
    if (schema > 12) {
        ar >> m_data.m_alignH >> m_data.m_alignV;
        m_data.m_point.Serialize(ar);
    }
    if (schema > 11) {
        m_textScale.Serialize(ar);
    } else {
        // Read and discarded to move the archive on to the next field.
        Q2DLtPlanar dropped;
        dropped.Serialize(ar);
    }
    if (schema == 10) {
        CDIBFormat dropped(CSize(320, 240));
        dropped.Serialize(ar);
    }
    ar >> m_column;
    m_bboxValid = false;
}

} // namespace QuarnAV::Sources
