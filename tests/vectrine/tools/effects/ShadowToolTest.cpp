// The shadow tool places drop shadows by a drag inside the selection (as an
// offset, or slanted about each object's anchor with Ctrl toggling the
// mode), takes them off by a double click, edits them from the context
// toolbar, and hands over to the pointer when nothing is selected. Each
// edit is one undo step that gives back the drawing byte for byte.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/effects/DoFX.h"
#include "tools/SelectMt.h"
#include "tools/effects/ShadowMt.h"

#include <QUI/SpinEditSlider.h>
#include <Raster/DropShadowEffect.h>
#include <TestSupport/ArchiveBytes.h>

#include <cmath>

using namespace ShapeToolsTest;

namespace {

// Drives the shadow tool through real window messages and direct calls, then reads the result from
// the objects' drop shadow effects and from the undo stack. Each test places objects on spread 0
// and goes through ShadowSelected, which must fill the selection before the tool becomes current.
// Mouse positions are window pixels while shadow offsets are spread units, so UnitsPerPixel links
// a drag to the offset expected from it. Form gives the spread's serialized bytes as text; tests
// take it before an edit and compare it after undo. The drag geometry and the shared toolbar
// values are also tested through static functions of the tool.
class ShadowToolTest : public ShapeToolsFixture
{
protected:
    // The list must not be empty, as its first object is read without a check. The result is null
    // when the command leaves another tool current, so callers assert on it before use.
    CShadowMt* ShadowSelected(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector selected;
        for (CBaseDo* pObject : objects)
            selected.push_back(CBaseDoPtr(pObject));
        // This selects one object through the view; SetObjects then replaces that with the full
        // list. The pump lets the pending messages run before the tool starts on the selection.
        view->SelectObject(*objects.begin(), 0, true);
        Selection().SetObjects(selected, 0);
        Pump();
        Command(ID_TOOL_SHADOW);
        return dynamic_cast<CShadowMt*>(Tool());
    }

    // The drawing's stored form.
    std::string Form() const
    {
        // Only spread 0 goes into the text. Hex makes the bytes a printable string, so a failed
        // comparison can be read in the test output.
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    // Null means that the object has no shadow, which the tests use as the sign that one was never
    // made or was taken off. The pointer belongs to the object's effects, so it is fetched again
    // after each edit.
    static const Raster::CDropShadowEffect* Shadow(const CBaseDo* pObject)
    {
        return pObject->GetEffectsHolder()->GetDropShadow();
    }

    // Spread units per window pixel along x (the view keeps one zoom).
    double UnitsPerPixel() const
    {
        // Measuring over 100 pixels and dividing keeps the rounding of a single converted point
        // down to a hundredth of its size.
        return static_cast<double>(Spread(CPoint(100, 0)).x - Spread(CPoint(0, 0)).x) / 100.0;
    }
};

} // namespace

TEST_F(ShadowToolTest, ADragGivesANewShadowAtTheDraggedOffsetAndUndoGivesTheDrawingBack)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    CShadowMt* pTool = ShadowSelected({ object.Get() });
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(Shadow(object.Get()), nullptr);
    // Taken after the tool has become current and before the first drag, so the comparison at the
    // end covers the two edits alone.
    const std::string before = Form();

    // The press is at the middle of the object, (144000 + 288000) / 2 = 216000 on both axes, well
    // inside the selection.
    const CPoint from = Window(CPoint(216000, 216000));
    DragWindow(from, from + CSize(20, 10));
    const Raster::CDropShadowEffect* pShadow = Shadow(object.Get());
    ASSERT_NE(pShadow, nullptr);
    // Opacity 127 and blur 6000 are what a shadow has when the drag itself creates it; the drag
    // sets nothing but the offset.
    EXPECT_EQ(pShadow->GetOpacity(), 127);
    EXPECT_EQ(pShadow->GetBlur(), 6000.0);
    const double unit = UnitsPerPixel();
    // The drag runs between whole pixels, so the offset may differ from 20 and 10 pixels' worth by
    // up to one pixel's units.
    EXPECT_NEAR(pShadow->GetOffsetX(), 20 * unit, unit);
    EXPECT_NEAR(pShadow->GetOffsetY(), 10 * unit, unit);
    double m[4];
    // An offset drag must leave the slant as the identity: scales of 1 and no lean.
    pShadow->GetSlant(m);
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[1], 0.0);
    EXPECT_EQ(m[3], 1.0);
    EXPECT_EQ(UndoText(), L"Shadow");
    EXPECT_EQ(UndoCount(), 1) << "the new shadow is one step";

    // Grabbing the shadow again moves it by the mouse's movement.
    const CPoint shadowed = Window(CPoint(216000, 216000)) + CSize(20, 10);
    DragWindow(shadowed, shadowed + CSize(-5, 15));
    ASSERT_NE(Shadow(object.Get()), nullptr);
    // The movement adds to the offset already there: 20 - 5 = 15 pixels across and 10 + 15 = 25
    // down. An offset measured afresh from the press would give -5 and 15.
    EXPECT_NEAR(Shadow(object.Get())->GetOffsetX(), 15 * unit, unit);
    EXPECT_NEAR(Shadow(object.Get())->GetOffsetY(), 25 * unit, unit);

    EXPECT_EQ(UndoCount(), 2);
    // Two edits were made, so two undos lead back to the object without a shadow.
    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Shadow(object.Get()), nullptr);
    EXPECT_EQ(Form(), before);
}

