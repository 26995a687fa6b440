// A move by whole units keeps the bounds an object has worked out, moved,
// where nothing about its outline depends on where it stands: the kept
// bounds, the outline and the picture are those of the object worked out
// again, and of the same object made at the moved place. The selection's
// boxes move with its objects the same way.
#include "ObjectsTestSupport.h"

#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"
#include "text/TextTestSupport.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ObjectsTest;
using TextTest::CTextRoot;

namespace {

// A closed curve of a cubic and two lines, its box (x, y) to (x + w, y + h).
Q2DCurve Blob(int x, int y, int w, int h)
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(x, y + h / 2));
    curve.AddCubic(CPoint(x, y - h / 3), CPoint(x + w, y - h / 3), CPoint(x + w, y + h / 2));
    curve.AddLine(CPoint(x + w / 2, y + h));
    curve.AddClose();
    return curve;
}

Kernel::CPtr<CPolyCurveDo> MakeBlob(const CPoint& at, int size, double lineWidth = 0)
{
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(Blob(at.x, at.y, size, size));
    object->SetFill(QuarnGDI::CFillSolid(RGB(40, 90, 200)), false, true);
    if (lineWidth > 0)
        object->SetLineStyle(QuarnGDI::CLineStyle(lineWidth), QuarnGDI::CLineStyle::MaskAll);
    return object;
}

// An open curve with an arrow at each end.
Kernel::CPtr<CPolyCurveDo> MakeArrow(const CPoint& at, int size)
{
    Q2DCurve curve;
    curve.StartCurve(at);
    curve.AddCubic(CPoint(at.x + size / 3, at.y - size), CPoint(at.x + size, at.y + size), CPoint(at.x + size, at.y));
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    QuarnGDI::CLineStyle line(size / 20.0);
    line.SetStartLineEnd(1);
    line.SetFinishLineEnd(2);
    object->SetLineStyle(line, QuarnGDI::CLineStyle::MaskAll);
    object->SetFill(QuarnGDI::CFillNone(), false, true);
    return object;
}

using Make = std::function<CBaseDoPtr(const CPoint&)>;

struct Kind {
    const char* name;
    Make make;
    int size;  // how far the object reaches from where it is made
};

std::vector<Kind> Kinds(Story::CRoot& root)
{
    constexpr int size = 3000;
    return {
        { "a curve", [](const CPoint& at) { return CBaseDoPtr(MakeBlob(at, size).Get()); }, size },
        { "a curve with a line", [](const CPoint& at) { return CBaseDoPtr(MakeBlob(at, size, 120).Get()); }, size },
        { "a rectangle",
          [](const CPoint& at) { return CBaseDoPtr(MakeRect(CRect(at, CSize(size, size * 2 / 3)), 80).Get()); }, size },
        { "a curve with line ends", [](const CPoint& at) { return CBaseDoPtr(MakeArrow(at, size).Get()); }, 2 * size },
        { "a brush line",
          [](const CPoint& at) {
              Kernel::CPtr<CPolyCurveDo> object = MakeBlob(at, size);
              object->SetLineStyle(QuarnGDI::CLineStyleStroke(300), QuarnGDI::CLineStyle::MaskAll);
              return CBaseDoPtr(object.Get());
          },
          size },
        { "a graded transparency",
          [](const CPoint& at) {
              // Made at the origin and moved into place, with its grading.
              Kernel::CPtr<CPolyCurveDo> object = MakeBlob(CPoint(0, 0), size);
              object->SetTransparency(QuarnGDI::CTransparencyLinear());
              object->Transform(Q2DLtGeneral(1, 0, at.x, 0, 1, at.y));
              return CBaseDoPtr(object.Get());
          },
          size },
        { "a scaled curve",
          [](const CPoint& at) {
              Kernel::CPtr<CPolyCurveDo> object = MakeBlob(CPoint(0, 0), size);
              object->Transform(Q2DLtGeneral(Q2DLtScale(1.0 / 3, 3)));
              object->Transform(Q2DLtGeneral(1, 0, at.x, 0, 1, at.y));
              return CBaseDoPtr(object.Get());
          },
          3 * size },
        { "a turned curve",
          [](const CPoint& at) {
              Kernel::CPtr<CPolyCurveDo> object = MakeBlob(CPoint(0, 0), size);
              object->Transform(Q2DLtGeneral(Q2DLtRotate(3300)));
              object->Transform(Q2DLtGeneral(1, 0, at.x, 0, 1, at.y));
              return CBaseDoPtr(object.Get());
          },
          2 * size },
        { "a text",
          [&root](const CPoint& at) {
              Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
              text->SetDocumentRoot(&root);
              text->SetText(L"Moved 42");
              text->MoveOriginTo(at.x, at.y + size);
              return CBaseDoPtr(text.Get());
          },
          20 * size },
        { "a group",
          [](const CPoint& at) {
              auto blob = MakeBlob(at, size / 2);
              auto box = MakeRect(CRect(CPoint(at.x + size / 2, at.y), CSize(size / 2, size / 2)), 60);
              return CBaseDoPtr(MakeGroup({ blob.Get(), box.Get() }).Get());
          },
          size },
        { "a group in a group",
          [](const CPoint& at) {
              auto inner = MakeGroup({ MakeBlob(at, size / 2).Get(), MakeArrow(at + CSize(size / 2, 0), size / 2).Get() });
              return CBaseDoPtr(MakeGroup({ inner.Get(), MakeBlob(at + CSize(0, size), size / 3).Get() }).Get());
          },
          2 * size },
    };
}

