// The connector object: glue to connection points, following and letting go
// of its objects, copies, the straight, dog-leg and manual routers, and its
// records.
#include "ConnectorsTestSupport.h"

#include "model/selection/Selection.h"
#include "model/objects/GroupDo.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoMove.h"
#include "model/undo/UndoRem.h"
#include "model/undo/UndoUnconnect.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/objects/connectors/ConnectorRouterDogLeg.h"
#include "model/objects/connectors/ConnectorRouterManual.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

using namespace ConnectorsTest;

namespace {

const CRect kLeftBox(0, 0, 100000, 100000);
const CRect kRightBox(200000, 0, 300000, 100000);

class ConnectorTest : public ConnectorDocTest
{
};

TEST_F(ConnectorTest, GluedEndsSitOnFacingSideMiddlesAndFollowAMovedBox)
{
    auto a = AddBox(kLeftBox);
    auto b = AddBox(kRightBox);
    auto connector = AddConnector(CConnectorRouter::KindStraight, a.Get(), b.Get());
    EXPECT_EQ(connector->GetEndPoint(0), CPoint(100000, 50000));
    EXPECT_EQ(connector->GetEndPoint(1), CPoint(200000, 50000));
    EXPECT_EQ(RoutePoints(*connector), (std::vector<CPoint> { { 100000, 50000 }, { 200000, 50000 } }));

    // The view tells the observers of an edited object that its geometry changed.
    b->Transform(Move(-200000, -200000));
    b->NotifyObservers(CBaseDo::NotifySelectionChanged, nullptr);
    EXPECT_EQ(connector->GetEndPoint(0), CPoint(50000, 0));
    EXPECT_EQ(connector->GetEndPoint(1), CPoint(50000, -100000));
}

TEST_F(ConnectorTest, EqualDistancesTakeTheEarlierPointAndLateIndicesTheLastOne)
{
    struct Case {
        int conPoint;
        CPoint freeEnd;
        CPoint expected;
    } cases[] = {
        // (100000, 0) is as far from the top middle as from the right middle.
        { 0, { 100000, 0 }, { 50000, 0 } },
        // Index 7 of a list of five points is its last: the left middle.
        { 7, { 900000, 0 }, { 0, 50000 } },
        { 3, { 900000, 0 }, { 100000, 50000 } },
    };
    for (const Case& c : cases) {
        auto box = AddBox(kLeftBox);
        auto connector = AddConnector(CConnectorRouter::KindStraight, box.Get(), nullptr, c.conPoint, {}, c.freeEnd);
        EXPECT_EQ(connector->GetEndPoint(0), c.expected) << "connection point " << c.conPoint;
    }
}

TEST_F(ConnectorTest, ADestroyedTargetFreesTheEndWhileARemovedOneComesBackOnUndo)
{
    auto a = AddBox(kLeftBox);
    auto b = AddBox(kRightBox);
    auto connector = AddConnector(CConnectorRouter::KindStraight, a.Get(), b.Get());

    // Removed with an undo record: only detached, and glued again on undo.
    {
        CUndoRem removal(m_doc.get(), 0);
        removal.Add(b.Get());
        Spread().RemoveObject(b.Get());
        EXPECT_EQ(connector->GetConnectedObject(1), b.Get());
        EXPECT_EQ(connector->GetAttachedObject(1), nullptr);
        std::unique_ptr<CUndoEvent> redo(removal.Undo());
        EXPECT_EQ(connector->GetAttachedObject(1), b.Get());
    }

    // Destroyed: the end keeps its last position and lets go.
    Spread().RemoveObject(b.Get());
    b = nullptr;
    EXPECT_EQ(connector->GetConnectedObject(1), nullptr);
    EXPECT_EQ(connector->GetConnectionPoint(1), -1);
    EXPECT_EQ(connector->GetEndPoint(1), CPoint(200000, 50000));
    EXPECT_EQ(connector->GetAttachedObject(0), a.Get());

    // Leaving the document, the connector stops observing its objects.
    const int observers = a->GetObserverCount();
    Spread().RemoveObject(connector.Get());
    EXPECT_EQ(a->GetObserverCount(), observers - 1);
}

TEST_F(ConnectorTest, CopiesStayGluedOnlyWhenCopiedWithTheirObjects)
{
    auto a = ObjectsTest::MakeRect(kLeftBox);
    auto b = ObjectsTest::MakeRect(kRightBox);
    auto outside = AddBox(CRect(0, 300000, 100000, 400000));
    auto inner = MakeConnector(CConnectorRouter::KindStraight, a.Get(), b.Get());
    auto toOutside = MakeConnector(CConnectorRouter::KindStraight, a.Get(), outside.Get());
    auto group = ObjectsTest::MakeGroup({ a.Get(), b.Get(), inner.Get(), toOutside.Get() });
    Spread().AddObject(group.Get());
    inner->UpdateEndPoints();
    inner->Reroute(false);

    // A lone copy keeps its ends' positions and nothing else.
    CBaseDoPtr lone = inner->Clone();
    auto* pLone = dynamic_cast<CConnectorDo*>(lone.Get());
    ASSERT_NE(pLone, nullptr);
    EXPECT_EQ(pLone->GetEndPoint(0), inner->GetEndPoint(0));
    EXPECT_EQ(pLone->GetConnectedObject(0), nullptr);
    EXPECT_EQ(pLone->GetConnectedObject(1), nullptr);
    EXPECT_EQ(RoutePoints(*pLone), RoutePoints(*inner));

    // A copied group keeps the glue inside it, not the glue to the outside.
    CBaseDoPtr copy = group->Clone();
    CDoContainer* pCopy = copy->GetContainer();
    ASSERT_NE(pCopy, nullptr);
    auto* pInner = dynamic_cast<CConnectorDo*>(pCopy->GetAt(2));
    auto* pToOutside = dynamic_cast<CConnectorDo*>(pCopy->GetAt(3));
    ASSERT_TRUE(pInner && pToOutside);
    EXPECT_EQ(pInner->GetConnectedObject(0), pCopy->GetAt(0));
    EXPECT_EQ(pInner->GetConnectedObject(1), pCopy->GetAt(1));
    EXPECT_EQ(pToOutside->GetConnectedObject(0), pCopy->GetAt(0));
    EXPECT_EQ(pToOutside->GetConnectedObject(1), nullptr);
    EXPECT_EQ(toOutside->GetConnectedObject(1), outside.Get());
}

TEST_F(ConnectorTest, UndoingAnEditKeepsTheGlue)
{
    auto a = ObjectsTest::MakeRect(kLeftBox);
    auto b = ObjectsTest::MakeRect(kRightBox);
    auto inner = MakeConnector(CConnectorRouter::KindStraight, a.Get(), b.Get());
    auto group = ObjectsTest::MakeGroup({ a.Get(), b.Get(), inner.Get() });
    Spread().AddObject(group.Get());
    auto outside = AddBox(CRect(0, 300000, 100000, 400000));
    auto lone = AddConnector(CConnectorRouter::KindStraight, outside.Get(), nullptr, 0, {}, { 300000, 350000 });

    // The group and the lone connector are edited, then the edit undone.
    CUndoEdit edit(m_doc.get(), 0);
    edit.Add(group.Get());
    edit.Add(lone.Get());
    group->Transform(Move(0, 20000));
    lone->Transform(Move(5000, 0));
    std::unique_ptr<CUndoEvent> redo(edit.Undo());
    EXPECT_EQ(inner->GetConnectedObject(0), a.Get());
    EXPECT_EQ(inner->GetConnectedObject(1), b.Get());
    EXPECT_EQ(lone->GetConnectedObject(0), outside.Get());
    EXPECT_EQ(lone->GetEndPoint(1), CPoint(300000, 350000));
    // Still observing: a move of the box reaches the connector.
    outside->Transform(Move(0, 10000));
    outside->NotifyObservers(CBaseDo::NotifySelectionChanged, nullptr);
    EXPECT_EQ(lone->GetEndPoint(0), CPoint(100000, 360000));
}

TEST_F(ConnectorTest, ReplacingObjectsByCopiesCarriesEveryGlueOver)
{
    auto a = ObjectsTest::MakeRect(kLeftBox);
    auto b = ObjectsTest::MakeRect(kRightBox);
    auto outside = AddBox(CRect(0, 300000, 100000, 400000));
    auto inner = MakeConnector(CConnectorRouter::KindStraight, a.Get(), outside.Get());
    auto group = ObjectsTest::MakeGroup({ a.Get(), b.Get(), inner.Get() });
    Spread().AddObject(group.Get());
    auto toB = AddConnector(CConnectorRouter::KindStraight, b.Get(), outside.Get());

    // As ungrouping does: the copies take over every glue of the originals.
    CBaseDoPtr copy = group->Clone();
    CVReconnectAll reconnect(group.Get()->GetContainer(), copy->GetContainer());
    reconnect.VisitChildren(group.Get()->GetContainer());
    CDoContainer* pCopies = copy->GetContainer();
    auto* pInnerCopy = dynamic_cast<CConnectorDo*>(pCopies->GetAt(2));
    ASSERT_NE(pInnerCopy, nullptr);
    EXPECT_EQ(pInnerCopy->GetConnectedObject(0), pCopies->GetAt(0));
    EXPECT_EQ(pInnerCopy->GetConnectedObject(1), outside.Get());
    EXPECT_EQ(inner->GetConnectedObject(1), nullptr);
    EXPECT_EQ(toB->GetConnectedObject(0), pCopies->GetAt(1));
    EXPECT_EQ(toB->GetConnectedObject(1), outside.Get());
}

TEST_F(ConnectorTest, MovedGlueIsRecordedAndUndoneInBothRecordingForms)
{
    for (bool byPath : { false, true }) {
        auto a = ObjectsTest::MakeRect(kLeftBox);
        auto b = ObjectsTest::MakeRect(kRightBox);
        auto outside = AddBox(CRect(0, 300000, 100000, 400000));
        auto inner = MakeConnector(CConnectorRouter::KindStraight, a.Get(), outside.Get());
        auto group = ObjectsTest::MakeGroup({ a.Get(), b.Get(), inner.Get() });
        Spread().AddObject(group.Get());
        auto toB = AddConnector(CConnectorRouter::KindStraight, b.Get(), outside.Get());

        CBaseDoPtr copy = group->Clone();
        CUndoUnconnect event(m_doc.get(), 0);
        CVReconnectAll reconnect(group.Get()->GetContainer(), copy->GetContainer(), &event, byPath);
        reconnect.VisitChildren(group.Get()->GetContainer());
        CDoContainer* pCopies = copy->GetContainer();
        auto* pInnerCopy = dynamic_cast<CConnectorDo*>(pCopies->GetAt(2));
        ASSERT_NE(pInnerCopy, nullptr);
        // The inner connector's outside end and the outside connector's end
        // on b moved.
        ASSERT_EQ(event.GetCount(), 2) << byPath;
        for (int i = 0; i < event.GetCount(); ++i)
            EXPECT_EQ(event.GetRecord(i).byPath, byPath);
        ASSERT_EQ(toB->GetConnectedObject(0), pCopies->GetAt(1));

        std::unique_ptr<CUndoEvent> redo(event.Undo());
        EXPECT_EQ(event.GetCount(), 0);
        EXPECT_EQ(inner->GetConnectedObject(1), outside.Get()) << byPath;
        EXPECT_EQ(pInnerCopy->GetConnectedObject(1), nullptr) << byPath;
        EXPECT_EQ(toB->GetConnectedObject(0), b.Get()) << byPath;

        std::unique_ptr<CUndoEvent> again(redo->Undo());
        EXPECT_EQ(inner->GetConnectedObject(1), nullptr) << byPath;
        EXPECT_EQ(pInnerCopy->GetConnectedObject(1), outside.Get()) << byPath;
        EXPECT_EQ(toB->GetConnectedObject(0), pCopies->GetAt(1)) << byPath;
    }
}

TEST(ConnectorRouterTest, RoutesAndHandlesOfTheSimpleRouters)
{
    // Three ends of a straight connector: two segments, two handles.
    Kernel::CPtr<CConnectorDo> straight = new CConnectorDo;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(0, straight.Get()));
    straight->SetRouter(router.get(), false);
    straight->SetEndCount(3);
    straight->SetEndPoint(0, CPoint(0, 0));
    straight->SetEndPoint(1, CPoint(100, 0));
    straight->SetEndPoint(2, CPoint(100, 100));
    straight->Reroute(false);
    EXPECT_EQ(RoutePoints(*straight), (std::vector<CPoint> { { 0, 0 }, { 100, 0 }, { 100, 100 } }));
    Q2DArrayPoint segments;
    EXPECT_EQ(straight->GetSegmentHandles(segments), 2);
    EXPECT_EQ(Points(segments), (std::vector<CPoint> { { 50, 0 }, { 100, 50 } }));

