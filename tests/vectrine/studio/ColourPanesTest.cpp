// The Colour and Swatches panes in the running program. Mouse and key
// messages go to the controls' own windows as a user's input would; what a
// pane asks of the selection reaches the view's command targets as studio
// notifications, which a probe target (asked first) records.
#include "../commands/RunningProgram.h"

#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "commands/targets/BaseCt.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/colour/AppPalettes.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Configurable.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/StudioNotify.h"
#include "studio/frame/StudioManager.h"
#include "Vectrine/ColourPanesRes.h"

#include <QUI/Dock/Farm.h>
#include <QUI/Dock/Shed.h>
#include <QUI/ToolBar.h>
#include "model/colour/ColourManagement.h"
#include "model/colour/ColourProfiles.h"
#include "studio/colour/ColourPane.h"
#include "studio/colour/ColourSpaceDlg.h"
#include "studio/colour/ColourTintSliderCtrl.h"
#include "studio/colour/ColourToolbarFlyout.h"
#include "studio/colour/FillPane.h"
#include "studio/colour/SwatchPaneParts.h"
#include "studio/colour/VnColourDlg.h"
#include "studio/editors/FillListBox.h"
#include "studio/editors/FillPreviewWnd.h"
#include "studio/editors/FillSwatchFlyout.h"
#include "view/VectrineView.h"

#include <QuarnUiGdi/ColourRGBSliderCtrl.h>
#include <QuarnUiGdi/ColourTriangleCtrl.h>
#include <QuarnUiGdi/GridCell.h>

#include <TestSupport/ArchiveBytes.h>

#include <Common/AppUserFile.h>
#include <Common/CmdStack.h>
#include <Common/FileName.h>
#include <Q2DCurve.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <user/Window.h>
#include <vnpath.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Drives the panes, dialogs and flyouts of the started program and judges them by what they send
// or by what the document becomes. ColourPanes::SetUp gives each test a new drawing with an empty
// colour table and undo stack, and brings the long-lived panes back to a known state. Tests of
// notifications call Probe(), which puts a recording target into the view; tests that check
// objects, palettes or undo steps leave it out. Modal dialogs, menus and flyouts are answered by
// hooks set beforehand and taken back afterwards, since many capture the test's locals.
CVectrineApp theApp;

namespace {

// The path that AnswerFile gives to a file dialog. While it is empty a dialog ends as if
// cancelled, so a test that sets it empties it again when done.
std::wstring g_fileAnswer;

// Stands in for the file dialogs during the suite. The flag that would tell opening from saving is
// ignored, so one path can answer a save and then the load that reads the same file back, as the
// palette round trip does.
BOOL AnswerFile(LPOPENFILENAMEW pOfn, BOOL)
{
    if (g_fileAnswer.empty())
        return FALSE;
    // Copies one character less than the buffer holds. wcsncpy fills the rest of that length with
    // nulls when the path is shorter, which ends the string.
    wcsncpy(pOfn->lpstrFile, g_fileAnswer.c_str(), pOfn->nMaxFile - 1);
    return TRUE;
}

// One studio notification as a command target received it.
struct Sent {
    // The notification's code, which tells applying, dropping and cursor requests apart.
    UINT code { 0 };
    // Where the colour or fill is to go: 1 is the fill, 2 the line and 3 both, as with a locked
    // display. It stays 0 for fill drops and cursor requests, for which no target is read.
    DWORD target { 0 };
    // CLR_INVALID unless the notification carried a colour or a solid fill, so a gradient or a
    // none fill leaves it at that value.
    COLORREF rgb { CLR_INVALID };
    bool none { false };
    // The fill's runtime class name, copied into a string so that it can be compared after the
    // fill itself is gone. Empty for notifications that carry a plain colour or nothing.
    std::string fillClass;
};

// Turns each studio notification it gets into a Sent. The values are copied out while the
// notification is being handled, because the records hold pointers to the sender's colour or fill
// and the tests look at them only after the send has returned.
class CStudioProbeCt : public CBaseCt
{
public:
    // In order of arrival, and growing until a test clears it. Tests clear it just before the
    // action they measure, so that the count covers that action alone.
    std::vector<Sent> sent;
    // The hints of document updates passed to this target, also in order. The colour management
    // test searches them for the update it expects after OK.
    std::vector<LPARAM> hints;

    void OnDocumentUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }

protected:
    // The common end of the handlers. A caller passes a colour, a fill or neither; with neither,
    // as for a cursor request, code and target are what is kept.
    void Record(const NMHDR* pNotify, const QuarnGDI::CColour* pColour, const QuarnGDI::CFill* pFill, DWORD target)
    {
        Sent s;
        s.code = pNotify->code;
        s.target = target;
        if (pColour != nullptr)
            s.rgb = pColour->GetRGB();
        if (pFill != nullptr) {
            s.none = pFill->IsNone();
            s.fillClass = pFill->GetRuntimeClass()->m_lpszClassName;
            // The solid test comes first because the cast below is unchecked and holds for
            // CFillSolid alone.
            if (pFill->IsSolid())
                s.rgb = static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetRGB();
        }
        sent.push_back(s);
    }
    // Serves both applying and dropping a colour, since both codes carry a ColourApplyRecord.
    afx_msg void OnColour(NMHDR* pNotify, LRESULT*)
    {
        const auto* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
        Record(pNotify, pRecord->colour, nullptr, pRecord->target);
    }
    // FillApplyRecord carries a target beside the fill, which is how a test can see whether the
    // none button meant the fill (1) or the line (2).
    afx_msg void OnFillTo(NMHDR* pNotify, LRESULT*)
    {
        const auto* pRecord = StudioRecord<FillApplyRecord>(pNotify);
        Record(pNotify, nullptr, pRecord->fill, pRecord->target);
    }
    // A dropped fill comes as the fill itself with no record around it, so there is no target to
    // note and 0 is stored.
    afx_msg void OnFillDrop(NMHDR* pNotify, LRESULT*) { Record(pNotify, nullptr, StudioRecord<QuarnGDI::CFill>(pNotify), 0); }
    // Answers with a cross cursor, so the dragging control gets a real cursor handle as it would
    // from a target that accepts the drop.
    afx_msg void OnDragCursor(NMHDR* pNotify, LRESULT* pResult)
    {
        Record(pNotify, nullptr, nullptr, 0);
        *pResult = reinterpret_cast<LRESULT>(::LoadCursor(nullptr, IDC_CROSS));
    }
    DECLARE_MESSAGE_MAP()
};

// The handlers read the notification as a fixed record type, so a code has to be mapped to the
// handler that knows its record. A fill drop sent to OnFillTo, for instance, would be read as a
// FillApplyRecord.
BEGIN_MESSAGE_MAP(CStudioProbeCt, CBaseCt)
    ON_NOTIFY(StudioApplyColour, StudioNotifyId, &CStudioProbeCt::OnColour)
    ON_NOTIFY(StudioColourDrop, StudioNotifyId, &CStudioProbeCt::OnColour)
    ON_NOTIFY(StudioApplyFillTo, StudioNotifyId, &CStudioProbeCt::OnFillTo)
    ON_NOTIFY(StudioFillDrop, StudioNotifyId, &CStudioProbeCt::OnFillDrop)
    ON_NOTIFY(StudioColourDragCursor, StudioNotifyId, &CStudioProbeCt::OnDragCursor)
    ON_NOTIFY(StudioFillDragCursor, StudioNotifyId, &CStudioProbeCt::OnDragCursor)
END_MESSAGE_MAP()

LPARAM At(CPoint point)
{
    // The step through short keeps negative coordinates, which drags out of a control need. An x
    // of -200 becomes the word 0xFF38, and a receiver that takes the word as a signed short gets
    // -200 back.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// Presses and releases at one point. SendMessage returns after the window has handled the message,
// so what the control does directly is done when this returns; what it posts needs PumpMessages
// afterwards.
void Click(CWnd& window, CPoint point)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(point));
    window.SendMessage(WM_LBUTTONUP, 0, At(point));
}

} // namespace

// The panes belong to the program and live through the whole suite, while document, view and probe
// are new for each test. State kept in a pane, such as its category, its model or the display's
// lock, therefore passes to the next test unless SetUp or the test puts it back.
class ColourPanes : public RunningProgram
{
protected:
    static void SetUpTestSuite()
    {
        // Set before the program starts and left in place for the suite. A test that needs another
        // file dialog answer swaps the hook and restores the previous one.
        VnSetFileDialogHook(&AnswerFile);
        RunningProgram::SetUpTestSuite();
    }

