// The fill and transparency commands in the running program: menu commands
// reach the main frame as WM_COMMAND, the studio's notifications go through
// the main window's command routing exactly as a pane sends them (control id
// 153, the code and its payload), dialogs are answered as a user would answer
// them, and after Undo the document's archive form is the form before, byte
// for byte, after Redo the form after.
#include "RunningProgram.h"

#include "Vectrine/FillsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "commands/targets/BaseCt.h"
#include "dialogs/AnsweredDialog.h"
#include "dialogs/fills/TranspDlgHelper.h"
#include "model/colour/ColourTableVn.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "studio/editors/FillSwatchFlyout.h"
#include "tools/fill/TransMt.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <QuarnUiGdi/ColourDlg.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

CVectrineApp theApp;

namespace {

// Notes every update hint the view passes on to its targets.
class CHintProbeCt : public CBaseCt
{
public:
    // Hints are kept in the order of arrival and with repeats, so a hint sent twice is seen as
    // two.
    void OnDocumentUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(static_cast<unsigned>(hint)); }
    // Compares the whole hint, not single bits: a hint that combines the wanted bit with others is
    // not counted.
    int Count(unsigned bits) const
    {
        int n = 0;
        for (unsigned hint : hints)
            n += hint == bits ? 1 : 0;
        return n;
    }
    std::vector<unsigned> hints;
};

// A solid fill whose copies fail once so many copies were made, as a copy
// that cannot get its memory would.
class CFailingFill : public QuarnGDI::CFillSolid
{
public:
    // The counter lies outside the fill and is shared by its copies, so copies made from copies
    // count as well.
    CFailingFill(int* pCopies, int failAt) : QuarnGDI::CFillSolid(RGB(1, 2, 3)), m_pCopies(pCopies), m_failAt(failAt) {}
    QuarnGDI::CFill* Clone() const override
    {
        // Counts first and then compares for equality. With failAt 3 the first two copies succeed,
        // the third throws, and a fourth would succeed again, so cleaning up after the failure may
        // still copy.
        if (++*m_pCopies == m_failAt)
            throw std::bad_alloc();
        // The copy constructor takes the counter's address and the limit along, so the copy goes
        // on counting in the same place.
        return new CFailingFill(*this);
    }

private:
    // Not owned. The counter must live as long as anything may still clone this fill or one of its
    // copies.
    int* m_pCopies;
    int m_failAt;
};

// The same for a transparency.
class CFailingTransparency : public QuarnGDI::CTransparencyFlat
{
public:
    CFailingTransparency(int* pCopies, int failAt) : QuarnGDI::CTransparencyFlat(64), m_pCopies(pCopies), m_failAt(failAt)
    {
    }
    QuarnGDI::CFill* Clone() const override
    {
        // Counts like the fill above: the call that brings the counter to the limit throws, and
        // earlier and later ones give a copy.
        if (++*m_pCopies == m_failAt)
            throw std::bad_alloc();
        return new CFailingTransparency(*this);
    }

private:
    int* m_pCopies;
    int m_failAt;
};

// Gives CLR_INVALID for a fill that is not solid. No RGB() value equals it, because RGB() leaves
// the top byte zero, so a wrong kind of fill cannot pass for a colour.
COLORREF SolidRGB(const QuarnGDI::CFill& fill)
{
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
    return pSolid != nullptr ? pSolid->GetRGB() : CLR_INVALID;
}

// Gives -1 when the transparency is not a flat one. Levels run from 0 to 255, so -1 stays distinct
// from level 0.
int FlatLevel(const QuarnGDI::CFill& fill)
{
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&fill);
    return pFlat != nullptr ? pFlat->GetLevel() : -1;
}

// The colour selector, when it opens next, is answered with a colour.
void ChooseColour(COLORREF colour)
{
    // The colour is captured by value, since the answer runs later, when a command opens the
    // selector. Call this before sending that command.
    QuarnUiGdi::CColourDlg::SetAnswer([colour](QuarnUiGdi::CColourDlg& dialog) {
        dialog.SetColour(QuarnGDI::CRGBColour(colour));
        return IDOK;
    });
}

} // namespace

class FillCommands : public RunningProgram
{
protected:
    // With the pointer current, a level notification goes through the command target. A test that
    // wants the transparency tool's road has to switch to that tool itself.
    void Prepare() override { view->SelectPointerTool(); }

