// The connector graph and the automatic router: grid lines, obstacles, when
// the graph is rebuilt, stubs, routes, bridges and the straight fall-back.
#include "ConnectorsTestSupport.h"

#include "model/document/DocHint.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <sched.h>

using namespace ConnectorsTest;

namespace {

std::vector<int> Values(const CArray<int>& list)
{
    return std::vector<int>(list.GetData(), list.GetData() + list.GetSize());
}

bool Has(const CArray<int>& list, int value)
{
    const std::vector<int> values = Values(list);
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Every leg of the polyline is horizontal or vertical, and no point lies on
// a straight run between its neighbours.
void ExpectOrthogonalWithBendsOnly(const std::vector<CPoint>& points)
{
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_TRUE(points[i].x == points[i - 1].x || points[i].y == points[i - 1].y)
            << points[i - 1] << " to " << points[i];
    for (size_t i = 2; i < points.size(); ++i) {
        const bool straight = (points[i].x == points[i - 1].x && points[i - 1].x == points[i - 2].x) ||
                              (points[i].y == points[i - 1].y && points[i - 1].y == points[i - 2].y);
        // The short first and last legs from an end to its stub may run on.
        if (i != 2 && i != points.size() - 1) {
            EXPECT_FALSE(straight) << "a point on a straight run at " << points[i - 1];
        }
    }
}

class ConnectorGraphTest : public ConnectorDocTest
{
protected:
    CConnectorGraph& Graph() { return m_doc->GetConnectorGraph(); }
    int Standoff() { return m_doc->GetConnectorMan().GetStandoff(); }
    void Select(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector list;
        for (CBaseDo* pObject : objects)
            list.emplace_back(pObject);
        m_doc->GetSelection().SetSpread(0);
        m_doc->GetSelection().SetObjects(list);
    }
};

TEST(ConnectorGraphCoordsTest, CoordinatesKeepTheirDistance)
{
    struct Case {
        std::vector<int> list;
        int value;
        int tolerance;
        std::vector<int> expected;
    } cases[] = {
        { { 0, 10000 }, 5000, 10000, { 0, 10000 } },
        { { 0, 10000 }, 5000, 200, { 0, 5000, 10000 } },
        { { 0, 10000 }, 10000, 0, { 0, 10000 } },
        { { 0, 10000 }, 20001, 10000, { 0, 10000, 20001 } },
        { {}, -5, 10000, { -5 } },
    };
    for (const Case& c : cases) {
        CArray<int> list;
        for (int v : c.list)
            list.Add(v);
        CConnectorGraph::InsertCoord(c.value, list, c.tolerance);
        EXPECT_EQ(Values(list), c.expected) << c.value;
    }
    // A gap that already holds a line gets no midline.
    CArray<int> list;
    CConnectorGraph::AddMidCoord(4100, 100, list);
    EXPECT_EQ(Values(list), (std::vector<int> { 2100 }));
    CConnectorGraph::AddMidCoord(0, 4000, list);
    EXPECT_EQ(Values(list), (std::vector<int> { 2100 }));
}

TEST_F(ConnectorGraphTest, NarrowGapsGetMidlinesAndBoxesInsideOthersAreDropped)
{
    // 4000 units apart once both are grown by the standoff.
    const int gapLeft = 100000 + Standoff();
    AddBox(CRect(0, 0, 100000, 100000));
    AddBox(CRect(gapLeft + 4000 + Standoff(), 0, gapLeft + 4000 + Standoff() + 100000, 100000));
    AddBox(CRect(20000, 20000, 40000, 40000));
    // A connector with free ends below them, whose reach takes them in.
    AddConnector(CConnectorRouter::KindGraph, nullptr, nullptr, 0, CPoint(30000, 150000), CPoint(200000, 150000));
    Graph().Rebuild(0, nullptr);
    EXPECT_TRUE(Has(Graph().GetXs(), gapLeft + 2000));
    EXPECT_EQ(Graph().GetBoxes().GetSize(), 2);
    // Regular lines keep 10000 from it.
    for (int x : Values(Graph().GetXs()))
        if (x != gapLeft + 2000 && x != 30000 && x != 200000) {
            EXPECT_GT(std::abs(x - (gapLeft + 2000)), 10000) << x;
        }
}

TEST_F(ConnectorGraphTest, LinesStayNearTheObjectsAndThinOutOverThePasteboard)
{
    auto a = AddBox(CRect(0, 0, 100000, 100000));
    auto b = AddBox(CRect(200000, 0, 300000, 100000));
    AddConnector(CConnectorRouter::KindGraph, a.Get(), b.Get(), 0);
    Graph().Rebuild(0, nullptr);
    const std::vector<int> xs = Values(Graph().GetXs());
    ASSERT_FALSE(xs.empty());
    EXPECT_GE(xs.front(), -23000);
    EXPECT_LT(xs.back(), 300000 + 23000);

    // An object far out to the right of the page, out of the connector's
    // reach, adds nothing; joined by a connector of its own it adds lines
    // whose gaps grow by half each time, from 23000 past the page's edge.
    auto distantBox = AddBox(CRect(1000000, 0, 1100000, 100000));
    Graph().Rebuild(0, nullptr);
    EXPECT_EQ(Values(Graph().GetXs()), xs);
    AddConnector(CConnectorRouter::KindGraph, b.Get(), distantBox.Get(), 0);
    Graph().Rebuild(0, nullptr);
    const int edge = kPage.right + 23000;
    for (int x : { edge + 10000, edge + 25000, edge + 47500, edge + 81250 })
        EXPECT_TRUE(Has(Graph().GetXs(), x)) << x;
    const std::vector<int> wide = Values(Graph().GetXs());
    EXPECT_GE(wide.back(), 1100000);
}

TEST_F(ConnectorGraphTest, OnlyEditsNearAutomaticConnectorsRebuildTheGraph)
{
    auto a = AddBox(CRect(0, 0, 100000, 100000));
    auto b = AddBox(CRect(300000, 0, 400000, 100000));
    auto distant = AddBox(CRect(0, 300000, 50000, 350000));
    auto connector = AddConnector(CConnectorRouter::KindGraph, a.Get(), b.Get(), 0);
    Graph().RerouteAll(0, false, true);
    EXPECT_FALSE(Graph().NeedsRebuild());

    Select({ distant.Get() });
    Graph().NoteChange(DocHint::BeginEdit);
    distant->Transform(Move(10000, 0));
    Graph().NoteChange(DocHint::EndEdit);
    EXPECT_FALSE(Graph().NeedsRebuild());

    Select({ b.Get() });
    Graph().NoteChange(DocHint::BeginEdit);
    b->Transform(Move(0, 50000));
    Graph().NoteChange(DocHint::EndEdit);
    EXPECT_TRUE(Graph().NeedsRebuild());
    Graph().RerouteAll(0, false, false);
    EXPECT_FALSE(Graph().NeedsRebuild());

    // A removal rebuilds only once it is over.
    Graph().NoteChange(DocHint::ObjectsRemoving);
    EXPECT_FALSE(Graph().NeedsRebuild());
    Graph().NoteChange(DocHint::EndChange);
    EXPECT_TRUE(Graph().NeedsRebuild());
    Graph().RerouteAll(0, false, false);

    // An automatic connector coming back rebuilds at once, or at the end of
    // the edit it came in (or the start of the next, that end untold).
    Select({ connector.Get() });
    Graph().NoteChange(DocHint::ObjectsAdded);
    EXPECT_TRUE(Graph().NeedsRebuild());
    Graph().RerouteAll(0, false, false);
    for (const unsigned end : { DocHint::EndEdit, DocHint::BeginEdit }) {
        Graph().NoteChange(DocHint::BeginEdit);
        Graph().NoteChange(DocHint::ObjectsAdded);
        EXPECT_FALSE(Graph().NeedsRebuild());
        Graph().NoteChange(DocHint::EndChange);
        EXPECT_FALSE(Graph().NeedsRebuild());
        Graph().NoteChange(end);
        EXPECT_TRUE(Graph().NeedsRebuild()) << end;
        Graph().RerouteAll(0, false, false);
        if (end == DocHint::BeginEdit)
            Graph().NoteChange(DocHint::EndEdit);
        EXPECT_FALSE(Graph().NeedsRebuild());
    }
}

TEST_F(ConnectorGraphTest, ASpreadWithoutConnectorsLaysNoGridUntilOneArrivesEvenInAGroup)
{
    auto a = AddBox(CRect(0, 0, 100000, 100000));
    auto b = AddBox(CRect(300000, 0, 400000, 100000));
    Graph().Rebuild(0, nullptr);
    EXPECT_EQ(Graph().GetBoxes().GetSize(), 0) << "no connector reaches them";
    Graph().RerouteAll(0, false, true);
    EXPECT_EQ(Graph().GetBoxes().GetSize(), 0) << "no connector: nothing laid out, nothing left over";
    EXPECT_EQ(Graph().GetXs().GetSize(), 0);
    EXPECT_FALSE(Graph().IsDirty());

    // A connector inside a group counts: the graph is laid and it is routed.
    Kernel::CPtr<CConnectorDo> connector = MakeConnector(CConnectorRouter::KindGraph, a.Get(), b.Get(), 0, {}, {}, m_doc.get());
    Kernel::CPtr<CGroupDo> group = ObjectsTest::MakeGroup({ connector.Get() });
    Spread().AddObject(group.Get());
    Graph().RerouteAll(0, false, true);
    EXPECT_EQ(Graph().GetBoxes().GetSize(), 2);
    const std::vector<CPoint> route = RoutePoints(*connector);
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), CPoint(100000, 50000));
    EXPECT_EQ(route.back(), CPoint(300000, 50000));
}

