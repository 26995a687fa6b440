/*
 * Turns the older family's fill and transparency objects into the library's fills. The Read
 * functions take objects from an archive and pass them to ConvertEvaluatorFill or
 * ConvertEvaluatorTransparency, which find the kind by a chain of casts. A graded kind is then
 * built in a fixed order: control points, stops, settings, and last Finish, which scales the
 * points. Blends convert their two sides by recursion and join them in a tween. Stop and node
 * colours go through ConvertOldColour, so they depend on the colour scope that is open at the
 * time.
 */
#include "model/tables/legacy/ConvertEvaluatorFills.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/RefBitmap.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/colour/RefColour.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/WinDEFillConical.h"
#include "model/fills/WinDEFillEllipse.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillMesh.h"
#include "model/fills/WinDEFillNone.h"
#include "model/fills/WinDEFillRadial.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillSquare.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/colourcurve/WinDEFillColourCurveBitmap.h"
#include "model/fills/colourcurve/WinDEFillColourCurveConical.h"
#include "model/fills/colourcurve/WinDEFillColourCurveEllipse.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/fills/colourcurve/WinDEFillColourCurveRadial.h"
#include "model/fills/colourcurve/WinDEFillColourCurveSquare.h"
#include "model/mesh/FillMesh.h"
#include "model/mesh/MeshNet.h"
#include "model/mesh/MeshNode.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/legacy/ConvertOldColours.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransConical.h"
#include "model/transparency/WinDETransEllipse.h"
#include "model/transparency/WinDETransFourColour.h"
#include "model/transparency/WinDETransFractal.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransRadial.h"
#include "model/transparency/WinDETransSolid.h"
#include "model/transparency/WinDETransSquare.h"
#include "model/transparency/WinDETransThreeColour.h"

#include <Common/Interpolater.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/fills/FillBitmapMesh.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/transparency/TransparencyConical.h>
#include <QuarnGDI/transparency/TransparencyEllipse.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnGDI/transparency/TransparencySquare.h>
#include <QuarnGDI/transparency/TransparencyThreePoint.h>

#include <windows.h>

#include <type_traits>

using QuarnGDI::CColourIntPair;
using QuarnGDI::CFill;
using QuarnGDI::CFillGradient;

namespace {

// The older objects' twips to document units.
constexpr double kEvaluatorTwipsScale = 50.0;
// The library net's largest side.
constexpr int kMaxMeshNodes = 64;
// Stop positions: percent to hundredths of a percent.
int StopPosition(int percent) { return ::MulDiv(percent, 10000, 100); }

// The points go in as the older object has them, in twips; it is Finish that reads them back and
// scales them, so the two belong together.
void SetPoints(CFill& fill, const WinDEFillGradient& old, int count)
{
    QuarnGDI::CDblPoints points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(old.GetPoint(i));
    fill.SetControls(points);
}

// Has to run before GreyStops, which reads these points back to see whether the gradient has any
// extent.
void SetPoints(CFill& fill, const WinDETransGradient& old, int count)
{
    QuarnGDI::CDblPoints points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(old.GetPoint(i));
    fill.SetControls(points);
}

// The shade, then the points in document units unless they are kept.
void Finish(CFill& fill, int shade, bool keep)
{
    // The shade is set even when the points are kept or there are none.
    fill.SetShade(shade);
    QuarnGDI::CDblPoints points;
    fill.GetControls(points);
    if (keep || points.empty())
        return;
    // A point at (1440, 720) becomes (72000, 36000). Call Finish once per fill: a second call
    // would scale the same points by 50 again.
    for (Q2DDblPoint& point : points)
        point = Q2DDblPoint(point.x * kEvaluatorTwipsScale, point.y * kEvaluatorTwipsScale);
    fill.SetControls(points);
}

// Stop colours and positions only, with straight blending between them. Needs no control points,
// so it may run before or after they are set, but not on a fill whose stops should survive.
void PlainStops(CFillGradient& fill, const WinDEFillGradient& old)
{
    // Stops the new fill may already have must not mix with the older ones.
    fill.Clear();
    for (int i = 0; i < old.GetStopCount(); ++i) {
        // ConvertOldColour hands over a new colour each time, so it is freed at the end of each
        // turn.
        std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(old.GetStopColour(i)));
        // A stop at 50 percent lands at 5000, one at 100 percent at 10000.
        fill.Add(CColourIntPair(*colour, StopPosition(old.GetPosition(i))));
    }
}

