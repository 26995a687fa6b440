// The page, view, shadow, QuickShape and help command targets in the running
// program: commands reach the main frame as WM_COMMAND or as the context
// toolbars' notifications, and every undoable change is checked against the
// document's archive form over undo and redo.
#include "RunningProgram.h"

#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/StatusBarRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/AppRes.h"
#include "Vectrine/ColourPanesRes.h"
#include "Vectrine/CommandsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/EditToolsRes.h"
#include "Vectrine/PageDialogsRes.h"
#include "Vectrine/PictureDialogsRes.h"
#include "Vectrine/PictureFiltersRes.h"
#include "Vectrine/FontSubstRes.h"
#include "Vectrine/DocFileRes.h"
#include "dialogs/document/FontMapperDlg.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include <Story/FontMap.h>
#include <Story/GlyphAtts.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <TestSupport/TempFolder.h>
#include "dialogs/trace/BitmapTracerDlg.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/export/AnimationExport.h"
#include "importexport/filters/Filter.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/DrawingScale.h"
#include "model/units/Measure.h"
#include "commands/colour/PaletteEdits.h"
#include "commands/targets/FileCt.h"
#include "browser/wizards/ImportWiz.h"
#include "model/settings/Preferences.h"
#include "commands/targets/PageCt.h"
#include "dialogs/PageSizeComboBox.h"
#include "commands/targets/ViewCt.h"
#include "studio/palettes/TPComboBox.h"
#include "model/colour/ColourTableVn.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsLayers.h"
#include "commands/targets/objects/QuickShapeCt.h"
#include "model/effects/DoFX.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "tools/place/PlaceMt.h"
#include "tools/place/Placeable.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/quickshapes/QuickShapeInfo.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/stdobj/StudioNotify.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnUiGdi/PageSetupDialog.h>
#include <Raster/DropShadowEffect.h>

#include <TestSupport/PhotoCdDisc.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TestScanner.h>
#include <vncommdlg.h>
#include <vnimaging.h>

#include <Common/AppRegistry.h>
#include <Common/Unit.h>
#include <Common/AppUserFile.h>
#include <Common/PaperSizes.h>
#include <afxpriv.h>
#include <Common/Registry.h>
#include <vndrives.h>
#include <vnpath.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

// Drives the application through its own commands and checks the results in the document, the view
// and on disk. Each fixture test works on the members doc and view, which helpers repoint together
// when a test opens a drawing or animation of its own. Commands go through Command or
// NotifyMainWnd, and a notification takes effect once PumpMessages has run the queue of this
// application object. Undoable changes are compared as archive forms taken before and after.
// Dialogs are answered by callbacks set before the command that opens them, and message boxes
// collect in s_boxes.
CVectrineApp theApp;

namespace {

// The installation's PNG import and export filters and its video filter,
// for the previews, insertion and export.
struct Installation : RunningProgram {
    // Returns a value so that a namespace-scope variable can call it in its initialiser, which
    // puts the registry text in place during static initialisation. The assignment replaces
    // whatever the string held, so further entries belong in this one literal.
    static bool AddFilters()
    {
        s_machineRegistryExtra = "[Software\\Quarn\\Vectrine\\8.0\\GraphicExportFilters]\n"
                                 "\"Portable Network Graphics\"=sz:\"L,-,PNG,75,0,R\"\n"
                                 "\"Video\"=sz:\"L,-,AVI,59,0,A\"\n"
                                 "[Software\\Quarn\\Vectrine\\8.0\\GraphicImportFilters]\n"
                                 "\"Portable Network Graphics\"=sz:\"L,-,PNG,75,0,R\"\n";
        return true;
    }
};
// The installation's video file type templates.
const std::filesystem::path s_templates =
    std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "vectrine" / "Templates";
// Exists for the call in its initialiser; the value is always true and no test reads it.
const bool g_filters = Installation::AddFilters();

} // namespace

class MenuTargets : public RunningProgram
{
protected:
    // A new drawing of its own, active, for changes that outlive a test
    // (pages, the sheet); the next test's start closes it.
    CVectrineDoc* NewDrawing()
    {
        Command(ID_FILE_NEW);
        // The new document is taken as the last in the list. doc and view have to change together,
        // because the helpers use doc for history and archive forms while the tests steer view.
        doc = Documents().back();
        view = GetActiveVectrineView();
        return doc;
    }

    // Builds a QuickShape of the given kind with fixed bounds on the first spread. The caller gets
    // a bare pointer, which relies on the spread keeping the object once the local CPtr goes out
    // of scope. No undo step is asked for here, so tests count steps from after this call.
    CQShapeDo* PlaceShape(int kind)
    {
        Kernel::CPtr<CQShapeDo> shape(new CQShapeDo);
        shape->SetKind(kind);
        shape->SetBounds(CRect(10000, 10000, 60000, 40000));
        doc->GetSpread(0)->AddObject(shape.Get());
        // The result is dropped. Calling it here puts any state it settles in the object ahead of
        // the first archive form a test takes.
        shape->GetRotationCentre();
        return shape.Get();
    }

    // Reads the parameter as the geometry displays it, which is the same scale SetParameter takes:
    // the tests set start + 1 and expect exactly that back.
    double Parameter(CQShapeDo* pShape, int index) const
    {
        QCUnit value;
        pShape->GetGeometry()->GetDisplayValue(index, value);
        return value.GetValue();
    }

    // Tests compare this with an earlier reading instead of a fixed number, so steps already in
    // the history do not matter.
    int UndoSize() const { return doc->GetCmdStack().UndoSize(); }

    // The dialogs whose answers the tests here set and leave set. The colour management and Photo
    // CD dialogs are not listed, and the tests that answer those put an empty answer back
    // themselves.
    std::vector<UINT> AnsweredDialogs() const override
    {
        return { IDD_FRAME_PROPERTIES, IDD_ANIMATION_PROPERTIES, IDD_ANIMATION_PAGE_SETUP, IDD_AUTOTRACE,
                 IDD_FONT_SUBSTITUTIONS };
    }

    // The animation counterpart of NewDrawing. It must run before a test takes the current spread,
    // since view then belongs to the new document.
    CVectrineDoc* NewAnimation()
    {
        Command(ID_FILE_NEW_ANIMATION);
        doc = Documents().back();
        view = GetActiveVectrineView();
        return doc;
    }

    // An undoable step for the history: a shadow for the selection.
    void GiveShadow() const
    {
        // Entry 1 applies the first preset. It needs a selection, because with nothing selected
        // the notification changes nothing and the assertion below would fail. A failed assertion
        // ends this helper alone, not the test that called it.
        NotifyMainWnd(ID_CONTEXT_SHADOW_PRESETS, 1, 1);
        PumpMessages(theApp);
        ASSERT_TRUE(doc->GetCmdStack().CanUndo(0));
    }