TEST_F(ConnectorGraphTest, GroupsOfConnectorsRouteAmongWhatTheyReachAndAgainOnlyWhenThatChanges)
{
    // Two pairs of boxes joined by a connector each, in far corners of the
    // page, and an object between them that neither reaches.
    auto a = AddBox(CRect(-350000, -350000, -300000, -300000));
    auto b = AddBox(CRect(-200000, -350000, -150000, -300000));
    auto d = AddBox(CRect(150000, 250000, 200000, 300000));
    auto e = AddBox(CRect(300000, 250000, 350000, 300000));
    auto between = AddBox(CRect(0, 0, 30000, 30000));
    auto first = AddConnector(CConnectorRouter::KindGraph, a.Get(), b.Get(), 0);
    auto second = AddConnector(CConnectorRouter::KindGraph, d.Get(), e.Get(), 0);
    Graph().Rebuild(0, nullptr);
    EXPECT_EQ(Graph().GetBoxes().GetSize(), 4) << "the object out of reach lays no box";

    Graph().RerouteAll(0, false, true);
    EXPECT_EQ(Graph().LastRerouted(), 2);
    const std::vector<CPoint> firstRoute = RoutePoints(*first);
    ASSERT_GE(firstRoute.size(), 2u);
    EXPECT_EQ(firstRoute.back(), CPoint(-200000, -325000));

    struct Case {
        const char* edit;
        CPolyCurveDo* pMoved;
        int rerouted;
    } cases[] = {
        { "nothing changed", nullptr, 0 },
        { "the object out of reach moved", between.Get(), 0 },
        { "an end of the second connector moved", e.Get(), 1 },
    };
    for (const Case& c : cases) {
        if (c.pMoved != nullptr)
            c.pMoved->Transform(Move(0, 20000));
        Graph().RerouteAll(0, false, false);
        EXPECT_EQ(Graph().LastRerouted(), c.rerouted) << c.edit;
        EXPECT_EQ(RoutePoints(*first), firstRoute) << c.edit;
    }
    // The grid left is the second pair's, with its end where it went.
    EXPECT_EQ(Graph().GetBoxes().GetSize(), 2);
    EXPECT_EQ(RoutePoints(*second).back(), CPoint(300000, 295000));
    // Laying out everything again routes everything again.
    Graph().RerouteAll(0, false, true);
    EXPECT_EQ(Graph().LastRerouted(), 2);
}

