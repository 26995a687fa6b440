/*
 * Keeps a dimension's lines, its measured label and its style in step. A change of style, line
 * style or layout ends in Reroute, which writes the router's measurement into the text frame,
 * rebuilds the route and then centres the text on the router's anchor. Drawing, bounds and
 * conversion to curves walk the route's polylines and give each its own line ends through
 * MakePolylineStyle. A depth counter marks work in progress, so that a Relayout arriving in the
 * middle does not start another Reroute. Serialize also reads older records, which kept the label
 * and the style in other forms.
 */
#include "model/objects/dimensions/DimensionLineDo.h"

#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsAngular.h"
#include "model/objects/dimensions/DsLinear.h"

#include "model/base/ResourceString.h"
#include "model/units/Measure.h"
#include "model/objects/DoRect.h"
#include "model/objects/PolyCurveDo.h"
#include "model/effects/DoFX.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextRuns.h"
#include "Vectrine/DimensionsRes.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DOutline.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Story/Layout.h>

#include <algorithm>

IMPLEMENT_SERIAL(CDimensionLineDo, CConnectorDo, VERSIONABLE_SCHEMA | 15)

namespace {

constexpr int kOldestDimensionSchema = 10;
constexpr int kDimensionSchema = 15;
constexpr int kFirstStyleObjectSchema = 13;
// More decimals than a double holds say nothing.
constexpr int kDimensionMaxPrecision = 10;

} // namespace

// A new object starts with a linear style and a text frame. The other methods use the style
// without a null check, so there must be one from the start.
CDimensionLineDo::CDimensionLineDo() : m_pStyle(std::make_unique<CDsLinear>())
{
    m_pStyle->SetOwned(true);
    EnsureTextFrame();
}

CDimensionLineDo::~CDimensionLineDo() = default;

void CDimensionLineDo::EnsureTextFrame()
{
    if (GetTextAtt() != nullptr)
        return;
    Kernel::CPtr<CTextAtt> frame(new CTextAtt(true));
    SetTextAtt(frame);
    // The label keeps its type size whatever the size of its box.
    frame->SetScaleWithFrame(false);
}

CString CDimensionLineDo::GetTypeName() const
{
    static const CResourceString name(IDS_TYPE_DIMENSION_LINE);
    return name.Get();
}

// Null when there is no router or when it is not a dimension router; callers must check before
// measuring or placing text.
CDimensionRouter* CDimensionLineDo::GetDimensionRouter() const
{
    return dynamic_cast<CDimensionRouter*>(GetRouter());
}

int CDimensionLineDo::GetTextPosition() const
{
    return m_pStyle->GetTextPosition();
}

// Takes ownership of the style and deletes the previous one. Handing in the style already held
// does nothing, as resetting to the same pointer would delete it. The owned mark is what lets
// Serialize notice a style that already belongs to another dimension line.
void CDimensionLineDo::TakeStyle(CDsBase* pStyle)
{
    if (pStyle == m_pStyle.get())
        return;
    pStyle->SetOwned(true);
    m_pStyle.reset(pStyle);
}

void CDimensionLineDo::SetStyle(const CDsBase& style, int mask)
{
    // The pointer is released first because AssignDimensionStyle may answer with the same object
    // or a different one; TakeStyle then holds whichever comes back.
    CDsBase* pCurrent = m_pStyle.release();
    TakeStyle(AssignDimensionStyle(pCurrent, style, mask));
    Reroute(false);
}

void CDimensionLineDo::SetRouter(const CConnectorRouter* pRouter, bool rebuildGraph)
{
    // The angular router measures in angle units: its style comes first, so
    // the first route already shows the angle.
    const auto* pDimension = dynamic_cast<const CDimensionRouter*>(pRouter);
    if (pDimension != nullptr && pDimension->IsAngular()) {
        auto angular = std::make_unique<CDsAngular>();
        // The new angular style takes over the old one's settings, so a change of router does not
        // reset them. A router that is not angular leaves the style alone here.
        angular->CopyFrom(*m_pStyle, CDsBase::MaskAll);
        TakeStyle(angular.release());
    }
    CConnectorDo::SetRouter(pRouter, rebuildGraph);
}

