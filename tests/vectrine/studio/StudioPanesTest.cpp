// The Line, Align, Transform and Navigator panes in the running program.
// Mouse, key and control messages go to the panes' own windows as a user's
// input would; what a pane asks for reaches the view's command targets as
// studio notifications (a probe target asked first may record them), and
// each change is checked on the document, with one Undo taking exactly that
// step away.
#include "../app/AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "commands/targets/BaseCt.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "dialogs/document/MoveToFrameDlg.h"
#include "Vectrine/CommandsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/StudioPanesRes.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "studio/frame/StudioManager.h"
#include "studio/lines/LinePane.h"
#include "studio/panes/AlignPane.h"
#include "studio/panes/NavigatorPane.h"
#include "studio/panes/TransformPane.h"
#include "view/VectrineView.h"
#include "tools/BaseMt.h"

#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/Chain.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the program once and gives each test a new document: SetUp closes those that are open,
// makes one and brings the Line pane up, and Show brings up the other panes. A test puts objects
// on the spread with Place, selects them through the view, works a control by messages to its
// window and then reads the object, the number of undo steps and the object again after Undo.
// Probe adds a command target to the view that notes what the pane sent and lets it go on to the
// real targets. The message box hook and its list of texts are shared by the suite, so tests that
// read the list empty it first.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;

// Texts of the message boxes in the order they came up.
std::vector<std::wstring> g_boxes;

// Answers each box with OK at once, so a refusal does not stop the test at a modal box. The text
// is kept for the test to read.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    // A wide string must not be built from a null pointer, so a box without text is stored as an
    // empty one.
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

// What a pane sent, as a command target received it; the probe passes every
// code on to the real targets.
struct Sent {
    // For StudioLineWeight the payload is the weight in document units; for a masked line style
    // the mask names the parts of the style to apply.
    UINT code { 0 };
    LPARAM payload { 0 };
    DWORD mask { 0 };
};

// Records only the notification codes in its message map; others pass by unseen. Tests that count
// entries in sent count these codes alone.
class CPaneProbeCt : public CBaseCt
{
public:
    std::vector<Sent> sent;

protected:
    BOOL OnNotifyCode(UINT, NMHDR* pNotify, LRESULT*)
    {
        sent.push_back({ pNotify->code, StudioPayload(pNotify), static_cast<DWORD>(StudioSecondWord(pNotify)) });
        // FALSE tells the ON_NOTIFY_EX routing that the message is not handled, so the real target
        // still receives it and the document changes.
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaneProbeCt, CBaseCt)
    ON_NOTIFY_EX(StudioApplyMaskedLineStyle, StudioNotifyId, &CPaneProbeCt::OnNotifyCode)
    ON_NOTIFY_EX(StudioLineWeight, StudioNotifyId, &CPaneProbeCt::OnNotifyCode)
    ON_NOTIFY_EX(StudioToggleBehindFill, StudioNotifyId, &CPaneProbeCt::OnNotifyCode)
    ON_NOTIFY_EX(StudioToggleScaleLine, StudioNotifyId, &CPaneProbeCt::OnNotifyCode)
END_MESSAGE_MAP()

LPARAM At(CPoint point)
{
    // The casts keep the low 16 bits of a negative coordinate: -1 becomes 0xFFFF, which the
    // receiver reads back as -1.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// Sends press and release without pumping, so a caller pumps when it needs posted work done.
void Click(CWnd& window, CPoint point)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(point));
    window.SendMessage(WM_LBUTTONUP, 0, At(point));
}

// A choice in a combo's list, as the user's click reports it.
void Choose(CComboBox& combo, int index)
{
    // SetCurSel does not notify the parent, so the message a user's choice would cause is sent
    // after it.
    combo.SetCurSel(index);
    combo.GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
                                   reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}

// Typed text, then the focus leaves the box (to the pane).
void TypeAndLeave(CEdit& box, const wchar_t* text)
{
    // The box must have the focus first; otherwise giving it to the parent takes it from nothing
    // and the typed value would not be applied.
    box.SetFocus();
    box.SetWindowText(text);
    box.GetParent()->SetFocus();
}

} // namespace

// The fixture object is new for each test, and with it the null probe, but the application and its
// panes live on. What a test changes on a pane itself can therefore still be there in the next
// one.
class StudioPanes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        // Set before the program starts, so that a message box during start-up is answered as
        // well.
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        PumpMessages(theApp);
        // Documents returns a list of its own, so closing a document does not disturb the loop
        // while the template's list shrinks.
        for (CVectrineDoc* pDoc : Documents()) {
            // An unmodified document gives no reason to ask about saving.
            pDoc->SetModifiedFlag(FALSE);
            pDoc->OnCloseDocument();
        }
        PumpMessages(theApp);
        Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        PumpMessages(theApp);
        // Exactly one must be open, since the document is taken from this list and the view from
        // whatever is active; with two they might not belong together.
        ASSERT_EQ(Documents().size(), 1u);
        doc = Documents().front();
        view = GetActiveVectrineView();
        ASSERT_NE(view, nullptr);
        // The steps of a test count from zero, and the stack gets room for the cases that record
        // several.
        doc->ClearCmdStack();
        doc->GetCmdStack().SetStackSize(50);
        m_pLine = Show<LinePane>(StudioLine, CSize(235, 150));
        ASSERT_NE(m_pLine, nullptr);
    }

    // The pane in front of its shed at the given size, following the view.
    template <class Pane>
    Pane* Show(StudioPaneIndex index, CSize size)
    {
        // A pane of another class gives null here, and callers assert on that before they use it.
        auto* pPane = dynamic_cast<Pane*>(GetStudioManager()->GetPane(index));
        if (pPane == nullptr)
            return nullptr;
        pPane->SetVisible(true, true, true);
        pPane->SetActiveView(doc, view);
        Frame()->RecalcLayout();
        PumpMessages(theApp);
        // The size is set after the frame's layout and its messages have run, since the layout may
        // size the pane too. Tests of positions depend on the given size.
        pPane->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        EXPECT_TRUE(pPane->IsWindowVisible());
        // Makes the pane read the document again at its new size before the test looks at it.
        doc->BroadcastHint(0);
        PumpMessages(theApp);
        return pPane;
    }

    // Each object's left, top, right and bottom.
    static std::vector<CRect> Bounds(std::initializer_list<CBaseDo*> objects)
    {
        std::vector<CRect> bounds;
        for (CBaseDo* pObject : objects)
            bounds.push_back(pObject->GetBoundsRect(0));
        return bounds;
    }

    // The probe is created by the first call, and the view takes it over. Tests call this before
    // they act and empty the list, so the first call both installs the probe and starts the
    // record.
    CPaneProbeCt& Probe()
    {
        if (probe == nullptr) {
            probe = new CPaneProbeCt;
            view->AdoptCommandTarget(probe);
        }
        return *probe;
    }

    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }

    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        // GetNextDoc moves the position on and sets it to null after the last document, which ends
        // the loop.
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    // A rectangle on the current layer with the given line.
    CPolyCurveDo* Place(const CRect& rect, const QuarnGDI::CLineStyle& line)
    {
        // The object goes straight onto the spread and leaves no undo step, so a test may place
        // objects after clearing the stack and still count only what the pane did.
        Q2DCurve curve;
        curve.AddRect(rect);
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(RGB(40, 90, 200)), false, true);
        object->SetLineStyle(line, QuarnGDI::CLineStyle::MaskAll);
        doc->GetSpread(0)->AddObject(object.Get());
        return object.Get();
    }

    // An empty list selects nothing. The pump lets the panes catch up with the new selection
    // before a test reads them.
    void Select(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector selected;
        for (CBaseDo* pObject : objects)
            selected.emplace_back(pObject);
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
    }

    // The steps the user can undo.
    int Steps() const
    {
        // Asks for ever deeper steps until one is missing; the first depth that cannot be undone
        // is the number of steps.
        int steps = 0;
        while (doc->GetCmdStack().CanUndo(steps))
            ++steps;
        return steps;
    }

    void Undo()
    {
        Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        PumpMessages(theApp);
    }

    LinePane& Line() { return *m_pLine; }

    CVectrineDoc* doc { nullptr };
    CVectrineView* view { nullptr };
    CPaneProbeCt* probe { nullptr };
    LinePane* m_pLine { nullptr };
};

