// The Pressure pane and its curve window driven by mouse and key input: the
// profile edited node by node and line by line, applied to the selected
// brush strokes as one step or to the defaults; the stored profiles added,
// chosen and deleted.
#include "../../commands/RunningProgram.h"

#include "Vectrine/BrushesRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/tables/brushes/PressureProfileTable.h"
#include "studio/brushes/PressurePane.h"
#include "studio/frame/StudioManager.h"

#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/PressureProfile.h>
#include <QuarnGDI/lines/Stroke_Pressure.h>

#include <user/Window.h>

#include <QImage>
#include <QWidget>

#include <vector>

namespace {

// Packs a client point the way mouse messages carry it, x in the low word and y in the high word.
// Going through short keeps a negative coordinate as its 16-bit pattern: x = -1 becomes 0xFFFF in
// the low word and leaves y untouched.
LPARAM CurveAt(CPoint point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

} // namespace

// Drives the real pane by messages and reads results back from three places: the curve window, the
// document's brush defaults and a placed object's line. The defaults are reset to a known stroke
// before each test, so an edit made with nothing selected can be told from the starting state.
class Pressure : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PRESSURE_PROFILES }; }

    // The base class must run first, because doc and view come from it. A fatal assertion here
    // ends SetUp, and the test body is then skipped rather than run with a null pane.
    void SetUp() override
    {
        RunningProgram::SetUp();
        CStudioManager* pStudio = GetStudioManager();
        ASSERT_NE(pStudio, nullptr);
        pane = dynamic_cast<PressurePane*>(pStudio->GetPane(StudioPressure));
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(pane->GetSafeHwnd(), nullptr);
        pane->SetActiveView(doc, view);
        // Curve positions in these tests pass through whole pixels, so the window size decides how
        // far a node can land from the requested value. The tolerances of 0.01 and 0.02 belong to
        // this size.
        pane->MoveWindow(0, 0, 250, 220);
        // The defaults draw with a brush stroke of flat pressure.
        QuarnGDI::CLineStyleStroke flat(2000);
        doc->GetObjectDefaults().SetBrushLineStyle(flat, 0xFFFFFFFF);
        // Comes after the defaults are set: with nothing selected the pane shows what the defaults
        // hold at this moment.
        pane->ShowFromSelection();
        PumpMessages(theApp);
    }

    CPressureProfileWnd& Curve() const { return pane->GetCurveWnd(); }

    // A press at one point, moves to the others, the release at the last.
    void Drag(std::initializer_list<CPoint> points) const
    {
        CPressureProfileWnd& curve = Curve();
        // The list must hold at least one point. The loop below starts at the first point again,
        // so a one-point list is a plain click: press, a move on the spot, release.
        const CPoint first = *points.begin();
        // A move without the button comes first, so the window sees the mouse hover over the spot
        // before the press, as with a real mouse.
        curve.SendMessage(WM_MOUSEMOVE, 0, CurveAt(first));
        curve.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CurveAt(first));
        CPoint last = first;
        for (const CPoint& point : points) {
            curve.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, CurveAt(point));
            last = point;
        }
        curve.SendMessage(WM_LBUTTONUP, 0, CurveAt(last));
        PumpMessages(theApp);
    }

    // Sends the key straight to the curve window, so delivery doesn't depend on the focus. The
    // pump afterwards lets posted work finish before the caller checks anything.
    void Key(UINT key) const
    {
        Curve().SendMessage(WM_KEYDOWN, key, 0);
        Curve().SendMessage(WM_KEYUP, key, 0);
        PumpMessages(theApp);
    }

    // Looks the defaults up again on each call, so a check sees the state after the latest edit.
    // The reference cast throws if the default brush line is no longer a stroke, which fails the
    // test instead of reading a wrong type.
    const QuarnGDI::CStroke_Pressure& DefaultPressure() const
    {
        return dynamic_cast<const QuarnGDI::CLineStyleStroke&>(doc->GetObjectDefaults().GetBrushLineStyle())
            .GetStroke()
            .GetPressure();
    }

    // A rectangle whose line is a brush stroke of the pressure.
    CPolyCurveDo* Stroked(const QuarnGDI::CStroke_Pressure& pressure) const
    {
        CPolyCurveDo* pObject = Place(CRect(1000, 1000, 30000, 20000));
        QuarnGDI::CLineStyleStroke style(1500);
        style.GetStroke().SetPressure(pressure);
        pObject->SetLineStyle(style, 0xFFFFFFFF);
        return pObject;
    }

    // Only for objects whose line is a brush stroke: the pointer cast gives null for another line
    // style, and the result is used at once.
    static const QuarnGDI::CStroke_Pressure& PressureOf(const CBaseDo* pObject)
    {
        return dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle())->GetStroke().GetPressure();
    }

    PressurePane* pane { nullptr };
};