    // Each test starts with a new drawing (and a view without probes) and
    // both panes in front.
    void SetUp() override
    {
        // Lets messages left over from the previous test arrive while its document still exists.
        // The recorded message boxes are cleared after that, so that late ones do not count for
        // this test.
        PumpMessages(theApp);
        s_boxes.clear();
        for (CVectrineDoc* pDoc : Documents()) {
            // With the modified flag off, closing has no changes to ask about.
            pDoc->SetModifiedFlag(FALSE);
            pDoc->OnCloseDocument();
        }
        PumpMessages(theApp);
        Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        PumpMessages(theApp);
        // Makes sure the new drawing is the only document, so that the front of the list is the
        // one the active view shows.
        ASSERT_EQ(Documents().size(), 1u);
        doc = Documents().front();
        view = GetActiveVectrineView();
        ASSERT_NE(view, nullptr);
        // Palette counts in the tests start from nothing. The grid of the document palette then
        // has one cell more than the colours a test adds, because its cell 0 is the none swatch.
        doc->GetColourTable().RemoveAll();
        doc->ClearCmdStack();
        // Room for 50 steps, far more than a test makes, so no step falls off the stack before it
        // is checked.
        doc->GetCmdStack().SetStackSize(50);
        CStudioManager* pManager = GetStudioManager();
        ASSERT_NE(pManager, nullptr);
        // The cast gives null both for a missing pane and for a pane of another class, and the
        // assertions below end the set-up in either case.
        m_pColour = dynamic_cast<ColourPane*>(pManager->GetPane(StudioColour));
        m_pFill = dynamic_cast<FillPane*>(pManager->GetPane(StudioSwatches));
        ASSERT_NE(m_pColour, nullptr) << "the studio makes the Colour pane";
        ASSERT_NE(m_pFill, nullptr) << "the studio makes the Swatches pane";
        // The panes were last tied to the previous test's view, which is closed by now, so each is
        // shown and given the new document and view.
        for (VNDockPane* pPane : { static_cast<VNDockPane*>(m_pColour), static_cast<VNDockPane*>(m_pFill) }) {
            pPane->SetVisible(true, true, true);
            pPane->SetActiveView(doc, view);
        }
        // Fixed sizes keep the controls' geometry the same from run to run. The tests compute
        // their mouse points from the bars, squares and cells as laid out at these sizes.
        m_pColour->SetWindowPos(nullptr, 0, 0, 220, 180, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        m_pFill->SetWindowPos(nullptr, 0, 0, 250, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        ASSERT_TRUE(m_pColour->IsWindowVisible());
        // The lock survives from test to test in the pane's display. Unlocked and with target 1, a
        // colour goes to the fill alone, which is the state most expectations assume.
        m_pColour->GetDisplay().SetLocked(false);
        view->SetColourTarget(1);
        doc->BroadcastHint(0);
        PumpMessages(theApp);
    }

    // A command target asked before all others that records what the panes send.
    CStudioProbeCt& Probe()
    {
        // Made on first use and put into the view of that moment; the fixture keeps a plain
        // pointer and does not delete it. What is sent before the first call is not recorded, so
        // call this before the action to be measured.
        if (probe == nullptr) {
            probe = new CStudioProbeCt;
            view->AdoptCommandTarget(probe);
        }
        return *probe;
    }

    // A point as a mouse message carries it, beside the base's object at an
    // index of the layer (which would hide it in the tests).
    using RunningProgram::At;
    static LPARAM At(CPoint point) { return ::At(point); }

    ColourPane& Colour() { return *m_pColour; }
    FillPane& Swatches() { return *m_pFill; }

    // The document defaults' fill shown as the current colour.
    void ShowDefaultFill(const QuarnGDI::CColour& colour)
    {
        // Goes through the defaults and not through the pane, so showing a colour sends no
        // notification and makes no undo step. The broadcast tells the panes to read the defaults
        // again, and pumping lets them finish.
        doc->GetObjectDefaults().SetFill(CObjectDefaults::KindSelection, QuarnGDI::CFillSolid(colour));
        doc->BroadcastHint(DocHint::ObjectDefaults);
        PumpMessages(theApp);
    }

    // Chooses a colour model the way the combo box would. The assertion at the end leaves only
    // this helper, so a caller continues even when the model did not change.
    void SetMode(int mode)
    {
        // Selecting by code makes a combo box send no CBN_SELCHANGE, so the notification follows
        // by hand. Without it the list would show the new model and the pane would keep the old
        // control.
        Colour().GetCombo().SetCurSel(mode);
        Colour().SendMessage(WM_COMMAND, MAKEWPARAM(ColourPane::IdCombo, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(Colour().GetCombo().GetSafeHwnd()));
        ASSERT_EQ(Colour().GetMode(), mode);
    }

    // The document palette's colours in palette order. Linked colours and tints are reduced to
    // their RGB value, so links and names have to be checked separately.
    std::vector<COLORREF> Palette() const
    {
        std::vector<COLORREF> colours;
        for (int i = 0; i < doc->GetColourTable().GetCount(); ++i)
            colours.push_back(doc->GetColourTable().GetAt(i)->GetRGB());
        return colours;
    }

    // Goes through the frame's command as the menu would, so command routing is tested along with
    // the command stack.
    void Undo()
    {
        Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        PumpMessages(theApp);
    }

    // The control's point that sets the channel to value.
    static CPoint ChannelPoint(QuarnUiGdi::ColourRGBSliderCtrl& sliders, int channel, int value)
    {
        // The last pixel of the bar is left + Width() - 1, because a CRect's right edge lies
        // outside it, and 0.5 rounds to the nearest pixel. On a bar 101 pixels wide, 255 gives
        // offset 100 and 120 gives 47. On bars narrower than 256 pixels several values share a
        // pixel, so the ends are the exact ones.
        const CRect bar = sliders.GetBar(channel);
        return CPoint(bar.left + static_cast<int>(value * (bar.Width() - 1) / 255.0 + 0.5), bar.CenterPoint().y);
    }

    // Callers switch to the RGB model first, so that the sliders they click are the pane's current
    // control.
    QuarnUiGdi::ColourRGBSliderCtrl& Sliders()
    {
        return *dynamic_cast<QuarnUiGdi::ColourRGBSliderCtrl*>(Colour().GetControl(ColourPane::ModeRGB));
    }

    // Null until Probe() is first called, which is how tests without a probe let notifications go
    // straight to the view's own targets.
    CStudioProbeCt* probe { nullptr };
    ColourPane* m_pColour { nullptr };
    FillPane* m_pFill { nullptr };
};

// --- the Colour pane ------------------------------------------------------------------

TEST_F(ColourPanes, RgbSliderClicksApplyTheColourToTheDisplaysTargets)
{
    // Each case starts from RGB(120, 80, 40) and changes one channel. Channel 1 at the left end,
    // for example, sets green to 0 and must send RGB(120, 0, 40).
    struct Case {
        int channel;
        double at;  // along the bar, 0 left end, 1 right end
        // The display's swatch that is current: 0 is the fill and 1 the line.
        int swatch;
        bool locked;
        COLORREF expected;
        DWORD targets;
    } cases[] = {
        { 0, 1.0, 0, false, RGB(255, 80, 40), 1 },
        { 1, 0.0, 0, false, RGB(120, 0, 40), 1 },
        { 2, 1.0, 1, false, RGB(120, 80, 255), 2 },
        { 0, 0.0, 1, true, RGB(0, 80, 40), 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        ShowDefaultFill(QuarnGDI::CRGBColour(RGB(120, 80, 40)));
        // The line gets the same colour as the fill, so the expected result does not depend on
        // which swatch the sliders start from.
        doc->GetObjectDefaults().SetLineFill(CObjectDefaults::KindSelection, QuarnGDI::CFillSolid(RGB(120, 80, 40)));
        view->SetColourTarget(c.swatch == 1 ? 2 : 1);
        Colour().GetDisplay().SetLocked(c.locked);
        SetMode(ColourPane::ModeRGB);
        CString modeName;
        Colour().GetCombo().GetWindowText(modeName);
        EXPECT_EQ(modeName, CString(L"RGB Sliders"));
        auto* pSliders = dynamic_cast<QuarnUiGdi::ColourRGBSliderCtrl*>(Colour().GetControl(ColourPane::ModeRGB));
        ASSERT_NE(pSliders, nullptr);
        // Proves that the sliders show the starting colour before anything is clicked. The two
        // untouched channels of the expected value come from it.
        ASSERT_EQ(pSliders->GetChannel(0), 120);
        Probe().sent.clear();
        const CRect bar = pSliders->GetBar(c.channel);
        Click(*pSliders, CPoint(bar.left + static_cast<int>(c.at * (bar.Width() - 1)), bar.CenterPoint().y));
        // A press and a release make one application, not one each.
        ASSERT_EQ(Probe().sent.size(), 1u);
        EXPECT_EQ(Probe().sent[0].code, UINT(StudioApplyColour));
        EXPECT_EQ(Probe().sent[0].target, c.targets);
        EXPECT_EQ(Probe().sent[0].rgb, c.expected);
        // The display shows the colour on the swatches it went to.
        const int shown = c.locked ? 0 : c.swatch;
        // With the lock on, the fill's swatch is checked although the line was current, because a
        // locked display has to show the new colour on both.
        const auto* pShown = dynamic_cast<const QuarnGDI::CFillSolid*>(Colour().GetDisplay().GetFill(shown));
        ASSERT_NE(pShown, nullptr);
        EXPECT_EQ(pShown->GetRGB(), c.expected);
    }
    Colour().GetDisplay().SetLocked(false);
}

TEST_F(ColourPanes, AnHslWheelDragFollowsInTheDisplayAndAppliesOnceAtItsEnd)
{
    ShowDefaultFill(QuarnGDI::CRGBColour(RGB(200, 30, 30)));
    SetMode(ColourPane::ModeWheel);
    auto* pWheel = dynamic_cast<QuarnUiGdi::ColourTriangleCtrl*>(Colour().GetControl(ColourPane::ModeWheel));
    ASSERT_NE(pWheel, nullptr);
    // The square inside the colour wheel. Pressing within it starts the drag that the moves below
    // continue.
    const CRect square = pWheel->GetSquare();
    Probe().sent.clear();
    pWheel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(square.left + 2, square.top + 2)));
    std::vector<COLORREF> shown;
    // Five points at one sixth to five sixths of the square's width, all at middle height, so the
    // colour changes from step to step while the pointer stays inside.
    for (int step = 1; step <= 5; ++step) {
        pWheel->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(square.left + step * square.Width() / 6, square.CenterPoint().y)));
        EXPECT_TRUE(pWheel->IsDragging());
        // Read after each move, because the display has to keep up with the drag even though the
        // document has not been told yet.
        shown.push_back(static_cast<const QuarnGDI::CFillSolid*>(Colour().GetDisplay().GetFill(0))->GetRGB());
    }
    EXPECT_TRUE(Probe().sent.empty()) << "nothing is applied while the drag goes on";
    EXPECT_NE(shown.front(), shown.back()) << "the display follows the drag";
    const CPoint end(square.right - 2, square.CenterPoint().y);
    // Released at a point no move has visited, so the colour applied has to be the one at the
    // release and not the one of the last move.
    pWheel->SendMessage(WM_LBUTTONUP, 0, At(end));
    ASSERT_EQ(Probe().sent.size(), 1u);
    EXPECT_EQ(Probe().sent[0].code, UINT(StudioApplyColour));
    // The expected value is taken from the control, which avoids repeating its geometry and colour
    // arithmetic here.
    EXPECT_EQ(Probe().sent[0].rgb, pWheel->GetRGB());
    EXPECT_FALSE(pWheel->IsDragging());
}

TEST_F(ColourPanes, TintingTakesLinkedColoursAndAppliesTintValues)
{
    // The named colour dies at the end of this statement, so the test relies on the linked colour
    // keeping hold of what it needs by itself.
    const CLinkedColour linked(std::make_unique<QuarnGDI::CRGBColour>(RGB(0, 0, 200), L"Navy").get());
    // Choosing RGB first gives the pane a model to return to. Showing the linked colour then
    // switches to tinting without the combo, and the last lines of the test check the way back.
    SetMode(ColourPane::ModeRGB);
    ShowDefaultFill(linked);
    ASSERT_EQ(Colour().GetMode(), ColourPane::ModeTint) << "a linked colour is shown by the tinting control";
    auto* pTint = dynamic_cast<ColourTintSliderCtrl*>(Colour().GetControl(ColourPane::ModeTint));
    ASSERT_NE(pTint, nullptr);
    EXPECT_TRUE(pTint->GetEditButton().IsWindowVisible()) << "a linked colour can be edited in the palette";
    const CRect bar = pTint->GetTintBar();
    // The ends and the middle must be distinct points, or the cases below would prove nothing.
    ASSERT_GT(bar.Width(), 10);
    // Tints run from -100 at the bar's left end through 0 in the middle to 100 at the right. The
    // cases run in order on one control, each starting from the tint the one before it left.
    struct Case {
        const char* what;
        std::function<void()> act;
        int tint;
    } cases[] = {
        { "bar left end", [&] { Click(*pTint, CPoint(bar.left, bar.CenterPoint().y)); }, -100 },
        { "bar middle", [&] { Click(*pTint, CPoint(bar.left + bar.Width() / 2, bar.CenterPoint().y)); }, 0 },
        { "dragged past the bar's right end",
          [&] {
              pTint->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar.CenterPoint()));
              // 30 pixels past the end is held at the largest tint, so the release there gives
              // 100.
              pTint->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(bar.right + 30, bar.CenterPoint().y)));
              EXPECT_TRUE(Probe().sent.empty()) << "a drag in the bar applies at its end";
              pTint->SendMessage(WM_LBUTTONUP, 0, At(CPoint(bar.right + 30, bar.CenterPoint().y)));
          },
          100 },
        { "typed 150", [&] { pTint->GetEdit().SetWindowText(L"150"); }, 100 },
        { "typed -40", [&] { pTint->GetEdit().SetWindowText(L"-40"); }, -40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe().sent.clear();
        c.act();
        // Lets work that the control posted arrive before the results are read.
        PumpMessages(theApp);
        // The number of notifications is left open and the last one is checked, so a control that
        // reports more than once on the way to its final value passes.
        ASSERT_FALSE(Probe().sent.empty());
        const Sent& last = Probe().sent.back();
        EXPECT_EQ(last.code, UINT(StudioApplyColour));
        ASSERT_NE(pTint->GetColour(), nullptr);
        EXPECT_EQ(static_cast<int>(pTint->GetColour()->GetTint()), c.tint);
        EXPECT_NE(dynamic_cast<const CLinkedColour*>(pTint->GetColour()), nullptr) << "the tint keeps the link";
        EXPECT_EQ(last.rgb, pTint->GetColour()->GetRGB());
    }
    CString text;
    pTint->GetEdit().GetWindowText(text);
    // The typed text stays as it was entered after the tint has been applied.
    EXPECT_EQ(text, CString(L"-40"));
    // A plain colour afterwards goes back to the model used before.
    ShowDefaultFill(QuarnGDI::CRGBColour(RGB(10, 20, 30)));
    EXPECT_EQ(Colour().GetMode(), ColourPane::ModeRGB);
}