// Stops whose intervals carry colour curves: a stop eases towards the next
// one by the handles of the curve that ends there, unless they lie on the
// straight line.
void EasedStops(CFillGradient& fill, const WinDEFillColourCurve& old)
{
    fill.Clear();
    const int count = old.GetStopCount();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(old.GetStopColour(i)));
        CColourIntPair stop(*colour, StopPosition(old.GetPosition(i)));
        // The last stop has no interval after it and stays plain. With three stops, curves 1 and 2
        // are used and curve 0 is not read.
        if (i + 1 < count) {
            const Grabba& a = old.GetCurve(i + 1).m_first;
            const Grabba& b = old.GetCurve(i + 1).m_second;
            // The handle coordinates are signed bytes in percent: a byte of 246 means -10, so a
            // handle may lie below zero.
            const int x1 = static_cast<signed char>(a.x), y1 = static_cast<signed char>(a.y);
            const int x2 = static_cast<signed char>(b.x), y2 = static_cast<signed char>(b.y);
            // A handle with equal coordinates lies on the diagonal, where easing changes nothing.
            // Handles (33, 33) and (66, 66) leave the stop plain, while (50, 0) and (100, 100)
            // give a curve through (0.5, 0) and (1, 1).
            if (x1 != y1 || x2 != y2)
                stop.SetBezier(Q2DDblPoint(x1 * 0.01, y1 * 0.01), Q2DDblPoint(x2 * 0.01, y2 * 0.01));
        }
        fill.Add(stop);
    }
}

// The shared path for gradients without settings of their own. The number of points is the
// caller's to choose by kind, and the static type of the older object picks the stops: an object
// passed as a colour curve type is eased, any other gets plain stops. The caller owns the result.
template <class New, class Old>
CFill* Graded(const Old& old, int points, bool keep)
{
    auto* fill = new New;
    SetPoints(*fill, old, points);
    if constexpr (std::is_base_of_v<WinDEFillColourCurve, Old>)
        EasedStops(*fill, old);
    else
        PlainStops(*fill, old);
    Finish(*fill, old.GetShade(), keep);
    return fill;
}

// Bitmap fills of both stop kinds. The picture is looked up by name in the shared bitmap table, so
// the older object supplies the name, the three tiling points and the recolouring stops.
template <class Old>
CFill* BitmapFill(const Old& old, bool keep)
{
    auto* fill = new CFillSharedBitmap(CBitmapTableVn::Instance().GetByName(old.GetBitmapRef().GetName()));
    // The tiling points are set in twips, so Finish must come after this call to scale them with
    // the rest.
    fill->SetControlsForTiling(Q2DDblPoint(old.GetPoint(0)), Q2DDblPoint(old.GetPoint(1)), Q2DDblPoint(old.GetPoint(2)));
    if constexpr (std::is_base_of_v<WinDEFillColourCurve, Old>)
        EasedStops(*fill, old);
    else
        PlainStops(*fill, old);
    fill->SetGradientRecolour(old.GetColourise());
    fill->SetWantInvertedTiling(old.GetInvertedTiling());
    Finish(*fill, old.GetShade(), keep);
    return fill;
}

// The junctions of one row or column, from a first junction on; 0 when the
// walk runs past the library net's largest size.
int CountJunctions(const CMesh_Node* first, int direction)
{
    int count = 0;
    // The bound also ends a chain that links back on itself. 64 junctions still count as 64; a
    // 65th makes the result 0, which MeshFill treats as no grid.
    for (const CMesh_Node* node = first; node != nullptr; node = node->NextJunction(direction))
        if (++count > kMaxMeshNodes)
            return 0;
    return count;
}