void CDimensionLineDo::UpdateText()
{
    CTextAtt* pFrame = GetTextAtt();
    CDimensionRouter* pRouter = GetDimensionRouter();
    if (pFrame == nullptr || pRouter == nullptr)
        return;
    CString text;
    // A stored precision of 12 is formatted with 10 decimals; the style itself keeps its 12.
    FormatMeasurementExact(text, pRouter->Measure(), m_pStyle->GetUnits(),
                           std::min(m_pStyle->GetPrecision(), kDimensionMaxPrecision), 2);
    // While the depth is above zero, a Relayout caused by the new text does not reroute.
    ++m_layoutDepth;
    pFrame->SetText(text);
    --m_layoutDepth;
}

CRect CDimensionLineDo::GetTextBox() const
{
    CTextAtt* pFrame = GetTextAtt();
    if (pFrame == nullptr)
        return CRect(0, 0, 0, 0);
    // Composed first, so that the box fits the text as it is now and not as it was last laid out.
    pFrame->Compose();
    return pFrame->GetColumnRect();
}

void CDimensionLineDo::SetTextFrame(const CRect& rect, const Q2DLtGeneral& transform)
{
    CTextAtt* pFrame = GetTextAtt();
    if (pFrame == nullptr)
        return;
    ++m_layoutDepth;
    pFrame->SetColumnRect(rect, transform);
    --m_layoutDepth;
}

// Needs a router and a text frame. The text is refreshed before its box is read, since the
// centring depends on the box's size.
void CDimensionLineDo::PlaceText()
{
    CDimensionRouter* pRouter = GetDimensionRouter();
    if (pRouter == nullptr || GetTextAtt() == nullptr)
        return;
    UpdateText();
    CRect box = GetTextBox();
    const CPoint anchor = pRouter->GetTextAnchor();
    // In 64 bits, kept to the coordinate range: a damaged label may be huge.
    const auto shift = [&box](long long dx, long long dy) {
        box = CRect(DoRect::Clamp(box.left + dx), DoRect::Clamp(box.top + dy), DoRect::Clamp(box.right + dx),
                    DoRect::Clamp(box.bottom + dy));
    };
    const CPoint centre = DoRect::Centre(box);
    // A box from (0, 0) to (400, 200) with its anchor at (1000, 500) moves to (800, 400) - (1200,
    // 600). Text above the line then moves up by half its height, to 300 - 500, so that its lower
    // edge meets the anchor.
    shift(static_cast<long long>(anchor.x) - centre.x, static_cast<long long>(anchor.y) - centre.y);
    const long long half = DoRect::Height(box) / 2;
    if (GetTextPosition() == CDsBase::TextAbove)
        shift(0, -half);
    else if (GetTextPosition() == CDsBase::TextBelow)
        shift(0, half);
    // The box was shifted unrotated; the router's angle goes into the transform only, so the text
    // is laid out level and turned afterwards.
    SetTextFrame(box, Q2DLtGeneral(anchor, Q2DLtRotate(static_cast<int>(pRouter->GetTextAngle()))));
}

// With rebuildGraph set, only the route is rebuilt; the text is neither refreshed nor placed.
// Otherwise the order is text, route, text position, since the route depends on the text's size
// and the text's position on the route.
void CDimensionLineDo::Reroute(bool rebuildGraph)
{
    ++m_layoutDepth;
    const bool hadRoute = HasRoute();
    CRect oldBox;
    if (!rebuildGraph) {
        if (hadRoute)
            oldBox = GetBoundsRect(0);
        // The routers size the gap in the line from the new text, so the
        // text is brought up to date before the first route as well.
        UpdateText();
    }
    RebuildRoute(rebuildGraph);
    if (!rebuildGraph) {
        PlaceText();
        InvalidateAll();
        // Bounds 0 is the box of the route without the label or the line width, so FollowBox
        // answers only to a change of the lines. A first route has no old box to compare with and
        // is skipped.
        const CRect newBox = GetBoundsRect(0);
        if (hadRoute && newBox != oldBox)
            FollowBox(Q2DLtGeneral(newBox, oldBox));
    }
    --m_layoutDepth;
}

