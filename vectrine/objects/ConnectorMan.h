// The document's connector settings: how far routed connectors keep from
// objects and how their crossings are bridged. Defaults come from the
// registry; the document keeps its own in its "Connection" stream.
#pragma once

#include "core/Configurable.h"

#include <afx.h>

class CVectrineDoc;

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
};
