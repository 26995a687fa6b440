// The straight line, pencil and the line tools' shared base in a real view:
// hover codes over the selected line, new lines, extensions that close,
// strokes that redraw a stretch, angle steps, closing loops, corners, the
// smoothness refit and the pen's samples.
#include "LineToolFixture.h"

#include "model/defaults/ObjectDefaults.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "tools/PenTablet.h"
#include "tools/line/PaintbrushMt.h"
#include "tools/line/PencilMt.h"
#include "tools/line/StraightLineMt.h"

#include <QUI/SpinEditSlider.h>
#include <QUI/ToolBar.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>

#include <algorithm>

#include <cmath>
#include <vector>

using namespace LineToolTest;

namespace {

class LineToolsTest : public LineToolFixture
{
public:
    // The tablet is one shared instance, so a test that opened it would otherwise pass it on to
    // the next.
    void TearDown() override
    {
        CPenTablet::Instance().Close();
        LineToolFixture::TearDown();
    }

    // An open or closed line through the points, selected.
    CPolyCurveDo* Select(const std::vector<CPoint>& points, bool closed)
    {
        // Builds the line directly, not with a tool, so a test starts from exact nodes instead of
        // ones rounded to pixels.
        Q2DCurve curve;
        for (const CPoint& p : points)
            curve.AddLine(p);
        if (closed)
            curve.AddClose();
        Kernel::CPtr<CPolyCurveDo> line(new CPolyCurveDo(curve));
        doc->GetSpread(0)->AddObject(line.Get());
        Selection().SetSingle(line.Get(), 0);
        return line.Get();
    }
    // Null when the current tool is of another kind, which the tests use to check that a command
    // chose the right one.
    CLineMt* LineTool() const { return dynamic_cast<CLineMt*>(Tool()); }
    CPencilMt* Pencil() const { return dynamic_cast<CPencilMt*>(Tool()); }

    // LineA circle of points about the centre, back to its start.
    static std::vector<CPoint> Loop(const CPoint& centre, int radius, int steps)
    {
        // Gives steps + 1 points: the last angle is a full turn, so the path ends where it began.
        std::vector<CPoint> points;
        for (int i = 0; i <= steps; ++i) {
            const double a = 2 * 3.14159265358979 * i / steps;
            points.emplace_back(centre.x + int(radius * std::cos(a)), centre.y + int(radius * std::sin(a)));
        }
        return points;
    }
};

// At 72000 units to the inch these are (2, 2), (5, 2) and (5, 5): two three-inch legs with a right
// angle at LineB.
const CPoint LineA(144000, 144000), LineB(360000, 144000), LineC(360000, 360000);

} // namespace