TEST_F(ColourPanes, TheNoneButtonRemovesTheFillOrLineOfTheColourTarget)
{
    for (int target : { 1, 2 }) {
        // The none button takes its meaning from the view's colour target: with 1 it empties the
        // fill, with 2 the line. The pane is pumped so that it has seen the change before the
        // click.
        view->SetColourTarget(target);
        PumpMessages(theApp);
        Probe().sent.clear();
        Click(Colour().GetDisplay(), Colour().GetDisplay().GetNoneRect().CenterPoint());
        ASSERT_EQ(Probe().sent.size(), 1u);
        EXPECT_EQ(Probe().sent[0].code, UINT(StudioApplyFillTo));
        // Removing is sent as applying a fill that is none, not as a colour, so the target of the
        // record says which of the two is emptied.
        EXPECT_TRUE(Probe().sent[0].none);
        EXPECT_EQ(Probe().sent[0].target, DWORD(target));
    }
}

TEST_F(ColourPanes, TheEyedropperPicksFromTheViewAndPickedColourAppliesIt)
{
    // A large red rectangle filling the middle of the view.
    Q2DCurve curve;
    // From -2000000 to 4000000 both ways, in the spread's coordinates, which is large enough to
    // lie under the middle of the view wherever that is scrolled.
    curve.AddRect(CRect(-2000000, -2000000, 4000000, 4000000));
    Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
    object->SetFill(QuarnGDI::CFillSolid(RGB(220, 20, 60)), false, true);
    doc->GetSpread(0)->AddObject(object.Get());
    // The picker reads the desktop's pixels, not the document. The view, the frame with its
    // children and the Qt events all have to be through before the red is really on the screen.
    view->RedrawNow();
    Frame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(theApp);
    QApplication::processEvents();
    CRect client;
    view->GetClientRect(&client);
    CPoint target = client.CenterPoint();
    view->ClientToScreen(&target);
    COLORREF there = CLR_INVALID;
    // Checks the pixel on its own first. When this fails the screen is at fault, for instance
    // because another window covers it, and not the picker.
    ASSERT_TRUE(QuarnUiGdi::CColourPickerCtrl::ReadScreen(target, there)) << "the desktop's pixels cannot be read";
    ASSERT_EQ(there, RGB(220, 20, 60));

    QuarnUiGdi::CColourPickerCtrl& picker = Colour().GetPicker();
    // The mouse messages of a drag are told in the coordinates of the window where it began, so
    // the point in the view is converted for the picker. It lies outside the picker and may be
    // negative.
    CPoint release(target);
    picker.ScreenToClient(&release);
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(5, 5)));
    picker.SendMessage(WM_LBUTTONUP, 0, At(release));
    // Picking fills the button beside the picker. The colour goes to the selection with the click
    // on that button further down.
    EXPECT_EQ(Colour().GetPickedButton().GetColour(), RGB(220, 20, 60));
    EXPECT_TRUE(Probe().sent.empty()) << "picking alone applies nothing";
    Click(Colour().GetPickedButton(), CPoint(4, 4));
    ASSERT_EQ(Probe().sent.size(), 1u);
    EXPECT_EQ(Probe().sent[0].code, UINT(StudioApplyColour));
    EXPECT_EQ(Probe().sent[0].rgb, RGB(220, 20, 60));
    EXPECT_EQ(Probe().sent[0].target, 1u);
    // The rectangle was added last, so it is the last object of the current layer.
    doc->GetSpread(0)->GetCurrentLayer()->RemoveAt(doc->GetSpread(0)->GetCurrentLayer()->GetCount() - 1);
}

// --- the Swatches pane ---------------------------------------------------------------

TEST_F(ColourPanes, SwatchClicksSendTheirColourOrFill)
{
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(1, 2, 3)));
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(9, 8, 7)));
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
    doc->BroadcastHint(DocHint::ColoursChanged);
    PumpMessages(theApp);
    QuarnUiGdi::CGridCtrl& grid = Swatches().GetGrid();
    // Two colours and the none swatch in cell 0, so colour n of the palette is in cell n + 1.
    ASSERT_EQ(grid.GetCount(), 3);
    struct Case {
        int item;
        UINT code;
        COLORREF rgb;
        bool none;
    } cases[] = { { 2, StudioApplyColour, RGB(9, 8, 7), false }, { 0, StudioApplyFillTo, CLR_INVALID, true } };
    for (const Case& c : cases) {
        Probe().sent.clear();
        Click(grid, grid.GetItemRect(c.item).CenterPoint());
        ASSERT_EQ(Probe().sent.size(), 1u);
        EXPECT_EQ(Probe().sent[0].code, c.code);
        EXPECT_EQ(Probe().sent[0].none, c.none);
        if (c.rgb != CLR_INVALID) {
            EXPECT_EQ(Probe().sent[0].rgb, c.rgb);
        }
    }
    // A gradient of the linear gallery goes as a fill.
    Swatches().SendMessage(WM_COMMAND, FillPane::IdGradient);
    ASSERT_GT(grid.GetCount(), 1) << "the linear gallery has entries";
    Probe().sent.clear();
    Click(grid, grid.GetItemRect(1).CenterPoint());
    ASSERT_EQ(Probe().sent.size(), 1u);
    EXPECT_EQ(Probe().sent[0].code, UINT(StudioApplyFillTo));
    // The class name is compared as text because the fill itself is gone once the notification has
    // been handled.
    EXPECT_EQ(Probe().sent[0].fillClass, "QuarnGDI::CFillLinear");
    // The category stays with the pane after the test. Later tests use the grid's cells as the
    // document palette without choosing it first.
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
}

TEST_F(ColourPanes, ASwatchDraggedOutOfTheGridAsksForCursorsAndDropsThere)
{
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(50, 60, 70)));
    doc->BroadcastHint(DocHint::ColoursChanged);
    PumpMessages(theApp);
    QuarnUiGdi::CGridCtrl& grid = Swatches().GetGrid();
    // Cell 1 holds the one colour of the palette, after the none swatch.
    const CPoint start = grid.GetItemRect(1).CenterPoint();
    Probe().sent.clear();
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(start));
    // An x of -200 lies left of the grid, so this move is already a drag outside and asks for a
    // cursor.
    grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(-200, start.y)));
    grid.SendMessage(WM_LBUTTONUP, 0, At(CPoint(-300, start.y)));
    // One cursor request for one move and one drop for the release. A third entry would mean that
    // the press also applied the colour as a click does.
    ASSERT_EQ(Probe().sent.size(), 2u);
    EXPECT_EQ(Probe().sent[0].code, UINT(StudioColourDragCursor));
    EXPECT_EQ(Probe().sent[1].code, UINT(StudioColourDrop));
    EXPECT_EQ(Probe().sent[1].rgb, RGB(50, 60, 70));
}

// Applying red, adding green to the palette as a user, then applying blue:
// blue takes the place of the red the pane added; green stays.
TEST_F(ColourPanes, TheAutomaticAdditionNeverReplacesAColourTheUserAdded)
{
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(5, 5, 5)));
    SetMode(ColourPane::ModeRGB);
    Colour().AutoAddToPalette(nullptr, true);  // a new change begins
    // Changes the current colour and then makes the pane apply it. No probe is installed here, so
    // the notification reaches the document and the automatic addition takes place.
    auto apply = [&](COLORREF colour) {
        ShowDefaultFill(QuarnGDI::CRGBColour(colour));
        auto* pSliders = dynamic_cast<QuarnUiGdi::ColourRGBSliderCtrl*>(Colour().GetControl(ColourPane::ModeRGB));
        // Setting red to what it is applies the colour shown.
        const CRect bar = pSliders->GetBar(0);
        // The red channel is clicked where it already stands. For yellow, red is 255 and the point
        // is the bar's last pixel, so the colour sent equals the colour shown.
        Click(*pSliders, CPoint(bar.left + static_cast<int>(GetRValue(colour) * (bar.Width() - 1) / 255.0 + 0.5), bar.CenterPoint().y));
    };
    apply(RGB(255, 0, 0));
    EXPECT_EQ(Palette(), (std::vector<COLORREF> { RGB(5, 5, 5), RGB(255, 0, 0) }));
    // "Add to Palette" from the pane's menu: a colour the user keeps.
    ShowDefaultFill(QuarnGDI::CRGBColour(RGB(0, 255, 0)));
    Frame()->SendMessage(WM_COMMAND, ID_COLOUR_ADD_TO_PALETTE, 0);
    PumpMessages(theApp);
    ASSERT_EQ(Palette(), (std::vector<COLORREF> { RGB(5, 5, 5), RGB(255, 0, 0), RGB(0, 255, 0) }));
    apply(RGB(0, 0, 255));
    // The earlier red is taken out and blue comes in at the end, behind the green: the entry is
    // replaced, its position is not kept.
    EXPECT_EQ(Palette(), (std::vector<COLORREF> { RGB(5, 5, 5), RGB(0, 255, 0), RGB(0, 0, 255) }));
    // Without a user's colour in between, a run keeps one working entry.
    apply(RGB(255, 255, 0));
    EXPECT_EQ(Palette(), (std::vector<COLORREF> { RGB(5, 5, 5), RGB(0, 255, 0), RGB(255, 255, 0) }));
    // A colour already there adds nothing.
    apply(RGB(0, 255, 0));
    // Green was already in the palette, so there is nothing to add and the count stays at three.
    EXPECT_EQ(Palette().size(), 3u);
}

TEST_F(ColourPanes, APaletteThatFailsToLoadLeavesTheShownPaletteAndItsIndex)
{
    CString folder;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"PalettesDir", folder, TRUE));
    // The file names begin with a and b so that the readable palette comes first, as index 0, and
    // the damaged one second, as index 1.
    CColourTableVn good;
    good.Add(QuarnGDI::CRGBColour(RGB(11, 22, 33)));
    ASSERT_TRUE(CVnColourDlg::WritePalette(good, QCFileName::Join(folder, L"a good.plt")));
    {
        // The inner block closes the file, so its text is on disk before the folder is scanned.
        std::ofstream bad(VnToNativePath(QCFileName::Join(folder, L"b damaged.plt").GetString()), std::ios::binary);
        bad << "not a palette at all";
    }
    // The palettes know their files from the last scan, so files written afterwards have to be
    // found this way.
    GetAppPalettes().RescanPaletteFiles();
    ASSERT_EQ(GetAppPalettes().GetFileCount(), 2);
    Swatches().SendMessage(WM_COMMAND, FillPane::IdPaletteFirst + 0);
    Swatches().SendMessage(WM_COMMAND, FillPane::IdPalettes);
    ASSERT_EQ(Swatches().GetPaletteIndex(), 0);
    // The none swatch and the one colour of the readable palette.
    ASSERT_EQ(Swatches().GetGrid().GetCount(), 2);
    // Cleared here so that the count below covers the failed load alone.
    s_boxes.clear();
    Swatches().SendMessage(WM_COMMAND, FillPane::IdPaletteFirst + 1);
    EXPECT_EQ(Swatches().GetPaletteIndex(), 0) << "the index stays on the palette shown";
    EXPECT_EQ(GetAppPalettes().GetCurrentPalette()->GetCount(), 1);
    EXPECT_EQ(Swatches().GetGrid().GetCount(), 2);
    ASSERT_EQ(s_boxes.size(), 1u);
    // The message has to name the file. The conversion behind it serves only the text shown when
    // the test fails.
    EXPECT_NE(s_boxes[0].find(L"b damaged.plt"), std::wstring::npos) << std::string(s_boxes[0].begin(), s_boxes[0].end());
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
}

