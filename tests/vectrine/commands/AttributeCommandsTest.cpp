// The line, shadow, colour, brush and effect commands in the running
// program: each change reaches the program as a command, a studio
// notification or a command handed to the document; after Undo the
// document's archive form is the form before, byte for byte, after Redo the
// form after. Edits of one attribute in a row merge into one step.
#include "RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/EditToolsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "Vectrine/AttributesRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/stdobj/StudioNotify.h"
#include "commands/targets/styles/LinesCT.h"
#include "dialogs/AnsweredDialog.h"
#include "dialogs/TipMan.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/commands/CmdEditLinkedColour.h"
#include "model/commands/CmdQuickShapeParameterChange.h"
#include "model/commands/CmdSetLineStyle.h"
#include "model/commands/CmdShadow.h"
#include "model/commands/CmdTransform.h"
#include "model/commands/CmdTransparency.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/commands/CmdEnvelope.h"
#include "model/objects/GroupDo.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include <QUI/ToolBarButtonWnd.h>
#include <QuarnUiGdi/LineStylesCombo.h>
#include "model/stdobj/CommandFunctions.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "model/tables/gallery/DisplayList.h"
#include "tools/line/PaintbrushMt.h"
#include "model/objects/quickshapes/QuickShapeInfo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Kernel/ProcessorFeatures.h>
#include <QUI/SpinEditSlider.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>
#include <Raster/OuterGlowEffect.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// Runs the attribute and effect commands inside a live program and checks that they undo and redo.
// A typical test places objects, selects them, takes ArchiveForm, makes the change through
// Perform, Notify, Command or a message from a toolbar control, and then compares the forms after
// Undo and Redo. The tests read the document, the view and the undo stack from the fixture, so a
// step count depends on what the test has already done. EffectCommands extends the fixture with
// prepared answers for modal dialogs. The application object here is the one PumpMessages works
// through messages with.
CVectrineApp theApp;

// Fixture for the commands that act on the selection. Most of the commands built here take no
// object, so Select has to come before the change; a test that changes the selection in between
// also changes what later commands touch and whether they merge.
class AttributeCommands : public RunningProgram
{
protected:
    // Resets the object defaults, because tests read the chain and brush widths from them and one
    // test changes the widths of the defaults itself.
    void Prepare() override { doc->GetObjectDefaults().SetDefaults(); }

    // The rectangles have a solid line as well.
    void Dress(CPolyCurveDo& object) const override
    {
        // MaskAll applies the whole style, width included. The 750 is the starting width that
        // later checks rely on, for instance as the width after Undo and as "0.75 pt" in the width
        // box.
        object.SetLineStyle(QuarnGDI::CLineStyleSolid(750), QuarnGDI::CLineStyle::MaskAll);
    }

    // Whether the menu bar has the command, and enabled.
    static std::optional<bool> MenuEnabled(UINT id)
    {
        // A missing menu item gives nullopt and a greyed one gives false, so a test that expects
        // false does not pass just because the command has gone from the menu.
        const MenuState state = Menu(id);
        return state.found ? std::optional<bool>(state.enabled) : std::nullopt;
    }

    // Counts steps and not commands: a command that merges into the step before it leaves the
    // number as it was, which is how the tests tell merging from a new step.
    int UndoSize() const { return doc->GetCmdStack().UndoSize(); }

    // Takes a freshly created command and hands it over in a CPtr, so callers write new in the
    // call and never delete. Messages are pumped before returning, so that what the command posted
    // has been handled when the test looks at the result.
    void Perform(QCCmd* pCmd)
    {
        doc->DoCmd(Kernel::CPtr<QCCmd>(pCmd));
        PumpMessages(theApp);
    }

    // Gives the object an enabled drop shadow of the opacity.
    static void GiveShadow(CBaseDo* pObject, LONG opacity)
    {
        // Sets the effects on the object directly and not through a command, so the test starts
        // with a shadow but without an undo step for it. The step counts in the shadow tests
        // depend on that.
        CDoFX effects(nullptr);
        std::unique_ptr<Raster::CDropShadowEffect> shadow(effects.MakeShadowEffect(Q2DLtGeneral()));
        shadow->SetOpacity(opacity);
        effects.SetEffect(*shadow);
        pObject->SetEffects(&effects);
    }

    // The object must already have a drop shadow, for example from GiveShadow. The check is an
    // EXPECT because the fatal ASSERT macros can only be used in functions that return void.
    static Raster::CDropShadowEffect& Shadow(CBaseDo* pObject)
    {
        Raster::CDropShadowEffect* pShadow = pObject->GetEffectsHolder()->GetDropShadow();
        EXPECT_NE(pShadow, nullptr);
        return *pShadow;
    }

    // The width in document units, 1000 to a point: 750 is the 0.75 pt that the width box shows.
    static double Width(CBaseDo* pObject) { return pObject->GetLineStyle()->GetWidth(); }

    // Gives the cursor handle for an id, so a test can compare it with the handle a drag
    // notification returns as its LRESULT.
    static HCURSOR Cursor(UINT id) { return CBaseCt::GetDropCursor(id); }
};

// --- attribute commands and their merging ---------------------------------------------------

TEST_F(AttributeCommands, LineWeightChangesInARowAreOneStepAndAColourChangeIsAnother)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    const std::string before = ArchiveForm();
    // MaskWidth takes just the width out of the solid style passed in; the other parts of the
    // object's line stay as they are.
    Perform(new CCmdSetLineStyle(QuarnGDI::CLineStyleSolid(2000), QuarnGDI::CLineStyle::MaskWidth));
    // Same selection, same mask and nothing in between, so this joins the step above. The joined
    // step has to keep the oldest state for Undo, width 750, and the newest for Redo, width 5000.
    Perform(new CCmdSetLineStyle(QuarnGDI::CLineStyleSolid(5000), QuarnGDI::CLineStyle::MaskWidth));
    EXPECT_EQ(Width(pObject), 5000);
    EXPECT_EQ(UndoSize(), 1) << "the second weight merges into the first";
    EXPECT_EQ(UndoText(), CString(_T("Line Weight")));
    const std::string after = ArchiveForm();

    // A colour change is a change of another kind: a step of its own.
    {
        const CString description(_T("Line Colour"));
        // The edit is recorded through a scope and not a command object. The inner braces end the
        // scope before UndoSize is read below.
        CDocEditScope scope(*doc, &description);
        pObject->SetLineFill(QuarnGDI::CFillSolid(RGB(200, 0, 0)));
    }
    EXPECT_EQ(UndoSize(), 2);
    // The step on top of the stack is now the colour, so this weight has nothing to merge with,
    // although an earlier step was a weight too.
    Perform(new CCmdSetLineStyle(QuarnGDI::CLineStyleSolid(6000), QuarnGDI::CLineStyle::MaskWidth));
    EXPECT_EQ(UndoSize(), 3) << "a weight after a colour starts again";

    // Two undos take back the 6000 weight and then the colour, which leaves the merged weight step
    // applied: width 5000, the form saved in after.
    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "one undo goes back before the first weight";
    EXPECT_EQ(Width(pObject), 750);
    doc->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo gives the newest weight";
}