    // A dog-leg: down from the first end, across to the last.
    auto dogLeg = MakeConnector(CConnectorRouter::KindDogLeg, nullptr, nullptr, 0, { 0, 0 }, { 100, 50 });
    dogLeg->Reroute(false);
    EXPECT_EQ(RoutePoints(*dogLeg), (std::vector<CPoint> { { 0, 0 }, { 0, 50 }, { 100, 50 } }));
    Q2DArrayPoint nodes;
    CArray<int> indices;
    dogLeg->GetNodeHandles(nodes, &indices);
    EXPECT_EQ(Points(nodes), RoutePoints(*dogLeg));
    EXPECT_EQ(std::vector<int>(indices.GetData(), indices.GetData() + indices.GetSize()), (std::vector<int> { 0, -1, 1 }));
    segments.RemoveAll();
    dogLeg->GetSegmentHandles(segments);
    EXPECT_EQ(Points(segments), (std::vector<CPoint> { { 0, 25 }, { 50, 50 } }));

    // Made manual, it keeps its three points as nodes.
    std::unique_ptr<CConnectorRouter> manual(CConnectorRouter::CreateFrom(CConnectorRouter::KindManual, *dogLeg->GetRouter()));
    dogLeg->SetRouter(manual.get(), false);
    EXPECT_EQ(RoutePoints(*dogLeg), (std::vector<CPoint> { { 0, 0 }, { 0, 50 }, { 100, 50 } }));
    EXPECT_TRUE(dogLeg->GetRouter()->HasEditableNodes());