namespace {

// The items of the last menu shown (text, command, checked) and the command chosen from it.
struct ShownItem {
    CString text;
    UINT id;
    bool checked;
};
// Filled anew each time a menu is shown. A test that empties it before a click can tell from its
// still being empty that no menu came up.
std::vector<ShownItem> g_shown;
// The command that ShowMenu answers with; 0 means that the menu was closed without a choice. It is
// set before the click that opens the menu.
UINT g_choice = 0;

// Takes the place of tracking a popup menu. It copies the items while the menu still exists and
// returns at once, so no menu loop waits for input.
UINT ShowMenu(HMENU hMenu, UINT, int, int, HWND)
{
    g_shown.clear();
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(hMenu, i, text, 127, MF_BYPOSITION);
        const UINT id = ::GetMenuItemID(hMenu, i);
        // GetMenuState returns several flags together, so the check mark is masked out of them.
        g_shown.push_back({ text, id, (::GetMenuState(hMenu, i, MF_BYPOSITION) & MF_CHECKED) != 0 });
    }
    return g_choice;
}

} // namespace

// A click on the menu part of the palettes, gradient or bitmap button
// presses it and offers its menu: the palette files, the gradient kinds or
// the bitmap categories, the one shown checked; a click beside the menu
// part only presses it.
TEST_F(ColourPanes, CategoryButtonsOfferTheirMenusFromTheirMenuParts)
{
    CString folder;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"PalettesDir", folder, TRUE));
    for (const wchar_t* name : { L"Earth.plt", L"Sea & Sky.plt" }) {
        CColourTableVn palette;
        palette.Add(QuarnGDI::CRGBColour(RGB(11, 22, 33)));
        ASSERT_TRUE(CVnColourDlg::WritePalette(palette, QCFileName::Join(folder, name)));
    }
    GetAppPalettes().RescanPaletteFiles();
    // At least two and not exactly two, since palette files written by other tests may still be in
    // the folder.
    ASSERT_GE(GetAppPalettes().GetFileCount(), 2);
    // Kept so that the hook can be given back at the end of the test.
    const VN_TRACKPOPUPMENU_HOOK previous = VnSetTrackPopupMenuHook(&ShowMenu);
    auto clickMenuPart = [&](FillPane::Category category, bool onMenuPart) {
        QuarnUiGdi::FlexiDlgButton& button = Swatches().GetCategoryButton(category);
        CRect client;
        button.GetClientRect(&client);
        // Emptied before the click, so what it holds afterwards comes from this click alone.
        g_shown.clear();
        // Three pixels from the right edge is inside the menu part, four from the left edge is
        // beside it.
        Click(button, CPoint(onMenuPart ? client.right - 3 : 4, client.CenterPoint().y));
        PumpMessages(theApp);
        EXPECT_EQ(Swatches().GetCategory(), category);
        EXPECT_TRUE(button.IsPressed());
    };

    // The palettes: one item per file without its extension, the shown one checked; the choice shows it.
    int sea = -1;
    // The index is looked up by name because other files can shift it. The menu's commands count
    // up from IdPaletteFirst in the same order, so the index also gives the command.
    for (int i = 0; i < GetAppPalettes().GetFileCount(); ++i)
        if (GetAppPalettes().GetFileName(i) == L"Sea & Sky.plt")
            sea = i;
    ASSERT_GE(sea, 0);
    g_choice = FillPane::IdPaletteFirst + UINT(sea);
    clickMenuPart(FillPane::CategoryPalettes, true);
    ASSERT_EQ(int(g_shown.size()), GetAppPalettes().GetFileCount());
    EXPECT_EQ(g_shown[size_t(sea)].text, CString(L"Sea & Sky"));
    EXPECT_EQ(g_shown[size_t(sea)].id, g_choice);
    EXPECT_EQ(Swatches().GetPaletteIndex(), sea);
    // The menu is opened again without a choice. The first time it was built before the palette
    // changed, so only now can the check mark stand on the new one.
    g_choice = 0;
    clickMenuPart(FillPane::CategoryPalettes, true);
    ASSERT_EQ(int(g_shown.size()), GetAppPalettes().GetFileCount());
    EXPECT_TRUE(g_shown[size_t(sea)].checked) << "the palette shown is checked";
    // Beside the menu part: pressed, no menu.
    clickMenuPart(FillPane::CategoryDocument, false);
    // Going to the document palette first makes this press a real change of category and not a
    // press of the button already down.
    clickMenuPart(FillPane::CategoryPalettes, false);
    EXPECT_TRUE(g_shown.empty());

    // The gradient kinds, the current one checked; a choice switches the gallery.
    g_choice = 1884;
    // Command 1884 chooses the second kind. The menu is filled before the choice takes effect, so
    // its check mark is still on the first item here.
    clickMenuPart(FillPane::CategoryGradient, true);
    ASSERT_EQ(g_shown.size(), 9u);
    EXPECT_EQ(g_shown[0].text, CString(L"Linear"));
    EXPECT_TRUE(g_shown[0].checked);
    g_choice = 0;
    clickMenuPart(FillPane::CategoryGradient, true);
    ASSERT_EQ(g_shown.size(), 9u);
    EXPECT_TRUE(g_shown[1].checked) << "Radial is shown now";
    // Takes the choice of gradient kind back, as later tests expect the cells of this category to
    // be linear gradients.
    Swatches().SendMessage(WM_COMMAND, 1883);

    // The bitmap categories with "&" doubled, the current one checked.
    clickMenuPart(FillPane::CategoryBitmap, true);
    const CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
    std::vector<ShownItem> listed;
    for (const ShownItem& item : g_shown)
        if (item.id != 0)
            listed.push_back(item);
    ASSERT_EQ(int(listed.size()), categories.GetCount());
    for (int i = 0; i < categories.GetCount(); ++i) {
        CString name = categories.GetCategoryName(i);
        // In a menu a single ampersand underlines the next letter and is not shown, so the menu
        // text has to carry it twice.
        name.Replace(L"&", L"&&");
        EXPECT_EQ(listed[size_t(i)].text, name);
        EXPECT_EQ(listed[size_t(i)].id, FillPane::IdBitmapCategoryFirst + UINT(i));
    }
    // Restored here because ShowMenu would go on answering the menus of later tests with whatever
    // g_choice holds.
    VnSetTrackPopupMenuHook(previous);
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
}

// --- the colour selector's palettes --------------------------------------------------

TEST_F(ColourPanes, SavePaletteAsWritesAFileThatLoadsBackEqual)
{
    // One plain and one linked colour, both named, so the file has to keep more than RGB values
    // for the comparison at the end to hold.
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(10, 20, 30), L"Slate"));
    doc->GetColourTable().Add(CLinkedColour(std::make_unique<QuarnGDI::CRGBColour>(RGB(200, 0, 0), L"Signal").get()));
    const CColourTableVn saved(doc->GetColourTable());
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "colour-panes-roundtrip.plt";
    // A file left from an earlier run would let the existence check pass without anything having
    // been saved.
    std::filesystem::remove(path);
    g_fileAnswer = VnFromNativePath(path.string());
    // The answer runs in place of the user's work with the dialog and its result ends the dialog.
    // It is set before DoModal because that call does not return until the dialog is over.
    QuarnUiGdi::CColourDlg::SetAnswer([&](QuarnUiGdi::CColourDlg& dialog) {
        // Holds because the dialog opened below is a CVnColourDlg.
        auto& selector = static_cast<CVnColourDlg&>(dialog);
        EXPECT_FALSE(selector.IsOptionEnabled(CVnColourDlg::IdSavePalette)) << "the colour page offers adding only";
        // Page 1 is the palette page, where saving and loading are offered.
        selector.SetActivePage(1);
        EXPECT_EQ(selector.GetPaletteGrid()->GetCount(), 2);
        selector.RunOption(CVnColourDlg::IdSavePalette);
        // Another palette in between; loading the file replaces it.
        doc->GetColourTable().RemoveAll();
        doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(1, 1, 1)));
        selector.RunOption(CVnColourDlg::IdLoadPalette);
        EXPECT_EQ(selector.GetPaletteGrid()->GetCount(), 2) << "the palette page shows the loaded palette";
        // Cancelling does not take the loaded palette back: the comparison after the dialog finds
        // the document palette equal to the saved one.
        return IDCANCEL;
    });
    CVnColourDlg dialog(doc, nullptr, TRUE, Frame());
    dialog.DoModal();
    // The answer refers to locals of this test, so it must not stay in place after the test has
    // ended.
    QuarnUiGdi::CColourDlg::SetAnswer({});
    g_fileAnswer.clear();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(doc->GetColourTable() == saved);
    std::filesystem::remove(path);
}

// --- the colour management dialog ----------------------------------------------------


TEST_F(ColourPanes, ColourManagementListsTheInstalledProfilesAndSetsUpTheViewsAfterOk)
{
    // Called here to put the probe into the view before the dialog runs, as its hints cannot be
    // caught afterwards.
    CStudioProbeCt& recorder = Probe();
    CString chosen;
    CAnsweredDialog::SetAnswer(IDD_COLOUR_MANAGEMENT, [&](CDialog& dialog) {
        auto& enable = static_cast<CButton&>(*dialog.GetDlgItem(IDC_CM_ENABLE));
        // Checking a button by code sends no click, so BN_CLICKED is sent to the dialog by hand.
        // The dialog enables or disables its lists in answer to that message, as the proofing box
        // below shows.
        enable.SetCheck(BST_CHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CM_ENABLE, BN_CLICKED), reinterpret_cast<LPARAM>(enable.GetSafeHwnd()));
        auto& rgb = static_cast<CComboBox&>(*dialog.GetDlgItem(IDC_CM_RGB_LIST));
        CString first;
        rgb.GetLBText(0, first);
        EXPECT_EQ(first, CString(L"sRGB Logical Colour Space"));
        EXPECT_GT(rgb.GetCount(), 1) << "Debian's ICC profiles are listed";
        EXPECT_TRUE(rgb.IsWindowEnabled());
        auto& proof = static_cast<CButton&>(*dialog.GetDlgItem(IDC_CM_PROOF));
        proof.SetCheck(BST_UNCHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CM_PROOF, BN_CLICKED), reinterpret_cast<LPARAM>(proof.GetSafeHwnd()));
        EXPECT_FALSE(dialog.GetDlgItem(IDC_CM_PRINTER_LIST)->IsWindowEnabled()) << "no printer list without proofing";
        // Entry 0 is the logical colour space; entry 1 is the first installed profile, which gives
        // a file name that can be looked up afterwards.
        rgb.SetCurSel(1);
        return IDOK;
    });
    {
        ColourSpaceDlg dialog(doc, Frame());
        dialog.DoModal();
    }
    CAnsweredDialog::SetAnswer(IDD_COLOUR_MANAGEMENT, {});
    EXPECT_EQ(CColourManagement::GetDcsMethod(), 1);
    CString rgbProfile;
    EXPECT_TRUE(CColourManagement::GetProfile(CColourManagement::BitmapRgb, rgbProfile));
    EXPECT_FALSE(rgbProfile.IsEmpty());
    // The stored name has to lead back to a file, not merely be non-empty.
    EXPECT_FALSE(ResolveColourProfile(rgbProfile).IsEmpty()) << "the chosen file is an installed profile";
    // The probe heard the document update that the dialog sends to the views after OK.
    EXPECT_NE(std::find(recorder.hints.begin(), recorder.hints.end(), LPARAM(1)), recorder.hints.end());

    // Switched off, OK leaves the profiles as they were.
    CAnsweredDialog::SetAnswer(IDD_COLOUR_MANAGEMENT, [&](CDialog& dialog) {
        // No click is sent this time: OK reads the box's state directly.
        static_cast<CButton&>(*dialog.GetDlgItem(IDC_CM_ENABLE)).SetCheck(BST_UNCHECKED);
        return IDOK;
    });
    {
        ColourSpaceDlg dialog(doc, Frame());
        dialog.DoModal();
    }
    CAnsweredDialog::SetAnswer(IDD_COLOUR_MANAGEMENT, {});
    EXPECT_EQ(CColourManagement::GetDcsMethod(), 0);
    EXPECT_FALSE(CColourManagement::IsEnabled(CColourManagement::BitmapRgb));
    CString after;
    CColourManagement::GetProfile(CColourManagement::BitmapRgb, after);
    // Switching colour management off changes the method and keeps the chosen profile, so it is
    // still there when the user switches it on again.
    EXPECT_EQ(after, rgbProfile);
}

