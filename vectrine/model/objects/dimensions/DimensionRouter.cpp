/*
 * Gives every dimension router its shared behaviour: reading the ends and the composed text's box
 * from the connector, placing the text, drawing a straight dimension and storing the state. Ends
 * and text anchor are fetched afresh on each call, so a layout follows the connector as it stands.
 * Dragging the text goes through SetNode or SetNodes to the virtual SetOffsetPoint and switches
 * automatic placement off. LayoutLinear then turns ends, anchor and text box into polylines,
 * working in a frame where the dimension line is horizontal. Loading reads the schema first,
 * because SerializeData needs it to convert older units.
 */
#include "model/objects/dimensions/DimensionRouter.h"

#include "model/objects/DoRect.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionMath.h"
#include "model/objects/dimensions/DsBase.h"

#include "model/tables/legacy/TwipsToDocUnits.h"
#include "model/units/Measure.h"

#include <Common/FF.h>
#include <Q2DDblPoint.h>
#include <Q2DLtGeneral.h>
#include <Q2DOutline.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_SERIAL(CDimensionRouter, CConnectorRouter, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kOldestDimensionRouterSchema = 10;
constexpr int kDimensionRouterSchema = 12;
// Older schemas kept the anchor in 1/1440 inch.
constexpr int kDimensionLastTwipsSchema = 11;
constexpr int kDimensionTextMargin = 5000;

} // namespace

// The sine is subtracted because y grows downwards on the page: centre (100, 100), a quarter turn
// and radius 50 give (100, 50). Coord then limits the range and turns a NaN into 0.
CPoint PolarPoint(const CPoint& centre, double angle, double radius)
{
    return DimensionMath::Point(std::floor(centre.x + radius * std::cos(angle) + 0.5),
                                std::floor(centre.y - radius * std::sin(angle) + 0.5));
}

// A box of 0, 0, 2000, 1000 about (10000, 10000) becomes 4000, 4500, 16000, 15500. An empty box
// still gives a square 10000 wide. The sums are in 64 bits, so growing a box near the integer
// limits cannot wrap before Coord clamps it.
CRect TextRectAbout(const CRect& box, const CPoint& centre)
{
    const long long left = static_cast<long long>(box.left) - kDimensionTextMargin;
    const long long top = static_cast<long long>(box.top) - kDimensionTextMargin;
    const long long right = static_cast<long long>(box.right) + kDimensionTextMargin;
    const long long bottom = static_cast<long long>(box.bottom) + kDimensionTextMargin;
    const long long dx = centre.x - (left + right) / 2;
    const long long dy = centre.y - (top + bottom) / 2;
    using DimensionMath::Coord;
    return CRect(Coord(left + dx), Coord(top + dy), Coord(right + dx), Coord(bottom + dy));
}

CObjectWa* CDimensionRouter::CopyFrom(const CObjectWa* pOther)
{
    CConnectorRouter::CopyFrom(pOther);
    if (const auto* pRouter = dynamic_cast<const CDimensionRouter*>(pOther)) {
        m_autoText = pRouter->m_autoText;
        m_anchor = pRouter->m_anchor;
    }
    return this;
}

CDimensionLineDo* CDimensionRouter::GetDimensionLine() const
{
    // Null when there is no connector or it is of another class, so callers need a fallback:
    // GetTextBox gives an empty box and GetTextPosition gives 0.
    return dynamic_cast<CDimensionLineDo*>(m_pConnector);
}

CRect CDimensionRouter::GetTextBox() const
{
    CDimensionLineDo* pLine = GetDimensionLine();
    return pLine != nullptr ? pLine->GetTextBox() : CRect(0, 0, 0, 0);
}

int CDimensionRouter::GetTextPosition() const
{
    CDimensionLineDo* pLine = GetDimensionLine();
    return pLine != nullptr ? pLine->GetTextPosition() : 0;
}

CPoint CDimensionRouter::GetEnd(int end) const
{
    if (m_pConnector == nullptr || m_pConnector->GetEndCount() == 0)
        return CPoint(0, 0);
    // An index past the last end yields the last end, so GetEnd(1) on a connector with a single
    // end repeats end 0.
    return m_pConnector->GetEndPoint(std::clamp(end, 0, m_pConnector->GetEndCount() - 1));
}