CFill* MeshFill(const WinDEFillMesh& old, bool keep)
{
    // The library's net is a grid of junctions over a box: the older mesh's
    // junctions row by row, placed by its rectangle (the older nodes lie in
    // the unit square), each with its colour. A mesh that is not a grid
    // keeps the net the box gives.
    auto* fill = new QuarnGDI::CFillDiscreteMesh;
    // This fill does not pass through Finish, so the shade is set here and the points are scaled
    // below.
    fill->SetShade(old.GetShade());
    const CFillMesh* pMesh = old.GetMesh();
    // Without a mesh there is no rectangle to build from, and the fill keeps its shade and the
    // state it was created with.
    if (pMesh == nullptr)
        return fill;
    const CRect rect = pMesh->GetRect();
    const double scale = keep ? 1.0 : kEvaluatorTwipsScale;
    const CRect box(int(rect.left * scale), int(rect.top * scale), int(rect.right * scale), int(rect.bottom * scale));
    // An empty net gives a null first junction, which counts as 0 both ways and ends in the
    // default controls.
    const CMesh_Node* first = pMesh->GetNet().GetFirst();
    const int across = CountJunctions(first, MESH_EAST);
    const int down = CountJunctions(first, MESH_SOUTH);
    // A single row or column encloses no area, so a grid needs at least two junctions each way.
    if (across < 2 || down < 2) {
        fill->SetDefaultControls(box);
        return fill;
    }
    QuarnGDI::CFillBitmapMesh mesh;
    mesh.SetBox(box);
    // The net is sized before its nodes are written, since the node indexes below run from 0 to
    // across * down - 1.
    mesh.Create(across, down);
    const CMesh_Node* rowStart = first;
    // Only the first row and the first column were counted. A shorter inner row or a broken column
    // ends at the null tests, and the nodes not reached stay as Create made them.
    for (int row = 0; row < down && rowStart != nullptr; ++row, rowStart = rowStart->NextJunction(MESH_SOUTH)) {
        const CMesh_Node* node = rowStart;
        for (int column = 0; column < across && node != nullptr; ++column, node = node->NextJunction(MESH_EAST)) {
            // Row by row: in a net 4 across, column 1 of row 2 is node 9.
            const int index = row * across + column;
            // With the rectangle's left at 100 and a width of 400, a node at 0.25 lies at 200
            // twips, which scales to 10000. The offset is added before scaling, so that both parts
            // are in the same unit.
            const double x = rect.left + node->m_x * rect.Width();
            const double y = rect.top + node->m_y * rect.Height();
            mesh.GetNet().SetNodePosition(index, Q2DDblPoint(x * scale, y * scale));
            std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(pMesh->GetNodeColour(node)));
            mesh.SetNodeColour(index, *colour);
        }
    }
    fill->SetMesh(mesh);
    return fill;
}

// The tween gets no Finish call, because both sides come out of their own conversion already
// scaled.
CFill* BlendFills(const WinDEFillBlend& old)
{
    std::unique_ptr<CFill> first(ConvertEvaluatorFill(old.GetFirst(), false));
    std::unique_ptr<CFill> second(ConvertEvaluatorFill(old.GetSecond(), false));
    // Only a null side converts to null. The other side then stands for the whole blend, and a
    // default solid fill stands in when both are null.
    if (!first || !second)
        return first ? first.release() : second ? second.release() : new QuarnGDI::CFillSolid;
    // The blend amount counts in steps out of 100.
    const Kernel::CPtr<QCInterpolater> between(new QCInterpolater(old.GetAmount(), 100));
    CFill* tween = CFill::MakeTween(first.get(), second.get(), between.Get());
    // When no tween can be made the first side is released to the caller and the second is freed.
    return tween ? tween : first.release();
}

// Levels as grey stops; two coincident points (or three on a line with the
// first) would draw nothing, so such a transparency is opaque throughout.
void GreyStops(CFillGradient& fill, const WinDETransGradient& old)
{
    // The controls are read back from the new fill, so they must be set before this function is
    // called.
    QuarnGDI::CDblPoints points;
    fill.GetControls(points);
    // Coordinates are compared exactly. Points (0, 0), (0, 40), (30, 30) count as degenerate
    // because the second shares the first one's x. A fill with four points is not tested.
    const bool degenerate = (points.size() == 2 && points[0] == points[1]) ||
        (points.size() == 3 && (points[1].x == points[0].x || points[2].y == points[0].y));
    fill.Clear();
    if (degenerate) {
        // Level 255 at both ends makes every position between them opaque; the older levels are
        // dropped.
        fill.Add(CColourIntPair(QuarnGDI::CMonoColour(255), 0));
        fill.Add(CColourIntPair(QuarnGDI::CMonoColour(255), 10000));
        return;
    }
    for (int i = 0; i < old.GetStopCount(); ++i)
        fill.Add(CColourIntPair(QuarnGDI::CMonoColour(old.GetLevelAt(i)), StopPosition(old.GetPosition(i))));
}