    // A node inserted at the front becomes the first end.
    dogLeg->GetRouter()->InsertNode(0, CPoint(-40, -40));
    EXPECT_EQ(dogLeg->GetEndPoint(0), CPoint(-40, -40));
    EXPECT_EQ(RoutePoints(*dogLeg).size(), 4u);
    // Moving a segment moves both its nodes so that its middle lands there.
    dogLeg->GetRouter()->MoveSegment(1, CPoint(10, 30));
    dogLeg->Reroute(false);
    EXPECT_EQ(RoutePoints(*dogLeg), (std::vector<CPoint> { { -40, -40 }, { 10, 5 }, { 10, 55 }, { 100, 50 } }));
    dogLeg->GetRouter()->DeleteNode(0);
    EXPECT_EQ(dogLeg->GetEndPoint(0), CPoint(10, 5));
}

TEST_F(ConnectorTest, TransformingMovesFreeEndsAndNodesWhileGluedEndsFollowTheirObjects)
{
    auto a = AddBox(kLeftBox);
    auto connector = AddConnector(CConnectorRouter::KindStraight, a.Get(), nullptr, 3, {}, { 300000, 50000 });
    std::unique_ptr<CConnectorRouter> manual(CConnectorRouter::CreateFrom(CConnectorRouter::KindManual, *connector->GetRouter()));
    connector->SetRouter(manual.get(), false);
    connector->GetRouter()->InsertNode(1, CPoint(200000, 0));
    connector->Transform(Move(0, 10000));
    // The glued end stays on the box's right middle; the rest moved.
    EXPECT_EQ(RoutePoints(*connector),
              (std::vector<CPoint> { { 100000, 50000 }, { 200000, 10000 }, { 300000, 60000 } }));
    EXPECT_EQ(connector->GetEndPoint(1), CPoint(300000, 60000));
}

