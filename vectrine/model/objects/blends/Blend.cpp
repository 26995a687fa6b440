/*
 * Builds a blend from curve versions of both objects, collected at construction. CreateGroup pads
 * the side with fewer curve objects, then makes each step by pairing objects by index, evening out
 * their sub-curves and interpolating outlines, fills and line style. The interpolater is shared
 * state: MakeSteps moves it before each step, and the tween methods take their fraction from it.
 * The original objects themselves become the group's outer children.
 */
#include "model/objects/blends/Blend.h"

#include "model/host/DocumentHost.h"
#include "model/paths/PathWalker.h"
#include "Vectrine/ConnectorsRes.h"

#include "model/objects/ContainerDo.h"
#include "model/objects/DoRect.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"

#include <Common/Progress.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <afxwin.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kBlendMiniature = 5000.0;
// Flattening tolerance of the outlines, in document units.
constexpr double kBlendFlatness = 50.0;

CRect BlendUnionOfBounds(const CBaseDoVector& objects)
{
    CRect box(0, 0, 0, 0);
    bool first = true;
    for (const CBaseDoPtr& object : objects) {
        // Null entries are passed over, and the first real box replaces the zero box, so the
        // origin does not count as part of the union.
        if (!object)
            continue;
        const CRect& r = object->GetBoundsRect(0);
        if (first)
            box = r;
        else
            box.UnionRect(box, r);
        first = false;
    }
    return box;
}

// The blend walks both outlines on the path walker. A curve that flattens
// to a single point has no segments: its start and end are that point, and
// every fraction of it lies there.
int BlendWalkSegments(const CPathWalker& walker)
{
    return walker.GetSegmentCount();
}

double BlendWalkLength(const CPathWalker& walker)
{
    // The largest unsigned index lies past every node, so the distance asked for is that of the
    // whole curve.
    return walker.GetDistance(static_cast<unsigned>(-1));
}

// The start of segment k; the end point for k at or past the last segment.
CPoint BlendWalkNode(const CPathWalker& walker, int k)
{
    if (k >= 0 && k < walker.GetSegmentCount())
        return walker.GetSegment(k).start;
    return walker.PointAt(BlendWalkLength(walker));
}

// The fraction of the way to node i; by node count when the curve has no
// length.
double BlendWalkFractionTo(const CPathWalker& walker, int i)
{
    const int n = BlendWalkSegments(walker);
    // A curve without segments answers 1.0, which ranks it behind the other curve's inner nodes in
    // TweenCurve's merge. With four segments but no length, node 1 answers 0.25.
    if (BlendWalkLength(walker) <= 0)
        return n == 0 ? 1.0 : std::min(1.0, static_cast<double>(i) / n);
    return walker.GetDistance(static_cast<unsigned>(i)) / BlendWalkLength(walker);
}

CPoint BlendWalkPointAtFraction(const CPathWalker& walker, double u)
{
    // Without length a fraction picks a node instead: 0.25 of four segments gives node 1, the
    // reverse of BlendWalkFractionTo.
    if (BlendWalkLength(walker) <= 0)
        return BlendWalkNode(walker, static_cast<int>(std::lround(u * BlendWalkSegments(walker))));
    return walker.PointAt(u * BlendWalkLength(walker));
}

// Drops points that repeat the one before.
void RemoveRepeatedPoints(Q2DArrayPoint& points)
{
    // Runs from the back so that a removal does not shift points still to be compared. The first
    // point always stays.
    for (INT_PTR i = points.GetSize() - 1; i > 0; --i)
        if (points[i] == points[i - 1])
            points.RemoveAt(i);
}

void BlendCurvesOf(const CBaseDo& object, Q2DPolyCurve& curves)
{
    Q2DPolyPolyCurve all;
    if (const auto* pFilled = dynamic_cast<const CFilledDo*>(&object))
        pFilled->GetCurves(&all);
    else
        object.AddOutline(all);
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
        curves.AddCurves(*all.GetAt(i));
}

} // namespace