    std::vector<UINT> AnsweredDialogs() const override
    {
        // The colour selector and the flyout are missing here because they take their answers
        // through their own SetAnswer.
        return { IDD_GRADIENT_FILL, IDD_SOLID_TRANSP, IDD_GRADIENT_TRANSP, IDD_ADD_TRANS_GALLERY };
    }

    void TearDown() override
    {
        // These answers are set on the classes, not on the fixture, so they would outlast the
        // test. They also capture by reference in places, and are emptied before the base class
        // ends its part.
        QuarnUiGdi::CColourDlg::SetAnswer({});
        QUIFlyout::SetAnswer({});
        RunningProgram::TearDown();
    }

    // A probe of the hints, removed with the view at the end of the test.
    CHintProbeCt* ProbeHints()
    {
        // The pointer is good only while the view lives, so a test must be done with the probe
        // before it calls CloseView.
        auto* pProbe = new CHintProbeCt;
        view->AdoptCommandTarget(pProbe);
        return pProbe;
    }

    void CloseView()
    {
        // The document is marked as unchanged before the close message, because MFC would
        // otherwise ask whether to save it and wait for an answer. The pumping afterwards handles
        // what closing has posted.
        doc->MarkSaved();
        doc->SetModifiedFlag(FALSE);
        view->GetParentFrame()->SendMessage(WM_CLOSE);
        PumpMessages(theApp);
    }
};

// --- every command kind over undo and redo ----------------------------------------------------------