TEST_F(ConnectorGraphTest, TheObstaclesLaidAreThoseWhoseBoxesMeetAConnectorsReach)
{
    // Connectors over the page, and small boxes on each side of each one's
    // reach: on its edge (which counts), one unit outside it, and across
    // it. The boxes laid are those a test of every box against every reach
    // finds, grown by the standoff, in the order of the walk.
    const int standoff = Standoff();
    std::vector<Kernel::CPtr<CPolyCurveDo>> objects;
    std::vector<CRect> reaches;
    for (int i = 0; i < 12; ++i) {
        const int x = -300000 + (i % 4) * 180000, y = -300000 + (i / 4) * 210000;
        objects.push_back(AddBox(CRect(x, y, x + 1000, y + 1000)));
        objects.push_back(AddBox(CRect(x + 20000 + i * 1500, y + 5000, x + 21000 + i * 1500, y + 6000)));
        auto connector = AddConnector(CConnectorRouter::KindGraph, objects[objects.size() - 2].Get(),
                                      objects.back().Get(), 0);
        reaches.push_back(CConnectorGraph::ReachOf(connector.Get(), standoff));
    }
    for (size_t i = 0; i < reaches.size(); ++i) {
        const CRect& r = reaches[i];
        const int along = 3000 + static_cast<int>(i) * 700;
        for (const int off : { 0, 1, -20000 }) {
            objects.push_back(AddBox(CRect(r.left - 1000 - off, r.top + along, r.left - off, r.top + along + 1000)));
            objects.push_back(
                AddBox(CRect(r.right + off, r.bottom - along - 1000, r.right + off + 1000, r.bottom - along)));
            objects.push_back(AddBox(CRect(r.left + along, r.top - 1000 - off, r.left + along + 1000, r.top - off)));
            objects.push_back(
                AddBox(CRect(r.right - along - 1000, r.bottom + off, r.right - along, r.bottom + off + 1000)));
        }
    }
    std::vector<CRect> expected;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const CRect& box = (*it)->GetBoundsRect(2);
        const bool meets = std::any_of(reaches.begin(), reaches.end(), [&](const CRect& r) {
            return box.left <= r.right && r.left <= box.right && box.top <= r.bottom && r.top <= box.bottom;
        });
        if (meets)
            expected.emplace_back(box.left - standoff, box.top - standoff, box.right + standoff, box.bottom + standoff);
    }
    ASSERT_LT(expected.size(), objects.size()) << "some boxes lie out of reach";
    Graph().Rebuild(0, nullptr);
    EXPECT_EQ(std::vector<CRect>(Graph().GetBoxes().GetData(),
                                 Graph().GetBoxes().GetData() + Graph().GetBoxes().GetSize()),
              expected);
}