TEST_F(AttributeCommands, LineStylesMergeOnlyForTheSameSelectionAndTheSameValue)
{
    CPolyCurveDo* a = Place(CRect(10000, 10000, 40000, 30000));
    CPolyCurveDo* b = Place(CRect(50000, 10000, 80000, 30000));
    Select({ a });
    // The first weight belongs to a alone. Had the next one merged into it after the selection
    // moved to b, a single undo would have to restore two different objects.
    Perform(new CCmdSetLineStyle(QuarnGDI::CLineStyleSolid(2000), QuarnGDI::CLineStyle::MaskWidth));
    Select({ b });
    Perform(new CCmdSetLineStyle(QuarnGDI::CLineStyleSolid(3000), QuarnGDI::CLineStyle::MaskWidth));
    EXPECT_EQ(UndoSize(), 2) << "another selection is another step";

    // The width of 100 is a decoy: MaskBehind must apply the behind-fill flag alone, and the last
    // check finds b still at 3000.
    QuarnGDI::CLineStyleSolid behind(100);
    behind.SetBehindFill(true);
    Perform(new CCmdSetLineStyle(behind, QuarnGDI::CLineStyle::MaskBehind));
    EXPECT_EQ(UndoText(), CString(_T("Line behind fill")));
    behind.SetBehindFill(false);
    // Same selection and same mask as the command before, yet it must stay separate: two weight
    // steps and two behind-fill steps make four. Widths merge whatever their value, while other
    // parts merge only if the value is equal.
    Perform(new CCmdSetLineStyle(behind, QuarnGDI::CLineStyle::MaskBehind));
    EXPECT_EQ(UndoSize(), 4) << "a different value of a part other than the width does not merge";
    EXPECT_FALSE(b->GetLineStyle()->IsBehindFill());
    EXPECT_EQ(Width(b), 3000) << "the mask leaves the width";
}

TEST_F(AttributeCommands, LineStylesOfObjectsInsideGroupsComeBackOnUndo)
{
    CPolyCurveDo* a = Place(CRect(10000, 10000, 40000, 30000));
    CPolyCurveDo* b = Place(CRect(50000, 10000, 80000, 30000));
    // Gives b another width than a, so that an undo which restored one common style to both
    // members would show up in the comparison below.
    b->SetLineStyle(QuarnGDI::CLineStyleSolid(1500), QuarnGDI::CLineStyle::MaskAll);
    Select({ a, b });
    Command(ID_ARRANGE_GROUP_TOGGLE);
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    CDoContainer* pGroup = doc->GetSelection().GetItem(0)->GetDoContainer();
    ASSERT_NE(pGroup, nullptr);
    ASSERT_EQ(pGroup->GetCount(), 2);
    // The pointers are read back from the group's own list, so that the checks look at the members
    // the command has to reach. The casts give null for any other kind of object, which the next
    // check catches.
    a = dynamic_cast<CPolyCurveDo*>(pGroup->GetAt(0));
    b = dynamic_cast<CPolyCurveDo*>(pGroup->GetAt(1));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // Taken after grouping, so that one undo of the line command leads back to exactly this form
    // and the group itself stays.
    const std::string before = ArchiveForm();
    // The selection holds one item, the group, so the command has to go down to both members and
    // remember each one's line separately: 750 for a and 1500 for b.
    Perform(new CCmdSetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskKind));
    EXPECT_TRUE(a->GetLineStyle()->IsNone());
    EXPECT_TRUE(b->GetLineStyle()->IsNone());
    const std::string after = ArchiveForm();
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    EXPECT_EQ(Width(b), 1500);
    doc->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
}

TEST_F(AttributeCommands, ShadowOpacityEditsMergeAndABlurEditDoesNot)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    GiveShadow(pObject, 127);
    Select({ pObject });
    const std::string before = ArchiveForm();
    // One record carries the values for all kinds of shadow edit; the first argument of CCmdShadow
    // says which field counts. That is why the same record can be reused below with the opacity
    // still in it.
    ShadowAtts value;
    value.opacity = 60;
    Perform(new CCmdShadow(CCmdShadow::Opacity, value));
    value.opacity = 30;
    // Two opacity edits in a row become one step whose undo value is the 127 from before the first
    // edit, not the 60 in between.
    Perform(new CCmdShadow(CCmdShadow::Opacity, value));
    EXPECT_EQ(UndoSize(), 1);
    EXPECT_EQ(UndoText(), CString(_T("Shadow Opacity")));
    EXPECT_EQ(Shadow(pObject).GetOpacity(), 30);
    const std::string opaque = ArchiveForm();
    value.blur = 12000;
    // The record still holds opacity 30, but the kind is Blur. Another kind of edit starts its own
    // step, so the first undo below takes away the blur and leaves the opacity at 30.
    Perform(new CCmdShadow(CCmdShadow::Blur, value));
    EXPECT_EQ(UndoSize(), 2);
    EXPECT_EQ(Shadow(pObject).GetBlur(), 12000);
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), opaque));
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "the merged step restores the opacity before the first edit";
    EXPECT_EQ(Shadow(pObject).GetOpacity(), 127);
    doc->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(), opaque));
}

TEST_F(AttributeCommands, ShadowShearsTurnOneAxisKeepItsLengthAndUndoExactly)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    GiveShadow(pObject, 127);
    // The four numbers form a matrix whose columns are the axes: the x axis is (m[0], m[2]) = (2,
    // 0) with length 2, and the y axis is (m[1], m[3]) = (0, 3) with length 3. Different lengths
    // show whether a shear keeps the right one.
    Shadow(pObject).SetSlant(2.0, 0.0, 0.0, 3.0);
    Select({ pObject });
    const std::string before = ArchiveForm();
    ShadowAtts value;
    value.yAxisAngle = std::numbers::pi / 4; // shear x by 45 degrees: the y axis leans to 135
    Perform(new CCmdShadow(CCmdShadow::ShearX, value));
    double m[4];
    Shadow(pObject).GetSlant(m);
    EXPECT_NEAR(m[0], 2.0, 1e-9);
    EXPECT_NEAR(m[2], 0.0, 1e-9);
    // The y axis keeps its length of 3 and points to 135 degrees: 3 * cos 135 = -2.121 and 3 * sin
    // 135 = 2.121. The x axis, checked above, stays at (2, 0).
    EXPECT_NEAR(m[1], -3.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(m[3], 3.0 / std::sqrt(2.0), 1e-9);
    value.xAxisAngle = std::numbers::pi / 2;
    // Turns the x axis to 90 degrees at its length of 2, which gives (0, 2). As a shear of the
    // other axis this is a step of its own.
    Perform(new CCmdShadow(CCmdShadow::ShearY, value));
    Shadow(pObject).GetSlant(m);
    EXPECT_NEAR(m[0], 0.0, 1e-9);
    EXPECT_NEAR(m[2], 2.0, 1e-9);
    EXPECT_EQ(UndoSize(), 2);
    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    // Shearing back by the opposite angle would leave rounding errors from sine and cosine, and
    // the byte comparison would fail. Undo therefore has to put stored numbers back.
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "the slant comes back exactly, not recomputed";
}

TEST_F(AttributeCommands, TransparencyChangesInARowMergeIntoOneStep)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    const std::string before = ArchiveForm();
    Perform(new CCmdTransparency(QuarnGDI::CTransparencyFlat(200), _T("Transparency")));
    // Joins the step above, so the stack holds one step that leads from the original transparency
    // to level 100; level 200 can no longer be reached by Undo or Redo.
    Perform(new CCmdTransparency(QuarnGDI::CTransparencyFlat(100), _T("Transparency")));
    EXPECT_EQ(UndoSize(), 1);
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&pObject->GetTransparency());
    ASSERT_NE(pFlat, nullptr);
    EXPECT_EQ(pFlat->GetLevel(), 100);
    const std::string after = ArchiveForm();
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    doc->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
}

TEST_F(AttributeCommands, QuickShapeParameterSwapsBackAndForth)
{
    Kernel::CPtr<CQShapeDo> shape(new CQShapeDo);
    shape->SetKind(1);
    shape->SetBounds(CRect(10000, 10000, 60000, 40000));
    doc->GetSpread(0)->AddObject(shape.Get());
    shape->GetRotationCentre();
    // The test works on parameter 0, so the shape must have at least one handle.
    ASSERT_GT(shape->GetHandleCount(), 0);
    Select({ shape.Get() });
    CQuickShapeInfo* pGeometry = shape->GetGeometry();
    QCUnit before;
    pGeometry->GetDisplayValue(0, before);
    const std::string formBefore = ArchiveForm();
    // The maker changes the shape itself, then records the value before.
    QCUnit changed = before;
    // Half the value plus one differs from the value unless the value is 2; for example 10 becomes
    // 6. The check that the archive forms differ stops the test if the change had no effect.
    changed.SetValue(before.GetValue() / 2 + 1);
    pGeometry->SetDisplayValue(0, changed);
    // The parameter was changed behind the shape's back, so what it has cached from the old value
    // must go before the new form is taken.
    shape->InvalidateCaches();
    const std::string formAfter = ArchiveForm();
    ASSERT_NE(formAfter, formBefore);
    // AddCmd records a change that has already been made, where DoCmd would carry it out. The
    // command is given just the old value, so Undo must exchange it with the shape's current value
    // to have something for Redo to put back.
    doc->AddCmd(Kernel::CPtr<QCCmd>(new CCmdQuickShapeParameterChange(0, before, doc->GetSelection())));
    EXPECT_EQ(UndoText().Find(_T("Edit ")), 0) << ::testing::PrintToString(UndoText());
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), formBefore));
    doc->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(), formAfter));
    // A second undo after the redo shows that the exchange works repeatedly and does not use up
    // the stored value.
    doc->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(), formBefore));
}

