// CConnectorRouter: the strategy a connector owns to turn its ends into a
// path. This base class is itself the straight router: one polyline through
// all ends. The factory makes the other kinds by number.
#pragma once

#include "model/objects/ObjectWa.h"

#include <Q2DArrayPoint.h>
#include <afxtempl.h>

class CBaseDo;
class CConnectorDo;
class CVectrineDoc;
class Q2DLtGeneral;
class Q2DOutline;

class CConnectorRouter : public CObjectWa
{
    DECLARE_SERIAL(CConnectorRouter)
public:
    enum { KindStraight = 0, KindDogLeg = 1, KindGraph = 2, KindManual = 3 };

    CConnectorRouter() = default;

    // Whether every router in the process routes through the graph. Those
    // answer a change of what their connector is glued to only by marking
    // the graph to be rerouted; the others route again at once.
    static bool AllUseGraph();

    // A router of the kind bound to the connector; the document stays null.
    static CConnectorRouter* Create(int kind, CConnectorDo* pConnector);
    // A router of the kind that takes document and connector from another;
    // a manual one keeps the other's node handles as its nodes.
    static CConnectorRouter* CreateFrom(int kind, const CConnectorRouter& router);

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    virtual int GetEndCount() const { return 2; }
    virtual bool UsesGraph() const { return false; }
    virtual bool IsConnectorRouter() const { return true; }
    virtual int GetSegmentHandles(Q2DArrayPoint& points) const;
    virtual void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const;
    virtual void SerializeRouter(CArchive& ar);
    virtual void SetNode(int, const CPoint&) {}
    virtual void MoveSegment(int, const CPoint&) {}
    virtual void InsertNode(int, const CPoint&) {}
    virtual void DeleteNode(int) {}
    virtual void OnObservedChange(CBaseDo* pSender, int code, void* pOther);
    virtual void Route(Q2DOutline& outline, bool rebuildGraph);
    virtual void AddExtraOutline(Q2DOutline&) {}
    virtual void GetTextOutline(Q2DOutline&) {}
    virtual void SetNodes(const Q2DArrayPoint&) {}
    virtual void Transform(const Q2DLtGeneral& t);
    virtual void OnEndsChanged() {}
    virtual void ResetTextPosition() {}
    virtual bool HasEditableNodes() const { return false; }
    virtual bool IsDimensionRouter() const { return false; }

    CVectrineDoc* GetDocument() const { return m_pDoc; }
    void SetDocument(CVectrineDoc* pDoc) { m_pDoc = pDoc; }
    CConnectorDo* GetConnector() const { return m_pConnector; }
    void SetConnector(CConnectorDo* pConnector) { m_pConnector = pConnector; }
    void SetWriteSchema(bool on) { m_writeSchema = on; }
    bool GetWriteSchema() const { return m_writeSchema; }

protected:
    // The connector's end positions in order.
    void GetEnds(Q2DArrayPoint& points) const;
    // Adds one open polyline to the outline.
    static void AddPolyline(Q2DOutline& outline, const Q2DArrayPoint& points);

    // Counts the routers alive while it is part of one, copies included;
    // the graph router counts its own kind likewise.
    template <int Kind>
    class CLiveCount
    {
    public:
        CLiveCount();
        CLiveCount(const CLiveCount&) : CLiveCount() {}
        CLiveCount& operator=(const CLiveCount&) { return *this; }
        ~CLiveCount();
    };
    enum { CountAll = 0, CountGraph = 1 };

    CVectrineDoc* m_pDoc { nullptr };
    CConnectorDo* m_pConnector { nullptr };
    bool m_writeSchema { false };

private:
    CLiveCount<CountAll> m_live;
};

// Deletes the router when there is one.
void DeleteConnectorRouter(CConnectorRouter* pRouter);