TEST_F(ConnectorGraphTest, BoxesLayTheSameLinesAsComparingEachWithAllBeforeIt)
{
    // The plain rule, every box against every box met before it, beside the
    // graph's: boxes of many sizes, inside each other, wide ones over many
    // cells, crowded and far apart, on both sides of zero; a crowd of
    // small boxes whose grown boxes overlap many others, with boxes of the
    // same size at the same places; large boxes each met before or after
    // the small ones they hold (some twice over, some inside a box inside
    // it), with boxes outside them in between; and rows of small boxes with
    // a wide, low box every sixth, as lines of text among shapes, met from
    // the last to the first (the wide boxes, filed in cells far wider than
    // tall, hold most small boxes and overlap one another). Each either
    // added as it comes or filed ahead (as a grid is laid), in part out of
    // the plan's order.
    const int standoff = Standoff();
    enum Layout { Scattered, Crowded, Nested, Lines };
    for (const Layout layout : { Scattered, Crowded, Nested, Lines })
        for (const int plan : { 0, 1, 2 }) {
            const bool crowded = layout == Crowded;
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", plan " << plan);
            CArray<int> xs, ys;
            std::vector<CRect> boxes;
            auto reference = [&](const CRect& rect) {
                const CRect box(rect.left - standoff, rect.top - standoff, rect.right + standoff,
                                rect.bottom + standoff);
                auto contains = [](const CRect& o, const CRect& i) {
                    return i.left >= o.left && i.top >= o.top && i.right <= o.right && i.bottom <= o.bottom;
                };
                auto overlap = [](const CRect& a, const CRect& b) {
                    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                };
                for (const CRect& other : boxes)
                    if (contains(other, box))
                        return;
                boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                                           [&](const CRect& o) { return contains(box, o); }),
                            boxes.end());
                const int step = CConnectorGraph::kStep;
                const CRect reach(box.left - step, box.top - step, box.right + step, box.bottom + step);
                for (const CRect& other : boxes) {
                    if (overlap(box, other) || !overlap(reach, other))
                        continue;
                    if (box.right <= other.left)
                        CConnectorGraph::AddMidCoord(box.right, other.left, xs);
                    else if (box.left >= other.right)
                        CConnectorGraph::AddMidCoord(other.right, box.left, xs);
                    if (box.bottom <= other.top)
                        CConnectorGraph::AddMidCoord(box.bottom, other.top, ys);
                    else if (box.top >= other.bottom)
                        CConnectorGraph::AddMidCoord(other.bottom, box.top, ys);
                }
                boxes.push_back(box);
            };
            unsigned seed = 12345;
            auto next = [&](int range) {
                seed = seed * 1103515245u + 12345u;
                return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
            };
            std::vector<CRect> rects;
            for (int i = 0; i < 3000; ++i) {
                if (layout == Nested) {
                    // Groups of six, every third met from its last box to
                    // its first: a large box, a box inside it, one outside
                    // it, one inside it again (the first again in every
                    // fourth group), a middling box inside it and a small
                    // one inside that.
                    const int group = i / 6, x = (group % 25) * 70000 - 800000, y = (group / 25) * 70000 - 400000;
                    const int k = group % 3 == 2 ? 5 - i % 6 : i % 6;
                    const int dx = 2000 + (group * 7919) % 20000, dy = 3000 + (group * 104729) % 20000;
                    const CRect inner(x + dx, y + dy, x + dx + 3000, y + dy + 2000);
                    const CRect middle(x + 20000, y + 22000, x + 38000, y + 38000);
                    const CRect cases[] = { CRect(x, y, x + 40000, y + 40000),
                                            inner,
                                            CRect(x + 45000, y + dy, x + 48000, y + dy + 3000),
                                            group % 4 == 1 ? inner : CRect(inner.left + 1000, inner.top, inner.right + 900, inner.bottom),
                                            middle,
                                            CRect(middle.left + 500 + dx / 4, middle.top + 700, middle.left + 5000 + dx / 4, middle.top + 4000) };
                    rects.push_back(cases[k]);
                    continue;
                }
                if (layout == Lines) {
                    const int at = 2999 - i, x = (at % 60) * 1100 - 30000, y = (at / 60) * 1100 - 25000;
                    if (at % 6 == 0)
                        rects.emplace_back(x, y - 9000, x + 60000 + next(3000), y + 500);
                    else
                        rects.emplace_back(x, y, x + 800, y + 500 + next(300));
                    continue;
                }
                if (crowded) {
                    const int at = i % 1500, x = (at % 40) * 1100 - 20000, y = (at / 40) * 1100 - 20000;
                    const int w = i % 3 == 0 ? 400 : 800 + next(3) * 10, h = i % 7 == 0 ? 500 : 800;
                    rects.emplace_back(x, y, x + w, y + h);
                    continue;
                }
                const int size = i % 97 == 0  ? 400000 + next(400000)
                                 : i % 5 == 0 ? 30000 + next(20000)
                                              : 500 + next(6000);
                const int x = next(1200000) - 600000, y = next(900000) - 450000;
                rects.emplace_back(x, y, x + size + next(3000), y + size);
            }
            Graph().Clear();
            if (plan != 0) {
                std::vector<CRect> planned = rects;
                // One box out of the plan's order: the rest come unfiled.
                if (plan == 2)
                    std::swap(planned[2000], planned[2001]);
                Graph().PlanBoxes(planned);
            }
            for (const CRect& rect : rects) {
                reference(rect);
                Graph().AddBox(rect);
            }
            EXPECT_EQ(Values(Graph().GetXs()), Values(xs));
            EXPECT_EQ(Values(Graph().GetYs()), Values(ys));
            ASSERT_EQ(Graph().GetBoxes().GetSize(), static_cast<INT_PTR>(boxes.size()));
            for (size_t i = 0; i < boxes.size(); ++i)
                EXPECT_EQ(Graph().GetBoxes()[static_cast<INT_PTR>(i)], boxes[i]) << i;
            if (crowded) {
                EXPECT_GT(xs.GetSize(), 20) << "the crowd lays midlines";
            }
            if (layout == Nested || layout == Lines) {
                EXPECT_LT(boxes.size(), rects.size() / 2) << "most boxes lie inside others";
            }
        }
}

TEST_F(ConnectorGraphTest, AGroupMovedWholeRoutesAsLaidAfresh)
{
    // A crowd of boxes, some inside others and some over the page's edge,
    // joined by connectors that wind among them; everything moved by one
    // offset reroutes from what the group laid before, moved. The grid and
    // the routes are those laying everything out again gives.
    std::vector<Kernel::CPtr<CPolyCurveDo>> boxes;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 12; ++column) {
            const int x = -330000 + column * 33000 + (row % 3) * 1700, y = -200000 + row * 30000;
            boxes.push_back(AddBox(CRect(x, y, x + 9000 + (column % 4) * 900, y + 8000)));
            if ((row + column) % 7 == 0)
                boxes.push_back(AddBox(CRect(x + 1000, y + 1000, x + 4000, y + 3000)));
        }
    std::vector<Kernel::CPtr<CConnectorDo>> connectors;
    for (size_t i = 0; i + 37 < boxes.size(); i += 9)
        connectors.push_back(AddConnector(CConnectorRouter::KindGraph, boxes[i].Get(), boxes[i + 37].Get(), 0));
    Graph().RerouteAll(0, false, true);

    const CSize offsets[] = { { 750, 0 }, { -1250, 3000 }, { 10000, -20000 }, { 0, 7 }, { -750, 0 } };
    for (const CSize& offset : offsets) {
        SCOPED_TRACE(testing::Message() << "moved by " << offset.cx << ", " << offset.cy);
        for (auto& box : boxes)
            box->Transform(Move(offset.cx, offset.cy));
        for (auto& connector : connectors)
            connector->Transform(Move(offset.cx, offset.cy));
        Graph().RerouteAll(0, false, false);
        EXPECT_EQ(Graph().LastRerouted(), static_cast<int>(connectors.size()));
        const std::vector<int> xs = Values(Graph().GetXs()), ys = Values(Graph().GetYs());
        const std::vector<CRect> laid(Graph().GetBoxes().GetData(),
                                      Graph().GetBoxes().GetData() + Graph().GetBoxes().GetSize());
        std::vector<std::vector<CPoint>> routes, handles;
        for (auto& connector : connectors) {
            routes.push_back(RoutePoints(*connector));
            Q2DArrayPoint points;
            connector->GetNodeHandles(points, nullptr);
            handles.push_back(Points(points));
        }
        Graph().RerouteAll(0, false, true);
        EXPECT_EQ(Values(Graph().GetXs()), xs);
        EXPECT_EQ(Values(Graph().GetYs()), ys);
        EXPECT_EQ(std::vector<CRect>(Graph().GetBoxes().GetData(),
                                     Graph().GetBoxes().GetData() + Graph().GetBoxes().GetSize()),
                  laid);
        for (size_t i = 0; i < connectors.size(); ++i) {
            EXPECT_EQ(RoutePoints(*connectors[i]), routes[i]) << "connector " << i;
            Q2DArrayPoint points;
            connectors[i]->GetNodeHandles(points, nullptr);
            EXPECT_EQ(Points(points), handles[i]) << "connector " << i;
        }
        int bends = 0;
        for (const std::vector<CPoint>& route : routes)
            bends += static_cast<int>(route.size()) - 2;
        EXPECT_GT(bends, static_cast<int>(connectors.size())) << "the routes wind among the boxes";
    }
}

