// A picture for people to look at: straight, dog-leg, manual and automatic
// connectors between QuickShapes, two automatic ones crossing with a
// bridge, and a five-step blend of a star into a circle with gradients.
#include "ConnectorsTestSupport.h"

#include "model/objects/blends/Blend.h"
#include "model/objects/quickshapes/QShapeDo.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ConnectorsTest;

namespace {

// Builds one sheet from filled shapes and glued connectors, renders it to a bitmap and saves that
// as an image, checking a few properties on the way. Shape and Gradient prepare the objects, while
// Connect glues, styles, places and routes a connector. The automatic connectors need one more
// pass through the document's graph once both exist, because a bridge depends on the other route.
// Rendering comes last, and pixels near the crossing are then sampled to see which line was
// interrupted.
Kernel::CPtr<CQShapeDo> Shape(int kind, const CRect& box, COLORREF colour)
{
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(kind);
    shape->SetBounds(box);
    shape->SetFill(QuarnGDI::CFillSolid(colour), false, true);
    shape->SetLineStyle(QuarnGDI::CLineStyleSolid(1500), QuarnGDI::CLineStyle::MaskAll);
    shape->SetLineFill(QuarnGDI::CFillSolid(RGB(30, 40, 80)));
    return shape;
}

// The pairs a new fill starts with are removed first, so the gradient has just the two given
// colours, at positions 0 and 10000. The controls run from the box's top-left corner to its
// bottom-right, which makes the gradient diagonal and tied to document coordinates.
QuarnGDI::CFillLinear Gradient(const CRect& box, COLORREF from, COLORREF to)
{
    QuarnGDI::CFillLinear fill;
    fill.GetColourIntPairs().RemoveAll();
    fill.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(from), 0));
    fill.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(to), 10000));
    fill.SetControls(Q2DDblPoint(box.left, box.top), Q2DDblPoint(box.right, box.bottom));
    return fill;
}

class ConnectorPicture : public ConnectorDocTest
{
protected:
    Kernel::CPtr<CConnectorDo> Connect(int kind, CBaseDo* pFrom, CBaseDo* pTo, int fromPoint, int toPoint)
    {
        Kernel::CPtr<CConnectorDo> connector = MakeConnector(kind, pFrom, pTo, fromPoint, {}, {}, m_doc.get());
        // MakeConnector glues both ends with the same point index, so end 1 is glued again here
        // with its own. For the dog-leg, index 2 is used at both ends first, then end 1 changes to
        // 4.
        connector->Connect(1, pTo, toPoint);
        connector->SetLineStyle(QuarnGDI::CLineStyleSolid(2000), QuarnGDI::CLineStyle::MaskAll);
        connector->SetLineFill(QuarnGDI::CFillSolid(RGB(200, 30, 30)));
        Spread().AddObject(connector.Get());
        connector->UpdateEndPoints();
        connector->Reroute(false);
        return connector;
    }
};