// Either object may be null; its curve list then stays empty and its corner stays at the origin.
// The corners taken here are defaults that SetAlignmentPoints can replace.
CBlend::CBlend(CBaseDo* pFrom, CBaseDo* pTo, int steps)
    : m_from(pFrom), m_to(pTo), m_steps(steps), m_interpolater(new QCInterpolater(0.5))
{
    if (m_from) {
        m_from->ConvertToCurves(m_fromCurves);
        const CRect& box = m_from->GetBoundsRect(0);
        m_fromCorner = CPoint(box.left, box.bottom);
    }
    if (m_to) {
        m_to->ConvertToCurves(m_toCurves);
        const CRect& box = m_to->GetBoundsRect(0);
        m_toCorner = CPoint(box.left, box.bottom);
    }
}

CBlend::~CBlend() = default;

// Call this before CreateGroup: the points are read while the steps are being made, and a later
// call does not change finished steps.
void CBlend::SetAlignmentPoints(const CPoint& from, const CPoint& to)
{
    m_fromCorner = from;
    m_toCorner = to;
}

// Scales about the centre of r, then moves that centre to where t puts it. For a box from x 20000
// to 40000 and an identity t, sx is 5000 / 20000 = 0.25 and the offset 30000 - 7500 = 22500, so
// the edges land on 27500 and 32500. A box narrower than 5000 is enlarged.
Q2DLtGeneral CBlend::ShrinkTransform(const Q2DLtBase& t, const CRect& r)
{
    const CPoint c = DoRect::Centre(r);
    CPoint target = c;
    t.ApplyTo(target);
    const long long w = DoRect::Width(r);
    const long long h = DoRect::Height(r);
    // A box with no width (or height) has nothing to shrink on that axis.
    const double sx = w > 0 ? kBlendMiniature / static_cast<double>(w) : 1.0;
    const double sy = h > 0 ? kBlendMiniature / static_cast<double>(h) : 1.0;
    return Q2DLtGeneral(sx, 0, target.x - sx * c.x, 0, sy, target.y - sy * c.y);
}

CBaseDoPtr CBlend::CreateGroup()
{
    // Padding has to come first: MakeStep pairs only as many objects as the shorter list holds, so
    // surplus objects would otherwise be missing from the steps.
    EqualiseObjectCounts();
    Kernel::CPtr<CGroupDo> group = new CGroupDo(CContainerDo::KindBlend);
    if (m_from)
        group->Add(m_from);
    if (CBaseDoPtr steps = MakeSteps())
        group->Add(steps);
    if (m_to)
        group->Add(m_to);
    group->OnChildrenChanged();
    return group.Get();
}

void CBlend::EqualiseObjectCounts()
{
    if (m_toCurves.size() < m_fromCurves.size())
        PadObjects(m_toCurves, m_fromCurves);
    else if (m_fromCurves.size() < m_toCurves.size())
        PadObjects(m_fromCurves, m_toCurves);
}

// Copies the objects of the fuller side that have no partner: with two against five, those at
// indices 2 to 4. Each copy becomes a miniature, placed within the fewer side's bounds as its
// model lies within the fuller side's.
void CBlend::PadObjects(CBaseDoVector& fewer, const CBaseDoVector& more)
{
    // An empty side grows its objects out of their own centres.
    Q2DLtGeneral t;
    if (!fewer.empty())
        t = Q2DLtGeneral(BlendUnionOfBounds(fewer), BlendUnionOfBounds(more));
    for (size_t i = fewer.size(); i < more.size(); ++i) {
        if (!more[i])
            continue;
        CBaseDoPtr clone = more[i]->Clone();
        if (!clone)
            continue;
        clone->Transform(ShrinkTransform(t, more[i]->GetBoundsRect(0)));
        fewer.push_back(clone);
    }
}

CBaseDoPtr CBlend::MakeSteps()
{
    Kernel::CPtr<CGroupDo> group = new CGroupDo;
    // The main window shows "Blending" while the steps are computed, one
    // position a step.
    const std::unique_ptr<QCProgress> progress = GetDocumentHost().MakeProgress(IDS_BLENDING, 0, m_steps, 1);
    progress->Restart();
    for (int k = 1; k <= m_steps; ++k) {
        progress->SetPos(k);
        // Dividing by one more than the step count leaves both ends out, since the originals
        // already stand there: three steps lie at 1/4, 2/4 and 3/4.
        m_interpolater->SetPos(k, m_steps + 1);
        if (CBaseDoPtr step = MakeStep())
            group->Add(step);
    }
    group->OnChildrenChanged();
    progress->Complete();
    return group->TakeSingleChild();
}