TEST_F(ConnectorGraphTest, AnUndoneMoveAndItsRedoKeepTheRoutesRoutingGaveThem)
{
    // Boxes in rows, joined by connectors that wind among them; everything
    // moved by an offset off the grid's step, so the routes change shape.
    // Its undo gives back what the routes were made from before and the
    // routes themselves, its redo those after: the routes stand. Moved back
    // by hand, the routes are not those that routing gave, and route again.
    std::vector<Kernel::CPtr<CPolyCurveDo>> boxes;
    CBaseDoVector everything;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column) {
            const int x = -300000 + column * 41000 + (row % 2) * 3700, y = -200000 + row * 37000;
            boxes.push_back(AddBox(CRect(x, y, x + 9000 + (column % 3) * 1100, y + 8000)));
            everything.emplace_back(boxes.back().Get());
        }
    std::vector<Kernel::CPtr<CConnectorDo>> connectors;
    for (size_t i = 0; i + 19 < boxes.size(); i += 5) {
        connectors.push_back(AddConnector(CConnectorRouter::KindGraph, boxes[i].Get(), boxes[i + 19].Get(), 0));
        everything.emplace_back(connectors.back().Get());
    }
    const int count = static_cast<int>(connectors.size());
    const auto routes = [&] {
        std::vector<std::vector<CPoint>> all;
        for (auto& connector : connectors)
            all.push_back(RoutePoints(*connector));
        return all;
    };
    Graph().RerouteAll(0, false, true);
    const std::vector<std::vector<CPoint>> before = routes();

    CSelection& selection = m_doc->GetSelection();
    selection.SetObjects(everything, 0);
    selection.RecalcBounds();
    std::unique_ptr<CUndoEvent> record(new CUndoMove(selection, CSize(2750, -1300)));
    Graph().RerouteAll(0, false, false);
    EXPECT_EQ(Graph().LastRerouted(), count);
    const std::vector<std::vector<CPoint>> after = routes();
    ASSERT_NE(after, before) << "the move changes the routes";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<CUndoEvent> redo(record->Undo());
        Graph().RerouteAll(0, false, false);
        EXPECT_EQ(Graph().LastRerouted(), 0) << "undone";
        EXPECT_EQ(routes(), before);
        record.reset(redo->Undo());
        Graph().RerouteAll(0, false, false);
        EXPECT_EQ(Graph().LastRerouted(), 0) << "redone";
        EXPECT_EQ(routes(), after);
    }
    for (auto& box : boxes)
        box->Transform(Move(-2750, 1300));
    for (auto& connector : connectors) {
        connector->Transform(Move(-2750, 1300));
        connector->UpdateEndPoints();
    }
    Graph().RerouteAll(0, false, false);
    EXPECT_EQ(Graph().LastRerouted(), count) << "moved back by hand";
    EXPECT_EQ(routes(), before);
    // Laying everything out again gives the same.
    Graph().RerouteAll(0, false, true);
    EXPECT_EQ(routes(), before);
    selection.RemoveAll();
}

class ConnectorGraphSplitTest : public ConnectorGraphTest, public testing::WithParamInterface<bool>
{
};