TEST_F(FillCommands, EachFillAndTransparencyChangeUndoesAndRedoesToTheSameArchiveForm)
{
    // a and b are selected unless a case selects otherwise; c lies apart.
    struct Shapes {
        CPolyCurveDo* a;
        CPolyCurveDo* b;
        CPolyCurveDo* c;
    };
    // The records below hold the addresses of these objects, and a notification carries the
    // address of a record or fill in its payload. They are locals of the test so that they outlive
    // each Notify.
    const QuarnGDI::CRGBColour red(RGB(255, 0, 0));
    const QuarnGDI::CFillLinear linear;
    const QuarnGDI::CTransparencyFlat half(128);
    FillApplyRecord fillRecord { 0, StudioTargetFill, &linear };
    ColourApplyRecord colourRecord { 0, StudioTargetFill | StudioTargetLine, &red };
    // Not constant like the fills: the tint case raises it to 60 during its drag, and the loop
    // puts it back to 40 for each case.
    TintApplyRecord tintRecord { 40, StudioTargetFill };
    // One row of the table: run sends the commands, check looks at the shapes afterwards, and
    // undoText is the name the new undo step must carry. The loop does the archive and step checks
    // that hold for each row.
    struct Case {
        const char* what;
        std::function<void(Shapes&)> run;
        std::function<void(const Shapes&)> check;
        const wchar_t* undoText;
        // Sets the objects up before the form before is taken.
        std::function<void(Shapes&)> prepare {};
    };
    const Case cases[] = {
        { "fill by the colour selector",
          [&](Shapes&) {
              ChooseColour(RGB(255, 0, 0));
              Command(ID_FORMAT_FILL);
          },
          [&](const Shapes& s) { EXPECT_EQ(SolidRGB(s.a->GetFill(false, true)), RGB(255, 0, 0)); }, L"Fill",
          [&](Shapes& s) { Select({ s.a }); } },
        { "a graded fill by its editor: the selected key's colour and tint",
          [&](Shapes&) {
              // The flyout's "More Colours..." opens the colour selector.
              ChooseColour(RGB(255, 0, 0));
              // Three answers are nested here: the command opens the gradient editor, its colour
              // button the swatch flyout, and the flyout's button the colour selector. All are set
              // before the command starts the chain.
              QUIFlyout::SetAnswer([](QUIFlyout& flyout) {
                  auto& swatches = static_cast<FillSwatchFlyout&>(flyout);
                  // Sent the way the button itself would report a click, with its id and
                  // BN_CLICKED in one parameter and its window handle in the other.
                  flyout.SendMessage(WM_COMMAND, MAKEWPARAM(FillSwatchFlyout::IdMoreColours, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(swatches.GetMoreButton().GetSafeHwnd()));
              });
              CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [](CDialog& dialog) {
                  // The click is sent, not posted, so it has been handled before the tint is
                  // typed.
                  dialog.SendDlgItemMessage(IDC_KEY_COLOUR, BM_CLICK);
                  dialog.SetDlgItemTextW(IDC_KEY_TINT, L"50");
                  return IDOK;
              });
              Command(ID_FORMAT_FILL);
          },
          [&](const Shapes& s) {
              const auto* pLinear = dynamic_cast<const QuarnGDI::CFillLinear*>(&s.a->GetFill(false, true));
              ASSERT_NE(pLinear, nullptr);
              const QuarnGDI::CColour* pKey = pLinear->GetColourIntPairs()[0].GetColour();
              // The colour is compared without its tint, since a tint of 50 changes the colour
              // that is shown; the tint is checked on its own.
              EXPECT_EQ(pKey->GetUntintedRGB(), RGB(255, 0, 0));
              EXPECT_EQ(pKey->GetTint(), 50.0);
          },
          L"Fill",
          [&](Shapes& s) {
              s.a->SetFill(QuarnGDI::CFillLinear(), false, true);
              Select({ s.a });
          } },
        { "line colour by the colour selector",
          [&](Shapes&) {
              ChooseColour(RGB(0, 255, 0));
              Command(ID_CONTEXT_LINE_COLOUR);
          },
          [&](const Shapes& s) {
              // Line and fill are both checked, because the command must reach the line alone.
              // RGB(40, 90, 200) is the fill a shape has from Place.
              EXPECT_EQ(SolidRGB(s.a->GetLineFill()), RGB(0, 255, 0));
              EXPECT_EQ(SolidRGB(s.a->GetFill(false, true)), RGB(40, 90, 200)) << "the fill stays";
          },
          L"Line Colour" },
        { "a gallery fill clicked in the swatches",
          [&](Shapes&) { Notify(StudioApplyFillTo, StudioWord(&fillRecord)); },
          [&](const Shapes& s) {
              EXPECT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(&s.a->GetFill(false, true)), nullptr);
              EXPECT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(&s.b->GetFill(false, true)), nullptr);
              // Fitted from the default control rectangle onto each object.
              QuarnGDI::CFillLinear fitted;
              // The expected fill is built by the same mapping, from the default control rectangle
              // to the bounds of b. b is 40000 wide and a only 20000, so a fill fitted to the
              // wrong object would put control point 1 elsewhere.
              fitted.Transform(QuarnGDI::CFill::GetDefaultControlRect(), s.b->GetBoundsRect(0));
              EXPECT_EQ(CPoint(s.b->GetFill(false, true).GetControl(1)), CPoint(fitted.GetControl(1)));
          },
          L"Fill" },
        { "a colour clicked for fill and line",
          [&](Shapes&) { Notify(StudioApplyColour, StudioWord(&colourRecord)); },
          [&](const Shapes& s) {
              // The record names fill and line as targets, so one notification changes both, and
              // it still has to be one step under the name "Fill".
              EXPECT_EQ(SolidRGB(s.b->GetFill(false, true)), RGB(255, 0, 0));
              EXPECT_EQ(SolidRGB(s.b->GetLineFill()), RGB(255, 0, 0));
          },
          L"Fill" },
        { "a fill dropped on an object selects it first",
          [&](Shapes& s) {
              // The centre of c, which spans 120000 to 150000 across and 30000 to 90000 down. c is
              // not selected at this point, so the drop itself has to select it.
              PointAt(CPoint(135000, 60000));
              Notify(StudioFillDrop, StudioWord(&linear));
              // A failing ASSERT leaves this lambda only, not the test; it keeps GetItem(0) from
              // being asked of an empty selection.
              ASSERT_EQ(doc->GetSelection().GetCount(), 1);
              EXPECT_EQ(doc->GetSelection().GetItem(0), s.c);
          },
          [&](const Shapes& s) {
              EXPECT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(&s.c->GetFill(false, true)), nullptr);
              EXPECT_EQ(SolidRGB(s.a->GetFill(false, true)), RGB(40, 90, 200)) << "the old selection is untouched";
          },
          L"Fill" },
        { "a colour dropped on an object",
          [&](Shapes&) {
              // The centre of a. Both a and b are selected, so a drop that went to the whole
              // selection would change b too.
              PointAt(CPoint(20000, 30000));
              Notify(StudioColourDrop, StudioWord(&colourRecord));
          },
          [&](const Shapes& s) {
              EXPECT_EQ(SolidRGB(s.a->GetLineFill()), RGB(255, 0, 0));
              // c is neither selected nor under the mouse, so its line fill serves as the
              // untouched value that b must still have.
              EXPECT_EQ(SolidRGB(s.b->GetLineFill()), SolidRGB(s.c->GetLineFill())) << "only the object under it";
          },
          L"Fill" },
        { "a tint dragged is one step",
          [&](Shapes&) {
              // The begin notification opens the drag. The two tints that follow, 40 and 60, must
              // end up in a single undo step and not in one each.
              Notify(StudioTintBegin, 0);
              Notify(StudioTint, StudioWord(&tintRecord));
              tintRecord.tint = 60;
              Notify(StudioTint, StudioWord(&tintRecord));
          },
          [&](const Shapes& s) { EXPECT_NE(s.a->GetFill(false, true).GetShade(), 0); }, L"Set Tint" },
        { "a transparency clicked in the pane",
          [&](Shapes&) { Notify(StudioApplyTrans, StudioWord(&half)); },
          [&](const Shapes& s) {
              EXPECT_EQ(FlatLevel(s.a->GetTransparency()), 128);
              EXPECT_EQ(FlatLevel(s.b->GetTransparency()), 128);
          },
          L"Transparency" },
        { "an opaque flat transparency goes on as none",
          [&](Shapes&) {
              // Level 255 is fully opaque, so the object must end with no transparency at all, not
              // with a flat one at 255. The preparation gives a level 30 first, so there is a
              // change to see and to undo.
              const QuarnGDI::CTransparencyFlat opaque(255);
              Notify(StudioApplyTrans, StudioWord(&opaque));
          },
          [&](const Shapes& s) {
              EXPECT_NE(dynamic_cast<const QuarnGDI::CTransparencyNone*>(&s.a->GetTransparency()), nullptr);
          },
          L"Transparency", [](Shapes& s) { s.a->SetTransparency(QuarnGDI::CTransparencyFlat(30)); } },
        { "a transparency dropped on an object",
          [&](Shapes&) {
              // Dropped on the centre of c while a and b are selected: c takes level 128 and a
              // stays without a transparency.
              PointAt(CPoint(135000, 60000));
              Notify(StudioTransDrop, StudioWord(&half));
          },
          [&](const Shapes& s) {
              EXPECT_EQ(FlatLevel(s.c->GetTransparency()), 128);
              EXPECT_EQ(FlatLevel(s.a->GetTransparency()), -1);
          },
          L"Transparency" },
        { "a level dragged is one step",
          [&](Shapes&) {
              Notify(StudioLevelBegin, 0);
              // For a level the payload is the number itself, not an address. The second value
              // replaces the first, so 100 remains, in one step.
              Notify(StudioLevel, 200);
              Notify(StudioLevel, 100);
          },
          [&](const Shapes& s) { EXPECT_EQ(FlatLevel(s.b->GetTransparency()), 100); }, L"Set Transparency Level" },
        { "a flat transparency by its editor",
          [&](Shapes&) {
              CAnsweredDialog::SetAnswer(IDD_SOLID_TRANSP, [](CDialog& dialog) {
                  // The dialog takes a percentage, the object a level: 50 percent of 255 is 127.5,
                  // which becomes 128.
                  dialog.SetDlgItemTextW(IDC_SOLID_TRANSP_OPACITY, L"50");
                  return IDOK;
              });
              Command(ID_FORMAT_TRANSPARENCY);
          },
          [&](const Shapes& s) { EXPECT_EQ(FlatLevel(s.a->GetTransparency()), 128) << "50 % rounds up"; },
          L"Transparency", [&](Shapes& s) { Select({ s.a }); } },
        { "a graded transparency by its editor",
          [&](Shapes&) {
              CAnsweredDialog::SetAnswer(IDD_GRADIENT_TRANSP, [](CDialog& dialog) {
                  // No key is picked first, so the edit acts on the key the editor starts with,
                  // the first one, and the check reads pair 0.
                  dialog.SetDlgItemTextW(IDC_KEY_LEVEL_EDIT, L"50");
                  return IDOK;
              });
              Command(ID_FORMAT_TRANSPARENCY);
          },
          [&](const Shapes& s) {
              const auto* pLinear = dynamic_cast<const QuarnGDI::CTransparencyLinear*>(&s.a->GetTransparency());
              ASSERT_NE(pLinear, nullptr);
              // A graded transparency keeps the level of a key as a colour. The low byte of a
              // COLORREF is its red part, and here it must be 128, for the 50 percent typed.
              EXPECT_EQ(pLinear->GetColourIntPairs()[0].GetColour()->GetRGB() & 0xFF, 128u);
          },
          L"Transparency",
          [&](Shapes& s) {
              s.a->SetTransparency(QuarnGDI::CTransparencyLinear());
              Select({ s.a });
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The three shapes do not overlap, so a point inside one of them hits no other.
        Shapes s { Place(CRect(10000, 20000, 30000, 40000)), Place(CRect(50000, 60000, 90000, 80000)),
                   Place(CRect(120000, 30000, 150000, 90000)) };
        Select({ s.a, s.b });
        // The tint case leaves 60 behind in the shared record.
        tintRecord.tint = 40;
        if (c.prepare)
            c.prepare(s);
        // Taken after the preparation, which changes objects directly and so is not something the
        // undo below could take back. The step count is read at the same moment for the same
        // reason.
        const std::string before = ArchiveForm();
        const int steps = doc->GetCmdStack().UndoSize();
        c.run(s);
        TearDown();
        const std::string after = ArchiveForm();
        // Without this check a command that did nothing would pass the undo and redo comparisons,
        // all forms being equal.
        EXPECT_TRUE(after != before) << "nothing changed";
        c.check(s);
        EXPECT_EQ(UndoText(), CString(c.undoText));
        EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1) << "one step";
        // A drag or an apply that left its command group open would fail here, before undo is
        // tried.
        EXPECT_FALSE(doc->GetCmdStack().IsOpen());
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
}