TEST_F(AttributeCommands, EditLinkedColourUndoesInItsOwnDocumentWhicheverIsActive)
{
    const QuarnGDI::CRGBColour red(RGB(200, 0, 0), _T("Red"));
    const QuarnGDI::CRGBColour green(RGB(0, 160, 0), _T("Green"));
    const CLinkedColour linked(&red, _T("Brand"), 0);
    CLinkedColour tinted(&red, _T("Brand light"), 0);
    // Both entries are linked to the same source colour but this one has a tint, so the test can
    // tell apart what an edit passes on, the colour value, from what stays with the entry, the
    // tint.
    tinted.SetTint(0.4);
    CColourTableVn& table = doc->GetColourTable();
    // The table may already hold entries, so the position is taken before adding: linked lands at
    // index and tinted at index + 1.
    const int index = table.GetCount();
    table.Add(linked);
    table.Add(tinted);
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    pObject->SetFill(QuarnGDI::CFillSolid(linked), false, true);
    const std::string before = ArchiveForm();

    const CLinkedColour edited(&green, _T("Brand"), 0);
    // The command is given its document and the table position outright. This is what lets Undo
    // and Redo find the right table later, when another document is active.
    doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdEditLinkedColour(*doc, index, edited)));
    EXPECT_EQ(UndoText(), CString(_T("Edit Linked Colour")));
    const auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&pObject->GetFill(false, false));
    ASSERT_NE(pFill, nullptr);
    const std::string after = ArchiveForm();
    EXPECT_NE(after, before) << "the object's linked colour follows the edit";
    const auto* pTinted = dynamic_cast<const CLinkedColour*>(table.GetAt(index + 1));
    ASSERT_NE(pTinted, nullptr);
    // EqualColourValue holds although the tints differ, 0.4 here and none set on the edited
    // colour, so the tint needs its own check on the next line.
    EXPECT_TRUE(pTinted->EqualColourValue(edited)) << "the entry linked to the same source follows";
    EXPECT_DOUBLE_EQ(pTinted->GetTint(), 0.4) << "and keeps its own tint";

    // Another document becomes active; undo and redo still act on the first.
    CVectrineDoc* pFirst = doc;
    // From here on the active document is the new one, so the first is reached through pFirst and
    // through the table reference taken earlier.
    Command(ID_FILE_NEW);
    CVectrineDoc* pSecond = CVectrineDoc::GetActiveDoc();
    ASSERT_NE(pSecond, pFirst);
    CColourTableVn& otherTable = pSecond->GetColourTable();
    // The second document gets the same linked colour and an object filled with it. An undo that
    // went by the active document or by the colour's name would change these and be noticed.
    otherTable.Add(linked);
    Place(CRect(10000, 10000, 40000, 30000), PlacedFill, pSecond)->SetFill(QuarnGDI::CFillSolid(linked), false, true);
    const std::string secondBefore = ArchiveForm(pSecond);
    const int secondCount = otherTable.GetCount();
    pFirst->GetCmdStack().Undo();
    EXPECT_TRUE(SameForm(ArchiveForm(pFirst), before));
    EXPECT_TRUE(dynamic_cast<const CLinkedColour*>(table.GetAt(index))->EqualColourValue(linked));
    EXPECT_DOUBLE_EQ(table.GetAt(index + 1)->GetTint(), 0.4);
    pFirst->GetCmdStack().Redo();
    EXPECT_TRUE(SameForm(ArchiveForm(pFirst), after));
    EXPECT_TRUE(SameForm(ArchiveForm(pSecond), secondBefore)) << "the active document is not touched";
    EXPECT_TRUE(dynamic_cast<const CLinkedColour*>(otherTable.GetAt(secondCount - 1))->EqualColourValue(linked));
    // The higher position goes first; removing index first would move the tinted entry down by
    // one.
    table.RemoveAt(index + 1);
    table.RemoveAt(index);
}

// --- line styles from the studio and the context toolbar ------------------------------------

namespace {

// A horizontal dimension line between two points, on the document's first spread.
CDimensionLineDo* PlaceDimensionLine(CVectrineDoc* pDoc, const CPoint& from, const CPoint& to)
{
    // Builds the line with its router and both ends before adding it to the spread. The local CPtr
    // lets go on return, so the pointer handed back is a borrowed one and the object lives on
    // through the spread.
    Kernel::CPtr<CDimensionLineDo> line = new CDimensionLineDo;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(CDimensionRouter::KindHorizontal, line.Get()));
    line->SetRouter(router.get(), false);
    line->SetEndPoint(0, from);
    line->SetEndPoint(1, to);
    // The route depends on both end points, so it is worked out after the two have been set.
    line->Reroute(false);
    pDoc->GetSpread(0)->AddObject(line.Get());
    return line.Get();
}

} // namespace

TEST_F(AttributeCommands, EachLineCommandUndoesAndRedoesToTheSameArchiveForm)
{
    // The payloads are passed by address in LPARAM, so they are locals of the test and outlive the
    // loop that sends them. The width of 300 differs from the object's 750 to show that a style
    // from the gallery does not bring its own width along.
    QuarnGDI::CLineStyleDashed dashed(300);
    dashed.SetSegmentSpacing(std::vector<double> { 1500, 750 });
    dashed.SetStyleId(7);
    QuarnGDI::CLineStyle arrow(0);
    arrow.SetStartLineEnd(1);
    CDisplayList chain;
    chain.Add(new CPolyCurveDo([] {
        Q2DCurve curve;
        curve.AddRect(CRect(0, 0, 3000, 3000));
        return curve;
    }()));
    const ChainNotifyRecord chainRecord { &chain, _T("Squares") };
    CDsBase units;
    units.SetUnits(QCUnit::Millimetres);

    // One row per way of changing a line. The check gets the object as an argument because it is
    // created inside the loop, and dimension chooses between a dimension line and a rectangle as
    // that object.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void(CBaseDo*)> check;
        const wchar_t* undoText;
        bool dimension { false };
    };
    const Case cases[] = {
        { "width 2000 from the line pane", [] { Notify(28, 2000); },
          [](CBaseDo* p) {
              EXPECT_EQ(p->GetLineStyle()->GetWidth(), 2000);
              EXPECT_FALSE(p->GetLineStyle()->IsNone());
          },
          L"Line Weight" },
        { "width 0 removes the line", [] { Notify(28, 0); },
          [](CBaseDo* p) { EXPECT_TRUE(p->GetLineStyle()->IsNone()); }, L"Line Style" },
        { "a dashed style from the gallery keeps the width",
          [&] { Notify(14, reinterpret_cast<LPARAM>(&dashed)); },
          [](CBaseDo* p) {
              const auto* pDashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(p->GetLineStyle());
              ASSERT_NE(pDashed, nullptr);
              EXPECT_EQ(pDashed->GetWidth(), 750);
              EXPECT_EQ(pDashed->GetStyleId(), 7);
          },
          L"Line Style" },
        { "a line start from the ends list",
          [&] { Notify(15, reinterpret_cast<LPARAM>(&arrow), 0x110); },
          [](CBaseDo* p) {
              EXPECT_EQ(p->GetLineStyle()->GetStartLineEnd(), 1);
              EXPECT_EQ(p->GetLineStyle()->GetWidth(), 750);
          },
          L"Line Style" },
        { "behind the fill", [] { Notify(26); },
          [](CBaseDo* p) { EXPECT_TRUE(p->GetLineStyle()->IsBehindFill()); }, L"Line behind fill" },
        { "the line keeps its size when the object is scaled", [] { Notify(27); },
          [](CBaseDo* p) {
              EXPECT_FALSE(p->GetLineStyle()->IsScaleWithObject());
              EXPECT_EQ(p->GetLineStyle()->GetWidth(), 750);
          },
          L"Scale lines with object" },
        { "a chain line at the defaults' chain width", [&] { Notify(16, reinterpret_cast<LPARAM>(&chainRecord)); },
          [&](CBaseDo* p) {
              EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleChain*>(p->GetLineStyle()), nullptr);
              EXPECT_EQ(p->GetLineStyle()->GetWidth(), doc->GetObjectDefaults().GetChainParameter());
          },
          L"Line Style" },
        { "dimension units", [&] { Notify(29, reinterpret_cast<LPARAM>(&units), CDsBase::MaskUnits); },
          [](CBaseDo* p) { EXPECT_EQ(dynamic_cast<CDimensionLineDo*>(p)->GetStyle().GetUnits(), QCUnit::Millimetres); },
          L"Dimension Style", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the program state afresh for each row, so that the count of one step and the
        // default line of 750 hold for every row and not just the first.
        SetUp();
        CBaseDo* pObject = nullptr;
        if (c.dimension) {
            pObject = PlaceDimensionLine(doc, CPoint(10000, 10000), CPoint(90000, 10000));
        } else {
            pObject = Place(CRect(10000, 10000, 40000, 30000));
        }
        Place(CRect(50000, 10000, 80000, 30000)); // not selected: never touched
        Select({ pObject });
        const std::string before = ArchiveForm();
        c.act();
        // A failed ASSERT inside a check leaves just that lambda; the undo and redo part below
        // still runs for the row.
        c.check(pObject);
        EXPECT_EQ(UndoSize(), 1);
        EXPECT_EQ(UndoText(), CString(c.undoText));
        const std::string after = ArchiveForm();
        // Without a real difference between the forms, the undo comparison below would pass for a
        // command that did nothing.
        EXPECT_NE(after, before);
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after));
    }
}

