// The fill and transparency tools in a real view, driven by the mouse: the
// editor chosen for each kind of fill, new gradients dragged out, handle
// drags of each kind with Shift and Ctrl, keys added, moved and removed,
// levels, kind changes and studio drops, each undone to the archive form
// the document had before.
#include "ShapeToolsFixture.h"

#include "Vectrine/FillToolsRes.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "studio/colour/ColourToolbarFlyout.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/document/Spread.h"
#include "model/settings/Configurable.h"
#include "model/objects/PolyCurveDo.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/stdobj/StudioNotify.h"
#include "tools/fill/BitmapFillMt.h"
#include "tools/fill/ConicalFillMt.h"
#include "tools/fill/EllipticalFillMt.h"
#include "tools/fill/FillMt.h"
#include "tools/fill/FourColourFillMt.h"
#include "tools/fill/FractalFillMt.h"
#include "tools/fill/LinearFillMt.h"
#include "tools/fill/MeshFillMt.h"
#include "tools/fill/NullFillMt.h"
#include "tools/fill/RadialFillMt.h"
#include "tools/fill/SquareFillMt.h"
#include "tools/fill/ThreeColourFillMt.h"
#include "tools/fill/TransMt.h"
#include "tools/SelectMt.h"

#include <Q2DCurve.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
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
#include <QuarnGDI/transparency/TransparencyEllipse.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnUiGdi/ColourDlg.h>
#include <QuarnGDI/transparency/TransparencyBitmap.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/TempFolder.h>

#include <user/Window.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <functional>

using namespace ShapeToolsTest;

namespace {

// Every test here follows one pattern: place an object straight on the spread, select it, switch
// to a tool, note the archive form and often the undo count, then edit through the mouse, a
// command or the editor. The helpers translate between window pixels, spread units and control
// points, so that results can be compared with what the drag really covered.
class FillToolTest : public ShapeToolsFixture
{
protected:
    void SetUp() override
    {
        ShapeToolsFixture::SetUp();
        // With real-time editing on, an edit doesn't wait for the pointer to rest, so the drag
        // tests need no delays. The preference is shared by the whole program, so it is set again
        // before each test; the test that turns it off does so after this.
        CPreferences::Tools().SetRealTimeEditing(TRUE);
    }

    // A filled rectangle of two by one and a half inches.
    CPolyCurveDo* PlaceRect(const CRect& rect = CRect(144000, 144000, 288000, 252000))
    {
        // 72000 units make an inch, so the default rectangle is 144000 by 108000 units. The object
        // goes on the spread without a command, so placing it leaves no undo step and the tests
        // can count the steps of the edits alone. The local CPtr ends with this function; the raw
        // pointer returned relies on the spread holding the object.
        Q2DCurve curve;
        curve.AddRect(rect);
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(RGB(200, 30, 30)), false, true);
        doc->GetSpread(0)->AddObject(object.Get());
        // The result is dropped, so the call counts for what it does to the object, and it happens
        // before a test takes the archive form it will compare with later.
        object->GetRotationCentre();
        return object.Get();
    }

    void SelectOnly(CBaseDo* pObject) { view->SelectObject(pObject, 0, true); }

    std::string ArchiveForm() const
    {
        // The whole first spread is stored, not just the fill, so a stray change to another
        // property or object shows up in the comparison as well. The undo stack is not part of it
        // and is checked separately through UndoCount.
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    CFillSubMt* Editor() const
    {
        // Null when the current tool is neither the fill nor the transparency tool. The editor
        // follows the kind of fill, so a drag that turns a solid fill into a gradient leaves a
        // different editor; ask again after such a step instead of keeping the pointer.
        auto* pTool = dynamic_cast<CFillTransMt*>(view->GetTool());
        return pTool != nullptr ? pTool->GetEditor() : nullptr;
    }

    // A fill laid out over the rectangle with these control points.
    template <class T>
    static std::unique_ptr<T> Laid(std::initializer_list<CPoint> points)
    {
        // The caller gives as many points as the kind has, in its own order: start and end for a
        // linear fill, centre and two axis ends for an ellipse. The colour keys stay as the
        // constructor made them. The caller owns the result, often just as a temporary that ends
        // with the statement.
        auto fill = std::make_unique<T>();
        QuarnGDI::CDblPoints controls;
        for (const CPoint& p : points)
            controls.emplace_back(p.x, p.y);
        fill->SetControls(controls);
        return fill;
    }

    static CPoint Control(const QuarnGDI::CFill& fill, int i)
    {
        // Controls are held as doubles; rounding to the nearest unit lets them be compared with
        // the integer points that the mouse coordinates convert to.
        const Q2DDblPoint& p = fill.GetControl(i);
        return CPoint(static_cast<int>(std::llround(p.x)), static_cast<int>(std::llround(p.y)));
    }

    // The spread move that a window drag from a to b gives.
    CSize Move(const CPoint& a, const CPoint& b) const { return Spread(b) - Spread(a); }

    // Each axis is checked by itself, so a tolerance of 2 accepts a point that is 2 off in both x
    // and y. Some tolerance is needed because handles and drags pass through whole pixels, and one
    // pixel can span many spread units.
    static void ExpectNear(const CPoint& got, const CPoint& want, int tolerance, const char* what)
    {
        EXPECT_LE(std::abs(got.x - want.x), tolerance) << what << ": " << got.x << "," << got.y << " want " << want.x
                                                        << "," << want.y;
        EXPECT_LE(std::abs(got.y - want.y), tolerance) << what << ": " << got.x << "," << got.y << " want " << want.x
                                                        << "," << want.y;
    }

    LRESULT Notify(UINT code, LPARAM payload)
    {
        // The record lives on the stack and is dispatched by a direct call, not posted, so a
        // payload that points to a caller's local variable needs to last just until this returns,
        // and no Pump is needed afterwards.
        StudioNotifyRecord record;
        record.payload = payload;
        return DispatchNotifyCommand(view, StudioNotifyId, code, &record.header);
    }
};

} // namespace

