/*
 * Keeps a document's connector standoff, bridge radius and bridge gap, each as a current value and
 * a default. Serialize moves the current values through the document's archive, while the registry
 * holds the defaults among the user's settings. Loading from the registry sets both, and resetting
 * copies the defaults over the current values.
 */
#include "objects/ConnectorMan.h"

#include "core/units/Measure.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>

IMPLEMENT_DYNAMIC(CConnectorMan, CObject)

namespace {

const wchar_t kStandoff[] = L"Connector Standoff";
const wchar_t kBridgeRadius[] = L"Connector Bridge Radius";
const wchar_t kBridgeGap[] = L"Connector Bridge Gap";
const wchar_t kPreferencesKey[] = L"Preferences";

constexpr int kOldestConnectionSchema = 12;
constexpr int kConnectionSchema = 13;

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
}

void CConnectorMan::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestConnectionSchema, kConnectionSchema);
    // The archive holds the gap before the radius; the assignments at the end rely on the same
    // order.
    int values[3] = { m_nStandoff, m_nBridgeGap, m_nBridgeRadius };
    for (int& value : values)
        QCFF::Serialize(ar, value);
    if (ar.IsStoring())
        return;
    // The members are assigned only after all three values pass, so a bad value throws with the
    // old settings intact. Twips from schema 12 are converted before the range test because the
    // limit is in document units.
    for (int& value : values) {
        if (schema < kConnectionSchema)
            value = TwipsToDocUnits(value);
        if (value < 0 || value > kMaxDistance)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    m_nStandoff = values[0];
    m_nBridgeGap = values[1];
    m_nBridgeRadius = values[2];
}

CString CConnectorMan::GetKeyName() const
{
    return kPreferencesKey;
}

void CConnectorMan::SaveTo(LPCTSTR key)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // Only the defaults are written; current values read from a document's archive stay out of the
    // registry.
    registry.SetInt(key, kStandoff, m_nDefaultStandoff);
    registry.SetInt(key, kBridgeRadius, m_nDefaultBridgeRadius);
    registry.SetInt(key, kBridgeGap, m_nDefaultBridgeGap);
}

void CConnectorMan::LoadFrom(LPCTSTR key)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    m_nDefaultStandoff = m_nStandoff = registry.GetInt(key, kStandoff, kDefaultDistance);
    m_nDefaultBridgeRadius = m_nBridgeRadius = registry.GetInt(key, kBridgeRadius, kDefaultDistance);
    m_nDefaultBridgeGap = m_nBridgeGap = registry.GetInt(key, kBridgeGap, kDefaultDistance);
}