    // The undo step, then its redo, give the forms before and after.
    void ExpectUndoRedo(const std::string& before, const std::string& after) const
    {
        // Expects the change under test to be the newest step. The redo leaves the document in the
        // state after the change, so a caller can go on from there, as the shadow test does when
        // it then removes the shadow.
        doc->GetCmdStack().Undo();
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        doc->GetCmdStack().Redo();
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
};

// Shadow context toolbar.

TEST_F(MenuTargets, ShadowPresetsPlaceTheShadowBySmallerSideAndEntryZeroRemovesIt)
{
    CPolyCurveDo* pObject = Place(CRect(0, 0, 10000, 4000));
    Select({ pObject });
    const std::string before = ArchiveForm();
    NotifyMainWnd(ID_CONTEXT_SHADOW_PRESETS, 1, 1);  // entry 1: preset 0, (0.2, 0.2) of the smaller side
    PumpMessages(theApp);
    const Raster::CDropShadowEffect* pShadow = pObject->GetEffectsHolder()->GetDropShadow();
    ASSERT_NE(pShadow, nullptr);
    // The object is 10000 by 4000, so the smaller side gives 0.2 x 4000 = 800 for both offsets.
    // Measured by the width, the horizontal offset would be 2000.
    EXPECT_DOUBLE_EQ(pShadow->GetOffsetX(), 800.0);
    EXPECT_DOUBLE_EQ(pShadow->GetOffsetY(), 800.0);
    EXPECT_EQ(UndoText(), L"Shadow");
    const std::string shadowed = ArchiveForm();
    ExpectUndoRedo(before, shadowed);

    NotifyMainWnd(ID_CONTEXT_SHADOW_PRESETS, 1, 0);
    PumpMessages(theApp);
    EXPECT_EQ(pObject->GetEffectsHolder()->GetDropShadow(), nullptr);
    EXPECT_EQ(UndoText(), L"Remove Shadow");
    // The removal starts from the shadowed form, so its undo must bring back the shadow with the
    // same settings and not just some shadow.
    ExpectUndoRedo(shadowed, ArchiveForm());
}

TEST_F(MenuTargets, ShadowPresetWithNothingSelectedChangesNothing)
{
    Place(CRect(0, 0, 10000, 4000));
    const std::string before = ArchiveForm();
    // Entry 0 removes a shadow and entry 3 applies a preset, so both paths are tried without a
    // selection.
    for (LPARAM entry : { 0, 3 }) {
        NotifyMainWnd(ID_CONTEXT_SHADOW_PRESETS, 1, entry);
        PumpMessages(theApp);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << entry;
    }
}

// QuickShape context toolbar.

TEST_F(MenuTargets, ASliderDragAndReleaseIsOneStepFromTheValueBeforeTheDrag)
{
    CQShapeDo* pShape = PlaceShape(1);
    // Parameter 0 is read and set below, so a shape without handles would make the rest
    // meaningless.
    ASSERT_GT(pShape->GetHandleCount(), 0);
    Select({ pShape });
    // The test holds a target of its own and calls it directly, so that it can give separate
    // values for the moves and the release of one drag.
    CQuickShapeCt target;
    target.Bind(doc, view);
    const double start = Parameter(pShape, 0);
    const std::string before = ArchiveForm();
    const int steps = UndoSize();
    // Live moves change the shape and record nothing.
    for (double value : { start + 1, start + 2, start + 3 }) {
        target.SetParameter(0, value, false);
        EXPECT_DOUBLE_EQ(Parameter(pShape, 0), value);
    }
    EXPECT_EQ(UndoSize(), steps);
    // The last argument marks the release. This is where the step is recorded, and its undo must
    // go back to start, not to start + 3 where the last live move left the shape.
    target.SetParameter(0, start + 4, true);
    EXPECT_FALSE(target.IsDragging());
    EXPECT_DOUBLE_EQ(Parameter(pShape, 0), start + 4);
    EXPECT_EQ(UndoSize(), steps + 1);
    const std::string after = ArchiveForm();
    doc->GetCmdStack().Undo();
    EXPECT_DOUBLE_EQ(Parameter(pShape, 0), start);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    doc->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
}

TEST_F(MenuTargets, ACancelledDragPutsTheValueBackAndARepeatedValueRecordsNothing)
{
    CQShapeDo* pShape = PlaceShape(1);
    Select({ pShape });
    CQuickShapeCt target;
    target.Bind(doc, view);
    const double start = Parameter(pShape, 0);
    const int steps = UndoSize();
    target.SetParameter(0, start + 2, false);
    Command(ID_QS_ABANDON_EDIT);
    // The drag was begun on this test's own target object, so it is also cancelled on that object.
    // The value then has to come from what the target kept when the drag began.
    target.CancelDrag();
    EXPECT_DOUBLE_EQ(Parameter(pShape, 0), start);
    target.SetParameter(0, start, true);  // a release where nothing moved
    // The count is taken before the drag, so this one check covers both the cancelled drag and the
    // release at an unchanged value.
    EXPECT_EQ(UndoSize(), steps);
}

TEST_F(MenuTargets, ResetIsOneStepForEveryParameterAndTheSameTypeRecordsNothing)
{
    CQShapeDo* pShape = PlaceShape(1);
    Select({ pShape });
    CQuickShapeCt target;
    target.Bind(doc, view);
    // Moves every parameter away from where it stood, so that the reset has something to undo in
    // each of them. The second call passes the value the shape now reports, which ends the drag
    // where the live move left it.
    for (int i = 0; i < pShape->GetHandleCount(); ++i) {
        target.SetParameter(i, Parameter(pShape, i) + 3, false);
        target.SetParameter(i, Parameter(pShape, i), true);
    }
    const std::string edited = ArchiveForm();
    const int steps = UndoSize();
    // ChangeType takes an entry of the type list, not a type number, so the shape's own kind is
    // mapped first. Choosing what the shape already is must not add a step that undoes nothing.
    target.ChangeType(CQuickShapeCt::EntryOfType(pShape->GetKind()));
    EXPECT_EQ(UndoSize(), steps) << "the present type";
    Command(ID_CONTEXT_QS_RESET);
    EXPECT_EQ(UndoSize(), steps + 1);
    // Find returning 0 means the text starts with the word; what follows it is not fixed by this
    // test.
    EXPECT_EQ(UndoText().Find(L"Reset "), 0) << ::testing::PrintToString(UndoText());
    // The reset form must differ from the edited one, or the undo and redo comparison below would
    // pass without the reset having done anything.
    const std::string reset = ArchiveForm();
    EXPECT_NE(reset, edited);
    ExpectUndoRedo(edited, reset);
}

TEST_F(MenuTargets, TypeEntriesMapBothWays)
{
    struct Case {
        int entry;
        int type;
    };
    // Entries and types are numbered differently: entry 6 is type 10, and type 30 sits at entry 11
    // while entry 30 is type 25. Passing one for the other therefore often gives a valid but wrong
    // shape. Each pair is checked in both directions.
    for (const Case c : { Case { 0, 0 }, Case { 6, 10 }, Case { 7, 28 }, Case { 11, 30 }, Case { 30, 25 } }) {
        EXPECT_EQ(CQuickShapeCt::TypeOfEntry(c.entry), c.type) << c.entry;
        EXPECT_EQ(CQuickShapeCt::EntryOfType(c.type), c.entry) << c.type;
    }
    // 31 is just past the highest number used above, and both mappings answer -1 for it.
    EXPECT_EQ(CQuickShapeCt::EntryOfType(31), -1);
    EXPECT_EQ(CQuickShapeCt::TypeOfEntry(31), -1);
}

TEST_F(MenuTargets, ChangingTheTypeIsOneStep)
{
    CQShapeDo* pShape = PlaceShape(1);
    Select({ pShape });
    CQuickShapeCt target;
    target.Bind(doc, view);
    const std::string before = ArchiveForm();
    // Type 10 is entry 6 of the list, so passing 10 itself would choose another shape.
    target.ChangeType(CQuickShapeCt::EntryOfType(10));
    EXPECT_EQ(pShape->GetKind(), 10);
    EXPECT_EQ(UndoText(), L"Quickshape Changed");
    ExpectUndoRedo(before, ArchiveForm());
}

TEST_F(MenuTargets, SlidersAreEnabledOnlyForTheShapesParameters)
{
    CQShapeDo* pShape = PlaceShape(1);
    Select({ pShape });
    const int handles = pShape->GetHandleCount();
    // Relies on the four slider commands having consecutive identifiers from the first one. A
    // slider is enabled when its index is below the shape's handle count, so a shape with two
    // handles would enable the first two.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Enabled(ID_CONTEXT_QS_VALUE1 + i), i < handles) << i;
    view->ClearSelection();
    EXPECT_FALSE(Enabled(ID_CONTEXT_QS_RESET));
}

// Pages.

TEST_F(MenuTargets, FirstPreviousNextAndLastFollowTheCurrentPage)
{
    // A drawing of its own, since inserted pages would otherwise stay behind for later tests.
    NewDrawing();
    ASSERT_TRUE(doc->InsertPages(0, 2));
    PumpMessages(theApp);
    // The new drawing's single spread and the two inserted ones.
    ASSERT_EQ(doc->GetSpreadCount(), 3);
    struct Step {
        UINT command;
        int spread;
        bool first;  // first and previous enabled
        bool last;   // last enabled
    };
    view->GoToSpread(0);
    EXPECT_FALSE(Enabled(ID_PAGE_FIRST));
    EXPECT_FALSE(Enabled(ID_PAGE_PREVIOUS));
    // Each step starts where the one before it ended: from spread 0 to the last, 2, back to 1, to
    // 0 and on to 1. The rows cannot be reordered without working out new expected values.
    for (const Step& s : { Step { ID_PAGE_LAST, 2, true, false }, Step { ID_PAGE_PREVIOUS, 1, true, true },
                           Step { ID_PAGE_FIRST, 0, false, true }, Step { ID_PAGE_NEXT, 1, true, true } }) {
        Command(s.command);
        EXPECT_EQ(view->GetCurrentSpreadIndex(), s.spread) << s.command;
        // First and Previous share one expected flag, because both are unavailable in exactly the
        // same place, on the first page.
        EXPECT_EQ(Enabled(ID_PAGE_FIRST), s.first) << s.command;
        EXPECT_EQ(Enabled(ID_PAGE_PREVIOUS), s.first) << s.command;
        EXPECT_EQ(Enabled(ID_PAGE_LAST), s.last) << s.command;
    }
}

TEST_F(MenuTargets, OrientationTurnsTheSheetAndAnUnchangedSheetKeepsTheHistory)
{
    NewDrawing();
    // The layout is changed in a copy of the model and handed back whole through SetDocModel, the
    // pattern the sheet tests here share.
    QuarnUiGdi::CDocModel model(doc->GetDocModel());
    model.SetDocSheetSize(CSize(841890, 595276));  // 297 x 210 mm
    doc->SetDocModel(model);
    const CSize landscape = doc->GetDocModel().GetDocSheetSize();
    ASSERT_GT(landscape.cx, landscape.cy);
    EXPECT_EQ(Ui(ID_PAGE_LANDSCAPE).check, 1);
    EXPECT_EQ(Ui(ID_PAGE_PORTRAIT).check, 0);

    Select({ Place(CRect(0, 0, 1000, 1000), PlacedFill, doc) });
    // Gives the history a step, so that the test can see whether a command ended the history or
    // kept it.
    GiveShadow();
    Command(ID_PAGE_PORTRAIT);
    // Portrait swaps the two sides: 841890 x 595276 becomes 595276 x 841890.
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), CSize(landscape.cy, landscape.cx));
    EXPECT_EQ(Ui(ID_PAGE_PORTRAIT).check, 1);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0)) << "a real layout change ends the history";
    EXPECT_EQ(doc->GetSelection().GetCount(), 0);

    // The layout change let go of the selection, and the shadow needs one, so another object is
    // placed and selected.
    Select({ Place(CRect(0, 0, 500, 500), PlacedFill, doc) });
    GiveShadow();
    // The sheet is already upright, so the command has nothing to change and the new step must
    // survive it.
    Command(ID_PAGE_PORTRAIT);
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), CSize(landscape.cy, landscape.cx));
    EXPECT_TRUE(doc->GetCmdStack().CanUndo(0)) << "Portrait on a portrait sheet keeps the history";
}

