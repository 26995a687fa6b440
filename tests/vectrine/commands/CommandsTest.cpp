// The Arrange menu's commands in the running program: each command reaches
// the main frame as WM_COMMAND, dialogs are answered as a user would answer
// them, and after Undo the document's archive form is the form before the
// command byte for byte, after Redo the form after it. The menus' update
// handlers are read through the real menu bar.
#include "RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/commands/CmdDelete.h"
#include "model/commands/CmdJoin.h"
#include "model/commands/CmdEditObject.h"
#include "model/commands/CmdEnvelope.h"
#include "model/commands/CmdPerspective.h"
#include "model/commands/CmdMergeLayer.h"
#include "model/commands/CmdRotate.h"
#include "model/commands/CmdScale.h"
#include "model/commands/CmdShear.h"
#include "model/commands/CmdUnrotateOrShear.h"
#include "model/commands/CmdTransform.h"
#include "commands/targets/BaseCt.h"
#include "commands/targets/styles/DepthCt.h"
#include "commands/targets/objects/GroupCt.h"
#include "model/settings/Preferences.h"
#include "model/document/DocHint.h"
#include "app/VectrineApp.h"
#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/defaults/SynchroniseDefaultsTable.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "dialogs/transform/AlignDlg.h"
#include "dialogs/AnsweredDialog.h"
#include "dialogs/document/PaperTextureDlg.h"
#include "dialogs/transform/RotationDlg.h"
#include "dialogs/transform/SizeDlg.h"
#include "dialogs/document/SynchroniseDefaultsDlg.h"
#include "dialogs/transform/TransformDlg.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "studio/layers/LayersPane.h"
#include "studio/frame/StudioManager.h"
#include "app/MainFrame.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <Q2DEnvelopeStyles.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <Q2DArrayPoint.h>
#include <Common/Progress.h>

#include <algorithm>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Cmd.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <user/Window.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Sends the Arrange, layer, defaults and tools commands to a running program and compares the
// document around them. Most tests loop over a table of cases: a row runs SetUp again, places and
// selects shapes, queues a dialog answer where one is needed, sends its command and hands the
// result to a check lambda. The form called before must be read once shapes, selection and
// preparation are in place, and the one called after must be read ahead of the first undo. Dialog
// answers, the synchronise switches and the last crop command outlive a single case, so tests that
// touch them put them back.
CVectrineApp theApp;

namespace {

// Takes a command only it maps, registered after every other target.
class CProbeCt : public CBaseCt
{
public:
    // Raised by OnFlip. The routing test expects 1 after a single flip command, which shows that
    // the probe was reached and reached once.
    int m_nFlips { 0 };

protected:
    // Leaves the document alone on purpose: an unchanged archive form after the flip command then
    // proves that the real transform target did not run as well.
    afx_msg void OnFlip() { ++m_nFlips; }
    DECLARE_MESSAGE_MAP()
};

// The flip command is the single entry; any other command goes on to the map of CBaseCt. The
// second test that uses the probe needs no command of it at all, just the SelectAtPoint it
// inherits.
BEGIN_MESSAGE_MAP(CProbeCt, CBaseCt)
    ON_COMMAND(ID_ARRANGE_FLIP_HORIZONTAL, &CProbeCt::OnFlip)
END_MESSAGE_MAP()

} // namespace

class Commands : public RunningProgram
{
protected:
    // Lists the ids of the dialogs that tests below answer through CAnsweredDialog::SetAnswer. A
    // test that answers a further dialog needs its id added here.
    std::vector<UINT> AnsweredDialogs() const override
    {
        return { IDD_ROTATION, IDD_ALIGN_OBJECTS, IDD_SIZE_ITEMS, IDD_LOCK_MESSAGE, IDD_LAYER_PROPERTIES,
                 IDD_MOVE_TO_LAYER, IDD_REPLICATE, IDD_TRANSFORM_WIZARD, IDD_PAPER_TEXTURE, IDD_SYNCHRONISE_DEFAULTS };
    }

    // The outline bounds of the current layer's objects, back to front.
    std::vector<CRect> Boxes() const
    {
        std::vector<CRect> boxes;
        for (int i = 0; i < Layer()->GetCount(); ++i)
            boxes.push_back(Box(At(i)));
        return boxes;
    }

    // Compares edge by edge with a tolerance of one unit: an edge at 10001 matches an expected
    // 10000, one at 10002 does not. The counts are compared first, which keeps expected[i] inside
    // its vector in the loop. The first object that is off ends the comparison and is the one
    // reported; two empty lists count as near.
    static ::testing::AssertionResult Near(const std::vector<CRect>& actual, const std::vector<CRect>& expected)
    {
        if (actual.size() != expected.size())
            return ::testing::AssertionFailure() << "object counts differ";
        for (size_t i = 0; i < actual.size(); ++i) {
            const CRect& a = actual[i];
            const CRect& e = expected[i];
            if (std::abs(a.left - e.left) > 1 || std::abs(a.top - e.top) > 1 || std::abs(a.right - e.right) > 1 ||
                std::abs(a.bottom - e.bottom) > 1)
                return ::testing::AssertionFailure() << "object " << i << " is at " << ::testing::PrintToString(a)
                                                     << " instead of " << ::testing::PrintToString(e);
        }
        return ::testing::AssertionSuccess();
    }

    // The first spread with exactly these layers, bottom first (the first
    // layer kept and renamed, the others new).
    CSpread& UseLayers(std::initializer_list<const wchar_t*> names)
    {
        CSpread& spread = *doc->GetSpread(0);
        // Deletes from the top down, so the indices of the layers still to go do not shift, and
        // stops at one layer because layer 0 is reused below.
        while (spread.GetLayerCount() > 1)
            spread.DeleteLayer(spread.GetLayerCount() - 1);
        // The first name is read without a test for the end, so the list must hold at least one
        // name. For A, B, C the kept layer 0 becomes A, and B and C are added above it as layers 1
        // and 2.
        auto name = names.begin();
        spread.GetLayer(0)->SetName(*name);
        for (++name; name != names.end(); ++name) {
            Kernel::CPtr<CLayer> layer(new CLayer(*name));
            layer->SetSpread(&spread);
            spread.AddLayer(layer.Get());
        }
        return spread;
    }

    // Argument 0 asks for the plain outline. The test of the 3D effects at the end of the file
    // passes 2 instead and there gets a wider box that takes in the extruded sides.
    static CRect Box(const CBaseDo* pObject) { return pObject->GetBoundsRect(0); }
};

// --- every command over undo and redo -------------------------------------------------------

TEST_F(Commands, EachArrangeCommandUndoesAndRedoesToTheSameArchiveForm)
{
    // Three squares of different sizes; the last selected is the reference
    // of the one-click aligns and the key object of Size Objects.
    struct Shapes {
        CBaseDo* a;
        CBaseDo* b;
        CBaseDo* c;
    };
    struct Case {
        const char* what;
        UINT command;
        int selected;  // how many of a, b, c are selected, in that order
        // Left empty where the command opens no dialog; the loop tests it before the call, since
        // calling an empty std::function throws.
        std::function<void()> prepare;
        std::function<void(const Shapes&)> check;
        const wchar_t* undoText;
        // Turns other than quarter turns come back to within a unit, not
        // to the same bytes.
        bool exact { true };
    };
    // The shapes are 20000 x 20000, 40000 x 20000 and 30000 x 60000 and share no edge or centre,
    // so an align to the wrong reference gives a different number. Placed in this order they are a
    // at the back and c at the front; the centre of c is (135000, 60000).
    const CRect ra(10000, 20000, 30000, 40000), rb(50000, 60000, 90000, 80000), rc(120000, 30000, 150000, 90000);
    const Case cases[] = {
        { "flip horizontal mirrors across the middle", ID_ARRANGE_FLIP_HORIZONTAL, 2, {},
          [&](const Shapes& s) {
              // The two selected shapes span 10000..90000 across, so x becomes 100000 - x: a goes
              // from 10000..30000 to 70000..90000 and b from 50000..90000 to 10000..50000. Down
              // they span 20000..80000, so the vertical flip takes a from 20000..40000 to
              // 60000..80000. The half turn applies both mirrors at once.
              EXPECT_EQ(Box(s.a), CRect(70000, 20000, 90000, 40000));
              EXPECT_EQ(Box(s.b), CRect(10000, 60000, 50000, 80000));
          },
          L"Horizontal Flip" },
        { "flip vertical mirrors across the middle", ID_ARRANGE_FLIP_VERTICAL, 2, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a), CRect(10000, 60000, 30000, 80000)); }, L"Vertical Flip" },
        { "a quarter turn about the selection's centre", ID_ARRANGE_ROTATE_90, 1, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a), ra); EXPECT_EQ(s.a->GetRotation(), 9000); }, L"Rotate" },
        { "a half turn", ID_ARRANGE_ROTATE_180, 2, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a), CRect(70000, 60000, 90000, 80000)); }, L"Rotate" },
        { "three quarters", ID_ARRANGE_ROTATE_270, 1, {},
          [&](const Shapes& s) { EXPECT_EQ(s.a->GetRotation(), 27000); }, L"Rotate" },
        { "thirty degrees", ID_ARRANGE_ROTATE_30, 1, {}, [&](const Shapes& s) { EXPECT_EQ(s.a->GetRotation(), 3000); },
          L"Rotate", false },
        { "forty-five degrees", ID_ARRANGE_ROTATE_45, 1, {},
          [&](const Shapes& s) { EXPECT_EQ(s.a->GetRotation(), 4500); }, L"Rotate", false },
        { "sixty degrees", ID_ARRANGE_ROTATE_60, 1, {}, [&](const Shapes& s) { EXPECT_EQ(s.a->GetRotation(), 6000); },
          L"Rotate", false },
        { "custom rotate by 270 degrees", ID_ARRANGE_ROTATE_CUSTOM, 1,
          [] {
              CAnsweredDialog::SetAnswer(IDD_ROTATION, [](CDialog& dialog) {
                  // The field takes degrees, while GetRotation answers in hundredths of a degree,
                  // so 270 typed here is checked as 27000.
                  dialog.SetDlgItemTextW(IDC_ROTATION_ANGLE, L"270");
                  return IDOK;
              });
          },
          [&](const Shapes& s) { EXPECT_EQ(s.a->GetRotation(), 27000); }, L"Rotate" },
        { "align top", ID_ALIGN_TOP, 3, {},
          [&](const Shapes& s) {
              // With three selected, c is the reference, and its top is 30000. The left edge of a
              // is checked too, because an align in one direction must leave the other coordinate
              // as it was.
              EXPECT_EQ(Box(s.a).top, 30000);
              EXPECT_EQ(Box(s.b).top, 30000);
              EXPECT_EQ(Box(s.a).left, ra.left) << "no horizontal move";
          },
          L"Align" },
        { "align bottom", ID_ALIGN_BOTTOM, 3, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a).bottom, 90000); EXPECT_EQ(Box(s.b).bottom, 90000); }, L"Align" },
        { "align left", ID_ALIGN_LEFT, 3, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a).left, 120000); EXPECT_EQ(Box(s.b).left, 120000); }, L"Align" },
        { "align right", ID_ALIGN_RIGHT, 3, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a).right, 150000); EXPECT_EQ(Box(s.b).right, 150000); }, L"Align" },
        { "horizontal centre", ID_ALIGN_HORIZONTAL_CENTRE, 3, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a).CenterPoint().x, 135000); EXPECT_EQ(Box(s.b).CenterPoint().x, 135000); },
          L"Align" },
        { "vertical centre", ID_ALIGN_VERTICAL_CENTRE, 3, {},
          [&](const Shapes& s) { EXPECT_EQ(Box(s.a).CenterPoint().y, 60000); }, L"Align" },
        { "horizontal distribute spaces evenly inside the selection", ID_ALIGN_HORIZONTAL_DISTRIBUTE, 3, {},
          [&](const Shapes& s) {
              // Bounds 10000..150000, widths 20000 + 40000 + 30000: gaps of 25000.
              EXPECT_EQ(Box(s.a).left, 10000);
              // a ends at 30000, and the gap of 25000 puts b at 55000. b then ends at 95000, and
              // another 25000 gives 120000, which is where c already stood: the outermost objects
              // do not move.
              EXPECT_EQ(Box(s.b).left, 55000);
              EXPECT_EQ(Box(s.c).left, 120000);
          },
          L"Align" },
        { "vertical distribute", ID_ALIGN_VERTICAL_DISTRIBUTE, 3, {},
          [&](const Shapes& s) {
              // Sorted by top: a (20000), c (30000), b (60000); bounds 20000..90000,
              // heights 20000 + 60000 + 20000 leave -15000 between.
              EXPECT_EQ(Box(s.a).top, 20000);
              // The gap is negative, so neighbours overlap: a ends at 40000 and c starts at 25000,
              // c ends at 85000 and b starts at 70000. b then ends at 90000, the lower edge of the
              // whole selection.
              EXPECT_EQ(Box(s.c).top, 25000);
              EXPECT_EQ(Box(s.b).top, 70000);
          },
          L"Align" },
        { "Align Objects with right edges and centres", ID_ARRANGE_ALIGN_OBJECTS, 2,
          [] {
              CAnsweredDialog::SetAnswer(IDD_ALIGN_OBJECTS, [](CDialog& dialog) {
                  // CheckRadioButton clears the buttons from the first id to the second and sets
                  // the third, so the dialog's starting choice has no say in the result.
                  dialog.CheckRadioButton(IDC_ALIGN_HNONE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_RIGHT);
                  dialog.CheckRadioButton(IDC_ALIGN_VNONE, IDC_ALIGN_TOP_TO_BOTTOM, IDC_ALIGN_VCENTRE);
                  return IDOK;
              });
          },
          [&](const Shapes& s) {
              // With two selected the reference is b: its right edge is 90000 and its vertical
              // centre 70000, so a leaves its own centre of 30000 for that one.
              EXPECT_EQ(Box(s.a).right, 90000);
              EXPECT_EQ(Box(s.a).CenterPoint().y, 70000);
          },
          L"Align" },
        { "Size Objects gives width and height of the key object", ID_ARRANGE_SIZE_OBJECTS, 3,
          [] {
              CAnsweredDialog::SetAnswer(IDD_SIZE_ITEMS, [](CDialog& dialog) {
                  dialog.CheckDlgButton(IDC_SIZE_HORIZONTAL, BST_CHECKED);
                  dialog.CheckDlgButton(IDC_SIZE_VERTICAL, BST_CHECKED);
                  return IDOK;
              });
          },
          [&](const Shapes& s) {
              // The key object c is 30000 wide and 60000 high. a therefore grows from its corner
              // (10000, 20000) to (40000, 80000), and b from (50000, 60000) to (80000, 120000).
              EXPECT_EQ(Box(s.a), CRect(10000, 20000, 40000, 80000)) << "top-left stays";
              EXPECT_EQ(Box(s.b), CRect(50000, 60000, 80000, 120000));
              EXPECT_EQ(Box(s.c), rc) << "the key object is unchanged";
          },
          L"Size" },
        { "lock position", ID_ARRANGE_LOCK_TOGGLE, 2, {},
          [&](const Shapes& s) {
              EXPECT_TRUE(s.a->HasFlag(CBaseDo::FlagLocked));
              EXPECT_TRUE(s.b->HasFlag(CBaseDo::FlagLocked));
              EXPECT_FALSE(s.c->HasFlag(CBaseDo::FlagLocked));
          },
          L"Lock Object" },
        { "bring to front", ID_ARRANGE_BRING_TO_FRONT, 1, {}, [&](const Shapes& s) { EXPECT_EQ(At(2), s.a); },
          L"Change Ordering Level" },
        { "forward one", ID_ARRANGE_FORWARD_ONE, 1, {}, [&](const Shapes& s) { EXPECT_EQ(At(1), s.a); },
          L"Change Ordering Level" },
        { "group keeps the back-most object's place", ID_ARRANGE_GROUP, 2, {},
          [&](const Shapes& s) {
              // An ASSERT in a check lambda leaves the lambda alone; the loop still goes on to
              // undo and redo for this row. Here it keeps At(0) and At(1) from being read on a
              // layer with too few objects. a and b are now one entry, so c has moved from index 2
              // to 1.
              ASSERT_EQ(Layer()->GetCount(), 2);
              auto* pGroup = dynamic_cast<CGroupDo*>(At(0));
              ASSERT_NE(pGroup, nullptr);
              EXPECT_EQ(pGroup->GetCount(), 2);
              EXPECT_EQ(At(1), s.c);
              EXPECT_EQ(doc->GetSelection().GetCount(), 1);
          },
          L"Group" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has run SetUp once already; running it per row gives the row a fresh
        // document. The object counts and indices in the checks hold only if the shapes and undo
        // steps of the previous row are gone.
        SetUp();
        const Shapes s { Place(ra), Place(rb), Place(rc) };
        CBaseDo* all[] = { s.a, s.b, s.c };
        // Selects a prefix of a, b, c, so the last one in it is the reference: c for a count of 3,
        // b for 2, a itself for 1.
        CBaseDoVector selected(all, all + c.selected);
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
        if (c.prepare)
            c.prepare();
        // Read after the selection has settled and the dialog answer is queued, so whatever
        // differs later comes from the command itself.
        const std::string before = ArchiveForm();
        const std::vector<CRect> boxesBefore = Boxes();
        Command(c.command);
        // Drops the queued answer, so a dialog that opens unexpectedly in a later row is not
        // closed with the answer meant for this one.
        ClearAnswers();
        const std::string after = ArchiveForm();
        const std::vector<CRect> boxesAfter = Boxes();
        // Without this a command that did nothing would have equal forms before and after, and the
        // undo and redo comparisons would pass without testing anything.
        EXPECT_NE(after, before) << "the command changed nothing";
        c.check(s);
        EXPECT_EQ(UndoText(), CString(c.undoText));
        Command(ID_EDIT_UNDO);
        if (c.exact)
            EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        else
            EXPECT_TRUE(Near(Boxes(), boxesBefore)) << "undo";
        // Holds for the inexact turns too: their boxes may come back one unit off, but the angle
        // must return to exactly 0.
        EXPECT_EQ(s.a->GetRotation(), 0) << "undo";
        Command(ID_EDIT_REDO);
        if (c.exact)
            EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
        else
            EXPECT_TRUE(Near(Boxes(), boxesAfter)) << "redo";
    }
}