std::vector<CRect> Bounds(const CBaseDo& object)
{
    return { object.GetBoundsRect(0), object.GetBoundsRect(1), object.GetBoundsRect(2) };
}

// Bounds worked out from nothing, for the object and everything in it.
void WorkOutAgain(CBaseDo& object)
{
    if (CDoContainer* pChildren = object.GetContainer())
        for (int i = 0; i < pChildren->GetCount(); ++i)
            WorkOutAgain(*pChildren->GetItem(i));
    object.InvalidateCaches();
}

// What drawing fills in before it draws on threads: every curve's placed
// curves, kept until the curve changes.
void FillInPlacedCurves(CBaseDo& object)
{
    if (CDoContainer* pChildren = object.GetContainer())
        for (int i = 0; i < pChildren->GetCount(); ++i)
            FillInPlacedCurves(*pChildren->GetItem(i));
    if (auto* pCurve = dynamic_cast<CPolyCurveDo*>(&object))
        pCurve->GetEditCurves();
}

std::vector<std::vector<CPoint>> Outline(const CBaseDo& object)
{
    Q2DOutline outline;
    if (const auto* pFilled = dynamic_cast<const CFilledDo*>(&object))
        pFilled->GetOutline(&outline, 1);
    else
        object.GetExpandedOutline(&outline, 1);
    std::vector<std::vector<CPoint>> points;
    for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
        const Q2DArrayPoint& ring = outline.GetAt(i)->GetPoints();
        points.emplace_back(ring.GetData(), ring.GetData() + ring.GetSize());
    }
    return points;
}

// The object drawn at 1/10 scale from the place given: the pixels.
std::vector<DWORD> Picture(CBaseDo& object, const CPoint& from)
{
    QuarnGDI::CBitmapRC rc;
    const CRect layout(from, CSize(96 * 600, 64 * 600));
    if (!rc.Create(96, 64, &layout))
        return {};
    rc.Clear(RGB(255, 255, 255));
    QuarnGDI::CRenderContextStack stack(&rc);
    object.RenderEffects(&stack);
    std::vector<DWORD> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            pixels.push_back(rc.GetPixel(x, y));
    return pixels;
}

} // namespace