TEST_F(ConnectorTest, AMoveOfGluedObjectsGivesTheSelectionTheBoxesWorkedOutWhenAsked)
{
    // Boxes glued to connectors of each kind, selected with them in an
    // order that meets a connector before its ends (a move record copies a
    // connector back), and with a group whose member is glued. After the
    // move, its undo and redo, the selection's boxes are those worked out
    // when first asked: at once, and after a connector changed before the
    // first ask.
    struct Case {
        const char* what;
        int kind;
        bool group;
    };
    const Case cases[] = {
        { "automatic", CConnectorRouter::KindGraph, false },
        { "straight", CConnectorRouter::KindStraight, false },
        { "dog leg", CConnectorRouter::KindDogLeg, false },
        { "straight, a glued member of a group", CConnectorRouter::KindStraight, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spread().GetCurrentLayer()->RemoveAll();
        auto a = AddBox(CRect(-200000, -100000, -150000, -60000));
        auto b = AddBox(CRect(100000, 50000, 160000, 90000));
        auto connector = AddConnector(c.kind, a.Get(), b.Get());
        CBaseDoVector objects { a.Get(), connector.Get() };
        if (c.group) {
            auto inner = ObjectsTest::MakeRect(CRect(0, 150000, 30000, 180000));
            auto other = ObjectsTest::MakeRect(CRect(50000, 150000, 80000, 170000));
            CBaseDoVector members { inner.Get(), other.Get() };
            Kernel::CPtr<CGroupDo> group = new CGroupDo(members, 0);
            Spread().AddObject(group.Get());
            auto glued = AddConnector(c.kind, b.Get(), inner.Get());
            objects.push_back(glued.Get());
            objects.push_back(group.Get());
        }
        objects.push_back(b.Get());
        CSelection& selection = m_doc->GetSelection();
        selection.SetObjects(objects, 0);
        selection.RecalcBounds();
        selection.GetBox(true);
        const auto same = [&](const char* when) {
            CSelection fresh(selection);
            fresh.SetDirty();
            EXPECT_EQ(selection.GetBox(true), fresh.GetBox(true)) << when;
            selection.RecalcBounds();
            fresh.RecalcBounds();
            EXPECT_EQ(selection.GetBounds(), fresh.GetBounds()) << when;
            EXPECT_EQ(selection.GetDisplayBounds(), fresh.GetDisplayBounds()) << when;
            EXPECT_EQ(selection.GetCentre(), fresh.GetCentre()) << when;
        };
        // The connector's line made wider each time: its boxes grow past
        // the others'.
        int width = 20000;
        const auto reroute = [&] {
            width += 20000;
            connector->SetLineStyle(QuarnGDI::CLineStyleSolid(width), QuarnGDI::CLineStyle::MaskAll);
            connector->UpdateEndPoints();
            connector->Reroute(false);
        };
        std::unique_ptr<CUndoEvent> record(new CUndoMove(selection, CSize(7000, -3000)));
        same("moved");
        for (const bool changed : { false, true }) {
            SCOPED_TRACE(changed ? "a connector changed before the ask" : "asked at once");
            std::unique_ptr<CUndoEvent> redo(record->Undo());
            if (changed)
                reroute();
            same("undone");
            record.reset(redo->Undo());
            if (changed)
                reroute();
            same("redone");
        }
        // A move of the selection fixes its centre at its end, which asks
        // for the bounds then; the box with lines is asked for after.
        std::unique_ptr<CUndoEvent> again(new CUndoMove(selection, CSize(-2000, 9000)));
        CSelection atEnd(selection);
        atEnd.SetDirty();
        atEnd.RecalcBounds();
        reroute();
        CSelection fresh(selection);
        fresh.SetDirty();
        EXPECT_EQ(selection.GetBox(true), fresh.GetBox(true));
        selection.RecalcBounds();
        EXPECT_EQ(selection.GetBounds(), atEnd.GetBounds());
        EXPECT_EQ(selection.GetDisplayBounds(), atEnd.GetDisplayBounds());
        selection.RemoveAll();
    }
}

TEST_F(ConnectorTest, AConnectorIsNeverATarget)
{
    auto a = AddBox(kLeftBox);
    auto first = AddConnector(CConnectorRouter::KindStraight, a.Get(), nullptr, 0, {}, { 300000, 0 });
    auto second = AddConnector(CConnectorRouter::KindStraight, first.Get(), nullptr);
    EXPECT_EQ(second->GetConnectedObject(0), nullptr);
    EXPECT_FALSE(first->HasSnapPoints());
    EXPECT_FALSE(first->CanConnect());
    EXPECT_EQ(first->GetTypeName(), CString(L"Connector"));
}

// Records.

TestSupport::Bytes StoreObjects(std::initializer_list<CObject*> objects)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        for (CObject* pObject : objects)
            ar.WriteObject(pObject);
    });
}

