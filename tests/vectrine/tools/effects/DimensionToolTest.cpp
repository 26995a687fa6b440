// The dimension-line tool: a linear dimension is a drag between the
// measured points and a click for its text, an angular one a drag, a click
// for the third point and a click for the text; each is one "Create" step.
// A click without a drag makes nothing and leaves a line prepared.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "tools/effects/DistanceDimensionLineMt.h"

#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// Plays the clicks of the dimension tool one message at a time, so that a test can look at the
// document between them. DimensionTool activates a kind, and Press, Move and Release post single
// messages that take effect once Pump has run. The object count, the undo count and the Form
// string then tell whether a line was created and whether Undo removed it fully.
class DimensionToolTest : public ShapeToolsFixture
{
protected:
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    CDistanceDimensionLineMt* DimensionTool(UINT kind)
    {
        Command(ID_TOOL_DIMENSION);
        Command(kind);
        return dynamic_cast<CDistanceDimensionLineMt*>(Tool());
    }

    // These take window coordinates, so document points go through Window first, whereas Click is
    // given document points.
    void Press(const CPoint& at) { Post(WM_LBUTTONDOWN, MK_LBUTTON, at); }
    void Release(const CPoint& at) { Post(WM_LBUTTONUP, 0, at); }
    void Move(const CPoint& at, UINT flags = 0) { Post(WM_MOUSEMOVE, flags, at); }
};

} // namespace

TEST_F(DimensionToolTest, EachKindIsDrawnInItsClicksAsOneStep)
{
    struct Case {
        UINT command;
        int kind;
    };
    // The expected kind numbers are written out, so a change in the tool's numbering shows up
    // here.
    const Case cases[] = {
        { ID_TOOL_HORIZONTAL_DIMENSION, 4 },
        { ID_TOOL_VERTICAL_DIMENSION, 5 },
        { ID_TOOL_SLANTED_DIMENSION, 6 },
        { ID_TOOL_ANGULAR_DIMENSION, 7 },
    };
    for (const Case& c : cases) {
        CDistanceDimensionLineMt* pTool = DimensionTool(c.command);
        ASSERT_NE(pTool, nullptr) << c.kind;
        EXPECT_EQ(pTool->GetKind(), c.kind);
        const std::string before = Form();
        const int steps = UndoCount();
        // The old count is also the index at which the new line is expected, as it is appended to
        // the layer.
        const int objects = ObjectCount();

        const CPoint a = Window(CPoint(144000, 144000)), b = Window(CPoint(360000, 288000));
        Move(a);
        Press(a);
        // Four moves with the button down make a real drag. Multiplying before dividing lets the
        // last one, i = 4, land exactly on b.
        for (int i = 1; i <= 4; ++i)
            Move(a + CSize((b.x - a.x) * i / 4, (b.y - a.y) * i / 4), MK_LBUTTON);
        Release(b);
        Pump();
        // The angular kind needs one more click; the linear ones go straight on to the text.
        if (c.kind == 7) {
            // The third point, then the text.
            const CPoint third = Window(CPoint(144000, 360000));
            Move(third);
            Press(third);
            Release(third);
            Pump();
        }
        const CPoint text = Window(CPoint(250000, 100000));
        // A move without a button, pumped before the check, shows that following the pointer alone
        // creates nothing.
        Move(text);
        Pump();
        EXPECT_EQ(ObjectCount(), objects) << c.kind << ": nothing before the last click";
        Press(text);
        Release(text);
        Pump();
        ASSERT_EQ(ObjectCount(), objects + 1) << c.kind;
        auto* pLine = dynamic_cast<CDimensionLineDo*>(doc->GetSpread(0)->GetCurrentLayer()->GetItem(objects));
        ASSERT_NE(pLine, nullptr) << c.kind;
        EXPECT_NE(pLine->GetDimensionRouter(), nullptr) << c.kind;
        EXPECT_EQ(UndoCount(), steps + 1) << c.kind;
        EXPECT_EQ(UndoText(), L"Create") << c.kind;
        EXPECT_NE(pTool->GetPrepared(), nullptr) << "a new line is prepared at once";

        doc->GetCmdStack().Undo();
        EXPECT_EQ(Form(), before) << c.kind;
    }
}

TEST_F(DimensionToolTest, AClickWithoutADragMakesNothing)
{
    CDistanceDimensionLineMt* pTool = DimensionTool(ID_TOOL_HORIZONTAL_DIMENSION);
    ASSERT_NE(pTool, nullptr);
    const std::string before = Form();
    Click(CPoint(144000, 144000));
    // The second click comes where a text click would follow a drag. With no measured distance
    // before it, it must not finish a line either.
    Click(CPoint(144000, 144000));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Form(), before);
    EXPECT_FALSE(pTool->IsDragging());
    EXPECT_NE(pTool->GetPrepared(), nullptr);
}
