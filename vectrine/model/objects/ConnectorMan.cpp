/*
 * Holds a document's connector distances and finds and draws the points where connectors can
 * attach. CollectConPoints fills m_conPoints through a visitor, and HitTestConPoint searches only
 * that list, so collecting has to come first and be repeated after objects move. The distances
 * exist twice: the current values travel in the document's archive, the defaults in the user's
 * registry. Marks and highlights are drawn with an inverting pen mode, so drawing the same thing
 * again takes it off the screen.
 */
#include "model/objects/ConnectorMan.h"
#include "model/settings/SettingsNames.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/ObjectVisitor.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorVisitors.h"
#include "model/settings/Preferences.h"
#include "model/units/Measure.h"

#include <Q2DLtGeneral.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/DeviceSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <vngdi.h>

#include <algorithm>

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>

IMPLEMENT_DYNAMIC(CConnectorMan, CObject)

namespace {

constexpr LPCWSTR kStandoff = SettingsNames::Connectors::kStandoff;
constexpr LPCWSTR kBridgeRadius = SettingsNames::Connectors::kBridgeRadius;
constexpr LPCWSTR kBridgeGap = SettingsNames::Connectors::kBridgeGap;
constexpr LPCWSTR kPreferencesKey = SettingsNames::Connectors::kSection;

// Schema 12 holds the distances in twips, 13 in document units; Serialize converts the older form.
constexpr int kOldestConnectionSchema = 12;
constexpr int kConnectionSchema = 13;

// Collects the connection points of every object that offers them.
class CVGetConPoints : public CObjectVisitor
{
public:
    CVGetConPoints(CArray<CConnectorMan::conPointInfo>& points, bool all) : m_points(points), m_all(all) {}

    void VisitObject(CBaseDo* pObject) override
    {
        if (pObject == nullptr || !pObject->HasSnapPoints())
            return;
        Q2DArrayPoint points;
        const int boxPoints = pObject->GetSnapPoints(points, m_all);
        for (INT_PTR i = 0; i < points.GetSize(); ++i) {
            CConnectorMan::conPointInfo info;
            info.point = points[i];
            info.object = pObject;
            info.index = static_cast<int>(i);
            // GetSnapPoints puts the box points first and returns their number. With 5 box points
            // and 7 in all, indexes 5 and 6 are extra ones.
            info.extra = i >= boxPoints;
            m_points.Add(info);
        }
    }

private:
    CArray<CConnectorMan::conPointInfo>& m_points;
    bool m_all;
};

} // namespace

// Not among the preferences' remembered settings: documents still open at
// process exit outlive the preferences, which would be left pointing at them.
CConnectorMan::CConnectorMan(CVectrineDoc* pDoc) : m_pDoc(pDoc)
{
    ResetToDefaults();
}

CConnectorMan::~CConnectorMan() = default;

void CConnectorMan::ResetToDefaults()
{
    m_nStandoff = m_nDefaultStandoff;
    m_nBridgeRadius = m_nDefaultBridgeRadius;
    m_nBridgeGap = m_nDefaultBridgeGap;
    m_conPoints.RemoveAll();
}

void CConnectorMan::CollectConPoints(int spreadIndex, bool all)
{
    // Cleared before the checks, so that a bad spread index leaves an empty list and not the
    // points of the spread collected before.
    m_conPoints.RemoveAll();
    if (m_pDoc == nullptr || spreadIndex < 0 || spreadIndex >= m_pDoc->GetSpreadCount())
        return;
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    CVGetConPoints visitor(m_conPoints, all);
    // Collects from the whole spread when all layers are edited, otherwise from the current layer
    // only; without a current layer the list stays empty.
    if (CPreferences::Layers().IsEditAllLayers())
        visitor.VisitSpread(pSpread);
    else if (CLayer* pLayer = pSpread->GetCurrentLayer())
        visitor.VisitLayer(pLayer);
}