std::vector<CBaseDoPtr> LoadObjects(const TestSupport::Bytes& bytes, int count)
{
    std::vector<CBaseDoPtr> objects;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        for (int i = 0; i < count; ++i) {
            CBaseDo* pObject = nullptr;
            ar >> pObject;
            objects.emplace_back(pObject);
        }
    });
    return objects;
}

int LoadCause(const TestSupport::Bytes& bytes)
{
    return TestSupport::LoadCause(bytes, [](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        CBaseDoPtr owner = pObject;
    });
}

TEST_F(ConnectorTest, ARecordKeepsEndsGlueAndRouter)
{
    auto a = ObjectsTest::MakeRect(kLeftBox);
    auto b = ObjectsTest::MakeRect(kRightBox);
    auto connector = MakeConnector(CConnectorRouter::KindManual, a.Get(), b.Get(), 3);
    auto group = ObjectsTest::MakeGroup({ a.Get(), b.Get(), connector.Get() });
    Spread().AddObject(group.Get());
    connector->UpdateEndPoints();
    connector->GetRouter()->InsertNode(1, CPoint(150000, -20000));

    const TestSupport::Bytes bytes = StoreObjects({ group.Get() });
    std::vector<CBaseDoPtr> loaded = LoadObjects(bytes, 1);
    CDoContainer* pList = loaded[0]->GetContainer();
    ASSERT_NE(pList, nullptr);
    auto* pConnector = dynamic_cast<CConnectorDo*>(pList->GetAt(2));
    ASSERT_NE(pConnector, nullptr);
    EXPECT_EQ(pConnector->GetConnectedObject(0), pList->GetAt(0));
    EXPECT_EQ(pConnector->GetConnectedObject(1), pList->GetAt(1));
    EXPECT_EQ(pConnector->GetConnectionPoint(1), 3);
    auto* pManual = dynamic_cast<CConnectorRouterManual*>(pConnector->GetRouter());
    ASSERT_NE(pManual, nullptr);
    EXPECT_EQ(Points(pManual->GetNodes()), Points(static_cast<CConnectorRouterManual*>(connector->GetRouter())->GetNodes()));
    EXPECT_EQ(TestSupport::Hex(StoreObjects({ loaded[0].Get() })), TestSupport::Hex(bytes));
}