TEST_F(Pressure, ClickingTheFlatLineInsertsANodeThatFollowsTheMouseAndIsApplied)
{
    ASSERT_FALSE(Curve().HasCurve());
    const int steps = doc->GetCmdStack().UndoSize();
    // With no curve the profile is drawn as a flat line at full pressure, so a point at y = 1.0
    // lies on it and the press hits the line.
    const CPoint on = Curve().ToPixels(Q2DDblPoint(0.5, 1.0));
    const CPoint to = Curve().ToPixels(Q2DDblPoint(0.5, 0.25));
    Drag({ on, to });
    // The two ends of the flat line at x = 0 and x = 1, plus the node inserted between them by the
    // press.
    ASSERT_EQ(Curve().GetNodes().size(), 3u);
    EXPECT_NEAR(Curve().GetNodes()[1].x, 0.5, 0.01);
    EXPECT_NEAR(Curve().GetNodes()[1].y, 0.25, 0.02);
    // Nothing selected: the defaults take it, and no step is made.
    ASSERT_NE(DefaultPressure().GetPressure(), nullptr);
    EXPECT_EQ(DefaultPressure().GetPressure()->GetNodeCount(), 3);
    EXPECT_NEAR(DefaultPressure().GetPressure()->GetValueAt(0.5), 0.25, 0.02);
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
}