// --- the fill swatch flyout, the fill preview and the fill list ----------------------

namespace {

// Hears the flyout's commands.
class COwnerWnd : public CWnd
{
public:
    // Pairs of control id and notification code, in order of arrival.
    std::vector<std::pair<UINT, UINT>> commands;
    // Notifications: from which id, with which code.
    std::vector<std::pair<UINT, UINT>> notifies;

protected:
    // Splits the two halves of wParam and reports the command as handled, so it goes no further
    // than this window.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    // Notes sender and code, and sets a result so that the sender does not read an undefined one.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        notifies.emplace_back(static_cast<UINT>(pHeader->idFrom), pHeader->code);
        *pResult = 0;
        return TRUE;
    }
};

// The colour a window shows at a client point.
COLORREF PixelOf(CWnd& window, CPoint point)
{
    // Paints at once, so the pixel read below shows the state just set and not an earlier picture.
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CClientDC dc(&window);
    return dc.GetPixel(point) & 0xFFFFFF;
}

::testing::AssertionResult Near(COLORREF actual, COLORREF expected)
{
    // Two steps of difference per channel are allowed, since blending may round either way: 127
    // passes where 128 is expected.
    const auto off = [](int a, int b) { return std::abs(a - b) > 2; };
    if (off(GetRValue(actual), GetRValue(expected)) || off(GetGValue(actual), GetGValue(expected)) ||
        off(GetBValue(actual), GetBValue(expected)))
        return ::testing::AssertionFailure() << std::hex << "0x" << actual << " instead of 0x" << expected;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(ColourPanes, TheFlyoutOffersTheDocumentPaletteAndReturnsTheChoice)
{
    COwnerWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    struct Case {
        const char* what;
        bool includeNone;
        int palette;     // colours in the document palette
        int click;       // the cell clicked, -1 none
        COLORREF current;
        // The none cell counts when it is included, so two colours with it make three cells and an
        // empty palette still has one.
        int cells;
        // Black is the first colour of the palette, which is cell 1 when the none cell precedes
        // it. A current colour that is not in the palette, such as RGB(77, 77, 77), selects
        // nothing and gives -1.
        int selected;    // the cell selected when it opens
        COLORREF chosen; // CLR_INVALID: no colour
    } cases[] = {
        { "a colour of the palette", false, 3, 2, RGB(10, 0, 1), 3, 1, RGB(20, 0, 2) },
        { "the none cell", true, 2, 0, RGB(0, 0, 0), 3, 1, CLR_INVALID },
        { "closed without a choice", false, 2, -1, RGB(77, 77, 77), 2, -1, RGB(77, 77, 77) },
        { "an empty palette", true, 0, -1, RGB(5, 5, 5), 1, -1, RGB(5, 5, 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->GetColourTable().RemoveAll();
        // Colour i is RGB(i * 10, 0, i), so the third one, in cell 2 without a none cell, is the
        // expected RGB(20, 0, 2).
        for (int i = 0; i < c.palette; ++i)
            doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(i * 10, 0, i)));
        owner.commands.clear();
        FillSwatchFlyout flyout(doc, CRect(0, 0, 136, 138), c.includeNone);
        flyout.SetOwner(&owner, nullptr);
        // This is the colour selected at the opening and also the one returned when the flyout
        // closes without a choice.
        flyout.SetRGB(c.current);
        // Runs once the flyout is shown, which is when its cells exist and can be clicked.
        QUIFlyout::SetAnswer([&](QUIFlyout& shown) {
            auto& swatches = static_cast<FillSwatchFlyout&>(shown).GetSwatch();
            EXPECT_EQ(swatches.GetCount(), c.cells);
            EXPECT_EQ(swatches.GetCurSel(), c.selected);
            if (c.click >= 0)
                Click(swatches, swatches.GetItemRect(c.click).CenterPoint());
        });
        flyout.TrackFlyout(100, 100, Frame());
        QUIFlyout::SetAnswer({});
        if (c.chosen == CLR_INVALID) {
            EXPECT_EQ(flyout.GetChosenColour(), nullptr);
        } else {
            ASSERT_NE(flyout.GetChosenColour(), nullptr);
            EXPECT_EQ(flyout.GetChosenColour()->GetRGB(), c.chosen);
        }
        // Choosing the none cell also sends the command, although no colour comes with it. Closing
        // without a choice sends nothing.
        EXPECT_EQ(owner.commands.size(), c.click >= 0 ? 1u : 0u);
        if (!owner.commands.empty()) {
            EXPECT_EQ(owner.commands[0], std::make_pair(UINT(FillSwatchFlyout::IdSwatch), UINT(FillSwatchFlyout::ChosenCode)));
        }
    }
}

// A quick click on a swatch as the desktop gives it: the press and the
// release reach the window layer together while the flyout has the capture,
// before the flyout has passed the press to its grid (which takes the
// capture then). The release follows the press to the grid: the swatch is
// chosen and the flyout closes.
TEST_F(ColourPanes, AQuickClickOnASwatchOfTheTrackedFlyoutChoosesIt)
{
    COwnerWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    doc->GetColourTable().RemoveAll();
    for (const COLORREF colour : { RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255) })
        doc->GetColourTable().Add(QuarnGDI::CRGBColour(colour));
    FillSwatchFlyout flyout(doc, CRect(0, 0, 136, 138), false);
    flyout.SetOwner(&owner, nullptr);
    flyout.SetRGB(RGB(0, 0, 0));
    bool clicked = false;
    QObject timers;  // takes the timers away with the test
    // The timer fires in the event loop that tracking the flyout runs, so the flyout is up and
    // holds the capture by then.
    QTimer::singleShot(0, &timers, [&] {
        auto& swatches = flyout.GetSwatch();
        QWidget* pWidget = vn::user::WidgetOf(swatches.GetSafeHwnd());
        // Inside a lambda this assertion leaves the lambda only. The flag clicked then stays false
        // and the test reports it after tracking.
        ASSERT_NE(pWidget, nullptr);
        const CPoint red = swatches.GetItemRect(2).CenterPoint();
        const QPoint local(red.x, red.y);
        QMouseEvent press(QEvent::MouseButtonPress, local, pWidget->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, pWidget->mapToGlobal(local), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // Sent directly one after the other, so no window message is dispatched between press and
        // release. With a pause the press would have reached the grid first and the case would not
        // arise.
        QApplication::sendEvent(pWidget, &press);
        QApplication::sendEvent(pWidget, &release);
        clicked = true;
    });
    // A lost click would leave the flyout open.
    QTimer::singleShot(3000, &timers, [&] { flyout.Close(); });
    flyout.TrackFlyout(100, 100, Frame());
    EXPECT_TRUE(clicked);
    ASSERT_NE(flyout.GetChosenColour(), nullptr);
    // Cell 2 is the third colour added, as there is no none cell.
    EXPECT_EQ(flyout.GetChosenColour()->GetRGB(), RGB(255, 0, 0));
    EXPECT_FALSE(flyout.IsTracking());
    EXPECT_EQ(owner.commands.size(), 1u);
}

TEST_F(ColourPanes, ThePreviewShowsTheFillThroughItsTransparencyOverTheCheckerboard)
{
    CWnd dialog;
    dialog.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), L"", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, 200, 120), Frame(), 0);
    CStatic placeholder;
    // Holds the place and the id that the preview takes over, as a control laid out in a dialog
    // template would.
    placeholder.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 74, 58), &dialog, 4401);
    CFillPreviewWnd preview;
    ASSERT_TRUE(preview.CreateInPlaceOf(&dialog, 4401));
    // The id now leads to the preview, so code that looks the control up by its id gets the new
    // window.
    EXPECT_EQ(dialog.GetDlgItem(4401), &preview);
    preview.SetFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)));
    EXPECT_TRUE(Near(PixelOf(preview, CPoint(3, 3)), RGB(255, 0, 0))) << "an opaque fill hides the checkerboard";
    // 128 lets about half of the background through. Red over a grey of 192 gives (255 + 192) / 2,
    // about 224, for red and 96 for the others; over white it gives 255 and 127.
    preview.SetTransparency(QuarnGDI::CTransparencyFlat(128));
    // Half of the red over a grey square (0,0)-(8,8) and over a white one beside it.
    EXPECT_TRUE(Near(PixelOf(preview, CPoint(3, 3)), RGB(224, 96, 96)));
    EXPECT_TRUE(Near(PixelOf(preview, CPoint(11, 3)), RGB(255, 127, 127)));
    // One square right and one down from the first is grey again, so the pattern alternates in
    // both directions and is not made of stripes.
    EXPECT_TRUE(Near(PixelOf(preview, CPoint(11, 11)), RGB(224, 96, 96)));
    dialog.DestroyWindow();
}

TEST_F(ColourPanes, TheFillListDrawsEachRowsFillAndKeepsItsOwnCopies)
{
    CWnd parent;
    parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), Frame(), 0);
    CFillListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 100), &parent, 300));
    {
        // Goes out of scope before the list is asked again, so a list that kept the pointer would
        // read a fill that no longer exists.
        const QuarnGDI::CFillSolid green(RGB(0, 160, 0));
        EXPECT_EQ(list.AddItem({ &green, L"Green", 7 }), 0);
        // A row may have no fill. It still gets its index, and its fill is asked for as null.
        EXPECT_EQ(list.AddItem({ nullptr, L"Nothing", 8 }), 1);
    }
    ASSERT_NE(list.GetItemFill(0), nullptr);
    EXPECT_EQ(static_cast<const QuarnGDI::CFillSolid*>(list.GetItemFill(0))->GetRGB(), RGB(0, 160, 0));
    EXPECT_EQ(list.GetItemFill(1), nullptr);
    // -1 means the selected row. Nothing is selected yet, so the answer is null here and becomes
    // row 0 after the selection below.
    EXPECT_EQ(list.GetItemFill(-1), nullptr) << "no row is selected";
    list.SetCurSel(0);
    EXPECT_EQ(list.GetItemValue(-1), 7);
    // The list is drawn by the window layer's list widget: read its picture.
    QWidget* pWidget = vn::user::WidgetOf(list.GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    const QImage picture = pWidget->grab().toImage();
    int green = 0;
    // Looks at the top left 40 by 20 pixels, where the first row's image is, and stops at the
    // picture's edge if that is smaller. More than 200 of these 800 pixels must be exactly the
    // fill's green.
    for (int y = 0; y < 20 && y < picture.height(); ++y)
        for (int x = 0; x < 40 && x < picture.width(); ++x)
            green += picture.pixel(x, y) == qRgb(0, 160, 0) ? 1 : 0;
    EXPECT_GT(green, 200) << "the first row's image shows its fill";
    list.ResetList();
    EXPECT_EQ(list.GetCount(), 0);
    // After the reset row 0 does not exist, and asking for it gives null.
    EXPECT_EQ(list.GetItemFill(0), nullptr);
    parent.DestroyWindow();
}

