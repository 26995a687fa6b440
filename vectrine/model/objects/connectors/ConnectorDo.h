// CConnectorDo: a line whose ends may be glued to connection points of other
// drawing objects. It keeps no geometry of its own: its ends, its router
// (which turns the ends into a path) and the routed outline. While it is in
// a document it observes each object it is glued to, so it follows their
// moves and lets go of them when they are destroyed.
#pragma once

#include "model/objects/FilledDo.h"

#include <afxtempl.h>

class CConnectorRouter;
class Q2DOutline;

class CConnectorDo : public CFilledDo
{
    DECLARE_SERIAL(CConnectorDo)
public:
    // One end (control point) of the connector.
    struct objectInfo {
        CPoint point { 0, 0 };
        CBaseDo* object { nullptr };         // glued to; not owned
        CBaseDo* pendingObject { nullptr };  // takes object's place on a replacement
        int conPoint { -1 };                 // -1 own position, 0 the object as a whole
        bool detached { false };             // the object is out of the document
        // While the connector is out of the document it no longer hears of its
        // objects' end, so it keeps each one alive for as long as it names it.
        Kernel::CPtr<CBaseDo> held;
    };

    CConnectorDo();
    ~CConnectorDo() override;
    // Whether any connector exists in the process: none means no drawing
    // holds one, and a search for them can be left out.
    static bool AnyAlive();
    // Counts the times a connector dropped its cached boxes, which every
    // change to its boxes does (its route made or moved, its line, its
    // copy, its load; moving its ends alone changes no box until it routes
    // again): a box worked out over connectors while the count stays the
    // same still holds.
    static unsigned long long GetBoxChanges();

    void Serialize(CArchive& ar) override;

    CString GetTypeName() const override;
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsDegenerate() const override { return m_nEndCount <= 0; }
    bool HasSnapPoints() const override { return false; }
    bool IsConnectable() const override { return false; }
    bool IsCurveClosed() const override { return false; }
    bool HasStoryPermission(int) const override { return false; }
    bool Supports3dEffects() const override { return false; }
    bool HasLine() const override { return true; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void Transform(const Q2DLtGeneral& t) override;
    void NotifyObservers(int code, void* pArg) override;
    void OnObservedChange(CBaseDo* pSender, int code, void* pOther) override;
    void InvalidateCaches() override;
    void GetOutline(Q2DOutline* pOutline, int precision) const override;
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;

    // A dimension line glues to all nine box points and the extra ones.
    virtual bool UsesAllConnectionPoints() const { return false; }
    // Takes a clone of the router; ends follow its end count.
    virtual void SetRouter(const CConnectorRouter* pRouter, bool rebuildGraph);
    virtual void Reroute(bool rebuildGraph);

    int GetEndCount() const { return m_nEndCount; }
    void SetEndCount(int count);
    CPoint GetEndPoint(int end) const { return m_ends[end].point; }
    void SetEndPoint(int end, const CPoint& point) { m_ends[end].point = point; }
    CBaseDo* GetConnectedObject(int end) const { return m_ends[end].object; }
    CBaseDo* GetAttachedObject(int end) const
    {
        return m_ends[end].detached ? nullptr : m_ends[end].object;
    }
    int GetConnectionPoint(int end) const { return m_ends[end].conPoint; }
    bool IsEndDetached(int end) const { return m_ends[end].detached; }
    // Glues the end (null: frees it); true when the object is in the document.
    bool Connect(int end, CBaseDo* pObject, int conPoint);
    void UpdateEndPoints();
    bool HasRoute() const;
    bool IsConnector() const;
    CConnectorRouter* GetRouter() const { return m_pRouter; }
    const Q2DOutline& GetRoute() const { return *m_pRoute; }
    void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const;
    int GetSegmentHandles(Q2DArrayPoint& points) const;

protected:
    // The router draws the route anew (with the flag, dimension routers add
    // their text's box).
    void RebuildRoute(bool rebuildGraph);
    // Fills, transparency and effects follow a change of the route's box.
    void FollowBox(const Q2DLtGeneral& t);

private:
    bool InDocument() const { return GetParent() != nullptr; }
    void Unobserve(CBaseDo* pObject);
    void ReplaceRouter(CConnectorRouter* pRouter);

    CConnectorRouter* m_pRouter { nullptr };
    CArray<objectInfo> m_ends;
    int m_nEndCount { 0 };
    Q2DOutline* m_pRoute;
};

// The index of the connection point of the object nearest point (the first
// of equally near ones), which is written into point.
int FindNearestSnapPoint(const CBaseDo* pObject, CPoint& point, bool all, bool skipCentre);
// The index path from the list down to the object, outermost first.
bool FindObjectPath(const CDoContainer* pList, const CBaseDo* pObject, CArray<int>& path);
// The object at the end of such a path, or null.
CBaseDo* ObjectAtPath(const CDoContainer* pList, const CArray<int>& path, int start = 0);