TEST_P(ConnectorGraphSplitTest, WalksSplitOverThreadsListAndGatherAsOneWalkDoes)
{
    // Boxes in rows, some in groups of two, open lines (no obstacles), and
    // connectors between boxes near and far, one of them in a group with
    // its ends, near the rest (all route as one group, gathered from what
    // listing noted) or far from them (two groups, gathered by the index):
    // walked in runs of a few objects on several threads, the connectors,
    // the grid and the routes are those one walk gives, after the first
    // reroute, a move of some boxes and a move of everything.
    const bool apart = GetParam();
    std::vector<Kernel::CPtr<CPolyCurveDo>> boxes;
    CBaseDoVector everything;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 9; ++column) {
            const int x = -320000 + column * 39000 + (row % 2) * 4100, y = -250000 + row * 41000;
            Kernel::CPtr<CPolyCurveDo> box =
                ObjectsTest::MakeRect(CRect(x, y, x + 9000 + (column % 3) * 1300, y + 8000));
            boxes.push_back(box);
            if ((row * 9 + column) % 5 == 2) {
                Kernel::CPtr<CPolyCurveDo> inner =
                    ObjectsTest::MakeRect(CRect(x + 1000, y + 12000, x + 6000, y + 15000));
                auto group = ObjectsTest::MakeGroup({ box.Get(), inner.Get() });
                Spread().AddObject(group.Get());
                everything.emplace_back(group.Get());
            } else {
                Spread().AddObject(box.Get());
                everything.emplace_back(box.Get());
            }
            if (column % 4 == 1) {
                auto line = ObjectsTest::MakeLine(CPoint(x, y + 20000), CPoint(x + 20000, y + 22000));
                Spread().AddObject(line.Get());
                everything.emplace_back(line.Get());
            }
        }
    std::vector<Kernel::CPtr<CConnectorDo>> connectors;
    for (size_t i = 0; i + 11 < boxes.size(); i += 4) {
        CBaseDo* pTo = boxes[i + (i % 8 == 0 ? 1 : 11)].Get();
        connectors.push_back(AddConnector(CConnectorRouter::KindGraph, boxes[i].Get(), pTo, 0));
        everything.emplace_back(connectors.back().Get());
    }
    {
        const CPoint at = apart ? CPoint(250000, 250000) : CPoint(-100000, 10000);
        auto a = AddBox(CRect(at.x, at.y, at.x + 10000, at.y + 8000));
        auto b = AddBox(CRect(at.x + 50000, at.y + 50000, at.x + 60000, at.y + 58000));
        Kernel::CPtr<CConnectorDo> inner = MakeConnector(CConnectorRouter::KindGraph, a.Get(), b.Get(), 0,
                                                         CPoint(0, 0), CPoint(0, 0), m_doc.get());
        Spread().RemoveObject(a.Get());
        Spread().RemoveObject(b.Get());
        auto group = ObjectsTest::MakeGroup({ a.Get(), inner.Get(), b.Get() });
        Spread().AddObject(group.Get());
        everything.emplace_back(group.Get());
        connectors.push_back(inner);
    }
    struct State {
        std::vector<const CConnectorDo*> listed;
        std::vector<int> xs, ys;
        std::vector<CRect> laid;
        std::vector<std::vector<CPoint>> routes;
        bool operator==(const State& o) const
        {
            return listed == o.listed && xs == o.xs && ys == o.ys && laid == o.laid && routes == o.routes;
        }
    };
    const auto state = [&] {
        State now;
        for (const CConnectorDo* pConnector : m_doc->GetConnectorMan().GetConnectors())
            now.listed.push_back(pConnector);
        now.xs = Values(Graph().GetXs());
        now.ys = Values(Graph().GetYs());
        now.laid.assign(Graph().GetBoxes().GetData(), Graph().GetBoxes().GetData() + Graph().GetBoxes().GetSize());
        for (auto& connector : connectors)
            now.routes.push_back(RoutePoints(*connector));
        return now;
    };
    const size_t kept = CConnectorGraph::GetTopsPerThread();
    const auto compare = [&](const char* edit) {
        CConnectorGraph::SetTopsPerThread(1);
        Graph().RerouteAll(0, false, false);
        const State split = state();
        CConnectorGraph::SetTopsPerThread(1000000);
        Graph().RerouteAll(0, false, true);
        const State whole = state();
        EXPECT_EQ(split.listed.size(), connectors.size()) << edit;
        EXPECT_GT(split.laid.size(), boxes.size()) << edit;
        EXPECT_TRUE(split == whole) << edit;
    };
    compare("first");
    for (size_t i = 0; i < boxes.size(); i += 3)
        boxes[i]->Transform(Move(3000, -1700));
    compare("some boxes moved");
    // Boxes whose bounds are not worked out when the walk meets them.
    for (size_t i = 1; i < boxes.size(); i += 4)
        boxes[i]->Transform(Q2DLtGeneral(1.25, 0, -2000, 0, 1.1, 1500));
    compare("some boxes scaled");
    for (const CBaseDoPtr& object : everything)
        object->Transform(Move(-2750, 1300));
    compare("everything moved");
    CConnectorGraph::SetTopsPerThread(kept);
}

INSTANTIATE_TEST_SUITE_P(NearAndFar, ConnectorGraphSplitTest, testing::Bool());

TEST_F(ConnectorGraphTest, FirstRerouteSplitOverThreadsIndexesAndRoutesAsOneThreadDoes)
{
    // Drawings made alike, whose bounds nothing has worked out yet:
    // boxes, lines, texts (whose bounds only the calling thread works out),
    // groups of a box and a text or of two boxes, and connectors glued
    // between boxes without being routed. The first reroute of one walks
    // in runs on several threads (its layer's index built shared among
    // them), of another in runs on one core, of the last in one walk: the
    // routes, the grid and what the index finds are the same.
    const auto make = [](CVectrineDoc& doc, std::vector<Kernel::CPtr<CConnectorDo>>& connectors) {
        CSpread& spread = *doc.GetSpread(0);
        std::vector<CBaseDo*> boxes;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 8; ++column) {
                const int x = -300000 + column * 43000 + (row % 2) * 3700, y = -240000 + row * 47000;
                Kernel::CPtr<CPolyCurveDo> box =
                    ObjectsTest::MakeRect(CRect(x, y, x + 9000 + (column % 3) * 1700, y + 8000));
                boxes.push_back(box.Get());
                Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
                text->SetDocumentRoot(&doc.GetStoryRoot());
                text->SetText(L"Label");
                text->MoveOriginTo(x + 2000, y + 21000);
                switch ((row * 8 + column) % 4) {
                case 0:
                    spread.AddObject(ObjectsTest::MakeGroup({ box.Get(), text.Get() }).Get());
                    break;
                case 1: {
                    Kernel::CPtr<CPolyCurveDo> inner =
                        ObjectsTest::MakeRect(CRect(x + 1000, y + 12000, x + 6000, y + 15000));
                    spread.AddObject(ObjectsTest::MakeGroup({ box.Get(), inner.Get() }).Get());
                    spread.AddObject(text.Get());
                    break;
                }
                default:
                    spread.AddObject(box.Get());
                    spread.AddObject(
                        ObjectsTest::MakeLine(CPoint(x, y + 30000), CPoint(x + 18000, y + 33000)).Get());
                    if (column % 2 == 0)
                        spread.AddObject(text.Get());
                }
            }
        for (size_t i = 0; i + 9 < boxes.size(); i += 3) {
            connectors.push_back(MakeConnector(CConnectorRouter::KindGraph, boxes[i], boxes[i + (i % 2 ? 9 : 1)],
                                               0, CPoint(0, 0), CPoint(0, 0), &doc));
            spread.AddObject(connectors.back().Get());
        }
    };
    struct Result {
        std::vector<std::vector<CPoint>> routes;
        std::vector<int> xs, ys;
        std::vector<CRect> laid;
        std::vector<std::vector<int>> found;
    };
    const auto reroute = [&](CVectrineDoc& doc, size_t topsPerThread) {
        std::vector<Kernel::CPtr<CConnectorDo>> connectors;
        make(doc, connectors);
        const size_t kept = CConnectorGraph::GetTopsPerThread();
        CConnectorGraph::SetTopsPerThread(topsPerThread);
        CConnectorGraph& graph = doc.GetConnectorGraph();
        graph.RerouteAll(0, false, false);
        CConnectorGraph::SetTopsPerThread(kept);
        Result result;
        for (const auto& connector : connectors)
            result.routes.push_back(RoutePoints(*connector));
        result.xs = Values(graph.GetXs());
        result.ys = Values(graph.GetYs());
        result.laid.assign(graph.GetBoxes().GetData(), graph.GetBoxes().GetData() + graph.GetBoxes().GetSize());
        const CRect areas[] = { CRect(-400000, -400000, 400000, 400000), CRect(-250000, -200000, -120000, -90000),
                                CRect(10000, 30000, 10000, 30000), CRect(-290000, -215000, -280000, -210000) };
        for (const CRect& area : areas) {
            result.found.emplace_back();
            doc.GetSpread(0)->GetLayer(0)->FindObjectsNear(area, result.found.back());
        }
        return result;
    };
    const Result split = reroute(*m_doc, 1);
    EXPECT_EQ(split.routes.size(), 11u);
    for (const std::vector<CPoint>& route : split.routes)
        EXPECT_GE(route.size(), 2u);
    EXPECT_EQ(split.found[0].size(), static_cast<size_t>(m_doc->GetSpread(0)->GetLayer(0)->GetCount()));
    // The same walk by runs held to one core (its runs walked on the
    // calling thread), and one walk.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    const auto fresh = [] {
        auto doc = std::make_unique<CVectrineDoc>();
        doc->InsertSpread(0, new CSpread);
        doc->GetSpread(0)->AddPage(new CPage(kPage));
        return doc;
    };
    const std::unique_ptr<CVectrineDoc> held = fresh(), alone = fresh();
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const Result oneCore = reroute(*held, 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    const Result whole = reroute(*alone, 1000000);
    for (const Result* pOther : { &oneCore, &whole }) {
        EXPECT_EQ(split.routes, pOther->routes);
        EXPECT_EQ(split.xs, pOther->xs);
        EXPECT_EQ(split.ys, pOther->ys);
        EXPECT_EQ(split.laid, pOther->laid);
        EXPECT_EQ(split.found, pOther->found);
    }
}