// An end target written only inside the connector's record has no owner
// once the load ends: it goes then and frees its end, whether the record
// was the connector itself or an object whose observers name the connector
// (that object keeps it, and the connector must not keep the stray target).
TEST_F(ConnectorTest, EndTargetsNobodyTookGoWhenTheLoadEnds)
{
    auto a = AddBox(kLeftBox);
    auto b = AddBox(kRightBox);
    auto connector = AddConnector(CConnectorRouter::KindStraight, a.Get(), b.Get());
    ASSERT_EQ(a->GetObserverCount(), 1);

    std::vector<CBaseDoPtr> alone = LoadObjects(StoreObjects({ connector.Get() }), 1);
    auto* pAlone = dynamic_cast<CConnectorDo*>(alone[0].Get());
    ASSERT_NE(pAlone, nullptr);
    EXPECT_EQ(pAlone->GetConnectedObject(0), nullptr);
    EXPECT_EQ(pAlone->GetConnectedObject(1), nullptr);

    std::vector<CBaseDoPtr> box = LoadObjects(StoreObjects({ a.Get() }), 1);
    ASSERT_EQ(box[0]->GetObserverCount(), 1);
    auto* pHeard = dynamic_cast<CConnectorDo*>(box[0]->GetObservers()[0].Get());
    ASSERT_NE(pHeard, nullptr);
    EXPECT_EQ(pHeard->GetConnectedObject(0), box[0].Get());
    EXPECT_EQ(pHeard->GetConnectedObject(1), nullptr);
    box.clear();  // under the leak checker: nothing of the record is left

    // Both read in one load: the second object takes the target, so the
    // glue holds.
    std::vector<CBaseDoPtr> both = LoadObjects(StoreObjects({ connector.Get(), b.Get() }), 2);
    auto* pBoth = dynamic_cast<CConnectorDo*>(both[0].Get());
    ASSERT_NE(pBoth, nullptr);
    EXPECT_EQ(pBoth->GetConnectedObject(1), both[1].Get());
    both[1] = nullptr;
    EXPECT_EQ(pBoth->GetConnectedObject(1), nullptr);
}

