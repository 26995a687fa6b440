// The document's connector settings: how far routed connectors keep from
// objects and how their crossings are bridged. Defaults come from the
// registry; the document keeps its own in its "Connection" stream.
#pragma once

#include "model/settings/Configurable.h"

#include <afx.h>
#include <afxtempl.h>
#include <atltypes.h>

#include <vector>

class CBaseDo;
class CConnectorDo;
class CContainerDo;
class CObjectVisitor;
class CVectrineDoc;
namespace QuarnGDI {
class CRenderContextStack;
}

class CConnectorMan : public CObject, public CConfigurable
{
    DECLARE_DYNAMIC(CConnectorMan)
public:
    // A tenth of an inch in document units.
    static constexpr int kDefaultDistance = 7200;
    // Distances a stream may hold: up to a hundred inches.
    static constexpr int kMaxDistance = 7200000;

    explicit CConnectorMan(CVectrineDoc* pDoc);
    ~CConnectorMan() override;

    void Serialize(CArchive& ar) override;
    // The document's values become the defaults'.
    void ResetToDefaults();

    int GetStandoff() const { return m_nStandoff; }
    int GetBridgeRadius() const { return m_nBridgeRadius; }
    int GetBridgeGap() const { return m_nBridgeGap; }
    void SetStandoff(int value) { m_nStandoff = value; }
    void SetBridgeRadius(int value) { m_nBridgeRadius = value; }
    void SetBridgeGap(int value) { m_nBridgeGap = value; }
    // The document's distances and the defaults kept beside them.
    void SetDistances(int standoff, int bridgeRadius, int bridgeGap)
    {
        m_nStandoff = m_nDefaultStandoff = standoff;
        m_nBridgeRadius = m_nDefaultBridgeRadius = bridgeRadius;
        m_nBridgeGap = m_nDefaultBridgeGap = bridgeGap;
    }

    // A connection point collected for the connector tools.
    struct conPointInfo {
        CPoint point { 0, 0 };
        CBaseDo* object { nullptr };
        int index { 0 };     // in the object's connection-point list
        bool extra { false };  // one of the object's own extra points
    };

    // The connection points of the spread's objects (of its current layer
    // unless every layer is edited).
    void CollectConPoints(int spreadIndex, bool all);
    const CArray<conPointInfo>& GetConPoints() const { return m_conPoints; }
    // The collected point within halfSize of the point (document units);
    // else a free point on an object's outline within the tolerance (index
    // -1); else the centre of an object whose box holds the point.
    bool HitTestConPoint(conPointInfo& result, const CPoint& point, int halfSize, int tolerance) const;
    // Marks every connection point of the object with a small red cross, in
    // exclusive-or so that drawing it again takes it away.
    void DrawConnectionPoints(QuarnGDI::CRenderContextStack* pStack, const CBaseDo* pObject, bool all) const;
    // The connection point at the index in two black squares (index 0
    // without all points: the object's box), in exclusive-or.
    void DrawConPointHighlight(QuarnGDI::CRenderContextStack* pStack, const CBaseDo* pObject, int index,
                               bool all) const;
    // The two diagonals of a square of the size (pixels) about the point.
    static void DrawConnectionPointMark(HDC hDC, const CPoint& point, int size);
    // Reroutes the spread's connectors: mode 0 those that do not use the
    // graph, 1 those that do, 2 all.
    void RerouteConnectors(int mode, int spreadIndex);

    // The lists the graph keeps while it is built.
    void AddConnector(CConnectorDo* pConnector) { m_connectors.push_back(pConnector); }
    void AddContainer(CContainerDo* pContainer) { m_containers.push_back(pContainer); }
    void ClearLists();
    void VisitConnectors(CObjectVisitor& visitor);
    void InvalidateContainers();
    const std::vector<CConnectorDo*>& GetConnectors() const { return m_connectors; }

    // As a settings object: "Preferences".
    CString GetKeyName() const override;
    void SaveTo(LPCTSTR key) override;
    void LoadFrom(LPCTSTR key) override;

private:
    CVectrineDoc* m_pDoc;
    int m_nStandoff { kDefaultDistance };
    int m_nBridgeRadius { kDefaultDistance };
    int m_nBridgeGap { kDefaultDistance };
    int m_nDefaultStandoff { kDefaultDistance };
    int m_nDefaultBridgeRadius { kDefaultDistance };
    int m_nDefaultBridgeGap { kDefaultDistance };
    CArray<conPointInfo> m_conPoints;
    std::vector<CConnectorDo*> m_connectors;
    std::vector<CContainerDo*> m_containers;
};
