/*
 * Builds a contour around or within the one selected object and adds it to the object's layer as a
 * new curve. The outline is flattened to closed rings with a fixed direction, each ring's edges
 * are moved along their normals and joined again, overlaps are resolved, and the remaining rings
 * are fitted with curves. The direction carries the meaning throughout: outer rings run clockwise
 * and holes the other way, so one side value grows or shrinks the whole shape, and rings that end
 * up running the wrong way can be recognised and dropped. CreateContour runs PrepareOutline before
 * BuildAndAdd, which hand the rings and the distance over in members.
 */
#include "commands/targets/objects/CreateContourCt.h"

#include "Vectrine/ShapeEditRes.h"
#include "dialogs/objects/CreateContourDlg.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/host/DocumentHost.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "view/VectrineView.h"

#include <Common/Progress.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DShapeMan.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CCreateContourCt, CBaseCt)

BEGIN_MESSAGE_MAP(CCreateContourCt, CBaseCt)
    ON_COMMAND(ID_TOOLS_CREATE_CONTOUR, &CCreateContourCt::OnCreateContour)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_CREATE_CONTOUR, &CCreateContourCt::OnUpdateCreateContour)
END_MESSAGE_MAP()

namespace {
namespace contour {

// Flattening of the outline before offsetting, in document units.
constexpr double kFlattenTolerance = 1.0;
// Edges shorter than this are not moved, and a point this near an edge lies
// on it.
constexpr double kOnEdge = 1.7;
// Offset edges shorter than this give way to the longer one at a corner.
constexpr double kShortEdge = 10000.0;
// Corners sharper than this get a round join on the side they turn to.
constexpr double kRoundJoinAngle = M_PI / 6;
// Points between the two ends of a round join, which divide its turn into 32 equal steps: a half
// circle advances by about 5.6 degrees a point.
constexpr int kArcPoints = 31;
// What stays closer than this to the point kept after it goes.
constexpr double kClosePoints = 2500.0;

// Held in doubles because products of document coordinates could overflow an int.
struct Vec {
    double x, y;
};

// The first operand is converted before subtracting, so points far apart do not overflow.
Vec Diff(CPoint a, CPoint b) { return { double(a.x) - b.x, double(a.y) - b.y }; }
// With y running down the page, the result is positive when b points clockwise from a; OffsetRing
// reads the direction of a corner from this sign.
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Length(Vec a) { return std::hypot(a.x, a.y); }

// Halves round upward.
int RoundUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Integer middles truncate toward zero.
CPoint Middle(CPoint a, CPoint b)
{
    // The sum is formed in 64 bits so that two large coordinates cannot overflow. The middle of -3
    // and 0 is -1, not -2.
    return CPoint(static_cast<int>((static_cast<long long>(a.x) + b.x) / 2),
                  static_cast<int>((static_cast<long long>(a.y) + b.y) / 2));
}

// The member Length hides the free function of that name, hence the qualified call.
struct Edge {
    CPoint p0, p1;
    Vec Direction() const { return Diff(p1, p0); }
    double Length() const { return contour::Length(Direction()); }
};

// The edge U -> V moved by side * d along its outward normal.
Edge OffsetEdge(CPoint u, CPoint v, double d, int side)
{
    const Vec e = Diff(v, u);
    const double length = Length(e);
    // An edge this short has no dependable direction on the integer grid, and a length of zero
    // would divide by zero. An edge of (1, 1), length 1.41, stays where it is; one of (2, 0) is
    // moved.
    if (length < kOnEdge)
        return { u, v };
    // For a clockwise ring with y running down, (e.y, -e.x) points outward. The edge from (0, 0)
    // to (1000, 0) with d = 200 moves to y = -200 for side 1 and to y = 200 for side -1.
    const double nx = e.y / length * side * d, ny = -e.x / length * side * d;
    return { CPoint(RoundUp(u.x + nx), RoundUp(u.y + ny)), CPoint(RoundUp(v.x + nx), RoundUp(v.y + ny)) };
}

double DistanceToEdge(CPoint p, const Edge& edge)
{
    const Vec e = edge.Direction(), w = Diff(p, edge.p0);
    const double length2 = e.x * e.x + e.y * e.y;
    // An edge without length is a single point, so the distance to that point is the answer.
    // Otherwise t is the foot of the perpendicular as a fraction of the edge, clamped so that
    // points past an end measure to that end.
    if (length2 == 0)
        return Length(w);
    const double t = std::clamp((w.x * e.x + w.y * e.y) / length2, 0.0, 1.0);
    return std::hypot(w.x - t * e.x, w.y - t * e.y);
}

bool LiesOn(CPoint p, const Edge& edge) { return DistanceToEdge(p, edge) < kOnEdge; }

// Along one axis: at or beyond the end of A and at or before the start of
// B, each in its own direction; an edge constant along the axis passes.
bool Between(int c, int a0, int a1, int b0, int b1)
{
    // With A running from 0 to 100 and B from 150 to 300, 120 lies in the gap and passes, while 80
    // has not reached the end of A and fails.
    const bool pastA = a1 == a0 || (a1 > a0 ? c >= a1 : c <= a1);
    const bool beforeB = b1 == b0 || (b1 > b0 ? c <= b0 : c >= b0);
    return pastA && beforeB;
}

// The new vertex between the offset edges A (into the corner) and B (out of
// it).
CPoint JoinEdges(const Edge& a, const Edge& b)
{
    const Vec da = a.Direction(), db = b.Direction();
    const double la = Length(da), lb = Length(db);
    CPoint candidate;
    bool onBoth = false;
    // Dividing by both lengths leaves the sine of the angle between the edges, whatever their
    // size, so the limit of 0.001 means about 0.06 degrees. An edge without length gets 0 and
    // takes the parallel branch, which does not divide by the cross product.
    const double sine = la > 0 && lb > 0 ? Cross(da, db) / (la * lb) : 0.0;
    if (std::fabs(sine) >= 0.001) {
        const double cross = Cross(da, db);
        const Vec w = Diff(b.p0, a.p0);
        // Solves a.p0 + ta * da = b.p0 + tb * db. A parameter from 0 to 1 lies within its edge.
        // For an inward corner, A from (0, 200) to (1000, 200) and B from (800, 0) to (800, 1000)
        // give ta = 0.8 and tb = 0.2, so they really cross at (800, 200).
        const double ta = Cross(w, db) / cross, tb = Cross(w, da) / cross;
        candidate = CPoint(RoundUp(a.p0.x + ta * da.x), RoundUp(a.p0.y + ta * da.y));
        onBoth = ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1;
    } else {
        // Parallel: from the ends that lie on, or nearest to, the other edge.
        if (LiesOn(a.p0, b) && LiesOn(a.p1, b)) {
            candidate = Middle(a.p0, a.p1);
        } else {
            // Edges that continue each other meet at their shared end: A from 0 to 100 and B from
            // 100 to 200 on one line choose 100 from both, and the middle is 100 again.
            const CPoint ea = DistanceToEdge(a.p1, b) < DistanceToEdge(a.p0, b) ? a.p1 : a.p0;
            if (LiesOn(b.p0, a) && LiesOn(b.p1, a)) {
                candidate = Middle(b.p0, b.p1);
            } else {
                const CPoint eb = DistanceToEdge(b.p1, a) < DistanceToEdge(b.p0, a) ? b.p1 : b.p0;
                candidate = Middle(ea, eb);
            }
        }
        onBoth = LiesOn(candidate, a) && LiesOn(candidate, b);
    }
    if (onBoth)
        return candidate;
    // Accepts the pointed corner of edges moved apart. A from (0, -200) to (1000, -200) and B from
    // (1200, 0) to (1200, 1000) meet at (1200, -200), past the end of A in x and before the start
    // of B in y, so the corner is kept although it lies on neither edge.
    if (Between(candidate.x, a.p0.x, a.p1.x, b.p0.x, b.p1.x) && Between(candidate.y, a.p0.y, a.p1.y, b.p0.y, b.p1.y))
        return candidate;
    // Here the crossing lies somewhere that would make the outline double back. The short edge is
    // given up and the vertex taken from the near end of the long one; two short edges meet
    // halfway between their ends, and two long ones keep the crossing.
    const bool shortA = la < kShortEdge, shortB = lb < kShortEdge;
    if (shortA && !shortB)
        return b.p0;
    if (shortA && shortB)
        return Middle(b.p0, a.p1);
    if (!shortA && shortB)
        return a.p1;
    return candidate;
}

// One closed ring (first point repeated last, at least three distinct
// points) offset into out, closed the same way.
void OffsetRing(const std::vector<CPoint>& p, double d, int side, std::vector<CPoint>& out)
{
    // Since the last point repeats the first, this is the number of edges and also of corners.
    const size_t e = p.size() - 1;
    // Built from the last vertex back to the first, then turned round.
    std::vector<CPoint> reversed;
    reversed.reserve(p.size() + 8);
    for (size_t t = e; t >= 1; --t) {
        // At t = e the point equals p[0], so the next one is p[1]. The loop stops before t reaches
        // 0, where t - 1 would wrap round.
        const CPoint prev = p[t - 1], at = p[t], next = t == e ? p[1] : p[t + 1];
        const Edge a = OffsetEdge(prev, at, d, side), b = OffsetEdge(at, next, d, side);
        // Positive for a clockwise corner with y running down. Moving toward side 1 opens a gap at
        // such corners, and side -1 opens one at the others. Zero covers a straight run, whose
        // angle of 180 degrees rules out a round join below, and a spike folding straight back,
        // which gets one.
        const double turn = Cross(Diff(at, prev), Diff(next, prev));
        const bool towardSide = turn == 0 || (side > 0 ? turn > 0 : turn < 0);
        const Vec toPrev = Diff(prev, at), toNext = Diff(next, at);
        // The angle between the two edges as seen from the corner: 90 degrees in a square, near 0
        // in a spike. The division needs neighbouring points to differ, which DistinctRing
        // ensures, and the clamp keeps rounding errors from driving acos out of its domain.
        const double angle = std::acos(std::clamp((toPrev.x * toNext.x + toPrev.y * toNext.y) /
                                                      (Length(toPrev) * Length(toNext)),
                                                  -1.0, 1.0));
        if (towardSide && angle < kRoundJoinAngle) {
            // A round join from the end of A to the start of B.
            const double phiB = std::atan2(double(b.p0.y) - at.y, double(b.p0.x) - at.x);
            const double phiA = std::atan2(double(a.p1.y) - at.y, double(a.p1.x) - at.x);
            // Wrapped to at most half a turn so that the arc takes the shorter way: from -170 to
            // 170 degrees, 340 becomes -20.
            double delta = phiA - phiB;
            while (delta > M_PI)
                delta -= 2 * M_PI;
            while (delta < -M_PI)
                delta += 2 * M_PI;
            reversed.push_back(b.p0);
            for (int k = 1; k <= kArcPoints; ++k) {
                // The arc runs from B back to A because the ring is being collected in reverse.
                // The angles were measured to points already offset, so they include the side and
                // d needs no sign.
                const double phi = phiB + k * delta / (kArcPoints + 1);
                reversed.emplace_back(at.x + static_cast<int>(std::trunc(d * std::cos(phi))),
                                      at.y + static_cast<int>(std::trunc(d * std::sin(phi))));
            }
            reversed.push_back(a.p1);
        } else {
            reversed.push_back(JoinEdges(a, b));
        }
    }
    out.clear();
    out.reserve(reversed.size() + 1);
    // The first entry collected belongs to the last vertex. Putting it in front closes the ring:
    // v4, v3, v2, v1 becomes v4, v1, v2, v3, v4.
    out.push_back(reversed.front());
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
}

// Ring i's points without equal neighbours, closed.
std::vector<CPoint> DistinctRing(const Q2DPolyPolygon& rings, INT_PTR i)
{
    const CPoint* pts = rings.GetPoints().GetData() + rings.GetPolygonStart(i);
    const int n = rings.GetPolygonSize(i);
    std::vector<CPoint> ring;
    ring.reserve(static_cast<size_t>(n) + 1);
    for (int k = 0; k < n; ++k)
        if (ring.empty() || ring.back() != pts[k])
            ring.push_back(pts[k]);
    // A closing point is taken off before counting and one is added again at the end, so rings
    // given open or closed come out alike, and the minimum of three counts distinct neighbours
    // only.
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    if (ring.size() < 3)
        return {};
    ring.push_back(ring.front());
    return ring;
}

Q2DArrayPoint ToArray(const std::vector<CPoint>& ring)
{
    Q2DArrayPoint pts;
    pts.Append(ring.data(), static_cast<INT_PTR>(ring.size()));
    return pts;
}

} // namespace contour
} // namespace