TEST_F(MenuTargets, APaperFromTheBoxKeepsTheSheetsOrientation)
{
    NewDrawing();
    QCPaperSizes papers;
    papers.LoadDefaults();
    const int a5 = papers.FindName(L"A5");
    ASSERT_GE(a5, 0);
    const CSize upright = papers.GetAt(a5).AsCSize();
    CPageCt target;
    target.Bind(doc, view);
    // The paper is listed one way up, so one of the two rounds needs its sides swapped. Landscape
    // comes first and portrait last, which leaves the sheet as an upright A5 for the check of the
    // box below.
    for (const bool landscape : { true, false }) {
        QuarnUiGdi::CDocModel model(doc->GetDocModel());
        model.SetDocSheetSize(landscape ? CSize(841890, 595276) : CSize(595276, 841890));
        doc->SetDocModel(model);
        EXPECT_TRUE(target.ChoosePaper(papers.GetAt(a5)));
        const CSize sheet = doc->GetDocModel().GetDocSheetSize();
        EXPECT_EQ(sheet.cx > sheet.cy, landscape);
        // Comparing the shorter and the longer sides separately checks the paper's size without
        // regard to which way it lies; the orientation has its own check above.
        EXPECT_EQ(std::min(sheet.cx, sheet.cy), std::min(upright.cx, upright.cy));
        EXPECT_EQ(std::max(sheet.cx, sheet.cy), std::max(upright.cx, upright.cy));
    }
    // A paper with the user code names no listed paper, and ChoosePaper reports false for it.
    EXPECT_FALSE(target.ChoosePaper(QCPaperSize(QCPaperSize::DMPAPER_USER_CODE, CSize(1000, 2000))));

    // The context toolbar's box shows the sheet's paper.
    auto* pBox = dynamic_cast<CPageSizeComboBox*>(Frame()->GetDescendantWindow(ID_CONTEXT_PAGESIZE_COMBO, FALSE));
    if (pBox == nullptr)
        GTEST_SKIP() << "the context toolbar shows no paper-size box";
    Ui(ID_CONTEXT_PAGESIZE_COMBO);
    // Sends the idle update straight to the child windows, so the toolbar box is refreshed now and
    // the test need not wait for the program to become idle.
    Frame()->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    PumpMessages(theApp);
    CString shown;
    // Without a current item the text stays empty, so the comparison fails with a readable message
    // and no item is fetched at index -1.
    if (pBox->GetCurSel() >= 0)
        pBox->GetLBText(pBox->GetCurSel(), shown);
    EXPECT_EQ(shown, L"A5") << "the sheet is the A5 chosen last";
}

TEST_F(MenuTargets, ASheetOfNoListedPaperShowsAsCustomWithItsSize)
{
    NewDrawing();
    QuarnUiGdi::CDocModel model(doc->GetDocModel());
    model.SetDocSheetSize(CSize(72000, 108000));  // 1 x 1.5 inches
    doc->SetDocModel(model);
    doc->GetDrawingScale().SetUnit(kUnitInches);
    // There are 72000 units to the inch, so 72000 x 108000 reads as 1.00in by 1.50in. The text is
    // checked literally once here, and the box is compared with the same function afterwards.
    EXPECT_EQ(CPageCt::CustomPaperText(CSize(72000, 108000), kUnitInches), L"Custom (1.00in, 1.50in)");

    auto* pBox = dynamic_cast<CPageSizeComboBox*>(Frame()->GetDescendantWindow(ID_CONTEXT_PAGESIZE_COMBO, FALSE));
    if (pBox == nullptr)
        GTEST_SKIP() << "the context toolbar shows no paper-size box";
    // Refreshes the box as an idle program would and then reads its current item. It is a lambda
    // because the test needs the box after each of two sheet sizes.
    auto shown = [&] {
        Ui(ID_CONTEXT_PAGESIZE_COMBO);
        Frame()->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        PumpMessages(theApp);
        CString item;
        if (pBox->GetCurSel() >= 0)
            pBox->GetLBText(pBox->GetCurSel(), item);
        return item;
    };
    // Counted before the first refresh, so it holds the listed papers without a custom item.
    const int papers = pBox->GetCount();
    EXPECT_EQ(shown(), CPageCt::CustomPaperText(CSize(72000, 108000), kUnitInches));
    // A new custom size takes the custom item's place.
    model.SetDocSheetSize(CSize(72000, 144000));
    doc->SetDocModel(model);
    EXPECT_EQ(shown(), CPageCt::CustomPaperText(CSize(72000, 144000), kUnitInches));
    // Two custom sizes have been shown by now, and the count has grown by one. Adding an item for
    // each new size would give two more.
    EXPECT_EQ(pBox->GetCount(), papers + 1);
}

TEST_F(MenuTargets, AnAnimationsPageSetupChangesThePageAndEndsTheHistoryOnlyWhenThePageChanges)
{
    NewAnimation();
    EXPECT_TRUE(Enabled(ID_FILE_PAGE_SETUP));
    // Puts a step in the history, which the page changes below must either keep or end.
    Command(ID_FRAME_NEW);
    ASSERT_TRUE(doc->GetCmdStack().CanUndo(0));
    const CSize sheet = doc->GetDocModel().GetDocSheetSize();
    // Cancel, and OK with the page as it is, keep the history.
    for (int answer : { IDCANCEL, IDOK }) {
        // The answer is captured by value, because the callback stays set after this iteration,
        // when the loop variable is gone.
        CAnsweredDialog::SetAnswer(IDD_ANIMATION_PAGE_SETUP, [answer](CDialog&) { return answer; });
        Command(ID_FILE_PAGE_SETUP);
        EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), sheet) << answer;
        EXPECT_TRUE(doc->GetCmdStack().CanUndo(0)) << answer;
    }
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PAGE_SETUP, [](CDialog& dialog) {
        dialog.CheckRadioButton(IDC_ANIM_WIDE, IDC_ANIM_TALL, IDC_ANIM_WIDE);
        dialog.SetDlgItemText(IDC_ANIM_WIDTH, L"400");
        dialog.SetDlgItemText(IDC_ANIM_HEIGHT, L"300");
        return IDOK;
    });
    Command(ID_FILE_PAGE_SETUP);
    // 72000 units to the inch at 96 pixels gives 750 units a pixel, so 400 x 300 pixels make a
    // sheet of 300000 x 225000.
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), CSize(400 * 750, 300 * 750)) << "pixels at 96 to the inch";
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
}

namespace {

// The drawing's Page Setup answered for one test.
struct PageSetupAnswer {
    // Ties the answer to a scope. The callbacks given to it capture the test's locals by
    // reference, so they must not stay set once those locals are gone.
    explicit PageSetupAnswer(QuarnUiGdi::CPageSetupDialog::Answer answer)
    {
        QuarnUiGdi::CPageSetupDialog::SetAnswer(std::move(answer));
    }
    // Runs however the scope is left, including a failed assertion, so a later Page Setup cannot
    // call a stale callback.
    ~PageSetupAnswer() { QuarnUiGdi::CPageSetupDialog::SetAnswer({}); }
};

// Sends the dialog what a control sends its parent when the user works it: the identifier in the
// low word, the notification in the high word and the control's window as the other parameter.
// Setting a control's state from code sends no such message, so the dialog's handlers would
// otherwise not run.
void NotifyDialog(CDialog& dialog, UINT id, UINT code)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
}

} // namespace

TEST_F(MenuTargets, ADrawingsPageSetupChangesTheSheetMarginsAndFitAsOneLayoutChange)
{
    using Dlg = QuarnUiGdi::CPageSetupDialog;
    NewDrawing();
    doc->GetDrawingScale().SetUnit(kUnitInches);
    EXPECT_TRUE(Enabled(ID_FILE_PAGE_SETUP));
    QCPaperSizes papers;
    papers.LoadDefaults();
    const QCPaperSize a5 = papers.GetAt(papers.FindName(L"A5"));
    Select({ Place(CRect(0, 0, 1000, 1000), PlacedFill, doc) });
    GiveShadow();
    // A copy, not a reference, so that it still holds the first layout after the document's model
    // has changed.
    const QuarnUiGdi::CDocModel original(doc->GetDocModel());

    // Cancel, OK on what is shown (inches round the sheet's size on screen)
    // and every refused value leave the layout and the history alone.
    struct Case {
        const char* what;
        // A box of 0 means that nothing is typed, and text is then null. refused tells whether the
        // value has to bring up a message.
        UINT box;
        LPCWSTR text;
        int answer;
        bool refused;
    };
    const Case untouched[] = {
        { "cancel", 0, nullptr, IDCANCEL, false },
        { "OK as shown", 0, nullptr, IDOK, false },
        { "no length", Dlg::IdWidth, L"wide", IDOK, true },
        { "an angle", Dlg::IdHeight, L"90deg", IDOK, true },
        { "too narrow", Dlg::IdWidth, L"0.05in", IDOK, true },
        { "too tall", Dlg::IdHeight, L"151in", IDOK, true },
        { "a negative margin", Dlg::IdTop, L"-1mm", IDOK, true },
        { "margins wider than the sheet", Dlg::IdLeft, L"99in", IDOK, true },
    };
    for (const Case& c : untouched) {
        // Cleared for each case, so the count below belongs to this case's message alone.
        s_boxes.clear();
        PageSetupAnswer answer([&c](Dlg& dialog) {
            if (c.box != 0)
                dialog.SetDlgItemText(c.box, c.text);
            return c.answer;
        });
        Command(ID_FILE_PAGE_SETUP);
        // The cast makes the comparison that of the base layout model, the type original was
        // copied into.
        EXPECT_TRUE(static_cast<const QuarnUiGdi::CDocModel&>(doc->GetDocModel()) == original) << c.what;
        EXPECT_TRUE(doc->GetCmdStack().CanUndo(0)) << c.what;
        EXPECT_EQ(s_boxes.size(), c.refused ? 1u : 0u) << c.what;
    }

    // A5 from the box, turned to landscape, a margin typed in another unit
    // and fitting to the printer's paper: one change that ends the history.
    CString paperShown;
    {
        PageSetupAnswer answer([&](Dlg& dialog) {
            auto* pBox = static_cast<CComboBox*>(dialog.GetDlgItem(Dlg::IdPaper));
            // Choosing the item from code does not notify the dialog, so the selection change is
            // sent by hand on the next line.
            pBox->SetCurSel(pBox->FindStringExact(-1, L"A5"));
            NotifyDialog(dialog, Dlg::IdPaper, CBN_SELCHANGE);
            NotifyDialog(dialog, Dlg::IdLandscape, BN_CLICKED);
            // Read after the turn to landscape, to show that swapping the sides does not make the
            // dialog lose the chosen paper.
            pBox->GetLBText(pBox->GetCurSel(), paperShown);
            dialog.SetDlgItemText(Dlg::IdLeft, L"25.4mm");
            dialog.CheckDlgButton(Dlg::IdFitToPaper, BST_CHECKED);
            return IDOK;
        });
        Command(ID_FILE_PAGE_SETUP);
    }
    EXPECT_EQ(paperShown, L"A5") << "turning keeps the paper";
    const CSize upright = a5.AsCSize();
    // Landscape puts the paper's longer side across, whichever way up the paper table lists it.
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), CSize(std::max(upright.cx, upright.cy), std::min(upright.cx, upright.cy)));
    EXPECT_EQ(doc->GetDocModel().GetPaperCode(), a5.GetPaperCode());
    // 25.4 mm is one inch, or 72000 units, although the drawing's unit is inches. The top margin
    // was not typed and must keep its old value.
    EXPECT_EQ(doc->GetDocModel().GetMargins().left, 72000);
    EXPECT_EQ(doc->GetDocModel().GetMargins().top, original.GetMargins().top);
    EXPECT_TRUE(doc->GetPrintInfo().GetBestFit());
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0)) << "a layout change ends the history";
    EXPECT_EQ(doc->GetSelection().GetCount(), 0);

    // A size of no paper shows as the custom entry and is kept exactly.
    {
        PageSetupAnswer answer([&](Dlg& dialog) {
            // A number without a unit is taken in the drawing's unit, here inches: 5 gives 5 x
            // 72000 = 360000 and 7in gives 504000. The sheet was landscape until now, so the
            // portrait button must follow the typed size by itself.
            dialog.SetDlgItemText(Dlg::IdWidth, L"5");
            dialog.SetDlgItemText(Dlg::IdHeight, L"7in");
            auto* pBox = static_cast<CComboBox*>(dialog.GetDlgItem(Dlg::IdPaper));
            pBox->GetLBText(pBox->GetCurSel(), paperShown);
            EXPECT_EQ(paperShown, dialog.CustomPaperText(CSize(360000, 504000)));
            EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::IdPortrait), BST_CHECKED) << "a tall size is portrait";
            return IDOK;
        });
        Command(ID_FILE_PAGE_SETUP);
    }
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), CSize(360000, 504000));
    // The A5 code from the change before must not stay with a size that is no longer A5.
    EXPECT_EQ(doc->GetDocModel().GetPaperCode(), QCPaperSize::DMPAPER_USER_CODE);
}