TEST_F(Pressure, NodesKeepTheirPlaceInTheOrderAndTheEndsTheirX)
{
    QuarnGDI::CPressureProfile profile;
    profile.StartCurve(Q2DDblPoint(0, 0.5));
    profile.AddLine(Q2DDblPoint(0.3, 0.8));
    profile.AddLine(Q2DDblPoint(0.6, 0.4));
    profile.AddLine(Q2DDblPoint(1, 0.6));
    Curve().SetCurve(&profile);
    // The rows run one after another on the same curve, so each starts from what the last one
    // left. Row three parks node 1 at x = 0.6, level with node 2; row four then drags node 2
    // towards 0.1 and it can't leave 0.6, because node 1 now stands there.
    const struct {
        int node;
        Q2DDblPoint to;
        Q2DDblPoint expected;
    } cases[] = {
        { 0, { 0.4, 0.9 }, { 0.0, 0.9 } },   // the first node: only its y
        { 3, { 0.2, 0.1 }, { 1.0, 0.1 } },   // the last: the same
        { 1, { 0.9, 0.5 }, { 0.6, 0.5 } },   // past the next node: stops there
        { 2, { 0.1, 0.5 }, { 0.6, 0.5 } },   // past the previous: stops there
    };
    for (const auto& c : cases) {
        // The start is taken from the node's current place, not from the profile, since earlier
        // rows have moved nodes.
        Drag({ Curve().ToPixels(Curve().GetNodes()[static_cast<size_t>(c.node)]), Curve().ToPixels(c.to) });
        const Q2DDblPoint node = Curve().GetNodes()[static_cast<size_t>(c.node)];
        EXPECT_NEAR(node.x, c.expected.x, 0.01) << c.node;
        EXPECT_NEAR(node.y, c.expected.y, 0.02) << c.node;
    }
    // The keys move the selected interior node within its neighbours; the
    // ends neither move sideways nor go.
    Curve().SetCurve(&profile);
    // The selection lasts only while the curve has the focus, as the end of this test shows, so
    // the focus is taken before a node is selected.
    Curve().SetFocus();
    Drag({ Curve().ToPixels(Curve().GetNodes()[1]) });
    ASSERT_EQ(Curve().GetSelectedNode(), 1);
    // Read after the press, because the press may shift the node by a pixel's rounding. The key
    // steps, 0.01 sideways and 0.05 upwards, are exact from here, hence the tight 1e-9.
    const Q2DDblPoint pressed = Curve().GetNodes()[1];
    Key(VK_RIGHT);
    EXPECT_NEAR(Curve().GetNodes()[1].x, pressed.x + 0.01, 1e-9);
    Key(VK_UP);
    EXPECT_NEAR(Curve().GetNodes()[1].y, pressed.y + 0.05, 1e-9);
    // Forty steps of 0.01 would carry the node 0.4 to the right, from about 0.31 to 0.71. It stops
    // at its neighbour's x of 0.6 after roughly 29 of them, and the rest change nothing.
    for (int i = 0; i < 40; ++i)
        Curve().SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_NEAR(Curve().GetNodes()[1].x, 0.6, 1e-9);
    Key(VK_DELETE);
    EXPECT_EQ(Curve().GetNodes().size(), 3u);
    EXPECT_EQ(DefaultPressure().GetPressure()->GetNodeCount(), 3);
    Drag({ Curve().ToPixels(Curve().GetNodes()[0]) });
    ASSERT_EQ(Curve().GetSelectedNode(), 0);
    // Both keys go to the first node, which may neither be removed nor leave x = 0, so the three
    // nodes left by the earlier deletion remain.
    Key(VK_DELETE);
    Key(VK_LEFT);
    EXPECT_EQ(Curve().GetNodes().size(), 3u);
    EXPECT_DOUBLE_EQ(Curve().GetNodes()[0].x, 0.0);
    // Losing the focus loses the selection.
    view->SetFocus();
    PumpMessages(theApp);
    EXPECT_EQ(Curve().GetSelectedNode(), -1);
}

TEST_F(Pressure, TheRangeLinesStopAtEachOther)
{
    // A curve at half pressure, away from both lines (the flat one lies on
    // the upper line, and the curve is taken before a line).
    QuarnGDI::CPressureProfile half;
    half.StartCurve(Q2DDblPoint(0, 0.5));
    half.AddLine(Q2DDblPoint(1, 0.5));
    Curve().SetCurve(&half);
    // The upper limit is the first argument. The upper line is dragged from 0.8 to 0.05 and must
    // stop at the lower one, 0.2.
    Curve().SetRange(0.8, 0.2);
    Drag({ CPoint(50, Curve().LineY(0.8)), CPoint(50, Curve().LineY(0.05)) });
    EXPECT_NEAR(Curve().GetUpper(), 0.2, 1e-9);
    EXPECT_NEAR(DefaultPressure().GetUpper(), 0.2, 1e-9);
    Curve().SetRange(0.8, 0.2);
    // The mirror case: the lower line aims at 0.95 and is held at the upper one, 0.8. The stops
    // are exact values, not pixel positions, so they are compared to 1e-9.
    Drag({ CPoint(50, Curve().LineY(0.2)), CPoint(50, Curve().LineY(0.95)) });
    EXPECT_NEAR(Curve().GetLower(), 0.8, 1e-9);
    // Both at the top: the lower one is taken, and the curve is not.
    Curve().SetCurve(nullptr);
    // When both lines lie at 1.0, only the lower one has room to move. Were the upper one picked,
    // the lower would hold it in place and neither could be dragged apart.
    Curve().SetRange(1.0, 1.0);
    Drag({ CPoint(50, Curve().LineY(1.0)), CPoint(50, Curve().LineY(0.5)) });
    EXPECT_NEAR(Curve().GetUpper(), 1.0, 1e-9);
    EXPECT_NEAR(Curve().GetLower(), 0.5, 0.02);
    EXPECT_FALSE(Curve().HasCurve());
}