CCreateContourCt::CCreateContourCt() = default;
CCreateContourCt::~CCreateContourCt() = default;

// Choices 0 to 2 pick from the tables, where the inside percentages are smaller from the second
// on; any other choice returns the custom value unchecked.
int CCreateContourCt::GetPercent(int choice, bool inside, int custom)
{
    static const int outside[] = { 2, 5, 10 };
    static const int insideTable[] = { 2, 4, 6 };
    if (choice >= 0 && choice < 3)
        return inside ? insideTable[choice] : outside[choice];
    return custom;
}

double CCreateContourCt::GetDistance(const CBaseDo& object, int percent, bool inside)
{
    double distance = 0;
    const auto* pFilled = dynamic_cast<const CFilledDo*>(&object);
    const CTextAtt* pText = pFilled != nullptr ? pFilled->GetTextAtt() : nullptr;
    if (pText != nullptr && pText->GetStory() != nullptr) {
        const double size = pText->GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntSize);
        // Text is measured by its glyph size at position 0 instead of its box, so a longer text
        // does not get a wider contour. At 5 percent the distance is 0.025 of the size outside and
        // 0.01 of it inside.
        distance = size * percent * (inside ? 0.002 : 0.005);
    } else {
        const CRect box = object.GetBoundsRect(0);
        // Other objects use the diagonal of their bounds: a box of 3000 by 4000 has 5000, and 5
        // percent of that is 250.
        distance = std::hypot(double(box.Width()), double(box.Height())) * percent * 0.01;
    }
    // Small objects still get a distance of 100: a diagonal of 1000 at 2 percent would otherwise
    // give just 20.
    return std::max(distance, 100.0);
}