// --- the Line pane ------------------------------------------------------------------

TEST_F(StudioPanes, LineWeightsRoundHalvesUp)
{
    // Halves go towards the larger number on both sides of zero, as floor(value + 0.5) gives: 2.5
    // becomes 3, and -2.5 becomes floor(-2.0) = -2 and not -3.
    const struct {
        double value;
        int expected;
    } cases[] = { { 2.5, 3 }, { 3.5, 4 }, { 2.4999, 2 }, { 4500.5, 4501 }, { -2.5, -2 }, { 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(LinePane::RoundHalfUp(c.value), c.expected) << c.value;
}

TEST_F(StudioPanes, ASliderDragSendsEveryPositionAndIsOneUndoStep)
{
    CPolyCurveDo* pRect = Place(CRect(0, 0, 72000, 72000), QuarnGDI::CLineStyleSolid(1000));
    Select({ pRect });
    ASSERT_EQ(Line().GetSlider().GetPos(), 10) << "1 point is the slider's tenth position";
    // Comes after the selection, so that only what the drag sends is recorded.
    Probe().sent.clear();
    auto& slider = Line().GetSlider();
    CRect thumb;
    slider.GetThumbRect(&thumb);
    CRect channel;
    slider.GetChannelRect(&channel);
    // The press is on the thumb itself, so it takes hold of it and does not jump to a position in
    // the channel.
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(thumb.CenterPoint()));
    // Four moves of 12 pixels end 48 pixels to the right. The release comes at that same point and
    // adds no distance.
    for (int step = 1; step <= 4; ++step)
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(thumb.CenterPoint().x + step * 12, thumb.CenterPoint().y)));
    slider.SendMessage(WM_LBUTTONUP, 0, At(CPoint(thumb.CenterPoint().x + 48, thumb.CenterPoint().y)));
    PumpMessages(theApp);
    // Other codes may be recorded as well, so only the weight notifications are counted.
    int weights = 0;
    for (const Sent& s : Probe().sent)
        weights += s.code == StudioLineWeight ? 1 : 0;
    EXPECT_GE(weights, 4) << "a weight goes for every position the drag passes";
    // The slider counts in positions, and IntToValue gives the weight for one. The object must
    // have exactly that weight, so the last message sent was also the last applied.
    const double dragged = slider.IntToValue(slider.GetPos());
    EXPECT_GT(dragged, 1000);
    EXPECT_EQ(pRect->GetLineStyle()->GetWidth(), dragged);
    EXPECT_EQ(Steps(), 1) << "the whole drag is one step";
    // One Undo goes back to 1000 and not to a weight in between, though the object was changed
    // several times on the way.
    Undo();
    EXPECT_EQ(pRect->GetLineStyle()->GetWidth(), 1000);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(StudioPanes, TheWeightComboSendsRoundedWeights)
{
    CPolyCurveDo* pRect = Place(CRect(0, 0, 72000, 72000), QuarnGDI::CLineStyleSolid(1000));
    Select({ pRect });
    Probe().sent.clear();
    Choose(Line().GetWeightCombo(), 5);
    EXPECT_EQ(pRect->GetLineStyle()->GetWidth(), 2000) << "the sixth preset is 2 points";
    // 2.5 document units typed in points, reported as the combo reports a change.
    Line().GetWeightCombo().SetCurSel(-1);
    // A point is 1000 units, so 0.0025 pt is 2.5 units, which lies on the half and shows the
    // rounding.
    Line().GetWeightCombo().SetWindowText(L"0.0025 pt");
    Line().SendMessage(WM_COMMAND, MAKEWPARAM(LinePane::IdWeight, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(Line().GetWeightCombo().GetSafeHwnd()));
    // One entry for the preset and one for the typed weight: setting the text by itself sends
    // nothing.
    ASSERT_EQ(Probe().sent.size(), 2u);
    EXPECT_EQ(Probe().sent[1].code, UINT(StudioLineWeight));
    EXPECT_EQ(Probe().sent[1].payload, 3) << "2.5 units go as 3";
    EXPECT_EQ(pRect->GetLineStyle()->GetWidth(), 3);
}

TEST_F(StudioPanes, EachLineControlAppliesItsPartAsOneUndoableStep)
{
    // Bevel join, round cap and a limit of 4 differ from what the cases below set, so each case
    // has something to change and Undo has something to bring back.
    QuarnGDI::CLineStyleSolid original(1500);
    original.SetJoin(QuarnGDI::CLineStyle::JoinBevel);
    original.SetCap(QuarnGDI::CLineStyle::CapRound);
    original.SetMiterLimit(4);
    using Check = std::function<void(const QuarnGDI::CLineStyle&)>;
    // MaskJoinCap would compare join, cap and mitre together: the parts one by one.
    const auto sameRest = [&](const QuarnGDI::CLineStyle& style, DWORD changed) {
        EXPECT_TRUE(style.IsEqualMasked(original, QuarnGDI::CLineStyle::MaskAll & ~QuarnGDI::CLineStyle::MaskJoinCap & ~changed))
            << "the other parts stay";
    };
    // act works one control, mask is expected in the last masked style it sends, and check looks
    // at the line the object has afterwards.
    struct Case {
        const char* what;
        std::function<void(LinePane&)> act;
        DWORD mask;
        Check check;
    } cases[] = {
        { "flat cap", [](LinePane& p) { Click(*p.GetButton(LinePane::IdCapFlat), CPoint(5, 5)); }, 0x200,
          [&](const auto& s) { EXPECT_EQ(s.GetCap(), int(QuarnGDI::CLineStyle::CapFlat)); sameRest(s, QuarnGDI::CLineStyle::MaskCap); } },
        { "extended cap", [](LinePane& p) { Click(*p.GetButton(LinePane::IdCapExtended), CPoint(5, 5)); }, 0x200,
          [&](const auto& s) { EXPECT_EQ(s.GetCap(), int(QuarnGDI::CLineStyle::CapSquare)); sameRest(s, QuarnGDI::CLineStyle::MaskCap); } },
        { "sharp join", [](LinePane& p) { Click(*p.GetButton(LinePane::IdJoinSharp), CPoint(5, 5)); }, 8,
          [&](const auto& s) { EXPECT_EQ(s.GetJoin(), int(QuarnGDI::CLineStyle::JoinMiter)); sameRest(s, QuarnGDI::CLineStyle::MaskJoin); } },
        { "round join", [](LinePane& p) { Click(*p.GetButton(LinePane::IdJoinRound), CPoint(5, 5)); }, 8,
          [&](const auto& s) { EXPECT_EQ(s.GetJoin(), int(QuarnGDI::CLineStyle::JoinRound)); sameRest(s, QuarnGDI::CLineStyle::MaskJoin); } },
        { "mitre limit typed", [](LinePane& p) { TypeAndLeave(p.GetLimitBox(), L"7"); }, 0x800,
          [&](const auto& s) { EXPECT_EQ(s.GetMiterLimit(), 7); sameRest(s, QuarnGDI::CLineStyle::MaskMiter); } },
        { "start arrow", [](LinePane& p) { Choose(p.GetStartCombo(), 1); }, 0x110,
          [&](const auto& s) { EXPECT_EQ(s.GetStartLineEnd(), 1); EXPECT_EQ(s.GetFinishLineEnd(), 0); } },
        { "end circle", [](LinePane& p) { Choose(p.GetEndCombo(), 6); }, 0x120,
          [&](const auto& s) { EXPECT_EQ(s.GetFinishLineEnd(), 6); EXPECT_EQ(s.GetStartLineEnd(), 0); } },
        { "dash from the style list", [](LinePane& p) { Choose(p.GetStyleCombo(), 3); }, 0x10005,
          [&](const auto& s) {
              const auto* pDashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(&s);
              ASSERT_NE(pDashed, nullptr);
              EXPECT_EQ(pDashed->GetSegmentSpacing(), (std::vector<double> { 6000, 3000 }));
              // The line becomes another kind of style, and its weight has to be carried over into
              // it.
              EXPECT_EQ(s.GetWidth(), 1500) << "the weight stays";
          } },
        { "dash edited", [](LinePane& p) {
              // The cells are clicked one after the other, and each click builds on the pattern
              // the previous one left.
              auto& dash = p.GetDashEdit();
              for (int cell : { 0, 1, 2 })
                  Click(dash, dash.GetCellRect(cell).CenterPoint());
          }, 0x10005,
          [&](const auto& s) {
              const auto* pDashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(&s);
              ASSERT_NE(pDashed, nullptr);
              EXPECT_EQ(pDashed->GetSegmentSpacing(), (std::vector<double> { 3000, 9000 }));
          } },
        { "pen angle 45.005 typed", [](LinePane& p) { TypeAndLeave(p.GetAngleBox(), L"45.005"); }, 0x10000,
          [&](const auto& s) {
              const auto* pPen = dynamic_cast<const QuarnGDI::CLineStyleCalligraphic*>(&s);
              ASSERT_NE(pPen, nullptr);
              // Angles are kept in hundredths of a degree: 45.005 gives 4500.5, and the half goes
              // up to 4501.
              EXPECT_EQ(pPen->GetNibAngle(), 4501);
              EXPECT_EQ(s.GetWidth(), 1500);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->ClearCmdStack();
        // Rectangles of earlier cases stay on the page. Only the new one is selected, so the
        // others take no part.
        CPolyCurveDo* pRect = Place(CRect(0, 0, 72000, 72000), original);
        Select({ pRect });
        Probe().sent.clear();
        c.act(Line());
        PumpMessages(theApp);
        // A control may send more than one masked style, as several clicks on dash cells can. The
        // list keeps them all, and the last is compared with the case.
        std::vector<DWORD> masks;
        for (const Sent& s : Probe().sent)
            if (s.code == StudioApplyMaskedLineStyle)
                masks.push_back(s.mask);
        ASSERT_FALSE(masks.empty());
        EXPECT_EQ(masks.back(), c.mask);
        c.check(*pRect->GetLineStyle());
        // Each masked style sent is a step of its own, so as many Undos are needed to get back to
        // the start.
        EXPECT_EQ(Steps(), static_cast<int>(masks.size()));
        for (size_t i = 0; i < masks.size(); ++i)
            Undo();
        // The whole style is compared here, its kind included, so a dashed or calligraphic line
        // must have become solid again.
        EXPECT_TRUE(*pRect->GetLineStyle() == original) << "undo gives the line back";
    }
}

TEST_F(StudioPanes, BehindAndScaleToggle)
{
    struct Case {
        const char* what;
        // The pointers to members let one loop test both boxes: box gives the control, get reads
        // the matching property of the line.
        CButton& (LinePane::*box)();
        bool (QuarnGDI::CLineStyle::*get)() const;
    };
    const Case cases[] = {
        { "behind", &LinePane::GetBehindBox, &QuarnGDI::CLineStyle::IsBehindFill },
        { "scale", &LinePane::GetScaleBox, &QuarnGDI::CLineStyle::IsScaleWithObject },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->ClearCmdStack();
        CPolyCurveDo* pRect = Place(CRect(0, 0, 72000, 72000), QuarnGDI::CLineStyleSolid(1500));
        Select({ pRect });
        PumpMessages(theApp);
        // The state is read first and its opposite expected, so the test does not depend on which
        // way the default is set.
        const bool was = (pRect->GetLineStyle()->*c.get)();
        EXPECT_EQ((Line().*c.box)().GetCheck(), was ? BST_CHECKED : BST_UNCHECKED);
        Click((Line().*c.box)(), CPoint(3, 3));
        PumpMessages(theApp);
        EXPECT_EQ((pRect->GetLineStyle()->*c.get)(), !was);
        // The box is read again after the pump: it must show what the line now has.
        EXPECT_EQ((Line().*c.box)().GetCheck(), was ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(Steps(), 1);
        Undo();
        EXPECT_EQ((pRect->GetLineStyle()->*c.get)(), was);
    }
}

// Without a selection the same controls write to the document's defaults for new objects. These
// are not part of the undo history, and the pane then shows them in place of an object's line.
TEST_F(StudioPanes, WithNothingSelectedTheDefaultsChangeAndNoStepIsRecorded)
{
    Select({});
    Choose(Line().GetWeightCombo(), 7);
    Click(*Line().GetButton(LinePane::IdCapFlat), CPoint(5, 5));
    Choose(Line().GetEndCombo(), 2);
    PumpMessages(theApp);
    // Held by reference and read after the three choices, so it must contain all of them together;
    // each choice leaves the others' parts alone.
    const QuarnGDI::CLineStyle& defaults = doc->GetObjectDefaults().GetLineStyle(0);
    // The eighth preset of the list is 5 points, which is 5000 units.
    EXPECT_EQ(defaults.GetWidth(), 5000);
    EXPECT_EQ(defaults.GetCap(), int(QuarnGDI::CLineStyle::CapFlat));
    EXPECT_EQ(defaults.GetFinishLineEnd(), 2);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Line().GetSlider().GetValue(), 5000) << "the pane shows the defaults";
    EXPECT_TRUE(Line().GetButton(LinePane::IdCapFlat)->IsPressed());
}

TEST_F(StudioPanes, MixedSelectionsShowNoWeightButTheFirstObjectsParts)
{
    QuarnGDI::CLineStyleSolid thin(1000);
    // Only the first line has a flat cap set here, so the pressed button further down can be
    // traced to the first object.
    thin.SetCap(QuarnGDI::CLineStyle::CapFlat);
    QuarnGDI::CLineStyleSolid thick(3000);
    CPolyCurveDo* pA = Place(CRect(0, 0, 72000, 72000), thin);
    CPolyCurveDo* pB = Place(CRect(100000, 0, 172000, 72000), thin);
    CPolyCurveDo* pC = Place(CRect(200000, 0, 272000, 72000), thick);
    // Two objects with equal lines are not mixed, and the pane shows the weight as it would for
    // one.
    Select({ pA, pB });
    EXPECT_FALSE(Line().GetSlider().IsEmpty()) << "equal lines show their weight";
    EXPECT_EQ(Line().GetSlider().GetValue(), 1000);
    Select({ pA, pC });
    // With 1000 and 3000 there is no common weight, so slider, combo and style list go blank
    // instead of showing one of the two.
    EXPECT_TRUE(Line().GetSlider().IsEmpty());
    EXPECT_TRUE(Line().GetWeightCombo().IsEmptyValue());
    EXPECT_EQ(Line().GetStyleCombo().GetCurSel(), -1);
    EXPECT_TRUE(Line().GetButton(LinePane::IdCapFlat)->IsPressed()) << "caps show the first object's";
    // A filled object and a group count as mixed too.
    CBaseDoVector members { Kernel::CPtr<CBaseDo>(Place(CRect(300000, 0, 372000, 72000), thin)) };
    Kernel::CPtr<CGroupDo> group = new CGroupDo(members, 0);
    doc->GetSpread(0)->AddObject(group.Get());
    Select({ pB, group.Get() });
    // The member of the group has the same line as the other object. The blank slider therefore
    // comes from the group itself and not from different weights.
    EXPECT_TRUE(Line().GetSlider().IsEmpty());
}

// No object is selected, so the kind of the default line decides. With a chain as the default the
// lowest bit joins the mask: 0x200 becomes 0x201 and 8 becomes 9.
TEST_F(StudioPanes, WithAChainDefaultCapsAndJoinsTakeTheKindToo)
{
    const struct {
        bool chain;
        UINT button;
        DWORD mask;
    } cases[] = { { false, LinePane::IdCapRound, 0x200 }, { true, LinePane::IdCapRound, 0x201 },
                  { true, LinePane::IdJoinBevel, 0x9 }, { false, LinePane::IdJoinBevel, 0x8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // Set anew in each pass, since the defaults keep what the pass before put there.
        if (c.chain)
            doc->GetObjectDefaults().SetLineStyleAll(QuarnGDI::CLineStyleChain(QuarnGDI::CChain()), QuarnGDI::CLineStyle::MaskAll);
        else
            doc->GetObjectDefaults().SetLineStyleAll(QuarnGDI::CLineStyleSolid(1000), QuarnGDI::CLineStyle::MaskAll);
        Probe().sent.clear();
        Click(*Line().GetButton(c.button), CPoint(5, 5));
        ASSERT_FALSE(Probe().sent.empty());
        // The newest entry is the one for the click, as the record was emptied just before it.
        EXPECT_EQ(Probe().sent.back().mask, c.mask);
    }
}

TEST_F(StudioPanes, TheLinePaneShowsCalligraphicAndUnlistedDashedLines)
{
    QuarnGDI::CLineStyleCalligraphic pen(2000);
    // In hundredths of a degree, so the box must show 45.
    pen.SetNibAngle(4500);
    CPolyCurveDo* pPen = Place(CRect(0, 0, 72000, 72000), pen);
    Select({ pPen });
    // The angle box and the dash editor take turns: the selected line's kind decides which of them
    // is visible.
    EXPECT_TRUE(Line().GetAngleBox().IsWindowVisible());
    EXPECT_FALSE(Line().GetDashEdit().IsWindowVisible());
    EXPECT_DOUBLE_EQ(Line().GetAngleBox().GetValue().GetValue(QCUnit::Degrees), 45);
    QuarnGDI::CLineStyleDashed odd(1000);
    // Four dashes of different lengths, a pattern chosen not to be in the list.
    odd.SetSegmentSpacing(std::vector<double> { 2000, 1000, 2000, 1000, 5000, 1000, 1000, 1000 });
    CPolyCurveDo* pOdd = Place(CRect(100000, 0, 172000, 72000), odd);
    Select({ pOdd });
    EXPECT_FALSE(Line().GetAngleBox().IsWindowVisible());
    EXPECT_TRUE(Line().GetDashEdit().IsWindowVisible());
    // The cast also covers a combo with no current style: it gives null, and the assertion stops
    // before the pattern is read.
    const auto* pShown = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(Line().GetStyleCombo().GetCurStyle());
    ASSERT_NE(pShown, nullptr) << "an unlisted pattern is shown as an entry of its own";
    EXPECT_EQ(pShown->GetSegmentSpacing(), odd.GetSegmentSpacing());
    // At a weight of 1000 one cell stands for 1000 units. The first dash of 2000 fills cells 0 and
    // 1, and the gap after it makes cell 2 the first that is off.
    EXPECT_TRUE(Line().GetDashEdit().IsCellOn(0));
    EXPECT_FALSE(Line().GetDashEdit().IsCellOn(2));
}

// --- the Align pane -----------------------------------------------------------------

TEST_F(StudioPanes, AlignButtonsMoveTheSelectionAsOneUndoableStep)
{
    AlignPane* pAlign = Show<AlignPane>(StudioAlign, CSize(250, 92));
    ASSERT_NE(pAlign, nullptr);
    // A line of no width adds nothing to an object's bounds, so edges can be compared exactly.
    const QuarnGDI::CLineStyleSolid line(0);
    struct Case {
        const char* what;
        int objects;
        // set changes the pane's boxes before the click, and check gets the bounds after it along
        // with those of the page.
        std::function<void(AlignPane&)> set;
        UINT button;
        std::function<void(const std::vector<CRect>&, const CRect& page)> check;
    } cases[] = {
        { "one object goes to the page's left edge", 1, [](AlignPane&) {}, AlignPane::IdLeft,
          [](const auto& b, const CRect& page) { EXPECT_EQ(b[0].left, page.left); } },
        { "tops to the last object's", 3, [](AlignPane&) {}, AlignPane::IdTop,
          [](const auto& b, const CRect&) { EXPECT_EQ(b[0].top, b[2].top); EXPECT_EQ(b[1].top, b[2].top); } },
        { "right edges to the page", 2, [](AlignPane& p) { p.GetIncludePage().SetCheck(BST_CHECKED); }, AlignPane::IdRight,
          [](const auto& b, const CRect& page) { EXPECT_EQ(b[0].right, page.right); EXPECT_EQ(b[1].right, page.right); } },
        { "spread evenly across the selection", 3, [](AlignPane&) {}, AlignPane::IdDistributeH,
          [](const auto& b, const CRect&) {
              EXPECT_EQ(b[0].left, 0);
              EXPECT_EQ(b[1].left - b[0].right, b[2].left - b[1].right);
              // Two units are allowed for rounding when the free space is divided.
              EXPECT_NEAR(b[2].right, 400000, 2) << "together they span the selection";
          } },
        { "spaced by a gap of 2.7 units, sent as 2", 3,
          [](AlignPane& p) {
              Click(p.GetSpaced(), CPoint(3, 3));
              // The gap box opens only once Spaced is checked, so the click has to come before the
              // typing.
              EXPECT_TRUE(p.GetSpacing().IsWindowEnabled());
              p.GetSpacing().SetFocus();
              // 0.0027 pt is 2.7 units. The gap is cut down to 2, unlike a line weight, which is
              // rounded.
              p.GetSpacing().SetWindowText(L"0.0027 pt");
          },
          AlignPane::IdDistributeV,
          [](const auto& b, const CRect&) {
              // Top to bottom: the first, the third, the second object.
              EXPECT_EQ(b[2].top - b[0].bottom, 2);
              // The third object is 60000 high, so the second starts 2 + 60000 + 2 = 60004 units
              // below the first one's bottom edge.
              EXPECT_EQ(b[1].top - b[2].bottom, 2);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->ClearCmdStack();
        // The pane keeps its check boxes from one case to the next, so both are cleared before the
        // case sets what it needs.
        pAlign->GetIncludePage().SetCheck(BST_UNCHECKED);
        pAlign->GetSpaced().SetCheck(BST_UNCHECKED);
        std::vector<CBaseDo*> objects;
        // The tops are 0, 60000 and 20000, so from top to bottom the third object comes before the
        // second. Cases with fewer objects take them from the front.
        const CRect rects[] = { CRect(0, 0, 50000, 40000), CRect(150000, 60000, 230000, 90000), CRect(330000, 20000, 400000, 80000) };
        for (int i = 0; i < c.objects; ++i)
            objects.push_back(Place(rects[i], line));
        // The selection lists the objects in the order they were placed, and aligning takes its
        // last one as the target.
        CBaseDoVector selected(objects.begin(), objects.end());
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
        std::vector<CRect> before;
        for (CBaseDo* pObject : objects)
            before.push_back(pObject->GetBoundsRect(0));
        c.set(*pAlign);
        // A disabled button would ignore the click, and the case would then fail for a reason that
        // is hard to see.
        ASSERT_TRUE(pAlign->GetButton(c.button).IsWindowEnabled());
        Click(pAlign->GetButton(c.button), CPoint(5, 5));
        PumpMessages(theApp);
        std::vector<CRect> after;
        for (CBaseDo* pObject : objects)
            after.push_back(pObject->GetBoundsRect(0));
        // The page is read from the spread, because the cases that align to it expect its real
        // edges.
        c.check(after, doc->GetSpread(0)->GetBounds());
        EXPECT_EQ(Steps(), 1);
        Undo();
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->GetBoundsRect(0), before[i]) << "undo puts object " << i << " back";
        // Taken straight off the spread, so the next case starts with only its own rectangles.
        for (CBaseDo* pObject : objects)
            doc->GetSpread(0)->RemoveObject(pObject);
    }
}

TEST_F(StudioPanes, AlignButtonsFollowTheSelectionAndTheBlockIsCentred)
{
    AlignPane* pAlign = Show<AlignPane>(StudioAlign, CSize(250, 92));
    ASSERT_NE(pAlign, nullptr);
    const QuarnGDI::CLineStyleSolid line(0);
    CBaseDo* pA = Place(CRect(0, 0, 1000, 1000), line);
    CBaseDo* pB = Place(CRect(5000, 0, 6000, 1000), line);
    // One object can still be aligned, to the page, so align needs one selected object. Distribute
    // needs at least two.
    const struct {
        std::vector<CBaseDo*> selected;
        bool align;
        bool distribute;
    } cases[] = { { {}, false, false }, { { pA }, true, false }, { { pA, pB }, true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        view->SetSelection(CBaseDoVector(c.selected.begin(), c.selected.end()), 0, true);
        // The hint 0 makes the pane set its buttons again from the selection just made.
        doc->BroadcastHint(0);
        EXPECT_EQ(pAlign->GetButton(AlignPane::IdLeft).IsWindowEnabled() != FALSE, c.align);
        EXPECT_EQ(pAlign->GetButton(AlignPane::IdDistributeH).IsWindowEnabled() != FALSE, c.distribute);
        EXPECT_EQ(pAlign->GetSpaced().IsWindowEnabled() != FALSE, c.distribute);
        EXPECT_FALSE(pAlign->GetSpacing().IsWindowEnabled()) << "the gap only with Spaced checked";
    }
    // A hint without the selection's bits leaves the buttons alone.
    view->SetSelection(CBaseDoVector {}, 0, false);
    // Enabled by hand although nothing is selected: if the pane updated its buttons on the next
    // hint, it would disable this one, and that would show.
    pAlign->GetButton(AlignPane::IdLeft).EnableWindow(TRUE);
    doc->BroadcastHint(0x2);
    EXPECT_TRUE(pAlign->GetButton(AlignPane::IdLeft).IsWindowEnabled());
    // The block of 192 pixels is centred: a pane 150 wide starts it at -21.
    pAlign->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 92));
    // (150 - 192) / 2 = -21, so the block is cut off equally on both sides. The pane lays its
    // buttons out from the size in the message; the window itself was not resized.
    CRect button;
    pAlign->GetButton(AlignPane::IdTop).GetWindowRect(&button);
    // GetWindowRect gives screen coordinates, but the expected position counts from the pane's
    // left edge.
    pAlign->ScreenToClient(&button);
    EXPECT_EQ(button.left, -21);
    EXPECT_EQ(button.Width(), 30);
}

// --- the Navigator pane -------------------------------------------------------------

TEST_F(StudioPanes, NavigatorZoomButtonsMultiplyTheZoomByThreeHalvesAndTwoThirds)
{
    NavigatorPane* pNavigator = Show<NavigatorPane>(StudioNavigator, CSize(250, 250));
    ASSERT_NE(pNavigator, nullptr);
    // Zooming out uses exactly 0.67 and not 2 / 3. The comparison below is tight enough to tell
    // them apart.
    const struct {
        UINT button;
        double expected;
    } cases[] = { { NavigatorPane::IdZoomIn, 1.5 }, { NavigatorPane::IdZoomOut, 0.67 } };
    for (const auto& c : cases) {
        // Each case starts again at 100 %, so the expected zoom is the factor itself.
        view->SetZoom(1.0);
        Click(c.button == NavigatorPane::IdZoomIn ? pNavigator->GetZoomIn() : pNavigator->GetZoomOut(), CPoint(5, 5));
        PumpMessages(theApp);
        EXPECT_DOUBLE_EQ(view->GetZoom(), c.expected);
    }
    EXPECT_EQ(Steps(), 0) << "zooming is no step of the document";
}

TEST_F(StudioPanes, TheNavigatorsRectangleFollowsAScrollAndAClickCentresTheView)
{
    NavigatorPane* pNavigator = Show<NavigatorPane>(StudioNavigator, CSize(250, 250));
    ASSERT_NE(pNavigator, nullptr);
    CNavigatorCtrl& navigator = pNavigator->GetNavigator();
    // A red square in the page's middle shows in the thumbnail.
    const CRect page = doc->GetSpread(0)->GetBounds();
    const CPoint middle = page.CenterPoint();
    // A square of 144000 units, two inches, around the page's centre. It is large enough that the
    // middle pixel of the small picture is wholly inside it.
    CPolyCurveDo* pSquare = Place(CRect(middle.x - 72000, middle.y - 72000, middle.x + 72000, middle.y + 72000),
                                  QuarnGDI::CLineStyleSolid(0));
    // Replaces the fill that Place gives, so that the colour looked for can only come from this
    // object.
    pSquare->SetFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)), false, true);
    view->SetZoom(2.0);
    PumpMessages(theApp);
    // Built now instead of at the next paint, so the pixels can be read straight away.
    navigator.RebuildThumbnail();
    ASSERT_FALSE(navigator.IsThumbnailDirty());
    ASSERT_NE(navigator.GetThumbnail(), nullptr);
    CPoint shown = middle;
    // ApplyTo changes the point in place, from spread units to pixels of the control. The
    // thumbnail is read with the same pixels.
    navigator.GetSpreadToControl().ApplyTo(shown);
    // The mask drops the top byte. The bitmap keeps red in the high colour byte, so red reads as
    // 0xFF0000 and not as the 0x0000FF of a COLORREF.
    EXPECT_EQ(navigator.GetThumbnail()->GetPixel(shown.x, shown.y) & 0xFFFFFF, 0xFF0000u);
    // A little inside the page and one pixel further on, so the sample does not fall on the page's
    // edge.
    CPoint corner = page.TopLeft() + CPoint(3000, 3000);
    navigator.GetSpreadToControl().ApplyTo(corner);
    EXPECT_EQ(navigator.GetThumbnail()->GetPixel(corner.x + 1, corner.y + 1) & 0xFFFFFF, 0xFFFFFFu) << "the page is white";
    const CRect before = navigator.GetViewRect();
    CRect client;
    navigator.GetClientRect(&client);
    ASSERT_LT(before.Width(), client.Width() / 2) << "at 200 % the view shows a part of the page";
    // The view scrolls down and right: the rectangle follows, in proportion.
    const CSize moved = view->ScrollBy(120, 80);
    ASSERT_NE(moved, CSize(0, 0));
    // The scroll's refresh and the paint after it bring the rectangle along.
    PumpMessages(theApp);
    EXPECT_FALSE(navigator.IsThumbnailDirty());
    const CRect after = navigator.GetViewRect();
    // The rectangle stands for the view's area, so the ratio of their widths turns a scroll
    // distance into control pixels. For example, a rectangle a tenth as wide as the area moves 12
    // pixels for a scroll of 120.
    const double scale = static_cast<double>(before.Width()) / view->GetViewArea().Width();
    EXPECT_NEAR(after.left - before.left, moved.cx * scale, 2);
    EXPECT_NEAR(after.top - before.top, moved.cy * scale, 2);
    // Scrolling changes the position only; a different size would mean that the zoom had changed.
    EXPECT_NEAR(after.Width(), before.Width(), 1);
    EXPECT_NEAR(after.Height(), before.Height(), 1);
    // A click beside the rectangle centres the view there.
    const CPoint target(client.CenterPoint().x - 20, client.CenterPoint().y + 15);
    // A press inside the rectangle would take hold of it, so the target has to lie outside for the
    // view to be centred.
    ASSERT_FALSE(after.PtInRect(target));
    Click(navigator, target);
    PumpMessages(theApp);
    EXPECT_NEAR(navigator.GetViewRect().CenterPoint().x, target.x, 2);
    EXPECT_NEAR(navigator.GetViewRect().CenterPoint().y, target.y, 2);
    // The release must end the drag that the press may have begun, or later moves would go on
    // scrolling.
    EXPECT_EQ(navigator.GetDragMode(), CNavigatorCtrl::DragNone);
}

// The panes' flat buttons show their tips: each button's tooltip watches the
// button's own mouse messages and holds its text.
TEST_F(StudioPanes, FlatButtonsShowTheirTips)
{
    auto* pAlign = Show<AlignPane>(StudioAlign, CSize(235, 92));
    auto* pNavigator = Show<NavigatorPane>(StudioNavigator, CSize(235, 200));
    ASSERT_NE(pAlign, nullptr);
    ASSERT_NE(pNavigator, nullptr);
    // A few buttons from three panes stand for the rest. The buttons are held by reference,
    // because a tooltip knows its tool by the button's own window.
    const struct {
        QuarnUiGdi::FlexiDlgButton& button;
        const wchar_t* tip;
    } cases[] = {
        { *Line().GetButton(LinePane::IdCapFlat), L"Flat Line Cap" },
        { *Line().GetButton(LinePane::IdJoinBevel), L"Bevelled Join" },
        { pAlign->GetButton(AlignPane::IdTop), L"Align Top" },
        { pNavigator->GetZoomIn(), L"Zoom In" },
    };
    for (const auto& c : cases) {
        // The trace takes narrow text, so the wide tip is converted first.
        SCOPED_TRACE(std::string(CStringA(c.tip)));
        CToolTipCtrl& tip = c.button.GetTooltipCtrl();
        ASSERT_NE(tip.GetSafeHwnd(), nullptr);
        // Each button has a tooltip control of its own with just that button in it; a count of 0
        // would mean that the tip was made but not attached.
        EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 1);
        CString text;
        tip.GetText(text, &c.button);
        EXPECT_EQ(text, CString(c.tip));
        TOOLINFO info {};
        ASSERT_TRUE(tip.GetToolInfo(info, &c.button));
        EXPECT_NE(info.uFlags & TTF_SUBCLASS, 0u) << "the tip sees the button's mouse messages itself";
    }
}