TEST_F(AttributeCommands, ScaleWithObjectTogglesAndDecidesWhetherAScaledLineGrows)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    const std::string unscaled = ArchiveForm();
    // Each press of the pane's box flips the setting as a step of its own;
    // undo and redo give the forms back byte for byte.
    std::vector<std::string> forms { unscaled };
    // A new line scales with its object, so the first press turns this off, the second on and the
    // third off. With the starting form this gives four entries in forms.
    for (const bool expected : { false, true, false }) {
        SCOPED_TRACE(expected ? "on again" : "off");
        Notify(27);
        EXPECT_EQ(pObject->GetLineStyle()->IsScaleWithObject(), expected);
        EXPECT_EQ(UndoText(), CString(_T("Scale lines with object")));
        forms.push_back(ArchiveForm());
    }
    EXPECT_EQ(UndoSize(), 3) << "toggles do not merge";
    EXPECT_TRUE(SameForm(forms[2], forms[0])) << "a line that scales again stores as it did";
    // The document stands at forms[3] here, so the first undo must give forms[2] and the last one
    // forms[0]. The redo loop then climbs from forms[1] back to forms[3].
    for (int i = 2; i >= 0; --i) {
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), forms[size_t(i)])) << "undo to " << i;
    }
    for (size_t i = 1; i < forms.size(); ++i) {
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), forms[i])) << "redo to " << i;
    }

    // Scaled to twice its size, the object's line doubles only while it scales.
    for (const bool scale : { false, true }) {
        SCOPED_TRACE(scale ? "scaling line" : "fixed line");
        // The redos above left the setting off, so the first round needs no press and the second
        // needs one. The press comes before the form is saved, so the one undo below takes back
        // just the transform.
        if (pObject->GetLineStyle()->IsScaleWithObject() != scale)
            Notify(27);
        const std::string before = ArchiveForm();
        const double width = Width(pObject);
        Perform(new CCmdTransform(Q2DLtGeneral(Q2DLtScale(2)), IDS_CMD_TRANSFORM));
        // In the first round 750 stays 750. The redo that ends the round leaves the object
        // enlarged, so the second round measures from the current width and 750 becomes 1500.
        EXPECT_EQ(Width(pObject), scale ? 2 * width : width);
        EXPECT_EQ(pObject->GetLineStyle()->IsScaleWithObject(), scale);
        const std::string after = ArchiveForm();
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
        EXPECT_EQ(Width(pObject), width);
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after));
    }
}

TEST_F(AttributeCommands, WeightsWithNothingSelectedChangeTheDefaultsAndTheBrushDefaultsUnderThePaintbrush)
{
    // A copy, because the defaults object changes during the test and a reference would show the
    // new width as well.
    const QuarnGDI::CLineStyle brushBefore(doc->GetObjectDefaults().GetBrushLineStyle());
    // Nothing has been placed, so the selection is empty and the weight goes to the defaults, for
    // every object kind but not for the brush.
    Notify(28, 2000);
    EXPECT_EQ(UndoSize(), 0) << "defaults are not a step";
    for (int kind = 0; kind < CObjectDefaults::KindCount; ++kind)
        EXPECT_EQ(doc->GetObjectDefaults().GetLineStyle(kind).GetWidth(), 2000) << kind;
    EXPECT_EQ(doc->GetObjectDefaults().GetBrushLineStyle().GetWidth(), brushBefore.GetWidth());

    Command(ID_TOOL_PAINTBRUSH);
    // The current tool decides which default a weight goes to, so the test first makes sure that
    // the paintbrush really is active.
    ASSERT_NE(dynamic_cast<CPaintbrushMt*>(view->GetTool()), nullptr);
    Notify(28, 9000);
    EXPECT_EQ(doc->GetObjectDefaults().GetBrushLineStyle().GetWidth(), 9000);
    EXPECT_EQ(doc->GetObjectDefaults().GetLineStyle(0).GetWidth(), 2000) << "the ordinary default stays";
    Command(ID_TOOL_POINTER);
}

TEST_F(AttributeCommands, ALineStyleDraggedOverTheDrawingShowsItsCursorAndADropSelectsFirst)
{
    // The areas are chosen for the pointer positions below: (200000, 200000) lies inside a, and
    // (350000, 600000) lies outside both objects.
    CPolyCurveDo* a = Place(CRect(100000, 100000, 300000, 300000));
    CPolyCurveDo* b = Place(CRect(400000, 100000, 500000, 200000));
    // With b selected, a drop that simply used the current selection would change b. This is what
    // makes the drop onto a a real test.
    Select({ b });
    ASSERT_NE(Cursor(IDC_DROP_LINE_STYLE), nullptr);
    // The drag notification carries no position; the program reads it from the mouse pointer, so
    // the pointer has to be moved before each Notify.
    PointAt(CPoint(200000, 200000));
    EXPECT_EQ(Notify(4), reinterpret_cast<LRESULT>(Cursor(IDC_DROP_LINE_STYLE)));
    PointAt(CPoint(350000, 600000));
    EXPECT_EQ(Notify(4), reinterpret_cast<LRESULT>(Cursor(434)));
    CRect window;
    view->GetWindowRect(&window);
    ::SetCursorPos(window.right + 50, window.bottom + 50);
    EXPECT_EQ(Notify(4), 0) << "outside the view the cursor stays as it is";

    QuarnGDI::CLineStyleDashed dashed(300);
    dashed.SetSegmentSpacing(std::vector<double> { 1500, 750 });
    PointAt(CPoint(200000, 200000));
    // The drop first makes a the whole selection and then applies the style to it, so b keeps its
    // solid line.
    Notify(5, reinterpret_cast<LPARAM>(&dashed));
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_EQ(doc->GetSelection().GetItem(0), a) << "the drop selects the object under the cursor";
    EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleDashed*>(a->GetLineStyle()), nullptr);
    EXPECT_EQ(dynamic_cast<const QuarnGDI::CLineStyleDashed*>(b->GetLineStyle()), nullptr);
}