// Follows one selection through its whole life: handed over in a scrambled order with repeats,
// extended, sorted by stacking, deleted, and brought back twice by undo. Comparisons are by object
// pointer, so equal-looking copies in place of the originals would fail.
TEST_F(Commands, ManySelectedObjectsStayUniqueSortByStackingAndComeBackInOrderAfterDelete)
{
    CSpread& spread = UseLayers({ L"Bottom", L"Top" });
    auto contents = [](const CLayer* pLayer) {
        std::vector<const CBaseDo*> objects;
        for (int i = 0; i < pLayer->GetCount(); ++i)
            objects.push_back(pLayer->GetItem(i));
        return objects;
    };
    std::vector<CBaseDo*> placed[2];
    for (int layer : { 0, 1 }) {
        spread.SetCurrentLayer(layer);
        for (int i = 0; i < 30; ++i)
            placed[layer].push_back(Place(CRect(i * 1000, layer * 1000, i * 1000 + 500, layer * 1000 + 500)));
    }
    const auto bottom = contents(spread.GetLayer(0)), top = contents(spread.GetLayer(1));

    // Handed over top layer first, back to front, every object of the
    // bottom layer twice: each is selected once, the last handed over is key.
    CBaseDoVector handed;
    // Counts down over the odd indices 29, 27 ... 1, which gives 15 objects of the top layer, the
    // front-most first.
    for (int i = 29; i >= 0; i -= 2)
        handed.emplace_back(placed[1][i]);
    // The first pass steps by 3 and hands over 10 objects, the second steps by 4 and hands over 8.
    // Objects 0, 12 and 24 are in both, so 15 different ones remain. The second pass ends at 28,
    // which is why that object is expected as the key.
    for (int twice : { 0, 1 })
        for (int i = 0; i < 30; i += 3 + twice)
            handed.emplace_back(placed[0][i]);
    view->SetSelection(handed, 0, true);
    CSelection& selection = *view->GetSelection();
    const int unique = 15 + 15;  // every other top object; every third and every fourth bottom one
    ASSERT_EQ(selection.GetCount(), unique);
    EXPECT_EQ(selection.GetKeyObject(), placed[0][28]);
    // With the last argument false the objects are added to the selection instead of replacing it.
    // Object 29 has an odd index and is selected already, object 0 is new, so the count rises from
    // 30 to 31.
    view->SetSelection({ CBaseDoPtr(placed[1][29]), CBaseDoPtr(placed[1][0]) }, 0, false);
    ASSERT_EQ(selection.GetCount(), unique + 1) << "only the object not yet selected is added";

    selection.Sort(CSelection::SortStacking);
    // The expected order is built by walking the layers from the bottom and each one from the
    // back, without using the sort under test.
    std::vector<const CBaseDo*> expected;
    for (int layer : { 0, 1 })
        for (const CBaseDo* pObject : contents(spread.GetLayer(layer)))
            if (std::any_of(selection.GetObjects().begin(), selection.GetObjects().end(),
                            [&](const CBaseDoPtr& o) { return o.Get() == pObject; }))
                expected.push_back(pObject);
    std::vector<const CBaseDo*> sorted;
    for (const CBaseDoPtr& object : selection.GetObjects())
        sorted.push_back(object.Get());
    EXPECT_EQ(sorted, expected) << "bottom layer first, each layer back to front";

    // The boxes and the answers over the objects known, as a redraw asks
    // for them: the undo gives back those a fresh selection works out.
    selection.GetBox(true);
    selection.GetAgreedSelectTool();
    // Copies the given selection, marks the copy dirty and puts the same questions to both. The
    // box is asked for before either side recalculates its bounds, so the given selection has to
    // answer from what the undo left in it.
    const auto sameAsFresh = [](CSelection& given, int round) {
        CSelection fresh(given);
        fresh.SetDirty();
        EXPECT_EQ(given.GetBox(true), fresh.GetBox(true)) << "round " << round;
        given.RecalcBounds();
        fresh.RecalcBounds();
        EXPECT_EQ(given.GetBounds(), fresh.GetBounds()) << "round " << round;
        EXPECT_EQ(given.GetDisplayBounds(), fresh.GetDisplayBounds()) << "round " << round;
        EXPECT_EQ(given.GetTextObjects(), fresh.GetTextObjects()) << "round " << round;
        EXPECT_EQ(given.GetAgreedSelectTool(), fresh.GetAgreedSelectTool()) << "round " << round;
    };
    ASSERT_TRUE(doc->GetCmdStack().AddDo(Kernel::CPtr<QCCmd>(new CCmdDelete), &selection));
    // 60 objects were placed and 31 are deleted, so 29 stay over both layers.
    EXPECT_EQ(spread.GetLayer(0)->GetCount() + spread.GetLayer(1)->GetCount(), 60 - (unique + 1));
    for (int layer : { 0, 1 }) {
        std::vector<const CBaseDo*> kept;
        for (const CBaseDo* pObject : layer == 0 ? bottom : top)
            if (std::find(expected.begin(), expected.end(), pObject) == expected.end())
                kept.push_back(pObject);
        EXPECT_EQ(contents(spread.GetLayer(layer)), kept) << "what stays keeps its order, layer " << layer;
    }
    // The first round undoes and then redoes; the second undoes again, which shows that a redo
    // leaves the command able to give everything back once more. The test ends in the undone
    // state.
    for (int round = 0; round < 2; ++round) {
        doc->GetCmdStack().Undo();
        PumpMessages(theApp);
        EXPECT_EQ(contents(spread.GetLayer(0)), bottom) << "round " << round;
        EXPECT_EQ(contents(spread.GetLayer(1)), top) << "round " << round;
        // Object 5 has an odd index and so was among the deleted ones; its parent must be the
        // layer again, not merely its place in the list.
        EXPECT_EQ(spread.GetLayer(1)->GetItem(5)->GetParent(), spread.GetLayer(1));
        std::vector<const CBaseDo*> reselected;
        for (const CBaseDoPtr& object : view->GetSelection()->GetObjects())
            reselected.push_back(object.Get());
        EXPECT_EQ(reselected, expected) << "the deleted objects are selected again, in stacking order";
        sameAsFresh(*view->GetSelection(), round);
        if (round == 0) {
            doc->GetCmdStack().Redo();
            PumpMessages(theApp);
            EXPECT_EQ(spread.GetLayer(0)->GetCount() + spread.GetLayer(1)->GetCount(), 60 - (unique + 1));
        }
    }
}

// Deletes whole objects, whole groups and single group members in one command, handed over in
// reverse stacking order, and compares the complete set of lists after the delete, the undo and
// the redo. Handing them over out of order matters: putting objects back at remembered indices
// goes wrong if they are not replayed in the right sequence.
TEST_F(Commands, AScatteredDeleteAcrossLayersAndGroupsUndoesToTheStackItTook)
{
    // Three layers of 600 objects each, every seventh a group of three.
    CSpread& spread = UseLayers({ L"Bottom", L"Middle", L"Top" });
    std::vector<CBaseDo*> groups;
    std::vector<CBaseDo*> topLevel;
    for (int layer = 0; layer < 3; ++layer) {
        spread.SetCurrentLayer(layer);
        for (int i = 0; i < 600; ++i) {
            // Lays the objects on a grid of 40 columns and 15 rows with 500-unit squares every 700
            // units. The layers are shifted down by 300 from one another, so they overlap without
            // coinciding.
            const CRect box((i % 40) * 700, (i / 40) * 700 + layer * 300, (i % 40) * 700 + 500,
                            (i / 40) * 700 + layer * 300 + 500);
            // Indices 3, 10, 17 ... 598 become groups: 86 in a layer and 258 over the three.
            // topLevel receives single objects and groups alike and so holds 1800 entries in
            // stacking order.
            if (i % 7 != 3) {
                topLevel.push_back(Place(box, RGB(i % 256, layer * 80, 0)));
                continue;
            }
            CBaseDoVector children;
            for (int c = 0; c < 3; ++c) {
                Q2DCurve curve;
                curve.AddRect(CRect(box.left + c * 100, box.top, box.left + c * 100 + 80, box.bottom));
                Kernel::CPtr<CPolyCurveDo> child(new CPolyCurveDo(curve));
                child->SetFill(QuarnGDI::CFillSolid(RGB(0, c * 100, i % 256)), false, true);
                children.emplace_back(child.Get());
            }
            Kernel::CPtr<CGroupDo> group(new CGroupDo(children, 0));
            spread.AddObject(group.Get());
            groups.push_back(group.Get());
            topLevel.push_back(group.Get());
        }
    }
    using Stack = std::vector<std::vector<const CBaseDo*>>;
    // Takes a snapshot of pointers: three lists for the layers, then one list of members per
    // group, 261 in all. The groups are read even after the delete has taken some of them off
    // their layer, so they must stay alive while they are out of the document.
    auto stack = [&]() {
        Stack lists;
        for (int layer = 0; layer < 3; ++layer) {
            lists.emplace_back();
            for (int i = 0; i < spread.GetLayer(layer)->GetCount(); ++i)
                lists.back().push_back(spread.GetLayer(layer)->GetItem(i));
        }
        for (CBaseDo* pGroup : groups) {
            lists.emplace_back();
            for (int i = 0; i < pGroup->GetContainer()->GetCount(); ++i)
                lists.back().push_back(pGroup->GetContainer()->GetItem(i));
        }
        return lists;
    };
    const Stack before = stack();
    const std::string formBefore = ArchiveForm();

    // Scattered and handed over top first: every third object of the
    // layers (groups among them), and from every other group left in place
    // its first or its middle member.
    CBaseDoVector handed;
    // The index is tested before it is lowered, so the body sees size - 1 down to 0 and the
    // unsigned counter does not run below zero inside it. Of the 1800 entries, those at multiples
    // of 3 are taken: 600.
    for (size_t i = topLevel.size(); i-- > 0;)
        if (i % 3 == 0)
            handed.emplace_back(topLevel[i]);
    for (size_t g = 0; g < groups.size(); g += 2) {
        const bool groupTaken = std::any_of(handed.begin(), handed.end(),
                                            [&](const CBaseDoPtr& o) { return o.Get() == groups[g]; });
        // A member is handed over just where its group is not, so no object is in the list both by
        // itself and through its parent. The member index alternates with g: group 2 gives member
        // 1, group 4 gives member 0, and group 0 is skipped because it is taken whole.
        if (!groupTaken)
            handed.emplace_back(groups[g]->GetContainer()->GetItem(static_cast<int>(g / 2 % 2)));
    }
    view->SetSelection(handed, 0, true);
    CSelection& selection = *view->GetSelection();
    // Equal counts show that the list held no object twice; the undo check further down relies on
    // the same number.
    ASSERT_EQ(selection.GetCount(), static_cast<int>(handed.size()));

    ASSERT_TRUE(doc->GetCmdStack().AddDo(Kernel::CPtr<QCCmd>(new CCmdDelete), &selection));
    PumpMessages(theApp);
    // Works out the result from the earlier snapshot by erasing the handed objects. A group
    // deleted as a whole keeps its own list in full, since its members were not handed over
    // themselves.
    Stack expectedAfter = before;
    for (auto& list : expectedAfter)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const CBaseDo* pObject) {
                                      return std::any_of(handed.begin(), handed.end(),
                                                         [&](const CBaseDoPtr& o) { return o.Get() == pObject; });
                                  }),
                   list.end());
    const Stack after = stack();
    EXPECT_EQ(after, expectedAfter) << "what stays keeps its order, in the layers and in the groups";
    const std::string formAfter = ArchiveForm();

    for (int round = 0; round < 2; ++round) {
        doc->GetCmdStack().Undo();
        PumpMessages(theApp);
        EXPECT_EQ(stack(), before) << "every object back in its layer or group at its place, round " << round;
        EXPECT_TRUE(SameForm(ArchiveForm(), formBefore)) << "round " << round;
        EXPECT_EQ(view->GetSelection()->GetCount(), static_cast<int>(handed.size())) << "round " << round;
        EXPECT_TRUE(std::all_of(topLevel.begin(), topLevel.end(),
                                [&](const CBaseDo* pObject) { return spread.GetLayerIndexOfObject(pObject) >= 0; }))
            << "each object's parent is its layer again, round " << round;
        if (round == 0) {
            doc->GetCmdStack().Redo();
            PumpMessages(theApp);
            EXPECT_EQ(stack(), after) << "redo";
            EXPECT_TRUE(SameForm(ArchiveForm(), formAfter)) << "redo";
        }
    }
}

// Runs two selections side by side, one toggled in a single call and one changed object by object
// with Add and RemoveAt, and expects the same objects, key object and spread after each of 40
// rounds. State carries over from round to round, so later rounds start from selections of many
// shapes.
TEST_F(Commands, ToggledObjectsLeaveOrJoinTheSelectionAsOneByOneWithTheSameKey)
{
    std::vector<CBaseDo*> placed;
    for (int i = 0; i < 24; ++i)
        placed.push_back(Place(CRect(i * 1000, 0, i * 1000 + 500, 500)));
    CSelection toggled(doc), oneByOne(doc);
    // The fixed seed makes the run repeatable: a failing round fails again with the same objects.
    unsigned seed = 7;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Each object listed at most once, in a scrambled order; some rounds
        // empty the selection.
        CBaseDoVector listed;
        for (int i = 0; i < 24; ++i) {
            seed = seed * 1103515245u + 12345u;
            // 7 and 24 share no factor, so i * 7 + round visits each of the 24 objects once per
            // round. Round 0 goes 0, 7, 14, 21, 4 and so on; later rounds start further along.
            const CBaseDo* pObject = placed[(i * 7 + round) % 24];
            // Rounds 8, 17, 26 and 35 list exactly what is selected, so toggling empties both
            // selections. In the others about one object in three is taken, by the upper bits of
            // the generator. The list is complete before oneByOne is changed below, which these
            // rounds depend on.
            const bool take = round % 9 == 8 ? oneByOne.IndexOf(pObject) >= 0 : (seed >> 16) % 3 == 0;
            if (take)
                listed.emplace_back(const_cast<CBaseDo*>(pObject));
        }
        for (const CBaseDoPtr& object : listed) {
            // The condition covers both comparisons before the question mark: an empty selection
            // or one on spread 0 is searched, any other gives -1 and leads to Add. The count is
            // tested first, since the spread of an empty selection has no bearing on whether the
            // object is in it.
            const int index = oneByOne.GetCount() == 0 || oneByOne.GetSpreadIndex() == 0 ? oneByOne.IndexOf(object.Get()) : -1;
            if (index >= 0)
                oneByOne.RemoveAt(index);
            else
                oneByOne.Add(object.Get(), 0);
        }
        toggled.ToggleObjects(listed, 0);
        EXPECT_TRUE(toggled.IsSameAs(oneByOne));
        EXPECT_EQ(toggled.GetKeyObject(), oneByOne.GetKeyObject());
        EXPECT_EQ(toggled.GetSpreadIndex(), oneByOne.GetSpreadIndex());
    }
}