void CCreateContourCt::GetSourceRings(const CBaseDo& object, Q2DPolyPolygon& rings)
{
    // Emptied first, so an early return leaves no rings, which PrepareOutline takes as failure.
    rings.RemoveAll();
    const CPolyCurveDo copy(object, false);
    const Q2DPolyCurve* pCurves = copy.GetEditCurves();
    if (pCurves == nullptr || pCurves->GetSize() == 0)
        return;
    Q2DPolyPolygon flat;
    for (INT_PTR i = 0; i < pCurves->GetSize(); ++i)
        pCurves->GetAt(i)->ExpandAdaptive(flat, contour::kFlattenTolerance);
    Q2DPolyPolygon simple;
    if (!Q2DShapeMan::RemoveSelfOverlap(flat, simple))
        return;
    // Outer rings clockwise on the page, holes the other way; each closed.
    std::vector<Q2DShapeMan::RingInfo> info;
    Q2DShapeMan::GetRingInfo(simple, info);
    Q2DArrayPoint ring;
    for (INT_PTR i = 0; i < simple.GetPolygonCount(); ++i) {
        simple.GetPolygon(i, ring);
        // Even depths are outer rings, including islands inside holes, and odd depths are holes. A
        // ring is turned only when its direction disagrees: a clockwise ring at depth 1 is
        // reversed. OffsetRings and BuildContour depend on this.
        const bool outer = info[static_cast<size_t>(i)].depth % 2 == 0;
        if ((info[static_cast<size_t>(i)].clockwise != FALSE) != outer)
            std::reverse(ring.GetData(), ring.GetData() + ring.GetSize());
        ring.AddClose();
        rings.Add(ring);
    }
}