TEST_F(Pressure, EditsOfASelectionAreOnePressureEditKeepingRangeAndScales)
{
    QuarnGDI::CStroke_Pressure pressure;
    QuarnGDI::CPressureProfile dip;
    dip.StartCurve(Q2DDblPoint(0, 1));
    dip.AddLine(Q2DDblPoint(0.5, 0.2));
    dip.AddLine(Q2DDblPoint(1, 1));
    pressure.SetPressure(&dip);
    const double upper = 0.9, lower = 0.1;
    // The range is passed by pointer, upper first, so both values need to be named variables.
    pressure.SetPressureRange(&upper, &lower);
    pressure.m_widthScale = 0.7;
    pressure.m_opacityScale = 0.3;
    CPolyCurveDo* pObject = Stroked(pressure);
    Select({ pObject });
    pane->ShowFromSelection();
    CString width, opacity;
    // The edits show the scales as whole percentages: 0.7 reads 70 and 0.3 reads 30.
    pane->GetWidthEdit().GetWindowText(width);
    pane->GetOpacityEdit().GetWindowText(opacity);
    EXPECT_EQ(width, L"70");
    EXPECT_EQ(opacity, L"30");
    EXPECT_EQ(Curve().GetNodes().size(), 3u);

    // Counted after the object is placed and selected, so that only the reset can add to it.
    const int steps = doc->GetCmdStack().UndoSize();
    // The same message a click on the button sends to its parent: control id and notification in
    // wParam, the button's handle in lParam.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESSURE_RESET, BN_CLICKED),
                      reinterpret_cast<LPARAM>(pane->GetResetButton().GetSafeHwnd()));
    PumpMessages(theApp);
    // A reset removes the profile altogether; a null profile stands for flat pressure. The range
    // and the two scales belong to the stroke and must come through unchanged.
    EXPECT_EQ(PressureOf(pObject).GetPressure(), nullptr);
    EXPECT_NEAR(PressureOf(pObject).GetUpper(), 0.9, 1e-9);
    EXPECT_NEAR(PressureOf(pObject).GetLower(), 0.1, 1e-9);
    EXPECT_NEAR(PressureOf(pObject).m_widthScale, 0.7, 1e-9);
    EXPECT_NEAR(PressureOf(pObject).m_opacityScale, 0.3, 1e-9);
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    EXPECT_EQ(UndoText(), L"Pressure Edit");
    doc->GetCmdStack().Undo();
    ASSERT_NE(PressureOf(pObject).GetPressure(), nullptr);

    // A selection without brush strokes shows 100 % and is left alone.
    CPolyCurveDo* pPlain = Place(CRect(0, 0, 5000, 5000));
    Select({ pPlain });
    pane->ShowFromSelection();
    pane->GetWidthEdit().GetWindowText(width);
    EXPECT_EQ(width, L"100");
    EXPECT_FALSE(Curve().HasCurve());
    pane->ApplyPressure();
    // The undo above took the count back to its starting value, so equality here means that
    // applying to a plain line added no step.
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
}