TEST_F(FillCommands, TextInAShapeTakesAGalleryFillAsItsCharactersFillInOneStep)
{
    const CRect rect(10000, 20000, 90000, 60000);
    CPolyCurveDo* pShape = Place(rect);
    // Kept in a smart pointer for the whole test, because glyphFill goes on reading the frame's
    // story after the apply and after the undo.
    Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
    frame->SetRoot(&doc->GetStoryRoot());
    frame->SetColumnRect(rect, Q2DLtGeneral());
    frame->SetText(L"Words");
    pShape->SetTextAtt(frame.Get());
    Select({ pShape });
    // Looks the attribute up anew on each call, since applying and undoing can replace it. Null
    // means that the first character's colour attribute is missing or is not a fill.
    const auto glyphFill = [&]() -> const QuarnGDI::CFill* {
        const auto* pAtt = dynamic_cast<const CTextFillAtt*>(frame->GetStory()->GetGlyphAtts(0).GetColorAtt());
        return pAtt != nullptr ? &pAtt->GetFill() : nullptr;
    };
    const int steps = doc->GetCmdStack().UndoSize();
    const QuarnGDI::CFillLinear linear;
    // Here the payload is the fill itself, while StudioApplyFillTo takes a record with targets.
    Notify(StudioApplyFill, StudioWord(&linear));
    ASSERT_NE(glyphFill(), nullptr);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(glyphFill()), nullptr) << "the characters take the fill";
    EXPECT_EQ(SolidRGB(pShape->GetFill(false, true)), RGB(40, 90, 200)) << "the shape keeps its own";
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1) << "one step";
    Command(ID_EDIT_UNDO);
    // Either outcome counts as undone: no fill attribute on the characters, or one whose fill is
    // not linear.
    EXPECT_TRUE(glyphFill() == nullptr || dynamic_cast<const QuarnGDI::CFillLinear*>(glyphFill()) == nullptr);
}