// Font substitutions.

namespace {

// Makes an art text object whose text uses the given face, so that a document can name a face that
// is not installed. The change is applied as a delta in which just the face has been set. The
// caller still has to put the object on a spread.
Kernel::CPtr<CArtTextDo> ArtTextIn(Story::CRoot& root, LPCWSTR face)
{
    Kernel::CPtr<CArtTextDo> object = new CArtTextDo;
    object->SetDocumentRoot(&root);
    object->SetText(L"text");
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    delta->SetFace(face);
    Story::CStory& story = *object->GetTextAtt()->GetStory();
    story.ApplyGlyphDelta(0, story.GetClientGlyphCount() + 1, *delta);
    return object;
}

CString WinPath(const std::string& native) { return CString(VnFromNativePath(native).c_str()); }

} // namespace

TEST_F(MenuTargets, FontSubstitutionsEditACopyOfTheMapAndOkMakesItTheDocuments)
{
    auto art = ArtTextIn(doc->GetStoryRoot(), L"Qzxv Lost Face");
    doc->GetSpread(0)->AddObject(art.Get());
    Story::CFontMap& documentMap = doc->GetStoryRoot().GetFontMap();
    documentMap.SetSubstitutes(L"Qzxv Mapped Face", { L"DejaVu Serif" });
    // A copy for comparison. documentMap is a reference to the live map, so it shows what the
    // dialog did to the document without being fetched again.
    const Story::CFontMap original(documentMap);

    // The dialog's own buttons, on the document's face (selected first: it
    // is missing) and the mapped one.
    struct Seen {
        CString selected, shown;
        std::vector<CString> afterAdd, afterMove, afterDelete, afterDefault;
        // Both start as true, the value the test does not want, so a dialog that never ran cannot
        // pass the checks below.
        bool upAtTop { true }, addForHeld { true };
    } seen;
    // The same editing serves the cancelled and the accepted run. It records what the lists hold
    // after each button instead of checking inside the dialog, and the second run overwrites the
    // first run's record.
    auto edit = [&seen](CDialog& base) {
        auto& dialog = static_cast<FontMapperDlg&>(base);
        auto& fonts = *static_cast<CComboBox*>(dialog.GetDlgItem(IDC_FONTMAP_FONTS));
        auto& substitutes = *static_cast<CListBox*>(dialog.GetDlgItem(IDC_FONTMAP_SUBSTITUTES));
        auto& available = *static_cast<CListBox*>(dialog.GetDlgItem(IDC_FONTMAP_AVAILABLE));
        seen.selected = dialog.GetSelectedFace();
        fonts.GetLBText(fonts.GetCurSel(), seen.shown);
        // Reads the substitutes in list order, which matters because the moves are checked by
        // order.
        auto held = [&] {
            std::vector<CString> faces;
            for (int i = 0; i < substitutes.GetCount(); ++i) {
                CString text;
                substitutes.GetText(i, text);
                faces.push_back(text);
            }
            return faces;
        };
        for (LPCWSTR face : { L"DejaVu Sans", L"DejaVu Serif" }) {
            available.SetCurSel(available.FindStringExact(-1, face));
            dialog.AddSubstitute();
        }
        seen.afterAdd = held();
        // Looks for the face just added in the list of available ones, where it should no longer
        // stand.
        seen.addForHeld = available.FindStringExact(-1, L"DejaVu Sans") >= 0;
        substitutes.SetCurSel(0);
        // Selecting an item from code sends no notification, so the handler that updates the
        // buttons is called by hand.
        dialog.OnSubstituteChanged();
        seen.upAtTop = dialog.GetDlgItem(IDC_FONTMAP_UP)->IsWindowEnabled();
        // Moves the selected face down one place, so DejaVu Sans goes from first to second. The
        // selection goes with it, which is why the delete that follows leaves DejaVu Serif.
        dialog.MoveSubstitute(1);
        seen.afterMove = held();
        dialog.DeleteSubstitute();
        seen.afterDelete = held();
        // Default on a missing face leaves it the one face the font
        // configuration would draw it with.
        fonts.SetCurSel(fonts.FindStringExact(-1, L"Qzxv Mapped Face") >= 0 ? fonts.FindStringExact(-1, L"Qzxv Mapped Face")
                                                                             : fonts.FindStringExact(-1, L"? Qzxv Mapped Face"));
        // As above, the handler must be called by hand, or the dialog would still be editing the
        // face chosen before.
        dialog.OnFontChanged();
        dialog.ResetSubstitutes();
        seen.afterDefault = held();
        return IDOK;
    };

    // Cancel leaves the document's map alone, whatever was edited.
    CAnsweredDialog::SetAnswer(IDD_FONT_SUBSTITUTIONS, [&](CDialog& dialog) {
        edit(dialog);
        return IDCANCEL;
    });
    const size_t steps = UndoSize();
    Command(ID_FONT_SUBSTITUTIONS);
    EXPECT_TRUE(documentMap == original);
    EXPECT_EQ(seen.selected, L"Qzxv Lost Face") << "the first face that is missing";
    EXPECT_EQ(seen.shown, L"? Qzxv Lost Face");
    EXPECT_EQ(seen.afterAdd, (std::vector<CString> { L"DejaVu Sans", L"DejaVu Serif" }));
    EXPECT_FALSE(seen.addForHeld) << "a face the entry holds is not offered";
    EXPECT_FALSE(seen.upAtTop);
    EXPECT_EQ(seen.afterMove, (std::vector<CString> { L"DejaVu Serif", L"DejaVu Sans" }));
    EXPECT_EQ(seen.afterDelete, (std::vector<CString> { L"DejaVu Serif" }));
    // Just the number is checked, because which face the font configuration chooses depends on the
    // machine's fonts.
    EXPECT_EQ(seen.afterDefault.size(), 1u);

    CAnsweredDialog::SetAnswer(IDD_FONT_SUBSTITUTIONS, edit);
    Command(ID_FONT_SUBSTITUTIONS);
    // The cancelled run left the map untouched, so the same edits started again from the same
    // state: Sans and Serif added, Sans moved down and deleted, Serif left.
    EXPECT_EQ(documentMap.GetSubstitutes(L"Qzxv Lost Face"), (std::vector<CString> { L"DejaVu Serif" }));
    EXPECT_EQ(documentMap.GetSubstitutes(L"Qzxv Mapped Face").size(), 1u);
    EXPECT_EQ(UndoSize(), steps) << "the map's change records no step of its own";
}

TEST_F(MenuTargets, AFontMapFileReadsWholeOrNotAtAll)
{
    TestSupport::TempFolder folder;
    Story::CFontMap map;
    map.SetSubstitutes(L"Qzxv Face", { L"DejaVu Sans", L"DejaVu Serif" });
    // The dialog object is used without being shown; exporting and importing work on the map it
    // was given.
    FontMapperDlg dialog(nullptr, map, {});
    const CString good = WinPath(folder.Native("good.qfm"));
    ASSERT_TRUE(dialog.ExportFile(good));
    Story::CFontMap read;
    FontMapperDlg reader(nullptr, read, {});
    EXPECT_TRUE(reader.ImportFile(good));
    // The map passed to the reader's constructor has itself changed, so an import writes through
    // to the caller's map.
    EXPECT_TRUE(read == map);

    // Each entry breaks one rule of the format: a header line, then a face and its substitutes
    // separated by tabs. The second has a good line before the bad one, so a reader that stored
    // lines as it went would be caught. The control character's literal is split in two, because
    // the letters of Face are hexadecimal digits and would otherwise join the escape.
    const std::pair<const char*, std::string> damaged[] = {
        { "no header", "Qzxv Face\tDejaVu Sans\n" },
        { "a face without substitutes", "Vectrine font map 1\nQzxv Other\tDejaVu Sans\nQzxv Face\n" },
        { "a control character", "Vectrine font map 1\nQzxv\x01" "Face\tDejaVu Sans\n" },
        { "a face twice", "Vectrine font map 1\nA\tB\nA\tC\n" },
        { "an empty substitute", "Vectrine font map 1\nA\t\tB\n" },
    };
    for (const auto& [what, bytes] : damaged) {
        const std::string path = folder.Native("damaged.qfm");
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the import reads them.
        std::ofstream(path, std::ios::binary) << bytes;
        s_boxes.clear();
        EXPECT_FALSE(reader.ImportFile(WinPath(path))) << what;
        // read still holds the map from the good file, so clearing it before noticing the damage
        // would show here too.
        EXPECT_TRUE(read == map) << what << ": the map is as it was";
        EXPECT_EQ(s_boxes.size(), 1u) << what;
    }
}