// Builds the expected order with a plain list model that takes one object out and puts it in
// again, then lets the target order the whole selection in one go. What matters are the
// neighbouring objects and those already at an end, where moving one changes where the next one
// starts.
TEST_F(Commands, ArrangeCommandsOnManyObjectsGiveWhatMovingThemOneByOneGives)
{
    // Runs of neighbours, both ends of the layer and lone objects selected,
    // over two layers; each order against moving the objects one at a time.
    // (The menu offers these for one object; the target takes any number.)
    struct Case {
        int mode;
        bool backwards;
        int step;  // 0: to an end
    };
    const Case cases[] = {
        { CDepthCt::BringToFront, false, 0 },
        { CDepthCt::SendToBack, true, 0 },
        { CDepthCt::ForwardOne, false, 1 },
        { CDepthCt::BackOne, true, -1 },
    };
    // The lower layer has a pair at the back, a run of three in the middle and the front-most
    // object; the upper layer has a pair and a single one. The two layers are reordered
    // independently of each other.
    const std::vector<int> chosen[2] = { { 0, 1, 5, 6, 7, 11 }, { 2, 3, 9 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        CSpread& spread = UseLayers({ L"Bottom", L"Top" });
        std::vector<CBaseDo*> placed[2];
        for (int layer : { 0, 1 }) {
            spread.SetCurrentLayer(layer);
            for (int i = 0; i < 12; ++i)
                placed[layer].push_back(Place(CRect(i * 1000, 0, i * 1000 + 500, 500)));
        }
        std::vector<CBaseDo*> expected[2] = { placed[0], placed[1] };
        CBaseDoVector selected;
        for (int layer : { 0, 1 }) {
            std::vector<CBaseDo*> mine;
            for (int i : chosen[layer])
                mine.push_back(placed[layer][i]);
            std::vector<CBaseDo*>& list = expected[layer];
            for (size_t n = 0; n < mine.size(); ++n) {
                // Forward modes take the objects from the back up, backward modes from the front
                // down. For bring to front this keeps their relative order: 0, 1, 5, 6, 7, 11 end
                // up at the front in that same sequence.
                CBaseDo* pObject = mine[c.backwards ? mine.size() - 1 - n : n];
                const int from = static_cast<int>(std::find(list.begin(), list.end(), pObject) - list.begin());
                const int last = static_cast<int>(list.size()) - 1;
                // The step is clamped to the ends, so object 11 stays where it is on forward one.
                // Moving 5, 6 and 7 in turn first swaps 5 with 6, then 6 with 5 again, and at last
                // 7 with 8, which leaves 5, 6, 8, 7.
                const int to = c.step == 0 ? (c.backwards ? 0 : last) : std::clamp(from + c.step, 0, last);
                list.erase(list.begin() + from);
                list.insert(list.begin() + to, pObject);
            }
            for (CBaseDo* pObject : mine)
                selected.emplace_back(pObject);
        }
        view->SetSelection(selected, 0, true);
        const std::string before = ArchiveForm();
        CDepthCt target;
        // The target is made by hand and not by the view, so it has to be given its document and
        // view before Order can act on the selection.
        target.Bind(doc, view);
        target.Order(c.mode);
        PumpMessages(theApp);
        for (int layer : { 0, 1 })
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(spread.GetLayer(layer)->GetItem(i), expected[layer][i]) << "layer " << layer << " at " << i;
        doc->GetCmdStack().Undo();
        PumpMessages(theApp);
        EXPECT_EQ(ArchiveForm(), before);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(spread.GetLayer(1)->GetItem(i), placed[1][i]);
    }
}

// Covers the commands that need their own starting point: an object at the front for the two
// backward moves, or an existing group for the two ways of ungrouping.
TEST_F(Commands, SendToBackAndBackOneAndUngroupRestoreTheirForms)
{
    struct Case {
        const char* what;
        UINT command;
        bool group;
        const wchar_t* undoText;
    };
    const Case cases[] = {
        { "send to back", ID_ARRANGE_SEND_TO_BACK, false, L"Change Ordering Level" },
        { "back one", ID_ARRANGE_BACK_ONE, false, L"Change Ordering Level" },
        { "ungroup", ID_ARRANGE_UNGROUP, true, L"Ungroup" },
        { "the group toggle ungroups a group", ID_ARRANGE_GROUP_TOGGLE, true, L"Ungroup" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
        CBaseDo* b = Place(CRect(20000, 0, 30000, 10000));
        CBaseDo* d = Place(CRect(40000, 0, 50000, 10000));
        if (c.group) {
            Select({ a, b });
            Command(ID_ARRANGE_GROUP);
            ASSERT_EQ(Layer()->GetCount(), 2);
            // Forgets the grouping that served as preparation, so the undo name and the undo step
            // checked below belong to the command of the row.
            doc->ClearCmdStack();
        } else {
            Select({ d });
        }
        const std::string before = ArchiveForm();
        Command(c.command);
        const std::string after = ArchiveForm();
        ASSERT_NE(after, before);
        if (c.group) {
            // The children take the group's place in their order, selected.
            ASSERT_EQ(Layer()->GetCount(), 3);
            EXPECT_EQ(Box(At(0)), CRect(0, 0, 10000, 10000));
            EXPECT_EQ(Box(At(1)), CRect(20000, 0, 30000, 10000));
            EXPECT_EQ(At(2), d);
            EXPECT_EQ(doc->GetSelection().GetCount(), 2);
        } else {
            // d starts at index 2 of three objects: send to back takes it to 0, back one to 1.
            EXPECT_EQ(Layer()->IndexOf(d), c.command == ID_ARRANGE_SEND_TO_BACK ? 0 : 1);
        }
        EXPECT_EQ(UndoText(), CString(c.undoText));
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after));
    }
}

// Gives command objects straight to DoCmd, which reaches variants that need arguments, such as the
// edge a shear keeps or the number of an envelope style. A row may first put its target into a
// group or a wrapper; that preparation is done and forgotten before the form before the command is
// read.
TEST_F(Commands, CommandsHandedToTheDocumentUndoToTheSameForm)
{
    // What the target is before the command: itself, or wrapped first.
    enum Wrap { Plain, Enveloped, HandShaped, InPerspective };
    struct Case {
        const char* what;
        bool inGroup;
        // A factory and not a finished command, so the command is created after the row has its
        // document and selection. The loop takes the returned pointer into a CPtr at once.
        std::function<QCCmd*()> make;
        std::function<void(CBaseDo* pTarget, CBaseDo* pGroup)> check;
        const wchar_t* undoText;
        Wrap wrap { Plain };
    };
    const auto top = [&]() { return At(Layer()->GetCount() - 1); };
    // The target covers 20000..30000 by 0..10000. Doubling it about (30000, 10000) gives
    // 10000..30000 by -10000..10000. A shear moves the edge opposite the kept one by factor times
    // size: 2.0 along x with the top kept moves the bottom by 20000, so the box becomes
    // 20000..50000 wide; -2.0 along y with the right kept lowers the left edge by 20000.
    const Case cases[] = {
        { "delete a top-level object from the middle of the layer", false, [] { return new CCmdDelete; },
          [&](CBaseDo* pTarget, CBaseDo*) {
              EXPECT_EQ(Layer()->GetCount(), 2);
              EXPECT_LT(Layer()->IndexOf(pTarget), 0);
          },
          L"Clear" },
        { "delete the last object of a group", true, [] { return new CCmdDelete; },
          [&](CBaseDo*, CBaseDo* pGroup) { EXPECT_EQ(pGroup->GetContainer()->GetCount(), 1); }, L"Clear" },
        { "scale by two about the bottom right corner", false,
          [] { return new CCmdScale(Q2DLtScale(2.0, 2.0), 0); },
          [&](CBaseDo* pTarget, CBaseDo*) { EXPECT_EQ(Box(pTarget), CRect(10000, -10000, 30000, 10000)); }, L"Resize" },
        { "shear along x keeping the bottom edge", false, [] { return new CCmdShear(1.0, 0); },
          [&](CBaseDo* pTarget, CBaseDo*) { EXPECT_EQ(Box(pTarget), CRect(10000, 0, 30000, 10000)); }, L"Shear" },
        { "shear along y keeping the right edge", false, [] { return new CCmdShear(-2.0, 1); },
          [&](CBaseDo* pTarget, CBaseDo*) { EXPECT_EQ(Box(pTarget), CRect(20000, 0, 30000, 30000)); }, L"Shear" },
        { "shear along y keeping the left edge", false, [] { return new CCmdShear(1.0, 2); },
          [&](CBaseDo* pTarget, CBaseDo*) { EXPECT_EQ(Box(pTarget), CRect(20000, 0, 30000, 20000)); }, L"Shear" },
        { "shear along x keeping the top edge", false, [] { return new CCmdShear(2.0, 3); },
          [&](CBaseDo* pTarget, CBaseDo*) { EXPECT_EQ(Box(pTarget), CRect(20000, 0, 50000, 10000)); }, L"Shear" },
        { "a general transform", false,
          [] { return new CCmdTransform(Q2DLtGeneral(Q2DLtTranslate(5000, -3000)), IDS_CMD_ALIGN); },
          [&](CBaseDo* pTarget, CBaseDo*) { EXPECT_EQ(Box(pTarget), CRect(25000, -3000, 35000, 7000)); }, L"Align" },
        { "wrap into the arch envelope on top of the layer", false, [] { return new CCmdEnvelope(1, 0); },
          [&](CBaseDo* pTarget, CBaseDo*) {
              // The object now lies inside the envelope, so the layer no longer finds it directly,
              // and the wrapper is looked up at the front of the layer instead.
              EXPECT_LT(Layer()->IndexOf(pTarget), 0);
              auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(top());
              ASSERT_NE(pEnvelope, nullptr);
              EXPECT_EQ(pEnvelope->GetStyleIndex(), 0);
              EXPECT_EQ(pEnvelope->GetCount(), 1);
              EXPECT_LT(Box(pEnvelope).top, 0) << "the arch rises above the object";
          },
          L"Envelope" },
        { "wrap into a perspective preset", false, [] { return new CCmdPerspective(1, 3); },
          [&](CBaseDo*, CBaseDo*) {
              auto* pRotate = dynamic_cast<CRotate3dDo*>(top());
              ASSERT_NE(pRotate, nullptr);
              EXPECT_EQ(pRotate->GetPreset(), 3);
          },
          L"Perspective" },
        { "another envelope style", false, [] { return new CCmdEnvelope(3, 13); },
          [&](CBaseDo*, CBaseDo*) { EXPECT_EQ(dynamic_cast<CEnvelopeDo*>(top())->GetStyleIndex(), 13); }, L"Envelope",
          Enveloped },
        { "a style over a hand-shaped envelope, whose shape undo gives back", false,
          [] { return new CCmdEnvelope(3, 2); },
          [&](CBaseDo*, CBaseDo*) { EXPECT_EQ(dynamic_cast<CEnvelopeDo*>(top())->GetStyleIndex(), 2); }, L"Envelope",
          HandShaped },
        { "remove an envelope", false, [] { return new CCmdEnvelope(2, 0); },
          [&](CBaseDo*, CBaseDo*) {
              // The cast shows that a plain curve is at the front again with no wrapper round it,
              // and the box that the envelope left no distortion behind.
              EXPECT_NE(dynamic_cast<CPolyCurveDo*>(top()), nullptr);
              EXPECT_EQ(Box(top()), CRect(20000, 0, 30000, 10000));
          },
          L"Remove Envelope", Enveloped },
        { "another perspective preset", false, [] { return new CCmdPerspective(3, 5); },
          [&](CBaseDo*, CBaseDo*) { EXPECT_EQ(dynamic_cast<CRotate3dDo*>(top())->GetPreset(), 5); }, L"Perspective",
          InPerspective },
        { "remove a perspective", false, [] { return new CCmdPerspective(2, 0); },
          [&](CBaseDo*, CBaseDo*) { EXPECT_NE(dynamic_cast<CPolyCurveDo*>(top()), nullptr); }, L"Perspective",
          InPerspective },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Place(CRect(0, 0, 10000, 10000));
        CBaseDo* pTarget = Place(CRect(20000, 0, 30000, 10000));
        CBaseDo* pLast = Place(CRect(40000, 0, 50000, 10000));
        CBaseDo* pGroup = nullptr;
        if (c.inGroup) {
            Select({ pTarget, pLast });
            Command(ID_ARRANGE_GROUP);
            pGroup = doc->GetSelection().GetItem(0);
            ASSERT_NE(pGroup->GetContainer(), nullptr);
            // Item 1 is the front member of the new group, so the delete row removes the last of
            // two. The variable is pointed at it because the selection made next has to hold the
            // member, not the group.
            pTarget = pGroup->GetContainer()->GetAt(1);
            doc->ClearCmdStack();
        }
        Select({ pTarget });
        if (c.wrap != Plain) {
            if (c.wrap == InPerspective)
                doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdPerspective(1, 2)));
            else
                doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdEnvelope(1, 0)));
            PumpMessages(theApp);
            // After the wrapping the selection holds the wrapper, and that is what the envelope
            // and perspective rows change or remove; the curve inside is no longer the target.
            pTarget = doc->GetSelection().GetItem(0);
            if (c.wrap == HandShaped) {
                auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(pTarget);
                // The shape is changed between BeginCurveEdit and EndCurveEdit. Moving one point
                // by hand takes the envelope off style 0: the assertion below expects style index
                // 1 before the row's command lays another style over it.
                Q2DPolyCurve* pShape = pEnvelope->BeginCurveEdit();
                pShape->GetAt(0)->SetPoint(0, CPoint(15000, -4000));
                pEnvelope->EndCurveEdit();
                ASSERT_EQ(pEnvelope->GetStyleIndex(), 1);
            }
            // Forgets the wrapping, so that one undo must return to the wrapped state and not to
            // the bare object.
            doc->ClearCmdStack();
            ASSERT_EQ(doc->GetSelection().GetCount(), 1);
        }
        const std::string before = ArchiveForm();
        doc->DoCmd(Kernel::CPtr<QCCmd>(c.make()));
        PumpMessages(theApp);
        const std::string after = ArchiveForm();
        EXPECT_NE(after, before);
        c.check(pTarget, pGroup);
        EXPECT_EQ(UndoText(), CString(c.undoText));
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
}