TEST_F(Pressure, StoredProfilesAreAddedChosenAndDeleted)
{
    PressureProfileTable& table = PressureProfileTable::Instance();
    // The table is a single shared instance, so leftovers from elsewhere would upset the counts
    // below. It is emptied directly, which is why the combo has to be refilled by hand.
    while (table.GetCount() > 0)
        table.Remove(0, true);
    pane->GetProfileCombo().Refill();
    // 2003 is greyed while nothing is stored.
    HMENU hMenu = pane->GetContextMenu();
    ASSERT_NE(hMenu, nullptr);
    EXPECT_NE(::GetMenuState(hMenu, ID_PRESSURE_MANAGE_PROFILES, MF_BYCOMMAND) & MF_GRAYED, 0u);
    ::DestroyMenu(hMenu);

    // No curve: the flat profile is stored.
    pane->SendMessage(WM_COMMAND, ID_PRESSURE_ADD_PROFILE);
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_DOUBLE_EQ(table.GetAt(0)->GetValueAt(0.5), 1.0);
    Drag({ Curve().ToPixels(Q2DDblPoint(0.5, 1.0)), Curve().ToPixels(Q2DDblPoint(0.5, 0.0)) });
    // The same curve is added twice on purpose: equal profiles are kept as separate entries,
    // giving three with the flat one, and the combo selects the newest, index 2.
    pane->SendMessage(WM_COMMAND, ID_PRESSURE_ADD_PROFILE);
    pane->SendMessage(WM_COMMAND, ID_PRESSURE_ADD_PROFILE);
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_EQ(pane->GetProfileCombo().GetCurSel(), 2);

    // Choosing the flat one applies it at once.
    pane->GetProfileCombo().SetCurSel(0);
    // Setting the selection from code sends no notification, so the change a user would cause is
    // sent explicitly.
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESSURE_PROFILES, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(pane->GetProfileCombo().GetSafeHwnd()));
    ASSERT_NE(DefaultPressure().GetPressure(), nullptr);
    EXPECT_DOUBLE_EQ(DefaultPressure().GetPressure()->GetValueAt(0.5), 1.0);

    // The manager: deleting the last item selects the new last; deleting
    // the only one disables Delete; the combo then lists what remains.
    std::vector<int> selections;
    bool deleteEnabled = true;
    // The answer runs while the menu command below is still being handled, so the locals it
    // captures by reference are alive. Selections are recorded here because the list is gone once
    // the dialog closes.
    CAnsweredDialog::SetAnswer(IDD_PRESSURE_PROFILES, [&](CDialog& d) {
        auto& dialog = static_cast<CPressureProfileManagerDlg&>(d);
        selections.push_back(dialog.GetList().GetCurSel());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESSURE_PROFILE_DELETE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_PRESSURE_PROFILE_DELETE)->GetSafeHwnd()));
        selections.push_back(dialog.GetList().GetCurSel());
        // Leaves by Cancel although an entry was deleted: the table still drops to two, so a
        // deletion takes effect at once and is not taken back.
        return IDCANCEL;
    });
    pane->GetProfileCombo().SetCurSel(2);
    pane->SendMessage(WM_COMMAND, ID_PRESSURE_MANAGE_PROFILES);
    EXPECT_EQ(selections, (std::vector<int> { 2, 1 }));
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(pane->GetProfileCombo().GetCount(), 2);
    EXPECT_EQ(pane->GetProfileCombo().GetCurSel(), -1);
    while (table.GetCount() > 1)
        table.Remove(0, true);
    pane->GetProfileCombo().Refill();
    pane->GetProfileCombo().SetCurSel(0);
    CAnsweredDialog::SetAnswer(IDD_PRESSURE_PROFILES, [&](CDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESSURE_PROFILE_DELETE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_PRESSURE_PROFILE_DELETE)->GetSafeHwnd()));
        // Must be read while the dialog is open; afterwards there is no button to ask.
        deleteEnabled = d.GetDlgItem(IDC_PRESSURE_PROFILE_DELETE)->IsWindowEnabled() != FALSE;
        return IDOK;
    });
    pane->SendMessage(WM_COMMAND, ID_PRESSURE_MANAGE_PROFILES);
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(pane->GetProfileCombo().GetCount(), 0);
}

// Writes a picture for a person to look at. It checks only that the pane has a widget and that the
// image could be saved, not what is drawn.
TEST_F(Pressure, PictureOfThePane)
{
    QuarnGDI::CPressureProfile swell;
    swell.StartCurve(Q2DDblPoint(0, 0.1));
    swell.AddLine(Q2DDblPoint(0.35, 0.9));
    swell.AddLine(Q2DDblPoint(1, 0.2));
    Curve().SetRange(0.9, 0.15);
    Curve().SetCurve(&swell);
    pane->ShowWindow(SW_SHOWNA);
    // Forces the pane and its child windows to paint now, so the grab doesn't catch them before
    // their first paint.
    pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(theApp);
    QWidget* pWidget = vn::user::WidgetOf(pane->GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    EXPECT_TRUE(pWidget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/pressure_pane.png")));
}