// Side 1 makes the shape grow and -1 makes it shrink. Holes run the other way round, so the same
// normal points into them, and they shrink while the outer rings grow without being treated
// separately.
void CCreateContourCt::OffsetRings(Q2DPolyPolygon& rings, double distance, int side)
{
    Q2DPolyPolygon result;
    // One slot per ring keeps the order although the loop runs backward; a ring with too few
    // distinct points leaves its slot empty.
    std::vector<Q2DArrayPoint> offset(static_cast<size_t>(rings.GetPolygonCount()));
    std::vector<CPoint> out;
    for (INT_PTR i = rings.GetPolygonCount() - 1; i >= 0; --i) {
        // A zero-length edge has no direction to offset along.
        const std::vector<CPoint> ring = contour::DistinctRing(rings, i);
        if (ring.empty())
            continue;
        contour::OffsetRing(ring, distance, side, out);
        offset[static_cast<size_t>(i)] = contour::ToArray(out);
    }
    for (const Q2DArrayPoint& ring : offset)
        result.Add(ring);
    rings = result;
}

void CCreateContourCt::RemoveClosePoints(Q2DPolyPolygon& rings)
{
    Q2DPolyPolygon result;
    Q2DArrayPoint ring;
    for (INT_PTR i = 0; i < rings.GetPolygonCount(); ++i) {
        rings.GetPolygon(i, ring);
        const INT_PTR n = ring.GetSize();
        if (n > 2) {
            // Distances are taken from the last point kept, not from the neighbour. After a kept
            // point at 0, those at 1000 and 2000 go and the one at 3000 stays. Both ends are kept
            // whatever their distance, so a closed ring remains closed, and the reversal restores
            // its direction.
            std::vector<CPoint> kept { ring[n - 1] };
            for (INT_PTR k = n - 2; k >= 1; --k)
                if (contour::Length(contour::Diff(ring[k], kept.back())) >= contour::kClosePoints)
                    kept.push_back(ring[k]);
            kept.push_back(ring[0]);
            std::reverse(kept.begin(), kept.end());
            ring = contour::ToArray(kept);
        }
        result.Add(ring);
    }
    rings = result;
}