// The view.

TEST_F(MenuTargets, ZoomStepsAndTheZoomBoxsWords)
{
    view->SetZoom(1.0);
    Command(ID_VIEW_ZOOM_IN);
    // The steps from 100% are not a fixed factor: one step in gives 150% and one step out gives
    // 66%.
    EXPECT_NEAR(view->GetZoom() * 100, 150, 1e-9);
    view->SetZoom(1.0);
    Command(ID_VIEW_ZOOM_OUT);
    EXPECT_NEAR(view->GetZoom() * 100, 66, 1e-9);
    // Relies on the zoom commands having consecutive identifiers from 50% to 800%. The loop ends
    // on the largest, which the check after it uses.
    for (UINT id = ID_VIEW_ZOOM_50; id <= ID_VIEW_ZOOM_800; ++id) {
        Command(id);
        EXPECT_EQ(Ui(id).check, 1) << id;
    }
    EXPECT_NEAR(view->GetZoom() * 100, 800, 1e-9);

    CViewCt target;
    target.Bind(doc, view);
    target.ApplyZoomText(L"125.7");
    // The fraction is cut off, not rounded: 125.7 gives 125, where rounding would give 126.
    EXPECT_NEAR(view->GetZoom() * 100, 125, 1e-9);
    target.ApplyZoomText(L"full page");
    EXPECT_EQ(Ui(ID_VIEW_FIT_PAGE).check, 1);
    // The zoom of the Full Page words is kept and must come out again when the view is asked
    // directly to fit the current spread.
    const double fitted = view->GetZoom();
    view->SetZoom(3.0);
    view->ZoomToSpread(view->GetCurrentSpreadIndex());
    EXPECT_DOUBLE_EQ(view->GetZoom(), fitted);

    view->SetZoom(view->GetMaxZoom());
    EXPECT_FALSE(Enabled(ID_VIEW_ZOOM_IN));
    view->SetZoom(view->GetMinZoom());
    EXPECT_FALSE(Enabled(ID_VIEW_ZOOM_OUT));
    // Leaves the view at 100%, since this test uses the fixture's view and not one of its own.
    view->SetZoom(1.0);
}

TEST_F(MenuTargets, ATabPaletteZoomBoxZoomsByItsPercentageAndShowsTheZoom)
{
    CTPComboBox box(0);
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 80, 120), Frame(), ID_VIEW_PALETTE_ZOOM));
    // The order matters. The last three texts give no usable percentage, so the zoom has to stay
    // at the 120 that the third entry left.
    const std::pair<const wchar_t*, double> typed[] = {
        { L"250", 250 }, { L"75%", 75 }, { L"120.9 %", 120 }, { L"lots", 120 }, { L"", 120 }, { L"0", 120 },
    };
    view->SetZoom(1.0);
    for (const auto& [text, percent] : typed) {
        box.SetWindowText(text);
        // The command is routed from the box itself, as if the user had confirmed the text;
        // setting the window text alone does not zoom.
        box.RouteCommand(nullptr, ID_VIEW_PALETTE_ZOOM, CN_COMMAND);
        PumpMessages(theApp);
        EXPECT_NEAR(view->GetZoom() * 100, percent, 1e-9) << CStringA(text).GetString();
    }

    struct CBoxUI : CCmdUI {
    } update;
    // The update object is filled in by hand, with the box as its control, because this box was
    // made by the test and is not part of a palette that would update it.
    update.m_nID = ID_VIEW_PALETTE_ZOOM;
    update.m_pOther = &box;
    view->SetZoom(3.0);
    update.DoUpdate(Frame(), TRUE);
    CString shown;
    box.GetText(shown);
    EXPECT_EQ(shown, QCUnit(300, QCUnit::Percent).FormatUnits(true));

    // The focus marks the box as being typed in. The zoom then changes to 200%, and the update
    // must not overwrite the 12.
    box.SetFocus();
    box.SetWindowText(L"12");
    view->SetZoom(2.0);
    update.DoUpdate(Frame(), TRUE);
    box.GetText(shown);
    EXPECT_EQ(shown, L"12") << "what is being typed is left alone";
    // The focus goes back to the view before the box that holds it is destroyed.
    view->SetFocus();
    box.DestroyWindow();
    view->SetZoom(1.0);
}

TEST_F(MenuTargets, ZoomToSelectionIsEnabledByASelection)
{
    EXPECT_FALSE(Enabled(ID_VIEW_ZOOM_SELECTION));
    EXPECT_FALSE(Enabled(ID_VIEW_UPDATE_DEFAULTS));
    Select({ Place(CRect(0, 0, 1000, 1000)) });
    EXPECT_TRUE(Enabled(ID_VIEW_ZOOM_SELECTION));
    EXPECT_TRUE(Enabled(ID_VIEW_UPDATE_DEFAULTS));
    view->SetZoom(1.0);
}

// Help.

TEST_F(MenuTargets, TheUpdateCheckSaysThereIsNoServiceAndLeavesTheProgramOpen)
{
    Command(ID_HELP_CHECK_UPDATE);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_NE(s_boxes[0].find(L"No update service"), std::wstring::npos);
    EXPECT_NE(Frame()->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(Documents().empty());
}

// Animation frames.

TEST_F(MenuTargets, NewFrameTakesTheFirstFreeNumberAndUndoesWhole)
{
    Command(ID_FILE_NEW_ANIMATION);
    doc = Documents().back();
    view = GetActiveVectrineView();
    ASSERT_TRUE(doc->IsAnimation());
    CSpread* pSpread = view->GetCurrentSpread();
    // Counts layers instead of commands, so the test does not depend on how many frames a new
    // animation starts with, provided that it is no more than three.
    while (pSpread->GetLayerCount() < 3)
        Command(ID_FRAME_NEW);
    std::vector<CString> names;
    for (int i = 0; i < pSpread->GetLayerCount(); ++i)
        names.push_back(pSpread->GetLayer(i)->GetName());
    EXPECT_EQ(names, (std::vector<CString> { L"Frame 1", L"Frame 2", L"Frame 3" }));
    const std::string before = ArchiveForm();
    Command(ID_FRAME_NEW);
    ASSERT_EQ(pSpread->GetLayerCount(), 4);
    EXPECT_EQ(pSpread->GetLayer(3)->GetName(), L"Frame 4");
    EXPECT_EQ(pSpread->GetCurrentLayerIndex(), 3);
    EXPECT_EQ(UndoText(), L"Add Layer");
    ExpectUndoRedo(before, ArchiveForm());

    // A frame already named for the next number moves the new name on.
    doc->GetCmdStack().Undo();
    // After the undo the frames are 1, 2 and 3, and the third is renamed to Frame 4. The fourth
    // frame would take the number 4, finds it used and becomes Frame 5, although 3 is now free:
    // the search starts from the new frame's position and goes up.
    pSpread->GetLayer(2)->SetName(L"Frame 4");
    Command(ID_FRAME_NEW);
    EXPECT_EQ(pSpread->GetLayer(3)->GetName(), L"Frame 5");
}

TEST_F(MenuTargets, CloneFrameCopiesTheObjectsAndStepsAreNoUndoSteps)
{
    Command(ID_FILE_NEW_ANIMATION);
    doc = Documents().back();
    view = GetActiveVectrineView();
    CSpread* pSpread = view->GetCurrentSpread();
    Place(CRect(0, 0, 5000, 5000), PlacedFill, doc);
    const std::string before = ArchiveForm();
    Command(ID_FRAME_CLONE);
    ASSERT_EQ(pSpread->GetLayerCount(), 2);
    // The clone holds as many objects as its source but may not share its name.
    EXPECT_EQ(pSpread->GetLayer(1)->GetCount(), pSpread->GetLayer(0)->GetCount());
    EXPECT_NE(pSpread->GetLayer(1)->GetName(), pSpread->GetLayer(0)->GetName());
    ExpectUndoRedo(before, ArchiveForm());

    struct Position {
        int current;
        bool previous;
        bool next;
    };
    // With two frames each end is covered: the first has no previous frame and the last has no
    // next one.
    for (const Position p : { Position { 0, false, true }, Position { 1, true, false } }) {
        pSpread->SetCurrentLayer(p.current);
        EXPECT_EQ(Enabled(ID_FRAME_PREVIOUS), p.previous) << p.current;
        EXPECT_EQ(Enabled(ID_FRAME_NEXT), p.next) << p.current;
    }
    // Something in the second frame is selected first, so that the check after the step can see
    // the selection being dropped.
    Select({ pSpread->GetLayer(1)->GetItem(0) });
    const int steps = UndoSize();
    Command(ID_FRAME_PREVIOUS);
    EXPECT_EQ(pSpread->GetCurrentLayerIndex(), 0);
    EXPECT_EQ(doc->GetSelection().GetCount(), 0) << "stepping lets go of the selection";
    EXPECT_EQ(UndoSize(), steps);
    // The newest step is still the clone, because stepping between frames recorded nothing. With
    // one frame left there is nowhere to step in either direction.
    doc->GetCmdStack().Undo();  // the clone goes: one frame, and neither step
    EXPECT_FALSE(Enabled(ID_FRAME_NEXT));
    EXPECT_FALSE(Enabled(ID_FRAME_PREVIOUS));
}

TEST_F(MenuTargets, FrameItemsAreForAnimationsOnly)
{
    const UINT ids[] = { ID_FRAME_NEW, ID_FRAME_CLONE, ID_FRAME_ONION_SKINNING, ID_FRAME_PROPERTIES, ID_ANIMATION_PROPERTIES };
    // The fixture's own document is an ordinary drawing, so the commands are off until the test
    // opens an animation.
    for (UINT id : ids)
        EXPECT_FALSE(Enabled(id)) << id;
    NewAnimation();
    for (UINT id : ids)
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(MenuTargets, FramePropertiesEditTheCurrentFrameAsOneStep)
{
    NewAnimation();
    CSpread* pSpread = view->GetCurrentSpread();
    Command(ID_FRAME_NEW);
    ASSERT_EQ(pSpread->GetCurrentLayerIndex(), 1);
    CLayer* pFrame = pSpread->GetLayer(1);
    CLayer* pFirst = pSpread->GetLayer(0);
    const CString firstName = pFirst->GetName();
    const std::string before = ArchiveForm();
    // Changes the name, the style and the time together, so that the single undo below has to
    // restore all three.
    CAnsweredDialog::SetAnswer(IDD_FRAME_PROPERTIES, [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_FRAME_NAME, L"Title");
        dialog.CheckRadioButton(IDC_FRAME_NORMAL, IDC_FRAME_BACKGROUND, IDC_FRAME_OVERLAY);
        dialog.SetDlgItemText(IDC_FRAME_DURATION, L"50");
        return IDOK;
    });
    Command(ID_FRAME_PROPERTIES);
    EXPECT_EQ(pFrame->GetName(), L"Title");
    EXPECT_EQ(pFrame->GetFrameStyle(), CLayer::FrameOverlay);
    EXPECT_EQ(pFrame->GetFrameDuration(), 50);
    EXPECT_EQ(pFirst->GetName(), firstName) << "only the current frame changes";
    // The step carries the layer rename text even though more than the name changed.
    EXPECT_EQ(UndoText(), L"Rename Layer");
    ExpectUndoRedo(before, ArchiveForm());

    // Cancel changes nothing and records nothing.
    const int steps = UndoSize();
    CAnsweredDialog::SetAnswer(IDD_FRAME_PROPERTIES, [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_FRAME_NAME, L"Other");
        return IDCANCEL;
    });
    Command(ID_FRAME_PROPERTIES);
    EXPECT_EQ(pFrame->GetName(), L"Title");
    EXPECT_EQ(UndoSize(), steps);
}

