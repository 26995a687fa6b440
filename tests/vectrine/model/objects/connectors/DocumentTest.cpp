// A drawing with connectors of every kind and a blend saved and opened
// again: glue, routes and the "Connection" and "Defaults" streams survive.
#include "../../docfile/DocFileTestSupport.h"
#include "ConnectorsTestSupport.h"

#include "model/defaults/ObjectDefaults.h"
#include "model/objects/blends/Blend.h"
#include "model/objects/connectors/ConnectorRouterManual.h"

#include <QuarnGDI/fills/FillSolid.h>

#include <gtest/gtest.h>

using namespace ConnectorsTest;

namespace {

// Compares a document held in memory with the one read back from disk, then opens a second saved
// file as raw storage to look for two streams by name. The fixture diverts message boxes to a
// recorded list, emptied before each test, so a test can demand that saving and loading stayed
// silent. Connectors are glued, placed in the spread and routed before the save, so that finished
// ends and routes are what gets written. PathOf puts the files in the fixture's own temporary
// folder.
class ConnectorDocumentTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        DocFileTest::Messages::Shown().clear();
        m_previousHook = VnSetMessageBoxHook(&DocFileTest::Messages::Hook);
    }
    void TearDown() override
    {
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }
    CString PathOf(const char* name) const { return Win(m_folder.Native(name)); }

    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

// A null result from the open means the stream is absent. Otherwise the caller owns the stream
// object, so it is closed with Abort, which ignores errors, and then deleted.
bool HasStream(CKStorage& storage, LPCTSTR name)
{
    COleStreamFile* pFile = storage.OpenStreamFile(name, CKStorage::modeOpen);
    if (pFile == nullptr)
        return false;
    pFile->Abort();
    delete pFile;
    return true;
}

// Looks at the direct children of each layer, in layer order, and does not descend into groups.
// The returned pointers are borrowed from the spread and last no longer than its objects.
std::vector<CConnectorDo*> ConnectorsOf(CSpread& spread)
{
    std::vector<CConnectorDo*> connectors;
    for (int l = 0; l < spread.GetLayerCount(); ++l) {
        CLayer* pLayer = spread.GetLayer(l);
        for (int i = 0; i < pLayer->GetCount(); ++i)
            if (auto* pConnector = dynamic_cast<CConnectorDo*>(pLayer->GetAt(i)))
                connectors.push_back(pConnector);
    }
    return connectors;
}

TEST_F(ConnectorDocumentTest, SavedConnectorsAndDefaultsOpenAgainAsTheyWere)
{
    std::unique_ptr<CVectrineDoc> saved = DocFileTest::MakeDrawing(1);
    CSpread& spread = *saved->GetSpread(0);
    const CRect page = spread.GetPageRect(0);
    auto a = ObjectsTest::MakeRect(CRect(page.left + 20000, page.top + 20000, page.left + 80000, page.top + 80000));
    auto b = ObjectsTest::MakeRect(CRect(page.left + 200000, page.top + 150000, page.left + 260000, page.top + 210000));
    spread.AddObject(a.Get());
    spread.AddObject(b.Get());
    for (int kind : { CConnectorRouter::KindStraight, CConnectorRouter::KindDogLeg, CConnectorRouter::KindManual,
                      CConnectorRouter::KindGraph }) {
        auto connector = MakeConnector(kind, a.Get(), b.Get(), 0, {}, {}, saved.get());
        spread.AddObject(connector.Get());
        connector->UpdateEndPoints();
        connector->Reroute(false);
    }
    saved->GetConnectorGraph().RerouteAll(0, false, true);
    CBlend blend(ObjectsTest::MakeRect(CRect(0, 0, 10000, 10000)).Get(),
                 ObjectsTest::MakeRect(CRect(50000, 0, 60000, 10000)).Get(), 2);
    // The blend group follows the four connectors, and the cast in ConnectorsOf passes over it,
    // which is why the count below is 4.
    spread.AddObject(blend.CreateGroup().Get());
    saved->GetObjectDefaults().SetFill(CObjectDefaults::KindOther, QuarnGDI::CFillSolid(RGB(1, 2, 3)));

    const CString path = PathOf("connected.vnd");
    ASSERT_TRUE(saved->OnSaveDocument(path));

    CVectrineDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_TRUE(DocFileTest::Messages::Shown().empty());
    DocFileTest::ExpectSameDrawing(*saved, opened);
    EXPECT_EQ(opened.GetObjectDefaults().GetFill(CObjectDefaults::KindOther),
              saved->GetObjectDefaults().GetFill(CObjectDefaults::KindOther));

    // Glue comes back with the objects: moving a box moves the ends.
    std::vector<CConnectorDo*> connectors = ConnectorsOf(*opened.GetSpread(0));
    ASSERT_EQ(connectors.size(), 4u);
    CBaseDo* pTarget = connectors[0]->GetConnectedObject(1);
    ASSERT_NE(pTarget, nullptr);
    // A parent shows that the glue leads to an object placed in the opened drawing, not to a
    // detached one.
    EXPECT_NE(pTarget->GetParent(), nullptr);
    const CPoint before = connectors[0]->GetEndPoint(1);
    pTarget->Transform(Move(0, 30000));
    // UpdateEndPoints is not called here: the end has to follow through the notification that the
    // connector receives from its glued object.
    pTarget->NotifyObservers(CBaseDo::NotifySelectionChanged, nullptr);
    CPoint after = connectors[0]->GetEndPoint(1);
    EXPECT_NE(after, before);
    // It sits on one of the moved box's side middles.
    const CPoint onBox = after;
    // The call changes its point argument to the nearest snap point, so an unchanged value proves
    // that the end was already on one.
    FindNearestSnapPoint(pTarget, after, false, true);
    EXPECT_EQ(after, onBox);
}

TEST_F(ConnectorDocumentTest, TheFileHoldsTheConnectionAndDefaultsStreams)
{
    const CString path = PathOf("streams.vnd");
    {
        // The inner block destroys the document before its file is opened again as storage.
        std::unique_ptr<CVectrineDoc> saved = DocFileTest::MakeDrawing(1);
        ASSERT_TRUE(saved->OnSaveDocument(path));
    }
    CKStorage root(path, CKStorage::modeOpen);
    ASSERT_TRUE(root.IsOpen());
    EXPECT_TRUE(HasStream(root, L"Connection"));
    CKStorage tables(root, L"Tables", CKStorage::modeOpen);
    ASSERT_TRUE(tables.IsOpen());
    EXPECT_TRUE(HasStream(tables, L"Defaults"));
}

} // namespace
