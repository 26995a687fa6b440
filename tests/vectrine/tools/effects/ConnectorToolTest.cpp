// The connector tool: a drag between two objects' connection points makes
// a connector glued to both ("Create", one undo step); an end on an outline
// away from the points adds a connection point there; a click makes nothing.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "tools/effects/ConnectorMt.h"

#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// Draws connectors with posted mouse messages and reads the outcome from the document.
// ConnectorTool activates a kind, ConPointOf supplies the exact points to drag between, and
// Connector finds what the drag left in the layer. Form strings and undo counts then show that a
// creation is one step and that Undo restores the spread completely. Connector returns the first
// match, so a test has to undo one connector before it draws the next.
class ConnectorToolTest : public ShapeToolsFixture
{
protected:
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    // The general tool command precedes the kind. The result is null when another class of tool is
    // active, so tests assert it before use.
    CConnectorMt* ConnectorTool(UINT kind = ID_TOOL_DIRECT_CONNECTOR)
    {
        Command(ID_TOOL_CONNECTOR);
        Command(kind);
        return dynamic_cast<CConnectorMt*>(Tool());
    }

    // A connection point of the object, as the tool collects them.
    bool ConPointOf(const CBaseDo* pObject, CPoint& point) const
    {
        // The points are collected again on each call and the object's first entry is taken. On
        // false, point is left unchanged.
        CConnectorMan& man = doc->GetConnectorMan();
        man.CollectConPoints(0, false);
        for (INT_PTR i = 0; i < man.GetConPoints().GetSize(); ++i)
            if (man.GetConPoints()[i].object == pObject) {
                point = man.GetConPoints()[i].point;
                return true;
            }
        return false;
    }

    CConnectorDo* Connector() const
    {
        for (int i = 0; i < ObjectCount(); ++i)
            if (auto* pConnector = dynamic_cast<CConnectorDo*>(doc->GetSpread(0)->GetCurrentLayer()->GetItem(i)))
                return pConnector;
        return nullptr;
    }
};

} // namespace

TEST_F(ConnectorToolTest, ADragBetweenConnectionPointsGluesBothEndsInOneStep)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto second = ViewTest::Place(*doc, 0, CRect(360000, 216000, 504000, 360000));
    for (UINT kind : { ID_TOOL_DIRECT_CONNECTOR, ID_TOOL_RIGHT_ANGLE_CONNECTOR, ID_TOOL_AUTO_CONNECTOR }) {
        CConnectorMt* pTool = ConnectorTool(kind);
        ASSERT_NE(pTool, nullptr) << kind;
        // The kind is the command's distance from ID_TOOL_DIRECT_CONNECTOR, which makes the direct
        // connector 0. Renumbering these command ids would therefore break the match.
        EXPECT_EQ(pTool->GetKind(), static_cast<int>(kind - ID_TOOL_DIRECT_CONNECTOR));
        CPoint from, to;
        ASSERT_TRUE(ConPointOf(first.Get(), from));
        ASSERT_TRUE(ConPointOf(second.Get(), to));
        const std::string before = Form();
        const int steps = UndoCount();

        Post(WM_MOUSEMOVE, 0, Window(from));
        Pump();
        Drag(from, to);
        CConnectorDo* pConnector = Connector();
        ASSERT_NE(pConnector, nullptr) << kind;
        EXPECT_EQ(pConnector->GetConnectedObject(0), first.Get()) << kind;
        EXPECT_EQ(pConnector->GetConnectedObject(1), second.Get()) << kind;
        EXPECT_EQ(UndoCount(), steps + 1) << kind;
        EXPECT_EQ(UndoText(), L"Create") << kind;

        // Undo also clears the layer for the next kind, since Connector would otherwise find this
        // one again.
        doc->GetCmdStack().Undo();
        EXPECT_EQ(Connector(), nullptr) << kind;
        EXPECT_EQ(Form(), before) << kind;
    }
}

TEST_F(ConnectorToolTest, AnOutlinePressAddsAConnectionPointAndAClickMakesNothing)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 216000, 216000));
    ASSERT_NE(ConnectorTool(), nullptr);
    const int steps = UndoCount();
    const std::string before = Form();
    // The count is compared, not assumed to be zero: the click must leave it alone and the drag
    // must raise it by exactly one.
    const int points = static_cast<int>(first->GetConnectionPoints().GetSize());
    // A click on the outline.
    Click(CPoint(90000, 72000));
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(Connector(), nullptr);
    EXPECT_EQ(first->GetConnectionPoints().GetSize(), points);
    EXPECT_EQ(Form(), before);

    // A drag from the outline, a quarter along the top edge, to free space.
    Post(WM_MOUSEMOVE, 0, Window(CPoint(108000, 72000)));
    Pump();
    Drag(CPoint(108000, 72000), CPoint(400000, 400000));
    CConnectorDo* pConnector = Connector();
    ASSERT_NE(pConnector, nullptr);
    EXPECT_EQ(first->GetConnectionPoints().GetSize(), points + 1);
    EXPECT_EQ(pConnector->GetConnectedObject(0), first.Get());
    EXPECT_EQ(pConnector->GetConnectedObject(1), nullptr);

    // The new point goes with the creation.
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Connector(), nullptr);
    EXPECT_EQ(first->GetConnectionPoints().GetSize(), points);
    EXPECT_EQ(Form(), before);
}