// --- nothing selected: the object defaults ----------------------------------------------------------

TEST_F(FillCommands, WithNothingSelectedTheDefaultsOfAllFiveKindsChangeAndTheDocumentsHear)
{
    // Left unselected. It gives the archive comparison below an object that a wrong apply could
    // have changed.
    Place(CRect(10000, 20000, 30000, 40000));
    CHintProbeCt* pProbe = ProbeHints();
    const QuarnGDI::CRGBColour green(RGB(0, 200, 0));
    const QuarnGDI::CFillLinear linear;
    const QuarnGDI::CTransparencyFlat quarter(64);
    ColourApplyRecord fillColour { 0, StudioTargetFill, &green };
    ColourApplyRecord lineColour { 0, StudioTargetLine, &green };
    FillApplyRecord textFill { 0, StudioTargetFillAndText, &linear };
    struct Case {
        const char* what;
        UINT code;
        LPARAM payload;
        // Asked once for each of the five kinds, so a default that was missed for a single kind is
        // reported by its number.
        std::function<bool(const CObjectDefaults&, int kind)> changed;
    };
    const Case cases[] = {
        { "a swatch clicked for the fill", StudioApplyColour, StudioWord(&fillColour),
          [](const CObjectDefaults& d, int k) { return SolidRGB(d.GetFill(k)) == RGB(0, 200, 0); } },
        { "a swatch clicked for the line", StudioApplyColour, StudioWord(&lineColour),
          [](const CObjectDefaults& d, int k) { return SolidRGB(d.GetLineFill(k)) == RGB(0, 200, 0); } },
        { "a transparency clicked", StudioApplyTrans, StudioWord(&quarter),
          [](const CObjectDefaults& d, int k) { return FlatLevel(d.GetTransparency(k)) == 64; } },
        { "a fill for text as well changes no default", StudioApplyFillTo, StudioWord(&textFill),
          [](const CObjectDefaults& d, int k) {
              // Looks for a linear fill, which no earlier row sets. The defaults are not reset
              // between rows, so each row has to look for a value of its own.
              return dynamic_cast<const QuarnGDI::CFillLinear*>(&d.GetFill(k)) != nullptr;
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row uses this code, the fill meant for text as well, and it must leave the defaults
        // alone. The hint is expected once for that row too.
        const bool changes = c.code != StudioApplyFillTo;
        const std::string before = ArchiveForm();
        // Emptied for each row, so the count below belongs to this notification alone.
        pProbe->hints.clear();
        Notify(c.code, c.payload);
        for (int kind = 0; kind < 5; ++kind)
            EXPECT_EQ(c.changed(doc->GetObjectDefaults(), kind), changes) << "kind " << kind;
        EXPECT_EQ(pProbe->Count(DocHint::ObjectDefaults), 1) << "0x800000 once";
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "no object changes";
        EXPECT_FALSE(doc->GetCmdStack().CanUndo(0)) << "no step is recorded";
    }
    // Takes the green colours and the transparency back, so that they are not left behind as
    // defaults.
    doc->GetObjectDefaults().SetDefaults();
    CloseView();
}

// --- drag feedback -----------------------------------------------------------------------------------

TEST_F(FillCommands, DragFeedbackGivesTheCursorForWhatLiesUnderTheMouse)
{
    Place(CRect(100000, 100000, 300000, 300000));
    // Cursor handles are turned into LRESULT because that is the form in which the notification's
    // answer comes back.
    const LRESULT fill = reinterpret_cast<LRESULT>(CBaseCt::GetDropCursor(IDC_DROP_FILL));
    const LRESULT transparency = reinterpret_cast<LRESULT>(CBaseCt::GetDropCursor(IDC_DROP_TRANSPARENCY));
    const LRESULT nowhere = reinterpret_cast<LRESULT>(CBaseCt::GetDropCursor(IDC_DROP_NOWHERE));
    // Notify gives 0 when nothing answers. A cursor that failed to load would also be 0, and the
    // comparisons below would then hold without any answer.
    ASSERT_NE(fill, 0) << "cursor 275 is a resource";
    ASSERT_NE(transparency, 0) << "cursor 433 is a resource";
    ASSERT_NE(nowhere, 0) << "cursor 434 is a resource";
    struct Case {
        const char* what;
        UINT code;
        CPoint at;
        LRESULT cursor;
    };
    // The object spans 100000 to 300000 both ways, so 200000 is its centre and 500000 lies well
    // outside it but still over the view.
    const Case cases[] = {
        { "a fill over an object", StudioFillDragCursor, CPoint(200000, 200000), fill },
        { "a fill over empty space", StudioFillDragCursor, CPoint(500000, 500000), nowhere },
        { "a colour over an object", StudioColourDragCursor, CPoint(200000, 200000), fill },
        { "a colour over empty space", StudioColourDragCursor, CPoint(500000, 500000), nowhere },
        { "a transparency over an object", StudioTransDragCursor, CPoint(200000, 200000), transparency },
        { "a transparency over empty space", StudioTransDragCursor, CPoint(500000, 500000), nowhere },
    };
    const std::string before = ArchiveForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointAt(c.at);
        EXPECT_EQ(Notify(c.code, 0), c.cursor);
    }
    CRect window;
    // Screen pixels, as SetCursorPos takes them, unlike the document coordinates given to PointAt.
    // Fifty pixels past the lower right corner is outside the view.
    view->GetWindowRect(&window);
    ::SetCursorPos(window.right + 50, window.bottom + 50);
    EXPECT_EQ(Notify(StudioTransDragCursor, 0), 0) << "outside the view the sender keeps its cursor";
    EXPECT_EQ(doc->GetSelection().GetCount(), 0) << "feedback selects nothing";
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    EXPECT_EQ(Notify(4000, 0), 0) << "a code nobody takes answers nothing";
}

// --- failure inside an apply ---------------------------------------------------------------------------

TEST_F(FillCommands, AFailureInsideAnApplyLeavesTheDocumentAndItsHistoryAsBefore)
{
    CPolyCurveDo* a = Place(CRect(10000, 20000, 30000, 40000));
    CPolyCurveDo* b = Place(CRect(50000, 60000, 90000, 80000));
    CPolyCurveDo* c = Place(CRect(120000, 30000, 150000, 90000));
    Select({ a, b, c });
    // A real step made before the failures, so that the end of the test can show that the history
    // still undoes it.
    const QuarnGDI::CTransparencyFlat earlier(200);
    Notify(StudioApplyTrans, StudioWord(&earlier));
    const std::string before = ArchiveForm();
    const int steps = doc->GetCmdStack().UndoSize();
    // The first object takes its copy (two copies: the fitted one and the
    // object's own), the next copy fails.
    int copies = 0;
    // The first object uses copies 1 and 2, and copy 3 throws at the second object. One object has
    // then been changed already and has to be put back.
    const CFailingFill fill(&copies, 3);
    EXPECT_THROW(Notify(StudioApplyFill, StudioWord(&fill)), std::bad_alloc);
    // At least 3 and not exactly 3, because putting things back may make further copies; those
    // succeed, as the counter is then past its limit.
    EXPECT_GE(copies, 3);
    EXPECT_FALSE(doc->GetCmdStack().IsOpen()) << "fill: no group left open";
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps) << "fill: nothing recorded";
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "fill: the first object has its fill back";

    // Must start again from 0: the limit is tested for equality, so a counter already past 3 would
    // never throw.
    copies = 0;
    const CFailingTransparency transparency(&copies, 3);
    EXPECT_THROW(Notify(StudioApplyTrans, StudioWord(&transparency)), std::bad_alloc);
    EXPECT_FALSE(doc->GetCmdStack().IsOpen()) << "transparency: no group left open";
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps) << "transparency: nothing recorded";
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "transparency";

    // The history still works: the earlier step undoes.
    Command(ID_EDIT_UNDO);
    // The step undone is the one with level 200, made before both failures, so a is back to having
    // no flat transparency.
    EXPECT_EQ(FlatLevel(a->GetTransparency()), -1);
}