// --- the move-to-layer and move-to-frame dialogs -------------------------------------

TEST_F(StudioPanes, MoveDialogsListTheLayersFromZeroUpAndRefuseALockedOne)
{
    CSpread& spread = *doc->GetSpread(0);
    // Down to one layer and then nine more, which makes ten whatever a new document starts with.
    while (spread.GetLayerCount() > 1)
        spread.DeleteLayer(spread.GetLayerCount() - 1);
    for (int i = 1; i < 10; ++i) {
        // The names alternate and are not in alphabetical order. A list that sorted them would no
        // longer have row and layer index in step, and the loop over the rows would show it.
        Kernel::CPtr<CLayer> layer(new CLayer(i % 2 ? L"Zebra" : L"Apple"));
        layer->SetSpread(&spread);
        spread.AddLayer(layer.Get());
    }
    // Set after the layers are added, since adding one changes which is current. 6 is neither the
    // first nor the last, so a default choice would not pass for it.
    spread.SetCurrentLayer(6);
    spread.GetLayer(3)->SetFlag(CLayer::FlagLocked, true);
    const struct {
        const char* what;
        bool frames;
        int row;         // chosen, -1 for none
        bool cancel;
        int result;      // what DoModal gives
        // The layer number the dialog holds at the end. After Cancel it is still the current
        // layer, whatever row was highlighted.
        int chosen;
        size_t boxes;
    } cases[] = {
        { "the current layer stays chosen", false, -1, false, IDOK, 6, 0 },
        { "the tenth frame is index 9", true, 9, false, IDOK, 9, 0 },
        { "a locked layer is refused, the dialog stays until Cancel", false, 3, true, IDCANCEL, 6, 1 },
        { "a locked frame likewise", true, 3, true, IDCANCEL, 6, 1 },
        { "Cancel always closes", false, 1, true, IDCANCEL, 6, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        std::vector<CString> listed;
        // GetCurSel can give -1 but not -2, so this value left over shows that the dialog never
        // opened.
        int shownRow = -2;
        CAnsweredDialog::SetAnswer(c.frames ? IDD_MOVE_TO_FRAME : IDD_MOVE_TO_LAYER, [&](CDialog& dialog) {
            CListBox* pList = static_cast<CListBox*>(dialog.GetDlgItem(IDC_LAYER_LIST));
            for (int i = 0; i < pList->GetCount(); ++i) {
                CString name;
                pList->GetText(i, name);
                listed.push_back(name);
            }
            // Read before the case picks its own row, because this is the dialog's first choice.
            shownRow = pList->GetCurSel();
            if (c.row >= 0)
                pList->SetCurSel(c.row);
            if (!c.cancel)
                return IDOK;
            // Row 3 is the locked layer. OK is sent while the dialog is open and must leave it
            // open after the message; the IDCANCEL below then closes it. The other cancelled case
            // does not try OK, so it expects no box.
            if (c.row == 3)
                dialog.SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        });
        int result = 0;
        int chosen = -1;
        // Two dialog classes share one set of cases. Each is built in its own block, and its
        // number is read before it goes out of scope.
        if (c.frames) {
            CMoveToFrameDlg dialog(Frame(), spread);
            result = static_cast<int>(dialog.DoModal());
            chosen = dialog.m_nLayer;
        } else {
            CMoveToLayerDlg dialog(Frame(), spread);
            result = static_cast<int>(dialog.DoModal());
            chosen = dialog.m_nLayer;
        }
        // The answer uses locals of this pass by reference, so it is removed before they end.
        CAnsweredDialog::SetAnswer(c.frames ? IDD_MOVE_TO_FRAME : IDD_MOVE_TO_LAYER, nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(shownRow, 6) << "the current layer is selected at first";
        ASSERT_EQ(listed.size(), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(listed[size_t(i)], spread.GetLayer(i)->GetName()) << "row " << i << " is layer " << i;
        // Stops here if the count is wrong, since the next lines read the first text.
        ASSERT_EQ(g_boxes.size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_NE(g_boxes[0].find(L"Destination layer is locked"), std::wstring::npos);
        }
    }
}

// Move Object(s) to Frame: the selected objects not on the chosen frame go
// there as its front objects, keeping their stacking order, and it becomes
// current; one step, which Undo takes back whole. A locked frame, or one
// holding every selected object already, changes nothing.
TEST_F(StudioPanes, MoveToFrameTakesTheSelectionToTheChosenFrameAsOneStep)
{
    doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeAnimation);
    CSpread& spread = *doc->GetSpread(0);
    // Existing layers are kept and only the missing ones added, up to four frames.
    while (spread.GetLayerCount() < 4) {
        Kernel::CPtr<CLayer> layer(new CLayer(L"Frame"));
        layer->SetSpread(&spread);
        spread.AddLayer(layer.Get());
    }
    spread.GetLayer(3)->SetFlag(CLayer::FlagLocked, true);
    // Frame 0 holds a and b, frame 1 holds c and d; frame 2 holds e.
    std::vector<CBaseDo*> objects;
    for (int i = 0; i < 5; ++i) {
        // Place uses the current layer, so it is changed as the loop goes: objects 0 and 1 to
        // frame 0, 2 and 3 to frame 1, and 4 to frame 2.
        spread.SetCurrentLayer(i < 2 ? 0 : i < 4 ? 1 : 2);
        objects.push_back(Place(CRect(i * 80000, 0, i * 80000 + 72000, 72000), QuarnGDI::CLineStyleSolid(0)));
    }
    CBaseDo *a = objects[0], *b = objects[1], *c = objects[2], *d = objects[3], *e = objects[4];
    // The loop left frame 2 current, which is the target of the first case. Going back to 0 makes
    // the later check of the current frame mean something.
    spread.SetCurrentLayer(0);
    const std::vector<std::vector<CBaseDo*>> before = { { a, b }, { c, d }, { e }, {} };
    // Lists the objects frame by frame in stacking order, the rear one first. One comparison of
    // two such lists covers both where the objects are and in which order.
    auto frames = [&] {
        std::vector<std::vector<CBaseDo*>> held;
        for (int l = 0; l < spread.GetLayerCount(); ++l) {
            held.emplace_back();
            for (int i = 0; i < spread.GetLayer(l)->GetCount(); ++i)
                held.back().push_back(spread.GetLayer(l)->GetItem(i));
        }
        return held;
    };
    ASSERT_EQ(frames(), before);
    // The item and the one after it, as the main window updates them when the menu opens.
    auto openedMenu = [](CMenu& menu) {
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_FRAME_MOVE_TO, L"Move Object(s) to Frame...");
        menu.AppendMenu(MF_STRING, ID_FRAME_MOVE_BACK, L"Move Back One Frame");
        // Updating happens when a menu is about to open, so this message alone brings the items up
        // to date without showing the menu.
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
    };
    // The menu keeps the item in an animation, enabled with a selection.
    Select({ d, b, e });
    CMenu menu;
    openedMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuState(ID_FRAME_MOVE_TO, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // The first case selects d, b, e, yet frame 2 ends as e, b, d. e is there already and stays in
    // place, b comes from frame 0 and d from frame 1, so the order of selection has no effect.
    const struct {
        const char* what;
        std::vector<CBaseDo*> selected;
        int row;
        std::vector<std::vector<CBaseDo*>> after;
        int steps;
        size_t boxes;
    } cases[] = {
        { "onto frame 2, after e, in stacking order", { d, b, e }, 2, { { a }, { c }, { e, b, d }, {} }, 1, 0 },
        { "onto a locked frame: refused", { d, b, e }, 3, before, 0, 1 },
        { "onto the frame that holds them all: nothing", { c, d }, 1, before, 0, 0 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CBaseDoVector selected;
        for (CBaseDo* pObject : k.selected)
            selected.emplace_back(pObject);
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
        CAnsweredDialog::SetAnswer(IDD_MOVE_TO_FRAME, [&](CDialog& dialog) {
            static_cast<CListBox*>(dialog.GetDlgItem(IDC_LAYER_LIST))->SetCurSel(k.row);
            // For the locked frame OK is sent to the open dialog and refused with a box, and
            // Cancel closes it afterwards. The other cases accept at once.
            if (k.boxes == 0)
                return IDOK;
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        });
        // Emptied just before the command, so the count belongs to this case alone.
        g_boxes.clear();
        Frame()->SendMessage(WM_COMMAND, ID_FRAME_MOVE_TO, 0);
        PumpMessages(theApp);
        CAnsweredDialog::SetAnswer(IDD_MOVE_TO_FRAME, nullptr);
        EXPECT_EQ(frames(), k.after);
        EXPECT_EQ(Steps(), k.steps);
        EXPECT_EQ(g_boxes.size(), k.boxes);
        // Where nothing was moved there is no step to name or undo.
        if (k.steps == 0)
            continue;
        EXPECT_EQ(spread.GetCurrentLayerIndex(), k.row);
        EXPECT_EQ(doc->GetCmdStack().GetUndo(0)->GetDescription(25), CString(L"Move Object"));
        // Two objects came from two different frames, and this one Undo must send both back to
        // their old places.
        Undo();
        EXPECT_EQ(frames(), before);
        doc->ClearCmdStack();
    }

    // In an animation "Move to Layer" leaves the menu instead, and the next item is still updated.
    Select({});
    CMenu layers;
    layers.CreatePopupMenu();
    layers.AppendMenu(MF_STRING, ID_LAYER_MOVE_TO, L"Move to Layer...");
    layers.AppendMenu(MF_STRING, ID_FRAME_MOVE_BACK, L"Move Back One Frame");
    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(layers.m_hMenu), 0);
    // When the first item is removed the second moves up to position 0. An update that simply went
    // on to position 1 would pass it by, which the next check would show.
    ASSERT_EQ(layers.GetMenuItemCount(), 1);
    EXPECT_NE(layers.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u) << "nothing selected: Move Back is disabled";

    // In a drawing the item leaves the menu, and the next one is still updated.
    doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeDrawing);
    Select({});
    CMenu drawing;
    openedMenu(drawing);
    ASSERT_EQ(drawing.GetMenuItemCount(), 1);
    // The item left must be the second one, which also shows that the right one was removed.
    EXPECT_EQ(drawing.GetMenuItemID(0), UINT(ID_FRAME_MOVE_BACK));
    EXPECT_NE(drawing.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u) << "nothing selected: Move Back is disabled";
}

// --- the Transform pane -------------------------------------------------------------

class TransformPanes : public StudioPanes
{
protected:
    // The base set-up comes first, because Show and Place need the document and the view it finds.
    void SetUp() override
    {
        StudioPanes::SetUp();
        pane = Show<TransformPane>(StudioTransform, CSize(250, 92));
        ASSERT_NE(pane, nullptr);
        // Corners and midpoints of this box lie on whole inches.
        rect = Place(CRect(72000, 144000, 216000, 288000), QuarnGDI::CLineStyleSolid(0));
        Select({ rect });
    }

    void ChooseAnchor(int anchor)
    {
        CObjectAnchorCtrl& control = pane->GetAnchor();
        // The point is asked from the control and tested against its own hit test, so the choice
        // does not depend on the control's size.
        const CPoint at = control.GetHandleCentre(anchor);
        ASSERT_EQ(control.HitTest(at), anchor);
        // The control takes its choice on the release, so no press is sent.
        control.SendMessage(WM_LBUTTONUP, 0, At(at));
        PumpMessages(theApp);
        ASSERT_EQ(control.GetSelectedAnchor(), anchor);
    }

    // The shown value in document units. For a rotation these are hundredths of a degree, so 10
    // degrees read as 1000.
    double Shown(UINT id) { return pane->GetEdit(id).GetValue().GetValue(QCUnit::DocUnits); }

    // A value in document units typed in inches, then the focus leaves.
    void Type(UINT id, double units)
    {
        CString text;
        // Six decimals of an inch are steps of 0.072 units, fine enough that a whole number of
        // units comes back unchanged.
        text.Format(L"%.6f in", units / 72000.0);
        TypeAndLeave(pane->GetEdit(id), text);
        PumpMessages(theApp);
    }

    void TypeDegrees(UINT id, double degrees)
    {
        CString text;
        // No unit is written: a plain number in these boxes is taken as degrees.
        text.Format(L"%g", degrees);
        TypeAndLeave(pane->GetEdit(id), text);
        PumpMessages(theApp);
    }

    CRect Box() const { return rect->GetBoundsRect(0); }

    TransformPane* pane { nullptr };
    CPolyCurveDo* rect { nullptr };
};

TEST_F(TransformPanes, EachAnchorMovesAndSizesAboutItsPoint)
{
    const CRect start = Box();
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE(anchor);
        ChooseAnchor(anchor);
        // The same function gives the expected point before the edit and finds the anchor again in
        // the changed box.
        const CPoint point = TransformPane::AnchorPoint(anchor, start);
        EXPECT_EQ(Shown(TransformPane::IdX), point.x);
        EXPECT_EQ(Shown(TransformPane::IdY), point.y);
        EXPECT_EQ(Shown(TransformPane::IdW), start.Width());
        // Move: the anchor goes to the typed X; the same X typed back moves nothing.
        doc->ClearCmdStack();
        Type(TransformPane::IdX, point.x);
        EXPECT_EQ(Steps(), 0) << "the shown value typed back moves nothing";
        Type(TransformPane::IdX, point.x + 72000);
        // Only x may change, whichever anchor was used to type it.
        EXPECT_EQ(Box(), start + CPoint(72000, 0));
        EXPECT_EQ(Steps(), 1);
        Undo();
        EXPECT_EQ(Box(), start);
        // Size: twice the width, the anchor point stays where it is.
        doc->ClearCmdStack();
        Type(TransformPane::IdW, start.Width() * 2.0);
        EXPECT_EQ(Box().Width(), start.Width() * 2);
        // The proportions are not locked here, so the height stays as it was.
        EXPECT_EQ(Box().Height(), start.Height());
        // A scaling may be off by one unit when the anchor lies in the middle of the box.
        EXPECT_NEAR(TransformPane::AnchorPoint(anchor, Box()).x, point.x, 1);
        EXPECT_EQ(Steps(), 1);
        Undo();
        EXPECT_EQ(Box(), start);
    }
}