TEST_F(LineToolsTest, HoverOverTheSelectedLineTellsWhatAPressDoes)
{
    struct Case {
        const char* what;
        bool closed;
        CPoint at;
        int code;
        int end;
    };
    // The on-path point is the middle of the first leg, (144000 + 360000) / 2 = 252000, far from
    // both nodes. The end is 0 for the first node and 1 for the last; a hit on the path also
    // reports 0, so the end means something only together with the code.
    const Case cases[] = {
        { "open line, first node", false, LineA, CLineMt::HitTargetEnd, 0 },
        { "open line, last node", false, LineC, CLineMt::HitTargetEnd, 1 },
        { "open line, on its path", false, CPoint(252000, 144000), CLineMt::HitOnTarget, 0 },
        { "open line, away from it", false, CPoint(200000, 300000), CBaseMt::HitNothing, -1 },
        { "closed line, its start is no free end", true, LineA, CLineMt::HitOnTarget, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView();
        Select({ LineA, LineB, LineC }, c.closed);
        Command(ID_LINE_FLYOUT);
        ASSERT_NE(LineTool(), nullptr);
        // No button flag, so this is a hover and not a drag.
        MoveTo(c.at, 0);
        EXPECT_EQ(LineTool()->GetHitCode(), c.code);
        EXPECT_EQ(LineTool()->GetHitEnd(), c.end);
    }
}

TEST_F(LineToolsTest, StraightLinesAreNewLinesInSnappedSteps)
{
    struct Case {
        const char* what;
        CPoint to;
        UINT flags;
        int objects;
        bool snapped;
    };
    // The two drags share their end point, so Shift alone accounts for the different angle. The
    // third case drags from LineA to itself.
    const Case cases[] = {
        { "a drag makes a line", CPoint(400000, 220000), 0, 1, false },
        { "Shift keeps it at 15-degree steps", CPoint(400000, 220000), MK_SHIFT, 1, true },
        { "a click makes nothing", LineA, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView();
        Command(ID_LINE_FLYOUT);
        auto* pTool = dynamic_cast<CStraightLineMt*>(Tool());
        ASSERT_NE(pTool, nullptr);
        Drag(LineA, c.to, c.flags);
        EXPECT_EQ(ObjectCount(), c.objects);
        // There is no line to measure after a click.
        if (c.objects == 0)
            continue;
        EXPECT_EQ(UndoText(), CString("Create Line"));
        ASSERT_NE(Curve(), nullptr);
        ASSERT_EQ(Curve()->GetPointCount(), 2);
        const CPoint start = Curve()->GetPoint(0), end = Curve()->GetPoint(1);
        // Hundredths of a degree, with y turned round because it grows downwards. The free drag
        // goes 256000 right and 76000 down, about -1653.
        const double angle = std::atan2(double(start.y - end.y), double(end.x - start.x)) * 18000 / 3.14159265358979;
        // Adding a full turn keeps fmod's result positive: -1653 becomes 34347, which leaves 1347,
        // well off a step. A snapped -1500 becomes 34500 and leaves 0.
        const double step = std::fmod(angle + 36000, 1500);
        // The end points are whole units, so the measured angle may miss its step slightly on
        // either side: a remainder near 1500 counts as well as one near 0. The tool's own angle
        // has to be an exact multiple.
        if (c.snapped) {
            EXPECT_TRUE(step < 20 || step > 1480) << angle;
            EXPECT_EQ(pTool->GetAngle() % 1500, 0u);
        } else {
            EXPECT_FALSE(step < 20 || step > 1480) << angle;
        }
    }
}

TEST_F(LineToolsTest, AStraightLineEndingOnTheOtherEndClosesAndHandsOver)
{
    Select({ LineA, LineB, LineC }, false);
    Command(ID_LINE_FLYOUT);
    // Starts at the free last node and ends on the first, so the new segment extends the line and
    // closes it at once.
    Drag(LineC, LineA);
    ASSERT_NE(Curve(), nullptr);
    EXPECT_TRUE(Curve()->IsClosed());
    EXPECT_EQ(UndoText(), CString("Append Line"));
    // Once the line is closed, the straight-line tool is no longer the current one.
    EXPECT_EQ(dynamic_cast<CStraightLineMt*>(Tool()), nullptr);
}

TEST_F(LineToolsTest, AStrokeWithBothEndsOnTheLineReplacesTheStretch)
{
    Select({ LineA, LineB, LineC }, false);
    Command(ID_LINE_FLYOUT);
    // From the first segment across to the second.
    Drag(CPoint(216000, 144000), CPoint(360000, 288000));
    // The stroke starts a third of the way along the first leg and ends two thirds of the way down
    // the second, so both ends lie on the path and neither on a node.
    EXPECT_EQ(UndoText(), CString("Insert Line"));
    EXPECT_EQ(ObjectCount(), 1);
    ASSERT_NE(Curve(), nullptr);
    // LineA, the two ends of the new piece, LineC: the corner at LineB is gone.
    ASSERT_EQ(Curve()->GetPointCount(), 4);
    // The outer nodes must be untouched to the unit. The two new ones are not compared exactly,
    // since mouse input reaches the line through whole pixels.
    EXPECT_EQ(Curve()->GetPoint(0), LineA);
    EXPECT_EQ(Curve()->GetPoint(3), LineC);
    for (INT_PTR i = 0; i < 4; ++i)
        EXPECT_NE(Curve()->GetPoint(i), LineB);
}

TEST_F(LineToolsTest, PencilLoopsCloseAndCtrlKeepsACorner)
{
    Command(ID_TOOL_PENCIL);
    ASSERT_NE(Pencil(), nullptr);
    // Twenty-five points, the last on the first, so the release lands where the stroke began.
    DragThrough(Loop(CPoint(300000, 250000), 100000, 24));
    EXPECT_EQ(UndoText(), CString("Create Line"));
    ASSERT_NE(Curve(), nullptr);
    EXPECT_TRUE(Curve()->IsClosed());

    // Right along a wavy path, then with Ctrl straight down: a sharp node.
    auto sharpInside = [&] {
        // Leaves out the first and last points, which are ends and not corners, and skips control
        // points, which sit in the same list as the nodes. Without a curve the answer is false.
        const Q2DCurve* pCurve = Curve();
        for (INT_PTR i = 1; pCurve != nullptr && i + 1 < pCurve->GetPointCount(); ++i)
            if (pCurve->IsOnCurve(i) && pCurve->GetPointMoveType(i) == Q2DNK_SHARP)
                return true;
        return false;
    };
    // Both rounds draw the same turn of about 90 degrees, so a sharp node can come only from Ctrl.
    for (const bool ctrl : { false, true }) {
        SCOPED_TRACE(ctrl ? "with Ctrl" : "without Ctrl");
        MakeView();
        Command(ID_TOOL_PENCIL);
        Press(CPoint(100000, 100000));
        for (int i = 1; i <= 12; ++i)
            MoveTo(CPoint(100000 + i * 20000, 100000 + (i % 2) * 3000));
        if (ctrl) {
            // Ctrl goes down in mid-stroke with the button held. The key alone has to start the
            // straight segment, before any further mouse move.
            SetKey(VK_CONTROL, true);
            EXPECT_TRUE(Pencil()->IsStraightSegment());
        }
        // The wavy part ended at (340000, 100000); eight steps of -3000 and 30000 lead to (316000,
        // 340000), where the button is released.
        for (int i = 1; i <= 8; ++i)
            MoveTo(CPoint(340000 - i * 3000, 100000 + i * 30000), MK_LBUTTON | (ctrl ? MK_CONTROL : 0));
        Release(CPoint(316000, 340000), ctrl ? MK_CONTROL : 0);
        // Let go only after the release, so the stroke ends with Ctrl still held.
        SetKey(VK_CONTROL, false);
        ASSERT_NE(Curve(), nullptr);
        EXPECT_EQ(sharpInside(), ctrl);
    }
}

TEST_F(LineToolsTest, TheSmoothnessRefitsTheLastStrokeOnlyUntilAnotherEdit)
{
    // Set before drawing, so that the first fit is a fine one and a coarser refit has nodes to
    // remove.
    CPreferences::Tools().SetFreehandSmoothness(5);
    Command(ID_TOOL_PENCIL);
    std::vector<CPoint> wave;
    // Pixel steps along a gentle wave: the fine fit follows the pixels.
    for (int i = 0; i <= 80; ++i)
        wave.emplace_back(60000 + i * 6000, 250000 + int(40000 * std::sin(i * 0.25)));
    DragThrough(wave);
    ASSERT_NE(Curve(), nullptr);
    // Selected again (the program selects new lines by its preference), the
    // line is the tool's target once more.
    view->SelectObject(Line(), 0, true);
    // Taken before the refit, to show that it lowers the node count while the number of undo steps
    // stays the same.
    const INT_PTR fine = Curve()->GetOnCurveCount();
    const int steps = UndoCount();
    // The fraction shows that the preference is stored as a whole number, 95.
    Pencil()->OnSmoothnessChanged(95.4);
    EXPECT_EQ(CPreferences::Tools().GetFreehandSmoothness(), 95);
    EXPECT_LT(Curve()->GetOnCurveCount(), fine);
    EXPECT_EQ(UndoCount(), steps);
    // One undo removes the line altogether, so the refit belongs to the stroke's own step.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(ObjectCount(), 0);
    Command(ID_EDIT_REDO);

    // Another tool edits the line: the slider leaves it alone.
    const INT_PTR before = Curve()->GetOnCurveCount();
    Command(ID_TOOL_POINTER);
    // Makes the line the sole selection, so that the arrow key edits it.
    Selection().SetSingle(Selection().GetItem(0), 0);
    Key(VK_RIGHT);
    Command(ID_TOOL_PENCIL);
    // The line still has its coarse fit from 95, so a refit at 5 would show as a change in the
    // node count.
    Pencil()->OnSmoothnessChanged(5);
    EXPECT_EQ(Curve()->GetOnCurveCount(), before);
}

// The context toolbar's smoothness sliders reach their tools through the
// bar's update and the frame's command routing: the update shows the tool's
// preference, a move refits the last stroke without an undo step; the brush
// slider is off while the selected brushes disagree.
TEST_F(LineToolsTest, TheSmoothnessSlidersFollowAndChangeTheirTools)
{
    // Gives new brush lines a stroke style, which the paintbrush round below needs.
    doc->GetObjectDefaults().SetBrushLineStyle(QuarnGDI::CLineStyleStroke(2880), QuarnGDI::CLineStyle::MaskAll);
    // The frame routes commands and updates through its active view, and so to the current tool.
    frame->SetActiveView(view);
    QUIToolBar bar;
    ASSERT_TRUE(bar.CreateBar(frame, 59500, L"Context", WS_CHILD | WS_VISIBLE | CBRS_TOP, nullptr, 0));
    // The bar as the main frame fills it for the tool: the slider over its button.
    auto sliderFor = [&](UINT id, QUISpinEditSlider& slider) {
        // The window is created on the first call only; a later call with the same slider just
        // places it again. It has the button's id.
        bar.SetButtonIds(&id, 1);
        if (slider.GetSafeHwnd() == nullptr) {
            EXPECT_TRUE(slider.Create(WS_CHILD, CRect(0, 0, 150, 22), &bar, id));
        }
        EXPECT_TRUE(bar.SetControlButton(id, &slider, 150));
    };
    struct Case {
        UINT tool, slider;
        int (CToolPrefs::*get)() const;
        void (CToolPrefs::*set)(int);
    };
    // The member pointers let one body test both tools, each with its own preference and slider.
    for (const Case& c : { Case { ID_TOOL_PENCIL, IDC_FREEHAND_SMOOTHNESS, &CToolPrefs::GetFreehandSmoothness,
                                  &CToolPrefs::SetFreehandSmoothness },
                           Case { ID_TOOL_PAINTBRUSH, IDC_PAINTBRUSH_SMOOTHNESS, &CToolPrefs::GetPaintbrushSmoothness,
                                  &CToolPrefs::SetPaintbrushSmoothness } }) {
        SCOPED_TRACE(c.slider);
        CToolPrefs& preferences = CPreferences::Tools();
        (preferences.*c.set)(5);
        Command(c.tool);
        const std::vector<UINT>& ids = Tool()->GetContextToolbarIds();
        EXPECT_NE(std::find(ids.begin(), ids.end(), c.slider), ids.end());
        QUISpinEditSlider slider;
        sliderFor(c.slider, slider);
        // Called directly, since no idle loop runs here. TRUE disables controls that nobody
        // handles, so an enabled slider shows that the update reached the tool.
        bar.OnUpdateCmdUI(frame, TRUE);
        EXPECT_TRUE(slider.IsWindowEnabled());
        EXPECT_DOUBLE_EQ(slider.GetValue(), 5.0);

        std::vector<CPoint> wave;
        for (int i = 0; i <= 80; ++i)
            wave.emplace_back(60000 + i * 6000, 250000 + int(40000 * std::sin(i * 0.25)));
        DragThrough(wave);
        ASSERT_NE(Curve(), nullptr);
        // A refit needs the stroke as the tool's target, and a new line may have been left
        // unselected.
        view->SelectObject(Line(), 0, true);
        const INT_PTR fine = Curve()->GetOnCurveCount();
        const int steps = UndoCount();
        // Moves to 95 hundredths of the slider's travel, which has to arrive in the preference as
        // 95.
        slider.OnSliderMoved(QUISpinEditSlider::kSliderSteps * 95 / 100);
        Pump();
        EXPECT_EQ((preferences.*c.get)(), 95);
        EXPECT_LT(Curve()->GetOnCurveCount(), fine);
        EXPECT_EQ(UndoCount(), steps);
        (preferences.*c.set)(40);
        // The preference was changed behind the slider's back; this update alone has to bring the
        // new value over.
        bar.OnUpdateCmdUI(frame, TRUE);
        EXPECT_DOUBLE_EQ(slider.GetValue(), 40.0);
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ObjectCount(), 0);
        // The bar lets go of the slider before its window is destroyed, as the slider lives only
        // for this round of the loop.
        bar.SetButtonIds(nullptr, 0);
        slider.DestroyWindow();
    }

    // Two brush strokes of different colours selected: the brush slider is off.
    QUISpinEditSlider slider;
    sliderFor(IDC_PAINTBRUSH_SMOOTHNESS, slider);
    CBaseDoVector strokes;
    for (COLORREF colour : { RGB(255, 0, 0), RGB(0, 0, 255) }) {
        // The curve may stay empty, as only the styles matter here. Width and style are the same
        // for both lines; the colour is the one difference.
        Kernel::CPtr<CPolyCurveDo> line(new CPolyCurveDo(Q2DCurve()));
        line->SetLineStyle(QuarnGDI::CLineStyleStroke(2880), QuarnGDI::CLineStyle::MaskAll);
        line->SetLineFill(QuarnGDI::CFillSolid(colour));
        doc->GetSpread(0)->AddObject(line.Get());
        strokes.push_back(CBaseDoPtr(line.Get()));
    }
    view->SetSelection(strokes, 0, true);
    bar.OnUpdateCmdUI(frame, TRUE);
    EXPECT_FALSE(slider.IsWindowEnabled());
    // With equal colours the selected brushes agree again, and the next update has to turn the
    // slider back on.
    strokes[1]->SetLineFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)));
    bar.OnUpdateCmdUI(frame, TRUE);
    EXPECT_TRUE(slider.IsWindowEnabled());
    bar.SetButtonIds(nullptr, 0);
    slider.DestroyWindow();
    bar.DestroyWindow();
}

