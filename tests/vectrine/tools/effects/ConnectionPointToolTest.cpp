// The connection-point tool: a click adds a point (one step), Ctrl puts it
// on the outline only when one is near enough, and Delete removes the
// selected points that no connector uses, renumbering the connectors glued
// above a removed one.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "tools/effects/ConnectorPointMt.h"

#include <Q2DArrayPoint.h>
#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

class ConnectionPointToolTest : public ShapeToolsFixture
{
protected:
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    CConnectorPointMt* PointTool(CBaseDo* pObject)
    {
        view->SelectObject(pObject, 0, true);
        Pump();
        Command(ID_TOOL_CONNECTION_POINT);
        return dynamic_cast<CConnectorPointMt*>(Tool());
    }
};

} // namespace

TEST_F(ConnectionPointToolTest, AClickAddsAPointInOneStep)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 360000, 360000));
    CConnectorPointMt* pTool = PointTool(object.Get());
    ASSERT_NE(pTool, nullptr);
    const std::string before = Form();
    Click(CPoint(200000, 300000));
    ASSERT_EQ(object->GetConnectionPoints().GetSize(), 1);
    EXPECT_NEAR(object->GetConnectionPoints()[0].x, 200000, 2000);
    EXPECT_NEAR(object->GetConnectionPoints()[0].y, 300000, 2000);
    EXPECT_EQ(pTool->GetSelectedPoints(), std::vector<int>({ pTool->GetBuiltInCount() }));
    EXPECT_EQ(UndoText(), L"Add Connection Point");
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
}

TEST_F(ConnectionPointToolTest, CtrlSnapsOntoAnOutlineOnlyWhenItIsNear)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 360000, 360000));
    struct Case {
        CPoint clicked, expected;
    };
    const Case cases[] = {
        { CPoint(200000, 180000), CPoint(200000, 144000) },  // 36000 below the top edge
        { CPoint(250000, 250000), CPoint(250000, 250000) },  // 106000 from every edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConnectorPointMt::SnapToOutline(*object, c.clicked), c.expected) << c.clicked.x << "," << c.clicked.y;
}

TEST_F(ConnectionPointToolTest, DeleteKeepsUsedPointsAndRenumbersTheConnectorsAbove)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 360000, 360000));
    Q2DArrayPoint extra;
    extra.Add(150000, 150000);
    extra.Add(200000, 150000);
    extra.Add(250000, 150000);
    object->SetConnectionPoints(extra);
    CConnectorPointMt* pTool = PointTool(object.Get());
    ASSERT_NE(pTool, nullptr);
    const int base = pTool->GetBuiltInCount();
    ASSERT_EQ(base, 5);
    // Connectors glued to the first and the third extra point.
    Kernel::CPtr<CConnectorDo> low(new CConnectorDo), high(new CConnectorDo);
    low->SetEndCount(2);
    high->SetEndCount(2);
    low->Connect(0, object.Get(), base);
    high->Connect(0, object.Get(), base + 2);
    doc->GetSpread(0)->AddObject(low.Get());
    doc->GetSpread(0)->AddObject(high.Get());
    view->SelectObject(object.Get(), 0, true);
    Pump();
    const std::string before = Form();

    // The used lower one stays, the free middle one goes.
    pTool->SetSelectedPoints({ base, base + 1 });
    pTool->DeleteSelectedPoints();
    ASSERT_EQ(object->GetConnectionPoints().GetSize(), 2);
    EXPECT_EQ(object->GetConnectionPoints()[0], CPoint(150000, 150000));
    EXPECT_EQ(object->GetConnectionPoints()[1], CPoint(250000, 150000));
    EXPECT_EQ(low->GetConnectionPoint(0), base);
    EXPECT_EQ(high->GetConnectionPoint(0), base + 1);
    EXPECT_EQ(UndoText(), L"Delete Connection Point");

    // The only selected point deleted selects the one before it when that
    // is an extra point, nothing when it is built in.
    Q2DArrayPoint three;
    three.Add(150000, 150000);
    three.Add(200000, 150000);
    three.Add(300000, 150000);
    low->Connect(0, nullptr, -1);
    high->Connect(0, nullptr, -1);
    object->SetConnectionPoints(three);
    pTool->SetSelectedPoints({ base + 2 });
    pTool->DeleteSelectedPoints();
    EXPECT_EQ(pTool->GetSelectedPoints(), std::vector<int>({ base + 1 }));
    pTool->SetSelectedPoints({ base });
    pTool->DeleteSelectedPoints();
    EXPECT_TRUE(pTool->GetSelectedPoints().empty());
    (void)before;
}