TEST_F(MenuTargets, AnimationPropertiesSetTheLoopsAndEveryFramesTime)
{
    NewAnimation();
    CSpread* pSpread = view->GetCurrentSpread();
    Command(ID_FRAME_NEW);
    // Two different times, neither of them 25, so that the same time in both frames afterwards
    // must come from the dialog.
    pSpread->GetLayer(0)->SetFrameDuration(10);
    pSpread->GetLayer(1)->SetFrameDuration(50);
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PROPERTIES, [](CDialog& dialog) {
        dialog.CheckRadioButton(IDC_ANIM_LOOP_CONTINUOUSLY, IDC_ANIM_REPEAT, IDC_ANIM_REPEAT);
        dialog.SetDlgItemText(IDC_ANIM_LOOPS, L"3");
        dialog.CheckDlgButton(IDC_ANIM_EACH_FRAME, BST_CHECKED);
        // Ticking the button from code sends no click, so the time box is enabled by hand before
        // it is filled in.
        dialog.GetDlgItem(IDC_ANIM_FRAME_TIME)->EnableWindow(TRUE);
        dialog.SetDlgItemText(IDC_ANIM_FRAME_TIME, L"25");
        return IDOK;
    });
    Command(ID_ANIMATION_PROPERTIES);
    // The repeat count typed in the dialog is what the animation information keeps as its second
    // value.
    EXPECT_EQ(doc->GetAnimationInfo().GetSecondValue(), 3);
    EXPECT_EQ(pSpread->GetLayer(0)->GetFrameDuration(), 25);
    EXPECT_EQ(pSpread->GetLayer(1)->GetFrameDuration(), 25);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(MenuTargets, UndoOfALayerEditBringsBackTheFramesTimeAndStyle)
{
    CLayer* pLayer = Layer();
    pLayer->SetFrameDuration(100);
    pLayer->SetFrameStyle(CLayer::FrameNormal);
    const CString name = pLayer->GetName();
    auto* pEvent = new CUndoEditLayer(doc, doc->GetSpread(0));
    // The event has to take the layer before the edits below, because its undo brings back the
    // name, time and style as they stand now. The test does not delete the event after handing it
    // on.
    pEvent->AddLayer(pLayer);
    const CString description = L"Rename Layer";
    UndoDoc::AddUndoEvent(doc, pEvent, &description);
    pLayer->SetName(L"Renamed");
    pLayer->SetFrameDuration(500);
    pLayer->SetFrameStyle(CLayer::FrameBackground);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(pLayer->GetName(), name);
    EXPECT_EQ(pLayer->GetFrameDuration(), 100);
    EXPECT_EQ(pLayer->GetFrameStyle(), CLayer::FrameNormal);
    // The redo has to restore the edited values, though they were set after the event had been
    // added to the history.
    doc->GetCmdStack().Redo();
    EXPECT_EQ(pLayer->GetFrameDuration(), 500);
    EXPECT_EQ(pLayer->GetFrameStyle(), CLayer::FrameBackground);
}

// The palette.

TEST_F(MenuTargets, DeletingAPaletteColourAsksUnlessLeftCtrlIsHeld)
{
    CColourTableVn& table = doc->GetColourTable();
    table.Add(QuarnGDI::CRGBColour(RGB(1, 2, 3)));
    // Counted with the new colour in the table, so count - 1 is its index.
    const int count = table.GetCount();
    const int steps = UndoSize();
    // The question is answered OK, which is not Yes: nothing goes.
    EXPECT_FALSE(DeleteColourTableEntry(*doc, table, count - 1));
    EXPECT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(table.GetCount(), count);

    HWND hMain = Frame()->GetSafeHwnd();
    ::PostMessageW(hMain, WM_KEYDOWN, VK_CONTROL, 0);
    // The key state follows the keyboard messages the program has taken from its queue, so the
    // posted key press counts only after the queue has been run.
    PumpMessages(theApp);
    // The press was posted without the extended-key flag, which makes it the left Ctrl key. The
    // test stops here if the key does not register, since the deletion would then ask its
    // question.
    ASSERT_NE(::GetKeyState(VK_LCONTROL) & 0x8000, 0);
    s_boxes.clear();
    EXPECT_TRUE(DeleteColourTableEntry(*doc, table, count - 1));
    ::PostMessageW(hMain, WM_KEYUP, VK_CONTROL, 0);
    // Runs the release through the queue as well, so that Ctrl does not remain held for whatever
    // follows.
    PumpMessages(theApp);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(table.GetCount(), count - 1);
    EXPECT_EQ(UndoSize(), steps + 1);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(table.GetCount(), count);
}

// The managers.

TEST_F(MenuTargets, ColourManagementOpensItsDialogAndTheSchemeManagerIsNotOffered)
{
    EXPECT_FALSE(Enabled(ID_SCHEME_MANAGER));
    EXPECT_TRUE(Enabled(ID_COLOUR_MANAGEMENT));
    int shown = 0;
    CAnsweredDialog::SetAnswer(IDD_COLOUR_MANAGEMENT, [&](CDialog&) {
        ++shown;
        return IDCANCEL;
    });
    Command(ID_COLOUR_MANAGEMENT);
    // The callback counts in a local variable, so it must not remain set after the test.
    CAnsweredDialog::SetAnswer(IDD_COLOUR_MANAGEMENT, {});
    EXPECT_EQ(shown, 1);
}

// Insertion.

TEST_F(MenuTargets, TheThreeDProgramsObjectIsOfferedOnlyWhereItIsRegistered)
{
    EXPECT_FALSE(Enabled(ID_INSERT_CUBARY));
    EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
}

TEST_F(MenuTargets, AScanGoesToThePlaceToolAsAPicture)
{
    if (TestSupport::kTestScannerOverrunsUnderSanitizer)
        GTEST_SKIP() << "SANE's test backend overruns its own buffer when it opens a device";
    TestSupport::UseTestScanner("mode Color\ntest-picture \"Solid black\"\n");
    Command(ID_TWAIN_ACQUIRE);
    // The placing tool is recognised by its type. A null result means that the command did not
    // start placing anything.
    auto* pPlace = dynamic_cast<CPlaceMt*>(view->GetTool());
    ASSERT_NE(pPlace, nullptr) << "the scan is not being placed";
    EXPECT_NE(dynamic_cast<CPlaceableBaseDo*>(pPlace->GetPlaceable()), nullptr);
    // Puts the pointer tool back, or the placing tool left from the first scan would still be
    // there when the second command is checked.
    view->SelectPointerTool();
    // Without a scanner nothing is placed.
    TestSupport::UseTestScanner("", false);
    Command(ID_TWAIN_ACQUIRE);
    EXPECT_EQ(dynamic_cast<CPlaceMt*>(view->GetTool()), nullptr);
}