TEST_F(ShadowToolTest, SlantModeHingesAtTheAnchorAndNeverFlattensToZero)
{
    // The slant and scale come from heights over this point. A press at y 1000 is 1000 - 2000 =
    // -1000 from it, and that signed height is the divisor in the cases below.
    const CPoint anchor(1000, 2000);
    struct Case {
        const char* name;
        CPoint start, current;
        double slant, scale;
    };
    // With a height of -1000 at the press, "raised" ends at -1500, so the scale is -1500 / -1000 =
    // 1.5. "Leaning" moves 500 across, so the slant is 500 / -1000 = -0.5. When the pointer ends
    // at the anchor's height the scale would be 0, and kFlatScale stands in. When the press is at
    // that height there is nothing to divide by, so the slant is 0 and the scale is again
    // kFlatScale.
    const Case cases[] = {
        { "raised", CPoint(1000, 1000), CPoint(1000, 500), 0.0, 1.5 },
        { "leaning", CPoint(1000, 1000), CPoint(1500, 1000), -0.5, 1.0 },
        { "flattened at the anchor's height", CPoint(1000, 1000), CPoint(1300, 2000), -0.3, CShadowMt::kFlatScale },
        { "pressed at the anchor's height", CPoint(1000, 2000), CPoint(1300, 1000), 0.0, CShadowMt::kFlatScale },
    };
    for (const Case& c : cases) {
        const Q2DLtGeneral t = CShadowMt::DragTransform(false, anchor, c.start, c.current, nullptr);
        EXPECT_DOUBLE_EQ(t.GetM12(), c.slant) << c.name;
        EXPECT_DOUBLE_EQ(t.GetM22(), c.scale) << c.name;
        // A scale of 0 would make the transform singular. This is checked apart from the expected
        // value, so it also holds for the value of kFlatScale itself.
        EXPECT_NE(t.GetM22(), 0.0) << c.name;
        EXPECT_EQ(t.GetM11(), 1.0) << c.name;
        // Slant mode yields no translation; the transform is relative to the anchor.
        EXPECT_EQ(t.GetM13(), 0.0) << c.name;
        EXPECT_EQ(t.GetM23(), 0.0) << c.name;
    }
    // An offset shadow grabbed in slant mode: the press is taken back to the
    // object's own place first, so the offset gives way to the slant.
    Raster::CDropShadowEffect offset;
    // The third and sixth values are the translation, here 300 across and 200 down.
    offset.SetTransform(Q2DLtGeneral(1, 0, 300, 0, 1, 200));
    // Press and pointer are the same point, so this is the transform at the moment of grabbing.
    // The press less the offset is (1000, 1000), a height of -1000, while the pointer stays at
    // (1300, 1200), a height of -800. That gives a slant of 300 / -1000 = -0.3 and a scale of -800
    // / -1000 = 0.8.
    const Q2DLtGeneral t = CShadowMt::DragTransform(false, anchor, CPoint(1300, 1200), CPoint(1300, 1200), &offset);
    EXPECT_DOUBLE_EQ(t.GetM12(), -0.3);  // leaning by the offset over the height
    EXPECT_DOUBLE_EQ(t.GetM22(), 0.8 / 1.0);
    EXPECT_EQ(t.GetM13(), 0.0);
}