TEST_F(AttributeCommands, AChainDroppedOnAChainLineKeepsItsWidth)
{
    CPolyCurveDo* pObject = Place(CRect(100000, 100000, 300000, 300000));
    // An empty chain is enough here, because the test looks at the kind and the width of the line
    // and not at what is drawn along it.
    CDisplayList chain;
    const ChainNotifyRecord record { &chain, _T("Empty") };
    Select({ pObject });
    Notify(16, reinterpret_cast<LPARAM>(&record));
    const QuarnGDI::CLineStyle* pStyle = pObject->GetLineStyle();
    ASSERT_NE(dynamic_cast<const QuarnGDI::CLineStyleChain*>(pStyle), nullptr);
    EXPECT_EQ(pStyle->GetWidth(), doc->GetObjectDefaults().GetChainParameter());
    // Only the width part is replaced, so the line stays a chain line, now with a width that is
    // certainly not the default.
    pObject->SetLineStyle(QuarnGDI::CLineStyleSolid(4321), QuarnGDI::CLineStyle::MaskWidth);
    PointAt(CPoint(200000, 200000));
    Notify(6, reinterpret_cast<LPARAM>(&record));
    // The first chain replaced a solid line and took the default chain width. A chain that
    // replaces a chain must leave the width at 4321.
    EXPECT_EQ(pObject->GetLineStyle()->GetWidth(), 4321);
}

// --- stroke brushes -------------------------------------------------------------------------

namespace {

// Whether a command the menus do not show (a toolbar's) is enabled; its
// update handlers run as for the toolbar.
bool UpdateEnabled(CWnd* pFrame, UINT id, CWnd* pControl = nullptr)
{
    // Stands in for a toolbar button during a command update. It notes what the handler passes to
    // Enable and changes no real control.
    struct CProbeUI : CCmdUI {
        bool enabled { false };
        void Enable(BOOL on) override
        {
            enabled = on != FALSE;
            // DoUpdate looks at this flag after the update handler has run. If it were still
            // unset, DoUpdate would call Enable again, going by whether a command handler exists,
            // and overwrite the handler's answer.
            m_bEnableChanged = TRUE;
        }
    } probe;
    probe.m_nID = id;
    // Update handlers for toolbar boxes and sliders write their value into the control they find
    // here, so tests that read the control afterwards pass it in.
    probe.m_pOther = pControl;
    // The TRUE disables the command when no handler exists for it, so an unknown id comes back as
    // not enabled.
    probe.DoUpdate(pFrame, TRUE);
    return probe.enabled;
}

} // namespace

TEST_F(AttributeCommands, ABrushGoesOntoEveryFilledObjectOfAGroupAsOneStep)
{
    CPolyCurveDo* a = Place(CRect(10000, 10000, 40000, 30000));
    CPolyCurveDo* b = Place(CRect(50000, 10000, 80000, 30000));
    Select({ a, b });
    Command(ID_ARRANGE_GROUP_TOGGLE);
    Place(CRect(90000, 10000, 120000, 30000));
    CBaseDo* pGroup = doc->GetSelection().GetItem(0);
    Select({ pGroup });
    // Drops the grouping step, so that the count of one below stands for the brush alone.
    doc->ClearCmdStack();
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
    brush->SetLabel(_T("Charcoal"));
    const std::string before = ArchiveForm();
    Notify(45, reinterpret_cast<LPARAM>(brush.Get()));
    EXPECT_EQ(UndoSize(), 1);
    EXPECT_EQ(UndoText(), CString(_T("Apply Brush")));
    CDoContainer* pList = pGroup->GetDoContainer();
    ASSERT_EQ(pList->GetCount(), 2);
    // The document's brush is looked up by identity and not by pointer, because the document keeps
    // an object of its own under the same id.
    QuarnGDI::CStroke_Brush* pKept = doc->GetStrokeBrushes().GetBrush(brush->GetID());
    ASSERT_NE(pKept, nullptr) << "the document keeps a brush of the identity";
    EXPECT_NE(pKept, brush.Get()) << "a copy, not the pane's own";
    for (int i = 0; i < pList->GetCount(); ++i) {
        const auto* pStroke = dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pList->GetAt(i)->GetLineStyle());
        ASSERT_NE(pStroke, nullptr) << "plain lines become brush strokes";
        EXPECT_EQ(pStroke->GetStroke().GetBrush(), pKept) << "every stroke shares the document's brush";
        EXPECT_EQ(pStroke->GetWidth(), 750) << "the line keeps its width";
    }
    const std::string after = ArchiveForm();
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
}

TEST_F(AttributeCommands, ATexturedBrushWarnsOnceOnlyWithoutSSE)
{
    int shown = 0;
    // Counts the tip instead of showing it. The answer refers to the local counter, so it has to
    // be taken away again before the test returns.
    CAnsweredDialog::SetAnswer(IDD_TIP, [&](CDialog&) {
        ++shown;
        return IDOK;
    });
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    Kernel::CPtr<QuarnGDI::CStroke_Brush> textured(new QuarnGDI::CStroke_Brush);
    textured->SetTexture(new QuarnGDI::CLtBitmap(8, 8, 32));
    Kernel::CPtr<QuarnGDI::CStroke_Brush> plain(new QuarnGDI::CStroke_Brush);
    struct Case {
        bool sse;
        QuarnGDI::CStroke_Brush* pBrush;
        int tips;
    };
    const Case cases[] = { { false, textured.Get(), 1 }, { true, textured.Get(), 0 }, { false, plain.Get(), 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "SSE " << c.sse << ", texture " << c.pBrush->HasTexture());
        // A tip that has been shown stays silent afterwards, so each row has to start with none
        // marked as shown.
        GetTipMan()->ResetFiredTips();
        Kernel::OverrideSSEAvailable(c.sse);
        shown = 0;
        Notify(45, reinterpret_cast<LPARAM>(c.pBrush));
        EXPECT_EQ(shown, 0) << "the tip waits for the toolbar";
        EXPECT_TRUE(UpdateEnabled(Frame(), ID_CONTEXT_BRUSH));
        EXPECT_EQ(shown, c.tips);
        // The toolbar updates again and again while the program is idle; the second update stands
        // for that and must not bring the tip back.
        UpdateEnabled(Frame(), ID_CONTEXT_BRUSH);
        EXPECT_EQ(shown, c.tips) << "and shows once";
    }
    // Returns to the processor's real answer, so that later tests are not run with a forced one.
    // The loop uses no ASSERT, so this line is reached even after a failed check.
    Kernel::OverrideSSEAvailable(std::nullopt);
    CAnsweredDialog::SetAnswer(IDD_TIP, {});
}