// One rectangle serves all the rows. The transparency rows come last and leave the four-colour
// fill of the row before them in place, so they also show that the transparency tool goes by the
// object's transparency and not by its fill.
TEST_F(FillToolTest, EachKindOfFillGetsItsOwnEditor)
{
    CPolyCurveDo* pRect = PlaceRect();
    const struct {
        std::function<QuarnGDI::CFill*()> make;
        CRuntimeClass* editor;
        bool transparency;
    } cases[] = {
        { [] { return new QuarnGDI::CFillNone; }, RUNTIME_CLASS(CNullFillMt), false },
        { [] { return new QuarnGDI::CFillSolid(RGB(1, 2, 3)); }, RUNTIME_CLASS(CNullFillMt), false },
        { [] { return new QuarnGDI::CFillLinear; }, RUNTIME_CLASS(CLinearFillMt), false },
        { [] { return new QuarnGDI::CFillRadial; }, RUNTIME_CLASS(CRadialFillMt), false },
        { [] { return new QuarnGDI::CFillEllipse; }, RUNTIME_CLASS(CEllipticalFillMt), false },
        { [] { return new QuarnGDI::CFillConical; }, RUNTIME_CLASS(CConicalFillMt), false },
        { [] { return new QuarnGDI::CFillSquare; }, RUNTIME_CLASS(CSquareFillMt), false },
        { [] { return new QuarnGDI::CFillFractal; }, RUNTIME_CLASS(CFractalFillMt), false },
        { [] { return new QuarnGDI::CFillThreeColour; }, RUNTIME_CLASS(CThreeColourFillMt), false },
        { [] { return new QuarnGDI::CFillFourColour; }, RUNTIME_CLASS(CFourColourFillMt), false },
        { [] { return new QuarnGDI::CTransparencyNone; }, RUNTIME_CLASS(CNullFillMt), true },
        { [] { return new QuarnGDI::CTransparencyFlat(100); }, RUNTIME_CLASS(CNullFillMt), true },
        { [] { return new QuarnGDI::CTransparencyLinear; }, RUNTIME_CLASS(CLinearFillMt), true },
        { [] { return new QuarnGDI::CTransparencyRadial; }, RUNTIME_CLASS(CRadialFillMt), true },
        { [] { return new QuarnGDI::CTransparencyEllipse; }, RUNTIME_CLASS(CEllipticalFillMt), true },
    };
    for (const auto& c : cases) {
        std::unique_ptr<QuarnGDI::CFill> fill(c.make());
        // A fresh fill has no place on the object yet; its control points are laid over the bounds
        // before it is set, so that the editor starts with usable handles.
        fill->SetDefaultControls(pRect->GetBoundsRect(0));
        if (c.transparency)
            pRect->SetTransparency(*fill);
        else
            pRect->SetFill(*fill, false, true);
        SelectOnly(pRect);
        view->SetToolByClass(c.transparency ? RUNTIME_CLASS(CTransMt) : RUNTIME_CLASS(CFillMt));
        ASSERT_NE(Editor(), nullptr);
        // Comparing the runtime class demands the exact editor, where a dynamic_cast would also
        // accept a class derived from it.
        EXPECT_EQ(Editor()->GetRuntimeClass(), c.editor) << fill->GetRuntimeClass()->m_lpszClassName;
        // Going back to the pointer makes the next round start the tool anew, so its editor is
        // chosen for the new fill and isn't left over from this one.
        view->SelectPointerTool();
    }
    // A flat transparency shows as "Solid" in the kind box, a radial one as an ellipse.
    EXPECT_EQ(CTransMt::KindOfTransparency(std::make_unique<QuarnGDI::CTransparencyFlat>().get()), CTransMt::KindSolid);
    EXPECT_EQ(CTransMt::KindOfTransparency(std::make_unique<QuarnGDI::CTransparencyRadial>().get()),
              CTransMt::KindEllipse);
    // The two tools sort a radial differently: here it has a kind of its own, while the
    // transparency tool counts it among the ellipses.
    EXPECT_EQ(CFillMt::KindOfFill(std::make_unique<QuarnGDI::CFillRadial>().get()), CFillMt::KindRadial);
    // Without a single filled object the tool gives way to the pointer.
    view->ClearSelection();
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));
}

TEST_F(FillToolTest, DraggingOverAnObjectLaysOutANewLinearGradientAndUndoes)
{
    CPolyCurveDo* pRect = PlaceRect();
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    const std::string before = ArchiveForm();
    // The ends are turned into window pixels first, and the checks below convert those same pixels
    // back with Spread. Comparing with 160000 and 270000 directly would add the rounding to a
    // pixel to the error.
    const CPoint from = Window(CPoint(160000, 200000)), to = Window(CPoint(270000, 200000));
    DragWindow(from, to);
    // The fill is read again after the drag, as the rectangle began with a solid one. The cast
    // gives null if the drag left it solid.
    const auto* pLinear = dynamic_cast<const QuarnGDI::CFillLinear*>(&pRect->GetFill(false, false));
    ASSERT_NE(pLinear, nullptr);
    ExpectNear(Control(*pLinear, 0), Spread(from), 2, "start");
    ExpectNear(Control(*pLinear, 1), Spread(to), 2, "end");
    EXPECT_EQ(Editor()->GetRuntimeClass(), RUNTIME_CLASS(CLinearFillMt));
    // One step, named for the fill.
    EXPECT_EQ(UndoText(), CString(L"Fill"));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(ArchiveForm(), before);
}