// With the rulers counting from another object's corner, X and Y do too: the
// value shown typed back moves nothing, and a typed X moves the anchor to
// that distance from the rulers' origin.
TEST_F(TransformPanes, PositionsCountFromTheRulersOrigin)
{
    const CRect start = Box();
    CPolyCurveDo* corner = Place(CRect(36000, 18000, 54000, 36000), QuarnGDI::CLineStyleSolid(0));
    // The rulers take their origin from the selected object, so the small one is selected first
    // and the rectangle again before the pane is tested.
    Select({ corner });
    view->OnRulerCornerDropped(0, CPoint(5, 5));
    const CPoint origin(36000, 18000);
    CPoint counted(0, 0);
    // Ruler position 0, 0 changed into document units must give that object's corner.
    view->GetDocumentFromRulerTransform().ApplyTo(counted);
    ASSERT_EQ(counted, origin) << "the rulers count from the corner's top left";
    Select({ rect });
    for (int anchor : { 4, 8, 7 }) {
        SCOPED_TRACE(anchor);
        ChooseAnchor(anchor);
        // The box's centre is at 144000, 216000, so with that anchor the pane has to show 108000
        // and 198000.
        const CPoint point = TransformPane::AnchorPoint(anchor, start) - origin;
        EXPECT_EQ(Shown(TransformPane::IdX), point.x);
        EXPECT_EQ(Shown(TransformPane::IdY), point.y);
        doc->ClearCmdStack();
        Type(TransformPane::IdX, point.x);
        Type(TransformPane::IdY, point.y);
        EXPECT_EQ(Steps(), 0) << "the shown values typed back move nothing";
        Type(TransformPane::IdX, 0);
        EXPECT_EQ(TransformPane::AnchorPoint(anchor, Box()).x, origin.x) << "X 0 is the rulers' origin";
        Undo();
        EXPECT_EQ(Box(), start);
    }
}