TEST_F(AttributeCommands, BrushOpacityAndWidthSlidersSetTheStrokeAndMergeWhileDragged)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    // Builds a brush stroke from a solid line, which hands on its width of 3000; the width slider
    // must then show that number.
    pObject->SetLineStyle(QuarnGDI::CLineStyleStroke(QuarnGDI::CLineStyleSolid(3000)), QuarnGDI::CLineStyle::MaskAll);
    Select({ pObject });
    // The brush sliders exist just while the context toolbar is laid out for a brush stroke, so
    // the toolbar is rebuilt for the new selection before they are asked for.
    view->UpdateContextToolbar(view->GetTool(), true);
    QUISpinEditSlider* pOpacity = Frame()->GetContextSlider(ID_CONTEXT_BRUSH_OPACITY);
    QUISpinEditSlider* pWidth = Frame()->GetContextSlider(ID_CONTEXT_BRUSH_WIDTH);
    ASSERT_TRUE(pOpacity != nullptr && pWidth != nullptr) << "a selected brush stroke shows the brush controls";
    EXPECT_TRUE(UpdateEnabled(Frame(), ID_CONTEXT_BRUSH_OPACITY, pOpacity));
    EXPECT_EQ(pOpacity->GetValue(), 100) << "no transparency shows as fully opaque";
    EXPECT_TRUE(UpdateEnabled(Frame(), ID_CONTEXT_BRUSH_WIDTH, pWidth));
    EXPECT_EQ(pWidth->GetValue(), 3000);
    const std::string before = ArchiveForm();
    // Acts like a user moving the control: sets the value and sends the frame the WM_COMMAND the
    // control would send. The code says whether the value came from dragging, typing or the spin
    // buttons.
    const auto slide = [&](QUISpinEditSlider* pSlider, UINT id, double value, UINT code) {
        pSlider->SetValue(value);
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(pSlider->GetSafeHwnd()));
        PumpMessages(theApp);
    };

    // The level is the percentage of 255, rounded down: 80 % gives 204, and 50 % gives 127.5 and
    // so 127. Fully opaque is stored as no transparency at all and not as level 255.
    struct Case {
        int percent;
        int level; // -1: no transparency
    };
    for (const Case& c : { Case { 80, 204 }, Case { 50, 127 }, Case { 100, -1 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.percent);
        slide(pOpacity, ID_CONTEXT_BRUSH_OPACITY, c.percent, QUI_SES_SLIDER);
        const QuarnGDI::CFill& transparency = pObject->GetTransparency();
        if (c.level < 0) {
            EXPECT_NE(dynamic_cast<const QuarnGDI::CTransparencyNone*>(&transparency), nullptr);
        } else {
            const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&transparency);
            ASSERT_NE(pFlat, nullptr);
            EXPECT_EQ(pFlat->GetLevel(), c.level);
            // Puts a wrong value into the control so that the update has to write the right one.
            // For level 127, which is 49.8 %, the control must show 50 again.
            pOpacity->SetValue(-1);
            UpdateEnabled(Frame(), ID_CONTEXT_BRUSH_OPACITY, pOpacity);
            EXPECT_EQ(pOpacity->GetValue(), c.percent) << "the control shows the level it set";
        }
    }
    // The four values went in as one drag, including the change to no transparency and back to a
    // flat one, and still leave a single step.
    EXPECT_EQ(UndoSize(), 1) << "a drag of the slider is one step";
    slide(pWidth, ID_CONTEXT_BRUSH_WIDTH, 12000, QUI_SES_EDIT);
    // A typed width and one from the spin buttons merge as well, so the stack holds one opacity
    // step and one width step, and two undos lead back to the start.
    slide(pWidth, ID_CONTEXT_BRUSH_WIDTH, 16000, QUI_SES_SPIN);
    EXPECT_EQ(Width(pObject), 16000);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle()), nullptr);
    EXPECT_EQ(UndoSize(), 2);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
}

// --- effects --------------------------------------------------------------------------------

class EffectCommands : public AttributeCommands
{
protected:
    // The dialogs the three Answer helpers below fill in, so that no test stops at an open modal
    // dialog.
    std::vector<UINT> AnsweredDialogs() const override
    {
        return { IDD_LAYER_EFFECTS, IDD_INSTANT_3D, IDD_CONVERT_TO_BITMAP };
    }

    static void AnswerFilterEffects(std::initializer_list<int> slots)
    {
        // The answer runs later, when the dialog opens, and by then the array behind the
        // initializer_list is gone. The lambda therefore takes its own copy as a vector.
        const std::vector<int> on(slots);
        // Sets the box of every slot, on or off, so the outcome does not depend on the effects the
        // object already had when the dialog opened.
        CAnsweredDialog::SetAnswer(IDD_LAYER_EFFECTS, [on](CDialog& dialog) {
            for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot)
                dialog.CheckDlgButton(IDC_EFFECT_SLOT0 + slot,
                                      std::find(on.begin(), on.end(), slot) != on.end() ? BST_CHECKED : BST_UNCHECKED);
            return IDOK;
        });
    }

    static void AnswerInstant3d(int depth)
    {
        // Switches the effect on as well as setting the depth. The depth is captured by value
        // because the answer outlives this call.
        CAnsweredDialog::SetAnswer(IDD_INSTANT_3D, [depth](CDialog& dialog) {
            dialog.CheckDlgButton(IDC_THREED_ON, BST_CHECKED);
            dialog.SetDlgItemInt(IDC_THREED_DEPTH, static_cast<UINT>(depth), FALSE);
            return IDOK;
        });
    }

    static void AnswerConvertToBitmap(int answer = IDOK)
    {
        // Fills in the resolution before giving the answer, even when that is IDCANCEL, so a
        // cancelled dialog has been edited and must still change nothing.
        CAnsweredDialog::SetAnswer(IDD_CONVERT_TO_BITMAP, [answer](CDialog& dialog) {
            dialog.SetDlgItemInt(IDC_BITMAP_DPI, 72, FALSE);
            // Leaving the field: the size follows the resolution.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BITMAP_DPI, 0xF01), 0);
            return answer;
        });
    }

    static Raster::CLayerEffects Glow()
    {
        Raster::CLayerEffects effects;
        // Switches on the outer glow slot of an otherwise untouched set, so a test can recognise
        // the applied effects by that one slot.
        effects.GetEffect(Raster::COuterGlowEffect::s_nSlot)->SetEnabled(true);
        return effects;
    }
};

TEST_F(EffectCommands, EachEffectCommandUndoesAndRedoesToTheSameArchiveForm)
{
    const Raster::CLayerEffects glow = Glow();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
        const wchar_t* undoText;
    };
    // The rows capture this variable by reference before it has a value; the loop sets it before
    // it calls act and check.
    CBaseDo* pTarget = nullptr;
    const Case cases[] = {
        { "filter effects from the dialog",
          [] {
              AnswerFilterEffects({ 0 });
              Command(ID_FORMAT_FILTER_EFFECTS);
          },
          [&] { EXPECT_NE(pTarget->GetEffectsHolder()->GetDropShadow(), nullptr); }, L"Filter effect" },
        { "filter effects from the styles pane",
          [&] { Notify(40, reinterpret_cast<LPARAM>(&glow)); },
          [&] { EXPECT_TRUE(pTarget->GetEffectsHolder()->IsEffectEnabled(Raster::COuterGlowEffect::s_nSlot)); },
          L"Filter effect" },
        { "instant 3D",
          [] {
              AnswerInstant3d(20000);
              Command(ID_FORMAT_INSTANT_3D);
          },
          [&] {
              ASSERT_TRUE(pTarget->Has3dEffects());
              EXPECT_EQ(pTarget->Get3dEffects()->GetParameters().GetDepth(), 20000);
          },
          L"Instant 3D" },
        { "convert to bitmap",
          [] {
              AnswerConvertToBitmap();
              Command(ID_TOOLS_CONVERT_TO_BITMAP);
          },
          [&] { EXPECT_NE(dynamic_cast<CNewBitmapDo*>(Layer()->GetItem(1)), nullptr); }, L"Convert to Bitmap" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // One object goes below the target and one above it, so the target is item 1 of the layer.
        // The bitmap row looks for its picture there, which shows that the stacking position is
        // kept.
        Place(CRect(100000, 100000, 200000, 180000));
        pTarget = Place(CRect(120000, 120000, 300000, 240000));
        Place(CRect(400000, 100000, 500000, 200000));
        Select({ pTarget });
        const std::string before = ArchiveForm();
        c.act();
        c.check();
        EXPECT_EQ(UndoSize(), 1);
        EXPECT_EQ(UndoText(), CString(c.undoText));
        const std::string after = ArchiveForm();
        EXPECT_NE(after, before);
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after));
        // Matches the SetUp at the top of the loop; the framework's own pair surrounds the whole
        // test in addition.
        TearDown();
    }
}