TEST_F(FillToolTest, HandleDragsMoveTheControlPointsOfEachKind)
{
    CPolyCurveDo* pRect = PlaceRect();
    // The centre c has a 54000 units to its right and b 38000 units above it, since y grows down
    // the page. The unequal lengths make a mix-up of the two axes, or a lost proportion, visible
    // in the checks.
    const CPoint c(216000, 198000), a(270000, 198000), b(216000, 160000);
    struct Case {
        const char* name;
        std::function<QuarnGDI::CFill*()> make;
        CPoint handle;  // spread point pressed
        CPoint to;      // spread point released
        UINT keys;
        // What the controls should be, given the drag's spread move.
        std::function<void(const QuarnGDI::CFill&, const CSize&)> check;
    };
    // Each row presses one handle and releases it elsewhere. The check gets the move that the
    // rounded window points really cover, not the offset written in the row, which is why
    // tolerances of 1 or 2 units are enough for most of them.
    const Case cases[] = {
        { "linear end", [&] { return Laid<QuarnGDI::CFillLinear>({ c, a }).release(); }, a, a + CSize(7200, 14400), 0,
          [&](const QuarnGDI::CFill& f, const CSize& d) {
              ExpectNear(Control(f, 0), c, 1, "start stays");
              ExpectNear(Control(f, 1), a + d, 1, "end moves");
          } },
        { "linear start", [&] { return Laid<QuarnGDI::CFillLinear>({ c, a }).release(); }, c, c - CSize(7200, 7200), 0,
          [&](const QuarnGDI::CFill& f, const CSize& d) {
              ExpectNear(Control(f, 0), c + d, 1, "start moves");
              ExpectNear(Control(f, 1), a, 1, "end stays");
          } },
        { "radial centre moves the whole fill", [&] { return Laid<QuarnGDI::CFillRadial>({ c, a }).release(); }, c,
          c + CSize(14400, 7200), 0,
          [&](const QuarnGDI::CFill& f, const CSize& d) {
              // Both points shift by the same move, so the radius and direction of the fill stay;
              // the conical fill in the next row keeps its angle point where it was.
              ExpectNear(Control(f, 0), c + d, 1, "centre");
              ExpectNear(Control(f, 1), a + d, 1, "rim");
          } },
        { "conical centre moves alone", [&] { return Laid<QuarnGDI::CFillConical>({ c, a }).release(); }, c,
          c + CSize(14400, 7200), 0,
          [&](const QuarnGDI::CFill& f, const CSize& d) {
              ExpectNear(Control(f, 0), c + d, 1, "centre");
              ExpectNear(Control(f, 1), a, 1, "angle point");
          } },
        { "conical mirror moves the angle point the other way",
          [&] { return Laid<QuarnGDI::CFillConical>({ c, a }).release(); }, c - (a - c), c - (a - c) + CSize(0, 14400),
          0,
          [&](const QuarnGDI::CFill& f, const CSize& d) {
              // The handle pressed is the angle point mirrored through the centre, at x = 216000 -
              // 54000 = 162000. Moving it 14400 down takes the real angle point 14400 up, from y
              // 198000 to about 183600, and the centre between them stays.
              ExpectNear(Control(f, 0), c, 1, "centre");
              ExpectNear(Control(f, 1), a - d, 1, "angle point");
          } },
        { "ellipse first axis with Ctrl keeps the proportions",
          [&] { return Laid<QuarnGDI::CFillEllipse>({ c, a, b }).release(); }, a, a + CSize(27000, 0), MK_CONTROL,
          [&](const QuarnGDI::CFill& f, const CSize& d) {
              ExpectNear(Control(f, 1), a + d, 1, "A");
              // B moves by the move turned a quarter (up the page) and scaled by |CB| / |CA|.
              const double r = double(c.y - b.y) / double(a.x - c.x);
              // With r = 38000 / 54000, about 0.704, a move of 27000 to the right takes B up by
              // 19000, from y 160000 to 141000. The axes are then 81000 and 57000 long, which is
              // the same ratio.
              ExpectNear(Control(f, 2), b + CSize(static_cast<int>(std::lround(d.cy * r)),
                                                  static_cast<int>(std::lround(-d.cx * r))),
                         2, "B");
          } },
        { "ellipse first axis without Ctrl turns the second",
          [&] { return Laid<QuarnGDI::CFillEllipse>({ c, a, b }).release(); }, a, c + CSize(0, 54000), 0,
          [&](const QuarnGDI::CFill& f, const CSize&) {
              // A turned a quarter down the page: B turns with it, from above C to its right.
              ExpectNear(Control(f, 2), CPoint(c.x + (c.y - b.y), c.y), 1500, "B");
          } },
        { "four-colour far corner slides along the diagonal",
          [&] {
              // P0, P1, the second axis end, then the far corner.
              return Laid<QuarnGDI::CFillFourColour>({ c, a, b, a + (b - c) }).release();
          },
          a + (b - c), a + (b - c) + CSize(27000, -19000), 0,
          [&](const QuarnGDI::CFill& f, const CSize&) {
              // The control index differs from the names here: p3 is control 2, the end of the
              // second axis, and the far corner is control 3. The drag takes the corner from
              // (270000, 160000) to about (297000, 141000).
              const CPoint p1 = Control(f, 1), p3 = Control(f, 2), corner = Control(f, 3);
              // Both axes keep their directions, the corner stays on the diagonal.
              EXPECT_NEAR(p1.y, c.y, 1);
              EXPECT_NEAR(p3.x, c.x, 1);
              // The value is negative, 54000 / -38000 or about -1.42, because b lies above c. The
              // drag of 27000 by -19000 has the same ratio, so the corner can follow the pointer
              // without leaving the diagonal.
              const double diagonal = double(a.x - c.x) / double(b.y - c.y);
              EXPECT_NEAR(double(corner.x - c.x) / double(corner.y - c.y), diagonal, 0.01);
              EXPECT_GT(p1.x, a.x) << "grew";
              // The first axis is level and the second upright, so the corner of the parallelogram
              // takes its x from p1 and its y from p3.
              ExpectNear(corner, CPoint(p1.x, p3.y), 2, "far corner");
          } },
    };
    for (const Case& t : cases) {
        std::unique_ptr<QuarnGDI::CFill> fill(t.make());
        pRect->SetFill(*fill, false, true);
        SelectOnly(pRect);
        view->SetToolByClass(RUNTIME_CLASS(CFillMt));
        // Taken after the fill is set and the tool started, so it is the state that one undo must
        // bring back. The fill itself was set without a command and cannot be undone.
        const std::string before = ArchiveForm();
        const CPoint from = Window(t.handle), to = Window(t.to);
        // Ctrl is given twice, as a key that is down and as a flag in the mouse messages, so that
        // both sources agree. It is let go before the undo command and the next row.
        if (t.keys != 0)
            SetKey(VK_CONTROL, true);
        DragWindow(from, to, t.keys);
        if (t.keys != 0)
            SetKey(VK_CONTROL, false);
        SCOPED_TRACE(t.name);
        t.check(pRect->GetFill(false, false), Move(from, to));
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ArchiveForm(), before) << t.name;
        view->SelectPointerTool();
    }
}