// Over the view the paintbrush shows circles of its brush's narrowest and
// widest width at the pointer and takes them off as the pointer moves on;
// without a default brush it shows nothing and its feedback stays off.
TEST_F(LineToolsTest, TheBrushCursorCirclesTheBrushWidthsAtThePointer)
{
    // One inch wide. The range of 1.0 down to 0.5 makes the widest radius 36000 units and the
    // narrowest 18000.
    QuarnGDI::CLineStyleStroke brush(72000);
    const double upper = 1.0, lower = 0.5;
    brush.GetStroke().GetPressure().SetPressureRange(&upper, &lower);
    doc->GetObjectDefaults().SetBrushLineStyle(brush, QuarnGDI::CLineStyle::MaskAll);
    Command(ID_TOOL_PAINTBRUSH);
    auto* pBrush = dynamic_cast<CPaintbrushMt*>(Tool());
    ASSERT_NE(pBrush, nullptr);
    // Finishes any pending paint first, so that it can't cover the circles before their pixels are
    // read.
    view->UpdateWindow();
    const CPoint first = Window(CPoint(200000, 200000)), second = Window(CPoint(500000, 380000));
    MoveTo(CPoint(200000, 200000), 0);
    ASSERT_TRUE(pBrush->IsFeedbackShowing());
    // An inch across is about 70 pixels here: radii of about 35 and 17.
    const double scale = view->m_ltWindowToLayout.GetInverse().GetM11();
    // The scale turns layout units into pixels, and adding 0.5 before floor rounds to the nearest
    // one.
    EXPECT_EQ(pBrush->GetOuterRadius(), static_cast<int>(std::floor(36000 * scale + 0.5)));
    EXPECT_EQ(pBrush->GetInnerRadius(), static_cast<int>(std::floor(18000 * scale + 0.5)));
    // Reads the screen at the circle's rightmost point, allowing a pixel either way for rounding.
    // Only the red byte is tested; GetPixel's failure value has 0xFF there, so a point outside the
    // window counts as not inked.
    auto inked = [&](const CPoint& at, int radius) {
        CClientDC dc(view);
        int dark = 0;
        for (int d = -1; d <= 1; ++d)
            dark += (dc.GetPixel(at.x + radius + d, at.y) & 0xFF) < 128 ? 1 : 0;
        return dark > 0;
    };
    EXPECT_TRUE(inked(first, pBrush->GetOuterRadius()));
    EXPECT_TRUE(inked(first, pBrush->GetInnerRadius()));
    MoveTo(CPoint(500000, 380000), 0);
    // Tested at the first place after the pointer has moved on, so a circle left behind would be
    // found.
    EXPECT_FALSE(inked(first, pBrush->GetOuterRadius())) << "the old circles go";
    EXPECT_TRUE(inked(second, pBrush->GetOuterRadius()));

    // No brush style among the defaults: nothing is drawn and nothing shows.
    Command(ID_TOOL_PENCIL);
    // Changed while the pencil is current, so the paintbrush meets the solid style when it is
    // chosen again.
    doc->GetObjectDefaults().SetBrushLineStyle(QuarnGDI::CLineStyleSolid(2000), QuarnGDI::CLineStyle::MaskAll);
    Command(ID_TOOL_PAINTBRUSH);
    // Repaints the whole client area, so no ink from the first half is left.
    view->InvalidateClient();
    view->UpdateWindow();
    MoveTo(CPoint(200000, 200000), 0);
    EXPECT_FALSE(Tool()->IsFeedbackShowing());
    EXPECT_FALSE(inked(first, pBrush->GetOuterRadius()));
}