TEST_F(EffectCommands, ConvertToBitmapOfObjectsAtThreeSevenAndNineInsertsAtThree)
{
    std::vector<CBaseDo*> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(Place(CRect(10000 * i, 10000, 10000 * i + 30000, 40000)));
    // The shadow makes the bounds with effects larger than the plain ones, so a picture that
    // covered just the outlines would fail the size check.
    GiveShadow(objects[7], 127);
    EXPECT_EQ(MenuEnabled(ID_TOOLS_CONVERT_TO_BITMAP), std::optional<bool>(false)) << "nothing selected";
    // Selected out of stacking order on purpose: the picture must go by the lowest layer position,
    // 3, and not by the first object selected.
    Select({ objects[9], objects[3], objects[7] });
    EXPECT_EQ(MenuEnabled(ID_TOOLS_CONVERT_TO_BITMAP), std::optional<bool>(true));
    // Starts empty, and UnionRect ignores an empty rectangle, so the result covers the three
    // objects and not the origin.
    CRect bounds(0, 0, 0, 0);
    for (int i : { 3, 7, 9 })
        bounds.UnionRect(bounds, objects[static_cast<size_t>(i)]->GetBoundsRect(2));
    AnswerConvertToBitmap(IDCANCEL);
    Command(ID_TOOLS_CONVERT_TO_BITMAP);
    EXPECT_EQ(Layer()->GetCount(), 10) << "Cancel changes nothing";
    EXPECT_EQ(UndoSize(), 0);

    AnswerConvertToBitmap();
    Command(ID_TOOLS_CONVERT_TO_BITMAP);
    // Three of the ten objects go and one picture comes: 10 - 3 + 1 = 8. Objects 0 to 2 and 4 keep
    // their positions, as checked below.
    ASSERT_EQ(Layer()->GetCount(), 8);
    auto* pPicture = dynamic_cast<CNewBitmapDo*>(Layer()->GetItem(3));
    ASSERT_NE(pPicture, nullptr) << "the picture stands where the lowest object stood";
    EXPECT_EQ(pPicture->GetBoundsRect(0), bounds) << "over the former bounds with effects";
    for (int i : { 0, 1, 2 })
        EXPECT_EQ(Layer()->GetItem(i), objects[static_cast<size_t>(i)]);
    EXPECT_EQ(Layer()->GetItem(4), objects[4]);
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_EQ(doc->GetSelection().GetItem(0), pPicture);
    const QuarnGDI::CLtBitmap* pBitmap = pPicture->GetBitmapResource()->GetBitmap();
    ASSERT_NE(pBitmap, nullptr);
    // Divides rounding up, so a part of a pixel at the edge is not cut off: 90000 units give 90
    // pixels and 90001 give 91.
    EXPECT_EQ(pBitmap->Width(), (bounds.Width() + 999) / 1000) << "72 dots an inch: a pixel per 1000 units";
    EXPECT_EQ(UndoSize(), 1);
    // One undo brings back all three objects at their old positions, not just somewhere in the
    // layer.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Layer()->GetCount(), 10);
    EXPECT_EQ(Layer()->GetItem(7), objects[7]);
}

TEST_F(EffectCommands, FilterEffectsDropWhatCannotTakeThemOrSayWhyNothingCan)
{
    CPolyCurveDo* pCurve = Place(CRect(10000, 10000, 40000, 30000));
    Q2DCurve outline;
    outline.AddRect(CRect(50000, 10000, 80000, 30000));
    Kernel::CPtr<CImageMapDo> hotspot(new CImageMapDo(outline));
    doc->GetSpread(0)->AddObject(hotspot.Get());
    hotspot->GetRotationCentre();
    // A mixed selection: the curve can take the effect and the hotspot cannot. The command goes on
    // with the curve alone and shows no message.
    Select({ hotspot.Get(), pCurve });
    AnswerFilterEffects({ 0 });
    Command(ID_FORMAT_FILTER_EFFECTS);
    ASSERT_EQ(doc->GetSelection().GetCount(), 1) << "the web object leaves the selection";
    EXPECT_EQ(doc->GetSelection().GetItem(0), pCurve);
    EXPECT_NE(pCurve->GetEffectsHolder()->GetDropShadow(), nullptr);
    EXPECT_EQ(hotspot->GetEffectsHolder()->FindLayerEffects(), nullptr);
    EXPECT_TRUE(s_boxes.empty());

    Select({ hotspot.Get() });
    // The first part of the test left a step on the stack, so the refusal is checked against the
    // count at this point and not against zero.
    const int steps = UndoSize();
    Command(ID_FORMAT_FILTER_EFFECTS);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Layer effects do not work with Instant 3D or web objects");
    EXPECT_EQ(UndoSize(), steps);
}

TEST_F(EffectCommands, StylesPaneEffectsApplyDropAndANullPayloadRemovesThem)
{
    CPolyCurveDo* a = Place(CRect(100000, 100000, 300000, 300000));
    // b is selected and the drop goes to a, so the checks after it show that the selection moved
    // and that b got no effects.
    CPolyCurveDo* b = Place(CRect(400000, 100000, 500000, 200000));
    Select({ b });
    PointAt(CPoint(200000, 200000));
    EXPECT_EQ(Notify(41), reinterpret_cast<LRESULT>(Cursor(IDC_DROP_EFFECT)));
    PointAt(CPoint(350000, 600000));
    EXPECT_EQ(Notify(41), reinterpret_cast<LRESULT>(Cursor(434)));

    const Raster::CLayerEffects glow = Glow();
    PointAt(CPoint(200000, 200000));
    Notify(42, reinterpret_cast<LPARAM>(&glow));
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_EQ(doc->GetSelection().GetItem(0), a);
    EXPECT_TRUE(a->HasLayerEffects());
    EXPECT_FALSE(b->HasLayerEffects());
    // This notification works on the selection, which the drop has just set to a. Applying and
    // removing count as two steps, and the change of selection adds none.
    Notify(40, 0);
    EXPECT_FALSE(a->HasLayerEffects()) << "null takes the effects off";
    EXPECT_EQ(UndoSize(), 2);
}

TEST_F(EffectCommands, InstantThreeDOnAnEnvelopeAnsweredNoChangesNothing)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    // Replaces the selected object with an envelope around it, which the cast on the next line
    // confirms.
    Perform(new CCmdEnvelope(1, 0));
    ASSERT_NE(dynamic_cast<CEnvelopeDo*>(doc->GetSelection().GetItem(0)), nullptr);
    // Removes the envelope's own step, so that a count of zero at the end means the refused
    // command left nothing behind.
    doc->ClearCmdStack();
    const std::string before = ArchiveForm();
    int asked = 0;
    // Notes the text of the question and answers No, in place of the fixture's usual reply.
    VnSetMessageBoxHook([](HWND, LPCWSTR text, LPCWSTR, UINT) {
        s_boxes.emplace_back(text ? text : L"");
        return IDNO;
    });
    // Prepares a valid 3D answer all the same: if the command went on after No, the dialog would
    // be accepted and the archive form would change.
    AnswerInstant3d(20000);
    Command(ID_FORMAT_INSTANT_3D);
    // Put back before the first ASSERT that follows, since a failed ASSERT leaves the test at once
    // and later tests would then get No to every question.
    VnSetMessageBoxHook(&AnswerBox);
    asked = static_cast<int>(s_boxes.size());
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(s_boxes[0], L"Envelopes must be converted to curves before applying 3D effects. Convert to curves now?");
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    EXPECT_EQ(UndoSize(), 0);
}