TEST_F(ShadowToolTest, CtrlTogglesSlantModeOnceAPressAndTheModeFollowsTheSelection)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    CShadowMt* pTool = ShadowSelected({ object.Get() });
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->IsOffsetMode());
    // Bit 30 of the key message's last parameter tells whether the key was already down. It is
    // clear here, so this is a first press, and set in the next message, which is an auto-repeat.
    // Toggling on repeats would flip the mode back and forth while Ctrl is held.
    view->SendMessage(WM_KEYDOWN, VK_CONTROL, 0x00000001);
    EXPECT_FALSE(pTool->IsOffsetMode());
    // The key's repeats change nothing.
    view->SendMessage(WM_KEYDOWN, VK_CONTROL, 0x40000001);
    EXPECT_FALSE(pTool->IsOffsetMode());
    // The key goes up before the drag, and the drag still slants, so the mode outlasts the key.
    view->SendMessage(WM_KEYUP, VK_CONTROL, 0xC0000001);

    // A slanted drag; the mode then follows the slanted shadow.
    const CPoint from = Window(CPoint(216000, 200000));
    // The movement is purely sideways, which turns into lean. It has to start away from the
    // anchor's height, since a press at that height gives a slant of 0.
    DragWindow(from, from + CSize(30, 0));
    const Raster::CDropShadowEffect* pShadow = Shadow(object.Get());
    ASSERT_NE(pShadow, nullptr);
    double m[4];
    pShadow->GetSlant(m);
    EXPECT_NE(m[1], 0.0);
    // The mode is forced the wrong way first, so only the hint that ends a change can bring slant
    // mode back from the selected object's shadow.
    pTool->SetOffsetMode(true);
    doc->BroadcastHint(DocHint::EndChange);
    EXPECT_FALSE(pTool->IsOffsetMode());
}

TEST_F(ShadowToolTest, ADoubleClickTakesEveryShadowOffInOneStep)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto second = ViewTest::Place(*doc, 0, CRect(216000, 72000, 288000, 144000));
    CShadowMt* pTool = ShadowSelected({ first.Get(), second.Get() });
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(Selection().GetCount(), 2);
    const CPoint from = Window(CPoint(108000, 108000));
    // The drag starts inside the first object only, yet both selected objects get a shadow.
    DragWindow(from, from + CSize(10, 10));
    ASSERT_NE(Shadow(first.Get()), nullptr);
    ASSERT_NE(Shadow(second.Get()), nullptr);
    const std::string shadowed = Form();
    // The count is taken after the drag, so the removal is measured on its own, whatever number of
    // steps came before.
    const int steps = UndoCount();

    // The handler is called directly, and both shadows go although no object was placed at the
    // given point.
    pTool->OnDoubleClick(CPoint(0, 0));
    EXPECT_EQ(Shadow(first.Get()), nullptr);
    EXPECT_EQ(Shadow(second.Get()), nullptr);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Shadow");
    doc->GetCmdStack().Undo();
    // The comparison is with the shadowed drawing, so one undo has to restore both shadows with
    // their settings.
    EXPECT_EQ(Form(), shadowed);
}

TEST_F(ShadowToolTest, ContextControlsShowSharedValuesAndApplyOneStep)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto second = ViewTest::Place(*doc, 0, CRect(216000, 72000, 288000, 144000));
    CShadowMt* pTool = ShadowSelected({ first.Get(), second.Get() });
    ASSERT_NE(pTool, nullptr);
    const CPoint from = Window(CPoint(108000, 108000));
    DragWindow(from, from + CSize(10, 10));
    // An impossible starting value, so a call that returns true without writing the value would be
    // noticed.
    double value = -1;
    ASSERT_TRUE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_OPACITY, value));
    // 127 / 255 is 49.8%, shown rounded to a whole percent.
    EXPECT_EQ(value, 50.0);  // 127 of 255
    ASSERT_TRUE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_BLUR, value));
    EXPECT_EQ(value, 6000.0);
    ASSERT_TRUE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_SHEAR_X, value));
    EXPECT_NEAR(value, 0.0, 1e-9);
    const std::string before = Form();

    // 60% is 153 of 255; a shear shows again as it was set.
    pTool->ApplyControlValue(ID_CONTEXT_SHADOW_OPACITY, 60.0);
    EXPECT_EQ(Shadow(first.Get())->GetOpacity(), 153);
    EXPECT_EQ(Shadow(second.Get())->GetOpacity(), 153);
    ASSERT_TRUE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_OPACITY, value));
    EXPECT_EQ(value, 60.0);
    // The shear travels through the shadow's transform and back, so it is compared with a small
    // tolerance instead of exactly.
    pTool->ApplyControlValue(ID_CONTEXT_SHADOW_SHEAR_X, 25.0);
    ASSERT_TRUE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_SHEAR_X, value));
    EXPECT_NEAR(value, 25.0, 1e-9);
    // Two values were applied to two objects, and two undos are enough: each call is one step for
    // the whole selection.
    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);

    // Opacities that differ show nothing shared.
    Selection().SetObjects({ CBaseDoPtr(second.Get()) }, 0);
    // Only the second object goes to 80%. The first is back at 127 after the undos, so the pair
    // now differs in opacity but still shares its blur.
    pTool->ApplyControlValue(ID_CONTEXT_SHADOW_OPACITY, 80.0);
    Selection().SetObjects({ CBaseDoPtr(first.Get()), CBaseDoPtr(second.Get()) }, 0);
    EXPECT_FALSE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_OPACITY, value));
    EXPECT_TRUE(CShadowMt::SharedControlValue(Selection(), ID_CONTEXT_SHADOW_BLUR, value));

    // The opacity slider then shows no value; shared again, it shows it.
    QUISpinEditSlider slider;
    ASSERT_TRUE(slider.Create(WS_CHILD, CRect(0, 0, 200, 22), frame, ID_CONTEXT_SHADOW_OPACITY));
    // A value is put in first, so the slider can only turn indeterminate through the update.
    slider.SetValue(60.0);
    CCmdUI state;
    state.m_nID = ID_CONTEXT_SHADOW_OPACITY;
    state.m_pOther = &slider;
    // DoUpdate sends the update command to the tool as a toolbar would, with the slider as the
    // control to fill. FALSE keeps it from being disabled when no handler answers.
    state.DoUpdate(pTool, FALSE);
    EXPECT_TRUE(slider.IsIndeterminate());
    CString shown = L"?";
    // The text starts as "?", so an empty string afterwards was really read from the slider's
    // child window.
    slider.GetWindow(GW_CHILD)->GetWindowText(shown);
    EXPECT_TRUE(shown.IsEmpty()) << CStringA(shown).GetString();
    Selection().SetObjects({ CBaseDoPtr(second.Get()) }, 0);
    // The same slider and state are used again, which shows that the indeterminate look is undone
    // once a value is shared.
    state.DoUpdate(pTool, FALSE);
    EXPECT_FALSE(slider.IsIndeterminate());
    EXPECT_EQ(slider.GetValue(), 80.0);
}