// First tries commands that must be refused without a trace, then wraps two objects that are not
// neighbours and follows the container by pointer through undo and redo.
TEST_F(Commands, EnvelopeCommandsRefuseWhatTheyCannotTakeAndRedoWrapsIntoTheSameContainer)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    CBaseDo* b = Place(CRect(20000, 0, 30000, 10000));
    CBaseDo* d = Place(CRect(40000, 0, 50000, 10000));
    Select({ a, b });
    Command(ID_ARRANGE_GROUP);
    CBaseDo* pGroup = doc->GetSelection().GetItem(0);
    CBaseDo* pInGroup = pGroup->GetContainer()->GetAt(0);
    doc->ClearCmdStack();
    struct Case {
        const char* what;
        std::vector<CBaseDo*> selected;
        std::function<QCCmd*()> make;
    };
    // The two counts stand for the first index past the end, since styles and presets are numbered
    // from 0. The other rows break a condition on the selection: too many objects, the wrong kind,
    // an object that is not directly on the layer, or none at all.
    const Case refused[] = {
        { "removing with two objects selected", { pGroup, d }, [] { return new CCmdEnvelope(2, 0); } },
        { "a style change without an envelope", { d }, [] { return new CCmdEnvelope(3, 4); } },
        { "a style past the last", { d }, [] { return new CCmdEnvelope(1, Q2DEnvelopeStyles::StyleCount); } },
        { "a perspective preset past the last", { d }, [] { return new CCmdPerspective(1, CRotate3dDo::PresetCount); } },
        { "wrapping an object that lies inside a group", { pInGroup }, [] { return new CCmdEnvelope(1, 0); } },
        { "an empty selection", {}, [] { return new CCmdPerspective(1, 1); } },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CBaseDoVector selected(c.selected.begin(), c.selected.end());
        // The selection is set on the document itself. The history was cleared before the loop and
        // no row may add to it, so a single recorded command would also fail the rows after it.
        doc->GetSelection().SetObjects(selected, 0);
        const std::string before = ArchiveForm();
        doc->DoCmd(Kernel::CPtr<QCCmd>(c.make()));
        EXPECT_EQ(ArchiveForm(), before);
        EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
    }

    // The group at the back and d at the front, with another object between
    // them: each comes back to its own place.
    CBaseDo* pBetween = Place(CRect(60000, 0, 70000, 10000));
    // Gives the stack group, pBetween, d. The objects are then selected front one first, so
    // neither their order in the selection nor their being neighbours can be what restores their
    // places.
    Layer()->MoveObject(pBetween, 1);
    Select({ d, pGroup });
    const std::string before = ArchiveForm();
    doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdEnvelope(1, 5)));
    PumpMessages(theApp);
    CBaseDo* pEnvelope = doc->GetSelection().GetItem(0);
    ASSERT_EQ(Layer()->GetCount(), 2);
    EXPECT_EQ(At(0), pBetween);
    // Both wrapped objects leave the layer and the envelope takes the front, so pBetween drops to
    // index 0. Undo has to split them again to indices 0 and 2 around it.
    EXPECT_EQ(At(1), pEnvelope);
    EXPECT_EQ(pEnvelope->GetContainer()->GetCount(), 2);
    const std::string after = ArchiveForm();
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    EXPECT_EQ(At(0), pGroup);
    EXPECT_EQ(At(2), d);
    EXPECT_EQ(doc->GetSelection().GetCount(), 2);
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
    EXPECT_EQ(At(1), pEnvelope) << "the same container";
    EXPECT_EQ(doc->GetSelection().GetItem(0), pEnvelope);
}

// Starts from one object made of three separate squares. Break apart leaves three objects, while
// group breaks the object up and puts the parts into one group, so a single curve with several
// parts can be grouped at all.
TEST_F(Commands, BreakApartMakesAnObjectOfEachSubCurveAndGroupBreaksFirst)
{
    struct Case {
        const char* what;
        UINT command;
        int objects;  // on the layer afterwards
        const wchar_t* undoText;
    };
    const Case cases[] = {
        { "break apart", ID_ARRANGE_BREAK_APART, 3, L"Break Apart" },
        { "group of one curve of three sub-curves groups its parts", ID_ARRANGE_GROUP, 1, L"Break Apart" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Q2DPolyCurve curves;
        for (int i = 0; i < 3; ++i)
            curves.AddRect(CRect(i * 20000, 0, i * 20000 + 10000, 10000));
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curves));
        object->SetFill(QuarnGDI::CFillSolid(RGB(200, 120, 0)), false, true);
        doc->GetSpread(0)->AddObject(object.Get());
        object->GetRotationCentre();
        Select({ object.Get() });
        // A curve with several parts is not a group: ungroup is not offered for it, but break
        // apart is.
        EXPECT_FALSE(Enabled(ID_ARRANGE_UNGROUP));
        EXPECT_TRUE(Enabled(ID_ARRANGE_BREAK_APART));
        const std::string before = ArchiveForm();
        Command(c.command);
        const std::string after = ArchiveForm();
        ASSERT_EQ(Layer()->GetCount(), c.objects);
        if (c.objects == 3) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Box(At(i)), CRect(i * 20000, 0, i * 20000 + 10000, 10000));
            EXPECT_EQ(doc->GetSelection().GetCount(), 3);
        } else {
            auto* pGroup = dynamic_cast<CGroupDo*>(At(0));
            ASSERT_NE(pGroup, nullptr);
            EXPECT_EQ(pGroup->GetCount(), 3);
        }
        // Breaking first and grouping are one step, named by its first part.
        EXPECT_EQ(UndoText(), CString(c.undoText));
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        // After a single undo nothing is left to undo, which proves that breaking and grouping
        // were recorded together.
        EXPECT_FALSE(doc->GetCmdStack().CanUndo());
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
}

TEST_F(Commands, DistributingAcrossTheWholeCoordinateRangeDoesNotOverflow)
{
    // The reference is four thousand million units wide: its width and the
    // sum of the objects' widths do not fit 32 bits.
    CBaseDo* a = Place(CRect(-2000000000, 0, -1999000000, 1000));
    CBaseDo* b = Place(CRect(-1000, 0, 1000000, 1000));
    CBaseDo* c = Place(CRect(1999000000, 0, 2000000000, 1000));
    // Each coordinate fits in 32 bits by itself; the trouble lies in the distance from the left
    // edge of a to the right edge of c, 4000000000, which is beyond 2147483647.
    Select({ a, b, c });
    Command(ID_ALIGN_HORIZONTAL_DISTRIBUTE);
    // Gap: (4000000000 - 1000000 - 1001000 - 1000000) / 2 = 1998499500.
    EXPECT_EQ(Box(a).left, -2000000000);
    // a ends at -1999000000, so b starts at -500500 and ends at 500500; adding the gap again gives
    // 1999000000, exactly where c already starts. A sum cut to 32 bits would put b somewhere else.
    EXPECT_EQ(Box(b).left, -1999000000 + 1998499500);
    EXPECT_EQ(Box(c).right, 2000000000);
}

// Each row first turns or shears an upright object and then takes that off with one command. The
// object must stand upright afterwards, the command must see nothing left to do, and undo must
// bring the slant back, to the byte for a quarter turn and to within a unit otherwise.
TEST_F(Commands, UnrotateTakesRotationAndShearOffAndUndoesExactlyOnQuarterTurns)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool exact;
    };
    const Case cases[] = {
        { "a quarter turn", [&] { Command(ID_ARRANGE_ROTATE_90); }, true },
        { "thirty degrees", [&] { Command(ID_ARRANGE_ROTATE_30); }, false },
        { "a shear", [&] { doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShear(0.5, 0))); }, false },
        { "a turn and a shear", [&] {
              Command(ID_ARRANGE_ROTATE_45);
              doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShear(0.25, 3)));
          }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The object is 40000 x 10000 on purpose: a quarter turn about its centre (40000, 5000)
        // gives a box of 35000..45000 by -15000..25000, so a turn that was not taken off shows in
        // the box, which it would not with a square.
        CBaseDo* a = Place(CRect(20000, 0, 60000, 10000));
        const CRect upright = Box(a);
        Select({ a });
        c.prepare();
        PumpMessages(theApp);
        doc->ClearCmdStack();
        const std::string before = ArchiveForm();
        const std::vector<CRect> boxesBefore = Boxes();
        // Held here beyond DoCmd, because the same command is asked afterwards whether it could be
        // repeated on the object it has just straightened.
        Kernel::CPtr<QCCmd> cmd(new CCmdUnrotateOrShear);
        ASSERT_TRUE(cmd->CanBaseDo(&doc->GetSelection()));
        doc->DoCmd(cmd);
        PumpMessages(theApp);
        EXPECT_EQ(a->GetRotation(), 0);
        EXPECT_FALSE(a->GetTransform().IsRotateOrShear()) << "the object stands upright";
        // Taking a quarter turn off gives the first box back; a shear is
        // straightened about the centre, keeping the object's scale.
        if (c.exact) {
            EXPECT_EQ(Box(a), upright);
        }
        // Asked of the used command and below of a new one: the selection is upright now, so
        // neither may offer to run.
        EXPECT_FALSE(cmd->CanRepeat(&doc->GetSelection()));
        Kernel::CPtr<QCCmd> again(new CCmdUnrotateOrShear);
        EXPECT_FALSE(again->CanBaseDo(&doc->GetSelection())) << "nothing left to take off";
        const std::string after = ArchiveForm();
        const std::vector<CRect> boxesAfter = Boxes();
        EXPECT_EQ(UndoText(), CString(L"Rotate"));
        Command(ID_EDIT_UNDO);
        if (c.exact) {
            EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        } else {
            EXPECT_TRUE(Near(Boxes(), boxesBefore)) << "undo";
        }
        Command(ID_EDIT_REDO);
        if (c.exact) {
            EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
        } else {
            EXPECT_TRUE(Near(Boxes(), boxesAfter)) << "redo";
        }
    }
    // An upright selection has nothing to take off.
    SetUp();
    Select({ Place(CRect(0, 0, 10000, 10000)) });
    Kernel::CPtr<QCCmd> cmd(new CCmdUnrotateOrShear);
    EXPECT_FALSE(cmd->CanBaseDo(&doc->GetSelection()));
}

TEST_F(Commands, CtrlZAndCtrlYKeysUndoAndRedoEvenWhenTheMenuWasLastSeenOtherwise)
{
    CBaseDo* a = Place(CRect(0, 0, 20000, 10000));
    CBaseDo* b = Place(CRect(40000, 0, 50000, 30000));
    Select({ a, b });
    // Entry 0 is the starting state and entry n the state after n commands, four in all. The key
    // presses below walk down this list and up again.
    std::vector<std::string> forms { ArchiveForm() };
    for (UINT id : { ID_ARRANGE_FLIP_HORIZONTAL, ID_ARRANGE_ROTATE_90, ID_ALIGN_LEFT }) {
        Command(id);
        forms.push_back(ArchiveForm());
    }
    // The Edit menu was last opened with nothing to redo or repeat, so its
    // Redo item was disabled then; the keys must not go by that.
    view->ClearSelection();
    PumpMessages(theApp);
    // Reading the item runs its update handler and leaves it disabled, since with nothing selected
    // there is nothing to repeat. After the first Ctrl+Z there is something to redo, yet the item
    // has not been looked at again.
    ASSERT_FALSE(Menu(ID_EDIT_REDO).enabled);
    QWidget* pView = vn::user::WidgetOf(view->GetSafeHwnd());
    ASSERT_NE(pView, nullptr);
    // Sends what a keyboard sends: Ctrl down, the letter down, the letter up, Ctrl up. The letter
    // carries the control character of its place in the alphabet as text, 0x1A for Z and 0x19 for
    // Y, and the last event has no modifier because Ctrl is up by then. Pumping afterwards lets
    // the resulting command run.
    const auto press = [&](Qt::Key key, wchar_t control) {
        QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(pView, &ctrlDown);
        QKeyEvent down(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(control)));
        QApplication::sendEvent(pView, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::ControlModifier);
        QApplication::sendEvent(pView, &up);
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(pView, &ctrlUp);
        PumpMessages(theApp);
    };
    // Three commands were run, so the steps compare with forms 2, 1 and 0; the loop after it goes
    // back up through 1, 2 and 3.
    for (int step = 3; step > 0; --step) {
        press(Qt::Key_Z, 0x1A);
        EXPECT_TRUE(SameForm(ArchiveForm(), forms[step - 1])) << "Ctrl+Z back to step " << step - 1;
    }
    for (int step = 1; step <= 3; ++step) {
        press(Qt::Key_Y, 0x19);
        EXPECT_TRUE(SameForm(ArchiveForm(), forms[step])) << "Ctrl+Y on to step " << step;
    }
    EXPECT_FALSE(doc->GetCmdStack().CanRedo());
}