CBaseDoPtr CBlend::MakeStep()
{
    Kernel::CPtr<CGroupDo> group = new CGroupDo;
    // The lists can still differ in length, as PadObjects skips null entries and failed clones.
    const size_t count = std::min(m_fromCurves.size(), m_toCurves.size());
    for (size_t i = 0; i < count; ++i)
        if (CBaseDoPtr object = MakeStepObject(i))
            group->Add(object);
    group->OnChildrenChanged();
    return group->TakeSingleChild();
}

CBaseDoPtr CBlend::MakeStepObject(size_t index)
{
    const CBaseDo* pA = m_fromCurves[index].Get();
    const CBaseDo* pB = m_toCurves[index].Get();
    if (pA == nullptr || pB == nullptr)
        return nullptr;
    Kernel::CPtr<CPolyCurveDo> step = TweenCurves(*pA, *pB);
    const auto* pFilledA = dynamic_cast<const CFilledDo*>(pA);
    const auto* pFilledB = dynamic_cast<const CFilledDo*>(pB);
    // Fills and line style need a filled object on both sides; otherwise the step keeps only its
    // interpolated outline.
    if (pFilledA == nullptr || pFilledB == nullptr)
        return step.Get();
    // Held by value, so all three fills are fitted to the same box whatever the setters below do
    // to the step's bounds.
    const CRect stepBox = step->GetBoundsRect(0);
    const CRect& boxA = pA->GetBoundsRect(0);
    const CRect& boxB = pB->GetBoundsRect(0);
    std::unique_ptr<QuarnGDI::CFill> fill(
        TweenFill(stepBox, pFilledA->GetFill(false, true), boxA, pFilledB->GetFill(false, true), boxB));
    if (fill)
        step->SetFill(*fill, false, true);
    std::unique_ptr<QuarnGDI::CFill> lineFill(
        TweenFill(stepBox, pFilledA->GetLineFill(), boxA, pFilledB->GetLineFill(), boxB));
    if (lineFill)
        step->SetLineFill(*lineFill);
    std::unique_ptr<QuarnGDI::CFill> transparency(
        TweenFill(stepBox, pFilledA->GetTransparency(), boxA, pFilledB->GetTransparency(), boxB));
    if (transparency)
        step->SetTransparency(*transparency);
    // The first object decides: if it has no line style, the step keeps the one it was made with,
    // even when the second object has one.
    if (const QuarnGDI::CLineStyle* pStyle = pFilledA->GetLineStyle()) {
        std::unique_ptr<QuarnGDI::CLineStyle> style(pStyle->MakeTween(pFilledB->GetLineStyle(), m_interpolater.Get()));
        if (style)
            step->SetLineStyle(*style, QuarnGDI::CLineStyle::MaskAll);
    }
    // Effects holders carry no layer effects in this program yet, so there is
    // nothing between the two to compute: the step takes the first's holder.
    step->SetEffects(pA->GetEffectsHolder());
    return step.Get();
}

// The caller owns the result, which may be null; MakeStepObject then leaves that attribute alone.
// The work is done on clones because the transforms would otherwise alter the source objects'
// fills.
QuarnGDI::CFill* CBlend::TweenFill(const CRect& stepBox, const QuarnGDI::CFill& a, const CRect& boxA,
                                   const QuarnGDI::CFill& b, const CRect& boxB) const
{
    // Each fill sits in the step's box as it sat in its own object's box.
    std::unique_ptr<QuarnGDI::CFill> cloneA(a.Clone());
    std::unique_ptr<QuarnGDI::CFill> cloneB(b.Clone());
    cloneA->Transform(boxA, stepBox);
    cloneB->Transform(boxB, stepBox);
    return cloneA->MakeTween(cloneB.get(), m_interpolater.Get());
}

Kernel::CPtr<CPolyCurveDo> CBlend::TweenCurves(const CBaseDo& a, const CBaseDo& b) const
{
    Q2DPolyCurve c1;
    Q2DPolyCurve c2;
    // The curves are gathered afresh for each step, because padding and aligning change c1 and c2.
    BlendCurvesOf(a, c1);
    BlendCurvesOf(b, c2);
    EqualiseCurveCounts(c1, c2);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo;
    Q2DPolyCurve* pCurves = object->BeginCurveEdit();
    for (INT_PTR i = 0; i < c1.GetSize() && i < c2.GetSize(); ++i) {
        // Both starts are aligned before the tween, which pairs the curves from node 0 onwards;
        // unmatched starts would twist the shape between them.
        AlignStart(*c1[i], m_fromCorner);
        AlignStart(*c2[i], m_toCorner);
        pCurves->Add(TweenCurve(*c1[i], *c2[i], *m_interpolater));
    }
    object->EndCurveEdit();
    return object;
}