bool CCreateContourCt::BuildContour(const Q2DPolyPolygon& source, double distance, bool inside, Q2DPolyCurve& result,
                                    double curveError, int smallSize, QCProgress* pProgress)
{
    result.DeleteAll();
    Q2DPolyPolygon working(source);
    // Close points are removed after offsetting, because moving the edges can bring corners
    // together that were well apart in the source.
    OffsetRings(working, distance, inside ? -1 : 1);
    RemoveClosePoints(working);
    Q2DPolyPolygon simple;
    // Outer rings run clockwise and holes the other way: where the offset
    // turned a ring inside out, what it encloses winds the wrong way and goes.
    if (!Q2DShapeMan::RemoveSelfOverlap(working, simple, Q2DShapeMan::FillClockwise))
        return false;
    std::vector<Q2DShapeMan::RingInfo> info;
    Q2DShapeMan::GetRingInfo(simple, info);
    const INT_PTR count = simple.GetPolygonCount();
    if (pProgress != nullptr) {
        pProgress->SetRange(0, static_cast<int>(std::min<INT_PTR>(count, INT_MAX)), 1);
        pProgress->Restart();
    }
    Q2DArrayPoint pts;
    for (INT_PTR i = 0; i < count; ++i) {
        if (pProgress != nullptr)
            pProgress->SetPos(static_cast<int>(std::min<INT_PTR>(i, INT_MAX)));
        // Only outer rings running clockwise and holes running the other way
        // belong to the contour.
        const bool even = info[static_cast<size_t>(i)].depth % 2 == 0;
        // A ring at depth 0 must be clockwise and one at depth 1 must not be; the others are
        // skipped.
        if (even != (info[static_cast<size_t>(i)].clockwise != FALSE))
            continue;
        simple.GetPolygon(i, pts);
        const CRect box = pts.GetBBox();
        auto curve = std::make_unique<Q2DCurve>();
        // One side above the limit is enough for curve fitting: with the default of 7200, a ring
        // of 8000 by 500 is fitted while one of 7200 by 7200 stays a polyline.
        if (box.Width() > smallSize || box.Height() > smallSize) {
            Q2DShapeMan::CleanPoints(pts, -1, TRUE);
            Q2DShapeMan::FitBezier(*curve, pts, curveError, TRUE);
        } else {
            Q2DShapeMan::CleanPoints(pts, 1, TRUE);
            curve->AddPolyline(pts);
            curve->AddClose();
        }
        // Curves with too few points to enclose an area are left out and freed by the unique_ptr;
        // release hands the others over to the result.
        if (curve->GetPointCount() >= 4 && curve->GetOnCurveCount() >= 3)
            result.Add(curve.release());
    }
    if (pProgress != nullptr)
        pProgress->Complete();
    return result.GetSize() > 0;
}

double CCreateContourCt::GetCurveError()
{
    CWinApp* pApp = AfxGetApp();
    // 250 applies both without an application object and when the preference has not been stored.
    return pApp ? pApp->GetProfileInt(L"Preferences", L"CurveError", 250) : 250;
}