TEST_F(MenuTargets, APhotoCdPictureChosenFromTheDiscGoesToThePlaceTool)
{
    // Without a disc drive nothing happens.
    view->SelectPointerTool();
    Command(ID_INSERT_PHOTO_CD);
    EXPECT_EQ(dynamic_cast<CPlaceMt*>(view->GetTool()), nullptr);
    // A disc of one picture in drive D.
    const std::filesystem::path disc = std::filesystem::temp_directory_path() / "vn_photo_cd";
    // Clears what an interrupted earlier run may have left, so the disc holds just this test's
    // files.
    std::filesystem::remove_all(disc);
    std::filesystem::create_directories(disc / "PHOTO_CD" / "IMAGES");
    const std::string pack = (disc / "PHOTO_CD" / "IMAGES" / "IMG0001.PCD").string();
    // Makes the picture from ImageMagick's built-in rose image. The exclamation mark forces 768 x
    // 512 exactly, without keeping the source's proportions.
    ASSERT_EQ(TestSupport::RunProgram({ "convert", "rose:", "-resize", "768x512!", pack }), 0);
    // The overview lists the picture with a thumbnail taken from the pack just made, so it has to
    // be written after the conversion.
    TestSupport::WritePhotoCdOverview((disc / "PHOTO_CD" / "OVERVIEW.PCD").string(),
                                      { { "IMG0001.PCD", 0, TestSupport::PhotoCdPackThumbnail(pack) } });
    VnMapDrive(L'D', disc.string(), DRIVE_CDROM);
    int galleries = 0;
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_GALLERY, [&](CDialog& dialog) {
        ++galleries;
        // Picks the first thumbnail directly in the list box, the one picture on the disc.
        dialog.SendDlgItemMessage(IDC_PHOTOCD_THUMBNAILS, LB_SETCURSEL, 0, 0);
        return IDOK;
    });
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, [](CDialog& dialog) {
        dialog.SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_SETCURSEL, 0, 0);
        return IDOK;
    });
    Command(ID_INSERT_PHOTO_CD);
    EXPECT_EQ(galleries, 1);
    auto* pPlace = dynamic_cast<CPlaceMt*>(view->GetTool());
    ASSERT_NE(pPlace, nullptr) << "the picture is not being placed";
    EXPECT_NE(dynamic_cast<CPlaceableGdiFile*>(pPlace->GetPlaceable()), nullptr);
    view->SelectPointerTool();
    // The gallery's callback counts in a local variable, so both answers are cleared before the
    // test ends.
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_GALLERY, {});
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, {});
    VnMapDrive(L'D', std::string(), 0);
    std::filesystem::remove_all(disc);
}

namespace {

std::wstring g_chosenFile;  // what the open dialogs choose; empty: cancel

// Stands in for the user in a file dialog: it selects the file in g_chosenFile and presses OK, or
// returns without doing either when none is set. Tests install it with VnSetFileDialogAnswer and
// put the previous answer back.
void ChooseFile(HWND hwnd, const OPENFILENAMEW*, BOOL)
{
    if (g_chosenFile.empty())
        return;
    const wchar_t* names[] = { g_chosenFile.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    VnFileDialogOK(hwnd);
}

// A 96 x 48 picture at 96 dots per inch: a black square on white.
std::filesystem::path WriteBlocks(const std::filesystem::path& file)
{
    IMGBITMAPHANDLE bitmap {};
    // The structure is zeroed and its size filled in before it is handed to the imaging library.
    bitmap.uStructSize = sizeof(bitmap);
    ImgCreateBitmap(&bitmap, 96, 48, 24);
    // Each pixel is three bytes, and rows are found through BytesPerLine because they may be
    // padded. The black square covers columns 24 to 47 and rows 12 to 35, so it is 24 pixels a
    // side; its first pixel lies 72 bytes into row 12.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
            std::fill_n(bitmap.Data + y * bitmap.BytesPerLine + 3 * x, 3, x >= 24 && x < 48 && y >= 12 && y < 36 ? 0 : 255);
    // The resolution gives the picture its size on paper: 96 x 48 pixels at 96 to the inch are 1
    // by 0.5 inches, the 72000 x 36000 the placing tests expect.
    bitmap.XResolution = bitmap.YResolution = 96;
    ImgSaveFile(CString(VnFromNativePath(file.string()).c_str()), &bitmap, IMG_FILE_PNG, 0, 0);
    ImgFreeBitmap(&bitmap);
    return file;
}

} // namespace

TEST_F(MenuTargets, APictureFromAFileAndItsTraceGoToThePlaceToolAtTheirSizeOnPaper)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn_insert_picture";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path png = WriteBlocks(folder / "blocks.png");
    ASSERT_TRUE(std::filesystem::exists(png));
    g_chosenFile = VnFromNativePath(png.string());
    const VN_FILEDIALOG_ANSWER previous = VnSetFileDialogAnswer(&ChooseFile);
    CAnsweredDialog::SetAnswer(IDD_AUTOTRACE, [](CDialog& dialog) {
        // The trace is run before the dialog is accepted, so that there is a result to place.
        static_cast<CBitmapTracerDlg&>(dialog).Trace();
        return IDOK;
    });
    struct Case {
        UINT command;
        CSize placed;
    };
    for (const Case c : { Case { ID_INSERT_PICTURE_FILE, CSize(72000, 36000) }, Case { ID_INSERT_AUTOTRACE, CSize(72000, 36000) } }) {
        // Starts each round from the pointer tool, so a placing tool found afterwards was started
        // by this command.
        view->SelectPointerTool();
        Command(c.command);
        auto* pPlace = dynamic_cast<CPlaceMt*>(view->GetTool());
        ASSERT_NE(pPlace, nullptr) << c.command << ": nothing is being placed";
        auto* pPicture = dynamic_cast<CPlaceableGdiFile*>(pPlace->GetPlaceable());
        ASSERT_NE(pPicture, nullptr) << c.command;
        EXPECT_EQ(pPicture->GetNaturalSize(), c.placed) << c.command;
    }
    // Cancelled, or a file that is no picture, places nothing.
    std::ofstream(folder / "text.png") << "not a picture";
    for (const std::wstring& chosen : { std::wstring(), VnFromNativePath((folder / "text.png").string()) }) {
        g_chosenFile = chosen;
        view->SelectPointerTool();
        Command(ID_INSERT_AUTOTRACE);
        EXPECT_EQ(dynamic_cast<CPlaceMt*>(view->GetTool()), nullptr);
    }
    // Messages the refused file may have brought up are not part of this check.
    s_boxes.clear();
    VnSetFileDialogAnswer(previous);
    view->SelectPointerTool();
    std::filesystem::remove_all(folder);
}

TEST_F(MenuTargets, ThePictureWizardsFileChoiceGoesToThePlaceToolAndSetsTheShowAgainPreference)
{
    // Finds the view's own file target, so the wizard's choice is followed by the object the
    // program uses and not by a fresh one.
    CFileCt* pFile = nullptr;
    for (int i = 0; i < view->GetCommandTargetCount() && pFile == nullptr; ++i)
        pFile = dynamic_cast<CFileCt*>(view->GetCommandTarget(i));
    ASSERT_NE(pFile, nullptr);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn_picture_wizard";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    g_chosenFile = VnFromNativePath(WriteBlocks(folder / "blocks.png").string());
    const VN_FILEDIALOG_ANSWER previous = VnSetFileDialogAnswer(&ChooseFile);
    // The preference belongs to the program and not to the document, so it is kept here and put
    // back at the end.
    const BOOL shown = CPreferences::Wizards().IsImportWizard();
    for (const int dontShowAgain : { 1, 0 }) {
        CImportWiz wizard;
        // The fields are filled in directly, as the wizard's pages would leave them, and the
        // wizard itself is not shown.
        wizard.m_source = CImportWiz::PictureFile;
        wizard.m_dontShowAgain = dontShowAgain;
        view->SelectPointerTool();
        pFile->FollowPictureWizard(wizard);
        auto* pPlace = dynamic_cast<CPlaceMt*>(view->GetTool());
        ASSERT_NE(pPlace, nullptr) << "nothing is being placed";
        auto* pPicture = dynamic_cast<CPlaceableGdiFile*>(pPlace->GetPlaceable());
        ASSERT_NE(pPicture, nullptr);
        EXPECT_EQ(pPicture->GetNaturalSize(), CSize(72000, 36000));
        // The two are opposites: ticking the box turns the wizard off, and the second round, with
        // it clear, turns the wizard on again.
        EXPECT_EQ(CPreferences::Wizards().IsImportWizard(), dontShowAgain ? FALSE : TRUE);
    }
    CPreferences::Wizards().SetImportWizard(shown);
    VnSetFileDialogAnswer(previous);
    view->SelectPointerTool();
    std::filesystem::remove_all(folder);
}

// A plain test without the fixture, because the size comes from a static function that needs no
// document.
TEST(ScannedPictures, AreSizedByTheirResolutionWithNoneTakenAsTheScreens)
{
    struct Case {
        LONG width, height, xResolution, yResolution;
        CSize placed;
    };
    // Each side is its pixels over its own resolution, times 72000. 600 at 300 is 2 inches, or
    // 144000. With a resolution of 0 the screen's 96 is used, so 192 pixels also make 2 inches.
    // The last case has a different resolution each way, and 300 pixels become 144000 across but
    // 72000 down.
    for (const Case& c : { Case { 600, 300, 300, 300, CSize(144000, 72000) }, Case { 96, 192, 0, 0, CSize(72000, 144000) },
                           Case { 300, 300, 150, 300, CSize(144000, 72000) } })
        EXPECT_EQ(CFileCt::ScannedSize(c.width, c.height, c.xResolution, c.yResolution), c.placed)
            << c.width << " x " << c.height << " at " << c.xResolution;
}

// Export for CAD/CAM.

namespace {

// Runs a shell command and returns what it wrote to standard output, or an empty string when it
// could not be started. The exit status is not passed on, so callers add the error output to the
// text or print a word on success.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace

TEST_F(MenuTargets, ADxfExportIsReadByEzdxfWithItsLayersAndTheRectanglesCorners)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn_cad_export";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // One inch by half an inch, an inch from the page's left and top edges.
    const CRect page = doc->GetSpread(0)->GetPageRect(0);
    Place(CRect(page.left + 72000, page.top + 72000, page.left + 144000, page.top + 108000));
    // The layer's name is what the test looks for in the exported file.
    Layer()->SetName(L"Outlines");
    const std::string path = (folder / "drawing.DXF").string();
    const CString target(VnFromNativePath(path).c_str());
    // The file name ends in capitals, so this also shows that the extension is recognised in
    // either case.
    ASSERT_TRUE(CFileCt::ExportForCad(doc, nullptr, target));
    EXPECT_TRUE(s_boxes.empty());