TEST_F(ConnectorGraphTest, NodesLoseTheEdgesThatCrossABoxAsIfEveryBoxRemovedItsOwn)
{
    // The plain rule beside the graph's: each box in turn takes away the
    // edges from the last line not beyond its low side to the first past its
    // high side, along the lines that run within it. The boxes added as they
    // come, or filed ahead as a grid is laid.
    for (const bool planned : { false, true }) {
        SCOPED_TRACE(planned ? "filed ahead" : "added as they come");
        unsigned seed = 777;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
        };
        Graph().Clear();
        for (int i = 0; i < 50; ++i)
            Graph().AddPoint(next(600000) - 300000, next(600000) - 300000);
        for (int i = 0; i < 3; ++i)
            Graph().AddPoint(-300000 + 10000 * i, 290000 + 5000 * i);
        std::vector<CRect> rects;
        for (int i = 0; i < 120; ++i) {
            const int size = i % 40 == 0 ? 250000 : 2000 + next(40000);
            const int x = next(700000) - 350000, y = next(700000) - 350000;
            rects.emplace_back(x, y, x + size + next(20000), y + size);
        }
        if (planned)
            Graph().PlanBoxes(rects);
        for (const CRect& rect : rects)
            Graph().AddBox(rect);
        const std::vector<int> xs = Values(Graph().GetXs()), ys = Values(Graph().GetYs());
        const int columns = static_cast<int>(xs.size()), rows = static_cast<int>(ys.size());
        std::vector<int> expected(static_cast<size_t>(columns * rows), CConnectorGraphNode::AllDirs);
        auto lastNotAbove = [](const std::vector<int>& list, int value) {
            return static_cast<int>(std::upper_bound(list.begin(), list.end(), value) - list.begin()) - 1;
        };
        auto range = [&](const std::vector<int>& list, int low, int high, int& first, int& end) {
            const int last = static_cast<int>(list.size()) - 1;
            first = std::max(lastNotAbove(list, low), 0);
            end = list[static_cast<size_t>(last)] <= low ? first : std::min(lastNotAbove(list, high) + 1, last);
        };
        const CArray<CRect>& boxes = Graph().GetBoxes();
        for (INT_PTR b = 0; b < boxes.GetSize(); ++b) {
            const CRect box = boxes[b];
            int c0, c1, r0, r1;
            range(xs, box.left, box.right, c0, c1);
            range(ys, box.top, box.bottom, r0, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const size_t at = static_cast<size_t>(c + r * columns);
                    if (box.left <= xs[c] && xs[c] <= box.right && r < r1) {
                        expected[at] &= ~(1 << CConnectorGraphNode::Down);
                        expected[at + static_cast<size_t>(columns)] &= ~(1 << CConnectorGraphNode::Up);
                    }
                    if (box.top <= ys[r] && ys[r] <= box.bottom && c < c1) {
                        expected[at] &= ~(1 << CConnectorGraphNode::Right);
                        expected[at + 1] &= ~(1 << CConnectorGraphNode::Left);
                    }
                }
        }
        int blocked = 0;
        for (int index = 0; index < columns * rows; ++index) {
            blocked += expected[static_cast<size_t>(index)] != CConnectorGraphNode::AllDirs;
            ASSERT_EQ(Graph().NodeAt(index)->m_allowedDirs, expected[static_cast<size_t>(index)])
                << "column " << index % columns << ", row " << index / columns;
        }
        EXPECT_GT(blocked, columns * rows / 10) << "the boxes stop a good part of the grid";
    }
}