int CCreateContourCt::GetSmallCurveSize()
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt(L"Preferences", L"Smooth Small Curves", 7200)) : 7200;
}

void CCreateContourCt::OnUpdateCreateContour(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    bool enable = pSelection != nullptr && pSelection->GetCount() == 1;
    // A filled object has to have a closed curve; a single object of another class leaves the item
    // enabled.
    if (enable)
        if (const auto* pFilled = dynamic_cast<const CFilledDo*>(pSelection->GetItem(0)))
            enable = pFilled->IsCurveClosed();
    pCmdUI->Enable(enable);
}

void CCreateContourCt::OnCreateContour()
{
    CCreateContourDlg dialog(m_pView);
    if (dialog.DoModal() != IDOK)
        return;
    const bool inside = dialog.m_nSide == 1;
    CreateContour(GetPercent(dialog.m_nChoice, inside, dialog.m_nCustom), inside);
}

// The members set here are the input of the two steps, which run in this order, the second only if
// the first succeeds. The curve copy and the rings are cleared on success and failure alike, so
// nothing is carried into the next call.
bool CCreateContourCt::CreateContour(int percent, bool inside)
{
    m_bInside = inside;
    m_nPercent = percent;
    CWaitCursor wait;
    const bool added = PrepareOutline() && BuildAndAdd();
    m_curveCopy = nullptr;
    m_sourceRings.RemoveAll();
    return added;
}

bool CCreateContourCt::PrepareOutline()
{
    m_curveCopy = nullptr;
    CSelection* pSelection = GetSelection();
    // The spread is compared only when there is a view, so the contour can also be made without
    // one.
    if (pSelection == nullptr || pSelection->GetCount() != 1 ||
        (m_pView != nullptr && !m_pView->IsSpreadCurrent(pSelection->GetSpreadIndex())))
        return false;
    const CBaseDo& object = *pSelection->GetItem(0);
    m_distance = GetDistance(object, m_nPercent, m_bInside);
    m_curveCopy = new CPolyCurveDo(object, false);
    GetSourceRings(object, m_sourceRings);
    return !m_sourceRings.IsEmpty();
}

bool CCreateContourCt::BuildAndAdd()
{
    CSelection* pSelection = GetSelection();
    if (m_curveCopy == nullptr || pSelection == nullptr || pSelection->GetCount() != 1)
        return false;
    Q2DPolyCurve curves;
    bool built = false;
    {
        // The block destroys the progress object as soon as the curves are built, before the
        // document is touched.
        const std::unique_ptr<QCProgress> progress = GetDocumentHost().MakeProgress(IDS_CLEANING_CURVES, 0, 0, 1);
        built = BuildContour(m_sourceRings, m_distance, m_bInside, curves, GetCurveError(), GetSmallCurveSize(),
                             progress.get());
    }
    if (!built)
        return false;

    Kernel::CPtr<CPolyCurveDo> contour(new CPolyCurveDo(curves));
    // The fill is solid white without transparency, so the stacking order matters: an outer
    // contour in front would cover the object.
    contour->SetFill(QuarnGDI::CFillSolid(RGB(255, 255, 255)), false, false);
    contour->SetTransparency(QuarnGDI::CTransparencyNone());
    contour->SetLineStyle(QuarnGDI::CLineStyleSolid(500), static_cast<unsigned long>(-1));

    CBaseDo* pSource = pSelection->GetItem(0);
    const int spreadIndex = pSelection->GetSpreadIndex();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    // FindLayerOfObject fills in the object's place within the layer. With the object at 3, an
    // outer contour is inserted at 3 and pushes the object to 4, while an inner one goes in at 4.
    // A failed lookup returns before the command group is opened, so none is left open.
    int index = -1;
    CLayer* pLayer = pSpread != nullptr ? pSpread->FindLayerOfObject(pSource, index) : nullptr;
    if (pLayer == nullptr)
        return false;
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    // Outside: directly behind the object; inside: directly in front of it.
    pLayer->InsertAt(CBaseDoPtr(contour.Get()), m_bInside ? index + 1 : index);
    // The contour must be selected before the undo event is made, because CUndoAdd takes what was
    // added from the selection.
    pSelection->SetSingle(contour.Get(), spreadIndex);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    const CString description = CResourceString(IDS_CMD_CONTOUR).Get();
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), &description);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
    return true;
}