// Runs the commands that make new curves or containers out of several objects: combine, crop, clip
// and join. Two squares overlap in 10000..20000 both ways and an open line lies beside them, which
// makes every result recognisable by its box or its number of curves.
TEST_F(Commands, CombineCropJoinAndTheirUndoGiveTheSameArchiveForms)
{
    struct Case {
        const char* what;
        UINT command;
        int selected;  // of the back square, the front square and an open line
        std::function<void()> check;
        const wchar_t* undoText;
        // Whether the command is expected to show a message box; the loop compares it with the
        // number of boxes recorded.
        bool tip { false };
    };
    // Builds the check for the four crop and clip rows. The inner lambda runs long after this call
    // has returned, so it copies the two arguments instead of referring to them.
    const auto porthole = [&](bool maskAtBack, int kind) {
        return [&, maskAtBack, kind] {
            ASSERT_EQ(Layer()->GetCount(), 2);
            auto* pCrop = dynamic_cast<CPortholeDo*>(At(0));
            ASSERT_NE(pCrop, nullptr);
            EXPECT_EQ(pCrop->GetCount(), 2);
            EXPECT_EQ(pCrop->IsMaskAtBack(), maskAtBack);
            EXPECT_EQ(pCrop->GetPortholeKind(), kind);
            EXPECT_EQ(Menu(ID_ARRANGE_CROP_TOGGLE).text, CString(L"Uncro&p"));
        };
    };
    const Case cases[] = {
        { "combine two squares and a line: one closed and one open curve", ID_ARRANGE_COMBINE_TOGGLE, 3,
          [&] {
              // The line ends up as its own object at the back, and the two squares become one
              // object with two closed curves; both results stay selected.
              ASSERT_EQ(Layer()->GetCount(), 2);
              auto* pOpen = dynamic_cast<CPolyCurveDo*>(At(0));
              auto* pClosed = dynamic_cast<CPolyCurveDo*>(At(1));
              ASSERT_TRUE(pOpen && pClosed);
              EXPECT_EQ(pOpen->GetCurveCount(), 1);
              EXPECT_EQ(pClosed->GetCurveCount(), 2);
              EXPECT_EQ(doc->GetSelection().GetCount(), 2);
          },
          L"Combine" },
        { "combine one square makes a hole in a rectangle a tenth larger", ID_ARRANGE_COMBINE, 1,
          [&] {
              // The other two objects are untouched, so the count stays 3. The square is 20000
              // wide, and a tenth of that, 2000, is added on each side, which gives -2000..22000;
              // its two curves are the rectangle and the hole.
              ASSERT_EQ(Layer()->GetCount(), 3);
              auto* pHole = dynamic_cast<CPolyCurveDo*>(doc->GetSelection().GetItem(0));
              ASSERT_NE(pHole, nullptr);
              EXPECT_EQ(pHole->GetCurveCount(), 2);
              EXPECT_EQ(Box(pHole), CRect(-2000, -2000, 22000, 22000));
          },
          L"Combine", true },
        { "crop to the top object", ID_CROP_TO_TOP, 2, porthole(false, CPortholeDo::KindCropped), L"Crop" },
        { "crop to the bottom object", ID_CROP_TO_BOTTOM, 2, porthole(true, CPortholeDo::KindCropped), L"Crop" },
        { "clip to the top object", ID_CLIP_TO_TOP, 2, porthole(false, CPortholeDo::KindClipView), L"Crop" },
        { "clip to the bottom object", ID_CLIP_TO_BOTTOM, 2, porthole(true, CPortholeDo::KindClipView), L"Crop" },
        { "join add", ID_JOIN_ADD, 2,
          [&] {
              // The line was not selected and stays, so the layer holds two objects with the
              // result in front of it. The union spans 0..30000. Subtracting the front square
              // leaves an L shape that still spans 0..20000, and the intersection is the overlap
              // from 10000 to 20000.
              ASSERT_EQ(Layer()->GetCount(), 2);
              EXPECT_EQ(Box(At(1)), CRect(0, 0, 30000, 30000));
          },
          L"Add" },
        { "join subtract", ID_JOIN_SUBTRACT, 2,
          [&] { ASSERT_EQ(Layer()->GetCount(), 2); EXPECT_EQ(Box(At(1)), CRect(0, 0, 20000, 20000)); }, L"Subtract" },
        { "join intersect", ID_JOIN_INTERSECT, 2,
          [&] { ASSERT_EQ(Layer()->GetCount(), 2); EXPECT_EQ(Box(At(1)), CRect(10000, 10000, 20000, 20000)); },
          L"Intersect" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CBaseDo* back = Place(CRect(0, 0, 20000, 20000));
        CBaseDo* front = Place(CRect(10000, 10000, 30000, 30000));
        Q2DCurve line;
        // One straight segment that does not return to its start, so the curve stays open; combine
        // treats it apart from the closed squares because of this.
        line.StartCurve(CPoint(40000, 0));
        line.AddLine(CPoint(60000, 20000));
        Kernel::CPtr<CPolyCurveDo> open(new CPolyCurveDo(line));
        doc->GetSpread(0)->AddObject(open.Get());
        open->GetRotationCentre();
        CBaseDo* all[] = { back, front, open.Get() };
        view->SetSelection(CBaseDoVector(all, all + c.selected), 0, true);
        PumpMessages(theApp);
        // Empties the record of message boxes, so the count after the command holds the command's
        // own tip and nothing from the preparation.
        s_boxes.clear();
        const std::string before = ArchiveForm();
        Command(c.command);
        const std::string after = ArchiveForm();
        ASSERT_NE(after, before) << "the command changed nothing";
        c.check();
        EXPECT_EQ(s_boxes.size(), c.tip ? 1u : 0u) << "tip";
        EXPECT_EQ(UndoText(), CString(c.undoText));
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
        // The comparison relies on the four crop and clip ids being consecutive, with
        // ID_CROP_TO_TOP the lowest and ID_CLIP_TO_BOTTOM the highest.
        if (c.command >= ID_CROP_TO_TOP && c.command <= ID_CLIP_TO_BOTTOM) {
            // Uncrop gives the two squares back in the crop's place, and
            // plain Crop repeats the kind used last.
            EXPECT_EQ(CGroupCt::GetLastCropCommand(), c.command);
            Select({ At(0) });
            Command(ID_ARRANGE_CROP_TOGGLE);
            ASSERT_EQ(Layer()->GetCount(), 3);
            EXPECT_EQ(Box(At(0)), CRect(0, 0, 20000, 20000));
            EXPECT_EQ(Box(At(1)), CRect(10000, 10000, 30000, 30000));
            EXPECT_EQ(UndoText(), CString(L"Uncrop"));
            Command(ID_EDIT_UNDO);
            EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "undo of uncrop";
        }
    }
    // The last crop command is static and outlives this test, so it is put back to crop to top for
    // whatever runs next.
    CGroupCt::SetLastCropCommand(ID_CROP_TO_TOP);
}

TEST(JoinProgress, RunsOverTheRingsInOrderAndEndsComplete)
{
    // Each override calls the base first and then notes the call, so the base still keeps its own
    // count and GetEnd can be read at the end.
    struct CRecordingProgress : QCProgress {
        std::vector<int> positions;
        int restarts { 0 };
        bool completed { false };
        void Restart() override
        {
            QCProgress::Restart();
            ++restarts;
        }
        void SetPos(int value) override
        {
            QCProgress::SetPos(value);
            positions.push_back(value);
        }
        void Complete() override
        {
            QCProgress::Complete();
            completed = true;
        }
    } progress;
    // Three squares apart from one another stay three rings.
    Q2DPolyPolygon a, b;
    a.Add(Q2DArrayPoint(CRect(0, 0, 10000, 10000)));
    a.Add(Q2DArrayPoint(CRect(20000, 0, 30000, 10000)));
    b.Add(Q2DArrayPoint(CRect(40000, 0, 50000, 10000)));
    // The count of 2 passed below is that of the polygon sets, not of the rings: a holds two and b
    // one. Progress is expected per ring, so the positions are 0, 1, 2 and the end is 3.
    const Q2DPolyPolygon* rings[] = { &a, &b };
    Q2DPolyCurve joined;
    ASSERT_TRUE(CCmdJoin::JoinPolygons(rings, 2, CCmdJoin::Add, joined, 100, 7200, &progress));
    EXPECT_EQ(joined.GetSize(), 3);
    EXPECT_EQ(progress.restarts, 1);
    EXPECT_EQ(progress.positions, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(progress.GetEnd(), 3);
    EXPECT_TRUE(progress.completed);
}

TEST_F(Commands, JoinAndCombineRefuseWhatTheyCannotTake)
{
    CBaseDo* square = Place(CRect(0, 0, 20000, 20000));
    Q2DCurve line;
    line.StartCurve(CPoint(40000, 0));
    line.AddLine(CPoint(60000, 20000));
    Kernel::CPtr<CPolyCurveDo> open(new CPolyCurveDo(line));
    doc->GetSpread(0)->AddObject(open.Get());
    Select({ square, open.Get() });
    EXPECT_FALSE(Menu(ID_JOIN_ADD).enabled) << "an open line";
    const std::string before = ArchiveForm();
    // Sent although the item is shown as disabled: the refusal has to hold for the command itself,
    // not just for the menu.
    Command(ID_JOIN_ADD);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    Select({ square });
    EXPECT_FALSE(Menu(ID_JOIN_SUBTRACT).enabled) << "one object";
    EXPECT_FALSE(Menu(ID_CROP_TO_TOP).enabled) << "one object";
    // Combine is the exception that accepts a lone object, since it then cuts it as a hole into a
    // larger rectangle.
    EXPECT_TRUE(Menu(ID_ARRANGE_COMBINE_TOGGLE).enabled);
    EXPECT_EQ(Menu(ID_ARRANGE_COMBINE_TOGGLE).text, CString(L"&Combine"));
}

// A row sets up three layers with one object on each, selects the objects of the listed layers and
// makes one layer current. The commands differ in which of the two they go by: the moves act on
// the selected objects, while delete, properties and the flags act on the current layer.
TEST_F(Commands, LayerCommandsUndoAndRedoToTheSameArchiveForm)
{
    struct Case {
        const char* what;
        UINT command;
        int current;  // the spread's current layer before the command
        std::vector<int> selected;  // layers of the selected objects
        std::function<void()> prepare;
        std::function<void(CSpread&)> check;
        const wchar_t* undoText;
    };
    const Case cases[] = {
        { "move back one layer from layers 0 and 2", ID_LAYER_MOVE_BACK, 2, { 0, 2 }, {},
          [&](CSpread& spread) {
              // The object on layer 0 has no layer below and stays, while the one from layer 2
              // joins layer 1: the counts become 1, 2 and 0. The current layer follows to 1.
              EXPECT_EQ(spread.GetLayer(0)->GetCount(), 1);
              EXPECT_EQ(spread.GetLayer(1)->GetCount(), 2);
              EXPECT_EQ(spread.GetLayer(2)->GetCount(), 0);
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
          },
          L"Move Object" },
        { "move forward one layer", ID_LAYER_MOVE_FORWARD, 0, { 0 }, {},
          [&](CSpread& spread) {
              EXPECT_EQ(spread.GetLayer(1)->GetCount(), 2);
              EXPECT_EQ(spread.GetLayer(1)->GetItem(1), doc->GetSelection().GetItem(0)) << "in front";
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
          },
          L"Move Object" },
        { "move to the active layer keeps the current layer", ID_LAYER_MOVE_TO_ACTIVE, 1, { 0, 2 }, {},
          [&](CSpread& spread) {
              EXPECT_EQ(spread.GetLayer(1)->GetCount(), 3);
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
          },
          L"Move Object" },
        { "move to the layer chosen in the dialog", ID_LAYER_MOVE_TO, 0, { 0, 1 },
          [] {
              CAnsweredDialog::SetAnswer(IDD_MOVE_TO_LAYER, [](CDialog& dialog) {
                  // The list shows the layers from 0 up: row 2 is layer 2.
                  dialog.SendDlgItemMessage(IDC_LAYER_LIST, LB_SETCURSEL, 2, 0);
                  return IDOK;
              });
          },
          [&](CSpread& spread) {
              // The objects of layers 0 and 1 join the one already on layer 2, which makes three,
              // and the target becomes the current layer.
              EXPECT_EQ(spread.GetLayer(2)->GetCount(), 3);
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 2);
          },
          L"Move Object" },
        { "add a layer", ID_LAYER_ADD, 0, { 0 },
          [] {
              CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, [](CDialog& dialog) {
                  CString name;
                  dialog.GetDlgItemTextW(IDC_LAYER_NAME, name);
                  // Checked inside the answer because the proposed name exists only while the
                  // dialog is open; the next line replaces it.
                  EXPECT_EQ(name, CString(L"Layer 4")) << "a free name after the three layers";
                  dialog.SetDlgItemTextW(IDC_LAYER_NAME, L"Notes");
                  dialog.CheckDlgButton(IDC_LAYER_PRINTABLE, BST_UNCHECKED);
                  return IDOK;
              });
          },
          [&](CSpread& spread) {
              ASSERT_EQ(spread.GetLayerCount(), 4);
              EXPECT_EQ(spread.GetLayer(3)->GetName(), CString(L"Notes"));
              EXPECT_FALSE(spread.GetLayer(3)->HasFlag(CLayer::FlagPrintable));
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 3);
              EXPECT_EQ(doc->GetSelection().GetCount(), 0) << "edit all layers is off";
          },
          L"Add Layer" },
        { "delete the top layer makes the new top current", ID_LAYER_DELETE, 2, { 0 }, {},
          [&](CSpread& spread) {
              ASSERT_EQ(spread.GetLayerCount(), 2);
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
          },
          L"Delete Layer" },
        { "delete layer 0 makes the former layer 1 current", ID_LAYER_DELETE, 0, { 1 }, {},
          [&](CSpread& spread) {
              ASSERT_EQ(spread.GetLayerCount(), 2);
              // The layers above the deleted one move down, so B is now layer 0 and current index
              // 0 means a different layer than before the command.
              EXPECT_EQ(spread.GetLayer(0)->GetName(), CString(L"B"));
              EXPECT_EQ(spread.GetCurrentLayerIndex(), 0);
          },
          L"Delete Layer" },
        { "layer properties of the current layer", ID_LAYER_PROPERTIES, 1, { 0 },
          [] {
              CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, [](CDialog& dialog) {
                  dialog.SetDlgItemTextW(IDC_LAYER_NAME, L"Renamed");
                  dialog.CheckDlgButton(IDC_LAYER_LOCKED, BST_CHECKED);
                  return IDOK;
              });
          },
          [&](CSpread& spread) {
              EXPECT_EQ(spread.GetLayer(1)->GetName(), CString(L"Renamed"));
              EXPECT_TRUE(spread.GetLayer(1)->HasFlag(CLayer::FlagLocked));
          },
          L"Edit Layer" },
        { "hide the current layer", ID_LAYER_VISIBLE, 1, { 1 }, {},
          [&](CSpread& spread) {
              EXPECT_FALSE(spread.GetLayer(1)->HasFlag(CLayer::FlagVisible));
              // Objects on a hidden layer cannot stay selected, so hiding the layer also empties
              // the selection; undo has to bring back the flag.
              EXPECT_EQ(doc->GetSelection().GetCount(), 0);
          },
          L"Layer Flags" },
        { "printable off", ID_LAYER_PRINTABLE, 2, { 0 }, {},
          [&](CSpread& spread) { EXPECT_FALSE(spread.GetLayer(2)->HasFlag(CLayer::FlagPrintable)); }, L"Layer Flags" },
        { "lock the current layer", ID_LAYER_LOCKED, 0, { 0 }, {},
          [&](CSpread& spread) { EXPECT_TRUE(spread.GetLayer(0)->HasFlag(CLayer::FlagLocked)); }, L"Layer Flags" },
        { "a paper texture from the bitmap selector", ID_LAYER_PAPER_TEXTURE, 1, { 0 },
          [] {
              CAnsweredDialog::SetAnswer(IDD_PAPER_TEXTURE, [](CDialog& dialog) {
                  EXPECT_EQ(dialog.GetDlgItemInt(IDC_TEXTURE_SCALE), 100u);
                  EXPECT_EQ(dialog.GetDlgItemInt(IDC_TEXTURE_OPACITY), 100u);
                  dialog.SendDlgItemMessage(IDC_TEXTURE_LIST, LB_SETCURSEL, 0, 0);
                  dialog.SetDlgItemInt(IDC_TEXTURE_SCALE, 50);
                  dialog.SetDlgItemInt(IDC_TEXTURE_OPACITY, 40);
                  dialog.CheckDlgButton(IDC_TEXTURE_TRANSPARENT, BST_CHECKED);
                  return IDOK;
              });
          },
          [&](CSpread& spread) {
              const CLayer& layer = *spread.GetLayer(1);
              auto* pTexture = dynamic_cast<CTransparencySharedBitmap*>(layer.GetPaperTexture());
              ASSERT_NE(pTexture, nullptr);
              // Row 0 of the list was chosen, and it is expected to be the table's default bitmap.
              // The percentages typed in arrive as a shade of 40 and a scale of 0.5.
              EXPECT_EQ(pTexture->GetSharedBitmap(), CBitmapTableVn::Instance().GetDefault());
              EXPECT_EQ(pTexture->GetShade(), 40);
              EXPECT_DOUBLE_EQ(layer.GetTextureScale(), 0.5);
              EXPECT_TRUE(layer.IsTextureOpaque()) << "the Transparent setting is the mode";
              // A square tile of 50 x 720 units.
              EXPECT_NEAR(pTexture->GetControl(1).x - pTexture->GetControl(0).x, 18000, 1e-6);
              // The tile is as high as it is wide: control point 1 lies 18000 to the right of
              // point 0, and point 2 lies 18000 above it, y growing downwards.
              EXPECT_NEAR(pTexture->GetControl(0).y - pTexture->GetControl(2).y, 18000, 1e-6);
          },
          L"Layer Flags" },
        { "Remove takes the paper texture away", ID_LAYER_PAPER_TEXTURE, 2, { 0 },
          [&] {
              CLayer& layer = *doc->GetSpread(0)->GetLayer(2);
              // The texture is put on the layer directly, and since prepare runs before the first
              // form is read, it belongs to the state that undo must give back. Its scale of 2.0
              // shows in the dialog as 200 and its shade as 20.
              Kernel::CPtr<CTransparencySharedBitmap> texture(new CTransparencySharedBitmap);
              texture->SetShade(20);
              layer.SetPaperTexture(texture.Get(), 2.0, true);
              CAnsweredDialog::SetAnswer(IDD_PAPER_TEXTURE, [](CDialog& dialog) {
                  EXPECT_EQ(dialog.GetDlgItemInt(IDC_TEXTURE_SCALE), 200u) << "loaded from the layer";
                  EXPECT_EQ(dialog.GetDlgItemInt(IDC_TEXTURE_OPACITY), 20u);
                  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_TEXTURE_TRANSPARENT), BST_CHECKED);
                  // Presses the Remove button by sending its command to the open dialog; the
                  // change takes effect when the answer then closes it with OK.
                  dialog.SendMessage(WM_COMMAND, IDC_TEXTURE_REMOVE, 0);
                  return IDOK;
              });
          },
          [&](CSpread& spread) {
              EXPECT_EQ(spread.GetLayer(2)->GetPaperTexture(), nullptr);
              EXPECT_DOUBLE_EQ(spread.GetLayer(2)->GetTextureScale(), 2.0) << "the dialog's scale";
              EXPECT_FALSE(spread.GetLayer(2)->IsTextureOpaque());
          },
          L"Layer Flags" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CSpread& spread = UseLayers({ L"A", L"B", L"C" });
        CBaseDoVector selected;
        for (int l = 0; l < 3; ++l) {
            spread.SetCurrentLayer(l);
            CBaseDo* pObject = Place(CRect(l * 20000, 0, l * 20000 + 10000, 10000));
            for (int s : c.selected)
                if (s == l)
                    selected.emplace_back(pObject);
        }
        // Placing the objects left the top layer current, so the row's own choice is set after the
        // loop.
        spread.SetCurrentLayer(c.current);
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
        if (c.prepare)
            c.prepare();
        const std::string before = ArchiveForm();
        Command(c.command);
        ClearAnswers();
        const std::string after = ArchiveForm();
        ASSERT_NE(after, before) << "the command changed nothing";
        c.check(spread);
        EXPECT_EQ(UndoText(), CString(c.undoText));
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
    SetUp();
}