// --- the transparency tool and the gallery ----------------------------------------------------------------

TEST_F(FillCommands, ALevelGivesTheSameTransparencyThroughTheToolAndTheTarget)
{
    // The level is an opacity on both roads: through the command target
    // with the pointer current, and through the transparency tool's editor.
    for (const int level : { 0x50 + 90, 0, 255 }) {
        CPolyCurveDo* a = Place(CRect(10000, 20000, 30000, 40000));
        CPolyCurveDo* b = Place(CRect(50000, 20000, 70000, 40000));
        Select({ a });
        Notify(StudioLevel, 0x100 + level); // only the low byte is the level
        Select({ b });
        view->SetToolByClass(RUNTIME_CLASS(CTransMt));
        // Proves that the next notification takes the tool's road. If the switch had failed, both
        // shapes would go through the command target and agree for the wrong reason.
        ASSERT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CTransMt)));
        Notify(StudioLevel, 0x100 + level);
        // Back to the pointer, so that the next round's first notification goes through the
        // command target again.
        view->SelectPointerTool();
        EXPECT_EQ(FlatLevel(b->GetTransparency()), FlatLevel(a->GetTransparency())) << level;
        // Equal results alone would also hold if neither road had done anything, so the value is
        // checked too. 255 is opaque and leaves no transparency, which FlatLevel reports as -1.
        EXPECT_EQ(FlatLevel(b->GetTransparency()), level == 255 ? -1 : level) << level;
    }
}