// --- the panes' changes in the document ----------------------------------------------

namespace {

// Gives CLR_INVALID for a fill that is not solid. Comparing that with an expected colour fails as
// it should, without a cast to a wrong class.
COLORREF SolidRGB(const QuarnGDI::CFill& fill)
{
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
    return pSolid != nullptr ? pSolid->GetRGB() : CLR_INVALID;
}

} // namespace

// Each change made in a pane is one step: the object shows it, and one Undo
// gives back the document as it was.
TEST_F(ColourPanes, EachChangeFromThePanesIsOneUndoableStepOnTheSelection)
{
    // act works on the panes and check looks at the selected object afterwards. The preparation
    // they share is in the loop below.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void(const CPolyCurveDo&)> check;
    };
    const Case cases[] = {
        { "an RGB slider",
          [&] {
              SetMode(ColourPane::ModeRGB);
              Click(Sliders(), ChannelPoint(Sliders(), 1, 255));
          },
          [](const CPolyCurveDo& o) { EXPECT_EQ(SolidRGB(o.GetFill(false, true)), RGB(120, 255, 40)); } },
        { "the locked display: fill and line",
          [&] {
              SetMode(ColourPane::ModeRGB);
              // The line gets a colour of its own, so the result shows which swatch the sliders
              // started from. With blue set to 0, RGB(10, 20, 0) can come only from the line's
              // RGB(10, 20, 30).
              doc->GetObjectDefaults().SetLineFill(CObjectDefaults::KindSelection, QuarnGDI::CFillSolid(RGB(10, 20, 30)));
              doc->BroadcastHint(DocHint::ObjectDefaults);
              Click(Colour().GetDisplay(), Colour().GetDisplay().GetLockRect().CenterPoint());
              // Ends this action only; the loop then goes on to the check.
              ASSERT_TRUE(Colour().GetDisplay().IsLocked());
              EXPECT_EQ(view->GetColourTarget(), 3);
              // The line's swatch is current: its colour is the one changed.
              Click(Sliders(), ChannelPoint(Sliders(), 2, 0));
          },
          [](const CPolyCurveDo& o) {
              EXPECT_EQ(SolidRGB(o.GetFill(false, true)), RGB(10, 20, 0));
              EXPECT_EQ(SolidRGB(o.GetLineFill()), RGB(10, 20, 0));
          } },
        { "an HSL wheel drag",
          [&] {
              SetMode(ColourPane::ModeWheel);
              auto& wheel = *dynamic_cast<QuarnUiGdi::ColourTriangleCtrl*>(Colour().GetControl(ColourPane::ModeWheel));
              const CRect square = wheel.GetSquare();
              wheel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(square.left + 3, square.top + 3)));
              // Moves that must not make steps of their own: the whole drag has to come out as one
              // step for the single Undo below.
              for (int step = 1; step < 6; ++step)
                  wheel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(square.left + step * 8, square.top + step * 6)));
              wheel.SendMessage(WM_LBUTTONUP, 0, At(CPoint(square.right - 3, square.CenterPoint().y)));
          },
          [&](const CPolyCurveDo& o) {
              // The wheel's result is compared with the control's own colour, as the colour at a
              // point of the square is its business.
              EXPECT_EQ(SolidRGB(o.GetFill(false, true)), Colour().GetControl(ColourPane::ModeWheel)->GetRGB());
          } },
        { "the none button",
          [&] { Click(Colour().GetDisplay(), Colour().GetDisplay().GetNoneRect().CenterPoint()); },
          [](const CPolyCurveDo& o) { EXPECT_TRUE(o.GetFill(false, true).IsNone()); } },
        { "a palette swatch",
          [&] {
              Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
              Click(Swatches().GetGrid(), Swatches().GetGrid().GetItemRect(1).CenterPoint());
          },
          [](const CPolyCurveDo& o) { EXPECT_EQ(SolidRGB(o.GetFill(false, true)), RGB(0, 128, 64)); } },
        { "a gradient swatch",
          [&] {
              Swatches().SendMessage(WM_COMMAND, FillPane::IdGradient);
              Click(Swatches().GetGrid(), Swatches().GetGrid().GetItemRect(1).CenterPoint());
              // Back to the document palette within the action, since the pane keeps its category
              // for the next case and the next test.
              Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
          },
          [](const CPolyCurveDo& o) { EXPECT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(&o.GetFill(false, true)), nullptr); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the case its own drawing. A palette entry, default or undo step from the case
        // before would otherwise change the starting point.
        SetUp();
        CPolyCurveDo* pObject = Place(CRect(100000, 100000, 300000, 300000));
        Select({ pObject });
        doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(0, 128, 64)));
        doc->BroadcastHint(DocHint::ColoursChanged);
        ShowDefaultFill(QuarnGDI::CRGBColour(RGB(120, 80, 40)));
        // After all the preparation, so the one step on the stack can come only from the action.
        doc->ClearCmdStack();
        // The document in its stored form, which compares everything that is saved and not only
        // the object's fill.
        const std::string before = ArchiveForm();
        c.act();
        PumpMessages(theApp);
        c.check(*pObject);
        ASSERT_TRUE(doc->GetCmdStack().CanUndo(0));
        Undo();
        EXPECT_EQ(ArchiveForm(), before) << "one Undo takes exactly that step away";
        // An action that had recorded two steps would still have one left here.
        EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
        Colour().GetDisplay().SetLocked(false);
    }
}

TEST_F(ColourPanes, WithNothingSelectedThePanesChangeTheDefaultsAndRecordNoStep)
{
    ShowDefaultFill(QuarnGDI::CRGBColour(RGB(120, 80, 40)));
    // Without a selection the colour has nowhere to go but the defaults for objects drawn later.
    view->ClearSelection();
    doc->ClearCmdStack();
    SetMode(ColourPane::ModeRGB);
    Click(Sliders(), ChannelPoint(Sliders(), 0, 0));
    // Red was set to 0, and green and blue stay as they were shown.
    EXPECT_EQ(SolidRGB(doc->GetObjectDefaults().GetFill(CObjectDefaults::KindSelection)), RGB(0, 80, 40));
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0)) << "a default is no step";
    // The next rectangle takes the defaults.
    Kernel::CPtr<CPolyCurveDo> next(new CPolyCurveDo(Q2DCurve()));
    // Takes the way a new object gets its attributes, so the changed default is proved to be in
    // use and not only stored.
    doc->GetObjectDefaults().ApplyTo(next.Get(), false);
    EXPECT_EQ(SolidRGB(next->GetFill(false, true)), RGB(0, 80, 40));
}

TEST_F(ColourPanes, ASwatchDroppedOnAnObjectThatIsNotSelectedAppliesToIt)
{
    CPolyCurveDo* pTarget = Place(CRect(100000, 100000, 300000, 300000));
    // The selected object lies apart from the target, so the drop point is over one of them only.
    CPolyCurveDo* pSelected = Place(CRect(400000, 100000, 500000, 200000));
    Select({ pSelected });
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(250, 200, 0)));
    doc->BroadcastHint(DocHint::ColoursChanged);
    PumpMessages(theApp);
    // The middle of the target, in spread coordinates. From there it goes to the layout, to the
    // window and to the screen, because the drop is looked for under the pointer on the screen.
    CPoint over(200000, 200000);
    view->GetSpreadToLayoutTransform(0).ApplyTo(over);
    over = view->LayoutToWindow(over);
    view->ClientToScreen(&over);
    ::SetCursorPos(over.x, over.y);
    QuarnUiGdi::CGridCtrl& grid = Swatches().GetGrid();
    // The messages give the point in the grid's coordinates while the cursor itself is set to the
    // same place, so both ways of asking for the position agree.
    CPoint release(over);
    grid.ScreenToClient(&release);
    const CPoint start = grid.GetItemRect(1).CenterPoint();
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(start));
    grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(release));
    grid.SendMessage(WM_LBUTTONUP, 0, At(release));
    PumpMessages(theApp);
    EXPECT_EQ(SolidRGB(pTarget->GetFill(false, true)), RGB(250, 200, 0));
    // The selected object keeps the fill it was placed with, so the drop did not act like a click
    // on the swatch.
    EXPECT_EQ(SolidRGB(pSelected->GetFill(false, true)), RGB(40, 90, 200)) << "the selection stays as it was";
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    // The selection moves to the object dropped on and replaces the old one, which is why the
    // count stays 1.
    EXPECT_EQ(doc->GetSelection().GetItem(0), pTarget) << "the object dropped on is selected";
}

TEST_F(ColourPanes, TheColourPanesMenuAddsToThePaletteAndSwitchesTheAutomaticAddition)
{
    // The menu is made for the caller, who destroys it once its items are read.
    HMENU hMenu = Colour().GetContextMenu();
    ASSERT_NE(hMenu, nullptr);
    std::vector<UINT> items;
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i)
        items.push_back(::GetMenuItemID(hMenu, i));
    ::DestroyMenu(hMenu);
    // The 0 is the separator, which has no command.
    EXPECT_EQ(items, (std::vector<UINT> { ID_COLOUR_ADD_TO_PALETTE, ID_COLOUR_ADD_TO_PALETTE_LINKED, 0, ID_COLOUR_AUTO_ADD_PALETTE }));

    SetMode(ColourPane::ModeRGB);
    ShowDefaultFill(QuarnGDI::CRGBColour(RGB(1, 2, 3), L"Ink"));
    Frame()->SendMessage(WM_COMMAND, ID_COLOUR_ADD_TO_PALETTE_LINKED, 0);
    PumpMessages(theApp);
    ASSERT_EQ(doc->GetColourTable().GetCount(), 1);
    EXPECT_NE(dynamic_cast<const CLinkedColour*>(doc->GetColourTable().GetAt(0)), nullptr);
    EXPECT_EQ(doc->GetColourTable().GetAt(0)->GetRGB(), RGB(1, 2, 3));
    // The none swatch and the new entry, shown without a further broadcast from the test.
    EXPECT_EQ(Swatches().GetGrid().GetCount(), 2) << "the document palette shows it";

    // Switched off, applied colours stay out of the palette.
    ASSERT_TRUE(CPreferences::Wizards().IsAutoAddPalette());
    Frame()->SendMessage(WM_COMMAND, ID_COLOUR_AUTO_ADD_PALETTE, 0);
    EXPECT_FALSE(CPreferences::Wizards().IsAutoAddPalette());
    // The click still applies the colour; what must stay away is a second palette entry.
    Click(Sliders(), ChannelPoint(Sliders(), 0, 200));
    EXPECT_EQ(doc->GetColourTable().GetCount(), 1);
    // The preference outlives the test, and the test of the automatic addition needs it on.
    Frame()->SendMessage(WM_COMMAND, ID_COLOUR_AUTO_ADD_PALETTE, 0);
    EXPECT_TRUE(CPreferences::Wizards().IsAutoAddPalette());
}