TEST_F(Commands, LayerMovesAreRefusedWhereThePartsSay)
{
    CSpread& spread = UseLayers({ L"Bottom", L"Top" });
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    Select({ a });
    EXPECT_FALSE(Menu(ID_LAYER_MOVE_FORWARD).enabled) << "already on the top layer";
    EXPECT_TRUE(Menu(ID_LAYER_MOVE_BACK).enabled);
    EXPECT_TRUE(Menu(ID_LAYER_DELETE).enabled);
    // Onto a locked layer nothing moves and nothing is recorded: the dialog
    // refuses it and stays open until Cancel.
    spread.GetLayer(0)->SetFlag(CLayer::FlagLocked, true);
    CAnsweredDialog::SetAnswer(IDD_MOVE_TO_LAYER, [](CDialog& dialog) {
        dialog.SendDlgItemMessage(IDC_LAYER_LIST, LB_SETCURSEL, 0, 0);
        // Sends OK to the open dialog to show that it does not accept the locked layer. The answer
        // then returns Cancel, so the dialog ends without a move.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    Command(ID_LAYER_MOVE_TO);
    EXPECT_EQ(spread.GetLayer(1)->IndexOf(a), 0);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());
    // Onto a hidden layer it moves and leaves nothing selected.
    spread.GetLayer(0)->SetFlag(CLayer::FlagLocked, false);
    spread.GetLayer(0)->SetFlag(CLayer::FlagVisible, false);
    CAnsweredDialog::SetAnswer(IDD_MOVE_TO_LAYER, [](CDialog& dialog) {
        dialog.SendDlgItemMessage(IDC_LAYER_LIST, LB_SETCURSEL, 0, 0);
        return IDOK;
    });
    Command(ID_LAYER_MOVE_TO);
    EXPECT_EQ(spread.GetLayer(0)->IndexOf(a), 0);
    EXPECT_EQ(doc->GetSelection().GetCount(), 0);
    ClearAnswers();
    // Cancel in Add Layer adds nothing; one layer cannot be deleted.
    CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, [](CDialog&) { return IDCANCEL; });
    doc->ClearCmdStack();
    Command(ID_LAYER_ADD);
    EXPECT_EQ(spread.GetLayerCount(), 2);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());
    ClearAnswers();
    // Removes the layer directly and not by command, which leaves the spread with a single layer;
    // the delete item must then be off.
    spread.DeleteLayer(1);
    EXPECT_FALSE(Menu(ID_LAYER_DELETE).enabled);
    // The flag items tick by the current layer without any Layers pane.
    spread.GetLayer(0)->SetFlag(CLayer::FlagVisible, true);
    EXPECT_TRUE(Menu(ID_LAYER_VISIBLE).enabled);
}

TEST_F(Commands, AutoSelectLayerTogglesItsPreferenceAndMakesTheFirstSelectedObjectsLayerCurrent)
{
    CSpread& spread = UseLayers({ L"Bottom", L"Top" });
    spread.SetCurrentLayer(0);
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    spread.SetCurrentLayer(1);
    Select({ a });
    const CLayerPrefs& layers = CPreferences::Layers();
    ASSERT_FALSE(layers.IsAutoSelectLayer());
    EXPECT_FALSE(Menu(ID_LAYER_AUTO_SELECT).checked);
    Command(ID_LAYER_AUTO_SELECT);
    EXPECT_TRUE(layers.IsAutoSelectLayer());
    EXPECT_TRUE(Menu(ID_LAYER_AUTO_SELECT).checked);
    // The only selected object is on layer 0 while layer 1 was current, so switching the
    // preference on moves the current layer to 0 at once and not just at the next selection.
    EXPECT_EQ(spread.GetCurrentLayerIndex(), 0);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo()) << "no undo record";
    // Off again; with nothing selected the current layer stays.
    view->ClearSelection();
    spread.SetCurrentLayer(1);
    Command(ID_LAYER_AUTO_SELECT);
    EXPECT_FALSE(layers.IsAutoSelectLayer());
    EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
}

TEST_F(Commands, TheLayersPaneNamesTheLayerTheLayerCommandsActOn)
{
    CSpread& spread = UseLayers({ L"A", L"B", L"C" });
    // The layers were built directly on the spread, so the pane has not heard of them; the hint
    // makes it read its rows again.
    doc->OpenCmdGroup();
    doc->BroadcastHint(DocHint::LayersChanged);
    doc->CloseCmdGroup();
    spread.SetCurrentLayer(2);
    LayersPane* pPane = GetStudioManager()->GetLayersPane();
    ASSERT_NE(pPane, nullptr);
    CLayersCtrl& list = pPane->GetList();
    ASSERT_EQ(list.GetRowCount(), 3);
    EXPECT_EQ(list.GetRowName(0), CString(L"C")) << "the top layer first";
    EXPECT_EQ(list.GetRowName(2), CString(L"A"));
    EXPECT_EQ(pPane->GetCurrentRowValue(), 2);
    // Clicks five units below the upper edge of a row. The modifier keys go into both messages,
    // while MK_LBUTTON belongs to the press alone. Rows count from the top layer: with three
    // layers, row 0 is layer 2 and row 2 is layer 0.
    auto click = [&](int row, UINT keys) {
        const CPoint at(80, row * CLayersCtrl::RowHeight + 5);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        list.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
        PumpMessages(theApp);
    };

    // A click on B's row makes B current; Visible then hides B.
    click(1, 0);
    EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
    Command(ID_LAYER_VISIBLE);
    EXPECT_FALSE(spread.GetLayer(1)->HasFlag(CLayer::FlagVisible));

    // Ctrl+click A's row, then B's: A's row is the focus while B stays current.
    // The Locked item ticks by A, and Locked locks A and makes it current.
    click(2, MK_CONTROL);
    click(1, MK_CONTROL);
    EXPECT_EQ(spread.GetCurrentLayerIndex(), 1);
    // The focus row and the current layer now differ: the pane answers 0 for A, while the spread
    // still has B at 1. The checks that follow show that the Locked item goes by the pane's
    // answer.
    EXPECT_EQ(pPane->GetCurrentRowValue(), 0);
    spread.GetLayer(0)->SetFlag(CLayer::FlagLocked, true);
    EXPECT_TRUE(Menu(ID_LAYER_LOCKED).checked);
    spread.GetLayer(0)->SetFlag(CLayer::FlagLocked, false);
    EXPECT_FALSE(Menu(ID_LAYER_LOCKED).checked) << "B is not locked either";
    Command(ID_LAYER_LOCKED);
    EXPECT_TRUE(spread.GetLayer(0)->HasFlag(CLayer::FlagLocked));
    EXPECT_FALSE(spread.GetLayer(1)->HasFlag(CLayer::FlagLocked));
    EXPECT_EQ(spread.GetCurrentLayerIndex(), 0);

    // The pane's buttons send their commands: Delete removes the pane's
    // layer, Apply Paper Texture opens the bitmap selector.
    click(0, 0);
    EXPECT_TRUE(pPane->GetButton(LayersPane::IdDelete).IsWindowEnabled());
    // Sends what a button click sends its parent: the id in the low word, the notification in the
    // high word and the button's window as the last argument.
    pPane->SendMessage(WM_COMMAND, MAKEWPARAM(LayersPane::IdDelete, BN_CLICKED),
                       reinterpret_cast<LPARAM>(pPane->GetButton(LayersPane::IdDelete).GetSafeHwnd()));
    PumpMessages(theApp);
    ASSERT_EQ(spread.GetLayerCount(), 2);
    EXPECT_EQ(spread.GetLayer(1)->GetName(), CString(L"B")) << "C went";
    EXPECT_EQ(list.GetRowCount(), 2);
    bool asked = false;
    CAnsweredDialog::SetAnswer(IDD_PAPER_TEXTURE, [&](CDialog&) {
        asked = true;
        return IDCANCEL;
    });
    pPane->SendMessage(WM_COMMAND, MAKEWPARAM(LayersPane::IdPaperTexture, BN_CLICKED), 0);
    ClearAnswers();
    EXPECT_TRUE(asked);

    // A spread changed behind the pane's back is read again before use.
    Kernel::CPtr<CLayer> hidden(new CLayer(L"D"));
    hidden->SetSpread(&spread);
    // Inserting D at the bottom moves A to index 1 and B to index 2, so layer 2 is B. The pane
    // still has its two old rows and has to rebuild them before it can give a right answer.
    spread.InsertLayer(0, hidden.Get());
    spread.SetCurrentLayer(2);
    EXPECT_EQ(pPane->GetCurrentRowValue(), 2);
    EXPECT_EQ(list.GetRowCount(), 3);
}

TEST_F(Commands, PaperTextureKeepsItsNumbersInRangeAndCancelRecordsNothing)
{
    struct Case {
        const char* what;
        const wchar_t* scale;
        const wchar_t* opacity;
        int button;
        double expectedScale;  // 0: nothing changes
        int expectedShade;
    };
    // The limits follow from the rows: a scale of 0 is raised to 1 percent, stored as 0.01, and
    // 20000 is lowered to 10000 percent, stored as 100.0. Opacity is held to 0..100, so 250
    // becomes 100. Text that is no number, or an empty field, keeps the values of 100 and 100 the
    // dialog opened with.
    const Case cases[] = {
        { "cancel", L"50", L"50", IDCANCEL, 0, 0 },
        { "no scale and too much opacity", L"0", L"250", IDOK, 0.01, 100 },
        { "a scale past the top and no opacity", L"20000", L"0", IDOK, 100.0, 0 },
        { "text that is no number keeps the values", L"big", L"", IDOK, 1.0, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CLayer& layer = *Layer();
        const std::string before = ArchiveForm();
        CAnsweredDialog::SetAnswer(IDD_PAPER_TEXTURE, [&](CDialog& dialog) {
            dialog.SetDlgItemTextW(IDC_TEXTURE_SCALE, c.scale);
            dialog.SetDlgItemTextW(IDC_TEXTURE_OPACITY, c.opacity);
            return c.button;
        });
        Command(ID_LAYER_PAPER_TEXTURE);
        ClearAnswers();
        // 0 can mark the row without a change, since the smallest scale the dialog lets through is
        // 0.01.
        if (c.expectedScale == 0) {
            EXPECT_EQ(ArchiveForm(), before);
            EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
            continue;
        }
        ASSERT_NE(layer.GetPaperTexture(), nullptr);
        EXPECT_DOUBLE_EQ(layer.GetTextureScale(), c.expectedScale);
        EXPECT_EQ(layer.GetPaperTexture()->GetShade(), c.expectedShade);
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(layer.GetPaperTexture(), nullptr);
    }
}

// Merges four layers into the second of them. What lay below the target must come before the
// target's own object and what lay above must come after it, and undo must bring back every layer,
// the empty one included.
TEST_F(Commands, MergingLayersIntoAMiddleOneKeepsEachLayersOrderAndUndoesExactly)
{
    CSpread& spread = *doc->GetSpread(0);
    while (spread.GetLayerCount() > 1)
        spread.DeleteLayer(spread.GetLayerCount() - 1);
    for (const wchar_t* name : { L"B", L"C", L"Empty" }) {
        Kernel::CPtr<CLayer> layer(new CLayer(name));
        layer->SetSpread(&spread);
        spread.AddLayer(layer.Get());
    }
    std::vector<CBaseDo*> on[3];
    for (int l = 0; l < 3; ++l) {
        spread.SetCurrentLayer(l);
        // The layer to merge into gets one object, its neighbours two each, and the fourth layer
        // gets none.
        for (int i = 0; i < (l == 1 ? 1 : 2); ++i)
            on[l].push_back(Place(CRect(l * 30000 + i * 10000, 0, l * 30000 + i * 10000 + 5000, 5000)));
    }
    spread.SetCurrentLayer(1);
    CLayer* pTarget = spread.GetLayer(1);
    const std::string before = ArchiveForm();
    Kernel::CPtr<CCmdMergeLayer> merge(new CCmdMergeLayer(doc, &spread));
    for (int l : { 0, 1, 2, 3 })
        merge->AddLayer(spread.GetLayer(l));
    // The merge is carried out here, and the finished command is then handed to the document with
    // AddCmd, where the other tests use DoCmd to have a new command run.
    merge->MergeLayers();
    doc->AddCmd(Kernel::CPtr<QCCmd>(merge.Get()));
    PumpMessages(theApp);
    ASSERT_EQ(spread.GetLayerCount(), 1);
    // The target must be the same layer object as before, now at index 0 because the layer below
    // it is gone.
    ASSERT_EQ(spread.GetLayer(0), pTarget);
    const std::vector<CBaseDo*> order { on[0][0], on[0][1], on[1][0], on[2][0], on[2][1] };
    ASSERT_EQ(pTarget->GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pTarget->GetItem(i), order[i]) << i;
    const std::string after = ArchiveForm();
    EXPECT_EQ(UndoText(), CString(L"Layer Merge"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    // A second undo after the redo shows that redoing the merge leaves enough behind to separate
    // the layers again.
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo again";
}

TEST_F(Commands, EditObjectSwapsTheObjectsStateOnEveryRun)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    Select({ a });
    // The clone carries the new state: it is moved by (5000, 7000) while a stays in place. Running
    // the command gives a that state, so its pointer on the layer must not change while its box
    // does.
    CBaseDoPtr state(a->Clone());
    state->Transform(Q2DLtGeneral(Q2DLtTranslate(5000, 7000)));
    const std::string before = ArchiveForm();
    doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdEditObject(state.Get(), a, L"Edit & Move")));
    PumpMessages(theApp);
    EXPECT_EQ(Layer()->GetItem(0), a) << "the same object, changed in place";
    EXPECT_EQ(Box(a), CRect(5000, 7000, 15000, 17000));
    const std::string after = ArchiveForm();
    // The single ampersand of the command's name is doubled in the menu, where a lone one would
    // mark the next character as the access key instead of being shown.
    EXPECT_EQ(Menu(ID_EDIT_UNDO).text, CString(L"&Undo Edit && Move\tCtrl+Z"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
}

TEST_F(Commands, ObjectDefaultsFollowTheSettingAndTheResets)
{
    CPolyCurveDo* a = Place(CRect(0, 0, 10000, 10000));
    const QuarnGDI::CFillSolid red(RGB(220, 10, 10));
    a->SetFill(red, false, true);
    CObjectDefaults& defaults = doc->GetObjectDefaults();
    const int kind = CObjectDefaults::GetKind(a);
    // A second set of defaults for comparison. The assertion after it makes sure that the red used
    // here is not the built-in fill, or the tests for copying would prove nothing.
    CObjectDefaults builtIn(doc);
    builtIn.SetDefaults();
    ASSERT_FALSE(builtIn.GetFill(kind) == red);

    // Turning the setting on copies the one selected object's fill; off
    // copies nothing.
    CVectrineApp::SetSynchronizeDefaults(false);
    defaults.SetDefaults();
    Select({ a });
    Command(ID_DEFAULTS_SYNCHRONIZE);
    EXPECT_TRUE(CVectrineApp::IsSynchronizeDefaultsOn());
    EXPECT_TRUE(defaults.GetFill(kind) == red);
    // Back to the built-in values between the two commands, so red found after switching off could
    // only have been copied by that command.
    defaults.SetDefaults();
    Command(ID_DEFAULTS_SYNCHRONIZE);
    EXPECT_FALSE(CVectrineApp::IsSynchronizeDefaultsOn());
    EXPECT_FALSE(defaults.GetFill(kind) == red);

    // Reset Current Object Defaults gives the object the built-in values as
    // one step and leaves the document's defaults alone.
    defaults.SetFill(kind, red);
    view->ClearSelection();
    EXPECT_FALSE(Enabled(ID_DEFAULTS_RESET_CURRENT));
    Select({ a });
    EXPECT_TRUE(Enabled(ID_DEFAULTS_RESET_CURRENT));
    doc->ClearCmdStack();
    const std::string before = ArchiveForm();
    Command(ID_DEFAULTS_RESET_CURRENT);
    // The document's default fill is red at this point, so the object can have got the built-in
    // fill only from the built-in values and not from the stored defaults.
    EXPECT_TRUE(a->GetFill(false, false) == builtIn.GetFill(kind));
    EXPECT_TRUE(defaults.GetFill(kind) == red);
    EXPECT_EQ(UndoText(), CString(L"Reset to Defaults"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));

    // Reset Object Defaults with nothing selected resets the stored defaults
    // only.
    view->ClearSelection();
    doc->ClearCmdStack();
    Command(ID_DEFAULTS_RESET);
    EXPECT_TRUE(defaults.GetFill(kind) == builtIn.GetFill(kind));
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());
    // The setting belongs to the application and not to the document, so it is switched on again
    // for the tests that follow.
    CVectrineApp::SetSynchronizeDefaults(true);
}

namespace {

// Clicks an item's check box as the mouse would: the box is found by the
// tree's own hit test.
void ClickBox(CTreeCtrl& tree, HTREEITEM hItem)
{
    CRect row;
    ASSERT_TRUE(tree.GetItemRect(hItem, &row, FALSE));
    // Walks along the middle of the row until the hit test names this item and its state icon,
    // which is where a tree draws the check box. This spares the test any knowledge of indents or
    // icon widths.
    for (int x = row.left; x < row.right; ++x) {
        TVHITTESTINFO hit {};
        hit.pt = CPoint(x, row.CenterPoint().y);
        if (reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) == hItem &&
            hit.flags == TVHT_ONITEMSTATEICON) {
            tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
            tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
            return;
        }
    }
    // FAIL and ASSERT return from the function they stand in and need one that returns void. That
    // is why the click is a helper and not written out in the dialog answers, which return a
    // button id.
    FAIL() << "no check box on the row";
}

} // namespace