TEST_F(FillToolTest, ShiftSnapsAnEndHandleToFifteenDegreeRaysAboutTheOtherEnd)
{
    CPolyCurveDo* pRect = PlaceRect();
    const CPoint s(180000, 200000), e(260000, 200000);
    pRect->SetFill(*Laid<QuarnGDI::CFillLinear>({ s, e }), false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    SetKey(VK_SHIFT, true);
    // The pointer ends 77000 to the right of the start and 26000 above it, at about 18.7 degrees,
    // clearly between two rays. The nearest one is at 15 degrees.
    DragWindow(Window(e), Window(e + CSize(-3000, -26000)), MK_SHIFT);
    SetKey(VK_SHIFT, false);
    const CPoint end = Control(pRect->GetFill(false, false), 1);
    // The y difference is taken as start minus end because y grows downwards, so an end above the
    // start gives a positive angle.
    const double degrees = std::atan2(double(s.y - end.y), double(end.x - s.x)) * 180.0 / M_PI;
    // This is the distance to the nearest multiple of 15 from either side: 15.02 leaves a
    // remainder of 0.02, and 14.98 leaves 14.98, which is folded to 0.02. Adding 360 keeps fmod
    // away from negative angles, whose remainder would be negative too.
    EXPECT_NEAR(std::fmod(degrees + 360.0, 15.0) < 7.5 ? std::fmod(degrees + 360.0, 15.0)
                                                        : 15.0 - std::fmod(degrees + 360.0, 15.0),
                0.0, 0.05)
        << degrees;
    // Zero is a multiple of 15 as well, so without this a handle that never left the level line
    // would pass.
    EXPECT_GT(degrees, 0.0);
    EXPECT_EQ(Control(pRect->GetFill(false, false), 0), s) << "the start stays";
}

TEST_F(FillToolTest, KeysAreAddedOnThePathReSortedAndRemovedOffIt)
{
    CPolyCurveDo* pRect = PlaceRect();
    const CPoint s(150000, 200000), e(282000, 200000);
    pRect->SetFill(*Laid<QuarnGDI::CFillLinear>({ s, e }), false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    // The deduced return type gives a copy of the key list, read from the fill the object has at
    // that moment. A reference kept over an edit could point into a fill that has since been
    // replaced. The cast is unchecked, so the fill has to stay a gradient throughout the test.
    const auto keys = [&] {
        return static_cast<const QuarnGDI::CFillGradient&>(pRect->GetFill(false, false)).GetColourIntPairs();
    };
    const std::string before = ArchiveForm();
    // A click on the path: a key with the colour the gradient has there.
    const CPoint quarter(s.x + (e.x - s.x) / 4, s.y);
    ClickWindow(Window(quarter));
    ASSERT_EQ(keys().GetSize(), 3);
    // Positions run from 0 to 10000 along the path. The click is 33000 units along a path of
    // 132000, which gives 2500; the tolerance of 20 equals 264 units and takes up the rounding to
    // a pixel.
    EXPECT_NEAR(keys()[1].GetPosition(), 2500, 20);
    const COLORREF colour = keys()[1].GetColour()->GetRGB();
    // A quarter of 255 is 63.75, so red should be about 0x40.
    EXPECT_NEAR(GetRValue(colour), 0x40, 3) << "black to white, a quarter along";
    EXPECT_EQ(Editor()->GetSelectedHandle(), 1);
    // Dragged past the end's neighbour... the middle key moves along to
    // three quarters and stays selected under its index.
    DragWindow(Window(quarter), Window(CPoint(s.x + (e.x - s.x) * 3 / 4, s.y + 3000)));
    ASSERT_EQ(keys().GetSize(), 3);
    // The pointer was let go 3000 units below the path. That is near enough to keep the key, and
    // its position comes from the distance along the path, three quarters or 7500.
    EXPECT_NEAR(keys()[1].GetPosition(), 7500, 20);
    EXPECT_EQ(Editor()->GetSelectedHandle(), 1);
    // Delete with the end key selected does nothing; with the middle key, removes it.
    const CPoint threeQuarters(s.x + (e.x - s.x) * 3 / 4, s.y);
    // With three keys, index 2 is the end of the gradient, which has to stay for the fill to have
    // a path.
    Editor()->SetSelectedHandle(2);
    SetKey(VK_DELETE, true);
    SetKey(VK_DELETE, false);
    EXPECT_EQ(keys().GetSize(), 3);
    // A middle key dragged far off the path goes.
    DragWindow(Window(threeQuarters), Window(threeQuarters + CSize(0, 50000)));
    EXPECT_EQ(keys().GetSize(), 2);
    // An end handle dragged there moves and stays.
    DragWindow(Window(e), Window(e + CSize(0, 50000)));
    EXPECT_EQ(keys().GetSize(), 2);
    // The key count alone wouldn't show that the handle followed the pointer. The drag was 50000
    // units down, so asking for more than 40000 leaves plenty of room for rounding.
    EXPECT_GT(Control(pRect->GetFill(false, false), 1).y, e.y + 40000);
    // The number of undo steps isn't fixed here, so the loop goes back until the first form
    // appears or nothing is left to undo. The comparison after it decides which of the two
    // happened.
    while (doc->GetCmdStack().CanUndo(0) && ArchiveForm() != before)
        Command(ID_EDIT_UNDO);
    EXPECT_EQ(ArchiveForm(), before);
}

TEST_F(FillToolTest, LevelsKindsAndDropsOfTheTransparencyTool)
{
    CPolyCurveDo* pRect = PlaceRect();
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CTransMt));
    auto* pTool = dynamic_cast<CTransMt*>(view->GetTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetOpacityPercent(), 100) << "no transparency shows as opaque";
    const std::string before = ArchiveForm();
    pTool->SetTransparencyLevel(255);
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&pRect->GetTransparency());
    ASSERT_NE(pFlat, nullptr);
    // The two scales run in opposite directions: the setter's argument counts transparency up to
    // 255, while the level stored in the fill counts opacity, so 255 given becomes 0 stored.
    EXPECT_EQ(pFlat->GetLevel(), 0) << "all transparent: opacity 0";
    pTool->SetTransparencyLevel(0);
    // A level of 0 removes the transparency altogether instead of leaving a flat one that is fully
    // opaque.
    EXPECT_TRUE(pRect->GetTransparency().IsNone());
    pTool->SetOpacityPercent(0);
    // The cast to a reference throws if the transparency isn't flat, so the test cannot pass on
    // some other kind.
    EXPECT_EQ(dynamic_cast<const QuarnGDI::CTransparencyFlat&>(pRect->GetTransparency()).GetLevel(), 0);
    pTool->SetOpacityPercent(100);
    EXPECT_TRUE(pRect->GetTransparency().IsNone());
    // Four undos for the four setter calls above, each of which recorded a step of its own.
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(ArchiveForm(), before);

    // Picking the kind the object has records nothing; another kind records one step.
    pTool = dynamic_cast<CTransMt*>(view->GetTool());
    ASSERT_NE(pTool, nullptr);
    const int steps = UndoCount();
    pTool->PickKind(CTransMt::KindLinear);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CTransparencyLinear*>(&pRect->GetTransparency()), nullptr);
    // The tool is fetched again after a change of kind, and checked, instead of trusting the
    // earlier pointer.
    pTool = dynamic_cast<CTransMt*>(view->GetTool());
    ASSERT_NE(pTool, nullptr);
    pTool->PickKind(CTransMt::KindLinear);
    EXPECT_EQ(UndoCount(), steps + 1);

    // A graded transparency dropped away from the handles and the path
    // goes on the object under the point, laid over it.
    CPolyCurveDo* pOther = PlaceRect(CRect(400000, 144000, 500000, 252000));
    // The ellipse's controls start in the default rectangle, which has nothing to do with the
    // target. Finding its centre at the middle of pOther below shows that the drop laid it out
    // again.
    QuarnGDI::CTransparencyEllipse ellipse;
    ellipse.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    // This is the middle of pOther: (400000 + 500000) / 2 and (144000 + 252000) / 2. The selected
    // rectangle ends at x 288000, so the point is well away from it and its handles.
    const CPoint centre = Window(CPoint(450000, 198000));
    CPoint screen = centre;
    // The notification carries the fill but no position, so the cursor has to be at the drop point
    // beforehand, in screen coordinates.
    view->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    Notify(StudioTransDrop, StudioWord(&ellipse));
    const auto* pDropped = dynamic_cast<const QuarnGDI::CTransparencyEllipse*>(&pOther->GetTransparency());
    ASSERT_NE(pDropped, nullptr) << "the object under the point takes it";
    EXPECT_EQ(Control(*pDropped, 0), pOther->GetBoundsRect(0).CenterPoint());
    EXPECT_EQ(UndoText(), CString(L"Fill"));
}