TEST_F(ShadowToolTest, TheBlendModeComboListsItsNamesAndSetsEveryShadowInOneStep)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto second = ViewTest::Place(*doc, 0, CRect(216000, 72000, 288000, 144000));
    CShadowMt* pTool = ShadowSelected({ first.Get(), second.Get() });
    ASSERT_NE(pTool, nullptr);
    const CPoint from = Window(CPoint(108000, 108000));
    DragWindow(from, from + CSize(10, 10));
    const std::string before = Form();

    CComboBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), frame, ID_CONTEXT_SHADOW_BLEND));
    CCmdUI state;
    state.m_nID = ID_CONTEXT_SHADOW_BLEND;
    state.m_pOther = &box;
    // The combo is created empty; the update handler fills in the names.
    state.DoUpdate(pTool, FALSE);
    ASSERT_EQ(box.GetCount(), 17);
    CString name;
    box.GetLBText(4, name);
    EXPECT_EQ(name, CString(L"Overlay"));
    box.GetLBText(16, name);
    EXPECT_EQ(name, CString(L"Luminance"));

    // Combo index to the effect's mode and back; a mode it does not list shows Normal.
    const int modes[] = { 0, 13, 1, 4, 14, 11, 12, 2, 3, 5, 6, 9, 10, 7, 8, 15, 16 };
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(CShadowMt::BlendModeOfIndex(i), modes[i]) << i;
        EXPECT_EQ(CShadowMt::BlendModeIndex(modes[i]), i) << i;
    }
    EXPECT_EQ(CShadowMt::BlendModeIndex(33), 0);

    // The argument is a combo index, not a mode: index 2 is mode 1 in the table, and the combo
    // shows entry 2 for it below.
    pTool->ApplyBlendMode(2);
    EXPECT_EQ(Shadow(first.Get())->GetBlendMode(), BlendMode::Multiply);
    EXPECT_EQ(Shadow(second.Get())->GetBlendMode(), BlendMode::Multiply);
    // Changing the blend mode must leave the shadow's other settings alone.
    EXPECT_EQ(Shadow(first.Get())->GetOpacity(), 127);
    // With one object selected the combo shows its mode.
    Selection().SetObjects({ CBaseDoPtr(second.Get()) }, 0);
    state.DoUpdate(pTool, FALSE);
    EXPECT_EQ(box.GetCurSel(), 2);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
    // Only the second object is selected by now. Redo still reaches the first one, so the step
    // holds its own objects and does not go by the current selection.
    doc->GetCmdStack().Redo();
    EXPECT_EQ(Shadow(first.Get())->GetBlendMode(), BlendMode::Multiply);
}

TEST_F(ShadowToolTest, AnEmptySelectionHandsOverToThePointer)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    ASSERT_NE(ShadowSelected({ object.Get() }), nullptr);
    Selection().RemoveAll();
    // The hint reports the change and the pump lets queued work run, so a switch that waits for
    // either has happened before the current tool is read.
    doc->BroadcastHint(DocHint::EndChange);
    Pump();
    EXPECT_NE(dynamic_cast<CSelectMt*>(Tool()), nullptr);
}