TEST_F(TransformPanes, LockedSizesKeepTheProportions)
{
    const CRect start = Box();
    // The lock is drawn on the pane and is no window of its own, so the click goes to the pane.
    Click(*pane, pane->GetLockRect().CenterPoint());
    ASSERT_TRUE(pane->IsLocked());
    // The height goes from 144000 to 216000, and the width, which was not typed, has to follow by
    // the same factor of 1.5.
    Type(TransformPane::IdH, start.Height() * 1.5);
    EXPECT_EQ(Box().Height(), start.Height() * 3 / 2);
    EXPECT_EQ(Box().Width(), start.Width() * 3 / 2);
    // The pane lives on after this test, so the lock is opened again.
    Click(*pane, pane->GetLockRect().CenterPoint());
    EXPECT_FALSE(pane->IsLocked());
}

TEST_F(TransformPanes, RotationsGoByTheDifferenceAsOneStep)
{
    const CRect start = Box();
    // Rotations are stored in hundredths of a degree; even 35000 fits an unsigned short.
    const struct {
        double typed;
        unsigned short rotation;
    } cases[] = { { 10, 1000 }, { 350, 35000 }, { 90, 9000 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        doc->ClearCmdStack();
        const unsigned short before = doc->GetSelection().GetRotation();
        TypeDegrees(TransformPane::IdRotation, c.typed);
        EXPECT_EQ(doc->GetSelection().GetRotation(), c.rotation);
        EXPECT_EQ(Steps(), 1);
        EXPECT_NEAR(Shown(TransformPane::IdRotation), c.rotation, 1) << "the pane shows the new rotation";
        Undo();
        EXPECT_EQ(doc->GetSelection().GetRotation(), before);
        // Typed again after the Undo, so the next case starts from a turned object: from 1000 to
        // 35000 and then from 35000 to 9000. A pane that added the typed angle, instead of the
        // difference, would fail from the second case on.
        TypeDegrees(TransformPane::IdRotation, c.rotation / 100.0);
    }
    // Spinner steps rotate live and end as one undo step.
    doc->ClearCmdStack();
    // Back to zero, so that the spinner's result can be compared directly; the stack is cleared
    // after it to count only the spinner.
    TypeDegrees(TransformPane::IdRotation, 0);
    doc->ClearCmdStack();
    CSpinButtonCtrl& spin = pane->GetEdit(TransformPane::IdRotation).GetSpin();
    // Each message asks for one degree more than before, so three of them add up to 300
    // hundredths. The 1 is a step and not a position, or the result would stay at 100.
    for (int i = 0; i < 3; ++i)
        pane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), reinterpret_cast<LPARAM>(spin.GetSafeHwnd()));
    EXPECT_EQ(doc->GetSelection().GetRotation(), 300);
    // The end of scrolling closes the running change; up to here the turns are live but belong to
    // one step that is still open.
    pane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(spin.GetSafeHwnd()));
    EXPECT_EQ(Steps(), 1);
    Undo();
    EXPECT_EQ(doc->GetSelection().GetRotation(), 0);
    // The turns and their reversals must leave no rounding behind in the box.
    EXPECT_EQ(Box(), start);
}