TEST_F(FillToolTest, ADegenerateFillIsRevertedAndRecordsNothing)
{
    CPolyCurveDo* pRect = PlaceRect();
    const CPoint s(180000, 200000), e(260000, 200000);
    pRect->SetFill(*Laid<QuarnGDI::CFillLinear>({ s, e }), false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    auto* pEditor = dynamic_cast<CLinearFillMt*>(Editor());
    ASSERT_NE(pEditor, nullptr);
    const std::string before = ArchiveForm();
    const int steps = UndoCount();
    // The order matters: SaveCopy keeps the good fill before the control points are spoilt, and
    // CommitEdit goes back to it when the fill isn't valid. Here the end lands 1 unit from the
    // start instead of 80000.
    pEditor->SaveCopy();
    // A new linear fill dragged onto its own start ends one unit lower: still too short.
    pEditor->SetControlPoints({ s, s + CSize(0, 1) });
    EXPECT_FALSE(pEditor->IsValid());
    pEditor->CommitEdit();
    EXPECT_EQ(Control(pEditor->GetEditedFill(), 1), e) << "the editor has its fill back";
    EXPECT_EQ(ArchiveForm(), before);
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(FillToolTest, TheMeshEditorDragsNodesColoursPatchesAndHidesTheNet)
{
    CPolyCurveDo* pRect = PlaceRect();
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    auto* pFillTool = dynamic_cast<CFillMt*>(view->GetTool());
    ASSERT_NE(pFillTool, nullptr);
    // The kind box makes a four by four net in the object's colour.
    pFillTool->PickKind(CFillMt::KindMesh);
    // Each call returns a copy of the net in the object's present fill, so edits and undos are
    // seen without a stale reference. The cast throws if the fill isn't a mesh, which the next
    // line rules out before the first call.
    const auto net = [&] { return dynamic_cast<const QuarnGDI::CFillDiscreteMesh&>(pRect->GetFill(false, false)).GetNet(); };
    ASSERT_NE(dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(&pRect->GetFill(false, false)), nullptr);
    ASSERT_EQ(net().GetNodeCount(), 16);
    // The new net takes over the solid colour that PlaceRect gave the object.
    EXPECT_EQ(net().GetNodeColour(5)->GetRGB(), RGB(200, 30, 30));
    auto* pMesh = dynamic_cast<CMeshFillMt*>(Editor());
    ASSERT_NE(pMesh, nullptr);
    // Taken after the kind was picked, so the undo below must lead back to the untouched net and
    // not to the solid fill before it.
    const std::string before = ArchiveForm();

    // A node dragged moves by the drag; Undo gives the net back.
    const Q2DDblPoint node5 = net().GetNodePosition(5);
    const CPoint from = Window(CPoint(static_cast<int>(node5.x), static_cast<int>(node5.y)));
    const CPoint to = from + CSize(12, 9);
    DragWindow(from, to);
    const CSize move = Move(from, to);
    EXPECT_NEAR(net().GetNodePosition(5).x, node5.x + move.cx, 2);
    EXPECT_NEAR(net().GetNodePosition(5).y, node5.y + move.cy, 2);
    EXPECT_EQ(UndoText(), CString(L"Fill"));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(ArchiveForm(), before);

    // A colour dropped inside a patch, away from its nodes, colours its four corners.
    pMesh = dynamic_cast<CMeshFillMt*>(Editor());
    ASSERT_NE(pMesh, nullptr);
    // Nodes are numbered row by row, four to a row, so 0 and 5 are opposite corners of the first
    // patch and the point halfway between them is its middle. The corners of that patch are 0, 1,
    // 4 and 5.
    const Q2DDblPoint a = net().GetNodePosition(0), d = net().GetNodePosition(5);
    CPoint screen = Window(CPoint(static_cast<int>((a.x + d.x) / 2), static_cast<int>((a.y + d.y) / 2)));
    view->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    const QuarnGDI::CRGBColour blue(RGB(0, 0, 255));
    const ColourApplyRecord record { 0, 1, &blue };
    Notify(StudioColourDrop, StudioWord(&record));
    for (int node : { 0, 1, 4, 5 })
        EXPECT_EQ(net().GetNodeColour(node)->GetRGB(), RGB(0, 0, 255)) << node;
    // Node 2 is the neighbour of node 1 in the same row but belongs to the next patch, so it must
    // keep the old colour.
    EXPECT_EQ(net().GetNodeColour(2)->GetRGB(), RGB(200, 30, 30));
    // With the colour target on the line, a colour goes to the line, not the net.
    const QuarnGDI::CRGBColour green(RGB(0, 255, 0));
    const ColourApplyRecord line { 0, StudioTargetLine, &green };
    Notify(StudioApplyColour, StudioWord(&line));
    EXPECT_EQ(net().GetNodeColour(5)->GetRGB(), RGB(0, 0, 255));
    const auto* pLine = dynamic_cast<const QuarnGDI::CFillSolid*>(&pRect->GetLineFill());
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetColour()->GetRGB(), RGB(0, 255, 0));

    // "Hide Mesh" twice leaves the window as it was.
    const auto grab = [&] {
        // The redraw is carried out at once, so the picture taken next holds no leftovers of a
        // paint that is still pending.
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return vn::user::WidgetOf(view->GetSafeHwnd())->grab().toImage();
    };
    const QImage shown = grab();
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // The picture is written for people to look at. The test compares the two grabs with each
    // other and not with a stored image.
    shown.save(QString::fromStdString((std::filesystem::path(VN_TEST_OUTPUT) / "mesh-fill-editor.png").string()));
    const auto handles = [&] {
        std::vector<CPoint> points;
        Editor()->GetHandlePoints(points);
        return points.size();
    };
    EXPECT_EQ(handles(), 16u);
    Command(ID_MESH_HIDE);
    // The setting is static and so shared by all mesh editors. The second command below also puts
    // it back for whatever runs later.
    EXPECT_FALSE(CMeshFillMt::IsMeshShown());
    EXPECT_EQ(handles(), 0u) << "no handles to draw or hit";
    Command(ID_MESH_HIDE);
    EXPECT_EQ(handles(), 16u);
    EXPECT_TRUE(CMeshFillMt::IsMeshShown());
    EXPECT_EQ(grab(), shown);
}

TEST_F(FillToolTest, WithoutRealTimeEditingTheObjectFollowsOnlyWhenThePointerRests)
{
    CPreferences::Tools().SetRealTimeEditing(FALSE);
    CPolyCurveDo* pRect = PlaceRect();
    const CPoint s(180000, 200000), e(260000, 200000);
    pRect->SetFill(*Laid<QuarnGDI::CFillLinear>({ s, e }), false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    const CPoint from = Window(e);
    // Post just queues the messages. Nothing is handled until Pump, so each of the first two drag
    // moves finds another one waiting behind it when its turn comes.
    Post(WM_MOUSEMOVE, 0, from);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, from);
    // Moves that follow one another closely: each sees the next coming and
    // leaves the object alone; the last one rests, and the object follows.
    for (int i = 1; i <= 3; ++i)
        Post(WM_MOUSEMOVE, MK_LBUTTON, from + CSize(0, 10 * i));
    const DWORD started = ::GetTickCount();
    Pump();
    // The wait proves that the object was updated by the rest and not by one of the earlier moves.
    // The 50 milliseconds taken off allow for the coarse steps of GetTickCount.
    EXPECT_GE(::GetTickCount() - started, CFillSubMt::kRestBeforeApply - 50) << "the last move waited for a rest";
    // The last of the three moves is 30 pixels down. The button is still held, so this change came
    // from the rest and not from a release.
    ExpectNear(Control(pRect->GetFill(false, false), 1), e + Move(from, from + CSize(0, 30)), 2, "after the rest");
    // A move and the release at once: the release commits where it ends.
    Post(WM_MOUSEMOVE, MK_LBUTTON, from + CSize(0, 40));
    Post(WM_LBUTTONUP, 0, from + CSize(0, 40));
    Pump();
    ExpectNear(Control(pRect->GetFill(false, false), 1), e + Move(from, from + CSize(0, 40)), 2, "released");
    CPreferences::Tools().SetRealTimeEditing(TRUE);
}

TEST_F(FillToolTest, ThePlasmaSlidersSetGrainSeedAndSizeAsOneStepEach)
{
    CPolyCurveDo* pRect = PlaceRect();
    QuarnGDI::CFillFractal plasma;
    plasma.SetDefaultControls(pRect->GetBoundsRect(0));
    pRect->SetFill(plasma, false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    auto* pEditor = dynamic_cast<CFractalFillMt*>(Editor());
    ASSERT_NE(pEditor, nullptr);
    const std::string before = ArchiveForm();
    const int steps = UndoCount();
    pEditor->SetPlasmaValue(ID_PLASMA_GRAIN, 70.9);
    pEditor->SetPlasmaValue(ID_PLASMA_SEED, 12);
    pEditor->SetPlasmaValue(ID_PLASMA_SIZE, 64);
    // The reference is taken after the last value is set and isn't used once the undos begin,
    // since those may put another fill in its place.
    const auto& fill = dynamic_cast<const QuarnGDI::CFillFractal&>(pRect->GetFill(false, false));
    EXPECT_EQ(fill.GetGrain(), 70) << "the slider's value truncated";
    EXPECT_EQ(fill.GetSeed(), 12);
    EXPECT_EQ(fill.GetResolution(), 64);
    EXPECT_EQ(UndoCount(), steps + 3);
    for (int i = 0; i < 3; ++i)
        Command(ID_EDIT_UNDO);
    EXPECT_EQ(ArchiveForm(), before);
}

// "Bitmap" on the kind boxes: the fill tool takes the first picture of the
// current fill category, the transparency tool the first of its category
// that makes a transparency; each is one step, and nothing happens while
// the category has no picture.
TEST_F(FillToolTest, TheBitmapKindTakesTheCurrentCategorysFirstPicture)
{
    TestSupport::TempFolder preset;
    std::filesystem::create_directories(preset.Native("Woods"));
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // The registry names the preset folder, without its trailing separator. Both this entry and
    // the two category folders have to be there before the table loads.
    registry.Set(g_strKeyDirectories, L"PresetBitmapThumbnailDir", Win(preset.Native("")).TrimRight(L"\\/"));
    CString root;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"UserBitmapThumbnailDir", root, TRUE));
    std::filesystem::create_directories(std::filesystem::path(VnToNativePath(root.GetString())) / "Mine");
    CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
    table.Load();
    // One category comes from Woods below the preset folder and one from Mine below the user's
    // folder. Both tools are then pointed at category 1, the one that gets the picture later.
    ASSERT_EQ(table.GetCount(), 2);
    table.SetCurrentFillCategory(1);
    table.SetCurrentTransparencyCategory(1);

    CPolyCurveDo* pRect = PlaceRect();
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    const std::string before = ArchiveForm();
    const int steps = UndoCount();
    // A kind of -1 leaves that tool out. The fill kind is applied only while the fill tool is
    // current, so the lambda returns to that tool after using the transparency tool, ready for the
    // next call.
    auto pick = [&](int fillKind, int transKind) {
        if (auto* pFill = dynamic_cast<CFillMt*>(view->GetTool()); pFill != nullptr && fillKind >= 0)
            pFill->PickKind(fillKind);
        if (transKind >= 0) {
            view->SetToolByClass(RUNTIME_CLASS(CTransMt));
            if (auto* pTrans = dynamic_cast<CTransMt*>(view->GetTool()))
                pTrans->PickKind(transKind);
            view->SetToolByClass(RUNTIME_CLASS(CFillMt));
        }
    };
    pick(CFillMt::KindBitmap, CTransMt::KindBitmap);
    // The lambda also switched tools twice, so the unchanged count shows that changing tools
    // records nothing either.
    EXPECT_EQ(UndoCount(), steps) << "an empty category gives nothing";
    EXPECT_EQ(ArchiveForm(), before);

    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = new QuarnGDI::CLtBitmap(8, 8, 24);
    // SetARGB reads 8 by 8 pixels, so the buffer must hold 64 values. The top byte FF makes each
    // of them opaque.
    std::vector<DWORD> pixels(64, 0xFF336699u);
    picture->SetARGB(8, 8, pixels.data(), false);
    TestSupport::TempFolder sources;
    // No wood.png is written by the test; the pixels come from the picture passed along with the
    // path.
    ASSERT_TRUE(table.AddBitmap(Win(sources.Native("wood.png")), 1, *picture));
    table.Rescan(1);
    ASSERT_EQ(table.GetBitmapCount(1), 1);

    pick(CFillMt::KindBitmap, -1);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CFillBitmap*>(&pRect->GetFill(false, false)), nullptr);
    EXPECT_EQ(UndoCount(), steps + 1);
    pick(CFillMt::KindBitmap, -1);
    EXPECT_EQ(UndoCount(), steps + 1) << "the present kind records nothing";
    pick(-1, CTransMt::KindBitmap);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CTransparencyBitmap*>(&pRect->GetTransparency()), nullptr);
    EXPECT_EQ(UndoCount(), steps + 2);

    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    EXPECT_EQ(ArchiveForm(), before);
    // Both tables are single instances that outlive the test. They are emptied while the temporary
    // folders still exist, as those go when the locals are destroyed.
    table.Clear();
    CBitmapTableVn::Instance().RemoveAll();
}