    // Prints the sorted layer names on one line, then for each entity its layer, type and corner
    // points to four decimals. Fixed decimals let the test compare the corners as text.
    const std::string script =
        "import ezdxf,sys\n"
        "d=ezdxf.readfile(sys.argv[1])\n"
        "print(','.join(sorted(l.dxf.name for l in d.layers)))\n"
        "for e in d.modelspace():\n"
        "  print(e.dxf.layer, e.dxftype(), ' '.join('%.4f,%.4f' % (v.dxf.location.x, v.dxf.location.y) for v in e.vertices))\n";
    std::ofstream(folder / "read.py") << script;
    // The error output is joined in, so a Python failure appears in the test's message.
    const std::string read = RunCommand("/usr/bin/python3 " + (folder / "read.py").string() + " " + path + " 2>&1");
    EXPECT_EQ(read.rfind("0,", 0), 0u) << read;  // layer 0 first, then the drawing's (and ezdxf's own)
    // The comma before the name and the line end after it make this match a whole layer name, the
    // last in sorted order.
    EXPECT_NE(read.find(",Outlines\n"), std::string::npos) << read;
    // Inches from the page's bottom-left corner, y upwards.
    const double height = page.Height() / 72000.0;
    char corners[200];
    // The y axis points up here, so distances from the top are taken from the page's height. On a
    // page 11 inches high the rectangle's top edge would be at 10 and its bottom edge at 9.5. The
    // corners run from the top left across and then down.
    std::snprintf(corners, sizeof corners, "1.0000,%.4f 2.0000,%.4f 2.0000,%.4f 1.0000,%.4f", height - 1.0, height - 1.0,
                  height - 1.5, height - 1.5);
    EXPECT_NE(read.find("Outlines POLYLINE"), std::string::npos) << read;
    EXPECT_NE(read.find(corners), std::string::npos) << read << " wanted " << corners;

    // Another extension writes nothing and is remembered; DWG is refused with a message.
    EXPECT_FALSE(CFileCt::ExportForCad(doc, nullptr, CString(VnFromNativePath((folder / "notes.txt").string()).c_str())));
    EXPECT_FALSE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_EQ(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetString(L"\\Import/Export", L"LastExtension", L""),
              L"txt");
    EXPECT_FALSE(CFileCt::ExportForCad(doc, nullptr, CString(VnFromNativePath((folder / "drawing.dwg").string()).c_str())));
    EXPECT_FALSE(std::filesystem::exists(folder / "drawing.dwg"));
    // No message had been shown when the drawing was exported, so the single one here is for DWG
    // and the unknown extension was refused silently.
    EXPECT_EQ(s_boxes.size(), 1u);
    std::filesystem::remove_all(folder);
}

// A CAD file that cannot be written (its folder is a file) is reported once
// and leaves nothing behind; what stands where the file should go (a folder
// here, since the tests may run with every permission) stays as it was.
TEST_F(MenuTargets, ACadExportThatCannotWriteSaysSoOnceAndLeavesTheFolderAsItWas)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn_cad_fail";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    Place(CRect(0, 0, 72000, 72000));
    for (const char* name : { "drawing.dxf", "drawing.DXF" }) {
        s_boxes.clear();
        const std::filesystem::path target = folder / "blocker" / name;
        EXPECT_FALSE(CFileCt::ExportForCad(doc, nullptr, CString(VnFromNativePath(target.string()).c_str()))) << name;
        EXPECT_EQ(s_boxes.size(), 1u) << name;
        // Lists the folder after each attempt, so a temporary file left beside the blocker would
        // be found as well as a partial drawing.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string> { "blocker" }) << name;
    }
    // A folder standing where the file should go survives the export.
    for (const char* name : { "taken.dxf" }) {
        s_boxes.clear();
        // The folder standing in the way is given a folder of its own, so the check below notices
        // if its contents were removed and an empty one put back.
        std::filesystem::create_directories(folder / name / "inside");
        EXPECT_FALSE(CFileCt::ExportForCad(doc, nullptr, CString(VnFromNativePath((folder / name).string()).c_str()))) << name;
        EXPECT_EQ(s_boxes.size(), 1u) << name;
        EXPECT_TRUE(std::filesystem::is_directory(folder / name / "inside")) << name;
    }
    std::filesystem::remove_all(folder);
}

// Preview in Browser.

TEST_F(MenuTargets, PreviewInBrowserOpensAWebPageOfTheDrawingFromAPrivateFolder)
{
    // A stand-in for the desktop's opener notes what it was asked to open.
    const std::filesystem::path bin = std::filesystem::temp_directory_path() / "vn_preview_opener";
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    const std::filesystem::path opened = bin / "opened.txt";
    // The script writes its first argument without a line end, so the whole text of the file is
    // the path to be opened.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > " << opened.string() << "\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // The old search path is kept, and the script's folder is put in front of it so that this
    // opener is found first.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    EXPECT_FALSE(Enabled(ID_FILE_PREVIEW_BROWSER)) << "nothing to preview";
    Place(CRect(0, 0, 36000, 36000));
    ASSERT_TRUE(Enabled(ID_FILE_PREVIEW_BROWSER));
    Command(ID_FILE_PREVIEW_BROWSER);
    // The opener is a process of its own, so the test waits for its file, looking up to 100 times
    // at 50 ms, or about 5 seconds.
    for (int i = 0; i < 100 && !std::filesystem::exists(opened); ++i)
        ::usleep(50000);
    ::setenv("PATH", path.c_str(), 1);
    for (const std::wstring& box : s_boxes)
        ADD_FAILURE() << "message: " << ::testing::PrintToString(box);
    std::ifstream in(opened);
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(page.empty()) << "the browser was not asked to open anything";
    const std::filesystem::path html(page);
    EXPECT_EQ(html.extension(), ".html");
    EXPECT_TRUE(std::filesystem::exists(html));
    // The page's picture lies beside it under the same name with a different extension.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(html).replace_extension(".png")));
    // The previews' folder is the user's alone.
    const auto perms = std::filesystem::status(html.parent_path()).permissions();
    // Masks out the owner's bits and requires that nothing remains for the group or for others.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    // The word ok is printed only when xmllint succeeds, and its error output is joined in. Exact
    // equality therefore also means that it had no complaint about the page.
    EXPECT_EQ(RunCommand("xmllint --html --noout " + page + " 2>&1 && echo ok"), "ok\n");
    std::filesystem::remove_all(bin);
}

// An animation as video.

TEST_F(MenuTargets, AnAnimationExportedAsVideoIsAnAviOfItsFramesTimes)
{
    if (!TestSupport::HasProgram("ffprobe"))
        GTEST_SKIP() << "ffprobe reads the video back";
    ::setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    NewAnimation();
    CSpread* pSpread = view->GetCurrentSpread();
    Command(ID_FRAME_NEW);
    // Frames of 0.1 and 0.5 seconds, each with a square of its own.
    for (int i = 0; i < 2; ++i) {
        CLayer* pFrame = pSpread->GetLayer(i);
        // Frame times are in hundredths of a second, so 10 and 50 are the 0.1 and 0.5 seconds.
        pFrame->SetFrameDuration(i == 0 ? 10 : 50);
        // The frame is made current before the square is placed, so that each frame gets its own.
        pSpread->SetCurrentLayer(i);
        Place(CRect(i * 36000, 0, i * 36000 + 36000, 36000), PlacedFill, doc);
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn_video_export";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path out = folder / "frames.avi";
    CExportOptions options;
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    // Starts at -1, so the assertion after the loop can tell that no video filter was found.
    options.m_nFilterIndex = -1;
    for (int i = 0; i < int(filters.GetSize()); ++i)
        if (filters[i]->GetFormat() == CFilterRegistry::TypeVideo)
            options.m_nFilterIndex = i;
    ASSERT_GE(options.m_nFilterIndex, 0);
    options.m_nFormat = CFilterRegistry::TypeVideo;
    options.m_nResolution = 96;
    // The video file type's template, as the user's own copy.
    CString area;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserFolder(area, TRUE));
    // The export takes the template from the user's folder, so it is copied there before the
    // registry entry names it. Overwriting lets the test run again over an earlier copy.
    std::filesystem::copy_file(s_templates / "AVI.xml", VnToNativePath(std::wstring(area.GetString())) + "/AVI.xml",
                               std::filesystem::copy_options::overwrite_existing);
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).SetString(L"Export Plugins", L"AVI", L"AVI.xml");
    const bool ok = WriteAnimationExport(doc, 0, options, CString(VnFromNativePath(out.string()).c_str()));
    for (const std::wstring& box : s_boxes)
        ADD_FAILURE() << "message: " << ::testing::PrintToString(box);
    ASSERT_TRUE(ok);
    // Nothing but the video lies in the folder.
    ASSERT_TRUE(std::filesystem::exists(out));
    // Counts the folder's entries, so single frames or temporary files left beside the video would
    // fail the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    std::string probe;
    ASSERT_EQ(TestSupport::RunProgram({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=codec_name,width,height,r_frame_rate,nb_frames", "-of", "default=nw=1",
                                        out.string() }, &probe), 0);
    // 25/2 is 12.5 frames a second.
    EXPECT_NE(probe.find("r_frame_rate=25/2"), std::string::npos) << probe;
    // 0.6 seconds at 12.5 frames a second.
    const size_t at = probe.find("nb_frames=");
    ASSERT_NE(at, std::string::npos) << probe;
    // Skips the ten characters of the key and reads the number behind it.
    const int frames = std::atoi(probe.c_str() + at + 10);
    // 0.6 x 12.5 is 7.5 frames, so either 7 or 8 is accepted.
    EXPECT_GE(frames, 7) << probe;
    EXPECT_LE(frames, 8) << probe;

    // An export that fails (no video file type to write with) leaves the
    // file there as it was and nothing beside it.
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).SetString(L"Export Plugins", L"AVI", L"");
    // The finished video is replaced with a known word, so that any writing by the failed export
    // would show in the file's contents.
    std::ofstream(out, std::ios::trunc) << "earlier";
    s_boxes.clear();
    EXPECT_FALSE(WriteAnimationExport(doc, 0, options, CString(VnFromNativePath(out.string()).c_str())));
    std::ifstream in(out);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    s_boxes.clear();
    std::filesystem::remove_all(folder);
}