// A row sets the switches, opens the dialog, clicks boxes and reads the ticks while the tree still
// exists. Groups tick when one of their attributes is on and untick with the last one. The final
// part shows that OK also copies the selection's attributes to the defaults.
TEST_F(Commands, SynchronizationSettingsTickGroupsWithTheirAttributesAndOkSynchronisesAgain)
{
    CSynchroniseDefaultsTable& table = CSynchroniseDefaultsTable::Instance();
    // Groups are numbered below zero so that they cannot meet a switch number, which starts at 0;
    // the tree's FindItem takes both.
    enum { General = -1, Text = -2, Advanced = -3 };
    struct Case {
        const char* what;
        std::vector<int> on;      // switches on when the dialog opens
        std::vector<int> clicks;  // boxes clicked, by switch or group
        std::vector<int> ticked;  // every ticked item afterwards, switches and groups
        int button;
    };
    using T = CSynchroniseDefaultsTable;
    const Case cases[] = {
        { "only Instant 3D on opens with Advanced ticked", { T::Instant3d }, {}, { T::Instant3d, Advanced }, IDOK },
        { "unticking Fill Colour with Line Colour on keeps General", { T::FillColour, T::LineColour },
          { T::FillColour }, { T::LineColour, General }, IDOK },
        { "unticking a group's last attribute unticks the group", { T::FillColour, T::FilterEffects },
          { T::FilterEffects }, { T::FillColour, General }, IDOK },
        { "ticking Text ticks both text attributes", {}, { Text }, { T::TextFillColour, T::TextAttributes, Text }, IDOK },
        { "unticking General unticks all of its attributes", { T::FillColour, T::LineStyle, T::TextAttributes },
          { General }, { T::TextAttributes, Text }, IDOK },
        { "ticking an attribute ticks its group; Cancel keeps the table", {}, { T::DimensionStyle },
          { T::DimensionStyle, General }, IDCANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < T::SwitchCount; ++i)
            table.Set(i, std::find(c.on.begin(), c.on.end(), i) != c.on.end());
        std::vector<int> seen;
        CAnsweredDialog::SetAnswer(IDD_SYNCHRONISE_DEFAULTS, [&](CDialog& dialog) {
            CSynchroniseDefaultsTree& tree = dynamic_cast<CSynchroniseDefaultsDlg&>(dialog).GetTree();
            for (int click : c.clicks)
                ClickBox(tree, tree.FindItem(click));
            // Runs upwards from the lowest group number, so the list comes out sorted; the
            // expected list is sorted below to match. Numbers without an item in the tree are
            // passed over.
            for (int data = -3; data < T::SwitchCount; ++data)
                if (HTREEITEM hItem = tree.FindItem(data); hItem != nullptr && tree.GetCheck(hItem))
                    seen.push_back(data);
            return c.button;
        });
        Command(ID_DEFAULTS_SYNC_SETTINGS);
        ClearAnswers();
        std::vector<int> expected = c.ticked;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        for (int i = 0; i < T::SwitchCount; ++i) {
            const bool wasOn = std::find(c.on.begin(), c.on.end(), i) != c.on.end();
            const bool ticked = std::find(c.ticked.begin(), c.ticked.end(), i) != c.ticked.end();
            // After OK the table must equal the ticks; after Cancel it must still hold what it had
            // before the dialog, whatever was clicked.
            EXPECT_EQ(table.IsOn(i), c.button == IDOK ? ticked : wasOn) << "switch " << i;
        }
    }

    // OK synchronises the defaults to the selection with the new switches.
    CPolyCurveDo* a = Place(CRect(0, 0, 10000, 10000));
    const QuarnGDI::CFillSolid red(RGB(220, 10, 10));
    a->SetFill(red, false, true);
    Select({ a });
    CObjectDefaults& defaults = doc->GetObjectDefaults();
    const int kind = CObjectDefaults::GetKind(a);
    // The fill switch is off and the defaults are built-in before the dialog opens, so the red
    // fill found afterwards can have come only through the switch ticked in the dialog.
    table.Set(T::FillColour, false);
    defaults.SetDefaults();
    ASSERT_FALSE(defaults.GetFill(kind) == red);
    CAnsweredDialog::SetAnswer(IDD_SYNCHRONISE_DEFAULTS, [&](CDialog& dialog) {
        CSynchroniseDefaultsTree& tree = dynamic_cast<CSynchroniseDefaultsDlg&>(dialog).GetTree();
        ClickBox(tree, tree.FindItem(T::FillColour));
        return IDOK;
    });
    Command(ID_DEFAULTS_SYNC_SETTINGS);
    ClearAnswers();
    EXPECT_TRUE(defaults.GetFill(kind) == red);
    // The table is shared by the whole program, so its standard switches are restored and stored
    // before other tests run.
    table.SetDefaults();
    table.Save();
}

TEST_F(Commands, ReplicateMakesAGridOfCopiesAsOneStep)
{
    struct Case {
        int columns, rows;
        // A column is 20000 + 1000 = 21000 wide and a row 10000 + 2000 = 12000 high. The original
        // fills the first cell, so 3 by 2 makes five copies, row by row; 1 by 1 makes none and is
        // still recorded as a step.
        std::vector<CPoint> offsets;  // of each copy's top-left, in the order made
    };
    // The selection is 20000 wide and 10000 high; spaces 1000 and 2000.
    const Case cases[] = {
        { 1, 1, {} },
        { 3, 2, { { 21000, 0 }, { 42000, 0 }, { 0, 12000 }, { 21000, 12000 }, { 42000, 12000 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        SetUp();
        CBaseDo* a = Place(CRect(0, 0, 20000, 10000));
        Select({ a });
        CAnsweredDialog::SetAnswer(IDD_REPLICATE, [&](CDialog& dialog) {
            dialog.SetDlgItemInt(IDC_REPLICATE_COLUMNS, c.columns);
            dialog.SetDlgItemInt(IDC_REPLICATE_ROWS, c.rows);
            dialog.SetDlgItemTextW(IDC_REPLICATE_SPACE_X, L"1pt");  // 1000 units
            dialog.SetDlgItemTextW(IDC_REPLICATE_SPACE_Y, L"2pt");
            return IDOK;
        });
        const std::string before = ArchiveForm();
        Command(ID_TOOLS_REPLICATE);
        ClearAnswers();
        ASSERT_EQ(Layer()->GetCount(), static_cast<int>(c.offsets.size()) + 1);
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(Box(At(static_cast<int>(i) + 1)).TopLeft(), c.offsets[i]) << i;
        EXPECT_EQ(doc->GetSelection().GetCount(), Layer()->GetCount()) << "originals and copies";
        EXPECT_EQ(doc->GetSelection().GetItem(0), a);
        EXPECT_EQ(UndoText(), CString(L"Replicate")) << "a step even without copies";
        // The columns entered are remembered in the program's profile, which is read back here.
        EXPECT_EQ(AfxGetApp()->GetProfileInt(L"Replicate", L"Columns", 0), static_cast<UINT>(c.columns));
        const std::string after = ArchiveForm();
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
}

TEST_F(Commands, TransformWizardMakesCopiesOrTransformsInPlace)
{
    CBaseDo* a = Place(CRect(0, 0, 20000, 20000));
    Select({ a });
    CAnsweredDialog::SetAnswer(IDD_TRANSFORM_WIZARD, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_TRANSFORM_SCALE, L"100");
        dialog.SetDlgItemTextW(IDC_TRANSFORM_ROTATION, L"90");
        dialog.SetDlgItemTextW(IDC_TRANSFORM_X, L"30pt");
        dialog.SetDlgItemTextW(IDC_TRANSFORM_Y, L"0");
        dialog.SetDlgItemTextW(IDC_TRANSFORM_COPIES, L"5");
        dialog.CheckDlgButton(IDC_TRANSFORM_APPLY_TO_COPIES, BST_CHECKED);
        return IDOK;
    });
    const std::string before = ArchiveForm();
    Command(ID_TOOLS_TRANSFORM);
    ASSERT_EQ(Layer()->GetCount(), 6);
    // The rotation adds up from copy to copy: 90, 180 and 270 degrees, then a full turn that
    // counts as 0, and 90 again for the fifth. In hundredths of a degree that is the list here.
    const int sums[] = { 9000, 18000, 27000, 0, 9000 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(At(i + 1)->GetRotation(), sums[i]) << i;
    EXPECT_EQ(doc->GetSelection().GetCount(), 6);
    EXPECT_EQ(UndoText(), CString(L"Transform"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";

    // In place: twice the size about the object's own centre.
    Select({ a });
    CAnsweredDialog::SetAnswer(IDD_TRANSFORM_WIZARD, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_TRANSFORM_SCALE, L"200");
        dialog.SetDlgItemTextW(IDC_TRANSFORM_ROTATION, L"0");
        dialog.CheckDlgButton(IDC_TRANSFORM_APPLY_TO_COPIES, BST_UNCHECKED);
        return IDOK;
    });
    Command(ID_TOOLS_TRANSFORM);
    // The square is 20000 wide about its centre (10000, 10000); at twice the size it reaches 20000
    // to each side, from -10000 to 30000.
    EXPECT_EQ(Box(a), CRect(-10000, -10000, 30000, 30000));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo in place";

    // A third of the size is kept as a whole percent, truncated.
    CAnsweredDialog::SetAnswer(IDD_TRANSFORM_WIZARD, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_TRANSFORM_SCALE, L"33.3");
        return IDOK;
    });
    Command(ID_TOOLS_TRANSFORM);
    EXPECT_EQ(AfxGetApp()->GetProfileInt(L"UserTransform", L"Scale", 0), 33u);
    ClearAnswers();
}

// --- routing and the menus' states ------------------------------------------------------------

TEST_F(Commands, ACommandMappedTwiceReachesTheTargetRegisteredLater)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    Select({ a });
    auto* pProbe = new CProbeCt;
    // The view takes the probe over, so the test does not delete it; it closes the view's frame at
    // the end to be rid of it.
    view->AdoptCommandTarget(pProbe);
    const std::string before = ArchiveForm();
    Command(ID_ARRANGE_FLIP_HORIZONTAL);
    EXPECT_EQ(pProbe->m_nFlips, 1);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "the transform target was not asked";
    // Later views get the thirty targets alone again.
    doc->MarkSaved();
    // With the document marked as unchanged, closing the frame brings up no question about saving,
    // which nobody would answer here.
    doc->SetModifiedFlag(FALSE);
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    PumpMessages(theApp);
}

TEST_F(Commands, SelectAtPointSelectsTheObjectUnderTheCursorOrNothing)
{
    CBaseDo* a = Place(CRect(100000, 100000, 300000, 300000));
    CBaseDo* b = Place(CRect(400000, 100000, 500000, 200000));
    Select({ b });
    auto* pProbe = new CProbeCt;
    view->AdoptCommandTarget(pProbe);
    // Takes a point of the spread to the screen in three steps: through the spread's transform to
    // the layout, from there to the view's window, and then to screen coordinates, which is what
    // SelectAtPoint is given. The order cannot be changed, as each step expects the result of the
    // one before.
    const auto screenOf = [&](const CPoint& spread) {
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        point = view->LayoutToWindow(point);
        view->ClientToScreen(&point);
        return point;
    };
    pProbe->SelectAtPoint(screenOf(CPoint(200000, 200000)));
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_EQ(doc->GetSelection().GetItem(0), a);
    // The point lies between the two objects across and well below both, so it hits neither.
    pProbe->SelectAtPoint(screenOf(CPoint(350000, 600000)));
    EXPECT_EQ(doc->GetSelection().GetCount(), 0) << "empty space selects nothing";
    doc->MarkSaved();
    doc->SetModifiedFlag(FALSE);
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    PumpMessages(theApp);
}

TEST_F(Commands, EnableRulesFollowTheSelectionsSizeAndLocks)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    CBaseDo* b = Place(CRect(20000, 0, 30000, 10000));
    CBaseDo* c = Place(CRect(40000, 0, 50000, 10000));
    struct Case {
        std::vector<CBaseDo*> selected;
        bool locked;
        bool flip, size, distribute;
    };
    // The rows give the thresholds: flip, rotate and align need one object, Size Objects two and
    // distribute three. One locked object in the selection, a in the last row, is enough to switch
    // them all off.
    const Case cases[] = {
        { {}, false, false, false, false },
        { { a }, false, true, false, false },
        { { a, b }, false, true, true, false },
        { { a, b, c }, false, true, true, true },
        { { a, b, c }, true, false, false, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.selected.size() << " selected, locked " << k.locked);
        a->SetFlag(CBaseDo::FlagLocked, k.locked);
        view->SetSelection(CBaseDoVector(k.selected.begin(), k.selected.end()), 0, true);
        PumpMessages(theApp);
        EXPECT_EQ(Menu(ID_ARRANGE_FLIP_HORIZONTAL).enabled, k.flip);
        EXPECT_EQ(Menu(ID_ARRANGE_ROTATE_90).enabled, k.flip);
        EXPECT_EQ(Menu(ID_ARRANGE_SIZE_OBJECTS).enabled, k.size);
        EXPECT_EQ(Enabled(ID_ALIGN_HORIZONTAL_DISTRIBUTE), k.distribute);
        EXPECT_EQ(Enabled(ID_ALIGN_LEFT), k.flip);
    }
    a->SetFlag(CBaseDo::FlagLocked, false);
}

TEST_F(Commands, LockAndGroupMenuTextsSwitchWithTheSelection)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    CBaseDo* b = Place(CRect(20000, 0, 30000, 10000));
    Select({ a, b });
    MenuState lock = Menu(ID_ARRANGE_LOCK_TOGGLE);
    ASSERT_TRUE(lock.found);
    EXPECT_EQ(lock.text, CString(L"Lock Po&sition\tCtrl+L "));
    EXPECT_TRUE(lock.enabled);
    EXPECT_EQ(Menu(ID_ARRANGE_GROUP_TOGGLE).text, CString(L"&Group\tCtrl+G"));

    // One locked object is enough for the item to unlock them all.
    Select({ a });
    Command(ID_ARRANGE_LOCK);
    Select({ a, b });
    // A mix of locked and unlocked counts as locked for the text: the item offers to unlock, and
    // running it clears the flag on both objects.
    EXPECT_EQ(Menu(ID_ARRANGE_LOCK_TOGGLE).text, CString(L"Unlock Po&sition\tCtrl+Shift+L"));
    Command(ID_ARRANGE_LOCK_TOGGLE);
    EXPECT_FALSE(a->HasFlag(CBaseDo::FlagLocked));
    EXPECT_FALSE(b->HasFlag(CBaseDo::FlagLocked));
    EXPECT_EQ(UndoText(), CString(L"Unlock Object"));

    Command(ID_ARRANGE_GROUP_TOGGLE);
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_EQ(Menu(ID_ARRANGE_GROUP_TOGGLE).text, CString(L"&Ungroup\tCtrl+Shift+G"));
    view->ClearSelection();
    EXPECT_FALSE(Menu(ID_ARRANGE_LOCK_TOGGLE).enabled);
}