TEST_F(ConnectorGraphTest, AutomaticRoutesLeaveSquareToTheSideAndBendOnlyToTurn)
{
    auto a = AddBox(CRect(0, 0, 100000, 100000));
    auto b = AddBox(CRect(300000, 200000, 400000, 300000));
    Kernel::CPtr<CConnectorDo> connector = MakeConnector(CConnectorRouter::KindGraph, a.Get(), nullptr, 3, {}, {}, m_doc.get());
    connector->Connect(1, b.Get(), 4);
    Spread().AddObject(connector.Get());
    Graph().RerouteAll(0, false, true);

    auto* pRouter = dynamic_cast<CConnectorRouterGraph*>(connector->GetRouter());
    ASSERT_NE(pRouter, nullptr);
    EXPECT_EQ(pRouter->GetStub(0), CPoint(100000 + Standoff() + 1, 50000));
    EXPECT_EQ(pRouter->GetStub(1), CPoint(300000 - Standoff() - 1, 250000));
    const std::vector<CPoint> route = RoutePoints(*connector);
    ASSERT_GE(route.size(), 4u);
    EXPECT_EQ(route.front(), CPoint(100000, 50000));
    EXPECT_EQ(route.back(), CPoint(300000, 250000));
    ExpectOrthogonalWithBendsOnly(route);

    Q2DArrayPoint handles;
    CArray<int> indices;
    connector->GetNodeHandles(handles, &indices);
    EXPECT_EQ(handles[0], route.front());
    EXPECT_EQ(handles[handles.GetSize() - 1], route.back());
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[indices.GetSize() - 1], 1);
    Q2DArrayPoint middles;
    EXPECT_EQ(connector->GetSegmentHandles(middles), static_cast<int>(handles.GetSize()) - 1);
}

TEST_F(ConnectorGraphTest, AConnectorThatMustCrossAnotherBridgesIt)
{
    // Two walls and two posts close a room; one connector runs across it
    // from post to post, the other from wall to wall.
    auto top = AddBox(CRect(-1000000, 0, 1000000, 50000));
    auto bottom = AddBox(CRect(-1000000, 200000, 1000000, 250000));
    auto left = AddBox(CRect(-300000, 50000, -200000, 200000));
    auto right = AddBox(CRect(200000, 50000, 300000, 200000));
    auto across = AddConnector(CConnectorRouter::KindGraph, left.Get(), right.Get(), 0);
    auto down = AddConnector(CConnectorRouter::KindGraph, top.Get(), bottom.Get(), 0);
    Graph().RerouteAll(0, false, true);

    // The walk meets the connector added last first: the other one, routed
    // second, bridges.
    const std::vector<CPoint> first = RoutePoints(*down);
    const std::vector<CPoint> second = RoutePoints(*across);
    EXPECT_EQ(first.front(), CPoint(0, 50000));
    EXPECT_EQ(first.back(), CPoint(0, 200000));
    EXPECT_LE(first.size(), 6u);
    ASSERT_GT(second.size(), 40u);
    EXPECT_EQ(second.front(), CPoint(-200000, 125000));
    EXPECT_EQ(second.back(), CPoint(200000, 125000));
    // The bridge is a half circle over the crossing, above the line.
    const auto highest = std::min_element(second.begin(), second.end(),
                                          [](const CPoint& p, const CPoint& q) { return p.y < q.y; });
    // (the arc's 50 points fall either side of its very top)
    EXPECT_NEAR(highest->x, 0, 300);
    EXPECT_NEAR(highest->y, 125000 - m_doc->GetConnectorMan().GetBridgeRadius(), 50);
}

TEST_F(ConnectorGraphTest, WithoutAPathTheRouteIsStraightBetweenTheStubs)
{
    auto a = AddBox(CRect(0, 0, 100000, 100000));
    // Its grown box covers the right side's stub.
    AddBox(CRect(105000, -50000, 200000, 150000));
    auto b = AddBox(CRect(400000, 0, 500000, 100000));
    auto connector = AddConnector(CConnectorRouter::KindGraph, a.Get(), b.Get(), 3);
    connector->Connect(1, b.Get(), 4);
    Graph().RerouteAll(0, false, true);
    EXPECT_EQ(RoutePoints(*connector), (std::vector<CPoint> { { 100000, 50000 }, { 400000, 50000 } }));
    Q2DArrayPoint handles;
    connector->GetNodeHandles(handles, nullptr);
    EXPECT_EQ(Points(handles), (std::vector<CPoint> { { 100000 + Standoff() + 1, 50000 }, { 400000 - Standoff() - 1, 50000 } }));
}

TEST_F(ConnectorGraphTest, PressingFindsSideMiddlesOutlinesAndWholeObjects)
{
    AddBox(CRect(0, 0, 100000, 100000));
    m_doc->GetConnectorMan().CollectConPoints(0, false);
    ASSERT_EQ(m_doc->GetConnectorMan().GetConPoints().GetSize(), 5);
    struct Case {
        CPoint press;
        int index;
        CPoint point;
    } cases[] = {
        { { 99000, 51000 }, 3, { 100000, 50000 } },
        { { 30000, 500 }, -1, { 30000, 0 } },
        { { 30000, 30000 }, 0, { 50000, 50000 } },
    };
    for (const Case& c : cases) {
        CConnectorMan::conPointInfo hit;
        ASSERT_TRUE(m_doc->GetConnectorMan().HitTestConPoint(hit, c.press, 3000, 1000)) << c.press;
        EXPECT_EQ(hit.index, c.index) << c.press;
        EXPECT_EQ(hit.point, c.point) << c.press;
    }
    CConnectorMan::conPointInfo miss;
    EXPECT_FALSE(m_doc->GetConnectorMan().HitTestConPoint(miss, CPoint(300000, 300000), 3000, 1000));
}

} // namespace