// The context toolbar's colour buttons open the colour selector on the start
// key, the end key or the selected key; OK recolours that key as one step,
// Cancel changes nothing.
TEST_F(FillToolTest, TheColourButtonsRecolourTheirKeyThroughTheSelector)
{
    CPolyCurveDo* pRect = PlaceRect();
    auto linear = Laid<QuarnGDI::CFillLinear>({ CPoint(150000, 200000), CPoint(280000, 200000) });
    // The gradient's own keys are removed first; otherwise the three added ones would join them
    // and the indices 0, 1 and 2 used below would not match.
    linear->Clear();
    linear->Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(255, 0, 0)), 0));
    linear->Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 255, 0)), 5000));
    linear->Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 0, 255)), 10000));
    pRect->SetFill(*linear, false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    ASSERT_NE(dynamic_cast<CLinearFillMt*>(Editor()), nullptr);
    const std::string before = ArchiveForm();
    const int steps = UndoCount();
    auto keyColour = [&](int key) {
        const auto& gradient = dynamic_cast<const QuarnGDI::CFillGradient&>(pRect->GetFill(false, false));
        return gradient.GetColourIntPairs()[key].GetColour()->GetRGB();
    };

    COLORREF shown = 0;
    QuarnUiGdi::CColourDlg::SetAnswer([&](QuarnUiGdi::CColourDlg& dialog) {
        shown = dialog.GetColour() != nullptr ? dialog.GetColour()->GetRGB() : 0;
        // A colour is set before cancelling, so the test shows that even a changed choice is
        // dropped, not just that an untouched dialog does nothing.
        dialog.SetColour(QuarnGDI::CRGBColour(RGB(10, 20, 30)));
        return IDCANCEL;
    });
    Command(ID_FILL_END);
    EXPECT_EQ(shown, RGB(0, 0, 255)) << "opened on the end key's colour";
    EXPECT_EQ(ArchiveForm(), before) << "Cancel changes nothing";
    EXPECT_EQ(UndoCount(), steps);

    struct Case {
        UINT command;
        int key;
    };
    for (const Case& c : { Case { ID_FILL_START, 0 }, Case { ID_FILL_END, 2 } }) {
        QuarnUiGdi::CColourDlg::SetAnswer([&](QuarnUiGdi::CColourDlg& dialog) {
            // The key index is mixed into blue, giving 30 for the start and 32 for the end, so a
            // colour that lands on the wrong key is noticed.
            dialog.SetColour(QuarnGDI::CRGBColour(RGB(10, 20, 30 + c.key)));
            return IDOK;
        });
        Command(c.command);
        EXPECT_EQ(keyColour(c.key), RGB(10, 20, 30 + c.key)) << c.command;
    }
    EXPECT_EQ(UndoCount(), steps + 2);
    // The stored answers refer to local variables of this test by reference, so the last one must
    // be cleared before those variables are gone.
    QuarnUiGdi::CColourDlg::SetAnswer({});
    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    EXPECT_EQ(ArchiveForm(), before);
}