CPoint CDimensionRouter::GetEndsCentre() const
{
    const CPoint a = GetEnd(0);
    const CPoint b = GetEnd(1);
    // Widened to 64 bits before adding, since two large 32-bit coordinates could overflow.
    const long long left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const long long top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    return CPoint(DimensionMath::Coord((left + right) / 2), DimensionMath::Coord((top + bottom) / 2));
}

void CDimensionRouter::GetClearance(double& width, double& half) const
{
    const CRect box = GetTextBox();
    const long long w = static_cast<long long>(box.right) - box.left + 2LL * kDimensionTextMargin;
    width = static_cast<double>(w);
    half = static_cast<double>(w / 2);
}

void CDimensionRouter::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    // The index -1 marks the text's handle and other values name an end. SetNode and SetNodes find
    // the text by that mark, so an override must keep it.
    const int count = m_pConnector != nullptr ? m_pConnector->GetEndCount() : GetEndCount();
    points.Add(GetEnd(0));
    points.Add(GetTextAnchor());
    points.Add(GetEnd(count - 1));
    if (pIndices != nullptr) {
        pIndices->Add(0);
        pIndices->Add(-1);
        pIndices->Add(count - 1);
    }
}

void CDimensionRouter::SetNode(int index, const CPoint& point)
{
    Q2DArrayPoint points;
    CArray<int> indices;
    GetNodeHandles(points, &indices);
    // The index is a place in the handle list, not an end number. With two ends the list is 0, -1,
    // 1, so only index 1 moves the text and the ends' handles are ignored here.
    if (index < 0 || index >= indices.GetSize() || indices[index] != -1)
        return;
    SetOffsetPoint(point);
    m_autoText = 0;
}

void CDimensionRouter::SetNodes(const Q2DArrayPoint& nodes)
{
    Q2DArrayPoint points;
    CArray<int> indices;
    GetNodeHandles(points, &indices);
    for (INT_PTR i = 0; i < indices.GetSize() && i < nodes.GetSize(); ++i) {
        if (indices[i] != -1)
            continue;
        SetOffsetPoint(nodes[i]);
        m_autoText = 0;
    }
    // Ends are brought up to date before rerouting, as the route is laid out from both the ends
    // and the new text place.
    if (m_pConnector != nullptr) {
        m_pConnector->UpdateEndPoints();
        m_pConnector->Reroute(false);
    }
}

void CDimensionRouter::AddExtraOutline(Q2DOutline& outline)
{
    const CPoint a = GetTextAnchor();
    const long long x = a.x, y = a.y;
    outline.AddRect(CRect(DoRect::Clamp(x - 20000), DoRect::Clamp(y - 10000), DoRect::Clamp(x + 20001),
                          DoRect::Clamp(y + 10001)));
}

void CDimensionRouter::AddTextBox(Q2DOutline& outline, const Q2DLtGeneral& transform) const
{
    CPoint a = GetTextAnchor();
    transform.ApplyTo(a);
    // The box is built upright in the transform's frame, after the anchor has been moved there.
    // The inverse below then acts on the whole outline, so anything the caller had already put in
    // it is turned as well.
    outline.AddRect(TextRectAbout(GetTextBox(), a));
    if (transform.HasInverse())
        transform.GetInverse().ApplyTo(outline);
}

void CDimensionRouter::GetTextOutline(Q2DOutline& outline)
{
    AddTextBox(outline, Q2DLtGeneral());
}

double CDimensionRouter::Measure() const
{
    return Q2DDblPoint(GetEnd(0)).Distance(Q2DDblPoint(GetEnd(1)));
}

void CDimensionRouter::GetUnitChoices(CArray<int>& units) const
{
    units.Add(kUnitHorizontal);
    for (int i = 0; i < GetScaleUnitCount(); ++i)
        units.Add(GetScaleUnit(i));
}