void CDimensionLineDo::Relayout()
{
    // Reroute lays out text itself, so a nested call must stop here or the two would call each
    // other again.
    if (GetRouter() != nullptr && m_layoutDepth == 0)
        Reroute(false);
    CConnectorDo::Relayout();
}

bool CDimensionLineDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    // Cloned before the base class changes the style, so that a call which alters nothing costs no
    // reroute.
    std::unique_ptr<QuarnGDI::CLineStyle> before(GetLineStyle()->Clone());
    const bool result = CConnectorDo::SetLineStyle(style, mask);
    if (!(*before == *GetLineStyle()) && GetRouter() != nullptr)
        Reroute(false);
    return result;
}

CBaseDo* CDimensionLineDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CConnectorDo::CopyFrom(other);
    // The style is cloned because each dimension line deletes its own. A source of another class
    // leaves the present style in place.
    if (const auto* pOther = dynamic_cast<const CDimensionLineDo*>(&other))
        TakeStyle(static_cast<CDsBase*>(pOther->m_pStyle->Clone()));
    // The base copy may leave the object without a frame, and the label needs one.
    EnsureTextFrame();
    return this;
}

// Polylines 0 and 1 are the extension lines and get no line ends. A dimension line in one piece is
// polyline 2 and keeps both ends; when the text cuts it, polyline 2 keeps its start and polyline 3
// its finish, so the arrowheads stay at the outer ends. The count includes empty polylines.
QuarnGDI::CLineStyle* CDimensionLineDo::MakePolylineStyle(INT_PTR index) const
{
    QuarnGDI::CLineStyle* pStyle = GetLineStyle()->Clone();
    const INT_PTR count = GetRoute().GetSize();
    if (index == 2) {
        if (count >= 4)
            pStyle->SetFinishLineEnd(0);
    } else if (index == 3) {
        pStyle->SetStartLineEnd(0);
    } else {
        pStyle->SetStartLineEnd(0);
        pStyle->SetFinishLineEnd(0);
    }
    return pStyle;
}

void CDimensionLineDo::RenderEffects(QuarnGDI::CRenderContextStack* pStack)
{
    // Lines and text only: a dimension draws no raster or 3-D effects.
    if (pStack == nullptr || !IsVisibleIn(pStack))
        return;
    Render(pStack);
    RenderText(pStack);
}

void CDimensionLineDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || !IsVisibleIn(pStack))
        return;
    QuarnGDI::CBrushSession brush(pStack, &GetFill(false, true), &GetTransparency());
    const Q2DOutline& route = GetRoute();
    for (INT_PTR i = 0; i < route.GetSize(); ++i) {
        const Q2DPolyPolygon* pPolygon = route.GetAt(i);
        if (pPolygon->GetPoints().IsEmpty())
            continue;
        // One pen for each polyline, because their line ends differ.
        std::unique_ptr<QuarnGDI::CLineStyle> style(MakePolylineStyle(i));
        QuarnGDI::CPenSession pen(pStack, &GetLineFill(), &GetTransparency(), style.get());
        pStack->DrawPolyPolygon(*pPolygon, route.IsClosed(i) != FALSE);
    }
}

void CDimensionLineDo::RenderText(QuarnGDI::CRenderContextStack* pStack)
{
    CTextAtt* pFrame = GetTextAtt();
    if (pStack == nullptr || pFrame == nullptr || pFrame->IsEmpty())
        return;
    pFrame->Compose();
    // The transparency is laid in column coordinates, as the runs draw there.
    std::unique_ptr<QuarnGDI::CFill> transparency(GetTransparency().Clone());
    // The runs are drawn through the frame's transform, which would move the transparency a second
    // time. Applying the inverse first cancels that; a transform without an inverse leaves it as
    // it is.
    if (pFrame->GetTransform().HasInverse())
        transparency->Transform(pFrame->GetTransform().GetInverse());
    QuarnGDI::CBrushSession brush(pStack, &GetFill(true, false), transparency.get());
    CPlainTextRenderer renderer(pStack, pFrame->GetTransform());
    renderer.VisitColumn(*pFrame->GetColumn(0));
}