TEST_F(AttributeCommands, TheWidthBoxShowsPointsAndSetsWidthsTypedOrPicked)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    view->UpdateContextToolbar(view->GetTool(), true);
    CComboBox* pBox = Frame()->GetContextCombo(ID_CONTEXT_LINE_WIDTH);
    ASSERT_NE(pBox, nullptr) << "a selected line shows the width box";
    EXPECT_TRUE(UpdateEnabled(Frame(), ID_CONTEXT_LINE_WIDTH, pBox));
    EXPECT_EQ(pBox->GetCount(), 15);
    CString text;
    pBox->GetWindowText(text);
    EXPECT_EQ(text, CString(L"0.75 pt"));
    const std::string before = ArchiveForm();
    // Sends the frame the message the box would send, with the box's window as the sender; the
    // code tells a pick from the list and typed text apart.
    const auto send = [&](UINT code) {
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CONTEXT_LINE_WIDTH, code),
                             reinterpret_cast<LPARAM>(pBox->GetSafeHwnd()));
        PumpMessages(theApp);
    };

    pBox->SetCurSel(6);
    send(CBN_SELENDOK);
    EXPECT_EQ(Width(pObject), 5000) << "a picked width";
    struct Case {
        const wchar_t* typed;
        double width; // 0: no line
    };
    // A plain number counts as points, so 2 becomes 2000, and a unit may follow it. Text that is
    // no number leaves the width at 1500, and 0 removes the line.
    for (const Case& c : { Case { L"2", 2000 }, Case { L"1.5 pt", 1500 }, Case { L"wide", 1500 }, Case { L"0", 0 } }) {
        SCOPED_TRACE(::testing::PrintToString(CString(c.typed)));
        pBox->SetWindowText(c.typed);
        send(0x201);
        if (c.width == 0) {
            EXPECT_TRUE(pObject->GetLineStyle()->IsNone());
        } else {
            EXPECT_FALSE(pObject->GetLineStyle()->IsNone());
            EXPECT_EQ(Width(pObject), c.width);
        }
    }
    UpdateEnabled(Frame(), ID_CONTEXT_LINE_WIDTH, pBox);
    pBox->GetWindowText(text);
    EXPECT_EQ(text, CString()) << "no line shows no width";
    // The picked 5000 and the typed 2000 and 1500 are one step. Removing the line changes its kind
    // and not its width, so it is the second.
    EXPECT_EQ(UndoSize(), 2) << "the widths merged; removing the line is a step of its own";
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
}

// The style, start and end boxes of a selected line show its line and send a
// choice as one step; undo gives the line back as it was.
TEST_F(AttributeCommands, TheStyleStartAndEndBoxesShowTheLineAndSetTheirPart)
{
    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 40000, 30000));
    Select({ pObject });
    view->UpdateContextToolbar(view->GetTool(), true);
    const std::string before = ArchiveForm();
    // The mask names the one part a box is responsible for. Comparing through it keeps the other
    // parts of the line, which the other boxes set, out of the check.
    struct Case {
        UINT id;
        int entry;
        DWORD parts;  // the line-style parts the box sets
    };
    for (const Case& c : { Case { ID_CONTEXT_LINE_STYLE, 3, QuarnGDI::CLineStyle::MaskKind },
                           Case { ID_CONTEXT_LINE_START, 5, QuarnGDI::CLineStyle::MaskStartEnd },
                           Case { ID_CONTEXT_LINE_END, 7, QuarnGDI::CLineStyle::MaskFinishEnd } }) {
        SCOPED_TRACE(c.id);
        auto* pBox = dynamic_cast<QuarnUiGdi::CLineStylesCombo*>(Frame()->GetContextCombo(c.id));
        ASSERT_NE(pBox, nullptr) << "a selected line shows the box";
        EXPECT_TRUE(UpdateEnabled(Frame(), c.id, pBox));
        ASSERT_GT(pBox->GetCount(), c.entry);
        // The box shows the line as it is: its entry's part equals the line's.
        ASSERT_GE(pBox->GetCurSel(), 0);
        EXPECT_TRUE(pBox->GetCurStyle()->IsEqualMasked(*pObject->GetLineStyle(), c.parts));
        // A copy of the entry's style, so that the comparison after the change does not depend on
        // what the box holds by then.
        const std::unique_ptr<QuarnGDI::CLineStyle> chosen(pBox->GetStyle(c.entry)->Clone());
        // Makes sure the chosen entry differs from the line as it is; otherwise the check after
        // the choice would pass without any change.
        EXPECT_FALSE(chosen->IsEqualMasked(*pObject->GetLineStyle(), c.parts)) << "a change to make";
        const int steps = UndoSize();
        pBox->SetCurSel(c.entry);
        // Selecting an entry from code sends no notification, so the message for the closed list
        // is sent by hand.
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, QUI_TBBN_CLOSEUP), reinterpret_cast<LPARAM>(pBox->GetSafeHwnd()));
        PumpMessages(theApp);
        EXPECT_TRUE(pObject->GetLineStyle()->IsEqualMasked(*chosen, c.parts));
        EXPECT_EQ(UndoSize(), steps + 1);
        // The next update shows the new line.
        pBox->SetCurSel(-1);
        UpdateEnabled(Frame(), c.id, pBox);
        EXPECT_EQ(pBox->GetCurSel(), c.entry);
    }
    // The three boxes set different parts of the line and so did not merge; it takes one undo for
    // each to get back to the start.
    for (int i = 0; i < 3; ++i)
        Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
}

// The dimension boxes work on a selected dimension line: they show its style,
// a choice changes it as one "Dimension Style" step, and with no dimension
// line selected they are off.
TEST_F(AttributeCommands, TheDimensionBoxesShowAndSetTheSelectedDimensionLine)
{
    // Made as children of the frame under the command ids. UpdateEnabled is called without a
    // control below, so the update handlers must find the boxes through the frame and fill them.
    CComboBox align, units, precision;
    for (auto [box, id] : { std::pair(&align, ID_DIMENSION_ALIGN), std::pair(&units, ID_DIMENSION_UNITS),
                            std::pair(&precision, ID_DIMENSION_PRECISION) })
        ASSERT_TRUE(box->Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 150, 200), Frame(), id));
    // The rectangle is selected first, to show the boxes off while a line without dimensions is
    // selected; the dimension line comes after that.
    Select({ Place(CRect(10000, 10000, 40000, 30000)) });
    for (UINT id : { ID_DIMENSION_ALIGN, ID_DIMENSION_UNITS, ID_DIMENSION_PRECISION })
        EXPECT_FALSE(UpdateEnabled(Frame(), id)) << id;

    CDimensionLineDo* line = PlaceDimensionLine(doc, CPoint(10000, 50000), CPoint(90000, 50000));
    Select({ line });
    for (UINT id : { ID_DIMENSION_ALIGN, ID_DIMENSION_UNITS, ID_DIMENSION_PRECISION })
        EXPECT_TRUE(UpdateEnabled(Frame(), id)) << id;
    EXPECT_EQ(align.GetCount(), 3);
    EXPECT_EQ(precision.GetCount(), 9);
    EXPECT_GT(units.GetCount(), 1);
    // For the precision the list position is the value itself. The alignment goes by the data
    // stored with each entry, as the next line shows, so its position must not be taken for the
    // value.
    EXPECT_EQ(precision.GetCurSel(), line->GetStyle().GetPrecision());
    EXPECT_EQ(static_cast<int>(align.GetItemData(align.GetCurSel())), line->GetStyle().GetTextPosition());

    const std::string before = ArchiveForm();
    const auto choose = [&](CComboBox& box, UINT id, int entry) {
        box.SetCurSel(entry);
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
        PumpMessages(theApp);
    };
    choose(precision, ID_DIMENSION_PRECISION, 5);
    EXPECT_EQ(line->GetStyle().GetPrecision(), 5);
    EXPECT_EQ(UndoText(), CString(L"Dimension Style"));
    choose(align, ID_DIMENSION_ALIGN, 2);
    EXPECT_EQ(line->GetStyle().GetTextPosition(), CDsBase::TextBelow);
    // Read from the entry before it is chosen, since the order of the units in the list is up to
    // the program.
    const int unit = static_cast<int>(static_cast<INT_PTR>(units.GetItemData(1)));
    choose(units, ID_DIMENSION_UNITS, 1);
    EXPECT_EQ(line->GetStyle().GetUnits(), unit);
    // All three changes carry the same step name but set different parts of the style, so they
    // stay three steps.
    EXPECT_EQ(UndoSize(), 3);
    for (int i = 0; i < 3; ++i)
        Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    // The boxes are local objects whose windows belong to the longer-lived frame, so the windows
    // are destroyed while the objects still exist.
    for (CComboBox* box : { &align, &units, &precision })
        box->DestroyWindow();
}