// Does for sub-curves what PadObjects does for objects. An outline with one sub-curve against one
// with three gains two miniatures, so the extra parts grow or shrink over the steps instead of
// appearing at once.
void CBlend::EqualiseCurveCounts(Q2DPolyCurve& c1, Q2DPolyCurve& c2)
{
    if (c1.GetSize() == c2.GetSize())
        return;
    Q2DPolyCurve& fewer = c1.GetSize() < c2.GetSize() ? c1 : c2;
    const Q2DPolyCurve& more = c1.GetSize() < c2.GetSize() ? c2 : c1;
    Q2DLtGeneral t;
    if (!fewer.IsEmpty())
        t = Q2DLtGeneral(fewer.GetBBox(), more.GetBBox());
    for (INT_PTR i = fewer.GetSize(); i < more.GetSize(); ++i) {
        Q2DCurve* pCopy = more[i]->Clone();
        pCopy->Transform(ShrinkTransform(t, more[i]->GetBBox()));
        fewer.Add(pCopy);
    }
}

void CBlend::AlignStart(Q2DCurve& curve, const CPoint& point)
{
    // An open curve has a fixed start and is left alone. For a closed one, node 0 needs no
    // rotation, and a negative result is ignored as well.
    if (!curve.IsClosed())
        return;
    const INT_PTR node = curve.FindClosestOnCurvePoint(point);
    if (node > 0)
        curve.Rotate(node);
}

// Works on flattened polylines, so the result consists of straight segments. It is closed only if
// both sources are; a closed curve against an open one gives an open result. The caller receives a
// new curve.
Q2DCurve* CBlend::TweenCurve(const Q2DCurve& s1, const Q2DCurve& s2, const QCInterpolater& interpolater)
{
    const CPathWalker w1(s1, kBlendFlatness);
    const CPathWalker w2(s2, kBlendFlatness);
    const int n1 = BlendWalkSegments(w1);
    const int n2 = BlendWalkSegments(w2);
    const bool closed = s1.IsClosed() && s2.IsClosed();
    Q2DArrayPoint points;
    points.Add(interpolater.Between(BlendWalkNode(w1, 0), BlendWalkNode(w2, 0)));
    // With equal counts, nodes are paired by index even where their distances along the curves
    // differ, so corner moves to corner.
    if (n1 == n2) {
        for (int k = 1; k < n1; ++k)
            points.Add(interpolater.Between(BlendWalkNode(w1, k), BlendWalkNode(w2, k)));
    } else {
        // Both polylines sampled at the union of their nodes' length fractions.
        int i = 1, j = 1;
        // Each pass takes the nearer next node and advances that side; on a tie the second side
        // goes first. With nodes at 0.5 on one curve and at 0.25, 0.5 and 0.75 on the other, the
        // samples are 0.25, 0.5, 0.5 and 0.75.
        while (i < n1 || j < n2) {
            const double u1 = BlendWalkFractionTo(w1, i);
            const double u2 = BlendWalkFractionTo(w2, j);
            const double u = std::min(u1, u2);
            if (u1 < u2)
                ++i;
            else
                ++j;
            points.Add(interpolater.Between(BlendWalkPointAtFraction(w1, u), BlendWalkPointAtFraction(w2, u)));
        }
    }
    // An open blend ends between the two ends; a closed one returns to its start.
    if (closed)
        points.AddClose();
    else
        points.Add(interpolater.Between(BlendWalkNode(w1, n1), BlendWalkNode(w2, n2)));
    // Drops the doubles that ties in the merge leave behind, and runs after the end point is added
    // so that a repeated end goes too.
    RemoveRepeatedPoints(points);
    auto* pCurve = new Q2DCurve;
    pCurve->AddPolyline(points);
    if (closed)
        pCurve->AddClose();
    return pCurve;
}