// A record of connector schema 13 written field by field: ends in 1/1440
// inch, an absent older line style, and a manual router with its schema.
class CSchema13Connector : public CObject
{
public:
    explicit CSchema13Connector(int endCount) : m_endCount(endCount) {}
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CConnectorDo); }
    void Serialize(CArchive& ar) override
    {
        Kernel::CPtr<CConnectorDo> attributes = new CConnectorDo;
        ar << 13;
        attributes->CFilledDo::Serialize(ar);
        ar << m_endCount;
        const CPoint ends[2] = { { 100, 200 }, { 300, 400 } };
        for (const CPoint& end : ends) {
            ar << end.x << end.y;
            ar.WriteObject(nullptr);
            ar << -1;
        }
        ar.WriteObject(nullptr);
        CConnectorRouterManual router;
        ar.WriteObject(&router);
        router.SetWriteSchema(true);
        Q2DArrayPoint nodes;
        nodes.Add(100, 200);
        nodes.Add(300, 200);
        nodes.Add(300, 400);
        router.SetNodesOnly(nodes);
        router.SerializeRouter(ar);
    }

private:
    int m_endCount;
};

TestSupport::Bytes Schema13Record(int endCount)
{
    CSchema13Connector record(endCount);
    return StoreObjects({ &record });
}

TEST_F(ConnectorTest, OlderRecordsAreScaledAndNewerOrDamagedOnesRefused)
{
    std::vector<CBaseDoPtr> loaded = LoadObjects(Schema13Record(2), 1);
    auto* pConnector = dynamic_cast<CConnectorDo*>(loaded[0].Get());
    ASSERT_NE(pConnector, nullptr);
    EXPECT_EQ(pConnector->GetEndPoint(0), CPoint(5000, 10000));
    EXPECT_EQ(pConnector->GetEndPoint(1), CPoint(15000, 20000));
    auto* pManual = dynamic_cast<CConnectorRouterManual*>(pConnector->GetRouter());
    ASSERT_NE(pManual, nullptr);
    EXPECT_EQ(Points(pManual->GetNodes()), (std::vector<CPoint> { { 5000, 10000 }, { 15000, 10000 }, { 15000, 20000 } }));

    // An end count the record cannot hold is refused before anything is made.
    EXPECT_EQ(LoadCause(Schema13Record(1000000)), CArchiveException::badIndex);
    EXPECT_EQ(LoadCause(Schema13Record(-1)), CArchiveException::badIndex);

    // A newer schema.
    TestSupport::Bytes newer = StoreObjects({ MakeConnector(0, nullptr, nullptr).Get() });
    const TestSupport::Bytes current = newer;
    for (size_t i = 0; i + 4 <= newer.size(); ++i)
        if (newer[i] == 14 && newer[i + 1] == 0 && newer[i + 2] == 0 && newer[i + 3] == 0) {
            newer[i] = 15;
            break;
        }
    ASSERT_NE(newer, current);
    EXPECT_EQ(LoadCause(newer), CArchiveException::badSchema);
}

} // namespace