TEST_F(ColourPanes, TheSwatchViewsComeFromTheStudiosMenuAndAreKeptPerCategory)
{
    QUI::Dock::Shed* pShed = Swatches().GetShed();
    ASSERT_NE(pShed, nullptr);
    // The view commands go to the studio's current shed, so the one that holds the Swatches pane
    // has to be it. The commands then reach the pane through the frame.
    GetStudioManager()->GetFarm().SetCurrentShed(pShed);
    Swatches().SendMessage(WM_COMMAND, FillPane::IdGradient);
    struct Case {
        UINT command;
        int cellSize;
        bool list;
    } cases[] = { { ID_SWATCH_LIST, 16, true }, { ID_SWATCH_LARGE, 28, false }, { ID_SWATCH_SMALL, 19, false } };
    for (const Case& c : cases) {
        Frame()->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(Swatches().GetGrid().GetCellSize(), c.cellSize);
        EXPECT_EQ((Swatches().GetGrid().GetGridStyle() & QuarnUiGdi::CGridCtrl::ListStyle) != 0, c.list);
    }
    // The preference for gradients holds the cell size of the last view chosen, the small one with
    // 19.
    EXPECT_EQ(CPreferences::Panes().GetFillPaneListViewGradient(), 19);
    // The document palette keeps its own view: a list at first.
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
    // The commands above were given in the gradient category, so the document palette is still a
    // list.
    EXPECT_NE(Swatches().GetGrid().GetGridStyle() & QuarnUiGdi::CGridCtrl::ListStyle, 0u);
}

TEST_F(ColourPanes, APictureSwatchFillsTheSelectionOrSaysWhichFileFailed)
{
    namespace fs = std::filesystem;
    CString root;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"UserBitmapThumbnailDir", root, TRUE));
    // The category is a folder, so it has to exist before the table is loaded.
    fs::create_directories(fs::path(VnToNativePath(root.GetString())) / "Tiles");
    CBitmapCategoryTable& bitmaps = CBitmapCategoryTable::Instance();
    bitmaps.Load();
    int category = -1;
    // Looked up by name because other categories may come before it.
    for (int i = 0; i < bitmaps.GetCount(); ++i)
        if (bitmaps.GetCategoryName(i) == L"Tiles")
            category = i;
    ASSERT_GE(category, 0);
    const fs::path source = fs::temp_directory_path() / "colour-panes-tile.png";
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(tile.save(QString::fromStdString(source.string())));
    Kernel::CPtr<QuarnGDI::CLtBitmap> thumbnail = new QuarnGDI::CLtBitmap(16, 16, 24);
    // 256 pixels for 16 by 16, opaque, in the same colour as the picture: C8, 64 and 32 are 200,
    // 100 and 50.
    std::vector<DWORD> pixels(256, 0xFFC86432u);
    thumbnail->SetARGB(16, 16, pixels.data(), false);
    const CString sourcePath(VnFromNativePath(source.string()).c_str());
    // The category gets the thumbnail together with the path of the picture. The picture stays
    // where it is, which the last part of the test uses.
    ASSERT_TRUE(bitmaps.AddBitmap(sourcePath, category, *thumbnail));
    bitmaps.Rescan(category);

    CPolyCurveDo* pObject = Place(CRect(100000, 100000, 300000, 300000));
    Select({ pObject });
    Swatches().SendMessage(WM_COMMAND, FillPane::IdBitmap);
    Swatches().SendMessage(WM_COMMAND, FillPane::IdBitmapCategoryFirst + category);
    QuarnUiGdi::CGridCtrl& grid = Swatches().GetGrid();
    // The none swatch and the picture just added.
    ASSERT_EQ(grid.GetCount(), 2);
    const std::string before = ArchiveForm();
    Click(grid, grid.GetItemRect(1).CenterPoint());
    PumpMessages(theApp);
    EXPECT_NE(dynamic_cast<const CFillSharedBitmap*>(&pObject->GetFill(false, true)), nullptr);
    Undo();
    EXPECT_EQ(ArchiveForm(), before);

    // The picture gone, the click says so and changes nothing.
    fs::remove(source);
    s_boxes.clear();
    Click(grid, grid.GetItemRect(1).CenterPoint());
    PumpMessages(theApp);
    EXPECT_EQ(ArchiveForm(), before);
    // One message that names the missing file, and an unchanged document: the old fill is not
    // replaced by an empty one.
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_NE(s_boxes[0].find(L"colour-panes-tile.png"), std::wstring::npos);
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
    // The table is shared by the whole program, so the entries of this test are dropped.
    bitmaps.Clear();
}

namespace {

// The folder first, then the names of the files in it. PickPictures reads the front, so it must
// not be empty.
std::vector<std::wstring> g_picked;
// The status bar's progress as seen from inside the import. The start values of -1 show that no
// message was reported at all.
struct ProgressSeen {
    bool shown { false };
    CString caption;
    int start { -1 }, end { -1 }, pos { -1 };
};
ProgressSeen g_progressAtBox;

// The pictures chosen together, as a multiple selection answers: the folder,
// then each name, each ended by a null, and one more null.
BOOL PickPictures(LPOPENFILENAMEW pOfn, BOOL)
{
    // The null is appended as a character of the string. For a folder and two names the answer is
    // folder, null, name, null, name, null, null.
    std::wstring answer = g_picked.front() + L'\0';
    for (size_t i = 1; i < g_picked.size(); ++i)
        answer += g_picked[i] + L'\0';
    answer += L'\0';
    // An answer that does not fit is given up as a whole, since a cut one would lack the double
    // null that ends the list.
    if (answer.size() > pOfn->nMaxFile)
        return FALSE;
    // Copied by length, because a string copy would stop at the first null, right after the
    // folder.
    std::copy(answer.begin(), answer.end(), pOfn->lpstrFile);
    return TRUE;
}

// The message about a picture that does not load arrives while the import runs.
int NoteProgress(HWND, LPCWSTR, LPCWSTR, UINT)
{
    // The import waits while its message is up, so the values read here are those of the middle of
    // its work. After the import the bar would no longer show them.
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVectrineStatusBar& bar = pFrame->m_wndStatusBar;
    g_progressAtBox = { bar.IsProgressShown(), bar.GetProgressCaption(), bar.GetProgressStart(), bar.GetProgressEnd(),
                        bar.GetProgressPos() };
    return IDOK;
}

} // namespace

TEST_F(ColourPanes, AddingPicturesToACategoryShowsItsProgress)
{
    namespace fs = std::filesystem;
    CString root;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"UserBitmapThumbnailDir", root, TRUE));
    CBitmapCategoryTable& bitmaps = CBitmapCategoryTable::Instance();
    bitmaps.Load();
    ASSERT_TRUE(bitmaps.NewCategory(L"Imported"));
    int category = -1;
    for (int i = 0; i < bitmaps.GetCount(); ++i)
        if (bitmaps.GetCategoryName(i) == L"Imported")
            category = i;
    ASSERT_GE(category, 0);
    ASSERT_TRUE(bitmaps.IsUserCategory(category));
    const fs::path good = fs::temp_directory_path() / "colour-panes-import.png";
    const fs::path bad = fs::temp_directory_path() / "colour-panes-import-bad.png";
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(qRgb(20, 120, 220));
    ASSERT_TRUE(tile.save(QString::fromStdString(good.string())));
    // The stream is a temporary, so the file is closed at the end of the statement.
    std::ofstream(bad, std::ios::binary) << "not a picture";
    // The good one first: one step is made when the bad one is reported.
    g_picked = { VnFromNativePath(fs::temp_directory_path().string()), L"colour-panes-import.png",
                 L"colour-panes-import-bad.png" };
    g_progressAtBox = {};
    const VN_FILEDIALOG_HOOK previous = VnSetFileDialogHook(&PickPictures);
    // The usual box hook is replaced during the import alone and set again by name afterwards, so
    // that later tests find their messages in s_boxes.
    VnSetMessageBoxHook(&NoteProgress);
    // The result counts the pictures added, one of the two.
    EXPECT_EQ(AddBitmapsToCategory(Frame(), category), 1);
    VnSetMessageBoxHook(&AnswerBox);
    VnSetFileDialogHook(previous);
    EXPECT_TRUE(g_progressAtBox.shown);
    EXPECT_EQ(g_progressAtBox.caption, CString(L"Importing Bitmap Fills"));
    // Two pictures make a range from 0 to 2. The first is done when the second fails, so the
    // position is 1.
    EXPECT_EQ(std::make_tuple(g_progressAtBox.start, g_progressAtBox.end, g_progressAtBox.pos), std::make_tuple(0, 2, 1));
    EXPECT_EQ(bitmaps.GetBitmapCount(category), 1);
    fs::remove(good);
    fs::remove(bad);
    bitmaps.Clear();
}

TEST_F(ColourPanes, EditSwatchColourEditsTheLinkedPaletteEntryAsOneStep)
{
    const CLinkedColour linked(std::make_unique<QuarnGDI::CRGBColour>(RGB(0, 0, 200), L"Navy").get());
    doc->GetColourTable().Add(linked);
    ShowDefaultFill(linked);
    ASSERT_EQ(Colour().GetMode(), ColourPane::ModeTint);
    auto* pTint = dynamic_cast<ColourTintSliderCtrl*>(Colour().GetControl(ColourPane::ModeTint));
    ASSERT_TRUE(pTint->GetEditButton().IsWindowVisible());
    // Adding the entry above is not part of what is tested; after this the edit is the only step
    // to undo.
    doc->ClearCmdStack();
    QuarnUiGdi::CColourDlg::SetAnswer([](QuarnUiGdi::CColourDlg& dialog) {
        EXPECT_EQ(dialog.GetColour()->GetRGB(), RGB(0, 0, 200)) << "the selector opens on the entry's colour";
        // A plain colour is given back. The entry has to take its value and stay a linked colour
        // all the same.
        dialog.SetColour(QuarnGDI::CRGBColour(RGB(0, 90, 0)));
        return IDOK;
    });
    // Sent to the tint control as the button's parent, which is the window that gets a real
    // button's click.
    pTint->SendMessage(WM_COMMAND, MAKEWPARAM(ColourTintSliderCtrl::IdEditButton, BN_CLICKED),
                       reinterpret_cast<LPARAM>(pTint->GetEditButton().GetSafeHwnd()));
    QuarnUiGdi::CColourDlg::SetAnswer({});
    PumpMessages(theApp);
    ASSERT_EQ(doc->GetColourTable().GetCount(), 1);
    const auto* pEntry = dynamic_cast<const CLinkedColour*>(doc->GetColourTable().GetAt(0));
    ASSERT_NE(pEntry, nullptr) << "the entry stays linked";
    EXPECT_EQ(pEntry->GetRGB(), RGB(0, 90, 0));
    // One Undo brings the old colour back, so the edit was recorded as a single step.
    Undo();
    EXPECT_EQ(doc->GetColourTable().GetAt(0)->GetRGB(), RGB(0, 0, 200));
}