// Tries three passes from exact to coarse: a connection point near the position, then an outline,
// then an object's box. When all three miss, result is left unchanged.
bool CConnectorMan::HitTestConPoint(conPointInfo& result, const CPoint& point, int halfSize, int tolerance) const
{
    // PtInRect leaves out the right and bottom edges: with x at 100 and a half size of 3, 97 to
    // 102 hit and 103 does not.
    const CRect square(point.x - halfSize, point.y - halfSize, point.x + halfSize, point.y + halfSize);
    for (INT_PTR i = 0; i < m_conPoints.GetSize(); ++i) {
        if (square.PtInRect(m_conPoints[i].point)) {
            result = m_conPoints[i];
            return true;
        }
    }
    bool hit = false;
    // Unlike the other passes this one runs through the whole list, so the last outline hit wins.
    for (INT_PTR i = 0; i < m_conPoints.GetSize(); ++i) {
        Q2DPolyPolyCurve curves;
        m_conPoints[i].object->AddOutline(curves);
        for (INT_PTR m = 0; m < curves.GetSize(); ++m) {
            const Q2DPolyCurve* pCurves = curves.GetAt(m);
            for (INT_PTR c = 0; c < pCurves->GetSize(); ++c) {
                CPoint nearest;
                if (pCurves->GetAt(c)->HitTest(point, tolerance, nullptr, nullptr, &nearest)) {
                    result = m_conPoints[i];
                    result.point = nearest;
                    // Marks a place on the outline that is no numbered connection point;
                    // DrawConPointHighlight draws nothing for a negative index.
                    result.index = -1;
                    hit = true;
                }
            }
        }
    }
    if (hit)
        return true;
    // An object's entries were added in index order, so this returns index 0 of the first object
    // whose box holds the point.
    for (INT_PTR i = 0; i < m_conPoints.GetSize(); ++i) {
        if (m_conPoints[i].object->GetBoundsRect(0).PtInRect(point)) {
            result = m_conPoints[i];
            return true;
        }
    }
    return false;
}

void CConnectorMan::RerouteConnectors(int mode, int spreadIndex)
{
    if (m_pDoc == nullptr || spreadIndex < 0 || spreadIndex >= m_pDoc->GetSpreadCount())
        return;
    CVRerouteConnectors visitor(mode, nullptr, spreadIndex);
    visitor.VisitSpread(m_pDoc->GetSpread(spreadIndex));
}

void CConnectorMan::ClearLists()
{
    // The list holds plain pointers, so clearing it forgets the connectors without deleting them.
    m_connectors.clear();
    m_containers.clear();
}

void CConnectorMan::VisitConnectors(CObjectVisitor& visitor)
{
    // A copy, so a visitor may change m_connectors during the loop. It keeps no connector alive,
    // so a visitor must not destroy one that is still to come.
    const std::vector<CConnectorDo*> connectors = m_connectors;
    for (CConnectorDo* pConnector : connectors)
        visitor.VisitObject(pConnector);
}

void CConnectorMan::InvalidateContainers()
{
    for (CContainerDo* pContainer : m_containers)
        pContainer->InvalidateAll();
}

void CConnectorMan::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestConnectionSchema, kConnectionSchema);
    // This order is the archive's layout, with the gap before the radius, and must match the
    // assignments at the end.
    int values[3] = { m_nStandoff, m_nBridgeGap, m_nBridgeRadius };
    for (int& value : values)
        QCFF::Serialize(ar, value);
    if (ar.IsStoring())
        return;
    for (int& value : values) {
        // There are 1440 twips to an inch and 72000 document units, so one twip is 50 units: 180
        // twips become 9000.
        if (schema < kConnectionSchema)
            value = TwipsToDocUnits(value);
        if (value < 0 || value > kMaxDistance)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    // Reached only when all three values have passed the range check, so a bad archive leaves the
    // old distances in place.
    m_nStandoff = values[0];
    m_nBridgeGap = values[1];
    m_nBridgeRadius = values[2];
}

CString CConnectorMan::GetKeyName() const
{
    return kPreferencesKey;
}

// Writes the defaults, not the document's current distances.
void CConnectorMan::SaveTo(LPCTSTR key)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    registry.SetInt(key, kStandoff, m_nDefaultStandoff);
    registry.SetInt(key, kBridgeRadius, m_nDefaultBridgeRadius);
    registry.SetInt(key, kBridgeGap, m_nDefaultBridgeGap);
}

void CConnectorMan::LoadFrom(LPCTSTR key)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // Sets the default and the current value together; a value missing from the registry becomes
    // kDefaultDistance.
    m_nDefaultStandoff = m_nStandoff = registry.GetInt(key, kStandoff, kDefaultDistance);
    m_nDefaultBridgeRadius = m_nBridgeRadius = registry.GetInt(key, kBridgeRadius, kDefaultDistance);
    m_nDefaultBridgeGap = m_nBridgeGap = registry.GetInt(key, kBridgeGap, kDefaultDistance);
}