TEST_F(FillCommands, AddingASolidFillToTheGalleryAddsItsColourToTheDocumentOnce)
{
    CPolyCurveDo* a = Place(CRect(10000, 20000, 30000, 40000));
    a->SetFill(QuarnGDI::CFillSolid(RGB(12, 34, 56)), false, true);
    Select({ a });
    CColourTableVn& table = doc->GetColourTable();
    // The old count is also the index of the new entry, since the colour is added at the end.
    const int count = table.GetCount();
    Command(ID_ADD_FILL_TO_GALLERY);
    ASSERT_EQ(table.GetCount(), count + 1);
    EXPECT_EQ(table.GetAt(count)->GetRGB(), RGB(12, 34, 56));
    Command(ID_ADD_FILL_TO_GALLERY);
    EXPECT_EQ(table.GetCount(), count + 1) << "a colour the table holds is not added again";
    // Takes the added colour out again, so the table has the entries it started with.
    table.RemoveAt(count);
}

TEST_F(FillCommands, ThePreferencesRememberEachGalleryOnceHoweverManyViewsThereAre)
{
    Command(ID_WINDOW_NEW);
    // The active view must differ from the first one, or the close message below would go to the
    // view the fixture still uses.
    ASSERT_NE(GetActiveVectrineView(), view) << "a second view";
    // Counts the entries of one category across all preferences, so a gallery registered again by
    // the second view would raise the number.
    const auto count = [](int category) {
        int n = 0;
        CPreferences* pPreferences = CPreferences::Instance();
        for (int i = 0; i < pPreferences->GetPrefConfigCount(); ++i)
            n += pPreferences->GetPrefConfig(i)->m_nCategory == category ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(CPreferences::CategoryFills), 9);
    EXPECT_EQ(count(CPreferences::CategoryTransparency), 2);
    // Closes the second view's frame only. The document still has its first view, so MFC keeps it
    // open and does not ask about saving.
    GetActiveVectrineView()->GetParentFrame()->SendMessage(WM_CLOSE);
    PumpMessages(theApp);
}