TEST_F(ColourPanes, ThePaletteManagerDeletesFromTheUserPaletteOnly)
{
    CColourTableVnUser* pPalette = GetAppPalettes().GetCurrentPalette();
    pPalette->RemoveAll();
    pPalette->Add(QuarnGDI::CRGBColour(RGB(1, 1, 1)));
    pPalette->Add(QuarnGDI::CRGBColour(RGB(2, 2, 2)));
    // The same colour as the one to be deleted from the user palette, so a deletion in the wrong
    // palette would be noticed.
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(1, 1, 1)));
    QuarnUiGdi::CColourDlg::SetAnswer([](QuarnUiGdi::CColourDlg& dialog) {
        auto& manager = static_cast<CPaletteManagerDlg&>(dialog);
        EXPECT_EQ(manager.GetActivePage(), 1) << "the manager opens on its palette";
        EXPECT_TRUE(manager.IsOptionEnabled(CVnColourDlg::IdDelete));
        EXPECT_FALSE(manager.IsOptionEnabled(CVnColourDlg::IdAddToPalette));
        manager.SelectPaletteColour(0);
        manager.RunOption(CVnColourDlg::IdDelete);
        // The deletion has happened by now and cancelling does not bring the colour back.
        return IDCANCEL;
    });
    CPaletteManagerDlg(doc, TRUE, Frame()).DoModal();
    QuarnUiGdi::CColourDlg::SetAnswer({});
    ASSERT_EQ(pPalette->GetCount(), 1);
    EXPECT_EQ(pPalette->GetAt(0)->GetRGB(), RGB(2, 2, 2));
    EXPECT_EQ(Palette(), (std::vector<COLORREF> { RGB(1, 1, 1) })) << "the document palette stays";
    // This palette belongs to the program and not to the document, so SetUp does not empty it for
    // the next test.
    pPalette->RemoveAll();
}

// Pictures of the panes for a person to look at: the Colour pane in each
// model with a linked colour current for Tinting, and the Swatches pane.
TEST_F(ColourPanes, PicturesOfThePanes)
{
    const CLinkedColour linked(std::make_unique<QuarnGDI::CRGBColour>(RGB(30, 110, 200), L"Sky").get());
    doc->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(200, 40, 40), L"Red"));
    doc->GetColourTable().Add(linked);
    doc->BroadcastHint(DocHint::ColoursChanged);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // Paints the window with its children and lets Qt finish before the widget is grabbed, so the
    // picture shows the state just set.
    const auto save = [](CWnd& window, const char* name) {
        window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        QApplication::processEvents();
        QWidget* pWidget = vn::user::WidgetOf(window.GetSafeHwnd());
        ASSERT_NE(pWidget, nullptr);
        const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / name).string();
        EXPECT_TRUE(pWidget->grab().toImage().save(QString::fromStdString(path))) << path;
    };
    // The model's number is the index into this list, so the names have to stand in the order of
    // the pane's modes.
    const char* const names[] = { "colour-pane-hsl-wheel.png", "colour-pane-hsl-square.png", "colour-pane-rgb-sliders.png",
                                  "colour-pane-cmyk-sliders.png", "colour-pane-tinting.png" };
    for (int mode = ColourPane::ModeWheel; mode < ColourPane::ModeCount; ++mode) {
        // Tinting is reached by showing a linked colour, which switches the pane by itself. The
        // other models are chosen through the combo with a plain colour shown.
        if (mode == ColourPane::ModeTint) {
            ShowDefaultFill(linked);
        } else {
            ShowDefaultFill(QuarnGDI::CRGBColour(RGB(200, 90, 30)));
            SetMode(mode);
        }
        ASSERT_EQ(Colour().GetMode(), mode);
        save(Colour(), names[mode]);
    }
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
    save(Swatches(), "swatches-pane-document-palette.png");
    Swatches().SendMessage(WM_COMMAND, FillPane::IdGradient);
    save(Swatches(), "swatches-pane-linear-gradients.png");
    Swatches().SendMessage(WM_COMMAND, FillPane::IdDocument);
}

// The context toolbar's colour button: its flyout drops only when its bar
// agrees (shown, no other flyout of the bar open) and there is a document;
// a choice, even of the colour shown already, goes to the bar's owner as a
// notification from the button's command; closing without one tells nothing.
TEST_F(ColourPanes, TheColourButtonDropsWhenItsBarAgreesAndTellsTheBarsOwner)
{
    // No none cell here, so cells 0, 1 and 2 are red, green and blue in this order.
    for (COLORREF rgb : { RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 180) })
        doc->GetColourTable().Add(QuarnGDI::CRGBColour(rgb));
    COwnerWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    // A frame window deletes itself when it is destroyed, so it is made with new and ended with
    // DestroyWindow, not with delete.
    auto* pBarFrame = new CFrameWnd;
    ASSERT_TRUE(pBarFrame->Create(nullptr, L"Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 120)));
    const UINT ids[] = { 1841, 1839 };
    QUIToolBar bar;
    ASSERT_TRUE(bar.CreateBar(pBarFrame, AFX_IDW_TOOLBAR, L"Colours", WS_CHILD | WS_VISIBLE | CBRS_TOP, ids, 2));
    bar.SetOwner(&owner);
    CColourToolbarFlyout button, other;
    ASSERT_TRUE(button.Create(WS_VISIBLE, CRect(2, 2, 38, 24), &bar, 1841));
    ASSERT_TRUE(other.Create(WS_VISIBLE, CRect(40, 2, 76, 24), &bar, 1839));
    button.SetColourContext(doc);
    other.SetColourContext(doc);
    // Inside the 36 pixel wide button but to the right of its face, on the part that drops the
    // flyout.
    const CPoint arrow(31, 10);

    struct Case {
        const char* what;
        int click;          // the palette cell clicked in the flyout, -1 none
        bool hidden;        // the bar hidden
        bool document;      // the button has a document
        // The second button shares the bar, so its try has to be refused while the first one's
        // flyout is open.
        bool nested;        // the other button tries to drop meanwhile
        int shown;          // flyouts shown
        COLORREF colour;    // the button's colour afterwards
        bool notified;
    };
    // The cases run in order on one button, and each starts with the colour the one before it
    // left. A case without a choice therefore expects the previous colour.
    const Case cases[] = {
        { "a palette colour", 1, false, true, false, 1, RGB(0, 150, 0), true },
        { "the colour shown already", 1, false, true, false, 1, RGB(0, 150, 0), true },
        { "closed without a choice", -1, false, true, false, 1, RGB(0, 150, 0), false },
        { "another colour while the other button asks", 2, false, true, true, 1, RGB(0, 0, 180), true },
        { "a hidden bar", 0, true, true, false, 0, RGB(0, 0, 180), false },
        { "no document", 0, false, false, false, 0, RGB(0, 0, 180), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.notifies.clear();
        bar.ShowBar(!c.hidden);
        button.SetColourContext(c.document ? doc : nullptr);
        int shown = 0;
        QUIFlyout::SetAnswer([&](QUIFlyout& flyout) {
            // Counts each flyout that is shown. Had the other button dropped too, this answer
            // would have run again and the count would be 2.
            ++shown;
            if (c.nested) {
                EXPECT_TRUE(bar.IsFlyoutOpen());
                other.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(arrow));
            }
            auto& swatches = static_cast<FillSwatchFlyout&>(flyout).GetSwatch();
            if (c.click >= 0)
                Click(swatches, swatches.GetItemRect(c.click).CenterPoint());
        });
        // Returns after the flyout has closed, so the results can be read directly below.
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(arrow));
        QUIFlyout::SetAnswer({});
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(bar.IsFlyoutOpen()) << "the bar is free again";
        ASSERT_NE(button.GetColour(), nullptr);
        EXPECT_EQ(button.GetColour()->GetRGB(), c.colour);
        std::vector<std::pair<UINT, UINT>> expected;
        // The notification carries the button's own id, 1841, with the code 513. Comparing the
        // whole list also fixes that it comes once.
        if (c.notified)
            expected.emplace_back(1841u, 513u);
        EXPECT_EQ(owner.notifies, expected);
    }
    // The owner hears of the same colour chosen again, the button sees no change.
    const QuarnGDI::CRGBColour same(RGB(0, 0, 180));
    // SetColour tells whether the colour changed: the same value gives false, and going from a
    // colour to none gives true.
    EXPECT_FALSE(button.SetColour(&same));
    EXPECT_TRUE(button.SetColour(nullptr));

    // A button whose parent is no toolbar never drops.
    COwnerWnd plain;
    // A visible parent that is no toolbar, so there is no bar to agree. The button has a document,
    // so the lack of one is not the reason for the refusal.
    plain.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 30), nullptr, 0);
    CColourToolbarFlyout loose;
    ASSERT_TRUE(loose.Create(WS_VISIBLE, CRect(2, 2, 38, 24), &plain, 1845));
    loose.SetColourContext(doc);
    int shown = 0;
    QUIFlyout::SetAnswer([&](QUIFlyout&) { ++shown; });
    loose.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(arrow));
    QUIFlyout::SetAnswer({});
    EXPECT_EQ(shown, 0);

    // Children go before their parents while the objects on the stack still exist, and the owner
    // goes last because the bar refers to it.
    loose.DestroyWindow();
    plain.DestroyWindow();
    button.DestroyWindow();
    other.DestroyWindow();
    bar.DestroyWindow();
    pBarFrame->DestroyWindow();
    owner.DestroyWindow();
}

// The button's face: the colour in a framed square; a linked colour shows the
// colour it follows with a white triangle, outlined in grey, in the square's
// bottom-right corner.
TEST_F(ColourPanes, TheColourButtonMarksALinkedColourWithATriangle)
{
    COwnerWnd bar;
    bar.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 30), nullptr, 0);
    CColourToolbarFlyout button;
    ASSERT_TRUE(button.Create(WS_VISIBLE, CRect(0, 0, 36, 22), &bar, 1841));
    // The face is 25 wide: the 16-pixel square lies at (4, 3)-(20, 19).
    const QuarnGDI::CRGBColour red(RGB(220, 20, 20));
    // The linked colour follows red, so both cases have the same middle and differ only in the
    // mark at the corner.
    const CLinkedColour linked(&red);
    struct Case {
        const char* what;
        const QuarnGDI::CColour* pColour;
        // Three points of the square: well inside near its top left, inside the triangle near the
        // bottom right, and on the triangle's slanted outline.
        COLORREF middle, corner, edge;
    };
    const COLORREF grey = RGB(128, 128, 128), white = RGB(255, 255, 255);
    const Case cases[] = {
        { "a plain colour", &red, RGB(220, 20, 20), RGB(220, 20, 20), RGB(220, 20, 20) },
        { "a linked colour", &linked, RGB(220, 20, 20), white, grey },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button.SetColour(c.pColour);
        EXPECT_TRUE(Near(PixelOf(button, CPoint(7, 6)), c.middle));
        EXPECT_TRUE(Near(PixelOf(button, CPoint(17, 16)), c.corner));
        EXPECT_TRUE(Near(PixelOf(button, CPoint(15, 14)), c.edge));
    }
    // The first pixel of the square is its frame, which has the system's shadow colour with either
    // kind of colour.
    EXPECT_TRUE(Near(PixelOf(button, CPoint(4, 3)), ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF)) << "the frame";
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QApplication::processEvents();
    QWidget* pWidget = vn::user::WidgetOf(button.GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "colour-button-linked.png").string();
    // Enlarged four times from 36 by 22, so that a person can make out the small triangle.
    EXPECT_TRUE(pWidget->grab().toImage().scaled(144, 88).save(QString::fromStdString(path))) << path;
    button.DestroyWindow();
    bar.DestroyWindow();
}