TEST_F(TransformPanes, ShearsLeanAboutTheAnchorsRowAsOneStep)
{
    const CRect start = Box();
    const struct {
        int anchor;
        bool topStays;
        bool bottomStays;
    } cases[] = { { 4, true, false }, { 1, false, true }, { 8, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        // The anchor's row decides which height of the box stays in place while the rest moves
        // sideways.
        ChooseAnchor(c.anchor);
        doc->ClearCmdStack();
        TypeDegrees(TransformPane::IdShear, 30);
        const CRect sheared = Box();
        EXPECT_GT(sheared.Width(), start.Width()) << "the box leans";
        // Shearing moves points sideways only.
        EXPECT_EQ(sheared.Height(), start.Height());
        EXPECT_EQ(Steps(), 1) << "one step, also for two half shears";
        Undo();
        // Also guards the next case, which starts from the same box.
        EXPECT_EQ(Box(), start);
    }
}

TEST_F(TransformPanes, ThePaneFollowsAPointerDragLive)
{
    // A known zoom keeps the pointer's distances in pixels in a fixed proportion to the object's
    // size.
    view->SetZoom(1.0);
    PumpMessages(theApp);
    const double w0 = Shown(TransformPane::IdW);
    // The selection's bottom-right handle, in the middle of the view.
    CPoint corner = Box().BottomRight();
    view->GetSpreadToLayoutTransform(0).ApplyTo(corner);
    // Brings the handle to the middle, so there is room to drag and the drag does not reach the
    // window's edge.
    view->ScrollLayoutTo(corner, view->GetViewArea().CenterPoint());
    PumpMessages(theApp);
    // Changed into window pixels only after the scroll, because the same layout point lies
    // elsewhere in the window before it.
    corner = view->LayoutToWindow(corner);
    // Posted and not sent: the press waits for the pointer to move, and it finds the moves in the
    // queue.
    const auto post = [&](UINT message, UINT flags, CPoint at) {
        view->PostMessage(message, flags, MAKELPARAM(at.x, at.y));
    };
    // A hand's drag: the press waits for the pointer to move, each move is seen.
    post(WM_MOUSEMOVE, 0, corner);
    // The queue is not pumped here. The first move is posted behind the press, so the press finds
    // it when the queue runs.
    post(WM_LBUTTONDOWN, MK_LBUTTON, corner);
    std::vector<double> shown;
    for (int step = 1; step <= 3; ++step) {
        post(WM_MOUSEMOVE, MK_LBUTTON, corner + CPoint(step * 20, step * 20));
        PumpMessages(theApp);
        // Read while the button is still down, so these are the widths shown during the drag.
        shown.push_back(Shown(TransformPane::IdW));
    }
    EXPECT_EQ(Box().Width(), w0) << "nothing changed before the button is let go";
    // At the place of the last move, 3 * 20 = 60 pixels away, so letting go does not change the
    // size further.
    post(WM_LBUTTONUP, 0, corner + CPoint(60, 60));
    PumpMessages(theApp);
    EXPECT_GT(shown[0], w0);
    EXPECT_GT(shown[2], shown[0]) << "W follows the drag before the button is let go";
    // Once the object has really changed, the pane must show its width and not a leftover from the
    // drag.
    EXPECT_NEAR(Shown(TransformPane::IdW), Box().Width(), 2);
}

TEST_F(TransformPanes, EditsFollowTheSelection)
{
    // The set-up has selected the rectangle, so the boxes start enabled; this makes the change
    // below a real one.
    EXPECT_TRUE(pane->GetEdit(TransformPane::IdX).IsWindowEnabled());
    Select({});
    doc->BroadcastHint(0);
    PumpMessages(theApp);
    EXPECT_FALSE(pane->GetEdit(TransformPane::IdX).IsWindowEnabled());
    EXPECT_FALSE(pane->GetAnchor().IsWindowEnabled());
    EXPECT_EQ(pane->GetAnchor().GetSelectedAnchor(), 8) << "the pane starts with the centre anchor";
}
