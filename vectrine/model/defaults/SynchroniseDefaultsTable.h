// The switches that say which attribute groups of a selected object become
// the defaults for new objects when the defaults are synchronised to the
// selection. Process-wide; kept in the registry.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <afx.h>
#include <afxtempl.h>

class CSynchroniseDefaultsTable : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CSynchroniseDefaultsTable)
public:
    enum { FillColour = 0, LineColour = 1, TextFillColour = 2, LineStyle = 3, Transparency = 4,
           DimensionStyle = 5, TextAttributes = 6, FilterEffects = 7, Instant3d = 8, SwitchCount = 9 };

    CSynchroniseDefaultsTable() = default;

    static CSynchroniseDefaultsTable& Instance();

    // False outside the stored switches.
    bool IsOn(int index) const;
    void Set(int index, bool on);
    int GetCount() const { return static_cast<int>(m_switches.GetSize()); }

    void Serialize(CArchive& ar) override;
    CString GetKeyName() const override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override { return RUNTIME_CLASS(CSynchroniseDefaultsTable); }
    void SetDefaults() override;

private:
    CArray<bool> m_switches;
};