TEST_F(FillCommands, ATransparencyGoesIntoTheGalleryWhereThePaneAsks)
{
    CPolyCurveDo* a = Place(CRect(10000, 20000, 30000, 40000));
    a->SetTransparency(QuarnGDI::CTransparencyLinear());
    Select({ a });
    // The default table does not belong to the document, so the entries added here have to be
    // removed again by the test.
    CTransTable& table = *GetDefaultTransTable();
    const int count = table.GetCount();
    // The gallery takes each name once.
    const wchar_t* name = L"Test Fade";
    // The name is captured by reference, so assigning a new one below changes what the same answer
    // types the next time.
    CAnsweredDialog::SetAnswer(IDD_ADD_TRANS_GALLERY, [&name](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_GALLERY_NAME, name);
        return IDOK;
    });
    Command(ID_ADD_TRANS_TO_GALLERY);
    ASSERT_EQ(table.GetCount(), count + 1);
    EXPECT_EQ(table.GetEntryName(count), CString(L"Test Fade")) << "the menu adds at the end";
    name = L"Test Fade Again";
    // The payload is the place in the gallery: 0 puts the entry in front of the others.
    Notify(StudioAddTransToGallery, 0);
    ASSERT_EQ(table.GetCount(), count + 2);
    EXPECT_EQ(table.GetEntryName(0), CString(L"Test Fade Again")) << "the pane's place";
    // The insertion at 0 has moved "Test Fade" from count to count + 1. It is removed first,
    // because removing entry 0 would shift it down again.
    table.Remove(count + 1);
    table.Remove(0);
    // Nothing to add from an object without a transparency.
    a->SetTransparency(QuarnGDI::CTransparencyNone());
    // The notification must add nothing here, so no name is needed and the count is back at its
    // starting value.
    Notify(StudioAddTransToGallery, -1);
    EXPECT_EQ(table.GetCount(), count);
}

// --- the transparency editors' opacity edit ------------------------------------------------------------

TEST(TransparencyEditors, PercentAndLevelConvertRoundingHalvesUp)
{
    // A level is percent * 255 / 100, rounded: 50 gives 127.5 and so 128, and 1 gives 2.55 and so
    // 3.
    const struct {
        int percent;
        int level;
    } toLevel[] = { { 0, 0 }, { 50, 128 }, { 100, 255 }, { 1, 3 } };
    for (const auto& c : toLevel)
        EXPECT_EQ(PercentToLevel(c.percent), c.level) << c.percent;
    // Levels 127 and 128 are 49.8 and 50.2 percent and both read as 50, so a level does not
    // survive the way through percent: 127 comes back as 128. Level 1 is 0.39 percent and shows as
    // 0, level 2 is 0.78 and shows as 1.
    const struct {
        int level;
        int percent;
    } toPercent[] = { { 128, 50 }, { 255, 100 }, { 0, 0 }, { 127, 50 }, { 1, 0 }, { 2, 1 } };
    for (const auto& c : toPercent)
        EXPECT_EQ(LevelToPercent(c.level), c.percent) << c.level;
}