TEST_F(ConnectorPicture, ConnectorsOfEveryKindAndABlend)
{
    // A grey: the same value whichever way the channels are ordered.
    const COLORREF paper = RGB(250, 250, 250);
    std::vector<CBaseDoPtr> shapes;
    auto shape = [&](int kind, const CRect& box, COLORREF colour) {
        Kernel::CPtr<CQShapeDo> s = Shape(kind, box, colour);
        Spread().AddObject(s.Get());
        shapes.emplace_back(s.Get());
        return s;
    };
    // Row 1: straight, dog-leg and manual.
    auto a1 = shape(0, CRect(20000, 30000, 100000, 90000), RGB(180, 210, 240));
    auto b1 = shape(1, CRect(160000, 150000, 240000, 210000), RGB(180, 240, 190));
    Connect(CConnectorRouter::KindStraight, a1.Get(), b1.Get(), 0, 0);
    auto a2 = shape(0, CRect(300000, 30000, 380000, 90000), RGB(180, 210, 240));
    auto b2 = shape(1, CRect(440000, 150000, 520000, 210000), RGB(180, 240, 190));
    Connect(CConnectorRouter::KindDogLeg, a2.Get(), b2.Get(), 2, 4);
    auto a3 = shape(0, CRect(580000, 30000, 660000, 90000), RGB(180, 210, 240));
    auto b3 = shape(1, CRect(760000, 150000, 840000, 210000), RGB(180, 240, 190));
    // Starts as a straight connector so that the manual router can be created from a route that
    // already has its two ends.
    auto manual = Connect(CConnectorRouter::KindStraight, a3.Get(), b3.Get(), 3, 1);
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::CreateFrom(CConnectorRouter::KindManual, *manual->GetRouter()));
    manual->SetRouter(router.get(), false);
    // Nodes go in at rising indices, each after the one before, and the far end moves back each
    // time. The first is level with the middle of a3 (y 60000) and the last lies above the middle
    // of b3 (x 800000), so the line steps right, down, right and down.
    manual->GetRouter()->InsertNode(1, CPoint(720000, 60000));
    manual->GetRouter()->InsertNode(2, CPoint(720000, 120000));
    manual->GetRouter()->InsertNode(3, CPoint(800000, 120000));

    // Row 2: a closed room crossed twice by automatic connectors.
    auto top = shape(0, CRect(20000, 260000, 880000, 280000), RGB(220, 220, 220));
    auto bottom = shape(0, CRect(20000, 500000, 880000, 520000), RGB(220, 220, 220));
    auto left = shape(0, CRect(20000, 280000, 100000, 500000), RGB(240, 200, 160));
    auto right = shape(0, CRect(800000, 280000, 880000, 500000), RGB(240, 200, 160));
    auto down = Connect(CConnectorRouter::KindGraph, top.Get(), bottom.Get(), 0, 0);
    auto across = Connect(CConnectorRouter::KindGraph, left.Get(), right.Get(), 0, 0);
    m_doc->GetConnectorGraph().RerouteAll(0, false, true);
    // Two plain crossing lines need few points, whereas the half circle adds many. The sum is
    // tested because either route may carry the bridge.
    EXPECT_GT(RoutePoints(*down).size() + RoutePoints(*across).size(), 40u);

    // Row 3: a star into a circle in five steps, both with gradients.
    const CRect starBox(40000, 580000, 180000, 720000);
    const CRect circleBox(720000, 600000, 840000, 720000);
    Kernel::CPtr<CQShapeDo> star = Shape(5, starBox, 0);
    star->SetFill(Gradient(starBox, RGB(230, 40, 40), RGB(250, 220, 40)), false, true);
    Kernel::CPtr<CQShapeDo> circle = Shape(1, circleBox, 0);
    circle->SetFill(Gradient(circleBox, RGB(40, 60, 220), RGB(40, 200, 120)), false, true);
    CBlend blend(star.Get(), circle.Get(), 5);
    CBaseDoPtr group = blend.CreateGroup();
    Spread().AddObject(group.Get());
    // Child 1 of the blend group is expected to be a container of its own, holding as many objects
    // as the step count given to CBlend.
    CDoContainer* pSteps = group->GetContainer()->GetAt(1)->GetContainer();
    ASSERT_NE(pSteps, nullptr);
    EXPECT_EQ(pSteps->GetCount(), 5);

    const CRect sheet(0, 0, 900000, 760000);
    QuarnGDI::CBitmapRC target;
    // One pixel covers 1000 units, giving 900 by 760 pixels. Passing the sheet rectangle lets the
    // objects be drawn in document coordinates, while GetPixel below takes pixels.
    ASSERT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
    target.Clear(paper);
    QuarnGDI::CRenderContextStack stack(&target);
    CLayer* pLayer = Spread().GetCurrentLayer();
    for (int i = 0; i < pLayer->GetCount(); ++i)
        pLayer->GetAt(i)->Render(&stack);

    // The connector routed second bridges the other: its own line leaves a
    // gap at the crossing (450, 390) and a half circle goes round it.
    auto inked = [&](int x, int y) { return (target.GetPixel(x, y) & 0xFFFFFF) != (paper & 0xFFFFFF); };
    // The longer route is the one with the bridge. If it is the horizontal one, (454, 390) lies in
    // its gap, and (455, 385) is 5 pixels right and 5 up from the crossing, about 7 away, on the
    // arc. For the vertical one the samples lie below the crossing and to its left.
    if (RoutePoints(*across).size() > RoutePoints(*down).size()) {
        EXPECT_FALSE(inked(454, 390));
        EXPECT_TRUE(inked(455, 385));
    } else {
        EXPECT_FALSE(inked(450, 393));
        EXPECT_TRUE(inked(445, 395));
    }

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "connectors-and-blend.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}

} // namespace