namespace {

// Sizes in device units: points are converted before they are marked, so marks do not grow with
// the zoom.
constexpr int kConPointMarkSize = 6;
constexpr int kConPointInnerSquare = 8;
constexpr int kConPointOuterSquare = 10;

// A pen selected into a DC for the length of a drawing.
class CConPointPen
{
public:
    CConPointPen(HDC hDC, COLORREF colour) : m_hDC(hDC), m_hPen(::CreatePen(PS_SOLID, 1, colour))
    {
        m_hOld = ::SelectObject(m_hDC, m_hPen);
    }
    // The old pen goes back first, because GDI does not properly delete a pen still selected into
    // a DC.
    ~CConPointPen()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hPen);
    }
    // A copy would restore and delete the same handles a second time.
    CConPointPen(const CConPointPen&) = delete;
    CConPointPen& operator=(const CConPointPen&) = delete;

private:
    HDC m_hDC;
    HPEN m_hPen;
    HGDIOBJ m_hOld;
};

CPoint ConPointOnDevice(QuarnGDI::CRenderContextStack* pStack, CPoint point)
{
    pStack->GetDeviceTransform().ApplyTo(point);
    return point;
}

void DrawConPointSquare(HDC hDC, const CPoint& centre, int size)
{
    // Rectangle leaves out its right and bottom edges: size 8 runs from centre - 4 to centre + 4
    // and covers 8 pixels, the last at centre + 3.
    const int half = size / 2;
    ::Rectangle(hDC, centre.x - half, centre.y - half, centre.x - half + size, centre.y - half + size);
}

} // namespace

void CConnectorMan::DrawConnectionPointMark(HDC hDC, const CPoint& point, int size)
{
    // LineTo does not draw its end point, hence the extra 1. For size 6 each stroke runs from -3
    // to +3 around the point, 7 pixels across.
    const int half = size / 2;
    ::MoveToEx(hDC, point.x - half, point.y - half, nullptr);
    ::LineTo(hDC, point.x + half + 1, point.y + half + 1);
    ::MoveToEx(hDC, point.x + half, point.y - half, nullptr);
    ::LineTo(hDC, point.x - half - 1, point.y + half + 1);
}

void CConnectorMan::DrawConnectionPoints(QuarnGDI::CRenderContextStack* pStack, const CBaseDo* pObject,
                                         bool all) const
{
    if (pStack == nullptr || pObject == nullptr)
        return;
    Q2DArrayPoint points;
    pObject->GetSnapPoints(points, all);
    // This mode combines the pen with the screen reversibly, so a second call with the same points
    // erases the marks. On white the red pen shows as red.
    QuarnGDI::CDeviceSession session(pStack, nullptr, nullptr, R2_NOTXORPEN);
    const HDC hDC = session.GetDC();
    if (hDC == nullptr)
        return;
    // Declared after the session, so the pen is taken out of the DC before the session ends.
    CConPointPen pen(hDC, RGB(255, 0, 0));
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        DrawConnectionPointMark(hDC, ConPointOnDevice(pStack, points[i]), kConPointMarkSize);
}

void CConnectorMan::DrawConPointHighlight(QuarnGDI::CRenderContextStack* pStack, const CBaseDo* pObject, int index,
                                          bool all) const
{
    if (pStack == nullptr || pObject == nullptr)
        return;
    QuarnGDI::CDeviceSession session(pStack, nullptr, nullptr, R2_NOTXORPEN);
    const HDC hDC = session.GetDC();
    if (hDC == nullptr)
        return;
    CConPointPen pen(hDC, RGB(0, 0, 0));
    // Index 0 stands for the whole object unless all points are in use; then it is a point like
    // the others.
    if (index != 0 || all) {
        Q2DArrayPoint points;
        pObject->GetSnapPoints(points, all);
        if (index < 0 || index >= points.GetSize())
            return;
        const CPoint centre = ConPointOnDevice(pStack, points[index]);
        DrawConPointSquare(hDC, centre, kConPointInnerSquare);
        DrawConPointSquare(hDC, centre, kConPointOuterSquare);
        return;
    }
    // The object as a whole.
    CRect box = pObject->GetBoundsRect(0);
    pStack->GetDeviceTransform().ApplyTo(box);
    // The device transform may turn the box over. Normalising makes right and bottom the larger
    // edges, so the 1 added for the edges Rectangle leaves out falls on the correct side.
    box.NormalizeRect();
    ::Rectangle(hDC, box.left, box.top, box.right + 1, box.bottom + 1);
}