bool CDimensionLineDo::HitTest(const CPoint& point, int tolerance) const
{
    // The lines are tried first; the text frame then catches points that lie off the lines.
    if (CConnectorDo::HitTest(point, tolerance))
        return true;
    CTextAtt* pFrame = GetTextAtt();
    return pFrame != nullptr && pFrame->HitTest(point, tolerance);
}

// The lines alone, unlike GetCurves and GetOutline, which add the glyphs.
void CDimensionLineDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    CConnectorDo::GetCurves(&curves);
}

void CDimensionLineDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (pCurves == nullptr)
        return;
    CConnectorDo::GetCurves(pCurves);
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->AddTextOutline(*pCurves);
}

void CDimensionLineDo::GetOutline(Q2DOutline* pOutline, int precision) const
{
    if (pOutline == nullptr)
        return;
    CConnectorDo::GetOutline(pOutline, precision);
    if (CTextAtt* pFrame = GetTextAtt()) {
        Q2DPolyPolyCurve glyphs;
        pFrame->AddTextOutline(glyphs);
        // The glyph curves are flattened into the same outline as the lines, with a precision of
        // at least 1.
        glyphs.ExpandAdaptive(*pOutline, std::max(precision, 1));
    }
}

// Appends one curve object for each polyline that has points, then the label's runs as curves. The
// result no longer measures anything.
void CDimensionLineDo::ConvertToCurves(CBaseDoVector& curves) const
{
    const Q2DOutline& route = GetRoute();
    for (INT_PTR i = 0; i < route.GetSize(); ++i) {
        const Q2DPolyPolygon* pPolygon = route.GetAt(i);
        if (pPolygon->GetPoints().IsEmpty())
            continue;
        Kernel::CPtr<CPolyCurveDo> curve = new CPolyCurveDo(*pPolygon, route.IsClosed(i) != FALSE);
        curve->CopyAttributes(this);
        // The label is converted separately below, so the line pieces must not carry a text of
        // their own.
        curve->SetTextAtt(nullptr);
        std::unique_ptr<QuarnGDI::CLineStyle> style(MakePolylineStyle(i));
        curve->SetLineStyle(*style, QuarnGDI::CLineStyle::MaskAll);
        curves.emplace_back(curve.Get());
    }
    CTextAtt* pFrame = GetTextAtt();
    if (pFrame == nullptr || pFrame->IsEmpty())
        return;
    pFrame->Compose();
    CTextRunCurvesGetter getter(curves, pFrame->GetTransform(), *this, false);
    CPlainTextRunEnumerator enumerator(getter);
    for (int c = 0; c < pFrame->GetLayout()->GetColumnCount(); ++c)
        enumerator.VisitColumn(*pFrame->GetColumn(c));
}

// Fills three boxes, each built on the one before: 0 is the bare route, 1 adds line width,
// arrowheads and text, and 2 adds the output of the effects. An empty route gives a zero box at 0.
void CDimensionLineDo::CalcBounds()
{
    const Q2DOutline& route = GetRoute();
    const CRect outlineBox = route.IsEmpty() ? CRect(0, 0, 0, 0) : route.GetBBox();
    SetCachedBounds(0, outlineBox);
    CRect lineBox = outlineBox;
    if (!GetLineStyle()->IsNone()) {
        // Each polyline with its own style, so that arrowheads count.
        for (INT_PTR i = 0; i < route.GetSize(); ++i) {
            if (route.GetAt(i)->GetPoints().IsEmpty())
                continue;
            Q2DOutline one;
            one.Add(new Q2DPolyPolygon(*route.GetAt(i)), route.IsClosed(i));
            std::unique_ptr<QuarnGDI::CLineStyle> style(MakePolylineStyle(i));
            lineBox.UnionRect(lineBox, style->GetBBox(one));
        }
    }
    if (CTextAtt* pFrame = GetTextAtt(); pFrame != nullptr && !pFrame->IsEmpty())
        lineBox.UnionRect(lineBox, pFrame->GetBBox());
    SetCachedBounds(1, lineBox);
    CRect drawBox = lineBox;
    const CRect effects = GetEffectsHolder()->GetOutputRect(lineBox);
    if (!effects.IsRectEmpty())
        drawBox.UnionRect(drawBox, effects);
    SetCachedBounds(2, drawBox);
}