TEST(MovedBounds, AWholeMoveKeepsWhatWorkingTheBoundsOutAgainGives)
{
    CTextRoot root;
    struct Place {
        const char* name;
        CPoint at;
        CSize offset;
        bool kept;  // whether a curve there keeps its bounds
    };
    // The binary orders of magnitude a curve spans decide whether it keeps
    // them: 65536 and 131072 lie within the curves made about them.
    const Place places[] = {
        { "a nudge right", CPoint(72000, 90000), CSize(750, 0), true },
        { "a nudge up and left", CPoint(72000, 90000), CSize(-75, -750), true },
        { "down only, across an order of magnitude in x", CPoint(64000, 90000), CSize(0, 750), true },
        { "across an order of magnitude", CPoint(64000, 90000), CSize(2000, 0), false },
        { "left of the page", CPoint(-90000, -80000), CSize(-750, 750), true },
        { "across zero", CPoint(-1000, 5000), CSize(4000, 0), false },
        { "far out", CPoint(300000000, 300000000), CSize(72000, -72000), true },
    };
    // Moved from where it was made and drawn before the move, a curve holds
    // its curves placed: the same bounds are kept.
    for (const bool drawn : { false, true }) {
        for (const Kind& kind : Kinds(root.root)) {
            for (const Place& place : places) {
                SCOPED_TRACE(std::string(kind.name) + ", " + place.name + (drawn ? ", drawn before" : ""));
                const CPoint to = place.at + place.offset;
                const CSize placed = drawn ? CSize(3, -2) : CSize(0, 0);
                CBaseDoPtr moved = kind.make(place.at - placed);
                const CBaseDoPtr made = kind.make(to);
                if (drawn) {
                    moved->Transform(Q2DLtGeneral(1, 0, placed.cx, 0, 1, placed.cy));
                    FillInPlacedCurves(*moved);
                }
                const std::vector<CRect> before = Bounds(*moved);
                moved->Transform(Q2DLtGeneral(1, 0, place.offset.cx, 0, 1, place.offset.cy));
                if (std::string(kind.name) == "a curve")
                    EXPECT_EQ(moved->HasCurrentBounds(), place.kept);
                if (moved->HasCurrentBounds())
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(moved->GetBoundsRect(k), before[k] + place.offset) << k;
                const std::vector<CRect> kept = Bounds(*moved);
                // Drawn with what the move kept, the picture is the one of the
                // object made there.
                const std::vector<DWORD> picture = Picture(*made, to - CSize(6000, 6000));
                EXPECT_TRUE(std::any_of(picture.begin(), picture.end(), [](DWORD p) { return (p & 0xFFFFFF) != 0xFFFFFF; }));
                EXPECT_EQ(Picture(*moved, to - CSize(6000, 6000)), picture);
                EXPECT_EQ(Outline(*moved), Outline(*made));
                WorkOutAgain(*moved);
                EXPECT_EQ(kept, Bounds(*moved));
                EXPECT_EQ(kept, Bounds(*made));
            }
        }
    }
}

TEST(MovedBounds, TheSelectionsBoxesMoveWithObjectsThatKeepTheirs)
{
    CTextRoot root;
    const std::vector<Kind> kinds = Kinds(root.root);
    struct Case {
        const char* name;
        std::vector<size_t> kinds;
        CSize offset;
    };
    const Case cases[] = {
        { "curves, rectangles, texts and groups", { 0, 1, 2, 3, 8, 9, 10 }, CSize(750, -750) },
        { "with a scaled curve that works its bounds out again", { 0, 2, 6, 9 }, CSize(-750, 0) },
        { "one curve", { 1 }, CSize(0, 75) },
        { "a curve across an order of magnitude", { 0, 2 }, CSize(0, 40000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseDoVector objects;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            objects.push_back(kinds[c.kinds[i]].make(CPoint(72000 + 9000 * int(i), 90000 - 3000 * int(i))));
        CSelection selection;
        selection.SetObjects(objects, -1);
        // The box with lines known before, as the handles ask for it.
        selection.GetBox(true);
        selection.RecalcBounds();
        selection.Transform(Q2DLtGeneral(1, 0, c.offset.cx, 0, 1, c.offset.cy), 0);
        EXPECT_FALSE(selection.IsDirty());
        const CRect moved[] = { selection.GetBounds(), selection.GetDisplayBounds(), selection.GetBox(true),
                                selection.GetBox(false) };
        CSelection fresh;
        for (const CBaseDoPtr& object : objects)
            WorkOutAgain(*object);
        fresh.SetObjects(objects, -1);
        fresh.RecalcBounds();
        const CRect again[] = { fresh.GetBounds(), fresh.GetDisplayBounds(), fresh.GetBox(true), fresh.GetBox(false) };
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(moved[k], again[k]) << k;
    }
}