// The context toolbar's colour buttons: Fill Colour shows a solid fill's
// colour and gives a picked colour to the selection; Fill Start shows the
// gradient's first key and a pick recolours it. Each pick is one step.
TEST_F(FillToolTest, TheColourButtonsShowTheirColourAndTakeAPickedOne)
{
    // The tools find the buttons on the main window.
    std::unique_ptr<CWinApp> pApp;
    // MFC keeps the main window on the current thread object. When the test program has none, an
    // application object is made and held until the end of the test.
    if (AfxGetThread() == nullptr)
        pApp = std::make_unique<CWinApp>(L"FillToolTest");
    CWinThread* pThread = AfxGetThread();
    ASSERT_NE(pThread, nullptr);
    CWnd* pMainBefore = pThread->m_pMainWnd;
    pThread->m_pMainWnd = frame;
    CWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 200, 30), frame, 4711));
    struct Button {
        UINT id;
        CColourToolbarFlyout flyout;
    } buttons[] = { { ID_FILL_COLOUR, {} }, { ID_FILL_START, {} } };
    for (Button& b : buttons)
        ASSERT_TRUE(b.flyout.Create(0, CRect(0, 0, 36, 22), &bar, b.id));
    auto update = [&](Button& b) {
        CCmdUI state;
        // The update is put together by hand as a toolbar would do it: the state names the command
        // and carries the flyout, and the handlers enable the button and give it its colour
        // through that. The FALSE keeps a command without a handler from being disabled.
        state.m_nID = b.id;
        state.m_pOther = &b.flyout;
        state.DoUpdate(view->GetTool(), FALSE);
        view->OnCmdMsg(b.id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return b.flyout.IsWindowEnabled() != FALSE;
    };
    // A pick reaches the tool as the frame's notification, through its view.
    frame->SetActiveView(view);
    auto pick = [&](Button& b, COLORREF colour) {
        b.flyout.Pick(QuarnGDI::CRGBColour(colour));
        Pump();
    };

    CPolyCurveDo* pRect = PlaceRect();
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    const std::string before = ArchiveForm();
    EXPECT_TRUE(update(buttons[0]));
    ASSERT_NE(buttons[0].flyout.GetColour(), nullptr);
    EXPECT_EQ(buttons[0].flyout.GetColour()->GetRGB(), RGB(200, 30, 30));
    pick(buttons[0], RGB(0, 120, 0));
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&pRect->GetFill(false, false));
    ASSERT_NE(pSolid, nullptr);
    ASSERT_NE(pSolid->GetColour(), nullptr);
    EXPECT_EQ(pSolid->GetColour()->GetRGB(), RGB(0, 120, 0));
    // The count is absolute here, so it also shows that placing, selecting and starting the tool
    // recorded nothing.
    EXPECT_EQ(UndoCount(), 1);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(ArchiveForm(), before);

    // A gradient: Fill Start shows and takes its first key.
    pRect->SetFill(*Laid<QuarnGDI::CFillLinear>({ CPoint(150000, 200000), CPoint(280000, 200000) }), false, true);
    SelectOnly(pRect);
    view->SetToolByClass(RUNTIME_CLASS(CFillMt));
    ASSERT_NE(dynamic_cast<CLinearFillMt*>(Editor()), nullptr);
    // Unlike a lambda with a deduced type, this one returns a reference to the present fill, so it
    // is called again for each check. The colour compared later is copied out before the pick.
    const auto& gradient = [&]() -> const QuarnGDI::CFillGradient& {
        return dynamic_cast<const QuarnGDI::CFillGradient&>(pRect->GetFill(false, false));
    };
    const COLORREF first = gradient().GetColourIntPairs()[0].GetColour()->GetRGB();
    EXPECT_TRUE(update(buttons[1]));
    ASSERT_NE(buttons[1].flyout.GetColour(), nullptr);
    EXPECT_EQ(buttons[1].flyout.GetColour()->GetRGB(), first);
    const int steps = UndoCount();
    pick(buttons[1], RGB(5, 6, 7));
    EXPECT_EQ(gradient().GetColourIntPairs()[0].GetColour()->GetRGB(), RGB(5, 6, 7));
    EXPECT_EQ(UndoCount(), steps + 1);

    // The windows go in order, the buttons before the bar that is their parent, and the thread
    // gets its former main window back so that nothing later finds this frame there.
    for (Button& b : buttons)
        b.flyout.DestroyWindow();
    bar.DestroyWindow();
    pThread->m_pMainWnd = pMainBefore;
}