TEST_F(LineToolsTest, APenStrokeRecordsOneSampleAPoint)
{
    CPenTablet& tablet = CPenTablet::Instance();
    tablet.Open(0, 1023, 20000, 15000, true);
    Command(ID_TOOL_PENCIL);
    const CPoint start(100000, 200000);
    // Queued before the mouse message it belongs to, so that the packet is waiting when the tool
    // handles the message. Its position is the tablet's own and need not match the mouse.
    tablet.Queue({ 0, 1, start, 100, true, true });
    Press(start);
    for (int i = 1; i <= 6; ++i) {
        tablet.Queue({ 0, 1, CPoint(i * 100, 0), 100 + i * 100, true, true });
        MoveTo(start + CSize(i * 30000, i * 5000));
    }
    // Compared while the button is still down, because the samples are gone after the release. The
    // last packet's pressure is 100 + 6 * 100 = 700.
    EXPECT_EQ(Pencil()->GetPenSamples().size(), Pencil()->GetPoints().GetSize());
    EXPECT_EQ(Pencil()->GetPenSamples().back().pressure, 700);
    Release(start + CSize(180000, 30000));
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_TRUE(Pencil()->GetPenSamples().empty());
}

TEST_F(LineToolsTest, PaintbrushStrokesGetAPressureCurveOnlyFromAMovingPen)
{
    doc->GetObjectDefaults().SetBrushLineStyle(QuarnGDI::CLineStyleStroke(2880), QuarnGDI::CLineStyle::MaskAll);
    // Null when there is no line, when its style is not a stroke, or when the stroke has no
    // pressure profile.
    auto strokePressure = [&]() -> const QuarnGDI::CPressureProfile* {
        auto* pStyle = Line() != nullptr ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(Line()->GetLineStyle()) : nullptr;
        return pStyle != nullptr ? pStyle->GetStroke().GetPressure().GetPressure() : nullptr;
    };
    struct Case {
        const char* what;
        bool pen;
        int samples;
        bool pressure;
    };
    const Case cases[] = {
        { "a mouse stroke", false, 0, false },
        { "a pen resting in one place", true, 1, false },
        { "a moving pen", true, 6, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView();
        // MakeView has just made a new document, so the style set before the loop no longer
        // applies.
        doc->GetObjectDefaults().SetBrushLineStyle(QuarnGDI::CLineStyleStroke(2880), QuarnGDI::CLineStyle::MaskAll);
        CPenTablet& tablet = CPenTablet::Instance();
        // Closes what an earlier case may have opened; the mouse case needs the tablet shut.
        tablet.Close();
        if (c.pen)
            tablet.Open(0, 1023, 20000, 15000, true);
        Command(ID_TOOL_PAINTBRUSH);
        const CPoint start(100000, 200000);
        // Queued in the mouse case too, where a closed tablet must give the stroke no pressure
        // curve.
        tablet.Queue({ 0, 1, CPoint(0, 0), 300, true, true });
        Press(start);
        for (int i = 1; i <= 6; ++i) {
            // With one sample the pen stays at 0 throughout. With six it moves to 400, 800 and so
            // on up to 2000, and the last packet repeats 2000. The pressure rises in both cases,
            // so only the movement differs.
            const int moved = i < c.samples ? i * 400 : (c.samples > 1 ? (c.samples - 1) * 400 : 0);
            tablet.Queue({ 0, 1, CPoint(moved, 0), 300 + i * 100, true, true });
            MoveTo(start + CSize(i * 30000, i * 5000));
        }
        Release(start + CSize(180000, 30000));
        ASSERT_EQ(ObjectCount(), 1);
        // Makes sure that a null pressure below means a stroke without a curve and not a line of
        // another style.
        ASSERT_NE(dynamic_cast<const QuarnGDI::CLineStyleStroke*>(Line()->GetLineStyle()), nullptr);
        EXPECT_EQ(strokePressure() != nullptr, c.pressure);
    }
}

TEST_F(LineToolsTest, EveryStrokeIsOneStepBackAndForth)
{
    // Two clicks of the pen make one line, and choosing the next tool ends it.
    Command(ID_TOOL_PEN);
    Click(LineA);
    Click(LineB);
    Command(ID_TOOL_PENCIL);
    DragThrough(Loop(CPoint(300000, 300000), 60000, 12));
    Command(ID_LINE_FLYOUT);
    Drag(CPoint(100000, 400000), CPoint(400000, 380000), MK_SHIFT);
    ASSERT_EQ(ObjectCount(), 3);
    // Three undos have to empty the spread. Had the pen's two clicks been separate steps,
    // something would still be there.
    for (int i = 0; i < 3; ++i)
        Command(ID_EDIT_UNDO);
    EXPECT_EQ(ObjectCount(), 0);
    // Redo has to bring back all three lines, again at one step for each.
    for (int i = 0; i < 3; ++i)
        Command(ID_EDIT_REDO);
    EXPECT_EQ(ObjectCount(), 3);
}