// Points first, then stops, since GreyStops judges the points. Transparencies carry no shade, so
// Finish gets 0 and serves for the scaling.
template <class New>
CFill* GradedTransparency(const WinDETransGradient& old, int points, bool keep)
{
    auto* fill = new New;
    SetPoints(*fill, old, points);
    GreyStops(*fill, old);
    Finish(*fill, 0, keep);
    return fill;
}

// A null side is not opaque here: the cast of a null pointer gives null, and the result is false.
bool IsOpaqueSolid(const WinDETrans* pOld)
{
    const auto* pSolid = dynamic_cast<const WinDETransSolid*>(pOld);
    return pSolid != nullptr && pSolid->GetLevel() == 255;
}

} // namespace

// The first cast that succeeds decides, so a class derived from another one in this chain has to
// be tested before its base. A new kind needs its branch placed with that in mind.
CFill* ConvertEvaluatorFill(const WinDEFill* pOld, bool keep)
{
    using namespace QuarnGDI;
    if (pOld == nullptr)
        return nullptr;
    if (dynamic_cast<const WinDEFillNone*>(pOld)) {
        auto* fill = new CFillNone;
        Finish(*fill, pOld->GetShade(), keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDEFillSolid*>(pOld)) {
        std::unique_ptr<CColour> colour(ConvertOldColour(p->GetColour()));
        // The shade of a solid fill is folded into the colour's own tint and not set on the fill,
        // so applying it again later would count it twice.
        colour->SetTint(CColour::CombineTints(colour->GetTint(), p->GetShade()));
        return new CFillSolid(*colour);
    }
    // The colour curve form is asked for before the plain one, because passing an object on under
    // its plain type would select plain stops and lose the easing. The same order holds for the
    // pairs below.
    if (const auto* p = dynamic_cast<const WinDEFillColourCurveLinear*>(pOld))
        return Graded<CFillLinear>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDEFillLinear*>(pOld))
        return Graded<CFillLinear>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDEFillColourCurveRadial*>(pOld))
        return Graded<CFillRadial>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDEFillRadial*>(pOld))
        return Graded<CFillRadial>(*p, 2, keep);
    // Squares and ellipses take three control points, one more than the linear, radial and conical
    // kinds.
    if (const auto* p = dynamic_cast<const WinDEFillColourCurveSquare*>(pOld))
        return Graded<CFillSquare>(*p, 3, keep);
    if (const auto* p = dynamic_cast<const WinDEFillSquare*>(pOld))
        return Graded<CFillSquare>(*p, 3, keep);
    if (const auto* p = dynamic_cast<const WinDEFillColourCurveEllipse*>(pOld))
        return Graded<CFillEllipse>(*p, 3, keep);
    if (const auto* p = dynamic_cast<const WinDEFillEllipse*>(pOld))
        return Graded<CFillEllipse>(*p, 3, keep);
    if (const auto* p = dynamic_cast<const WinDEFillColourCurveConical*>(pOld))
        return Graded<CFillConical>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDEFillConical*>(pOld))
        return Graded<CFillConical>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDEFillFourColour*>(pOld)) {
        auto* fill = new CFillFourColour;
        SetPoints(*fill, *p, 4);
        PlainStops(*fill, *p);
        // For three and four colours the older inverted tiling flag decides whether the new fill
        // is tiled.
        fill->SetTiled(p->GetInvertedTiling());
        Finish(*fill, p->GetShade(), keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDEFillThreeColour*>(pOld)) {
        auto* fill = new CFillThreeColour;
        SetPoints(*fill, *p, 3);
        PlainStops(*fill, *p);
        fill->SetTiled(p->GetInvertedTiling());
        ColourIntPairs& stops = fill->GetColourIntPairs();
        // The reordering reads stops 0 to 2, so a fill with fewer stops is left as it is.
        if (p->GetInvertedTiling() && stops.GetSize() >= 3) {
            // The flagged form keeps its corners in another order.
            const int former[3] = { stops[0].GetPosition(), stops[1].GetPosition(), stops[2].GetPosition() };
            // The positions move and the colours stay. With positions 0, 5000, 10000 the first
            // colour goes to 10000, the second to 0 and the third to 5000; after the sort the
            // order is second, third, first. The old positions were saved because each assignment
            // overwrites one that is still needed.
            stops[0].SetPosition(former[2]);
            stops[1].SetPosition(former[0]);
            stops[2].SetPosition(former[1]);
            stops.Sort();
        }
        Finish(*fill, p->GetShade(), keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDEFillFractal*>(pOld)) {
        auto* fill = new CFillFractal;
        SetPoints(*fill, *p, 3);
        PlainStops(*fill, *p);
        // The seed goes over unchanged, as another seed would give another pattern.
        fill->SetSeed(p->GetSeed());
        fill->SetGrain(p->GetRoughness());
        fill->SetTileInverted(p->GetInvertedTiling());
        fill->SetResolution(p->GetResolution());
        Finish(*fill, p->GetShade(), keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDEFillColourCurveBitmap*>(pOld))
        return BitmapFill(*p, keep);
    if (const auto* p = dynamic_cast<const WinDEFillBitmap*>(pOld))
        return BitmapFill(*p, keep);
    if (const auto* p = dynamic_cast<const WinDEFillMesh*>(pOld))
        return MeshFill(*p, keep);
    if (const auto* p = dynamic_cast<const WinDEFillBlend*>(pOld))
        return BlendFills(*p);
    // An unhandled kind still gives a fill, so a null result means that the input was null.
    return new CFillSolid;
}

CFill* ConvertEvaluatorTransparency(const WinDETrans* pOld, bool keep)
{
    using namespace QuarnGDI;
    // Null and the none kind give the same object, which lets callers use the result without a
    // test.
    if (pOld == nullptr || dynamic_cast<const WinDETransNone*>(pOld))
        return new CTransparencyNone;
    if (const auto* p = dynamic_cast<const WinDETransSolid*>(pOld)) {
        auto* flat = new CTransparencyFlat;
        // The level becomes the grey value as it stands, on the same scale as the stops in
        // GreyStops, where 255 is opaque.
        flat->SetColour(CMonoColour(p->GetLevel(), 0));
        Finish(*flat, 0, keep);
        return flat;
    }
    if (const auto* p = dynamic_cast<const WinDETransLinear*>(pOld))
        return GradedTransparency<CTransparencyLinear>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDETransRadial*>(pOld))
        return GradedTransparency<CTransparencyRadial>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDETransEllipse*>(pOld))
        return GradedTransparency<CTransparencyEllipse>(*p, 3, keep);
    if (const auto* p = dynamic_cast<const WinDETransConical*>(pOld))
        return GradedTransparency<CTransparencyConical>(*p, 2, keep);
    if (const auto* p = dynamic_cast<const WinDETransFractal*>(pOld)) {
        auto* fill = new CTransparencyFractal;
        SetPoints(*fill, *p, 3);
        GreyStops(*fill, *p);
        fill->SetSeed(p->GetSeed());
        fill->SetGrain(p->GetRoughness());
        fill->SetTileInverted(p->GetInvertedTiling());
        fill->SetResolution(p->GetResolution());
        Finish(*fill, 0, keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDETransThreeColour*>(pOld)) {
        auto* fill = new CTransparencyThreePoint;
        SetPoints(*fill, *p, 3);
        GreyStops(*fill, *p);
        // Tiling is always on for the three and four point transparencies, whereas the matching
        // fills take it from the older object's flag.
        fill->SetTiled(true);
        Finish(*fill, 0, keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDETransFourColour*>(pOld)) {
        auto* fill = new CTransparencyFourPoint;
        SetPoints(*fill, *p, 4);
        GreyStops(*fill, *p);
        fill->SetTiled(true);
        Finish(*fill, 0, keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDETransSquare*>(pOld))
        return GradedTransparency<CTransparencySquare>(*p, 3, keep);
    if (const auto* p = dynamic_cast<const WinDETransBitmap*>(pOld)) {
        auto* fill = new CTransparencySharedBitmap(CBitmapTableVn::Instance().GetByName(p->GetBitmapRef().GetName()), false);
        // Set before GreyStops, which checks these three points too: a tile without extent becomes
        // opaque throughout.
        fill->SetControlsForTiling(Q2DDblPoint(p->GetPoint(0)), Q2DDblPoint(p->GetPoint(1)), Q2DDblPoint(p->GetPoint(2)));
        GreyStops(*fill, *p);
        fill->SetWantInvertedTiling(p->GetInvertedTiling());
        Finish(*fill, 0, keep);
        return fill;
    }
    if (const auto* p = dynamic_cast<const WinDETransBlend*>(pOld)) {
        // Two fully opaque sides blend to no transparency at all, so no tween is built. If just
        // one side is opaque the blend is still needed.
        if (IsOpaqueSolid(p->GetFirst()) && IsOpaqueSolid(p->GetSecond()))
            return new CTransparencyNone;
        // No null test is needed here as in BlendFills, because this function returns an object
        // for every input, null included.
        std::unique_ptr<CFill> first(ConvertEvaluatorTransparency(p->GetFirst(), false));
        std::unique_ptr<CFill> second(ConvertEvaluatorTransparency(p->GetSecond(), false));
        const Kernel::CPtr<QCInterpolater> between(new QCInterpolater(p->GetAmount(), 100));
        CFill* tween = CFill::MakeTween(first.get(), second.get(), between.Get());
        return tween ? tween : first.release();
    }
    return new CTransparencyNone;
}

namespace {

// Refuses an impossible count before the loops start, so a damaged file cannot make them run on. A
// tag takes two bytes: with 1000 bytes left, 500 elements pass and 501 throw. Dividing the bound,
// not doubling the count, keeps a huge count from overflowing.
DWORD_PTR ReadArrayCount(CArchive& ar)
{
    const DWORD_PTR count = ar.ReadCount();
    // Each element takes at least an object tag.
    if (count > ar.GetAvailableBound() / 2)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return count;
}

} // namespace

void ReadOldFill(CArchive& ar, std::unique_ptr<CFill>& fill)
{
    const std::unique_ptr<WinDEFill> old(ReadFillObject(ar));
    // The pointer is replaced only after reading and conversion succeed; an exception leaves its
    // former fill in place. A null object in the archive leaves it null.
    fill.reset(ConvertEvaluatorFill(old.get(), false));
}

void ReadOldTransparency(CArchive& ar, std::unique_ptr<CFill>& transparency)
{
    const std::unique_ptr<WinDETrans> old(ReadTransObject(ar));
    // Unlike the fill, the transparency is never left null, since a null object converts to the
    // none kind.
    transparency.reset(ConvertEvaluatorTransparency(old.get(), false));
}

void ReadOldFillArray(CArchive& ar, CFillTableBase& table, bool keep)
{
    const DWORD_PTR count = ReadArrayCount(ar);
    for (DWORD_PTR i = 0; i < count; ++i) {
        const std::unique_ptr<WinDEFill> old(ReadFillObject(ar));
        CFill* fill = ConvertEvaluatorFill(old.get(), keep);
        // A null element still takes a place in the table, so the later fills keep the indexes
        // they had in the array.
        table.Add(fill ? fill : new QuarnGDI::CFillNone, nullptr);
    }
}

// Elements are added as they are read, so an exception part of the way through leaves the earlier
// ones in the table.
void ReadOldTransparencyArray(CArchive& ar, CFillTableBase& table, bool keep)
{
    const DWORD_PTR count = ReadArrayCount(ar);
    for (DWORD_PTR i = 0; i < count; ++i) {
        const std::unique_ptr<WinDETrans> old(ReadTransObject(ar));
        // Gallery transparencies keep their points as gallery fills do.
        table.Add(ConvertEvaluatorTransparency(old.get(), keep), nullptr);
    }
}