void CDimensionLineDo::ReadOlderText(CArchive& ar)
{
    // Older records kept the label as a whole artistic text object; its
    // frame becomes this object's.
    Kernel::CPtr<CBaseDo> older(static_cast<CBaseDo*>(ar.ReadObject(RUNTIME_CLASS(CArtTextDo))));
    if (!older)
        return;
    // Held here before the old object lets go of it, so that the frame outlives the object it came
    // with.
    Kernel::CPtr<CTextAtt> frame(older->GetTextAtt());
    if (!frame)
        return;
    static_cast<CArtTextDo*>(older.Get())->SetTextAtt(nullptr);
    SetTextAtt(frame);
}

// Schemas 11 and 12 stored position, unit and precision in that order but in different widths, and
// the reads must match them exactly. For schema 10 nothing is read and the defaults of a linear
// style apply.
void CDimensionLineDo::ReadOlderStyle(CArchive& ar, int schema)
{
    CDsLinear defaults;
    int position = defaults.GetTextPosition();
    int units = defaults.GetUnits();
    int precision = defaults.GetPrecision();
    if (schema == 12) {
        unsigned long storedPosition = 0, storedUnits = 0;
        QCFF::Serialize(ar, storedPosition);
        QCFF::Serialize(ar, storedUnits);
        QCFF::Serialize(ar, precision);
        position = static_cast<int>(static_cast<unsigned int>(storedPosition));
        units = static_cast<int>(static_cast<unsigned int>(storedUnits));
    } else if (schema == 11) {
        // The 16-bit unit is read on its own; a negative one meant inches.
        short storedPosition = 0, storedUnits = 0;
        QCFF::Serialize(ar, storedPosition);
        QCFF::Serialize(ar, storedUnits);
        QCFF::Serialize(ar, precision);
        position = storedPosition;
        units = storedUnits < 0 ? static_cast<int>(kUnitInches) : storedUnits;
    }
    m_pStyle->SetPrecision(precision);
    m_pStyle->SetUnits(units);
    m_pStyle->SetTextPosition(position);
}

void CDimensionLineDo::Serialize(CArchive& ar)
{
    // The schema decides which of the older parts follow the connector's data, so it is read
    // first.
    const int schema = QCFF::SerializeSchema(ar, kOldestDimensionSchema, kDimensionSchema);
    CConnectorDo::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pStyle.get());
        return;
    }
    // Schema 13 passes both tests: it has the old text object, followed by a style object. Earlier
    // schemas have the text and loose style fields, later ones only the style object.
    if (schema <= kFirstStyleObjectSchema)
        ReadOlderText(ar);
    if (schema >= kFirstStyleObjectSchema) {
        // ReadObject throws when the stored class does not derive from CDsBase, which makes the
        // cast valid. An object stored twice comes back as the same pointer, and the owned mark
        // reveals that.
        auto* pStyle = static_cast<CDsBase*>(ar.ReadObject(RUNTIME_CLASS(CDsBase)));
        // Every dimension line owns its own style: none, or one read twice, is damage.
        if (pStyle == nullptr || pStyle->IsOwned())
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        TakeStyle(pStyle);
    } else {
        ReadOlderStyle(ar, schema);
    }
    // Records before schema 15 may hold a style of another class. It is replaced by a linear one
    // with the same settings; linear and angular styles stay as read.
    if (schema < kDimensionSchema && !m_pStyle->IsKindOf(RUNTIME_CLASS(CDsLinear)) &&
        !m_pStyle->IsKindOf(RUNTIME_CLASS(CDsAngular))) {
        auto linear = std::make_unique<CDsLinear>();
        linear->CopyFrom(*m_pStyle, CDsBase::MaskAll);
        TakeStyle(linear.release());
    }
    // Done after the older text has been read, so that a new frame is made only when the record
    // supplied none.
    EnsureTextFrame();
    // The stored ends are routed with the style that came last.
    RebuildRoute(false);
}
