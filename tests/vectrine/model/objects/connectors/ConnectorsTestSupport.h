// A document with one spread for connector tests, boxes on it, and
// connectors glued between them.
#pragma once

#include "../../CoreTestSupport.h"
#include "../ObjectsTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Page.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"

#include <Q2DLtGeneral.h>
#include <Q2DOutline.h>

#include <memory>
#include <vector>

namespace ConnectorsTest {

// The route's points, all polylines one after the other.
inline std::vector<CPoint> RoutePoints(const CConnectorDo& connector)
{
    std::vector<CPoint> points;
    const Q2DOutline& route = connector.GetRoute();
    for (INT_PTR i = 0; i < route.GetSize(); ++i) {
        const Q2DArrayPoint& all = route.GetAt(i)->GetPoints();
        for (INT_PTR k = 0; k < all.GetSize(); ++k)
            points.push_back(all[k]);
    }
    return points;
}

inline std::vector<CPoint> Points(const Q2DArrayPoint& array)
{
    return std::vector<CPoint>(array.GetData(), array.GetData() + array.GetSize());
}

inline Q2DLtGeneral Move(int dx, int dy)
{
    return Q2DLtGeneral(1, 0, dx, 0, 1, dy);
}

// A connector of the router kind between two objects (either may be null:
// the end stays where given), glued with the connection-point index.
inline Kernel::CPtr<CConnectorDo> MakeConnector(int kind, CBaseDo* pFrom, CBaseDo* pTo, int conPoint = 0,
                                                CPoint from = CPoint(0, 0), CPoint to = CPoint(0, 0),
                                                CVectrineDoc* pDoc = nullptr)
{
    Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, connector.Get()));
    router->SetDocument(pDoc);
    connector->SetRouter(router.get(), false);
    connector->SetEndPoint(0, from);
    connector->SetEndPoint(1, to);
    if (pFrom != nullptr)
        connector->Connect(0, pFrom, conPoint);
    if (pTo != nullptr)
        connector->Connect(1, pTo, conPoint);
    return connector;
}

// The spread's one page: ten inches square.
const CRect kPage(-360000, -360000, 360000, 360000);

class ConnectorDocTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
        m_doc->InsertSpread(0, new CSpread);
        Spread().AddPage(new CPage(kPage));
    }
    void TearDown() override
    {
        m_doc.reset();
        CoreTest::TearDown();
    }

    CSpread& Spread() { return *m_doc->GetSpread(0); }

    Kernel::CPtr<CPolyCurveDo> AddBox(const CRect& rect)
    {
        Kernel::CPtr<CPolyCurveDo> box = ObjectsTest::MakeRect(rect);
        Spread().AddObject(box.Get());
        return box;
    }

    // Glued, placed in the spread and routed as the connector tools do.
    Kernel::CPtr<CConnectorDo> AddConnector(int kind, CBaseDo* pFrom, CBaseDo* pTo, int conPoint = 0,
                                            CPoint from = CPoint(0, 0), CPoint to = CPoint(0, 0))
    {
        Kernel::CPtr<CConnectorDo> connector = MakeConnector(kind, pFrom, pTo, conPoint, from, to, m_doc.get());
        Spread().AddObject(connector.Get());
        connector->UpdateEndPoints();
        connector->Reroute(false);
        return connector;
    }

    std::unique_ptr<CVectrineDoc> m_doc;
};

} // namespace ConnectorsTest

inline std::ostream& operator<<(std::ostream& out, const CPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}
