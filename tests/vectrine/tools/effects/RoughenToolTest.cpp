// The roughen tool: a vertical drag inside the selection wraps each plain
// object in a roughen container at its own stacking place and gives them
// the dragged roughness in one undo step; containers already there only
// change their roughness; selections it cannot roughen refuse the press.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/ImageSliceDo.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "tools/effects/RoughenMt.h"

#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// RoughenSelected() brings the tool up on a given selection, and the tests then drag in window
// pixels. At() reads the stacking order, where index 0 is the back, to see whether an object was
// wrapped or left alone. UnitsPerPixel() turns pixel distances into document units, so the
// expected roughness holds at whatever zoom the view has. The serialised spread and the undo count
// show that refused or empty drags leave no trace.
class RoughenToolTest : public ShapeToolsFixture
{
protected:
    CRoughenMt* RoughenSelected(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector selected;
        for (CBaseDo* pObject : objects)
            selected.push_back(CBaseDoPtr(pObject));
        // The first element is dereferenced, so the list must not be empty. The single selection
        // made here is then replaced by the full one.
        view->SelectObject(*objects.begin(), 0, true);
        Selection().SetObjects(selected, 0);
        Pump();
        Command(ID_TOOL_ROUGHEN);
        return dynamic_cast<CRoughenMt*>(Tool());
    }

    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    CBaseDo* At(int index) const { return doc->GetSpread(0)->GetCurrentLayer()->GetItem(index); }

    double UnitsPerPixel() const
    {
        // Measured over 100 pixels and divided, so rounding in the conversion hardly affects the
        // factor.
        return static_cast<double>(Spread(CPoint(0, 100)).y - Spread(CPoint(0, 0)).y) / 100.0;
    }
};

} // namespace

TEST_F(RoughenToolTest, ADragUpWrapsEachObjectInPlaceAndUndoGivesTheDrawingBack)
{
    auto back = ViewTest::Place(*doc, 0, CRect(72000, 72000, 216000, 216000));
    auto middle = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    auto front = ViewTest::Place(*doc, 0, CRect(216000, 216000, 360000, 360000));
    CRoughenMt* pTool = RoughenSelected({ middle.Get() });
    ASSERT_NE(pTool, nullptr);
    const std::string before = Form();
    const int steps = UndoCount();

    // The point lies in the selected middle object and also in the back one, but outside the front
    // one, which starts at 216000. The press counts for the selection, and the back object stays
    // as it is.
    const CPoint from = Window(CPoint(180000, 180000));
    DragWindow(from, from + CSize(0, -40));
    ASSERT_EQ(ObjectCount(), 3);
    auto* pRough = dynamic_cast<CRoughenDo*>(At(1));
    ASSERT_NE(pRough, nullptr) << "the container takes the object's stacking place";
    EXPECT_EQ(At(0), back.Get());
    EXPECT_EQ(At(2), front.Get());
    // Half the dragged height becomes the roughness: 40 pixels up give 20 pixels' worth of
    // document units, give or take one pixel.
    EXPECT_NEAR(pRough->GetAmplitude(), 40 * UnitsPerPixel() * 0.5, UnitsPerPixel());
    ASSERT_EQ(Selection().GetCount(), 1);
    EXPECT_EQ(Selection().GetItem(0), pRough);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Roughen");

    // Roughening it again changes the roughness and wraps nothing.
    DragWindow(from, from + CSize(0, -20));
    EXPECT_EQ(At(1), pRough);
    // The second drag adds to the roughness already there: 40 pixels and then 20 give the same as
    // 60 at once.
    EXPECT_NEAR(pRough->GetAmplitude(), 60 * UnitsPerPixel() * 0.5, UnitsPerPixel());
    EXPECT_EQ(UndoCount(), steps + 2);

    doc->GetCmdStack().Undo();
    // The first undo restores the earlier roughness, and this one takes the container away and
    // puts the original object back in its place.
    doc->GetCmdStack().Undo();
    EXPECT_EQ(At(1), middle.Get());
    EXPECT_EQ(Form(), before);
}

TEST_F(RoughenToolTest, ReleasingAtTheStartHeightChangesNothing)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    ASSERT_NE(RoughenSelected({ object.Get() }), nullptr);
    const std::string before = Form();
    const int steps = UndoCount();
    const CPoint from = Window(CPoint(216000, 216000));
    // A purely sideways move has no height, so no container is made, not even one with zero
    // roughness.
    DragWindow(from, from + CSize(30, 0));
    EXPECT_EQ(At(0), object.Get());
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(Form(), before);
}

TEST_F(RoughenToolTest, ADoubleClickSmoothsTheContainersInOneStep)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    CRoughenMt* pTool = RoughenSelected({ object.Get() });
    ASSERT_NE(pTool, nullptr);
    const CPoint from = Window(CPoint(216000, 216000));
    DragWindow(from, from + CSize(0, -30));
    auto* pRough = dynamic_cast<CRoughenDo*>(At(0));
    ASSERT_NE(pRough, nullptr);
    const double amplitude = pRough->GetAmplitude();
    ASSERT_NE(amplitude, 0.0);
    // Called directly with a point outside the object; the selected container is smoothed all the
    // same.
    pTool->OnDoubleClick(CPoint(0, 0));
    EXPECT_EQ(pRough->GetAmplitude(), 0.0);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(pRough->GetAmplitude(), amplitude);
}

TEST_F(RoughenToolTest, SelectionsThatCannotBeRoughenedRefuseThePress)
{
    struct Case {
        const char* name;
        // A function and not an object, so each case makes its own object when its turn comes.
        std::function<CBaseDoPtr()> make;
        int hitCode;
    };
    const Case cases[] = {
        { "a border", [] { return CBaseDoPtr(new CBorderDo); }, CRoughenMt::HitCannotRoughen },
        { "a slice", [] { return CBaseDoPtr(new CImageSliceDo(CRect(0, 0, 1000, 1000))); }, CRoughenMt::HitCannotRoughen },
        { "a locked object", [] {
              CBaseDoPtr locked(ObjectsTest::MakeRect(CRect(0, 0, 1000, 1000)).Get());
              locked->SetFlag(CBaseDo::FlagLocked, true);
              return locked;
          }, CBaseMt::HitSelectionLocked },
    };
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    CRoughenMt* pTool = RoughenSelected({ object.Get() });
    ASSERT_NE(pTool, nullptr);
    for (const Case& c : cases) {
        CBaseDoPtr other = c.make();
        // The second object is put into the selection but not onto the spread, so the drawing
        // still holds one object. One unsuitable member is enough to refuse the whole selection,
        // although the first could be roughened alone.
        Selection().SetObjects({ CBaseDoPtr(object.Get()), other }, 0);
        const std::string before = Form();
        const int steps = UndoCount();
        const CPoint from = Window(CPoint(216000, 216000));
        // The hit code is worked out as the pointer moves, so a move has to follow the new
        // selection before the code is read.
        Post(WM_MOUSEMOVE, 0, from);
        Pump();
        EXPECT_EQ(pTool->GetHitCode(), c.hitCode) << c.name;
        // The same upward drag wraps an object in the first test, so an unchanged drawing here is
        // down to the refusal.
        DragWindow(from, from + CSize(0, -40));
        EXPECT_EQ(At(0), object.Get()) << c.name;
        EXPECT_EQ(UndoCount(), steps) << c.name;
        EXPECT_EQ(Form(), before) << c.name;
    }
}