void CDimensionRouter::SerializeDistance(CArchive& ar, double& value)
{
    QCFF::Serialize(ar, value);
    // Infinity is refused along with NaN, before such a value can reach the layout arithmetic.
    if (ar.IsLoading() && !std::isfinite(value))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

void CDimensionRouter::SerializeRouter(CArchive& ar)
{
    // Stays 0 when no schema is kept, and SerializeData treats 0 like the oldest schemas on
    // loading. The order below (schema, base data, automatic flag, own data) is the stored layout
    // and must not change.
    int schema = 0;
    if (m_writeSchema)
        schema = QCFF::SerializeSchema(ar, kOldestDimensionRouterSchema, kDimensionRouterSchema);
    CConnectorRouter::SerializeRouter(ar);
    QCFF::Serialize(ar, m_autoText);
    if (ar.IsLoading())
        m_autoText = m_autoText != 0 ? 1 : 0;
    SerializeData(ar, schema);
}

void CDimensionRouter::SerializeData(CArchive& ar, int schema)
{
    QCFF::Serialize(ar, static_cast<POINT&>(m_anchor));
    if (ar.IsLoading() && schema <= kDimensionLastTwipsSchema) {
        const CSize converted = TwipsToDocUnits(m_anchor);
        m_anchor = CPoint(converted.cx, converted.cy);
    }
}

void CDimensionRouter::LayoutLinear(Q2DOutline& outline, bool textBox, const Q2DLtGeneral* pTransform) const
{
    using DimensionMath::Point;
    // A transform without an inverse is ignored altogether, since the result could not be turned
    // back to the page.
    const bool transformed = pTransform != nullptr && pTransform->HasInverse();
    CPoint p0 = GetEnd(0);
    CPoint p1 = GetEnd(1);
    CPoint a = GetTextAnchor();
    if (transformed) {
        pTransform->ApplyTo(p0);
        pTransform->ApplyTo(p1);
        pTransform->ApplyTo(a);
    }
    // Sorted by x in the frame, so the tests against the text box below hold whichever way the
    // ends run.
    const CPoint left = p1.x < p0.x ? p1 : p0;
    const CPoint right = p1.x < p0.x ? p0 : p1;
    const CRect r = TextRectAbout(GetTextBox(), a);
    const double ay = a.y;
    // With the dimension line at y 0 and the end at 20000, the gap is 5000 and the extension runs
    // from 15000 to -10000. An end only 3000 away shrinks the gap to 3000, so the line starts at 0
    // and runs to -6000.
    auto extension = [&](const CPoint& end, Q2DArrayPoint& line) {
        // Starts short of the measured point and runs past the dimension line.
        const double gap = std::min(std::fabs(ay - end.y), static_cast<double>(kDimensionTextMargin));
        const double sign = ay < end.y ? -1 : 1;
        line.Add(Point(end.x, end.y + sign * gap));
        line.Add(Point(end.x, ay + 2 * sign * gap));
    };
    Q2DArrayPoint e1, e2, d1, d2;
    extension(left, e1);
    extension(right, e2);
    const int position = GetTextPosition();
    // Cuts only when box and span overlap: a span of 0 to 100000 with a text from 40000 to 60000
    // leaves 0 to 40000 and 60000 to 100000. A text covering the left end leaves d1 empty.
    if (position == CDsBase::TextInLine && !textBox && r.right >= left.x && right.x >= r.left) {
        // The text sits in the line: cut it where the text is.
        if (r.left >= left.x) {
            d1.Add(Point(left.x, ay));
            d1.Add(Point(r.left, ay));
        }
        if (r.right < right.x) {
            d2.Add(Point(r.right, ay));
            d2.Add(Point(right.x, ay));
        }
    } else {
        d1.Add(Point(left.x, ay));
        d1.Add(Point(right.x, ay));
        // A text beside the span gets a leader: to its near edge when it is
        // in the line, under or over its whole width otherwise.
        if (!textBox && r.right < left.x) {
            // The leader continues the extension's own polyline, going back from its tip to the
            // dimension line and then out to the text, so it takes no extra place in the outline.
            e1.Add(Point(left.x, ay));
            e1.Add(Point(position == CDsBase::TextInLine ? r.right : r.left, ay));
        }
        if (!textBox && right.x < r.left) {
            e2.Add(Point(right.x, ay));
            e2.Add(Point(position == CDsBase::TextInLine ? r.left : r.right, ay));
        }
    }
    DimensionMath::AddPolyline(outline, e1);
    DimensionMath::AddPolyline(outline, e2);
    DimensionMath::AddPolyline(outline, d1);
    // The second piece comes last and only when it exists, so its absence shifts no other
    // polyline.
    if (!d2.IsEmpty())
        DimensionMath::AddPolyline(outline, d2);
    if (textBox)
        outline.AddRect(r);
    if (transformed)
        pTransform->GetInverse().ApplyTo(outline);
}