TEST_F(Commands, GroupOfOneObjectShowsTheTipAndChangesNothing)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    Select({ a });
    const std::string before = ArchiveForm();
    Command(ID_ARRANGE_GROUP);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    ASSERT_EQ(s_boxes.size(), 1u);
    // The tip is recognised by a part of its wording, so the rest of the message may change
    // without breaking the test.
    EXPECT_NE(s_boxes.front().find(L"two or more objects"), std::wstring::npos);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());
}

TEST_F(Commands, GroupAsksTheLockQuestionOnlyForAMixOfLockedAndUnlocked)
{
    int asked = 0;
    int answer = IDCANCEL;
    struct Case {
        bool lockA, lockB;
        int answer;
        bool asks, groups, unlocked;
    };
    // Two unlocked or two locked objects are grouped without a question, and the locked pair stays
    // locked inside the group. For the mix, Cancel leaves both objects ungrouped, and the unlock
    // button clears the lock and then groups them.
    const Case cases[] = {
        { false, false, IDCANCEL, false, true, true },
        { true, true, IDCANCEL, false, true, false },
        { true, false, IDCANCEL, true, false, false },
        { true, false, IDC_LOCK_UNLOCK_ALL, true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lockA << c.lockB << " answer " << c.answer);
        SetUp();
        CAnsweredDialog::SetAnswer(IDD_LOCK_MESSAGE, [&](CDialog&) {
            ++asked;
            // Reads the outer variable when the dialog opens, so the value assigned after this
            // call is the one that counts.
            return answer;
        });
        asked = 0;
        answer = c.answer;
        CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
        CBaseDo* b = Place(CRect(20000, 0, 30000, 10000));
        a->SetFlag(CBaseDo::FlagLocked, c.lockA);
        b->SetFlag(CBaseDo::FlagLocked, c.lockB);
        Select({ a, b });
        Command(ID_ARRANGE_GROUP);
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_EQ(Layer()->GetCount(), c.groups ? 1 : 2);
        if (c.groups) {
            auto* pGroup = dynamic_cast<CGroupDo*>(At(0));
            ASSERT_NE(pGroup, nullptr);
            EXPECT_EQ(pGroup->GetAt(0)->HasFlag(CBaseDo::FlagLocked), !c.unlocked);
            // Unlocking first and grouping are one step.
            Command(ID_EDIT_UNDO);
            EXPECT_EQ(Layer()->GetCount(), 2);
            // One undo has to take back the grouping and, where the lock was cleared first, the
            // unlocking as well.
            EXPECT_EQ(a->HasFlag(CBaseDo::FlagLocked), c.lockA);
        }
    }
}

TEST_F(Commands, AlignObjectsOnOneObjectAlignsItToThePage)
{
    CBaseDo* a = Place(CRect(10000, 20000, 30000, 40000));
    Select({ a });
    bool pageTicked = false;
    CAnsweredDialog::SetAnswer(IDD_ALIGN_OBJECTS, [&](CDialog& dialog) {
        // Noted inside the dialog and checked after the command, so the test also fails if the
        // dialog does not open at all.
        pageTicked = dialog.IsDlgButtonChecked(IDC_ALIGN_INCLUDE_PAGE) == BST_CHECKED;
        EXPECT_FALSE(dialog.GetDlgItem(IDC_ALIGN_HSPACE)->IsWindowEnabled()) << "no spacing for one object";
        dialog.CheckRadioButton(IDC_ALIGN_HNONE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_RIGHT);
        dialog.CheckRadioButton(IDC_ALIGN_VNONE, IDC_ALIGN_TOP_TO_BOTTOM, IDC_ALIGN_BOTTOM);
        return IDOK;
    });
    Command(ID_ARRANGE_ALIGN_OBJECTS);
    EXPECT_TRUE(pageTicked);
    const CRect page = doc->GetSpread(0)->GetBounds();
    EXPECT_EQ(Box(a).right, page.right);
    EXPECT_EQ(Box(a).bottom, page.bottom);

    // Cancel records nothing.
    doc->ClearCmdStack();
    CAnsweredDialog::SetAnswer(IDD_ALIGN_OBJECTS, [](CDialog&) { return IDCANCEL; });
    Command(ID_ARRANGE_ALIGN_OBJECTS);
    EXPECT_FALSE(doc->GetCmdStack().CanUndo());
}

TEST_F(Commands, RepeatRotatesTheNewSelectionAboutItsOwnCentre)
{
    CBaseDo* a = Place(CRect(0, 0, 20000, 10000));
    CBaseDo* b = Place(CRect(100000, 0, 120000, 10000));
    Select({ a });
    Command(ID_ARRANGE_ROTATE_90);
    Select({ b });
    EXPECT_EQ(Menu(ID_EDIT_REDO).text, CString(L"&Repeat Rotate\tCtrl+Y"));
    Command(ID_EDIT_REDO);
    EXPECT_EQ(b->GetRotation(), 9000);
    // b is 20000 x 10000 about (110000, 5000). Turned about that centre it covers 105000..115000
    // by -5000..15000; a turn about the centre of a would have carried it far away.
    EXPECT_EQ(Box(b), CRect(105000, -5000, 115000, 15000));
}

// --- the program as a user sees it -------------------------------------------------------------

TEST_F(Commands, RepeatActsOnTheTextBeingEditedBeforeTheObjects)
{
    Story::CRoot& root = doc->GetStoryRoot();
    Kernel::CPtr<Story::CStory> story(root.NewStory());
    root.Append(story.Get());
    story->SetText(L"Bold words");
    Story::CSelection text(story.Get());
    text.Select(0, 4);
    root.SetCurrentSelection(&text);
    Place(CRect(0, 0, 10000, 10000));
    // An object is selected as well as the text, so a repeat that turned to the objects first
    // would leave the second word unchanged and be noticed.
    Select({ At(0) });
    Kernel::CPtr<Story::CGlyphAttsDelta> bold(new Story::CGlyphAttsDelta);
    bold->SetInt(Story::GlyphIntWeight, 700);
    ASSERT_TRUE(doc->GetCmdStack().AddDo(Kernel::CPtr<QCCmd>(new Story::CCmdApplyGlyphDelta(bold.Get())), &text));
    ASSERT_EQ(story->GetGlyphAtts(0).GetInt(Story::GlyphIntWeight), 700);
    ASSERT_NE(story->GetGlyphAtts(6).GetInt(Story::GlyphIntWeight), 700);

    // Another story's selection, or none, is no target.
    Story::CSelection words(story.Get());
    // Characters 5 to 10 are the second word. Position 6 lies in it and is not bold yet, which the
    // check before made sure of.
    words.Select(5, 10);
    Kernel::CPtr<Story::CStory> foreign(new Story::CStory);
    Story::CSelection elsewhere(foreign.Get());
    root.SetCurrentSelection(&elsewhere);
    EXPECT_EQ(Menu(ID_EDIT_REDO).text.Left(8), CString(L"&Can't R"));
    root.SetCurrentSelection(nullptr);
    EXPECT_FALSE(Menu(ID_EDIT_REDO).enabled);

    root.SetCurrentSelection(&words);
    const MenuState redo = Menu(ID_EDIT_REDO);
    EXPECT_TRUE(redo.enabled);
    EXPECT_EQ(redo.text.Left(7), CString(L"&Repeat"));
    Command(ID_EDIT_REDO);
    EXPECT_EQ(story->GetGlyphAtts(6).GetInt(Story::GlyphIntWeight), 700) << "repeated on the text";
    // One undo takes away the repeated step alone: the second word loses its weight, while the
    // first keeps it from the original command.
    Command(ID_EDIT_UNDO);
    EXPECT_NE(story->GetGlyphAtts(6).GetInt(Story::GlyphIntWeight), 700);
    EXPECT_EQ(story->GetGlyphAtts(0).GetInt(Story::GlyphIntWeight), 700) << "one step undone";
    // The root points at a selection that lives on this function's stack, so it is let go before
    // the function ends. The recorded commands refer to the story, so the history is cleared
    // before the story is removed.
    root.SetCurrentSelection(nullptr);
    doc->ClearCmdStack();
    root.Remove(story.Get());
}

TEST_F(Commands, PictureOfThreeShapesAlignedLeftAndGroupedWithTheEditMenuOpen)
{
    struct Shape {
        CRect rect;
        COLORREF colour;
    };
    const Shape shapes[] = {
        { CRect(100000, 100000, 200000, 180000), RGB(210, 60, 50) },
        { CRect(180000, 240000, 330000, 300000), RGB(60, 150, 80) },
        { CRect(260000, 360000, 360000, 480000), RGB(50, 90, 200) },
    };
    std::vector<CBaseDo*> placed;
    for (const Shape& shape : shapes) {
        CPolyCurveDo* pObject = Place(shape.rect);
        pObject->SetFill(QuarnGDI::CFillSolid(shape.colour), false, true);
        placed.push_back(pObject);
    }
    view->SetSelection(CBaseDoVector(placed.begin(), placed.end()), 0, true);
    PumpMessages(theApp);
    // The first shape is selected last, so the others line up on its left edge.
    std::swap(placed.front(), placed.back());
    view->SetSelection(CBaseDoVector(placed.begin(), placed.end()), 0, true);
    PumpMessages(theApp);
    Command(ID_ALIGN_LEFT);
    for (CBaseDo* pObject : placed)
        EXPECT_EQ(Box(pObject).left, 100000);
    Command(ID_ARRANGE_GROUP);
    ASSERT_EQ(Layer()->GetCount(), 1);
    EXPECT_EQ(Menu(ID_EDIT_UNDO).text, CString(L"&Undo Group\tCtrl+Z"));

    view->ZoomToSpread(0);
    view->RedrawNow();
    Frame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    QWidget* pFrame = vn::user::WidgetOf(Frame()->GetSafeHwnd());
    ASSERT_NE(pFrame, nullptr);
    // Limited to direct children, so a menu bar that belongs to some inner window is not taken for
    // the frame's own.
    auto* pBar = pFrame->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pBar, nullptr);
    QAction* pEdit = nullptr;
    for (QAction* pAction : pBar->actions())
        if (pAction->text() == QStringLiteral("&Edit"))
            pEdit = pAction;
    ASSERT_NE(pEdit, nullptr);
    pBar->setActiveAction(pEdit);
    QApplication::processEvents();
    QMenu* pOpen = pEdit->menu();
    ASSERT_NE(pOpen, nullptr);
    ASSERT_TRUE(pOpen->isVisible());
    ASSERT_FALSE(pOpen->actions().isEmpty());
    // An item's text holds its shortcut after a tab; the part before the tab is compared.
    EXPECT_EQ(pOpen->actions().front()->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("&Undo Group"));

    // The frame with the open menu drawn where it stands over it.
    QImage picture = pFrame->grab().toImage();
    {
        QPainter painter(&picture);
        // The open menu is a window of its own and is not part of the frame's grab, so it is drawn
        // in at the place where it stands over the frame. The painter lives in its own block and
        // has finished before the picture is saved.
        painter.drawImage(pFrame->mapFromGlobal(pOpen->mapToGlobal(QPoint(0, 0))), pOpen->grab().toImage());
    }
    pOpen->hide();
    pBar->setActiveAction(nullptr);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "aligned-left-grouped-edit-menu.png").string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;
}

TEST_F(Commands, PictureOfFourEnvelopedRectanglesBesideTheLayersPane)
{
    // The arch, the barrel, the flag and the rainbow, each over a rectangle
    // with a grid of stripes so that the bending shows.
    const int styles[] = { 0, 3, 5, 13 };
    for (int i = 0; i < 4; ++i) {
        // Places the four objects two by two, at 40000 or 300000 across and 60000 or 260000 down.
        // The rectangle is 200000 wide, and the five stripes inside start every 33000 units, the
        // last ending at 169000.
        const int left = 40000 + (i % 2) * 260000, top = 60000 + (i / 2) * 200000;
        Q2DPolyCurve curves;
        curves.AddRect(CRect(left, top, left + 200000, top + 120000));
        for (int s = 1; s < 6; ++s)
            curves.AddRect(CRect(left + s * 33000, top, left + s * 33000 + 4000, top + 120000));
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curves));
        object->SetFill(QuarnGDI::CFillSolid(RGB(40 + 50 * i, 90, 200 - 40 * i)), false, true);
        doc->GetSpread(0)->AddObject(object.Get());
        Select({ object.Get() });
        doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdEnvelope(1, styles[i])));
        PumpMessages(theApp);
        ASSERT_NE(dynamic_cast<CEnvelopeDo*>(doc->GetSelection().GetItem(0)), nullptr);
    }
    view->ClearSelection();
    LayersPane* pPane = GetStudioManager()->GetLayersPane();
    ASSERT_NE(pPane, nullptr);
    pPane->ShowWindow(SW_SHOWNOACTIVATE);
    pPane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    view->ZoomToSpread(0);
    view->RedrawNow();
    Frame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    QApplication::processEvents();
    QWidget* pFrame = vn::user::WidgetOf(Frame()->GetSafeHwnd());
    QWidget* pPaneWidget = vn::user::WidgetOf(pPane->GetSafeHwnd());
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pPaneWidget, nullptr);
    const QImage frame = pFrame->grab().toImage();
    const QImage pane = pPaneWidget->grab().toImage();
    // Both grabs go side by side with a strip of 8 pixels between them, and the picture is as high
    // as the taller one. The grey fill shows wherever the shorter one leaves room.
    QImage picture(frame.width() + pane.width() + 8, std::max(frame.height(), pane.height()), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, frame);
        painter.drawImage(frame.width() + 8, 0, pane);
    }
    pPane->ShowWindow(SW_HIDE);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "enveloped-rectangles-layers-pane.png").string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;
}

// --- effects ------------------------------------------------------------------------------------

TEST_F(Commands, RemoveThreeDEffectsSwitchesTheSelectionsEffectsOffAsOneStep)
{
    CPolyCurveDo* extruded = Place(CRect(72000, 72000, 144000, 144000));
    CPolyCurveDo* plain = Place(CRect(216000, 72000, 288000, 144000));
    extruded->Set3dEffectsEnabled(true);
    Q3dApplet::Parameters deep;
    deep.SetDepth(20000);
    extruded->Get3dEffects()->SetParameters(deep);
    // The depth was changed through the parameters, so boxes worked out earlier have to be dropped
    // before the wider bounds are read below.
    extruded->InvalidateCaches();
    const CRect withSides = extruded->GetBoundsRect(2);
    EXPECT_GT(withSides.right, 144000);
    Select({ extruded, plain });
    const std::string before = ArchiveForm();

    EXPECT_TRUE(Enabled(ID_REMOVE_3D_EFFECTS));
    Command(ID_REMOVE_3D_EFFECTS);
    // The objects are read from the layer again instead of through the earlier pointers, so the
    // check holds for whatever the layer contains after the command.
    EXPECT_FALSE(At(0)->Has3dEffects());
    EXPECT_FALSE(At(1)->Has3dEffects());
    EXPECT_EQ(At(0)->GetBoundsRect(2), CRect(72000, 72000, 144000, 144000));
    EXPECT_EQ(UndoText(), CString(L"Remove 3D Effects"));
    const std::string after = ArchiveForm();
    EXPECT_NE(after, before);

    Command(ID_EDIT_UNDO);
    ASSERT_TRUE(At(0)->Has3dEffects());
    // Undo must bring back the settings as well as the switch: the depth of 20000 and the box with
    // the extruded sides.
    EXPECT_EQ(At(0)->Get3dEffects()->GetParameters().GetDepth(), 20000.0);
    EXPECT_EQ(At(0)->GetBoundsRect(2), withSides);
    EXPECT_EQ(ArchiveForm(), before);
    Command(ID_EDIT_REDO);
    EXPECT_FALSE(At(0)->Has3dEffects());
    EXPECT_EQ(ArchiveForm(), after);
}
